/*
 * Converts numbers and bytes to digit text and back, with lengths set by the caller, who also owns
 * the buffers. The functions keep no state and share only a constant digit string. They differ on
 * bad characters: ParseHex() refuses them, while HexToBytes() goes through HexDigitValue() and
 * takes them as 0.
 */
#include "conv/hexdigits.h"

namespace engine {

namespace {
const char kHex[] = "0123456789ABCDEF";
}

int HexDigitValue(char c)
{
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= '0' && c <= '9')
        return c - '0';
    return 0;
}

void FormatDecimal(std::uint32_t value, char* dest, int width)
{
    // Fills from the right, so with width 3 the value 5 gives "005" and 1234 gives "234".
    for (int i = width - 1; i >= 0; --i) {
        dest[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

void FormatHex(std::uint32_t value, char* dest, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        dest[i] = kHex[value & 0xF];
        value >>= 4;
    }
}

int ParseHex(const char* text, std::uint32_t* result, int length)
{
    std::uint32_t v = 0;
    for (int i = 0; i < length; ++i) {
        char c = text[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return 11;
        // Eight digits fill the 32 bits; with more, the first ones are shifted out. `result` is
        // written only after the loop, so a refused text leaves it unchanged.
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    *result = v;
    return 0;
}

void HexToBytes(const char* text, std::uint8_t* dest, int count)
{
    for (int i = 0; i < count; ++i)
        dest[i] = static_cast<std::uint8_t>((HexDigitValue(text[2 * i]) << 4) | HexDigitValue(text[2 * i + 1]));
}

int BytesToDigits(const std::uint8_t* source, char* dest, int count)
{
    for (int i = 0; i < count; ++i) {
        dest[2 * i] = static_cast<char>('0' + (source[i] >> 4));
        dest[2 * i + 1] = static_cast<char>('0' + (source[i] & 0xF));
    }
    return count;
}

void BytesToHex(const std::uint8_t* source, char* dest, int count)
{
    count &= 0xFFFF;
    for (int i = 0; i < count; ++i) {
        dest[2 * i] = kHex[source[i] >> 4];
        dest[2 * i + 1] = kHex[source[i] & 0xF];
    }
}

void FillBytes(std::uint8_t value, std::uint8_t* dest, int count)
{
    for (int i = 0; i < count; ++i)
        dest[i] = value;
}

}  // namespace engine
