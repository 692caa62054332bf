// Record paging: blocks and pages of the code list, searches, window writers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavora {

// Paired calls reach, read, find and write records, each Plu name beside a plain twin with the
// same parameters. The searches and writers take the card const; the page moves and reads may
// change it.
struct CardData;

void RecordToPageRow(std::int32_t record, std::int32_t& slot, std::int32_t& block);
void GotoPluPage(CardData& c);
void GotoRecordPage(CardData& c);
bool ReadPluRecord(CardData& c, std::int32_t record);
bool ReadRecord(CardData& c, std::int32_t record);
bool ReadCurrentPluRecord(CardData& c, std::int32_t record);
bool ReadCurrentRecord(CardData& c, std::int32_t record);
std::int32_t FindPluRecord(const CardData& c, std::string& code, std::int32_t mode, std::int32_t& record);
std::int32_t FindRecord(const CardData& c, std::string& code, std::int32_t mode, std::int32_t& record);
// The last column comes before the first; both are int32, so swapped arguments still compile.
void WritePluRecords(const CardData& c, std::string_view name, std::int32_t lastColumn, std::int32_t firstColumn,
                     double recordLength);
// StoreCardData falls back to this for a DataKind that is neither a PLU nor a table kind.
void WriteRecords(const CardData& c, std::string_view name, std::int32_t lastColumn, std::int32_t firstColumn,
                  double recordLength);

}  // namespace kavora
