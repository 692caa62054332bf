/*
 * Turns a picture into a logo data file and works out how much of the logo is printed. convert()
 * takes the logo size from the machine info, places the decoded picture on a bit raster of that
 * size, packs the raster into numbered records and writes them out. The same raster then feeds the
 * optional preview and the returned percentage. The other functions rely on the size tests at the
 * top of convert(), so those have to come first.
 */
#include "convert.h"

#include <cstring>

#include "plat/fs.h"

namespace imgorax {
namespace {

// Stores the low byte first whatever the host's byte order; the string must already reach at + 3.
void putU32(std::string& s, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void putU16(std::string& s, std::size_t at, std::uint16_t v)
{
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
}

// Keeps the trailing separator so a file name can be appended directly: "out/logo.dat" gives
// "out/", and a bare name gives an empty string.
std::string folderOf(std::string_view path)
{
    auto cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

}  // namespace

LogoBits placePicture(const Picture& pic, const logo::MachineInfo& info)
{
    LogoBits out;
    const std::int64_t row = logo::rowBytes(info.TotalWidth);
    out.bytes.assign(static_cast<std::size_t>(row * info.TotalHeight), '\0');
    // Just the overlap is copied: a larger picture loses its right and bottom parts, a smaller one
    // leaves the rest of the logo at 0.
    const std::int32_t w = std::min<std::int32_t>(pic.width, info.TotalWidth);
    const std::int32_t h = std::min<std::int32_t>(pic.height, info.TotalHeight);
    out.cropped = pic.width > info.TotalWidth || pic.height > info.TotalHeight;
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            if (!pic.at(x, y))
                continue;
            // For example, x = 10 sets 0x80 >> 2 = 0x20 in byte 1 of the row.
            out.bytes[static_cast<std::size_t>(y * row + x / 8)] |= static_cast<char>(0x80 >> (x % 8));
            ++out.dots;
        }
    }
    return out;
}

std::string buildDataFile(const LogoBits& bits, const logo::MachineInfo& info, std::int32_t mode)
{
    // A record is a 4-byte index plus 64 data bytes; 60 * 68 = 4080 leaves 16 bytes of each block
    // for the trailer.
    constexpr std::size_t kRecords = 60, kRecSize = 68, kBlock = 4096;
    const std::size_t dataSize = bits.bytes.size();
    const std::size_t infoRecords = info.InfoRecordPresent ? 1 : 0;
    // With an info record and 5000 data bytes this is 1 + 79 = 80 records, hence 2 blocks and 8192
    // bytes.
    const std::size_t records = infoRecords + (dataSize + 63) / 64;
    const std::size_t blocks = (records + kRecords - 1) / kRecords;
    std::string file(blocks * kBlock, '\0');
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t base = b * kBlock;
        // Numbering starts at 1 and runs on across blocks; records without data are numbered too.
        for (std::size_t r = 0; r < kRecords; ++r)
            putU32(file, base + r * kRecSize, static_cast<std::uint32_t>(b * kRecords + r + 1));
        const std::size_t t = base + kRecords * kRecSize;
        std::memcpy(file.data() + t, "KVLG", 4);
        file[t + 4] = static_cast<char>(mode);
        file[t + 5] = static_cast<char>(info.InfoRecordPresent ? 1 : 0);
        putU32(file, t + 8, static_cast<std::uint32_t>(dataSize));
        putU32(file, t + 12, static_cast<std::uint32_t>(b + 1));
    }
    if (info.InfoRecordPresent) {
        // Offset 4 is the data part of the first record, just past its index.
        const std::size_t d = 4;
        std::memcpy(file.data() + d, "KVLG", 4);
        file[d + 4] = 1;
        file[d + 5] = static_cast<char>(mode);
        putU32(file, d + 8, static_cast<std::uint32_t>(info.TotalWidth));
        putU32(file, d + 12, static_cast<std::uint32_t>(info.TotalHeight));
        putU32(file, d + 16, static_cast<std::uint32_t>(dataSize));
        putU32(file, d + 20, static_cast<std::uint32_t>(bits.dots));
    }
    for (std::size_t i = 0; i < dataSize; i += 64) {
        const std::size_t rec = infoRecords + i / 64;
        // Steps over trailers and indexes: with an info record, i = 3776 gives rec 60, the first
        // of block 1, so at = 4096 + 0 + 4 = 4100.
        const std::size_t at = (rec / kRecords) * kBlock + (rec % kRecords) * kRecSize + 4;
        const std::size_t n = std::min<std::size_t>(64, dataSize - i);
        std::memcpy(file.data() + at, bits.bytes.data() + i, n);
    }
    return file;
}

std::string previewBmp(const LogoBits& bits, const logo::MachineInfo& info, std::int32_t width, std::int32_t height)
{
    const std::size_t stride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    const std::size_t pixels = stride * static_cast<std::size_t>(height);
    // Headers of 14 + 40 bytes and an 8-byte palette put the pixels at 62. The zero fill also
    // supplies palette index 1 (black) and the row padding.
    std::string f(62 + pixels, '\0');
    f[0] = 'B';
    f[1] = 'M';
    putU32(f, 2, static_cast<std::uint32_t>(f.size()));
    putU32(f, 10, 62);
    putU32(f, 14, 40);
    putU32(f, 18, static_cast<std::uint32_t>(width));
    putU32(f, 22, static_cast<std::uint32_t>(height));
    putU16(f, 26, 1);
    putU16(f, 28, 1);
    putU32(f, 34, static_cast<std::uint32_t>(pixels));
    putU32(f, 46, 2);
    // palette: index 0 white, index 1 black
    f[54] = f[55] = f[56] = static_cast<char>(0xFF);
    const std::int64_t row = logo::rowBytes(info.TotalWidth);
    for (std::int32_t y = 0; y < height; ++y) {
        // Rounding down keeps sy below TotalHeight, since y is below height; sx works the same
        // way.
        const std::int64_t sy = static_cast<std::int64_t>(y) * info.TotalHeight / height;
        // A positive height in the header means the bottom row is stored first.
        const std::size_t out = 62 + static_cast<std::size_t>(height - 1 - y) * stride;
        for (std::int32_t x = 0; x < width; ++x) {
            const std::int64_t sx = static_cast<std::int64_t>(x) * info.TotalWidth / width;
            const auto byte = static_cast<std::uint8_t>(bits.bytes[static_cast<std::size_t>(sy * row + sx / 8)]);
            if ((byte >> (7 - sx % 8)) & 1)
                f[out + x / 8] = static_cast<char>(static_cast<std::uint8_t>(f[out + x / 8]) | (0x80 >> (x % 8)));
        }
    }
    return f;
}

float convert(const char* picture, const char* output, std::int32_t mode, const char* machineInfo, std::int32_t* r1,
              std::int32_t* r2)
{
    if (r2)
        *r2 = 0;
    if (!picture || !output || !machineInfo || (mode != 1 && mode != 3))
        return kFailed;
    logo::MachineInfo info;
    // Zeroed beforehand so that a preview size left unset fails the range test further down.
    info.DataWidth = info.DataHeight = 0;
    // Only the logo size is needed; the preview size is optional.
    logo::readMachineInfoFile(info, machineInfo);
    if (info.TotalWidth < 1 || info.TotalHeight < 1 || !logo::dataSizeUsable(info.DataSize))
        return kFailed;
    auto bytes = plat::readFile(picture);
    if (!bytes)
        return kFailed;
    auto pic = readPicture(*bytes);
    if (!pic)
        return kFailed;
    LogoBits bits = placePicture(*pic, info);
    if (!plat::writeFileAtomic(output, buildDataFile(bits, info, mode)))
        return kFailed;
    if (r1)
        *r1 = bits.cropped ? 1 : 0;
    // The preview is a by-product: without a usable size it is skipped, and a failed write does
    // not change the result.
    if (info.DataWidth >= 1 && info.DataHeight >= 1 && info.DataWidth <= kMaxSide && info.DataHeight <= kMaxSide)
        (void)plat::writeFileAtomic(folderOf(output) + "Image.bmp",
                                    previewBmp(bits, info, info.DataWidth, info.DataHeight));
    // The area is that of the whole logo, so a small picture lowers the figure: 10000 dots on 400
    // x 100 give 25.
    const double area = static_cast<double>(info.TotalWidth) * static_cast<double>(info.TotalHeight);
    return static_cast<float>(100.0 * static_cast<double>(bits.dots) / area);
}

}  // namespace imgorax
