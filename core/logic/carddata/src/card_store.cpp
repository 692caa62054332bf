// Card load and store: the whole card read from and written to its data files,
// with the function texts keyed by their codes.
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

// ------------------------------------------------------------ load and store

namespace {

std::int32_t firstColumnOfGroup(const CardData& c, std::size_t g)
{
    return (g == 0 ? 0 : c.FieldMap[g - 1].LastColumn) + 1;
}

}  // namespace

namespace detail {

// A card's key file group "<name>.bck" and the text group <name> it keys:
// their FieldMap indexes, false when the card has no such pair.
bool keyedTextGroups(const CardData& c, std::size_t& keys, std::size_t& texts)
{
    for (std::size_t g = 0; g < c.FieldMap.size(); ++g) {
        const std::string& n = c.FieldMap[g].Name;
        const std::size_t dot = n.find('.');
        if (dot == std::string::npos || lowerAscii(n.substr(dot)) != ".bck")
            continue;
        for (std::size_t t = 0; t < c.FieldMap.size(); ++t)
            if (c.FieldMap[t].Name == n.substr(0, dot)) {
                keys = g;
                texts = t;
                return true;
            }
    }
    return false;
}

}  // namespace detail

namespace {

bool sameKey(const std::string& a, const std::string& b)
{
    return !a.empty() && !b.empty() && a != "NULL" && b != "NULL" && numericValue(a) == numericValue(b);
}

std::int32_t keyedEntryOf(const CardData& c, const std::string& code)
{
    const auto& t = c.FunctionKeyTexts;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (sameKey(t[i].code, code))
            return std::int32_t(i);
    return -1;
}

std::vector<std::string> rowCells(const CardData& c, std::int32_t first, std::int32_t last, std::int32_t row)
{
    std::vector<std::string> out;
    for (std::int32_t col = first; col <= last; ++col)
        out.push_back(c.RecordData.rtrimmed(col, row));
    return out;
}

// Records of the card's own key group (its first column), up to the terminator.
std::int32_t keyRecordCount(const CardData& c)
{
    std::int32_t n = 0;
    while (n + 1 <= c.RecordData.lastRow() && c.RecordData.rtrimmed(1, n + 1) != "NULL")
        ++n;
    return n;
}

// What a key without a text of its own shows: the column's default record
// with blanks for its text, as an empty text box stores it, so that looking
// at such a key is no change.
std::string blankText(const CardData& c, std::int32_t col)
{
    std::string v = c.RecordData.rtrimmed(col, 0);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        for (std::size_t i = 1; i + 2 < v.size(); i += 2)
            v.replace(i, 2, "20");
    return v;
}

// A card whose records come from another file (the function keys) shows in
// each record the text whose code (its line of the key file) is the
// record's own key code, not the text of the same line number. The texts
// are kept in file order for the store.
void keyFunctionTexts(CardData& c)
{
    c.FunctionTextsKeyed = false;
    c.FunctionKeyTexts.clear();
    std::size_t kg = 0, tg = 0;
    if (!keyedTextGroups(c, kg, tg) || kg == 0 || tg == 0)
        return;
    const std::int32_t keyCol = firstColumnOfGroup(c, kg);
    const std::int32_t t0 = firstColumnOfGroup(c, tg), t1 = c.FieldMap[tg].LastColumn;
    std::int32_t loaded = 0;
    for (std::int32_t r = 1; r <= c.RecordData.lastRow() && c.RecordData.rtrimmed(keyCol, r) != "NULL"; ++r) {
        c.FunctionKeyTexts.push_back({c.RecordData.trimmed(keyCol, r), rowCells(c, t0, t1, r)});
        loaded = r;
    }
    const std::int32_t n = keyRecordCount(c);
    const std::int32_t clearTo = std::min(c.RecordData.lastRow(), std::max(n, loaded) + 1);
    for (std::int32_t r = 1; r <= clearTo; ++r) {
        const std::string code = r <= n ? c.RecordData.trimmed(1, r) : std::string();
        const std::int32_t e = r <= n ? keyedEntryOf(c, code) : -1;
        c.RecordData.set(keyCol, r, r == n + 1 ? std::string("NULL") : code);
        for (std::int32_t col = t0; col <= t1; ++col) {
            const auto& cells = e >= 0 ? c.FunctionKeyTexts[std::size_t(e)].cells : std::vector<std::string>();
            const std::size_t k = std::size_t(col - t0);
            c.RecordData.set(col, r,
                             r == n + 1 && col == t0 ? std::string("NULL")
                             : k < cells.size()      ? cells[k]
                             : r <= n                ? blankText(c, col)
                                                     : std::string());
        }
    }
    c.FunctionTextsKeyed = true;
}

}  // namespace

namespace detail {

// Writes the key file or the text file of keyed texts in the order they
// were read; a record whose text was changed gives its code's new text.
bool writeKeyedTexts(CardData& c, std::string_view name)
{
    std::size_t kg = 0, tg = 0;
    if (!c.FunctionTextsKeyed || !keyedTextGroups(c, kg, tg) ||
        (name != c.FieldMap[kg].Name && name != c.FieldMap[tg].Name))
        return false;
    const std::string path = writerPath(c, name);
    if (path.empty()) {
        warn(5, 10);
        return true;
    }
    const std::int32_t t0 = firstColumnOfGroup(c, tg), t1 = c.FieldMap[tg].LastColumn;
    std::vector<std::vector<std::string>> texts;
    for (const auto& e : c.FunctionKeyTexts)
        texts.push_back(e.cells);
    const std::int32_t n = keyRecordCount(c);
    for (std::int32_t r = 1; r <= n; ++r) {
        const std::int32_t e = keyedEntryOf(c, c.RecordData.trimmed(1, r));
        if (e < 0)
            continue;
        std::vector<std::string> cells = rowCells(c, t0, t1, r);
        if (cells != c.FunctionKeyTexts[std::size_t(e)].cells)
            texts[std::size_t(e)] = std::move(cells);
    }
    const bool keys = name == c.FieldMap[kg].Name;
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (keys) {
            out += c.FunctionKeyTexts[i].code;
        } else {
            for (std::size_t k = 0; k < texts[i].size(); ++k)
                out += (k ? "," : "") + texts[i][k];
        }
        out += "\r\n";
    }
    if (!plat::writeFileAtomic(path, out)) {
        warn(5, 10);
        return true;
    }
    if (!keys)
        for (std::size_t i = 0; i < texts.size(); ++i)
            c.FunctionKeyTexts[i].cells = texts[i];
    return true;
}

}  // namespace detail

std::int32_t FunctionKeyCodeOf(const CardData& c, std::int32_t row)
{
    if (row < 1 || row > c.RecordData.lastRow())
        return -1;
    const std::string v = c.RecordData.trimmed(1, row);
    if (v.empty() || v == "NULL")
        return -1;
    return roundToInt(numericValue(v));
}

std::int32_t FunctionKeyRecordOf(const CardData& c, std::string_view card)
{
    const std::int32_t n = keyRecordCount(c);
    for (std::int32_t r = 1; r <= n; ++r) {
        const std::int32_t code = FunctionKeyCodeOf(c, r);
        if (code >= 0 && "Function" + GetFunctionKeyText(code) == card)
            return r;
    }
    return 0;
}

bool KeyedTextLineMissing(const CardData& c, std::int32_t fieldIndex, std::int32_t row)
{
    std::size_t kg = 0, tg = 0;
    if (!c.FunctionTextsKeyed || fieldIndex < 0 || std::size_t(fieldIndex) >= c.FieldTable.size() ||
        !keyedTextGroups(c, kg, tg) || c.FieldTable[std::size_t(fieldIndex)].ColumnName != c.FieldMap[tg].Name)
        return false;
    if (row < 1 || row > keyRecordCount(c))
        return false;
    return keyedEntryOf(c, c.RecordData.trimmed(1, row)) < 0;
}

bool LoadCardData(CardData& c)
{
    c.FunctionTextsKeyed = false;
    if (c.CurrentFileCode == "Function" && !IsLabelKeyPresent(c, globals().CurrentCardName)) {
        warn(4, 10);
        return false;
    }
    PrepareCardTable(c);
    ResetRecordCount(c);
    c.RecordColumnCount = 0;
    for (FieldMapRow& g : c.FieldMap) {
        g.FileFieldCount = 0;
        const std::string& name = g.Name;
        const std::string rest = name.empty() ? std::string() : name.substr(1);
        std::int32_t last;
        switch (name.empty() ? ' ' : name[0]) {
        case '[': last = LoadMesTextKeys(c, rest); break;
        case '\\': last = LoadMesTextLabels(c, rest); break;
        case '^': last = FillRowNumberColumn(c, rest); break;
        case '#': last = c.RecordColumnCount; break;
        default: last = LoadTextGroup(c, name); break;
        }
        if (last == -1)
            return false;
        g.LastColumn = last;
        c.RecordColumnCount = last;
    }
    // An empty file gives no first record: the default row has the stored widths.
    const std::int32_t widthRow = c.RecordsLoaded == 1 ? 0 : 1;
    c.ColumnAttributes.assign(std::size_t(c.RecordColumnCount) + 1, 0);
    for (std::int32_t col = 0; col <= c.RecordColumnCount; ++col)
        c.ColumnAttributes[std::size_t(col)] = std::int32_t(c.RecordData.rtrimmed(col, widthRow).size());
    keyFunctionTexts(c);
    const std::string& card = globals().CurrentCardName;
    // A key's own card shows the record of its key, wherever that lies.
    if (c.FunctionTextsKeyed && isFunctionCard(card) && !isFunctionListOrItem(card))
        if (const std::int32_t r = FunctionKeyRecordOf(c, card); r > 0)
            c.CurrentRecordIndex = r;
    return true;
}

void StoreCardData(CardData& c)
{
    const bool taxCard = globals().CurrentCardName == "TAX Table";
    std::int32_t first = 1;
    const std::int32_t groups = std::int32_t(c.FieldMap.size());
    for (std::int32_t j = 0; j < groups; ++j) {
        std::int32_t last = c.FieldMap[std::size_t(j)].LastColumn;
        if (j == 0 && c.CurrentFileCode == "Function" && !IsCtrlModeNotFile(c.CurrentFileCode) && groups >= 2) {
            WriteFunctionTextPairs(c);
            j += 2;
            first += 4;
            if (j >= groups)
                break;
            last = c.FieldMap[std::size_t(j)].LastColumn;
        }
        const std::string& name = c.FieldMap[std::size_t(j)].Name;
        if (IsFieldDataAvailable(c, name, 2)) {
            std::int32_t end = last;
            const std::int32_t read = c.FieldMap[std::size_t(j)].FileFieldCount;
            const bool wholeTable = isWholeTableKind(c.DataKind);
            if (!taxCard && wholeTable && read > 0)
                // The file's records keep the fields they were read with,
                // whichever definitions lie between the group's own.
                end = std::min(last, first + read - 1);
            else if (!taxCard)
                end = (j == 0 ? 0 : c.FieldMap[std::size_t(j - 1)].LastColumn) + CountStoredFields(c, name);
            switch (c.DataKind) {
            case kPluFileKind:
            case kPluRefFileKind:
            case kPluFileListKind:
            case kPluRefFileListKind:
                WritePluRecords(c, name, end, first, c.FieldMap[std::size_t(j)].RecordLength);
                break;
            case kTableKind:
            case kTableListKind: WriteTextDataFile(c, name, end, first); break;
            default: WriteRecords(c, name, end, first, c.FieldMap[std::size_t(j)].RecordLength); break;
            }
            MarkFileForTransfer(name);
        }
        first = last + 1;
    }
}

void MarkFileForTransfer(std::string_view name)
{
    TransferLists& t = transferLists();
    const std::string want = lowerAscii(name);
    for (std::size_t i = 0; i < t.ModelFileList.size(); ++i) {
        const std::string& item = t.ModelFileList[i].Name;
        for (std::int32_t n = 1; n <= GetFileKind(item); ++n)
            if (lowerAscii(GetSaveFileName(item, n)) == want) {
                if (i < t.TransferFileList.size())
                    t.TransferFileList[i].Selected = 1;
                return;
            }
    }
}

}  // namespace kavora
