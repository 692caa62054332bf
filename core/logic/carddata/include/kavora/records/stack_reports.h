// Stack report blocks: one block of a register file in the record table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavora {

struct CardData;

bool LoadStackReport(CardData& c);
std::int32_t ReadStackBlock(CardData& c, std::string_view name);
std::int32_t LocateStackBlock(std::int32_t block, std::string_view bytes, double& end, std::int32_t& start);
// Writes each block of c's register file; c's table takes the stored form of
// its items, and c.SaveState is 1 when a block was not written.
void SaveStackReport(CardData& c);
void WriteStackBlock(CardData& c, std::string_view name);
bool StackBlockHasRoom(const CardData& c);

}  // namespace kavora
