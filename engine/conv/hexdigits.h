// Digit and hexadecimal helpers shared by the link code and the converter.
// None of them allocates or writes a terminating zero.
#pragma once

#include <cstdint>

namespace engine {

// "A".."F" / "a".."f" -> 10..15, "0".."9" -> 0..9, anything else 0.
int HexDigitValue(char c);
// Exactly `width` digits, right-aligned; only the lowest digits are kept.
void FormatDecimal(std::uint32_t value, char* dest, int width);
void FormatHex(std::uint32_t value, char* dest, int width);
// Uppercase hexadecimal only; 11 for any other character, else 0.
int ParseHex(const char* text, std::uint32_t* result, int length);
// 2 x count digits -> count bytes; the characters are not checked.
void HexToBytes(const char* text, std::uint8_t* dest, int count);
// Each nibble plus '0' (so 0xAB -> ":;"); returns count.
int BytesToDigits(const std::uint8_t* source, char* dest, int count);
// Two uppercase digits per byte; count is taken modulo 65536.
void BytesToHex(const std::uint8_t* source, char* dest, int count);
void FillBytes(std::uint8_t value, std::uint8_t* dest, int count);

}  // namespace engine
