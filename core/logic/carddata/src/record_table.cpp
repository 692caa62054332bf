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

CardData& C() { return cardData(); }

std::int32_t fieldColumnOf(std::int32_t i)
{
    const CardData& c = C();
    if (i < 0 || i >= std::int32_t(c.FieldTable.size()))
        return -1;
    return GetFieldColumn(c.FieldTable[std::size_t(i)].ColumnName, c.FieldTable[std::size_t(i)].Column);
}

bool validField(std::int32_t i)
{
    if (i >= 0 && i < std::int32_t(C().FieldTable.size()))
        return true;
    logLine("field index " + std::to_string(i) + " is outside the field table");
    return false;
}

bool isFunctionListOrItem(std::string_view card) { return card == "Function List" || card == "Function Item"; }

}  // namespace detail

// ------------------------------------------------------------ counts

void ResetRecordCount() { C().LoadedRecordCount = 0; }

void IncRecordCount() { ++C().LoadedRecordCount; }

void UpdateRecordCount(std::int32_t n)
{
    CardData& c = C();
    if (c.LoadedRecordCount == 0 || n > c.LoadedRecordCount)
        c.LoadedRecordCount = n;
}

std::int32_t GetRecordCount()
{
    const CardData& c = C();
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

std::int32_t GotoLastRecord()
{
    C().CurrentRecordIndex = GetRecordCount();
    return C().CurrentRecordIndex;
}

bool IsTableFull() { return GetRecordCount() >= C().MaxRecordCount; }

bool isFunctionCard(std::string_view cardName)
{
    const std::size_t blank = cardName.find(' ');
    return blank == 8 && startsWith(cardName, "Function");
}

namespace {

bool textsInOwnRows() { return FunctionTextsInOwnRows(); }

// The function's own text field of a function card (column 2, row FunctionTextRow).
bool isOwnFunctionText(std::int32_t i)
{
    const std::string& card = globals().CurrentCardName;
    if (textsInOwnRows())
        return false;
    return isFunctionCard(card) && !isFunctionListOrItem(card) && i == GetMiscidex();
}

}  // namespace

std::int32_t IsTextFieldChanged(std::string_view value, std::int32_t i)
{
    if (!validField(i))
        return 0;
    const CardData& c = C();
    std::int32_t row = c.CurrentRecordIndex;
    if (!textsInOwnRows() && globals().CurrentCardName != "Function List" &&
        c.FieldTable[std::size_t(i)].ColumnName == "FuncText")
        row = c.FunctionTextRow;
    return value != c.RecordData.rtrimmed(fieldColumnOf(i), row) ? 1 : 0;
}

std::int32_t IsCodedTextFieldChanged(std::string_view value, std::int32_t i)
{
    if (!validField(i))
        return 0;
    const CardData& c = C();
    std::int32_t col = fieldColumnOf(i), row = c.CurrentRecordIndex;
    if (!textsInOwnRows() && !isFunctionListOrItem(globals().CurrentCardName) &&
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

std::int32_t IsNumberFieldChanged(std::string_view value, std::int32_t i)
{
    if (!validField(i))
        return 0;
    const CardData& c = C();
    return numericValue(value) != numericValue(c.RecordData.rtrimmed(fieldColumnOf(i), c.CurrentRecordIndex)) ? 1 : 0;
}

void StoreFieldValue(std::string_view value, std::int32_t i)
{
    if (!validField(i))
        return;
    CardData& c = C();
    const std::string& card = globals().CurrentCardName;
    if (!isFunctionListOrItem(card) && isOwnFunctionText(i)) {
        c.RecordData.set(2, c.FunctionTextRow, value);
        return;
    }
    c.FunctionTextRow = c.CurrentRecordIndex;
    c.RecordData.set(fieldColumnOf(i), c.CurrentRecordIndex, value);
}

std::string GetFieldByDefName(std::int32_t i, std::int32_t row)
{
    if (!validField(i))
        return "-1";
    const CardData& c = C();
    std::string v = isOwnFunctionText(i) ? c.RecordData.rtrimmed(2, c.FunctionTextRow)
                                         : c.RecordData.rtrimmed(fieldColumnOf(i), row);
    return v == "NULL" ? std::string("-1") : v;
}

std::int32_t FindColumnFields(std::string_view group, std::int32_t& count)
{
    const CardData& c = C();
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

std::int32_t MatchKeyInColumn(std::string_view value, std::int32_t column, std::string_view typeCode)
{
    const CardData& c = C();
    const std::int32_t n = std::min(GetRecordCount(), c.RecordData.lastRow());
    for (std::int32_t r = 1; r <= n; ++r) {
        const std::string cell = c.RecordData.trimmed(column, r);
        bool match;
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
std::int32_t keyItemFrom(std::int32_t from)
{
    const CardData& c = C();
    for (std::int32_t i = from; i < c.DisplayItemCount; ++i)
        if (c.DisplayItems[std::size_t(i)].KeyFlag == 1)
            return i;
    return -1;
}

}  // namespace

std::int32_t LocateRecordByKey(std::string_view value)
{
    const std::int32_t k = keyItemFrom(0);
    if (k < 0)
        return -1;
    const std::int32_t f = FindFieldIndex(C().DisplayItems[std::size_t(k)].FieldName);
    if (f < 0)
        return 0;
    return MatchKeyInColumn(value, fieldColumnOf(f), C().FieldTable[std::size_t(f)].TypeCode);
}

std::int32_t FindTableRecordByKey(std::string_view value)
{
    const CardData& c = C();
    if (c.DisplayItemCount == 0)
        return 1;
    const std::int32_t k = keyItemFrom(1);
    if (k < 0)
        return 0;
    const std::int32_t col = fieldColumnOf(FindFieldIndex(c.DisplayItems[std::size_t(k)].FieldName));
    const std::int32_t n = std::min(GetRecordCount(), c.RecordData.lastRow());
    for (std::int32_t r = 1; r <= n; ++r)
        if (c.RecordData.rtrimmed(col, r) == value)
            return r;
    return 0;
}

std::int32_t GotoRecordByKey(std::string_view value)
{
    CardData& c = C();
    if (c.DisplayItemCount == 0)
        return 1;
    const std::int32_t k = keyItemFrom(1);
    if (k < 0)
        return 0;
    if (c.DataKind == kTableKind) {
        const std::int32_t col = fieldColumnOf(FindFieldIndex(c.DisplayItems[std::size_t(k)].FieldName));
        const std::int32_t n = std::min(GetRecordCount(), c.RecordData.lastRow());
        for (std::int32_t r = 1; r <= n; ++r) {
            const std::string cell = c.RecordData.rtrimmed(col, r);
            if (cell == value || numericValue(cell) == numericValue(value))
                return r;
        }
        return 0;
    }
    auto padded = [&](std::size_t width) {
        std::string s(value);
        if (s.size() < width)
            s.insert(0, width - s.size(), '0');
        return s;
    };
    std::int32_t record = 0;
    if (c.DataKind == kPluFileKind || c.DataKind == kPluRefFileKind) {
        std::string code = padded(4);
        if (FindPluRecord(code, 0, record) == 0) {
            c.PluCurrentRecord = record;
            ReadCurrentPluRecord(record);
        }
        return 1;
    }
    std::string code = padded(std::size_t(std::max(0, c.RecordKeyLength)));
    if (FindRecord(code, 0, record) == 0) {
        c.RecordPosition = record;
        ReadCurrentRecord(record);
    }
    return 1;
}

void ClearWorkArrays()
{
    C().RecordData.release();
    C().PluCodeList.clear();
    C().PluCodeList.shrink_to_fit();
}

}  // namespace kavora
