// Input checks and stored forms by field type code: the key filter and the
// check on leaving of a card's text boxes, the normalised text, Esc, and the
// text a value is stored as in the record table.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace kavora {

struct CardData;
struct FieldDef;

// The text box a check works on (the card windows' VbTextBox, a fake in tests).
class EditBox {
public:
    virtual ~EditBox() = default;
    virtual std::string text() const = 0;  // cp1252
    virtual void setText(std::string_view text) = 0;
    virtual std::string tag() const = 0;  // the field the box edits
    virtual void selectAll() = 0;         // Home, Shift+End
    virtual void setFocus() = 0;
    // The text a typed key keeps: the box's text without its selection.
    virtual std::string unselectedText() const { return text(); }
};

// The text the box held when it received the focus (swapped by SelectAllText).
std::string& LastFocusName();

std::int32_t ValidateEditText(const CardData& c, EditBox& box, std::string_view typeCode, bool typing,
                              std::int32_t& keyCode);
std::int32_t ValidateEditText2(const CardData& c, EditBox& box, std::string_view typeCode, bool typing,
                               std::int32_t& keyCode);
bool ValidateFieldValue(const CardData& c, std::string_view fieldName, std::string_view text);
std::string FormatFieldText(const CardData& c, std::string_view fieldName, std::string& text);
bool CheckDigitRange(const CardData& c, std::string& text, std::int32_t fieldIndex);
bool FindInLimitList(const CardData& c, std::int32_t keyCode);
void SelectAllText(EditBox& box);

// Stored form of a control's text for field i; nullopt when the value has no
// stored form of the column's width (the caller keeps the old cell). An
// unknown type code stores "".
std::optional<std::string> formatForStore(const CardData& c, std::string_view text, std::int32_t fieldIndex);
// The same as the editor calls it: "" when there is no stored form.
std::string FormatFieldForStore(const CardData& c, std::string_view text, std::int32_t fieldIndex);
std::string KeepDigits(std::string_view text);
void PmTextToCode(const CardData& c, std::string& text, std::int32_t column);
void PmCodeToText(const CardData& c, std::string& text);
// Amount in the smallest currency unit shown in the system's currency format.
std::string formatCurrencyAmount(double minorUnits);

// The decimals of the currency: those of the divisor between the stored
// smallest unit and the shown amount (2 for cents).
std::int32_t currencyDecimals();

// An amount box's text read in the smallest currency unit. A text with the
// decimal point (typed "1.5" or shown "$1,234.50") is an amount in currency
// units; digits without it are the smallest units ("150" is $1.50). The
// currency symbol, grouping and brackets of the shown form are ignored; so is
// a sign (`negative` says it was there).
struct AmountText {
    enum Status { Ok, NotANumber, TooManyDecimals } status = Ok;
    double units = 0;
    bool negative = false;
};
AmountText readAmountText(std::string_view text);

// What a field takes, in the form its box shows, for the refusal texts:
// "a time from 0000 to 2359 (minutes 00-59)", "a number from 1 to 99",
// "an amount from $0.00 to $9,999.99, at most 2 decimals", "a number from
// 0.0000 to 999.9999, at most 4 decimals", "a code: A1 to A500, or 1 to 9999".
// "" for a field no check refuses ("B", "X", unknown codes).
std::string AllowedValueText(const CardData& c, const FieldDef& field);
// The range alone in the same form: "1 to 9999", "$0.00 to $9,999.99".
std::string AllowedRangeText(const CardData& c, const FieldDef& field);

// The text of an input check's refusal for the field named: [Warning Message]
// mes230 (not accepted) or mes231 (not a number), its %1 filled with
// AllowedValueText. A Mes_Text.ini without those keys gives mes31 / mes38 as
// before; a field without an allowed text gives them too.
enum class Refusal { NotAccepted, NotANumber };
std::string RefusalText(const CardData& c, Refusal why, std::string_view fieldName);
std::string RefusalText(const CardData& c, Refusal why, const FieldDef& field);

// A message text with "%1", "%2", ... replaced by the arguments in order.
std::string fillPlaceholders(std::string_view text, std::initializer_list<std::string> args);

}  // namespace kavora
