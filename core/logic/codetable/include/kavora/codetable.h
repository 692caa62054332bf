// PC characters (cp1252 codes) to the register's character codes and back.
// Both tables are the identity unless Code.ini [XCHG CODE] maps a code.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavora {

struct XchgCodeEntry {
    std::int32_t EcrCode = 0;
    std::int32_t CharSet = 0;
    std::int32_t PictureFlag = 0;
    std::string PictureName;
    std::int32_t PcCode = 0;
};

struct CodeTables {
    std::vector<XchgCodeEntry> XchgCodeTable;  // file order, index 0 for "C1"
    std::int32_t XchgCodeCount = 0;
    std::array<std::uint8_t, 256> XchgTableToEcr{};
    std::array<std::uint8_t, 256> XchgTableToPc{};
};

CodeTables& codeTables();

// Reads IniDir & "Code.ini". Entries with a code outside 0-255 or fewer than
// five fields are skipped (one log line per load).
void LoadXchgCodeTable();

std::uint8_t PcToEcrCode(char ch, std::int32_t& count);
std::string EcrToPcCode(std::int32_t ecrCode, std::int32_t& count);
std::string TextToEcrHex(std::string_view text);
std::string EcrHexToText(std::string_view hex);
std::string HexToText(std::string_view hex);

}  // namespace kavora
