// Record table access: record counts, field values of the current record,
// key searches over the table.
#include <algorithm>
#include <cmath>

#include "internal.h"
#include "kavora/cardlist.h"
#include "kavora/codetable.h"
#include "kavora/filelist.h"
#include "kavora/kavoraini.h"
#include "kavora/linking.h"
#include "kavora/mssage.h"
#include "msgbox/msgbox.h"
#include "plat/fs.h"
#include "plat/posfile.h"
#include "record_store.h"

namespace kavora {

using namespace detail;

namespace detail {

// A negative or too large index gives column -1 instead of reading past FieldTable, so the key
// searches below can pass the result of FindFieldIndex straight in.
std::int32_t fieldColumnOf(const CardData& c, std::int32_t i)
{
    if (i < 0 || i >= std::int32_t(c.FieldTable.size()))
        return -1;
    return GetFieldColumn(c, c.FieldTable[std::size_t(i)].ColumnName, c.FieldTable[std::size_t(i)].Column);
}

bool validField(const CardData& c, std::int32_t i)
{
    if (i >= 0 && i < std::int32_t(c.FieldTable.size()))
        return true;
    logLine("field index " + std::to_string(i) + " is outside the field table");
    return false;
}

bool isFunctionListOrItem(std::string_view card) { return card == "Function List" || card == "Function Item"; }

}  // namespace detail

// ------------------------------------------------------------ counts

void ResetRecordCount(CardData& c) { c.LoadedRecordCount = 0; }

void IncRecordCount(CardData& c) { ++c.LoadedRecordCount; }

// Raises the count to the largest n given since the last reset. Groups of 20 and then 15 rows
// leave 20, so a shorter group cannot hide rows of a longer one; a count of 0 takes n as it is.
void UpdateRecordCount(CardData& c, std::int32_t n)
{
    if (c.LoadedRecordCount == 0 || n > c.LoadedRecordCount)
        c.LoadedRecordCount = n;
}

// The data kind picks the counter: the PLU kinds use the count of the PLU file, the table kinds
// the rows loaded into memory, and the others the count of the record file. For paged kinds the
// result can exceed the rows held in RecordData, so the searches below also cap it with lastRow().
std::int32_t GetRecordCount(const CardData& c)
{
    switch (c.DataKind) {
    case kPluFileKind:
    case kPluRefFileKind:
    case kPluFileListKind:
    case kPluRefFileListKind: return std::int32_t(c.PluRecordCount);
    case kTableKind:
    case kTableListKind: return c.LoadedRecordCount;
    default: return c.RecordFileCount;
    }
}

std::int32_t GotoLastRecord(CardData& c)
{
    c.CurrentRecordIndex = GetRecordCount(c);
    return c.CurrentRecordIndex;
}

bool IsTableFull(const CardData& c) { return GetRecordCount(c) >= c.MaxRecordCount; }

bool isFunctionCard(std::string_view cardName)
{
    // The first blank must stand right after the eight letters: "Function Item" has it at index 8
    // and passes, "Functions A" has it at 9 and fails, and "Function" alone has none.
    const std::size_t blank = cardName.find(' ');
    return blank == 8 && startsWith(cardName, "Function");
}

namespace {

bool textsInOwnRows(const CardData& c) { return FunctionTextsInOwnRows(c); }

// The function's own text field of a function card (column 2, row FunctionTextRow).
bool isOwnFunctionText(const CardData& c, std::int32_t i)
{
    const std::string& card = globals().CurrentCardName;
    if (textsInOwnRows(c))
        return false;
    return isFunctionCard(card) && !isFunctionListOrItem(card) && i == GetMiscidex();
}

}  // namespace

std::int32_t IsTextFieldChanged(const CardData& c, std::string_view value, std::int32_t i)
{
    if (!validField(c, i))
        return 0;
    std::int32_t row = c.CurrentRecordIndex;
    if (!textsInOwnRows(c) && globals().CurrentCardName != "Function List" &&
        c.FieldTable[std::size_t(i)].ColumnName == "FuncText")
        row = c.FunctionTextRow;
    return value != c.RecordData.rtrimmed(fieldColumnOf(c, i), row) ? 1 : 0;
}

std::int32_t IsCodedTextFieldChanged(const CardData& c, std::string_view value, std::int32_t i)
{
    if (!validField(c, i))
        return 0;
    std::int32_t col = fieldColumnOf(c, i), row = c.CurrentRecordIndex;
    if (!textsInOwnRows(c) && !isFunctionListOrItem(globals().CurrentCardName) &&
        c.FieldTable[std::size_t(i)].ColumnName == "FuncText") {
        col = 2;
        row = c.FunctionTextRow;
    }
    auto decode = [](std::string_view s) {
        s = s.size() >= 2 ? s.substr(1, s.size() - 2) : std::string_view();
        std::string t = EcrHexToText(s);
        return t.substr(0, t.find('\0'));
    };
    return decode(c.RecordData.trimmed(col, row)) != decode(value) ? 1 : 0;
}

std::int32_t IsNumberFieldChanged(const CardData& c, std::string_view value, std::int32_t i)
{
    if (!validField(c, i))
        return 0;
    return numericValue(value) != numericValue(c.RecordData.rtrimmed(fieldColumnOf(c, i), c.CurrentRecordIndex)) ? 1
                                                                                                                 : 0;
}

void StoreFieldValue(CardData& c, std::string_view value, std::int32_t i)
{
    if (!validField(c, i))
        return;
    const std::string& card = globals().CurrentCardName;
    if (!isFunctionListOrItem(card) && isOwnFunctionText(c, i)) {
        c.RecordData.set(2, c.FunctionTextRow, value);
        return;
    }
    // An ordinary write moves FunctionTextRow to the record written, so a later own-text read or
    // write goes to that same row.
    c.FunctionTextRow = c.CurrentRecordIndex;
    c.RecordData.set(fieldColumnOf(c, i), c.CurrentRecordIndex, value);
}

// The row argument is ignored for a function card's own text. The result "-1" stands both for a
// bad index and for a "NULL" cell, so a caller cannot tell these from a stored "-1".
std::string GetFieldByDefName(const CardData& c, std::int32_t i, std::int32_t row)
{
    if (!validField(c, i))
        return "-1";
    std::string v = isOwnFunctionText(c, i) ? c.RecordData.rtrimmed(2, c.FunctionTextRow)
                                            : c.RecordData.rtrimmed(fieldColumnOf(c, i), row);
    return v == "NULL" ? std::string("-1") : v;
}

// Expects the fields of one group to stand side by side: names A, B, B, C searched for B give
// index 1 and count 2. A missing group also returns 0, which is the index of a real field, so
// callers must test count.
std::int32_t FindColumnFields(const CardData& c, std::string_view group, std::int32_t& count)
{
    count = 0;
    for (std::size_t i = 0; i < c.FieldTable.size(); ++i)
        if (c.FieldTable[i].ColumnName == group) {
            std::size_t k = i;
            while (k < c.FieldTable.size() && c.FieldTable[k].ColumnName == group)
                ++k;
            count = std::int32_t(k - i);
            return std::int32_t(i);
        }
    return 0;
}

std::int32_t MatchKeyInColumn(const CardData& c, std::string_view value, std::int32_t column, std::string_view typeCode)
{
    const std::int32_t n = std::min(GetRecordCount(c), c.RecordData.lastRow());
    for (std::int32_t r = 1; r <= n; ++r) {
        const std::string cell = c.RecordData.trimmed(column, r);
        bool match;
        // P keys compare as numbers. H keys also do, with the &H prefix put before the cell but
        // not before the searched value. Other types must match as text, character for character.
        if (typeCode == "P")
            match = numericValue(value) == numericValue(cell);
        else if (typeCode == "H")
            match = numericValue(value) == numericValue("&H" + cell);
        else
            match = value == cell;
        if (match)
            return r;
    }
    return 0;
}

namespace {

// Index of the first key display item from `from` on, -1 when none.
std::int32_t keyItemFrom(const CardData& c, std::int32_t from)
{
    for (std::int32_t i = from; i < c.DisplayItemCount; ++i)
        if (c.DisplayItems[std::size_t(i)].KeyFlag == 1)
            return i;
    return -1;
}

}  // namespace

// Returns the row, 0 when no row matches or the key's field is undefined, and -1 when no display
// item is a key, so callers can tell a failed search from a card without a key.
std::int32_t LocateRecordByKey(const CardData& c, std::string_view value)
{
    const std::int32_t k = keyItemFrom(c, 0);
    if (k < 0)
        return -1;
    const std::int32_t f = FindFieldIndex(c, c.DisplayItems[std::size_t(k)].FieldName);
    if (f < 0)
        return 0;
    return MatchKeyInColumn(c, value, fieldColumnOf(c, f), c.FieldTable[std::size_t(f)].TypeCode);
}

std::int32_t FindTableRecordByKey(const CardData& c, std::string_view value)
{
    if (c.DisplayItemCount == 0)
        return 1;
    // The search for a key item starts at item 1, so a key flag on item 0 has no effect here,
    // unlike in LocateRecordByKey.
    const std::int32_t k = keyItemFrom(c, 1);
    if (k < 0)
        return 0;
    const std::int32_t col = fieldColumnOf(c, FindFieldIndex(c, c.DisplayItems[std::size_t(k)].FieldName));
    const std::int32_t n = std::min(GetRecordCount(c), c.RecordData.lastRow());
    for (std::int32_t r = 1; r <= n; ++r)
        if (c.RecordData.rtrimmed(col, r) == value)
            return r;
    return 0;
}

std::int32_t GotoRecordByKey(CardData& c, std::string_view value)
{
    if (c.DisplayItemCount == 0)
        return 1;
    const std::int32_t k = keyItemFrom(c, 1);
    if (k < 0)
        return 0;
    if (c.DataKind == kTableKind) {
        const std::int32_t col = fieldColumnOf(c, FindFieldIndex(c, c.DisplayItems[std::size_t(k)].FieldName));
        const std::int32_t n = std::min(GetRecordCount(c), c.RecordData.lastRow());
        for (std::int32_t r = 1; r <= n; ++r) {
            const std::string cell = c.RecordData.rtrimmed(col, r);
            if (cell == value || numericValue(cell) == numericValue(value))
                return r;
        }
        return 0;
    }
    // Fills with leading zeros up to the width: "12" becomes "0012" at width 4, and a longer value
    // stays as it is.
    auto padded = [&](std::size_t width) {
        std::string s(value);
        if (s.size() < width)
            s.insert(0, width - s.size(), '0');
        return s;
    };
    std::int32_t record = 0;
    if (c.DataKind == kPluFileKind || c.DataKind == kPluRefFileKind) {
        std::string code = padded(4);
        // When the code is not found, the current record number and the loaded row stay as they
        // were. The paged kinds return 1 either way, so the result does not tell whether the
        // record was found.
        if (FindPluRecord(c, code, 0, record) == 0) {
            c.PluCurrentRecord = record;
            ReadCurrentPluRecord(c, record);
        }
        return 1;
    }
    std::string code = padded(std::size_t(std::max(0, c.RecordKeyLength)));
    if (FindRecord(c, code, 0, record) == 0) {
        c.RecordPosition = record;
        ReadCurrentRecord(c, record);
    }
    return 1;
}

void ClearWorkArrays(CardData& c)
{
    c.RecordData.release();
    c.PluCodeList.clear();
    // Asks for the memory back, since clear() alone keeps the capacity.
    c.PluCodeList.shrink_to_fit();
}

}  // namespace kavora
