// Card load and store: the whole card read from and written to its data files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavora {

struct CardData;

bool LoadCardData(CardData& c);
// Writes the card c holds back to its data files and marks them for transfer;
// c keeps the keyed function texts it wrote as its texts read.
void StoreCardData(CardData& c);
void MarkFileForTransfer(std::string_view name);
// The function-key code of a record of a function card (its first column), -1 when none.
std::int32_t FunctionKeyCodeOf(const CardData& c, std::int32_t row);
// The first record of a function card whose key has the card name (card "Function" & suffix), 0 when none.
std::int32_t FunctionKeyRecordOf(const CardData& c, std::string_view card);
// True when the field is a keyed function text and the record's key has no
// line in the key file: a text typed there would have no line to go to.
bool KeyedTextLineMissing(const CardData& c, std::int32_t fieldIndex, std::int32_t row);

}  // namespace kavora
