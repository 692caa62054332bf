// Whole tables: data files read whole into the record table and written back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavora {

struct CardData;

void PrepareCardTable(CardData& c);
std::int32_t FillRowNumberColumn(CardData& c, std::string_view name);
std::int32_t LoadTextGroup(CardData& c, std::string_view name);
void WriteTextDataFile(CardData& c, std::string_view name, std::int32_t lastColumn, std::int32_t firstColumn);
std::int32_t CountColumnRecords(const CardData& c, std::int32_t column);

}  // namespace kavora
