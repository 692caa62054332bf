// Function texts: the text files of the function cards and their pairs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavora {

struct CardData;

std::int32_t ReadFunctionTextFiles(CardData& c, std::string_view name);
void WriteFunctionTextPairs(const CardData& c);
std::int32_t FindFunctionItem(CardData& c, std::int32_t& fieldIndex, std::int32_t& direction);
// Function texts read with their key file ("<name>.bck"): every card holds
// each text in its record's own row, none in a separate text row.
bool FunctionTextsInOwnRows(const CardData& c);

}  // namespace kavora
