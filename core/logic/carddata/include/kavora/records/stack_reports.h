// Stack report blocks: one block of a register file in the record table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavora {

bool LoadStackReport();
std::int32_t ReadStackBlock(std::string_view name);
std::int32_t LocateStackBlock(std::int32_t block, std::string_view bytes, double& end, std::int32_t& start);
void SaveStackReport();
void WriteStackBlock(std::string_view name);
bool StackBlockHasRoom();

}  // namespace kavora
