// Record paging: blocks and pages of the code list, searches, window writers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavora {

struct CardData;

void RecordToPageRow(std::int32_t record, std::int32_t& slot, std::int32_t& block);
void GotoPluPage();
void GotoRecordPage();
bool ReadPluRecord(std::int32_t record);
bool ReadRecord(std::int32_t record);
bool ReadCurrentPluRecord(std::int32_t record);
bool ReadCurrentRecord(std::int32_t record);
std::int32_t FindPluRecord(std::string& code, std::int32_t mode, std::int32_t& record);
std::int32_t FindRecord(std::string& code, std::int32_t mode, std::int32_t& record);
void WritePluRecords(const CardData& c, std::string_view name, std::int32_t lastColumn, std::int32_t firstColumn,
                     double recordLength);
void WriteRecords(const CardData& c, std::string_view name, std::int32_t lastColumn, std::int32_t firstColumn,
                  double recordLength);

}  // namespace kavora
