// The logo maker's INI rule and the machine-information files that describe
// a register model's logo.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace logo {

// Profile buffers: glyphex.ini, [SECTION] keys and Mes_Text.ini take 150
// characters, the other machine-information keys 1100.
constexpr std::uint32_t kIniBufShort = 150;
constexpr std::uint32_t kIniBufLong = 1100;

// A value read with the default "NULL"; nullopt when it is absent (no
// characters, or a text beginning with "NULL").
std::optional<std::string> iniText(std::string_view file, std::string_view section, std::string_view key,
                                   std::uint32_t bufSize = kIniBufShort);
// Numbers are the leading number of the text. A value outside the type's
// range counts as absent rather than stopping the program.
std::optional<std::int16_t> iniInt16(std::string_view file, std::string_view section, std::string_view key,
                                     std::uint32_t bufSize = kIniBufShort);
std::optional<std::int32_t> iniInt32(std::string_view file, std::string_view section, std::string_view key,
                                     std::uint32_t bufSize = kIniBufShort);
std::optional<float> iniFloat(std::string_view file, std::string_view section, std::string_view key,
                              std::uint32_t bufSize = kIniBufShort);

// Bytes of one logo's picture: TotalWidth / 8 rounded (halves to even),
// raised to a multiple of 4, times TotalHeight. 64-bit so that no INI value
// can wrap it.
std::int64_t DataSize(std::int64_t totalWidth, std::int64_t totalHeight);
// A DataSize the programs accept: 1 byte to 4 MiB.
constexpr std::int64_t kMaxDataSize = 4 * 1024 * 1024;
inline bool dataSizeUsable(std::int64_t size) { return size >= 1 && size <= kMaxDataSize; }
// Bytes of one picture row for a logo width.
std::int64_t rowBytes(std::int64_t totalWidth);

struct MachineInfo {
    std::string MachineInfoPath;
    bool InfoRecordPresent = false;
    std::int32_t TotalWidth = 0;
    std::int32_t TotalHeight = 0;
    std::int64_t DataSize = 0;
    std::int16_t DataWidth = 0;
    std::int16_t DataHeight = 0;
    std::int16_t LeftDummyLen = 0;
    float DutyLimit = 0.0f;
};

// Reads a machine-information file into `info`. A missing TOTALWIDTH,
// TOTALHEIGHT, DATAWIDTH or DATAHEIGHT stops the reading: the fields not yet
// read keep the previous machine's values. Returns true when every size was read.
bool ReadMachineInfo(MachineInfo& info, std::string_view programDir, std::string_view fileName);
// The same on a full path (the picture library gets the path as it stands).
bool readMachineInfoFile(MachineInfo& info, std::string_view path);

// glyphex.ini [SECTION] "MachineInfo" & n, relative to the program folder;
// "B990P.ini" when absent.
std::string GetMachineInfoFilePath(std::string_view glyphexIni, int n);

}  // namespace logo
