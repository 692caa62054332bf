// Field values of a card as its controls show them: display texts and
// widths by type code, option captions, the comparisons behind change
// detection and the positions at which a new code is inserted. No Qt; all
// read the tables of the card they are given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavora {
struct CardData;
struct FieldDef;
}

namespace cards {

// The 50-character buffer of a card name cut at its first blank: the file code
// ("PLU Item" -> "PLU"; 50 characters without a blank -> "").
std::string fileCodeOf(std::string_view cardName);
// The first word of a name (the whole name without a blank), trimmed.
std::string firstWordOf(std::string_view name);

// First RecordData column of the field's group (the last FieldMap match).
std::int32_t GroupColumnOf(const kavora::CardData& card, std::int32_t fieldIndex);
// The field's record-table column; -1 for no field.
std::int32_t FieldColumnOf(const kavora::CardData& card, std::int32_t fieldIndex);

std::string FormatFieldForDisplay(const kavora::CardData& card, std::string_view fieldName, std::int32_t record);
// The code of a function key (Mfnctbl's or FuncText.bck's first field).
bool isFunctionKeyCode(const kavora::FieldDef& f);
// The text a text box shows: as FormatFieldForDisplay, but an "X" text without
// the blanks that pad it to its width, so the box has room for typing and
// selects only the text. Storing pads it again, so nothing is lost.
std::string FormatFieldForTextBox(const kavora::CardData& card, std::string_view fieldName, std::int32_t record);
std::int32_t GetFieldTextWidth(const kavora::CardData& card, std::string_view fieldName, std::int32_t record);
// The MaxLength a text box of the field gets; nullopt leaves it as it is.
std::optional<std::int32_t> FieldMaxLength(const kavora::CardData& card, std::int32_t fieldIndex);

std::string OptionCaptionToValue(const kavora::CardData& card, std::int32_t start, std::int32_t count,
                                 std::string_view caption);
std::int32_t GetFieldIntValue(const kavora::CardData& card, std::int32_t fieldIndex);
double GetFieldMaximum(const kavora::CardData& card, std::int32_t fieldIndex);
// True on a "Department" card whose DispPgm1.ini "Key<element>" line names "Price".
bool IsDepartmentPriceItem(const kavora::CardData& card, std::int32_t element);
// The list position the "Amount Entry" list really means (0 -> 2, 1 -> 3).
std::int32_t CorrectAmountEntrySelection(std::int32_t element, std::int32_t listIndex);

// 1 when a list control's text differs from the field's cell of the current record.
std::int32_t IsComboChanged(const kavora::CardData& card, std::string_view text, std::int32_t fieldIndex);
// 1 when the field has no controlling field, when that field is not defined
// (after a box naming it) or holds 0; 0 otherwise.
std::int32_t IsControllingFieldOff(const kavora::CardData& card, std::int32_t fieldIndex);

// Insert position among list entries in ascending numeric order: -1 when the
// code is listed, else the 1-based position it takes.
std::int32_t ListInsertPosition(const std::vector<std::string>& entries, double code);
// The same over the PLU codes (4 characters) or the record-file codes.
// `exists` tells whether the exact code is in the file.
std::int32_t PluInsertPosition(const kavora::CardData& card, double code, bool& exists);
std::int32_t RecordInsertPosition(const kavora::CardData& card, double code, bool& exists);
// Whether the record list of the kind holds every record of its file.
bool listHoldsEveryRecord(std::int32_t dataKind);

// The code as the register stores it: zeros in front up to `width` characters.
std::string padCode(double code, std::int32_t width);
// A number written as plain decimal text (no blank, no exponent for whole numbers).
std::string plainNumber(double v);

}  // namespace cards
