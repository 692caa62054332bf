// Card load and store: the whole card read from and written to its data files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavora {

bool LoadCardData();
void StoreCardData();
void MarkFileForTransfer(std::string_view name);
// The function-key code of a record of a function card (its first column), -1 when none.
std::int32_t FunctionKeyCodeOf(std::int32_t row);
// The first record of a function card whose key has the card name (card "Function" & suffix), 0 when none.
std::int32_t FunctionKeyRecordOf(std::string_view card);

}  // namespace kavora
