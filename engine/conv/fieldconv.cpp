// The field handlers of the format letters N, S, B, T, D and C.
#include <cstring>

#include "conv/conversion.h"

namespace engine {

namespace {

// Starts with each code mapped to itself, so the lists below name only the codes that change. If a
// code were listed twice, the later entry would win.
constexpr std::array<std::uint8_t, 256> makeTable(std::initializer_list<std::pair<int, int>> entries)
{
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    for (auto [from, to] : entries)
        t[static_cast<std::size_t>(from)] = static_cast<std::uint8_t>(to);
    return t;
}

const char kHexDigits[] = "0123456789ABCDEF";

// A register digit pair as the T field reads it: below ":" the low four bits,
// anything else its code minus 0x37.
inline int digitOf(char c) { return c < ':' ? (c & 0x0F) : (static_cast<unsigned char>(c) - 0x37); }

}  // namespace

const std::array<std::uint8_t, 256> kPcToRegister = makeTable({
    {0x01, 0xE1}, {0x05, 0xC4}, {0x06, 0xC9}, {0x0B, 0xB7}, {0x0E, 0xAF}, {0x1C, 0xDB}, {0x1D, 0xB4}, {0x1E, 0xD6},
    {0x1F, 0xD3}, {0x5B, 0xE6}, {0x5C, 0xFD}, {0x5D, 0xE5}, {0x80, 0xCF}, {0x90, 0xD9}, {0x91, 0xB0}, {0x93, 0xE7},
    {0x94, 0xE0}, {0x95, 0xC6}, {0x96, 0xD8}, {0x97, 0xC5}, {0x98, 0xA4}, {0x9C, 0x0B}, {0x9D, 0xD1}, {0x9F, 0xA3},
    {0xA1, 0x9C}, {0xA3, 0x9F}, {0xA4, 0x98}, {0xA5, 0xA0}, {0xAF, 0xE4}, {0xB0, 0x91}, {0xB1, 0xC1}, {0xB2, 0xCD},
    {0xB4, 0xDA}, {0xB7, 0xA5}, {0xC1, 0xB1}, {0xC4, 0x5B}, {0xC5, 0x97}, {0xC6, 0x95}, {0xC9, 0xED}, {0xCD, 0xB2},
    {0xCF, 0x80}, {0xD0, 0xCB}, {0xD1, 0x9D}, {0xD3, 0x1F}, {0xD6, 0x5C}, {0xD8, 0x96}, {0xD9, 0x93}, {0xDA, 0x1D},
    {0xDB, 0x0C}, {0xDC, 0x5D}, {0xDE, 0xD0}, {0xE0, 0x94}, {0xE1, 0x01}, {0xE2, 0x02}, {0xE4, 0xE8}, {0xE5, 0xEC},
    {0xE6, 0xEB}, {0xE7, 0x90}, {0xE8, 0x9A}, {0xE9, 0x99}, {0xEA, 0x03}, {0xEC, 0x05}, {0xED, 0x06}, {0xEE, 0x04},
    {0xF0, 0xA1}, {0xF1, 0xEE}, {0xF2, 0x9E}, {0xF3, 0x08}, {0xF4, 0x07}, {0xF5, 0x0E}, {0xF6, 0xE9}, {0xF8, 0xE2},
    {0xFA, 0x0A}, {0xFB, 0x09}, {0xFC, 0xEA},
});

// Kept as a list of its own, because it is not the exact inverse of kPcToRegister: 0x0C stays 0x0C
// on the way to the register form but comes back as 0xDB.
const std::array<std::uint8_t, 256> kRegisterToPc = makeTable({
    {0x01, 0xE1}, {0x02, 0xE2}, {0x03, 0xEA}, {0x04, 0xEE}, {0x05, 0xEC}, {0x06, 0xED}, {0x07, 0xF4}, {0x08, 0xF3},
    {0x09, 0xFB}, {0x0A, 0xFA}, {0x0B, 0x9C}, {0x0C, 0xDB}, {0x0D, 0xFA}, {0x0E, 0xF5}, {0x0F, 0xF3}, {0x1C, 0xDB},
    {0x1D, 0xDA}, {0x1E, 0xF5}, {0x1F, 0xD3}, {0x5B, 0xC4}, {0x5C, 0xD6}, {0x5D, 0xDC}, {0x80, 0xCF}, {0x90, 0xE7},
    {0x91, 0xB0}, {0x93, 0xD9}, {0x94, 0xE0}, {0x95, 0xC6}, {0x96, 0xD8}, {0x97, 0xC5}, {0x98, 0xA4}, {0x99, 0xE9},
    {0x9A, 0xE8}, {0x9C, 0xA1}, {0x9D, 0xD1}, {0x9E, 0xF2}, {0x9F, 0xA3}, {0xA0, 0xA5}, {0xA1, 0xF0}, {0xA3, 0x9F},
    {0xA4, 0x98}, {0xA5, 0xB7}, {0xAF, 0x0E}, {0xB0, 0x91}, {0xB1, 0xC1}, {0xB2, 0xCD}, {0xB4, 0x1D}, {0xB7, 0x0B},
    {0xC1, 0xB1}, {0xC4, 0x05}, {0xC5, 0x97}, {0xC6, 0x95}, {0xC9, 0x06}, {0xCB, 0xD0}, {0xCD, 0xB2}, {0xCF, 0x80},
    {0xD0, 0xDE}, {0xD1, 0x9D}, {0xD3, 0x1F}, {0xD6, 0x1E}, {0xD8, 0x96}, {0xD9, 0x90}, {0xDA, 0xB4}, {0xDB, 0x1C},
    {0xE0, 0x94}, {0xE1, 0x01}, {0xE2, 0xF8}, {0xE4, 0xAF}, {0xE5, 0x5D}, {0xE6, 0x5B}, {0xE7, 0x93}, {0xE8, 0xE4},
    {0xE9, 0xF6}, {0xEA, 0xFC}, {0xEB, 0xE6}, {0xEC, 0xE5}, {0xED, 0xC9}, {0xEE, 0xF1}, {0xFD, 0x5C},
});

// Copies two digits per count unchanged; only the separator differs. With count 3 the text
// "001234," is 7 characters read for 6 written, and the reverse adds the comma again. The
// separator is skipped without being looked at.
int ConversionEngine::ConvertNField(int count)
{
    const std::uint32_t digits = 2u * static_cast<std::uint32_t>(count);
    if (Direction == 1) {
        if (int r = EnsureRoom(digits + 1, digits))
            return r;
        std::memcpy(output_.get() + OutputLength, input_.get() + InputPos, digits);
        OutputLength += static_cast<std::int32_t>(digits);
        InputPos += static_cast<std::int32_t>(digits) + 1;
    } else {
        if (int r = EnsureRoom(digits, digits + 1))
            return r;
        std::memcpy(output_.get() + OutputLength, input_.get() + InputPos, digits);
        OutputLength += static_cast<std::int32_t>(digits);
        output_[static_cast<std::size_t>(OutputLength++)] = ',';
        InputPos += static_cast<std::int32_t>(digits);
    }
    return 0;
}

// Moves the sign between the front of the text number and the last digit of the register form.
// With count 2, "+123," becomes "1230" and "-123," becomes "123D"; the reverse restores both
// texts.
int ConversionEngine::ConvertSField(int count)
{
    const std::uint32_t digits = 2u * static_cast<std::uint32_t>(count);
    if (Direction == 1) {
        if (int r = EnsureRoom(digits + 1, digits))
            return r;
        // Anything other than '+' counts as minus, a blank included.
        const char sign = input_[static_cast<std::size_t>(InputPos)] == '+' ? '0' : 'D';
        std::memcpy(output_.get() + OutputLength, input_.get() + InputPos + 1, digits - 1);
        OutputLength += static_cast<std::int32_t>(digits - 1);
        output_[static_cast<std::size_t>(OutputLength++)] = sign;
        InputPos += static_cast<std::int32_t>(digits) + 1;
    } else {
        if (int r = EnsureRoom(digits, digits + 1))
            return r;
        const char last = input_[static_cast<std::size_t>(InputPos) + digits - 1];
        // 'A' is accepted as plus as well as '0', although the other direction writes only '0'.
        // Any other last digit gives a minus.
        output_[static_cast<std::size_t>(OutputLength++)] = (last == '0' || last == 'A') ? '+' : '-';
        std::memcpy(output_.get() + OutputLength, input_.get() + InputPos, digits - 1);
        OutputLength += static_cast<std::int32_t>(digits - 1);
        output_[static_cast<std::size_t>(OutputLength++)] = ',';
        InputPos += static_cast<std::int32_t>(digits);
    }
    return 0;
}

// Count holds the bit list as a decimal number, the first written digit being
// the highest bit of the text value; digit 8 stands for bit 0.
int ConversionEngine::ConvertBField(int count, int kind)
{
    int bits[8];
    int n = 0;
    // Count 321 gives bits 1, 2, 3 with n = 3. Digits beyond the eighth are ignored, and count 0
    // leaves n at 0, so the text form gets '0'.
    for (int v = count; v > 0 && n < 8; v /= 10)
        bits[n++] = (v % 10) & 7;  // lowest written digit first; 8 -> 0
    if (int r = EnsureRoom(2, 2))
        return r;
    char* in = input_.get() + InputPos;
    char* out = output_.get() + OutputLength;
    if (Direction == 0) {
        // Moves 'A'..'F' to the codes 0x3A..0x3F, so that the mask with 0x0F below yields 10..15.
        // This changes the input buffer itself; a later group on the same byte finds the digits
        // already moved and leaves them alone.
        for (int i = 0; i < 2; ++i)
            if (in[i] >= 'A' && in[i] <= 'F')
                in[i] = static_cast<char>(in[i] - 7);
        int value = 0;
        // Runs from the first written digit to the last, so the first ends up highest. Bits 4 to 7
        // come from the first hexadecimal digit, 0 to 3 from the second. Count 321 on "0A" picks
        // bits 3, 2, 1 as 1, 0, 1, which makes 5.
        for (int i = n - 1; i >= 0; --i) {
            const int b = bits[i];
            const int nibble = (b >= 4 ? in[0] : in[1]) & 0x0F;
            value = value * 2 + ((nibble >> (b & 3)) & 1);
        }
        // The value always takes one character: 10 becomes ':', whose low four bits still hold the
        // value for the way back.
        out[0] = static_cast<char>('0' + value);
        out[1] = ',';
        OutputLength += 2;
        // Several groups can share one byte. Only the last one steps over it, so the earlier ones
        // leave it for the next group to read.
        if (kind == 3)
            InputPos += 2;
    } else {
        const unsigned ch = static_cast<unsigned char>(in[0]);
        for (int i = n - 1; i >= 0; --i) {
            // The first written digit (i == n - 1) takes bit n - 1 of the character.
            if ((ch >> i) & 1) {
                const int b = bits[i];
                // Collects the bits of all groups of a byte as raw nibbles. Nothing here clears
                // them first, so the low four bits of both output characters must be zero when the
                // first group of a byte arrives. Count 321 with '5' sets bits 3 and 1, which gives
                // "0A".
                out[b >= 4 ? 0 : 1] = static_cast<char>(out[b >= 4 ? 0 : 1] | (1 << (b & 3)));
            }
        }
        // In the text each group has its own character and separator, so the input moves on every
        // time, while the output waits for the last group.
        InputPos += 2;
        if (kind == 3) {
            // Only after the last group may the nibbles become digits, since a later OR would
            // otherwise work on character codes. The mask drops whatever the upper bits held.
            for (int i = 0; i < 2; ++i)
                out[i] = kHexDigits[out[i] & 0x0F];
            OutputLength += 2;
        }
    }
    return 0;
}

// The text form is the content in double quotes plus a separator, hence the 3 extra characters; on
// reading, neither quote is checked. With textConv_ 1 the content is the hexadecimal digits
// themselves, otherwise one mapped character per byte. Count 2 thus takes 7 or 5 text characters
// for 4 register digits.
int ConversionEngine::ConvertTField(int count)
{
    const std::uint32_t c = static_cast<std::uint32_t>(count);
    const bool hex = textConv_ == 1;
    if (Direction == 1) {
        // The text holds 2c digits when they are carried as hex.
        if (int r = EnsureRoom(hex ? 2 * c + 3 : c + 3, 2 * c))
            return r;
        const char* in = input_.get() + InputPos + 1;
        char* out = output_.get() + OutputLength;
        if (hex) {
            std::memcpy(out, in, 2 * c);
            InputPos += static_cast<std::int32_t>(2 * c + 3);
        } else {
            for (std::uint32_t i = 0; i < c; ++i) {
                // Without the cast, a character above 0x7F could be negative where char is signed
                // and index outside the table.
                const std::uint8_t code = kPcToRegister[static_cast<unsigned char>(in[i])];
                out[2 * i] = kHexDigits[code >> 4];
                out[2 * i + 1] = kHexDigits[code & 0x0F];
            }
            InputPos += static_cast<std::int32_t>(c + 3);
        }
        OutputLength += static_cast<std::int32_t>(2 * c);
    } else {
        if (int r = EnsureRoom(2 * c, hex ? 2 * c + 3 : c + 3))
            return r;
        const char* in = input_.get() + InputPos;
        char* out = output_.get() + OutputLength;
        *out++ = '"';
        if (hex) {
            std::memcpy(out, in, 2 * c);
            out += 2 * c;
        } else {
            for (std::uint32_t i = 0; i < c; ++i) {
                // "C4" gives 12 and 4, so code 0xC4. The mask keeps the index inside the table for
                // other characters: 'a' gives 0x61 - 0x37 = 42, which shifted by four is far above
                // 255.
                const int code = ((digitOf(in[2 * i]) << 4) + digitOf(in[2 * i + 1])) & 0xFF;
                *out++ = static_cast<char>(kRegisterToPc[static_cast<std::size_t>(code)]);
            }
        }
        *out++ = '"';
        *out++ = ',';
        OutputLength = static_cast<std::int32_t>(out - output_.get());
        InputPos += static_cast<std::int32_t>(2 * c);
    }
    return 0;
}

// These bytes have no place in the text form. They become zeros in the register form and are
// skipped on the way back, so their content does not survive a round trip. That is why each
// direction checks room on one side only.
int ConversionEngine::ConvertDField(int count)
{
    const std::uint32_t digits = 2u * static_cast<std::uint32_t>(count);
    if (Direction == 1) {
        if (int r = EnsureOutput(digits))
            return r;
        std::memset(output_.get() + OutputLength, '0', digits);
        OutputLength += static_cast<std::int32_t>(digits);
    } else {
        if (int r = EnsureInput(digits))
            return r;
        InputPos += static_cast<std::int32_t>(digits);
    }
    return 0;
}

// Ends a text line. The register form gets nothing for it, being one run of digits.
int ConversionEngine::ConvertCField()
{
    if (Direction == 1) {
        // Only makes sure the separator the last field skipped was there.
        if (InputPos > 0) {
            // Steps back so that the check covers the separator already passed, then restores the
            // position whatever the result.
            --InputPos;
            const int r = EnsureInput(1);
            ++InputPos;
            return r;
        }
        return EnsureInput(1);
    }
    // Fields end with a comma, and the last one has to give way to the LF. The length test also
    // guards the index when nothing has been written yet.
    if (OutputLength > 0 && output_[static_cast<std::size_t>(OutputLength - 1)] == ',')
        --OutputLength;
    if (int r = EnsureOutput(1))
        return r;
    output_[static_cast<std::size_t>(OutputLength++)] = '\n';
    return 0;
}

}  // namespace engine
