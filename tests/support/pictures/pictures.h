// Small picture writers for the logo tests: BMP and PCX files built from a
// pixel function, so each case states its picture in one line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace logotest {

using Rgb = std::uint32_t;  // 0xRRGGBB
constexpr Rgb kBlack = 0x000000, kWhite = 0xFFFFFF;

// Writes the low n bytes of v, lowest first: 0x1234 with n = 2 gives 34 12. The string must
// already reach to at + n, as nothing here makes it grow.
inline void putLE(std::string& s, std::size_t at, std::uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// BMP: bits 1/4/8 use `palette` and the index function; 24/32 the colour function.
inline std::string bmp(int w, int h, int bits, const std::function<std::uint32_t(int, int)>& px,
                       std::vector<Rgb> palette = {}, bool topDown = false)
{
    // Rows are padded to a multiple of 4 bytes: 16 dots of 1 bit take (16 + 31) / 32 * 4 = 4
    // bytes, 3 dots of 24 bits take 12.
    const std::size_t stride = ((static_cast<std::size_t>(w) * bits + 31) / 32) * 4;
    const std::size_t palBytes = palette.size() * 4;
    // 14 bytes of file header and 40 of info header come before the palette, so two colours put
    // the dots at 62.
    const std::size_t off = 54 + palBytes;
    // The zero fill supplies the header fields not set below (compression 0 is plain, unpacked
    // data) and the row padding, and lets the packed dots be ORed in.
    std::string f(off + stride * h, '\0');
    f[0] = 'B';
    f[1] = 'M';
    putLE(f, 2, static_cast<std::uint32_t>(f.size()), 4);
    putLE(f, 10, static_cast<std::uint32_t>(off), 4);
    putLE(f, 14, 40, 4);
    putLE(f, 18, static_cast<std::uint32_t>(w), 4);
    // A negative height marks a file whose first row is the top one.
    putLE(f, 22, static_cast<std::uint32_t>(topDown ? -h : h), 4);
    putLE(f, 26, 1, 2);
    putLE(f, 28, static_cast<std::uint32_t>(bits), 2);
    putLE(f, 46, static_cast<std::uint32_t>(palette.size()), 4);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        f[54 + i * 4] = static_cast<char>(palette[i] & 0xFF);
        f[55 + i * 4] = static_cast<char>((palette[i] >> 8) & 0xFF);
        f[56 + i * 4] = static_cast<char>((palette[i] >> 16) & 0xFF);
    }
    for (int y = 0; y < h; ++y) {
        // Without topDown the rows are stored bottom first: for h = 3, y = 0 goes to file row 2.
        const int fileRow = topDown ? y : h - 1 - y;
        const std::size_t row = off + static_cast<std::size_t>(fileRow) * stride;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = px(x, y);
            if (bits <= 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * bits;
                // The leftmost dot takes the highest bits. With 4 bits, x = 3 starts at bit 12:
                // byte 1, shift 0, the low half. The index must fit in the given bits, or it
                // spills into its neighbour.
                const unsigned shift = 8 - bits - bit % 8;
                f[row + bit / 8] = static_cast<char>(static_cast<std::uint8_t>(f[row + bit / 8]) | (v << shift));
            } else {
                const std::size_t p = row + static_cast<std::size_t>(x) * (bits / 8);
                f[p] = static_cast<char>(v & 0xFF);
                f[p + 1] = static_cast<char>((v >> 8) & 0xFF);
                f[p + 2] = static_cast<char>((v >> 16) & 0xFF);
            }
        }
    }
    return f;
}

// PCX version 5, RLE over the whole picture (runs cross row ends).
// bits 1 (index 0/1 per dot, 1 = white), 8 with planes 1 (palette index) or 3 (colour).
inline std::string pcx(int w, int h, int bits, int planes, const std::function<std::uint32_t(int, int)>& px,
                       std::vector<Rgb> palette = {})
{
    // Bytes per line are kept even: 17 dots of 1 bit take 4 bytes, 5 dots of 8 bits take 6.
    const int bpl = bits == 1 ? ((w + 15) / 16) * 2 : w + (w % 2);
    std::string f(128, '\0');
    f[0] = 0x0A;
    f[1] = 5;
    f[2] = 1;
    f[3] = static_cast<char>(bits);
    // The header holds the last column and row, not the size, so 16 dots are stored as 15.
    putLE(f, 8, static_cast<std::uint32_t>(w - 1), 2);
    putLE(f, 10, static_cast<std::uint32_t>(h - 1), 2);
    f[65] = static_cast<char>(planes);
    putLE(f, 66, static_cast<std::uint32_t>(bpl), 2);
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        for (int p = 0; p < planes; ++p) {
            // For 1 bit the line starts white and only black dots clear their bit, which leaves
            // the padding white too.
            std::vector<std::uint8_t> line(static_cast<std::size_t>(bpl), bits == 1 ? 0xFF : 0);
            for (int x = 0; x < w; ++x) {
                // px is asked again for every plane, so it must give the same value each time for
                // the same dot.
                const std::uint32_t v = px(x, y);
                if (bits == 1) {
                    if (!(v & 1))
                        line[x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
                } else if (planes == 1) {
                    line[x] = static_cast<std::uint8_t>(v);
                } else {
                    // Planes come in the order red, green, blue: shifts 16, 8 and 0.
                    line[x] = static_cast<std::uint8_t>((v >> (16 - 8 * p)) & 0xFF);
                }
            }
            raw.insert(raw.end(), line.begin(), line.end());
        }
    }
    for (std::size_t i = 0; i < raw.size();) {
        std::size_t n = 1;
        // A run's count has only six bits beside the two marker bits, hence the limit of 63.
        while (i + n < raw.size() && raw[i + n] == raw[i] && n < 63)
            ++n;
        // A lone byte with both top bits set would read as a count, so it is written as a run of
        // one: C5 becomes C1 C5. A hundred zero bytes become FF 00 E5 00, runs of 63 and 37.
        if (n > 1 || (raw[i] & 0xC0) == 0xC0) {
            f.push_back(static_cast<char>(0xC0 | n));
            f.push_back(static_cast<char>(raw[i]));
        } else {
            f.push_back(static_cast<char>(raw[i]));
        }
        i += n;
    }
    // The 256-colour palette follows the dots behind its 0C marker and must be full length;
    // entries not given are black.
    if (bits == 8 && planes == 1) {
        f.push_back(0x0C);
        for (int i = 0; i < 256; ++i) {
            const Rgb c = i < static_cast<int>(palette.size()) ? palette[i] : 0;
            f.push_back(static_cast<char>((c >> 16) & 0xFF));
            f.push_back(static_cast<char>((c >> 8) & 0xFF));
            f.push_back(static_cast<char>(c & 0xFF));
        }
    }
    return f;
}

// The 16 x 3 test picture: colour 0 black, colour 1 white; top row all
// black, middle row only its first dot black, bottom row white.
inline std::string p16x3()
{
    return bmp(16, 3, 1, [](int x, int y) { return y == 0 || (y == 1 && x == 0) ? 0u : 1u; }, {kBlack, kWhite});
}

}  // namespace logotest
