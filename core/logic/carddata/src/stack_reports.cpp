// Stack report blocks: one block of a register file read into the table and
// written back in place.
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

// ------------------------------------------------------------ stack reports

namespace {

// Row 80 is the last one and must stay free for the closing "NULL" row, so a block yields at most
// 79 items.
constexpr std::int32_t kStackRows = 80;

// The block text of the items in the table, as the writer stores them.
std::string encodeStackItems(const CardData& c)
{
    // An item with a start above 0 and a width of 1 to 9 is stored as F, the width digit, the code
    // and both range ends cut or zero-filled to that width: code AB, width 3, range 7 to 12 gives
    // F3AB007012. Any other row is stored as its bare code, so its range is not kept.
    std::string out;
    for (std::int32_t r = 1; r <= c.RecordData.lastRow() && c.RecordData.rtrimmed(1, r) != "NULL"; ++r) {
        const std::string code = c.RecordData.rtrimmed(2, r);
        std::int32_t w = 0;
        if (numericValue(c.RecordData.cell(3, r)) > 0 && GetStackRangeType(code, w) && w >= 1 && w <= 9) {
            auto fit = [&](std::int32_t col) {
                std::string v = std::to_string(std::llround(std::trunc(numericValue(c.RecordData.cell(col, r)))));
                if (v.size() <= std::size_t(w))
                    return std::string(std::size_t(w) - v.size(), '0') + v;
                return v.substr(0, std::size_t(w));
            };
            out += "F" + std::to_string(w) + code + fit(3) + fit(4);
        } else {
            out += code;
        }
    }
    return out;
}

}  // namespace

bool LoadStackReport(CardData& c)
{
    // Mode files are not read here: their rows must already be in the table. This branch finds the
    // first row with "NULL" in column 1 or "FF" in column 2, turns it into the closing row and
    // counts the rows before it.
    if (isModeFile(c.CurrentFileCode)) {
        std::int32_t r = 1;
        for (; r <= std::min(301, c.RecordData.lastRow()); ++r)
            if (c.RecordData.trimmed(1, r) == "NULL" || c.RecordData.trimmed(2, r) == "FF")
                break;
        for (std::int32_t col : {1, 2, 3})
            c.RecordData.set(col, r, "NULL");
        c.RecordData.set(4, r, "000000");
        c.RecordData.set(5, r, "000000");
        for (std::size_t i = 0; i < 5 && i < c.FieldTable.size(); ++i)
            c.FieldTable[i].GroupFileCount = 0;
        c.MaxRecordCount = 70;
        UpdateRecordCount(c, r - 1);
        return true;
    }
    c.RecordData.recreate(4, kStackRows);
    ResetRecordCount(c);
    c.RecordColumnCount = 1;
    for (const FieldMapRow& g : c.FieldMap)
        if (ReadStackBlock(c, g.Name) == -1)
            return false;
    // Entry n belongs to column n: row number, code, range start, range end. Entry 0 stands for no
    // column.
    c.ColumnAttributes = {0, 2, 2, 6, 6};
    if (!c.FieldMap.empty())
        c.FieldMap.back().LastColumn = 4;
    return true;
}

// On entry end is the number of bytes to search; on return start and end are the 1-based first and
// last byte of the block. All blocks share the length of the first line, CR LF included. With the
// first CR at index 18 the length is 20, and block 3 spans bytes 41 to 60.
std::int32_t LocateStackBlock(std::int32_t block, std::string_view bytes, double& end, std::int32_t& start)
{
    const std::size_t limit = std::min<std::size_t>(bytes.size(), std::size_t(std::max(0.0, end)));
    // Without a CR the file counts as one line lacking its CR LF, so 10 bytes give a length of 12.
    std::size_t p = end + 1 > 0 ? std::size_t(end) + 1 : 1;
    for (std::size_t i = 0; i < limit; ++i)
        if (bytes[i] == '\r') {
            p = i + 1;
            break;
        }
    const std::int32_t L = std::int32_t(p + 1);
    start = (block - 1) * L + 1;
    end = double(block) * L;
    return L;
}

std::int32_t ReadStackBlock(CardData& c, std::string_view name)
{
    std::string path;
    if (dataFileUnreadable(c, name) || !OpenBinaryDataFile(c, name, path))
        return -1;
    auto bytes = plat::readFile(path);
    if (!bytes)
        return -1;
    // An empty file skips the length check below and gets a record length of 2, which
    // WriteStackBlock later refuses as too short.
    if (bytes->empty())
        c.RecordsLoaded = 1;
    double end = double(bytes->size());
    std::int32_t start = 1;
    const std::int32_t L = LocateStackBlock(GetCtrlBlockNumber(c.CurrentFileCode), *bytes, end, start);
    // WriteStackBlock and StackBlockHasRoom depend on this length, so a block has to be read
    // before it is saved.
    c.StackRecordLength = L;
    const bool lineEnd = bytes->size() >= 2 && bytes->compare(bytes->size() - 2, 2, "\r\n") == 0;
    if (!bytes->empty() && !lengthFits(bytes->size(), std::uint64_t(L), lineEnd)) {
        warn(201, 10);
        return -1;
    }
    const std::string_view b(*bytes);
    std::size_t i = std::size_t(start - 1);
    // The computed end can lie past the file's last byte, so reading stops at whichever comes
    // first.
    const std::size_t stop = std::min(b.size(), std::size_t(end));
    auto take = [&](std::size_t n, std::string& out) {
        if (i + n > stop)
            return false;
        out.assign(b.substr(i, n));
        i += n;
        return true;
    };
    // Only pads: ends of 7 to 9 digits keep their full length.
    auto pad6 = [](std::string v) { return v.size() < 6 ? std::string(6 - v.size(), '0') + v : v; };
    std::int32_t row = 1;
    while (i < stop && row < kStackRows) {
        const char ch = b[i];
        if (ch == '\r')
            break;
        std::string code, from = "000000", to = "000000";
        // A leading F never belongs to a bare code. It opens a range item when a digit follows,
        // and FF marks the padding after the last item. The text 12F3AB007012FF gives code 12 with
        // zero ends, then AB with 000007 and 000012.
        if (ch != 'F') {
            if (!take(2, code))
                break;
        } else {
            if (i + 1 >= stop || b[i + 1] == 'F')
                break;
            const char digit = b[i + 1];
            if (digit < '0' || digit > '9') {
                logLine("stack block of " + std::string(name) + ": range width is not a digit");
                break;
            }
            i += 2;
            const std::size_t w = std::size_t(digit - '0');
            // An item cut short by the end of the block is dropped whole, because the row is set
            // only after all its parts are taken.
            std::string s, e;
            if (!take(2, code) || !take(w, s) || !take(w, e))
                break;
            from = pad6(s);
            to = pad6(e);
        }
        c.RecordData.set(1, row, std::to_string(row));
        c.RecordData.set(2, row, code);
        c.RecordData.set(3, row, from);
        c.RecordData.set(4, row, to);
        ++row;
    }
    if (row >= kStackRows && i < stop && b[i] != '\r' && b[i] != 'F')
        logLine("stack block of " + std::string(name) + " holds more items than the table");
    c.RecordData.set(1, row, "NULL");
    c.RecordData.set(2, row, "NULL");
    c.RecordData.set(3, row, "000000");
    c.RecordData.set(4, row, "000000");
    UpdateRecordCount(c, row - 1);
    return 5;
}

void SaveStackReport(CardData& c)
{
    for (const FieldMapRow& g : c.FieldMap)
        WriteStackBlock(c, g.Name);
}

// Mode files are rewritten whole as comma-separated lines, while a register file has just its one
// block overwritten in place. Both need a file that already exists.
void WriteStackBlock(CardData& c, std::string_view name)
{
    if (isModeFile(c.CurrentFileCode)) {
        std::string path = workPath(kv::rtrimBlanks(name) + ext());
        if (!fileThere(path))
            path = workPath(std::string(name) + c.DataBlockSuffix + ext());
        if (!fileThere(path)) {
            warn(5, 10);
            return;
        }
        std::string out;
        const std::int32_t width = c.ColumnAttributes.size() > 4 ? c.ColumnAttributes[4] : 6;
        for (std::int32_t r = 1; r <= c.RecordData.lastRow() && c.RecordData.rtrimmed(1, r) != "NULL"; ++r) {
            std::string from = c.RecordData.trimmed(4, r), to = c.RecordData.trimmed(5, r);
            // The code is derived again from column 3, and the range ends go back into the table
            // after the call, so the table and the file hold the same values.
            const std::string code = GetStackRangeDefs(c.RecordData.trimmed(3, r), width, from, to);
            c.RecordData.set(1, r, twoDigits(r));
            c.RecordData.set(2, r, code);
            c.RecordData.set(4, r, from);
            c.RecordData.set(5, r, to);
            for (std::int32_t col = 1; col <= 5; ++col)
                out += (col > 1 ? "," : "") + c.RecordData.trimmed(col, r);
            out += "\r\n";
        }
        // An empty table still writes one closing line, which LoadStackReport recognises by its
        // "NULL".
        if (out.empty())
            out = "NULL,FF,FF,FFFFFF,FFFFFF\r\n";
        if (!plat::writeFileAtomic(path, out))
            warn(5, 10);
        return;
    }
    const std::string path = writerPath(c, name).empty()
                                 ? (fileThere(workPath("fl" + kv::rtrimBlanks(name) + "01" + ext()))
                                        ? workPath("fl" + kv::rtrimBlanks(name) + "01" + ext())
                                        : std::string())
                                 : writerPath(c, name);
    if (path.empty()) {
        // never create a register file of our own
        warn(5, 10);
        c.SaveState = 1;
        return;
    }
    std::string line = encodeStackItems(c);
    const std::int32_t L = std::int32_t(c.StackRecordLength);
    // Four bytes are reserved for the closing FF and CR LF, so a length of 20 leaves 16 for items.
    // Longer text is refused rather than cut, leaving the file untouched.
    if (L < 6 || std::int32_t(line.size()) > L - 4) {
        warn(29, 10);
        c.SaveState = 1;
        return;
    }
    // Filling with F brings the line to exactly L bytes, so the neighbouring blocks keep their
    // offsets and no remains of a longer old list survive.
    line.resize(std::size_t(L - 4), 'F');
    line += "FF\r\n";
    const std::int32_t b = std::max(1, GetCtrlBlockNumber(c.CurrentFileCode));
    if (!plat::writeAt(path, std::uint64_t(b - 1) * std::uint64_t(L), line)) {
        warn(5, 10);
        c.SaveState = 1;
    }
}

bool StackBlockHasRoom(const CardData& c)
{
    if (isModeFile(c.CurrentFileCode))
        return true;
    // The longest item with a two-character code takes 22 bytes (F, digit, code, two ends of 9)
    // and the trailer 4, so the margin of 32 leaves room for one more item. At a length of 100, 67
    // encoded bytes pass and 68 do not.
    return double(encodeStackItems(c).size()) + 32 < c.StackRecordLength;
}

}  // namespace kavora
