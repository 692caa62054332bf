// Paged files: a window of a large data file in the record table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {
class PosFile;
}

namespace kavora {

struct CardData;

bool LoadRecords(CardData& c, std::int32_t mode, std::int32_t first, std::int32_t second);
bool LoadRecordPage(CardData& c, std::int32_t mode, std::int32_t first, std::int32_t second);
std::int32_t LoadGroupFirstPage(CardData& c, std::string_view name, std::int32_t first, std::int32_t most,
                                double& recordLength);
std::int32_t LoadGroupPage(CardData& c, std::string_view name, std::int32_t& columns, std::int32_t first,
                           std::int32_t most, double recordLength);
std::int32_t ScrollGroupWindow(CardData& c, std::string_view name, std::int32_t& columns, std::int32_t direction,
                               double recordLength);
std::string pluCode(const CardData& c, std::int32_t record);  // the 4 characters of PluCodeList for a record
// Records a paged card can show: the PLU set's code list, or one block of record codes.
std::int32_t PagedCapacity(bool pluSet);
// The record length of a paged file's bytes as the load reads them: whole
// records of the first line's length, CR LF included, each ending in CR LF
// (the last may lack it); 0 for no bytes, nullopt when they are not such records.
std::optional<std::uint64_t> PagedRecordLength(std::string_view bytes);
// The same of an open file, read in chunks: a large file is never held whole.
std::optional<std::uint64_t> PagedRecordLength(const plat::PosFile& file);

}  // namespace kavora
