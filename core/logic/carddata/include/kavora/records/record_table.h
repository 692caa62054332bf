// Record table access: counts, the current record's field values, key searches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavora {

// Counts, compares, stores and looks up values in a card's record table. The comparisons and key
// searches take the card const, while StoreFieldValue and the Goto calls may change it.
// LoadCardData resets the count after PrepareCardTable and before it reads the groups.
struct CardData;

void ResetRecordCount(CardData& c);
void IncRecordCount(CardData& c);
void UpdateRecordCount(CardData& c, std::int32_t n);
std::int32_t GetRecordCount(const CardData& c);
std::int32_t GotoLastRecord(CardData& c);
bool IsTableFull(const CardData& c);
std::int32_t IsTextFieldChanged(const CardData& c, std::string_view value, std::int32_t i);
std::int32_t IsCodedTextFieldChanged(const CardData& c, std::string_view value, std::int32_t i);
std::int32_t IsNumberFieldChanged(const CardData& c, std::string_view value, std::int32_t i);
void StoreFieldValue(CardData& c, std::string_view value, std::int32_t i);
std::string GetFieldByDefName(const CardData& c, std::int32_t i, std::int32_t row);
std::int32_t FindColumnFields(const CardData& c, std::string_view group, std::int32_t& count);
std::int32_t MatchKeyInColumn(const CardData& c, std::string_view value, std::int32_t column,
                              std::string_view typeCode);
std::int32_t LocateRecordByKey(const CardData& c, std::string_view value);
std::int32_t FindTableRecordByKey(const CardData& c, std::string_view value);
std::int32_t GotoRecordByKey(CardData& c, std::string_view value);
void ClearWorkArrays(CardData& c);
// Goes by the name alone. After a keyed load, LoadCardData moves CurrentRecordIndex to the key's
// own record only when this holds, isFunctionListOrItem does not, and a record was found.
bool isFunctionCard(std::string_view cardName);

}  // namespace kavora
