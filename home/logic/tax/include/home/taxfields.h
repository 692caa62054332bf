// The tax card's conversions between a field's stored cell, the text shown in
// a box or grid cell and the text typed: all by the field's type code and the
// width of its column in the open table. Texts are cp1252 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace home {

// Amount in minor units as the system's currency text (value / CurrencyDivisor).
std::string FormatTaxAmount(double minorUnits);
// The digits of a text only, read as a number: "$1.25" -> 125, "" -> 0, "($1.00)" -> 100.
double AmountTextToNumber(std::string_view text);

// A text converted to the form the field keeps on the card (stored codes to
// captions, zero-padded numbers, decimals padded to the field's count).
std::string FormatTaxFieldText(std::string_view fieldName, std::string_view text);
// Display text of a stored cell of record `record`.
std::string GetFieldShowText(std::string_view fieldName, std::int32_t record);
// Display text of a stored signed rate: sign character, then the digits.
std::string GetRateShowText(std::string_view fieldName, std::int32_t record);
// The most characters the field's display text can have.
std::int32_t GetFieldMaxLength(std::string_view fieldName, std::int32_t record);
// The maximum length a box of this field gets, or -1 to leave it unchanged.
std::int32_t MaxLengthByType(std::int32_t fieldIndex);
// Stored text of a signed rate typed as "-1.5", "+1.5" or "1.5": the sign
// digit ("1" negative, "0" positive) and the digits without the point, as
// wide as the column.
std::string RateTextToStored(std::string_view text, std::int32_t fieldIndex);

// The value text of the option entry [first, first + count) whose caption is
// exactly `caption`; "0" when none.
std::string GetBitValue(std::int32_t first, std::int32_t count, std::string_view caption);

// Width of the open table's column of a field (-1 when the field is unknown).
std::int32_t taxFieldWidth(std::int32_t fieldIndex);

}  // namespace home
