// Function texts: the text files of the function cards and their pairs.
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

namespace {

// Row 0 takes no line, and the row after the last line takes the "NULL" end mark: 383 lines fill
// rows 1..383 and leave row 384 for the mark.
constexpr std::int32_t kFunctionTextRows = 384;  // rows 0..384, at most 383 lines

}  // namespace

// ------------------------------------------------------------ function texts

bool FunctionTextsInOwnRows(const CardData& c)
{
    for (const FieldMapRow& g : c.FieldMap) {
        // The ending is read from the first dot on, so "a.bck" matches but "a.b.bck" does not.
        const std::size_t dot = g.Name.find('.');
        if (dot != std::string::npos && lowerAscii(g.Name.substr(dot)) == ".bck")
            return true;
    }
    return false;
}

// Fills FunctionTextPairs from the first two FieldMap files when IsCtrlModeNotFile is false, and
// otherwise FunctionTextLines from the file called name, which the first case ignores. Returns -1
// either way: a file that cannot be read counts as an empty list, with the end mark in row 1.
std::int32_t ReadFunctionTextFiles(CardData& c, std::string_view name)
{
    auto readLines = [&c](std::string file, std::vector<std::string>& lines) {
        std::int32_t fields = 0;
        if (ProbeDataFile(c, file, fields) < 0)
            return false;
        auto bytes = plat::readFile(file);
        if (!bytes)
            return false;
        lines = kv::splitLines(*bytes);
        if (lines.size() > std::size_t(kFunctionTextRows - 1)) {
            logLine("function-text file " + file + " has more lines than the table; the rest is not read");
            lines.resize(std::size_t(kFunctionTextRows - 1));
        }
        return true;
    };
    if (!IsCtrlModeNotFile(c.CurrentFileCode)) {
        c.FunctionTextPairs.recreate(4, kFunctionTextRows);
        for (std::size_t g = 0; g < 2 && g < c.FieldMap.size(); ++g) {
            // The first map row's file fills columns 1 and 2, the second's columns 3 and 4.
            const std::int32_t keyCol = g == 0 ? 1 : 3;
            std::vector<std::string> lines;
            readLines(c.FieldMap[g].Name, lines);
            std::int32_t r = 1;
            for (const std::string& line : lines) {
                // Only the first comma splits a line: "12,Plus,x" gives the key "12" and the text
                // "Plus,x". Without a comma the whole line is the key and the text is empty.
                const std::size_t comma = line.find(',');
                c.FunctionTextPairs.set(keyCol, r, line.substr(0, comma));
                c.FunctionTextPairs.set(keyCol + 1, r, comma == std::string::npos ? "" : line.substr(comma + 1));
                ++r;
            }
            c.FunctionTextPairs.set(keyCol, r, "NULL");
        }
        return -1;
    }
    c.FunctionTextLines.assign(std::size_t(kFunctionTextRows) + 1, std::string(kCellWidth, ' '));
    std::vector<std::string> lines;
    readLines(std::string(name), lines);
    std::size_t r = 1;
    for (const std::string& line : lines) {
        std::string cell = line.substr(0, kCellWidth);
        cell.resize(kCellWidth, ' ');
        c.FunctionTextLines[r++] = cell;
    }
    c.FunctionTextLines[r] = std::string("NULL") + std::string(kCellWidth - 4, ' ');
    return -1;
}

// Each file must already exist, as none is created here. The first missing file or failed write
// ends the run with a warning, so the first file may be new on disk while the second is still old.
void WriteFunctionTextPairs(const CardData& c)
{
    for (std::size_t g = 0; g < 2 && g < c.FieldMap.size(); ++g) {
        const std::int32_t keyCol = g == 0 ? 1 : 3;
        const std::string path = workPath(c.FieldMap[g].Name + ext());
        if (!fileThere(path)) {
            warn(5, 10);
            return;
        }
        std::string out;
        // Each key column has its own "NULL" mark, so the two files may differ in length. The mark
        // itself is not written.
        for (std::int32_t r = 1; r <= c.FunctionTextPairs.lastRow() && c.FunctionTextPairs.trimmed(keyCol, r) != "NULL";
             ++r)
            out += c.FunctionTextPairs.rtrimmed(keyCol, r) + "," + c.FunctionTextPairs.rtrimmed(keyCol + 1, r) + "\r\n";
        if (!plat::writeFileAtomic(path, out)) {
            warn(5, 10);
            return;
        }
    }
}

// Moves one value between the record and the function texts: direction -1 loads a pair's cell into
// the record, any other value stores it back. Returns 1 only when a pair's cell was moved; the
// single-line copies and all misses return 0.
std::int32_t FindFunctionItem(CardData& c, std::int32_t& fieldIndex, std::int32_t& direction)
{
    if (fieldIndex < 0 || fieldIndex >= std::int32_t(c.FieldTable.size()))
        return 0;
    const FieldDef& f = c.FieldTable[std::size_t(fieldIndex)];
    auto setLine = [&](std::int32_t row, const std::string& text) {
        if (row < 0 || row >= std::int32_t(c.FunctionTextLines.size())) {
            logLine("function-text row " + std::to_string(row) + " is outside the table");
            return;
        }
        std::string cell = text.substr(0, kCellWidth);
        cell.resize(kCellWidth, ' ');
        c.FunctionTextLines[std::size_t(row)] = cell;
    };
    if (f.LinkKey == "0") {
        if (f.ColumnName == "FuncText" && direction == 0 && globals().CurrentCardName == "Function Item")
            setLine(c.FunctionTextRow, c.RecordData.cell(2, c.FunctionTextRow));
        return 0;
    }
    // Here the link key is itself the row number in FunctionTextLines, so no search is needed.
    // There is nothing to load, hence no action for -1.
    if (IsCtrlModeNotFile(c.CurrentFileCode)) {
        if (direction != -1)
            setLine(roundToInt(numericValue(f.LinkKey)), c.RecordData.cell(2, c.FunctionTextRow));
        return 0;
    }
    // Rows start at 1, so 0 can mean "not found". The first file's keys are searched before the
    // second's, and the first match wins.
    std::int32_t found = 0;
    for (std::int32_t keyCol : {1, 3}) {
        for (std::int32_t r = 1; r <= c.FunctionTextPairs.lastRow(); ++r) {
            const std::string t = c.FunctionTextPairs.trimmed(keyCol, r);
            if (t == "NULL")
                break;
            if (t == f.LinkKey) {
                found = r;
                break;
            }
        }
        if (found)
            break;
    }
    // The row comes from the key search but the column from the field's own definition.
    const std::int32_t col = GetFieldColumn(c, f.ColumnName, f.Column);
    if (found == 0 || col < 0 || col > 4)
        return 0;  // nothing to move: no row or no such column of the pairs
    if (direction == -1)
        c.RecordData.set(col, 1, c.FunctionTextPairs.trimmed(col, found));
    else
        c.FunctionTextPairs.set(col, found, c.RecordData.trimmed(col, 1));
    c.CurrentRecordIndex = 1;
    return 1;
}

}  // namespace kavora
