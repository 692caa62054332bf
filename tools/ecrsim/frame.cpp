/*
 * Builds link frames and converts between bytes, numbers and hex text. buildFrame gets its check
 * digits from frameSum, which formats them through hexN; the decoders fromHex and hexField share
 * hexValue, whose -1 marks a non-hex character. The functions keep no state between calls.
 */
#include "frame.h"

#include <cstdio>

namespace ecrsim {

namespace {
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
}  // namespace

std::string frameSum(char digit, std::string_view payload)
{
    unsigned sum = static_cast<unsigned char>(digit);
    for (char c : payload)
        sum += static_cast<unsigned char>(c);
    // The outer mask matters when the low byte is 0: 256 would otherwise print as three digits.
    // Digit '1' with payload "A" gives 0x31 + 0x41 = 0x72, so "8E".
    return hexN((256 - (sum & 0xFF)) & 0xFF, 2);
}

std::string buildFrame(int digit, std::string_view payload, bool badSum)
{
    char d = static_cast<char>('0' + digit % 10);
    std::string f;
    f.reserve(payload.size() + 5);
    f += STX;
    f += d;
    f += payload;
    std::string sum = frameSum(d, payload);
    // Adding one guarantees a mismatch, and the mask wraps FF to 00 so the frame keeps its length.
    if (badSum)
        sum = hexN((hexField(sum, 0, 2) + 1) & 0xFF, 2);
    f += sum;
    f += CR;
    return f;
}

std::string toHex(const std::vector<std::uint8_t>& bytes)
{
    return toHex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string toHex(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // Unsigned first, so bytes from 0x80 up don't give a negative index.
        auto b = static_cast<unsigned char>(c);
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

bool fromHex(std::string_view digits, std::vector<std::uint8_t>& out)
{
    out.clear();
    if (digits.size() % 2)
        return false;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        int hi = hexValue(digits[i]), lo = hexValue(digits[i + 1]);
        // On failure, out keeps the pairs decoded before the bad one.
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return true;
}

long hexField(std::string_view s, std::size_t pos, std::size_t n)
{
    if (pos + n > s.size())
        return -1;
    long v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        int d = hexValue(s[pos + i]);
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

std::string hexN(unsigned long value, int width)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lX", width, value);
    return buf;
}

int commandCode(std::string_view payload)
{
    int v = 0;
    // Skips the first character: "/21-00" yields 0x21. With no hex digit there the result is 0.
    for (std::size_t i = 1; i < 3 && i < payload.size(); ++i) {
        char c = payload[i];
        int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (d < 0)
            break;
        v = v * 16 + d;
    }
    return v;
}

std::uint8_t mirror(std::uint8_t b)
{
    std::uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i))
            r = static_cast<std::uint8_t>(r | (0x80u >> i));
    return r;
}

}  // namespace ecrsim
