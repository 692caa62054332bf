// The PC data files of the open card: names, probing, numbered copies, records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavora {

struct CardData;

// WorkDir path of a file named from definition values; "" when the name is not
// a plain file name (logged), which every caller treats as a missing file.
std::string workPath(std::string_view fileName);
// A data-file name a definition may give: no folder, drive or "..", not "."
// (names starting with \ ^ # [ are items, not files, and are not asked).
bool isPlainDataFileName(std::string_view name);
std::int32_t ProbeDataFile(const CardData& c, std::string& name, std::int32_t& fieldCount);
bool OpenBinaryDataFile(CardData& c, std::string_view name, std::string& path);
bool DataFilesExist(const CardData& c);
std::int32_t DetectNumberedFiles(CardData& c, std::string_view name);
std::int32_t MarkGroupFileMissing(CardData& c, std::string_view name);
std::int32_t GetGroupFileCount(const CardData& c, std::string_view name);
std::int32_t CountStoredFields(const CardData& c, std::string_view name);
std::int32_t BuildDefaultRow(CardData& c, std::string_view name, std::int32_t firstColumn);
// Reads the first line of bytes into row `row` from column RecordColumnCount + 1.
void ReadFirstLine(CardData& c, std::string_view bytes, double fileLength, std::int32_t row, std::int32_t& fieldCount,
                   double& recordLength);
// Splits one record (CR LF included) into k fields from column RecordColumnCount + 1.
void SplitRecord(CardData& c, std::string_view record, std::int32_t k, std::int32_t row);

}  // namespace kavora
