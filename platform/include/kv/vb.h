// Value helpers with the rules of the original Basic runtime: numeric value of
// a text, rounding to integers, picture formats, hexadecimal and text slices.
// Nothing here throws; conversions that can fail return the runtime's error
// number (5, 6, 13).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kv/expected.h"

namespace vb {

enum class Error { InvalidCall = 5, Overflow = 6, TypeMismatch = 13 };
template <class T> using R = kv::Expected<T, Error>;

inline constexpr std::size_t npos = std::string_view::npos;

// Leading number of a text: blanks skipped, optional sign, digits with one
// ".", or "&H" + hexadecimal digits (read unsigned); anything else ends it,
// an inner blank too. No number -> 0.
double val(std::string_view s);
// As val() but without "&H" and with an optional exponent ("1.5e3").
double valExp(std::string_view s);
// Rounds to `digits` decimals, halves to the even neighbour.
double roundHalfEven(double x, int digits = 0);

// Integer conversions: halves to even; out of range -> Overflow. The text
// forms accept blanks around, a sign, a fraction, an exponent, "&H"/"&O";
// anything else -> TypeMismatch.
R<std::int16_t> cint(double v);
R<std::int16_t> cint(std::string_view s);
R<std::int32_t> clng(double v);
R<std::int32_t> clng(std::string_view s);
// A text that cint/clng would accept as a number, as a double.
R<double> cdbl(std::string_view s);
bool isNumeric(std::string_view s);

// Picture format: up to three ";" sections (positive/zero, negative, zero),
// "0" and "#" digits, "." the decimal point (always written), "," grouping
// (or /1000 right before the point), "%" (x100), "\x" and "..." literals,
// any other character literal. Halves are rounded away from zero on the
// 15-significant-digit decimal form. An empty pattern gives the shortest
// form; "Currency" uses the regional settings; also "Fixed", "Standard",
// "Percent", "General Number".
std::string format(double value, std::string_view pattern);
// A numeric text is formatted as its number; any other text comes back unchanged.
std::string format(std::string_view text, std::string_view pattern);

// The regional currency style, explicit (format(v, "Currency") uses plat::regional()).
struct CurrencyStyle {
    int digits = 2;
    std::string symbol = "$";
    int positive = 0;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int negative = 0;  // 0..15 as the system's negative currency codes
    std::string decimalSep = ".";
    std::string thousandSep = ",";
};
std::string formatCurrency(double value, const CurrencyStyle& style);
CurrencyStyle regionalCurrency();

// Shortest text of a number (Str without its leading blank).
std::string cstr(double v);

// An amount held in minor units as a decimal text: (12345, 2) -> "123.45",
// (-5, 2) -> "-0.05"; the separator is always ".".
std::string formatMinorUnits(std::int64_t minor, int digits);

// Upper-case hexadecimal; a negative value in the 32-bit range is written as
// its 32-bit two's complement (-1 -> "FFFFFFFF").
std::string hex(std::int64_t v);
// Hex of a number as the runtime does it: rounded to a 32-bit integer first.
R<std::string> hexOf(double v);

// Abbreviated month name (the "mmm" format) from the regional settings; "" outside 1..12.
std::string monthAbbrev(int month1to12);

// Slices with 1-based positions; a start below 1 counts as 1, past the end gives "".
std::string mid(std::string_view s, std::size_t start1, std::size_t len = npos);
std::string left(std::string_view s, std::size_t len);
std::string right(std::string_view s, std::size_t len);

}  // namespace vb
