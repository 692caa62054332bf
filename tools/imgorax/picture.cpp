/*
 * Decodes BMP and PCX bytes into a Picture holding one dark flag per dot, rows top first.
 * readPicture() picks the reader from the first bytes; each reader checks the header, the sides
 * and the amount of data before it allocates the dots. Colours from a palette or from direct
 * pixels go through isDark(), while 1-bit PCX dots are taken straight from their bits. Every
 * rejection passes through refuse(), so a caller gets either a complete picture or none.
 */
#include "picture.h"

#include <algorithm>
#include <array>

namespace imgorax {
namespace {

// Reads low byte first. The casts to an unsigned byte stop values from 0x80 up being sign-extended
// where char is signed. The caller must have checked that at + 1 lies inside the data.
std::uint32_t u16(std::string_view b, std::size_t at)
{
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8;
}
std::uint32_t u32(std::string_view b, std::size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }
std::uint8_t byteAt(std::string_view b, std::size_t at) { return static_cast<std::uint8_t>(b[at]); }

// Lets a reader report and return in one statement; why may be null when the caller does not want
// the text.
std::optional<Picture> refuse(std::string* why, const char* text)
{
    if (why)
        *why = text;
    return std::nullopt;
}

// Takes 64-bit sides so that a negated or subtracted header value can be tested before it is
// narrowed.
bool sideOk(std::int64_t w, std::int64_t h) { return w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide; }

}  // namespace

std::optional<Picture> readBmp(std::string_view b, std::string* why)
{
    // 54 bytes cover both fixed headers, so the field reads below stay inside the data and
    // b.size() - 14 cannot wrap.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
        return refuse(why, "not a BMP");
    const std::uint32_t offBits = u32(b, 10);
    const std::uint32_t infoSize = u32(b, 14);
    if (infoSize < 40 || infoSize > b.size() - 14)
        return refuse(why, "unsupported BMP header");
    const auto width = static_cast<std::int32_t>(u32(b, 18));
    const auto rawHeight = static_cast<std::int32_t>(u32(b, 22));
    const std::uint32_t bits = u16(b, 28);
    const std::uint32_t compression = u32(b, 30);
    const std::uint32_t clrUsed = u32(b, 46);
    const bool topDown = rawHeight < 0;
    // Widened before negating, because the lowest 32-bit value has no positive 32-bit counterpart.
    const std::int64_t height = topDown ? -static_cast<std::int64_t>(rawHeight) : rawHeight;
    if (!sideOk(width, height))
        return refuse(why, "picture size out of range");
    if (compression != 0)
        return refuse(why, "compressed BMP");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return refuse(why, "unsupported bit depth");

    std::vector<std::array<std::uint8_t, 3>> palette;  // r, g, b
    if (bits <= 8) {
        // A colour count of 0 stands for the full palette of the depth, such as 16 entries at 4
        // bits.
        std::uint32_t count = clrUsed ? clrUsed : (1u << bits);
        if (count > (1u << bits))
            return refuse(why, "palette too large");
        const std::size_t palAt = 14 + static_cast<std::size_t>(infoSize);
        if (palAt + static_cast<std::size_t>(count) * 4 > b.size())
            return refuse(why, "file shorter than its palette");
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t p = palAt + static_cast<std::size_t>(i) * 4;
            // Entries are stored as blue, green, red and a fourth byte that is skipped.
            palette.push_back({byteAt(b, p + 2), byteAt(b, p + 1), byteAt(b, p)});
        }
    }
    // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, which gives a stride of 32
    // bytes.
    const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
    // offBits is tested first, so the subtraction cannot wrap; after this the pixel loop needs no
    // further bounds checks on the file.
    if (offBits > b.size() || stride * static_cast<std::uint64_t>(height) > b.size() - offBits)
        return refuse(why, "file shorter than its pixels");

    Picture pic;
    pic.width = width;
    pic.height = static_cast<std::int32_t>(height);
    pic.dark.assign(static_cast<std::size_t>(width) * pic.height, 0);
    for (std::int32_t y = 0; y < pic.height; ++y) {
        // Unless the height was negative the file starts with the bottom row, so rows are flipped
        // to keep the Picture top first.
        const std::int32_t fileRow = topDown ? y : pic.height - 1 - y;
        const std::size_t row = offBits + static_cast<std::size_t>(fileRow) * stride;
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t r, g, bl;
            if (bits <= 8) {
                const std::size_t bitPos = static_cast<std::size_t>(x) * bits;
                const std::uint8_t byte = byteAt(b, row + bitPos / 8);
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 has bitPos 8 and
                // shift 4, and x = 3 has bitPos 12 and shift 0.
                const unsigned shift = 8 - bits - (bitPos % 8);
                const unsigned index = (byte >> shift) & ((1u << bits) - 1);
                // The palette may hold fewer entries than the depth can address, so each index is
                // checked.
                if (index >= palette.size())
                    return refuse(why, "palette index out of range");
                r = palette[index][0];
                g = palette[index][1];
                bl = palette[index][2];
            } else {
                // Steps 3 or 4 bytes per pixel; at 32 bits the fourth byte is ignored.
                const std::size_t p = row + static_cast<std::size_t>(x) * (bits / 8);
                bl = byteAt(b, p);
                g = byteAt(b, p + 1);
                r = byteAt(b, p + 2);
            }
            pic.dark[static_cast<std::size_t>(y) * width + x] = isDark(r, g, bl) ? 1 : 0;
        }
    }
    return pic;
}

std::optional<Picture> readPcx(std::string_view b, std::string* why)
{
    if (b.size() < 128 || byteAt(b, 0) != 0x0A)
        return refuse(why, "not a PCX");
    if (byteAt(b, 1) != 5 || byteAt(b, 2) != 1)
        return refuse(why, "unsupported PCX version or encoding");
    const unsigned bpp = byteAt(b, 3);
    // The corners are inclusive, so 0 to 319 makes 320 dots. A right edge left of the left edge
    // gives 0 or less, which sideOk() refuses.
    const std::int64_t width = static_cast<std::int64_t>(u16(b, 8)) - u16(b, 4) + 1;
    const std::int64_t height = static_cast<std::int64_t>(u16(b, 10)) - u16(b, 6) + 1;
    const unsigned planes = byteAt(b, 65);
    const std::uint32_t bytesPerLine = u16(b, 66);
    if (!sideOk(width, height))
        return refuse(why, "picture size out of range");
    if (!((bpp == 1 && planes == 1) || (bpp == 8 && planes == 1) || (bpp == 8 && planes == 3)))
        return refuse(why, "unsupported PCX layout");
    // bytesPerLine counts one plane and may include padding, so it only has to be at least this
    // large.
    const std::int64_t needed = bpp == 1 ? (width + 7) / 8 : width;
    if (bytesPerLine < needed)
        return refuse(why, "PCX line shorter than its width");

    std::string_view body = b.substr(128);
    std::array<std::array<std::uint8_t, 3>, 256> palette{};
    if (bpp == 8 && planes == 1) {
        // The palette is the last 769 bytes: a marker and 256 red, green, blue triples. Requiring
        // the header as well keeps the subtraction below from wrapping.
        if (b.size() < 128 + 769 || byteAt(b, b.size() - 769) != 0x0C)
            return refuse(why, "PCX without its 256-colour palette");
        const std::size_t p = b.size() - 768;
        for (std::size_t i = 0; i < 256; ++i)
            palette[i] = {byteAt(b, p + i * 3), byteAt(b, p + i * 3 + 1), byteAt(b, p + i * 3 + 2)};
        // Cut off the palette so its bytes cannot be decoded as picture runs.
        body = b.substr(128, b.size() - 128 - 769);
    }

    // The runs may cross row ends, so the whole picture is decoded as one stream.
    const std::uint64_t total = static_cast<std::uint64_t>(bytesPerLine) * planes * height;
    // Two bytes of runs give at most 63: a header asking for more than the
    // body can hold is refused before anything that size is set aside.
    if (total > body.size() / 2 * 63 + body.size() % 2)
        return refuse(why, "PCX data ends early");
    std::vector<std::uint8_t> raw;
    raw.reserve(total);
    std::size_t i = 0;
    while (raw.size() < total) {
        if (i >= body.size())
            return refuse(why, "PCX data ends early");
        const std::uint8_t c = byteAt(body, i++);
        // With both top bits set, the low six bits are a repeat count for the next byte: 0xC5 0x00
        // yields five zeros. A data value of 0xC0 or more therefore needs a run even when it
        // occurs once.
        if ((c & 0xC0) == 0xC0) {
            if (i >= body.size())
                return refuse(why, "PCX data ends early");
            const std::uint8_t v = byteAt(body, i++);
            std::size_t n = c & 0x3F;
            // A last run reaching past the picture is cut, so raw ends at exactly total bytes.
            n = std::min<std::size_t>(n, total - raw.size());
            raw.insert(raw.end(), n, v);
        } else {
            raw.push_back(c);
        }
    }

    Picture pic;
    pic.width = static_cast<std::int32_t>(width);
    pic.height = static_cast<std::int32_t>(height);
    pic.dark.assign(static_cast<std::size_t>(width) * height, 0);
    // A full row holds its planes one after another, padding included.
    const std::size_t line = static_cast<std::size_t>(bytesPerLine) * planes;
    for (std::int32_t y = 0; y < pic.height; ++y) {
        const std::uint8_t* row = raw.data() + static_cast<std::size_t>(y) * line;
        for (std::int32_t x = 0; x < pic.width; ++x) {
            bool d;
            if (bpp == 1) {
                // A clear bit counts as dark here; the header's own colours are not consulted.
                d = ((row[x / 8] >> (7 - x % 8)) & 1) == 0;
            } else if (planes == 1) {
                const auto& c = palette[row[x]];
                d = isDark(c[0], c[1], c[2]);
            } else {
                // Red, green and blue lie one plane apart: with bytesPerLine 100, x = 7 reads
                // bytes 7, 107 and 207.
                d = isDark(row[x], row[bytesPerLine + x], row[2 * static_cast<std::size_t>(bytesPerLine) + x]);
            }
            pic.dark[static_cast<std::size_t>(y) * width + x] = d ? 1 : 0;
        }
    }
    return pic;
}

// Chooses by content, with no file name involved. The length tests come first, so empty or
// one-byte input is refused without reading past its end.
std::optional<Picture> readPicture(std::string_view bytes, std::string* why)
{
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return readBmp(bytes, why);
    if (!bytes.empty() && byteAt(bytes, 0) == 0x0A)
        return readPcx(bytes, why);
    return refuse(why, "neither BMP nor PCX");
}

}  // namespace imgorax
