// The logo data file (Image.cnv, *.fd, VESTRO.$$$): 4096-byte blocks of 60
// records of 68 bytes (a 4-byte head and 64 data bytes) and 16 trailing
// bytes. The picture is the data bytes in record order; with an
// information record, record 1 of block 1 carries no picture.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace logo {

constexpr std::size_t kBlockSize = 4096;
constexpr std::size_t kRecordSize = 68;
constexpr std::size_t kRecordHead = 4;
constexpr std::size_t kRecordData = 64;
constexpr std::size_t kRecordsPerBlock = 60;
constexpr std::size_t kBlockTrailer = 16;

// The picture bytes of a logo data file: at most `dataSize` bytes, fewer
// when the file ends early (only whole records are taken). A size below 1
// gives no bytes.
std::string PictureBytes(std::string_view file, bool infoRecordPresent, std::int64_t dataSize);

}  // namespace logo
