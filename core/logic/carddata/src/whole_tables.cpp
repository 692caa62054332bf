// Whole tables: a card's data files read whole into the table and written
// back whole.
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

// ------------------------------------------------------------ whole tables

void PrepareCardTable(CardData& c)
{
    std::int32_t total = 0;
    for (const FieldMapRow& g : c.FieldMap) {
        const char first = g.Name.empty() ? ' ' : g.Name[0];
        if (first == '[' || first == '#')
            continue;
        if (first == '^' || first == '\\') {
            ++total;
            continue;
        }
        std::string copy = g.Name;
        std::int32_t n = 0;
        if (ProbeDataFile(c, copy, n) >= 0)
            total += n;
    }
    if (c.CurrentFileCode == "Function" && c.FieldTable.size() > 2)
        ReadFunctionTextFiles(c, c.FieldTable[2].ColumnName);
    const std::int32_t rows = (c.CurrentFileCode == "Optional" || c.CurrentFileCode == "SRV") ? 2 : kTableRecords + 1;
    std::int32_t cols = std::max(c.FieldCount, total);
    if (globals().CurrentCardName == "TAX Table")
        cols = 200;
    c.RecordData.recreate(cols, rows);
}

std::int32_t FillRowNumberColumn(CardData& c, std::string_view name)
{
    const std::int32_t col = c.RecordColumnCount + 1;
    std::string copy(name);
    std::int32_t fields = 0;
    const std::int32_t n = std::min(ProbeDataFile(c, copy, fields), c.RecordData.lastRow() - 1);
    std::int32_t r = 1;
    for (; r <= n; ++r)
        c.RecordData.set(col, r, twoDigits(r));
    c.RecordData.set(col, r, "NULL");
    UpdateRecordCount(c, std::max(0, n));
    return col;
}

std::int32_t LoadTextGroup(CardData& c, std::string_view name)
{
    std::string path;
    if (dataFileUnreadable(c, name))
        return -1;
    if (!OpenBinaryDataFile(c, name, path))
        return c.FieldMapCount == 1 ? -1 : c.RecordColumnCount + MarkGroupFileMissing(c, name);
    const std::int32_t k = BuildDefaultRow(c, name, c.RecordColumnCount);
    if (auto len = plat::fileLength(path); len && *len > tableFileBound(c, c.RecordData.lastRow() - 1)) {
        // far more than the table holds: refused as too many records, unread
        logLine("data file too large for its table: " + path);
        warn(200, 10);
        return -1;
    }
    auto bytes = plat::readFile(path);
    if (!bytes) {
        warn(4, 10);
        return -1;
    }
    if (bytes->empty()) {
        c.RecordsLoaded = 1;
        c.RecordData.set(c.RecordColumnCount + 1, 1, "NULL");
        return c.RecordColumnCount + k;
    }
    // Read by lines: one odd line must not shift every later record.
    const std::vector<std::string> lines = kv::splitLines(*bytes);
    if (std::int32_t(lines.size()) > c.RecordData.lastRow() - 1) {
        // loading part of the table would make the next save drop the rest
        warn(200, 10);
        return -1;
    }
    std::int32_t n = commaFields(lines.empty() ? std::string_view() : std::string_view(lines[0]));
    for (FieldMapRow& g : c.FieldMap)
        if (g.Name == name)
            g.FileFieldCount = lines.empty() ? 0 : n;
    std::int32_t rows = 0;
    for (const std::string& line : lines)
        SplitRecord(c, line + "\r\n", n, ++rows);
    if (c.CurrentFileCode != "TAX") {
        c.RecordData.set(c.RecordColumnCount + 1, rows + 1, "NULL");
        std::int32_t defs = 0;
        FindColumnFields(c, name, defs);
        n = std::max(n, defs);
    }
    UpdateRecordCount(c, rows);
    return c.RecordColumnCount + n;
}

namespace {
// The tax loader leaves no terminator in its data columns: the card ends its
// tables in the Table No. column (the row-number group "^<name>"), so that
// column tells how many tables to write. Counting the data column instead
// would write every row of the table.
std::int32_t recordCountColumn(const CardData& c, std::string_view name, std::int32_t firstColumn)
{
    if (c.CurrentFileCode != "TAX")
        return firstColumn;
    const std::string rowNumbers = "^" + std::string(name);
    for (const FieldMapRow& g : c.FieldMap)
        if (g.Name == rowNumbers)
            return g.LastColumn;
    return firstColumn;
}
}  // namespace

std::int32_t CountColumnRecords(const CardData& c, std::int32_t column)
{
    std::int32_t n = 0;
    for (std::int32_t r = 1; r <= c.RecordData.lastRow() && c.RecordData.rtrimmed(column, r) != "NULL"; ++r)
        ++n;
    return n;
}

void WriteTextDataFile(CardData& c, std::string_view name, std::int32_t lastColumn, std::int32_t firstColumn)
{
    if (noFileGroup(name) || writeKeyedTexts(c, name))
        return;
    const std::string path = writerPath(c, name);
    if (path.empty()) {
        warn(5, 10);  // nothing written; the table is kept so no edit is lost
        return;
    }
    std::int32_t n = GetGroupFileCount(c, name);
    if (n <= 1)
        n = 1;
    std::size_t keyGroup = 0, textGroup = 0;
    const bool functionTexts = c.CurrentFileCode == "Function" && c.FieldMap.size() > 1 && name == c.FieldMap[1].Name &&
                               !keyedTextGroups(c, keyGroup, textGroup);
    std::string out;
    if (functionTexts) {
        for (std::size_t r = 1; r < c.FunctionTextLines.size() && trimBlanks(c.FunctionTextLines[r]) != "NULL"; ++r)
            out += kv::rtrimBlanks(c.FunctionTextLines[r]) + "\r\n";
    } else {
        const std::int32_t records = CountColumnRecords(c, recordCountColumn(c, name, firstColumn));
        for (std::int32_t r = 1; r <= records; ++r)
            out += join(c.RecordData, firstColumn, lastColumn, r) + "\r\n";
    }
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::string target = n >= 2 ? numberedPath(name, i) : path;
        if (target.empty() || !plat::writeFileAtomic(target, out)) {
            warn(5, 10);
            return;
        }
        if (functionTexts)
            return;
    }
}

}  // namespace kavora
