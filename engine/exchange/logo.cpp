// Code 60: a one-bit picture sent row by row after a short control block.
#include "conv/hexdigits.h"
#include "plat/fs.h"
#include "results/results.h"
#include "exchange/commandrun.h"

namespace engine {

namespace {

// Reads four bytes, lowest first, as a signed number: 3E 00 00 00 gives 62. Each char passes
// through uint8_t so that a byte from 0x80 up does not spread its sign over the higher ones. The
// caller must have checked the length.
std::int32_t s32(std::string_view b, std::size_t at)
{
    return static_cast<std::int32_t>(std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
                                     std::uint32_t(std::uint8_t(b[at + 2])) << 16 |
                                     std::uint32_t(std::uint8_t(b[at + 3])) << 24);
}
std::uint16_t u16(std::string_view b, std::size_t at)
{
    return static_cast<std::uint16_t>(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

void invertAll(LogoImage& img)
{
    for (auto& row : img.rows)
        for (auto& b : row)
            b = static_cast<std::uint8_t>(~b);
}

// Reverses the bit order, so the leftmost dot moves from the highest bit to the lowest: 0x16
// becomes 0x68.
std::uint8_t mirror(std::uint8_t b)
{
    std::uint8_t m = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1 << i))
            m |= static_cast<std::uint8_t>(0x80 >> i);
    return m;
}

}  // namespace

// Fills img from either of two picture formats and gives 0, 1 for a picture that is too large, or
// -1 for one that cannot be used. Whatever the source, rows[0] ends up as the bottom row and a set
// bit is a printed dot. After a failure img may be partly filled.
int LoadLogoImage(std::string_view bytes, LogoImage& img)
{
    img.width = img.height = 0;
    for (auto& row : img.rows)
        row.fill(0xFF);
    // This length covers the fixed header offsets read below.
    if (bytes.size() < 148)
        return -1;
    if (std::uint8_t(bytes[0]) == 0x0A) {
        if (bytes[3] != 1)
            return -1;
        // The limits are widened to 64 bits so that the differences and the added 1 cannot
        // overflow.
        std::int64_t xmin = s32(bytes, 4), ymin = s32(bytes, 8), xmax = s32(bytes, 12), ymax = s32(bytes, 16);
        if (xmax < xmin || ymax < ymin)
            return -1;
        std::int64_t w = xmax - xmin + 1, h = ymax - ymin + 1;
        if (w > kLogoWidth || h > kLogoHeight)
            return 1;
        img.width = static_cast<int>(w);
        img.height = static_cast<int>(h);
        // Rows are padded to whole groups of 32 dots: a width of 32 takes 4 bytes, 33 takes 8.
        const int rowLen = 4 * ((img.width - 1) / 32) + 4;
        std::size_t pos = 148;
        int run = 0;
        std::uint8_t value = 0;
        for (int r = 0; r < img.height; ++r) {
            // The data starts with the top row, so with a height of 100 the first row read goes to
            // rows[99].
            auto& row = img.rows[img.height - 1 - r];
            for (int i = 0; i < rowLen; ++i) {
                // A run may carry on into the next row.
                while (run == 0) {
                    if (pos >= bytes.size())
                        return -1;
                    std::uint8_t b = static_cast<std::uint8_t>(bytes[pos++]);
                    // The two top bits mark a run and the low six its length: C5 FF gives five
                    // bytes of FF. A plain byte from C0 up therefore has to be written as a run of
                    // one. A length of 0 yields nothing and the loop reads on.
                    if ((b & 0xC0) == 0xC0) {
                        if (pos >= bytes.size())
                            return -1;
                        run = b & 0x3F;
                        value = static_cast<std::uint8_t>(bytes[pos++]);
                    } else {
                        run = 1;
                        value = b;
                    }
                }
                row[i] = value;
                --run;
            }
        }
        invertAll(img);
    } else if (bytes[0] == 'B' && bytes[1] == 'M') {
        constexpr std::size_t info = 14;
        if (bytes.size() < 62)
            return -1;
        // The bitmap must have one bit per pixel and no compression.
        if (u16(bytes, info + 14) != 1 || s32(bytes, info + 16) != 0)
            return -1;
        std::int32_t w = s32(bytes, info + 4), h = s32(bytes, info + 8);
        // Top-down or empty pictures are refused rather than sent as noise.
        if (w <= 0 || h <= 0)
            return -1;
        if (w > kLogoWidth || h > kLogoHeight)
            return 1;
        img.width = w;
        img.height = h;
        const std::size_t rowLen = 4 * ((static_cast<std::size_t>(w) - 1) / 32) + 4;
        std::uint32_t offset = static_cast<std::uint32_t>(s32(bytes, 10));
        // Testing the offset first keeps the subtraction from wrapping; a negative offset has
        // become a huge unsigned one and fails here too.
        if (offset > bytes.size() || bytes.size() - offset < rowLen * static_cast<std::size_t>(h))
            return -1;
        for (int r = 0; r < h; ++r)
            for (std::size_t i = 0; i < rowLen; ++i)
                img.rows[r][i] = static_cast<std::uint8_t>(bytes[offset + r * rowLen + i]);
        // The palette follows the 14 and 40 byte headers with four bytes per colour, so this is
        // the first byte of colour 1. If it is not 0, set bits stand for the light colour and are
        // turned round.
        if (std::uint8_t(bytes[54 + 4]) != 0)
            invertAll(img);
    } else {
        return -1;
    }
    // Nothing prints beyond the picture's own width.
    for (int r = 0; r < img.height; ++r)
        for (int x = img.width; x < kLogoWidth; ++x)
            img.rows[r][x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
    return 0;
}

// The payload is the byte count in four decimal digits, then two hex digits per byte, so the four
// control bytes travel as 12 characters.
int Transfer::SendLogoBlock(const std::uint8_t* bytes, int count)
{
    line_.PauseMilliseconds(100);
    std::string payload(4 + 2 * static_cast<std::size_t>(count), '0');
    FormatDecimal(static_cast<std::uint32_t>(count), payload.data(), 4);
    BytesToHex(bytes, payload.data() + 4, count);
    return link_.SendFrameResult(payload);
}

// Mirrors the rows in place, so img is changed and a second call with it would turn the bits back.
int Transfer::SendLogoImage(LogoImage& img, std::uint8_t c)
{
    for (int r = 0; r < img.height; ++r)
        for (auto& b : img.rows[r])
            b = mirror(b);
    const std::uint8_t control[4] = {0x1B, 0x36, c, static_cast<std::uint8_t>(img.height & 0xFF)};
    if (int r = SendLogoBlock(control, 4))
        return r;
    // Counting down sends the top row first. Each block is a full kLogoRowBytes wide, however
    // narrow the picture is.
    for (int r = img.height - 1; r >= 0; --r)
        if (int st = SendLogoBlock(img.rows[r].data(), kLogoRowBytes))
            return st;
    return 0;
}

int Transfer::SendLogoFile()
{
    // Cut at a "." of the last component only: folders may hold dots.
    std::string name = FileStem;
    auto slash = name.find_last_of("\\/");
    // The search begins after the last slash and takes the first dot: A.B\FORM.1.X becomes
    // A.B\FORM before the ending is added.
    auto dot = name.find('.', slash == std::string::npos ? 0 : slash + 1);
    if (dot != std::string::npos)
        name.erase(dot);
    name += ".BMP";
    auto bytes = plat::readFile(name);
    if (!bytes)
        return kLogoFile;
    LogoImage img;
    // Too large and unreadable end alike, before anything has been sent.
    if (LoadLogoImage(*bytes, img) != 0)
        return kLogoFile;
    if (int r = SendLogoImage(img, 0))
        return r;
    return link_.SendEotResult();
}

}  // namespace engine
