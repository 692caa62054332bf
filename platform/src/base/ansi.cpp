/*
 * Converts text between code page 1252 and UTF-16 or UTF-8. One table holds the 32 bytes where the
 * page differs from Latin-1; decoding indexes it and encoding searches it, so the two directions
 * cannot drift apart. Decoding cannot fail. Encoding writes '?' for what the page lacks and
 * reports that through an optional flag.
 */
#include "plat/ansi.h"

#include <array>
#include <cstdint>

namespace plat::ansi {
namespace {

// 0x80..0x9F; the rest of the page equals Latin-1. The undefined bytes
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls so they round-trip.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t toChar(unsigned char b) { return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char16_t(b); }

// The byte for a code point, or -1 when the page has none.
int toByte(char32_t c)
{
    // Both ranges have the same number in the page and in Unicode. U+0080..U+009F must go through
    // the table, since byte 0x80 means U+20AC and not U+0080.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

// Three bytes are enough because toChar() yields nothing above U+FFFF: 0x20AC becomes E2 82 AC.
void putUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void put(std::string& out, char32_t c, bool& lossy)
{
    int b = toByte(c);
    if (b < 0) {
        // Set only here, so a real '?' in the input does not count as a loss.
        lossy = true;
        b = '?';
    }
    out += char(b);
}

}  // namespace

std::u16string toUtf16(std::string_view in)
{
    std::u16string out;
    out.reserve(in.size());
    for (unsigned char b : in)
        out += toChar(b);
    return out;
}

std::string toUtf8(std::string_view in)
{
    std::string out;
    out.reserve(in.size() * 2);
    for (unsigned char b : in)
        putUtf8(out, toChar(b));
    return out;
}

std::string fromUtf16(std::u16string_view in, bool* lossyOut)
{
    std::string out;
    out.reserve(in.size());
    bool lossy = false;
    for (std::size_t i = 0; i < in.size(); ++i) {
        char16_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF)
            ++i;  // a pair is one character, never in the page
        // A pair and a lone surrogate both become U+FFFD, which the page lacks, so each gives a
        // single '?'.
        put(out, (c >= 0xD800 && c <= 0xDFFF) ? char32_t(0xFFFD) : char32_t(c), lossy);
    }
    if (lossyOut)
        *lossyOut = lossy;
    return out;
}

std::string fromUtf8(std::string_view in, bool* lossyOut)
{
    std::string out;
    out.reserve(in.size());
    bool lossy = false;
    std::size_t i = 0;
    while (i < in.size()) {
        unsigned char b = static_cast<unsigned char>(in[i]);
        // The lead byte gives the length; 0 marks a stray continuation byte or 0xF8 and above.
        int len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        // A sequence cut off by the end of the input is malformed, and the loop below then never
        // reads past it.
        bool ok = len > 0 && i + len <= in.size();
        for (int k = 1; ok && k < len; ++k) {
            unsigned char t = static_cast<unsigned char>(in[i + k]);
            if ((t & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (t & 0x3F);
        }
        // overlong forms, surrogates and values past U+10FFFF are malformed
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // For example C0 80 decodes to 0, below the two-byte minimum 0x80, and gives one '?'. E2
        // 82 AC decodes to 0x20AC, passes, and becomes byte 0x80.
        if (ok && (c < kMin[len] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF))
            ok = false;
        if (!ok) {
            // skip the lead byte and any continuation bytes after it
            ++i;
            while (i < in.size() && (static_cast<unsigned char>(in[i]) & 0xC0) == 0x80)
                ++i;
            lossy = true;
            out += '?';
            continue;
        }
        i += len;
        put(out, c, lossy);
    }
    if (lossyOut)
        *lossyOut = lossy;
    return out;
}

}  // namespace plat::ansi
