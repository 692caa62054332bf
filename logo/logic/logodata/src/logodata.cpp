/*
 * Writes bytes as fixed-length lines of hexadecimal digits.
 */
#include "logo/logodata.h"

namespace logo {

std::string ToHexLines(std::string_view bytes)
{
    constexpr std::size_t kLineBytes = 64;
    static const char digits[] = "0123456789ABCDEF";
    const std::size_t lines = (bytes.size() + kLineBytes - 1) / kLineBytes;
    std::string out;
    out.reserve(lines * (kLineBytes * 2 + 2));
    // Runs over the padded length: 65 bytes make 2 lines, so the last 63 positions yield 00. The
    // unsigned cast keeps bytes above 7F from becoming negative indexes.
    for (std::size_t i = 0; i < lines * kLineBytes; ++i) {
        const auto b = i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u;
        out += digits[b >> 4];
        out += digits[b & 0xF];
        if (i % kLineBytes == kLineBytes - 1)
            out += "\r\n";
    }
    return out;
}

}  // namespace logo
