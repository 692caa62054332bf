// Input checks and stored forms by field type code: the key filter and the
// check on leaving of a card's text boxes, the normalised text, Esc, and the
// text a value is stored as in the record table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavora {

// The text box a check works on (the card windows' VbTextBox, a fake in tests).
class EditBox {
public:
    virtual ~EditBox() = default;
    virtual std::string text() const = 0;  // cp1252
    virtual void setText(std::string_view text) = 0;
    virtual std::string tag() const = 0;  // the field the box edits
    virtual void selectAll() = 0;         // Home, Shift+End
    virtual void setFocus() = 0;
};

// The text the box held when it received the focus (swapped by SelectAllText).
std::string& LastFocusName();

std::int32_t ValidateEditText(EditBox& box, std::string_view typeCode, bool typing, std::int32_t& keyCode);
std::int32_t ValidateEditText2(EditBox& box, std::string_view typeCode, bool typing, std::int32_t& keyCode);
bool ValidateFieldValue(std::string_view fieldName, std::string_view text);
std::string FormatFieldText(std::string_view fieldName, std::string& text);
bool CheckDigitRange(std::string& text, std::int32_t fieldIndex);
bool FindInLimitList(std::int32_t keyCode);
void SelectAllText(EditBox& box);

// Stored form of a control's text for field i; nullopt when the value has no
// stored form of the column's width (the caller keeps the old cell). An
// unknown type code stores "".
std::optional<std::string> formatForStore(std::string_view text, std::int32_t fieldIndex);
// The same as the editor calls it: "" when there is no stored form.
std::string FormatFieldForStore(std::string_view text, std::int32_t fieldIndex);
std::string KeepDigits(std::string_view text);
void PmTextToCode(std::string& text, std::int32_t column);
void PmCodeToText(std::string& text);
// Amount in the smallest currency unit shown in the system's currency format.
std::string formatCurrencyAmount(double minorUnits);

}  // namespace kavora
