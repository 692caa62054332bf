// Record table access: counts, the current record's field values, key searches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavora {

void ResetRecordCount();
void IncRecordCount();
void UpdateRecordCount(std::int32_t n);
std::int32_t GetRecordCount();
std::int32_t GotoLastRecord();
bool IsTableFull();
std::int32_t IsTextFieldChanged(std::string_view value, std::int32_t i);
std::int32_t IsCodedTextFieldChanged(std::string_view value, std::int32_t i);
std::int32_t IsNumberFieldChanged(std::string_view value, std::int32_t i);
void StoreFieldValue(std::string_view value, std::int32_t i);
std::string GetFieldByDefName(std::int32_t i, std::int32_t row);
std::int32_t FindColumnFields(std::string_view group, std::int32_t& count);
std::int32_t MatchKeyInColumn(std::string_view value, std::int32_t column, std::string_view typeCode);
std::int32_t LocateRecordByKey(std::string_view value);
std::int32_t FindTableRecordByKey(std::string_view value);
std::int32_t GotoRecordByKey(std::string_view value);
void ClearWorkArrays();
bool isFunctionCard(std::string_view cardName);

}  // namespace kavora
