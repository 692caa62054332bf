// Record table access, the PC data files, paged files, card load and store,
// stack report blocks, whole tables and function texts, and record paging.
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

namespace kavora {

using namespace detail;

namespace {

constexpr std::int32_t kTableRecords = 300;      // rows 1..300, 301 for the terminator
constexpr std::int32_t kFunctionTextRows = 384;  // rows 0..384, at most 383 lines

// Gives the shared card data by reference, so a write through it is seen by the other functions at
// once. The functions here keep their working state in it and depend on what earlier calls left
// there.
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

// Names with these prefixes are columns without a data file of their own: LoadCardData fills them
// in other ways or skips them, and the writers must leave them alone. An empty name is not one of
// them.
bool noFileGroup(std::string_view name)
{
    return !name.empty() && (name[0] == '\\' || name[0] == '^' || name[0] == '#' || name[0] == '[');
}

std::string ext() { return globals().PcDataExt; }

// A group's data file: the name and the PC data extension; a name that
// carries an extension of its own ("FuncText.bck") names its file as is.
std::string dataFile(std::string_view name)
{
    return name.find('.') != std::string_view::npos ? std::string(name) : std::string(name) + ext();
}

// An empty path counts as absent. workPath returns one for a refused name, so callers can test its
// result here without a check of their own.
bool fileThere(const std::string& path) { return !path.empty() && plat::exists(path) && !plat::isFolder(path); }

// Something stands under a data file's name (or its numbered name) that
// cannot be read as a file: the box says which file and why, and the card
// is not loaded, so that no save goes over it.
bool dataFileUnreadable(std::string_view name)
{
    for (const std::string& path :
         {workPath(std::string(name) + ext()), workPath(kv::rtrimBlanks(name) + C().DataBlockSuffix + ext())}) {
        const char* why = nullptr;
        switch (plat::readProblem(path)) {
        case plat::FileProblem::NotRegular: why = "not a regular file"; break;
        case plat::FileProblem::NoPermission: why = "no permission to read it"; break;
        case plat::FileProblem::LinkLoop: why = "a link that leads to itself"; break;
        default: break;
        }
        // Outcomes other than the three above, a missing file among them, raise no box here; the
        // loop goes on to the second name and the later open deals with them.
        if (!why)
            continue;
        logLine("data file cannot be read (" + std::string(why) + "): " + path);
        ui::msgBox(GetMessageText(0, 4) + "\r\n" + path + ": " + why, ui::vbOKOnly, GetMessageText(1, 10));
        return true;
    }
    return false;
}

// The most a whole-table file of this card can hold: every record with each
// field at its widest, quoted, plus room to spare for what the reader
// tolerates. A larger file is refused before it is read.
std::uint64_t tableFileBound(std::int32_t records)
{
    std::uint64_t line = 2;
    // The 2 bytes to start with are the line's CR LF, and the 3 added per field are its two quotes
    // and a comma.
    for (const FieldDef& f : C().FieldTable)
        line += std::uint64_t(std::max(f.Width, 0)) + 3;
    // Fields of widths 4 and 16 give 2 + 7 + 19 = 28 bytes, 112 after the factor of four, raised
    // to the floor of 1024. For 300 records the bound is then 307,200 bytes.
    line = std::max<std::uint64_t>(line * 4, 1024);
    return std::uint64_t(std::max(records, 1)) * line;
}

// An empty line counts as one field, so callers that care about empty files must test for them
// separately. Commas inside quotes count as separators too.
std::int32_t commaFields(std::string_view line) { return std::int32_t(std::count(line.begin(), line.end(), ',')) + 1; }

// Field count and record length L of a file's first line (L includes CR LF).
void firstLineShape(std::string_view bytes, std::int32_t& fields, std::uint64_t& length)
{
    std::size_t lf = bytes.find('\n');
    std::size_t cr = bytes.find('\r');
    // npos is the largest value of its type, so the smaller of the two is the line end that
    // exists, and npos remains when there is neither.
    std::size_t end = std::min(lf, cr);
    if (end == std::string_view::npos)
        end = bytes.size();
    fields = commaFields(bytes.substr(0, end));
    // "ab,cd" with CR LF has its LF at index 6 and gives length 7. The same text without a line
    // end gives 5 + 2 = 7, so a file of one unterminated record gets the same record length.
    length = lf == std::string_view::npos ? bytes.size() + 2 : lf + 1;
}

// Builds one line without a line end, which the callers add. Trailing blanks of a cell are dropped
// and leading ones kept, and an empty column range gives an empty line.
std::string join(const RecordTable& t, std::int32_t first, std::int32_t last, std::int32_t row)
{
    std::string line;
    for (std::int32_t col = first; col <= last; ++col) {
        if (col > first)
            line += ',';
        line += t.rtrimmed(col, row);
    }
    return line;
}

// The file a writer of a group uses: plain, else "fl" & name & block.
std::string writerPath(std::string_view name)
{
    std::string p = workPath(dataFile(kv::rtrimBlanks(name)));
    if (fileThere(p))
        return p;
    p = workPath("fl" + kv::rtrimBlanks(name) + C().DataBlockSuffix + ext());
    // With neither file present the path is empty. The writers take that as a failure and warn, so
    // a store replaces existing files but does not create a new one.
    return fileThere(p) ? p : std::string();
}

// The first field of the group decides. Counts of 1 and below, and an unknown group, all mean a
// single file; from 2 on the group is stored in that many numbered copies.
std::int32_t copiesOf(std::string_view name)
{
    for (const FieldDef& f : C().FieldTable)
        if (f.ColumnName == name)
            return f.GroupFileCount <= 0 ? 1 : (f.GroupFileCount == 1 ? 1 : f.GroupFileCount);
    return 1;
}

std::string numberedPath(std::string_view name, std::int32_t copy)
{
    return workPath("fl" + std::string(name) + twoDigits(copy).substr(0, 2) + ext());
}

}  // namespace

// ------------------------------------------------------------ counts

void ResetRecordCount() { C().LoadedRecordCount = 0; }

void IncRecordCount() { ++C().LoadedRecordCount; }

// Called once per loaded group, so after the load the count is that of the longest group.
// ResetRecordCount must come before the first group, or the count of the previous card would
// survive.
void UpdateRecordCount(std::int32_t n)
{
    CardData& c = C();
    if (c.LoadedRecordCount == 0 || n > c.LoadedRecordCount)
        c.LoadedRecordCount = n;
}

// Kinds 4, 5, 14 and 15 are served by the PLU set, 0 and 10 by whole tables in memory, and the
// others by the record set. StoreCardData splits its writers along the same numbers, so a new kind
// has to be added in both places.
std::int32_t GetRecordCount()
{
    const CardData& c = C();
    switch (c.DataKind) {
    case 4:
    case 5:
    case 14:
    case 15: return std::int32_t(c.PluRecordCount);
    case 0:
    case 10: return c.LoadedRecordCount;
    default: return c.RecordFileCount;
    }
}

// With no records the index becomes 0, which is the row of default values that BuildDefaultRow
// fills and not a record.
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

bool FunctionTextsInOwnRows()
{
    for (const FieldMapRow& g : C().FieldMap) {
        // The part from the first dot on must be exactly ".bck" in any letter case: "FuncText.BCK"
        // matches, while "a.b.bck" does not, because its part is ".b.bck".
        const std::size_t dot = g.Name.find('.');
        if (dot != std::string::npos && lowerAscii(g.Name.substr(dot)) == ".bck")
            return true;
    }
    return false;
}

namespace {

bool textsInOwnRows() { return FunctionTextsInOwnRows(); }

// The function's own text field of a function card (column 2, row FunctionTextRow).
bool isOwnFunctionText(std::int32_t i)
{
    const std::string& card = globals().CurrentCardName;
    // With a ".bck" group on the card each text stands in the row of its own record, so the
    // redirection to FunctionTextRow is switched off.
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
    // On cards other than "Function List" a FuncText value lives in the row kept in
    // FunctionTextRow, so it is compared there and not with the current record.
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
    // Drops the first and last character, which are the quotes of a coded text, converts the rest
    // and cuts it at the first NUL. A difference behind that NUL is therefore no change. Input
    // shorter than two characters counts as empty.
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
    // Both sides are turned into numbers first, so a value that is merely written differently but
    // has the same number is not reported as a change.
    return numericValue(value) != numericValue(c.RecordData.rtrimmed(fieldColumnOf(i), c.CurrentRecordIndex)) ? 1 : 0;
}

void StoreFieldValue(std::string_view value, std::int32_t i)
{
    if (!validField(i))
        return;
    CardData& c = C();
    const std::string& card = globals().CurrentCardName;
    // The own text of a function card goes to column 2 of FunctionTextRow, and that row is left as
    // it is. Other fields go to the current record, and FunctionTextRow then follows it.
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

// The result is an index into FieldTable and not a table column. For an unknown group count is 0,
// and callers that loop from first to first + count then do nothing.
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
    // The count may describe a whole paged file while RecordData holds just a page of it. The
    // lower of the two keeps the loop on rows that exist.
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
    // A key item may name a field that the table does not define. That counts as no match (0), not
    // as a card without a key (-1).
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
    // Keys are compared as text here, so "7" does not find "07". GotoRecordByKey also accepts
    // cells that are equal as numbers.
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
    if (c.DataKind == 0) {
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
    // For the paged kinds the record is read from its file into row 1 of the table, so 1 is
    // returned as the row to show, whether or not the code was found.
    if (c.DataKind == 4 || c.DataKind == 5) {
        std::string code = padded(4);
        if (FindPluRecord(code, 0, record) == 0) {
            c.PluCurrentRecord = record;
            ReadCurrentPluRecord(record);
        }
        return 1;
    }
    std::string code = padded(std::size_t(std::max(0, c.RecordKeyLength)));
    // Mode 0 wants an exact match on codes of RecordKeyLength characters, a length that
    // groupFirstPage measured on the first record. A shorter value is filled with leading zeros to
    // that length first.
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

// ------------------------------------------------------------ PC data files

bool isPlainDataFileName(std::string_view name)
{
    // The length 4 is given explicitly because the set ends in a NUL character; without it the set
    // would stop before the NUL. Two dots are refused at the start of the name, so "..x" fails and
    // "a..b" passes.
    return !name.empty() && name != "." && name.find("..") != 0 &&
           name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

std::string workPath(std::string_view fileName)
{
    if (!isPlainDataFileName(fileName)) {
        logLine("data file name refused (not a plain file name): " + std::string(fileName));
        return {};
    }
    // WorkDir and name are joined without a separator, so WorkDir has to end in one.
    return globals().WorkDir + std::string(fileName);
}

std::int32_t ProbeDataFile(std::string& name, std::int32_t& fieldCount)
{
    fieldCount = 0;
    std::string path = workPath(dataFile(name));
    if (!fileThere(path))
        path = workPath(kv::rtrimBlanks(name) + C().DataBlockSuffix + ext());
    if (!fileThere(path))
        return -1;
    // The caller's name is replaced by the full path as soon as a file is there. Callers that
    // still need the group name must pass a copy; ReadFunctionTextFiles uses the path it gets
    // back.
    name = path;
    auto f = plat::PosFile::openRead(path);
    if (!f)
        return -1;
    std::string head;
    // Reads on in blocks of 64 KB until a line end turns up, so a long first line is still
    // measured whole without loading the complete file in the usual case.
    for (std::uint64_t at = 0; at < f->length(); at += 65536) {
        auto chunk = f->readAt(at, 65536);
        if (!chunk || chunk->empty())
            break;
        head += *chunk;
        if (head.find_first_of("\r\n") != std::string::npos)
            break;
    }
    const std::string line = head.substr(0, head.find_first_of("\r\n"));
    fieldCount = commaFields(line);
    // The count is an estimate from the length of the first line. Three records of "ab,cd" whose
    // last one lacks CR LF take 19 bytes, and 19 / 7 = 2.71 rounds to 3. An empty file gives 0
    // records, though fieldCount is then 1.
    return roundToInt(double(f->length()) / double(line.size() + 2));
}

// Finds the path and leaves the opening to the caller. The plain name is tried first and the name
// with the block suffix second; on failure path is empty.
bool OpenBinaryDataFile(std::string_view name, std::string& path)
{
    path = workPath(dataFile(name));
    if (!fileThere(path)) {
        path = workPath(kv::rtrimBlanks(name) + C().DataBlockSuffix + ext());
        if (fileThere(path)) {
            DetectNumberedFiles(name);
        } else {
            // A card with one group has nothing to show without this file, so the user is told.
            // With several groups the caller marks this one as missing and goes on.
            if (C().FieldMapCount == 1)
                warn(4, 10);
            path.clear();
            return false;
        }
    }
    return true;
}

// True when each group that needs a file has one under either name. A card whose groups are all
// skipped gives false, as nothing was found to exist.
bool DataFilesExist()
{
    bool any = false;
    for (const FieldMapRow& g : C().FieldMap) {
        const std::string name = trimBlanks(g.Name);
        if (!name.empty() && (name[0] == '^' || name[0] == '#' || name[0] == '['))
            continue;
        any = true;
        if (!fileThere(workPath(dataFile(g.Name))) && !fileThere(workPath("fl" + g.Name + C().DataBlockSuffix + ext())))
            return false;
    }
    return any;
}

// The outcome is left in GroupFileCount of the group's fields. The return value is -1 on each path
// and carries no information.
std::int32_t DetectNumberedFiles(std::string_view name)
{
    std::string copy(name);
    std::int32_t n = 0;
    if (ProbeDataFile(copy, n) < 0)
        return -1;
    CardData& c = C();
    std::int32_t count = 0;
    const std::int32_t first = FindColumnFields(name, count);
    // Fields defined beyond those in the file are marked with 1, where CountStoredFields stops.
    // With first = 4, count = 5 and three fields in the file, indexes 7 and 8 are marked.
    for (std::int32_t i = first + n; i < first + count; ++i)
        c.FieldTable[std::size_t(i)].GroupFileCount = 1;
    if (fileThere(workPath(dataFile(name))))
        return -1;
    std::int32_t copies = 0;
    // Copies are counted from 01 up to the first gap, at most 99. With 01, 02 and 04 present the
    // count is 2.
    while (copies < 99 && fileThere(numberedPath(name, copies + 1)))
        ++copies;
    if (copies >= 2)
        for (std::int32_t i = first; i < first + count; ++i)
            c.FieldTable[std::size_t(i)].GroupFileCount = copies;
    return -1;
}

// Returns how many fields the group defines, so that the loaders can still reserve its columns and
// the later groups keep their places. The mark makes CountStoredFields give 0 for the group.
std::int32_t MarkGroupFileMissing(std::string_view name)
{
    std::int32_t n = 0;
    for (FieldDef& f : C().FieldTable)
        if (f.ColumnName == name) {
            f.GroupFileCount = 1;
            ++n;
        }
    return n;
}

// Returns the raw count, which can be 0 or less, while copiesOf turns such values into 1. Callers
// have to allow for that.
std::int32_t GetGroupFileCount(std::string_view name)
{
    for (const FieldDef& f : C().FieldTable)
        if (f.ColumnName == name)
            return f.GroupFileCount;
    return 1;
}

std::int32_t CountStoredFields(std::string_view name)
{
    const auto& t = C().FieldTable;
    std::size_t i = 0;
    while (i < t.size() && t[i].ColumnName != name)
        ++i;
    std::int32_t n = 0;
    // Counts from the group's first field up to the first one marked with 1, so the stored fields
    // must come before those that the file lacks. A count of 0 still means stored.
    for (; i < t.size() && t[i].ColumnName == name && t[i].GroupFileCount != 1; ++i)
        ++n;
    return n;
}

// Fills row 0, which serves as the default record: blankText takes its empty texts from it, and
// LoadCardData its column widths when a file is empty. Returns the number of fields written.
std::int32_t BuildDefaultRow(std::string_view name, std::int32_t firstColumn)
{
    CardData& c = C();
    std::int32_t written = 0;
    for (std::size_t i = 0; i < c.FieldTable.size(); ++i) {
        const FieldDef& f = c.FieldTable[i];
        if (f.ColumnName != name)
            continue;
        std::int32_t width = std::max(0, f.Width);
        std::string v;
        // A PS field of width 5 becomes "+0000", with the sign counted in the width. An X field of
        // width 3 becomes six zeros between quotes, eight characters in all. Other fields are
        // plain zeros of their width.
        if (f.TypeCode == "PS") {
            v = "+" + std::string(std::size_t(std::max(0, width - 1)), '0');
        } else if (f.TypeCode == "X") {
            if (c.CurrentFileCode == "Department" || c.CurrentFileCode == "PLU")
                width = std::max(0, GetFileInfoWidth(std::int32_t(i)));
            v = "\"";
            for (std::int32_t k = 0; k < width; ++k)
                v += "00";
            v += "\"";
        } else {
            v.assign(std::size_t(width), '0');
        }
        // firstColumn is the last column already in use, so a field whose Column is 1 lands right
        // behind it.
        c.RecordData.set(firstColumn + f.Column, 0, v);
        ++written;
    }
    return written;
}

// Splits the first line at its commas into the given row and measures it. "a,b" with CR LF gives
// two fields and a record length of 5. A file length of 0 or less gives zeros and leaves the table
// alone.
void ReadFirstLine(std::string_view bytes, double fileLength, std::int32_t row, std::int32_t& fieldCount,
                   double& recordLength)
{
    CardData& c = C();
    if (fileLength <= 0) {
        fieldCount = 0;
        recordLength = 0;
        return;
    }
    fieldCount = 1;
    std::int32_t col = c.RecordColumnCount + 1;
    std::string field;
    bool stored = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char ch = bytes[i];
        if (ch == ',') {
            c.RecordData.set(col++, row, field);
            field.clear();
            ++fieldCount;
        } else if (ch == '\r') {
            c.RecordData.set(col, row, field);
            // The CR stores the last field. The flag keeps the LF behind it from storing the field
            // again, while a line ended by a bare LF is still stored there.
            stored = true;
        } else if (ch == '\n') {
            recordLength = double(i + 1);
            if (!stored)
                c.RecordData.set(col, row, field);
            return;
        } else {
            field += ch;
        }
    }
    if (!stored)
        c.RecordData.set(col, row, field);
    recordLength = fileLength + 1;
}

// Takes the last two bytes for CR LF without looking at them, so callers must append CR LF where
// it is missing or two characters of data are lost. Exactly k columns are set: missing fields
// become empty and extra ones are ignored.
void SplitRecord(std::string_view record, std::int32_t k, std::int32_t row)
{
    CardData& c = C();
    const std::size_t body = record.size() >= 2 ? record.size() - 2 : 0;
    std::size_t p = 0;
    for (std::int32_t j = 1; j <= k; ++j) {
        std::string_view field;
        if (p <= body) {
            const std::size_t comma = record.find(',', p);
            if (comma == std::string_view::npos || comma >= body) {
                field = record.substr(p, body - p);
                // One past the body means that nothing is left. A comma at the very end leaves p
                // equal to body instead, so the empty field behind it is still recognised. In
                // "7,ab" with k = 3 the fields are "7", "ab" and an empty one.
                p = body + 1;
            } else {
                field = record.substr(p, comma - p);
                p = comma + 1;
            }
        }
        c.RecordData.set(c.RecordColumnCount + j, row, field);
    }
}

// ------------------------------------------------------------ paged files

namespace {

// One of the two paged sets: the PLU set or the record set.
struct PageSet {
    bool plu;
    // These are references into the shared card data, so assigning through a const PageSet still
    // changes the card. This lets one set of paging functions serve both sets.
    std::int32_t& recordNo;
    std::int32_t& offset;
    std::int32_t& scrollBase;
};

PageSet pluSet() { return {true, C().PluRecordNo, C().PluRecordOffset, C().PluScrollBase}; }

PageSet recordSet() { return {false, C().RecordNo, C().RecordOffset, C().RecScrollBase}; }

double setCount(const PageSet& s) { return s.plu ? C().PluRecordCount : double(C().RecordFileCount); }

void setSetCount(const PageSet& s, std::int32_t n)
{
    if (s.plu)
        C().PluRecordCount = n;
    else
        C().RecordFileCount = n;
}

// Keeps the text before the record's first comma as its search code. PLU codes are cut or filled
// with blanks to 4 characters, the others to 12. A record outside the list is dropped without a
// message.
void putCode(const PageSet& s, std::int32_t record, std::string_view rec)
{
    std::string_view code = rec.substr(0, rec.find(','));
    if (s.plu) {
        std::int32_t slot = 0, block = 0;
        RecordToPageRow(record, slot, block);
        // This offset must stay the same as the one in pluCode, which reads the codes back.
        const std::size_t at = (std::size_t(block) * kBlockSlots + std::size_t(slot)) * 4;
        std::vector<char>& list = C().PluCodeList;
        if (block >= 0 && slot >= 0 && at + 4 <= list.size())
            for (std::size_t k = 0; k < 4; ++k)
                list[at + k] = k < code.size() ? code[k] : ' ';
    } else if (record >= 0 && record < std::int32_t(C().RecordCodeList.size())) {
        std::string s(code.substr(0, 12));
        s.resize(12, ' ');
        C().RecordCodeList[std::size_t(record)] = s;
    }
}

// The group's file, checked to hold whole records of length L.
struct OpenedGroup {
    std::optional<plat::PosFile> file;
    bool missing = false;
    bool refused = false;
};

// Whole records of L bytes, the last one possibly lacking its CR LF (and
// then only that: a file ending in CR LF must be whole records).
bool lengthFits(std::uint64_t length, std::uint64_t L, bool endsWithLineEnd)
{
    if (L == 0)
        return length == 0;
    // With records of 7 bytes, 21 bytes fit. So do 19 without a final CR LF, since the last record
    // then lacks just its line end. 20 bytes do not fit.
    const std::uint64_t rest = length % L;
    return rest == 0 || (rest == L - 2 && !endsWithLineEnd);
}

// The first line of a data file ends in CR LF, or the file is one record
// without any line end: a bare CR or LF is another system's line end.
bool firstLineEndsInCrLf(std::string_view head)
{
    const std::size_t end = head.find_first_of("\r\n");
    if (end == std::string_view::npos)
        return true;
    return head[end] == '\r' && end + 1 < head.size() && head[end + 1] == '\n';
}

bool endsInCrLf(std::string_view rec) { return rec.size() >= 2 && rec.substr(rec.size() - 2) == "\r\n"; }

bool endsWithLineEnd(const plat::PosFile& f)
{
    if (f.length() < 2)
        return false;
    auto tail = f.readAt(f.length() - 2, 2);
    return tail && *tail == "\r\n";
}

// An unreadable file, a missing one and one that fails to open all come back as missing, with any
// message already given, so callers just reserve the columns. Otherwise file is set.
OpenedGroup openGroup(std::string_view name)
{
    OpenedGroup g;
    std::string path;
    if (dataFileUnreadable(name)) {
        g.missing = true;
        return g;
    }
    if (!OpenBinaryDataFile(name, path)) {
        g.missing = true;
        return g;
    }
    auto f = plat::PosFile::openRead(path);
    if (!f) {
        // Not a file that can be read (a FIFO or a device under its name): as missing.
        logLine("data file could not be opened: " + path);
        if (C().FieldMapCount == 1)
            warn(4, 10);
        g.missing = true;
        return g;
    }
    g.file.emplace(std::move(*f));
    return g;
}

// Record number r (from 1) of the file, CR LF appended when the last one lacks it.
std::string recordAt(const plat::PosFile& f, std::uint64_t L, std::int64_t r)
{
    if (r < 1 || L == 0)
        return {};
    auto rec = f.readAt(std::uint64_t(r - 1) * L, std::size_t(L));
    if (!rec || rec->empty())
        return {};
    // For records of 7 bytes, number 3 starts at byte 14. If 5 bytes are left there, CR LF is
    // added; any other short rest gives an empty string, so the result is a full record or
    // nothing.
    if (rec->size() == L - 2)
        *rec += "\r\n";
    return rec->size() == L ? *rec : std::string();
}

// Ends a page load of `rows` records from `first`: widens `columns` to the
// group's defined fields, marks the row after the page and keeps the position.
std::int32_t endPage(const PageSet& s, std::string_view name, std::int32_t& columns, std::int32_t rows,
                     std::int32_t first)
{
    CardData& c = C();
    std::int32_t defs = 0;
    FindColumnFields(name, defs);
    columns = std::max(columns, defs);
    // "NULL" in the group's first column ends the page. Code that walks the rows stops there, so
    // old contents further down are not taken for records.
    c.RecordData.set(c.RecordColumnCount + 1, rows + 1, "NULL");
    UpdateRecordCount(rows);
    // Row 1 of the table is now record number first of the file. scrollGroup and writePaged
    // compute their file positions from recordNo and offset, so these must match the rows actually
    // loaded.
    s.recordNo = first;
    s.offset = rows;
    return c.RecordColumnCount + columns;
}

// The code list of a set's first file as its last whole walk collected it.
// Collecting walks every record, so a first load takes it from here instead,
// but only for provably the same file: the same identity, settled (a change
// could not hide in its time stamp), and no change by this process since.
struct CodeListCopy {
    bool valid = false;
    plat::FileIdentity id;
    std::uint64_t writes = 0, recordLength = 0;
    std::int32_t records = 0;
    std::vector<char> pluCodes;
    std::vector<std::string> recordCodes;
};

CodeListCopy& codeListCopy(const PageSet& s)
{
    // One copy for each set, kept as long as the process runs. A copy survives loads of other
    // cards, which is why takeCodeList checks it against the file each time.
    static CodeListCopy copies[2];
    return copies[s.plu ? 1 : 0];
}

bool takeCodeList(const PageSet& s, const plat::PosFile& f, std::uint64_t L, std::int32_t records)
{
    CodeListCopy& copy = codeListCopy(s);
    auto id = f.identity();
    // Each condition must hold, or the codes are collected again. The record length and the record
    // count are compared too, since the stored list fits just that division of the file.
    if (!copy.valid || !id || !(*id == copy.id) || id->size != f.length() || copy.writes != plat::localWriteCount() ||
        copy.recordLength != L || copy.records != records)
        return false;
    if (s.plu)
        C().PluCodeList = copy.pluCodes;
    else
        C().RecordCodeList = copy.recordCodes;
    // The walk would have set the count while collecting; as it is skipped, the count is set here.
    setSetCount(s, records);
    return true;
}

void keepCodeList(const PageSet& s, const plat::PosFile& f, const std::optional<plat::FileIdentity>& before,
                  std::uint64_t writesBefore, std::uint64_t L, std::int32_t records)
{
    CodeListCopy& copy = codeListCopy(s);
    // The old copy is given up first, so each early return leaves no copy behind instead of an
    // outdated one.
    copy.valid = false;
    auto after = f.identity();
    // The file must be the same before and after the walk, with no write by this process in
    // between. The set's count must also equal the expected records: a walk that broke off early
    // has a shorter list, which must not be reused.
    if (!before || !after || !(*after == *before) || before->size != f.length() || !plat::identityIsSettled(*before) ||
        plat::localWriteCount() != writesBefore || setCount(s) != records)
        return;
    copy.id = *before;
    copy.writes = writesBefore;
    copy.recordLength = L;
    copy.records = records;
    if (s.plu)
        copy.pluCodes = C().PluCodeList;
    else
        copy.recordCodes = C().RecordCodeList;
    copy.valid = true;
}

// Loads the first window of one group and returns the last table column in use, or -1 when the
// file is refused. The card's first group also sets the record count and the code list of the
// whole set; later groups just add columns beside it.
std::int32_t groupFirstPage(const PageSet& s, std::string_view name, std::int32_t first, std::int32_t most,
                            double& recordLength)
{
    CardData& c = C();
    OpenedGroup g = openGroup(name);
    if (g.missing)
        return c.RecordColumnCount + MarkGroupFileMissing(name);
    // Done before the test for an empty file, so that the default row exists even when there is no
    // record.
    const std::int32_t k = BuildDefaultRow(name, c.RecordColumnCount);
    const plat::PosFile& f = *g.file;
    const bool firstGroup = c.RecordColumnCount == 0;
    if (f.length() == 0) {
        // A value of 1 marks an empty file. The terminator goes straight into row 1, and the
        // group's defined columns stay reserved by the return value.
        c.RecordsLoaded = 1;
        c.RecordData.set(c.RecordColumnCount + 1, 1, "NULL");
        if (firstGroup)
            setSetCount(s, 0);
        s.offset = 0;
        s.recordNo = first;
        return c.RecordColumnCount + k;
    }
    auto head = f.readAt(0, 65536);
    std::int32_t n = 0;
    std::uint64_t L = 0;
    firstLineShape(head ? std::string_view(*head) : std::string_view(), n, L);
    if (!head || !firstLineEndsInCrLf(*head) || !lengthFits(f.length(), L, endsWithLineEnd(f))) {
        warn(201, 10);
        return -1;
    }
    const std::int32_t records = wholeRecords(f.length(), L);
    // The code list has a fixed size, so a file with more records than it can hold is refused
    // whole. Later groups have no codes to store and skip this test.
    if (firstGroup && records > PagedCapacity(s.plu)) {
        warn(200, 10);
        return -1;
    }
    recordLength = double(L);
    std::int32_t rows = 0;
    const bool reused = firstGroup && takeCodeList(s, f, L, records);
    const bool collect = firstGroup && !reused;
    // With the code list taken, only the page's records are read.
    const std::uint64_t chunkRecords =
        reused ? std::uint64_t(std::clamp(most, 1, kMaxWindowRows)) : std::max<std::uint64_t>(1, 65536 / L);
    std::string buf;  // one buffer for every chunk
    std::optional<plat::FileIdentity> before;
    const std::uint64_t writesBefore = plat::localWriteCount();
    if (collect)
        if (auto id = f.identity())
            before = *id;
    // While collecting, the walk starts at record 1 and goes through the whole file, because each
    // record's code is needed even if the page starts later. With the codes reused it starts at
    // the page itself.
    for (std::int32_t r = reused ? std::max(1, first) : 1; r <= records;) {
        if (!collect && (rows >= most || rows >= kMaxWindowRows))
            break;
        if (!f.readInto(std::uint64_t(r - 1) * L, std::size_t(chunkRecords * L), buf) || buf.empty())
            break;
        // A last record without CR LF is completed in the buffer, so the loop below sees whole
        // records. For 7-byte records a rest of 19 bytes becomes 21.
        if (buf.size() % L == L - 2)
            buf += "\r\n";
        for (std::size_t at = 0; at + L <= buf.size() && r <= records; at += L, ++r) {
            std::string_view rec(buf.data() + at, std::size_t(L));
            // Fitting the total length is not enough: one record too long and another too short
            // can cancel out. Each record passed here must therefore end in CR LF at its own
            // place, or the load is refused.
            if (!endsInCrLf(rec)) {
                warn(201, 10);
                return -1;
            }
            if (r >= first && rows < most && rows < kMaxWindowRows)
                SplitRecord(rec, n, ++rows);
            if (collect)
                putCode(s, r, rec);
        }
        // Counts the records walked so far. If a read fails half way, the count stays below the
        // expected number and keepCodeList refuses the list.
        if (collect)
            setSetCount(s, r - 1);
    }
    if (collect)
        keepCodeList(s, f, before, writesBefore, L, records);
    if (firstGroup && !s.plu) {
        // The length of record 1's code becomes the key length, to which GotoRecordByKey fills a
        // typed key with zeros. Without any record the length is 0.
        c.RecordKeyLength = std::int32_t(trimBlanks(c.RecordCodeList.size() > 1 ? c.RecordCodeList[1] : "").size());
    }
    return endPage(s, name, n, rows, first);
}

// Loads another window of a group that was loaded before. The record length comes from that first
// load, so it is checked against the file again, which may have changed since.
std::int32_t groupPage(const PageSet& s, std::string_view name, std::int32_t& columns, std::int32_t first,
                       std::int32_t most, double recordLength)
{
    CardData& c = C();
    OpenedGroup g = openGroup(name);
    if (g.missing)
        return c.RecordColumnCount + MarkGroupFileMissing(name);
    const std::uint64_t L = std::uint64_t(recordLength);
    if (!lengthFits(g.file->length(), L, endsWithLineEnd(*g.file))) {
        warn(201, 10);
        return -1;
    }
    const std::int32_t records = wholeRecords(g.file->length(), L);
    const std::int32_t k = CountStoredFields(name);
    std::int32_t rows = 0;
    for (std::int32_t r = std::max(1, first); r <= records && rows < most && rows < kMaxWindowRows; ++r) {
        std::string rec = recordAt(*g.file, L, r);
        if (rec.empty())
            break;
        if (!endsInCrLf(rec)) {
            warn(201, 10);
            return -1;
        }
        SplitRecord(rec, k, ++rows);
    }
    return endPage(s, name, columns, rows, first);
}

std::int32_t scrollGroup(const PageSet& s, std::string_view name, std::int32_t& columns, std::int32_t direction,
                         double recordLength)
{
    CardData& c = C();
    const bool firstGroup = c.RecordColumnCount == 0;
    // The first group saves the starting position here, because recordNo moves as soon as that
    // group is done. The later groups then scroll from the same base and stay in step.
    if (firstGroup)
        s.scrollBase = s.recordNo;
    // A window of 10 rows from record 11 needs record 21 to go forward and record 10 to go back.
    // With 20 records in the set 11 + 10 exceeds the count, so the forward step ends with -1.
    if ((direction != 1 && direction != -1) || (direction == -1 && s.scrollBase <= 1) ||
        (direction == 1 && double(s.scrollBase) + s.offset > setCount(s)))
        return -1;
    OpenedGroup g = openGroup(name);
    if (g.missing)
        return c.RecordColumnCount + MarkGroupFileMissing(name);
    const std::uint64_t L = std::uint64_t(recordLength);
    const std::int64_t number = direction == 1 ? std::int64_t(s.scrollBase) + s.offset : s.scrollBase - 1;
    const std::string rec = recordAt(*g.file, L, number);
    if (!rec.empty() && !endsInCrLf(rec)) {
        warn(201, 10);  // before the window moves: nothing changed
        return -1;
    }
    const std::int32_t from = c.RecordColumnCount + 1, to = c.RecordColumnCount + columns;
    if (direction == 1) {
        // Going forward the rows are copied from top to bottom, so each source row is read before
        // it is overwritten. The last row is then free for the new record.
        for (std::int32_t r = 1; r < s.offset; ++r)
            for (std::int32_t col = from; col <= to; ++col)
                c.RecordData.set(col, r, c.RecordData.cell(col, r + 1));
    } else {
        // Going back needs the opposite order, from the bottom up. From the top, row 1 would be
        // copied into all the others.
        for (std::int32_t r = s.offset; r >= 2; --r)
            for (std::int32_t col = from; col <= to; ++col)
                c.RecordData.set(col, r, c.RecordData.cell(col, r - 1));
    }
    if (!rec.empty())
        SplitRecord(rec, CountStoredFields(name), direction == 1 ? s.offset : 1);
    std::int32_t defs = 0;
    FindColumnFields(name, defs);
    columns = std::max(columns, defs);
    // The position moves once for all groups of the card, not once per group.
    if (firstGroup)
        s.recordNo += direction;
    return c.RecordColumnCount + columns;
}

// Mode 0 builds the table anew and loads the first window, mode 1 loads another window, and any
// other mode scrolls by one record with second as the direction. Modes other than 0 need the
// columns and record lengths that mode 0 left in FieldMap.
bool loadPaged(const PageSet& s, std::int32_t mode, std::int32_t first, std::int32_t second)
{
    CardData& c = C();
    if (mode == 0) {
        c.RecordData.recreate(c.FieldCount, kTableRecords + 1);
        InitFieldMap();
        if (s.plu)
            c.PluCodeList.assign(std::size_t(kPluBlocks) * kBlockSlots * 4, ' ');
        else
            c.RecordCodeList.assign(std::size_t(kBlockSlots), std::string(12, ' '));
        ResetRecordCount();
        c.RecordColumnCount = 0;
        for (FieldMapRow& g : c.FieldMap) {
            double L = 0;
            const std::int32_t last = groupFirstPage(s, g.Name, first, second, L);
            if (last == -1)
                return false;
            g.LastColumn = last;
            // The next group starts behind this column, so the count has to be updated before the
            // next turn of the loop.
            c.RecordColumnCount = last;
            g.RecordLength = L;
        }
        c.ColumnAttributes.assign(std::size_t(c.RecordColumnCount) + 1, 0);
        // The column widths are measured on the first loaded record, trailing blanks removed.
        for (std::int32_t col = 0; col <= c.RecordColumnCount; ++col)
            c.ColumnAttributes[std::size_t(col)] = std::int32_t(c.RecordData.rtrimmed(col, 1).size());
        return true;
    }
    c.RecordColumnCount = 0;
    for (FieldMapRow& g : c.FieldMap) {
        // The columns of a group follow from the end of the one before: if it ends at 9 and 5
        // columns are used so far, it has 4.
        std::int32_t columns = g.LastColumn - c.RecordColumnCount;
        const std::int32_t last = mode == 1 ? groupPage(s, g.Name, columns, first, second, g.RecordLength)
                                            : scrollGroup(s, g.Name, columns, second, g.RecordLength);
        if (last == -1)
            return false;
        c.RecordColumnCount = last;
    }
    return true;
}

}  // namespace

// The PLU set is held in five blocks and the record set in one. FindPluRecord and FindRecord
// search no further than the same limits.
std::int32_t PagedCapacity(bool pluSet) { return pluSet ? 5 * kRecordBlockSize : kRecordBlockSize; }

// Gives the record length when the bytes are fixed-length records ended by CR LF, 0 for empty
// input, and nullopt otherwise. Callers must keep 0 and nullopt apart.
std::optional<std::uint64_t> PagedRecordLength(std::string_view bytes)
{
    if (bytes.empty())
        return 0;
    if (!firstLineEndsInCrLf(bytes))
        return std::nullopt;
    std::int32_t fields = 0;
    std::uint64_t L = 0;
    firstLineShape(bytes, fields, L);
    if (!lengthFits(bytes.size(), L, endsInCrLf(bytes)))
        return std::nullopt;
    // Checks the line end of each complete record. A last record lacking CR LF is shorter than L
    // and is not visited; lengthFits has already accepted it.
    for (std::uint64_t at = 0; at + L <= bytes.size(); at += L)
        if (!endsInCrLf(bytes.substr(at, L)))
            return std::nullopt;
    return L;
}

// Gives the same answer as the version for bytes but reads the file piece by piece, so that a
// large file need not be held in memory.
std::optional<std::uint64_t> PagedRecordLength(const plat::PosFile& file)
{
    const std::uint64_t size = file.length();
    if (size == 0)
        return 0;
    auto head = file.readAt(0, 65536);
    if (!head)
        return std::nullopt;
    // A first line longer than the head: measured on the whole file, as rare as it is.
    if (head->find('\n') == std::string::npos && head->size() < size) {
        auto all = file.readAt(0, std::size_t(size));
        return all ? PagedRecordLength(*all) : std::nullopt;
    }
    if (!firstLineEndsInCrLf(*head))
        return std::nullopt;
    std::int32_t fields = 0;
    std::uint64_t L = 0;
    firstLineShape(*head, fields, L);
    if (!lengthFits(size, L, endsWithLineEnd(file)))
        return std::nullopt;
    // Whole records in chunks of about 256 KB, one buffer for all.
    const std::uint64_t step = std::max<std::uint64_t>(1, 262144 / L) * L;
    std::string buf;
    // The step is a multiple of L, so each chunk begins at the start of a record. For L = 100 it
    // is 2,621 records or 262,100 bytes.
    for (std::uint64_t at = 0; at + L <= size; at += step) {
        if (!file.readInto(at, std::size_t(std::min(step, size - at)), buf))
            return std::nullopt;
        for (std::size_t k = 0; k + L <= buf.size(); k += L)
            if (!endsInCrLf(std::string_view(buf).substr(k, L)))
                return std::nullopt;
    }
    return L;
}

bool LoadRecords(std::int32_t mode, std::int32_t first, std::int32_t second)
{
    return loadPaged(pluSet(), mode, first, second);
}

bool LoadRecordPage(std::int32_t mode, std::int32_t first, std::int32_t second)
{
    return loadPaged(recordSet(), mode, first, second);
}

// Works on the PLU set. RecordColumnCount must be set beforehand: 0 makes this the card's first
// group, which also sets the record count and the code list.
std::int32_t LoadGroupFirstPage(std::string_view name, std::int32_t first, std::int32_t most, double& recordLength)
{
    return groupFirstPage(pluSet(), name, first, most, recordLength);
}

std::int32_t LoadGroupPage(std::string_view name, std::int32_t& columns, std::int32_t first, std::int32_t most,
                           double recordLength)
{
    return groupPage(pluSet(), name, columns, first, most, recordLength);
}

std::int32_t ScrollGroupWindow(std::string_view name, std::int32_t& columns, std::int32_t direction,
                               double recordLength)
{
    return scrollGroup(pluSet(), name, columns, direction, recordLength);
}

std::string pluCode(std::int32_t record)
{
    std::int32_t slot = 0, block = 0;
    RecordToPageRow(record, slot, block);
    const std::size_t at = (std::size_t(block) * kBlockSlots + std::size_t(slot)) * 4;
    if (block < 0 || slot < 0 || at + 4 > C().PluCodeList.size())
        return std::string(4, ' ');
    return std::string(C().PluCodeList.data() + at, 4);
}

// ------------------------------------------------------------ record paging

void RecordToPageRow(std::int32_t record, std::int32_t& slot, std::int32_t& block)
{
    // floor division: record 0 and below fall before block 1
    const std::int32_t q = (record - 1) / kRecordBlockSize;
    // C++ division rounds towards zero, so a negative remainder means a lower block. Record 1
    // falls in block 1 and record kRecordBlockSize + 1 in block 2, while record 0 gives q = 0 with
    // remainder -1 and so block 0.
    block = (record - 1) % kRecordBlockSize < 0 ? q : q + 1;
    // Slots run from 1 to kRecordBlockSize within a block; the first record of block 2 has slot 1
    // again.
    slot = record - (block - 1) * kRecordBlockSize;
}

void GotoPluPage()
{
    CardData& c = C();
    // Pages count from 0 and hold 100 records: page 0 starts at record 1 and page 2 at 201. With
    // 250 records the last one of page 2 is cut from 300 to 250.
    c.PluPageFirst = c.PluPageNo * 100 + 1;
    c.PluPageFromCode = pluCode(c.PluPageFirst);
    c.PluPageLast = c.PluPageFirst + 99;
    if (c.PluPageLast > c.PluRecordCount)
        c.PluPageLast = std::int32_t(c.PluRecordCount);
    c.PluPageToCode = pluCode(c.PluPageLast);
}

void GotoRecordPage()
{
    CardData& c = C();
    // An index outside the code list gives 12 blanks, the same width as a stored code, so a page
    // beyond the records still shows something.
    auto code = [&](double r) {
        const std::int32_t i = std::int32_t(r);
        return i >= 0 && i < std::int32_t(c.RecordCodeList.size()) ? c.RecordCodeList[std::size_t(i)]
                                                                   : std::string(12, ' ');
    };
    c.RecPageFirst = c.RecPageNo * 100.0 + 1;
    c.RecPageFromCode = code(c.RecPageFirst);
    c.RecPageLast = std::min(c.RecPageFirst + 99, double(c.RecordFileCount));
    c.RecPageToCode = code(c.RecPageLast);
}

// The Read functions return true on failure, the reverse of the load functions they call. This one
// rebuilds the whole table with a window of one record.
bool ReadPluRecord(std::int32_t record) { return !LoadRecords(0, record, 1); }

bool ReadRecord(std::int32_t record) { return !LoadRecordPage(0, record, 1); }

// Mode 1 keeps the table and its columns, so a mode 0 load of the same card must have come before.
// The record lands in row 1.
bool ReadCurrentPluRecord(std::int32_t record)
{
    C().PluCurrentRecord = record;
    return !LoadRecords(1, record, 1);
}

bool ReadCurrentRecord(std::int32_t record)
{
    C().RecordPosition = record;
    return !LoadRecordPage(1, record, 1);
}

namespace {

// Looks through the codes in ascending order. Mode 0 wants an exact match, mode 1 also takes the
// next higher code and mode -1 the one below. With 0010, 0020 and 0040, a search for 0030 fails in
// mode 0, gives record 3 in mode 1 and record 2 in mode -1. On failure code and record are
// unchanged.
template <class SlotOf>
std::int32_t findCode(std::string& code, std::int32_t mode, std::int32_t& record, std::int32_t count, SlotOf slotOf,
                      bool trimSlot)
{
    for (std::int32_t r = 1; r <= count; ++r) {
        const std::string slot = slotOf(r);
        const std::string cmp = trimSlot ? trimBlanks(slot) : slot;
        if (cmp == code) {
            record = r;
            return 0;
        }
        // The first larger code ends the search, so the records must be sorted by their codes as
        // text. As text "9" comes after "10", so numeric codes need leading zeros.
        if (cmp > code) {
            if (mode == 0)
                return -1;
            if (mode == 1) {
                code = slot;
                record = r;
                return 0;
            }
            if (mode == -1) {
                // Below the first code there is nothing to step back to, so the result stays at
                // record 1.
                const std::int32_t back = std::max(1, r - 1);  // across blocks too
                code = slotOf(back);
                record = back;
                return 0;
            }
        }
    }
    // A code above all stored ones gives the last record in mode 1.
    if (mode == 1 && count > 0) {
        code = slotOf(count);
        record = count;
        return 0;
    }
    return -1;
}

}  // namespace

// The 4-character slots are compared untrimmed, so code must come in at its full width, as
// GotoRecordByKey prepares it. On a near match in mode 1 or -1 it is replaced by the code found.
std::int32_t FindPluRecord(std::string& code, std::int32_t mode, std::int32_t& record)
{
    const std::int32_t count = std::min<std::int32_t>(std::int32_t(C().PluRecordCount), 5 * kRecordBlockSize);
    return findCode(
        code, mode, record, count, [](std::int32_t r) { return pluCode(r); }, false);
}

std::int32_t FindRecord(std::string& code, std::int32_t mode, std::int32_t& record)
{
    const CardData& c = C();
    // Entry 0 of the code list holds no record, hence the - 1. An empty list gives a count of -1
    // and the search loop does not run.
    const std::int32_t count =
        std::min<std::int32_t>({c.RecordFileCount, kRecordBlockSize, std::int32_t(c.RecordCodeList.size()) - 1});
    return findCode(
        code, mode, record, count, [&](std::int32_t r) { return c.RecordCodeList[std::size_t(r)]; }, true);
}

namespace {

// Writes the window in memory back over the same records of the file. All lines are built and
// checked before the first byte is written, so a bad line leaves the file untouched.
void writePaged(std::string_view name, std::int32_t lastColumn, std::int32_t firstColumn, double recordLength,
                std::int32_t recordNo, std::int32_t offset)
{
    if (noFileGroup(name))
        return;
    const CardData& c = C();
    const std::string path = writerPath(name);
    if (path.empty()) {
        warn(5, 10);  // the table stays as it is: the edits are not lost
        return;
    }
    const std::uint64_t L = std::uint64_t(recordLength);
    std::string block;
    for (std::int32_t r = 1; r <= offset; ++r) {
        std::string line = join(c.RecordData, firstColumn, lastColumn, r) + "\r\n";
        // The records lie at fixed positions, so a line one byte longer or shorter would shift or
        // damage what follows it. Such a window is not written at all.
        if (line.size() != L) {
            logLine("record " + std::to_string(recordNo + r - 1) + " of " + std::string(name) + " is " +
                    std::to_string(line.size()) + " bytes, the file's records " + std::to_string(L));
            warn(201, 10);
            return;
        }
        block += line;
    }
    if (block.empty())
        return;  // an empty window changes nothing
    // With records of 7 bytes and a window from record 11 the block goes to byte 70.
    const std::uint64_t at = L * std::uint64_t(std::max(0, recordNo - 1));
    const std::int32_t n = copiesOf(name);
    for (std::int32_t f = 1; f <= n; ++f) {
        // A group kept in several copies gets the same block in each numbered file; otherwise the
        // path found above is used.
        const std::string target = n >= 2 ? numberedPath(name, f) : path;
        // a window starting past the end would leave a gap of filler bytes in the file
        auto length = target.empty() ? plat::Result<std::uint64_t>(kv::unexpected(plat::kFileNotFound))
                                     : plat::fileLength(target);
        if (length && at > *length) {
            logLine("window of " + std::string(name) + " starts at byte " + std::to_string(at) + " past the end");
            warn(201, 10);
            return;
        }
        if (target.empty() || !plat::writeAt(target, at, block)) {
            warn(5, 10);
            return;
        }
    }
}

}  // namespace

void WritePluRecords(std::string_view name, std::int32_t lastColumn, std::int32_t firstColumn, double recordLength)
{
    writePaged(name, lastColumn, firstColumn, recordLength, C().PluRecordNo, C().PluRecordOffset);
}

void WriteRecords(std::string_view name, std::int32_t lastColumn, std::int32_t firstColumn, double recordLength)
{
    writePaged(name, lastColumn, firstColumn, recordLength, C().RecordNo, C().RecordOffset);
}

// ------------------------------------------------------------ load and store

namespace {

// The groups lie side by side in the table, so each begins right after LastColumn of the one
// before. This holds once all the groups have been loaded.
std::int32_t firstColumnOfGroup(std::size_t g) { return (g == 0 ? 0 : C().FieldMap[g - 1].LastColumn) + 1; }

// A card's key file group "<name>.bck" and the text group <name> it keys:
// their FieldMap indexes, false when the card has no such pair.
bool keyedTextGroups(std::size_t& keys, std::size_t& texts)
{
    const CardData& c = C();
    for (std::size_t g = 0; g < c.FieldMap.size(); ++g) {
        const std::string& n = c.FieldMap[g].Name;
        const std::size_t dot = n.find('.');
        if (dot == std::string::npos || lowerAscii(n.substr(dot)) != ".bck")
            continue;
        // The text group is searched over the whole map, so it may stand before or after its key
        // group.
        for (std::size_t t = 0; t < c.FieldMap.size(); ++t)
            if (c.FieldMap[t].Name == n.substr(0, dot)) {
                keys = g;
                texts = t;
                return true;
            }
    }
    return false;
}

// Codes are equal when their numbers are. Empty cells and terminators match nothing, not even each
// other; otherwise all blank rows would share one text.
bool sameKey(const std::string& a, const std::string& b)
{
    return !a.empty() && !b.empty() && a != "NULL" && b != "NULL" && numericValue(a) == numericValue(b);
}

std::int32_t keyedEntryOf(const std::string& code)
{
    const auto& t = C().FunctionKeyTexts;
    // The first matching line of the key file wins when a code occurs twice.
    for (std::size_t i = 0; i < t.size(); ++i)
        if (sameKey(t[i].code, code))
            return std::int32_t(i);
    return -1;
}

std::vector<std::string> rowCells(std::int32_t first, std::int32_t last, std::int32_t row)
{
    std::vector<std::string> out;
    for (std::int32_t col = first; col <= last; ++col)
        out.push_back(C().RecordData.rtrimmed(col, row));
    return out;
}

// Records of the card's own key group (its first column), up to the terminator.
std::int32_t keyRecordCount()
{
    const CardData& c = C();
    std::int32_t n = 0;
    // Stops at the terminator or at the last row, so a table without "NULL" is counted to its end.
    while (n + 1 <= c.RecordData.lastRow() && c.RecordData.rtrimmed(1, n + 1) != "NULL")
        ++n;
    return n;
}

// What a key without a text of its own shows: the column's default record
// with blanks for its text, as an empty text box stores it, so that looking
// at such a key is no change.
std::string blankText(std::int32_t col)
{
    std::string v = C().RecordData.rtrimmed(col, 0);
    // Replaces the digits between the quotes pair by pair and keeps the length: a default of six
    // zeros in quotes becomes "202020". A value without quotes is returned as it is.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        for (std::size_t i = 1; i + 2 < v.size(); i += 2)
            v.replace(i, 2, "20");
    return v;
}

// A card whose records come from another file (the function keys) shows in
// each record the text whose code (its line of the key file) is the
// record's own key code, not the text of the same line number. The texts
// are kept in file order for the store.
void keyFunctionTexts()
{
    CardData& c = C();
    // Both are cleared before anything else, so a card without such a pair does not keep the texts
    // of the previous one.
    c.FunctionTextsKeyed = false;
    c.FunctionKeyTexts.clear();
    std::size_t kg = 0, tg = 0;
    // Group 0 holds the card's own keys in column 1, so neither the key file nor the text file may
    // be the first group.
    if (!keyedTextGroups(kg, tg) || kg == 0 || tg == 0)
        return;
    const std::int32_t keyCol = firstColumnOfGroup(kg);
    const std::int32_t t0 = firstColumnOfGroup(tg), t1 = c.FieldMap[tg].LastColumn;
    std::int32_t loaded = 0;
    for (std::int32_t r = 1; r <= c.RecordData.lastRow() && c.RecordData.rtrimmed(keyCol, r) != "NULL"; ++r) {
        // All lines of the key file are saved with their texts before the second loop overwrites
        // these columns. They are also the basis on which writeKeyedTexts detects changes.
        c.FunctionKeyTexts.push_back({c.RecordData.trimmed(keyCol, r), rowCells(t0, t1, r)});
        loaded = r;
    }
    const std::int32_t n = keyRecordCount();
    // Covers the longer of the two lists and a row for the terminator. With 12 card records and 20
    // lines read, rows 1 to 21 are rewritten: 12 with texts, row 13 as the end and the others
    // empty.
    const std::int32_t clearTo = std::min(c.RecordData.lastRow(), std::max(n, loaded) + 1);
    for (std::int32_t r = 1; r <= clearTo; ++r) {
        const std::string code = r <= n ? c.RecordData.trimmed(1, r) : std::string();
        const std::int32_t e = r <= n ? keyedEntryOf(code) : -1;
        c.RecordData.set(keyCol, r, r == n + 1 ? std::string("NULL") : code);
        for (std::int32_t col = t0; col <= t1; ++col) {
            // The text is looked up by the record's code. A code that the key file lacks leaves
            // the cells empty here, and the row then shows the blank text.
            const auto& cells = e >= 0 ? c.FunctionKeyTexts[std::size_t(e)].cells : std::vector<std::string>();
            const std::size_t k = std::size_t(col - t0);
            c.RecordData.set(col, r,
                             r == n + 1 && col == t0 ? std::string("NULL")
                             : k < cells.size()      ? cells[k]
                             : r <= n                ? blankText(col)
                                                     : std::string());
        }
    }
    c.FunctionTextsKeyed = true;
}

// Writes the key file or the text file of keyed texts in the order they
// were read; a record whose text was changed gives its code's new text.
bool writeKeyedTexts(std::string_view name)
{
    CardData& c = C();
    std::size_t kg = 0, tg = 0;
    // False means that this group is not one of the pair and the normal writer should go on. True
    // means that it was dealt with here, even when the write failed and a warning was shown.
    if (!c.FunctionTextsKeyed || !keyedTextGroups(kg, tg) ||
        (name != c.FieldMap[kg].Name && name != c.FieldMap[tg].Name))
        return false;
    const std::string path = writerPath(name);
    if (path.empty()) {
        warn(5, 10);
        return true;
    }
    const std::int32_t t0 = firstColumnOfGroup(tg), t1 = c.FieldMap[tg].LastColumn;
    // Starts from the texts as they were read, so codes that no record of the card uses are
    // written back unchanged.
    std::vector<std::vector<std::string>> texts;
    for (const auto& e : c.FunctionKeyTexts)
        texts.push_back(e.cells);
    const std::int32_t n = keyRecordCount();
    for (std::int32_t r = 1; r <= n; ++r) {
        const std::int32_t e = keyedEntryOf(c.RecordData.trimmed(1, r));
        if (e < 0)
            continue;
        std::vector<std::string> cells = rowCells(t0, t1, r);
        // A text is replaced when its cells differ from those read. If rows 3 and 9 carry the same
        // code and just row 3 was edited, the unchanged row 9 does not undo the edit.
        if (cells != c.FunctionKeyTexts[std::size_t(e)].cells)
            texts[std::size_t(e)] = std::move(cells);
    }
    // Line i of the key file belongs to line i of the text file. Both are written from the same
    // list in the same order, which keeps the pair matched.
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
    // After a successful write the new texts become the basis for the next comparison. A failed
    // write returns earlier, so the edits still count as changes.
    if (!keys)
        for (std::size_t i = 0; i < texts.size(); ++i)
            c.FunctionKeyTexts[i].cells = texts[i];
    return true;
}

}  // namespace

std::int32_t FunctionKeyCodeOf(std::int32_t row)
{
    const CardData& c = C();
    if (row < 1 || row > c.RecordData.lastRow())
        return -1;
    const std::string v = c.RecordData.trimmed(1, row);
    if (v.empty() || v == "NULL")
        return -1;
    return roundToInt(numericValue(v));
}

// Builds the card name of each record from its key code and compares it with card. Nothing is put
// between "Function" and the key text, so the text must bring its own blank. 0 means no record.
std::int32_t FunctionKeyRecordOf(std::string_view card)
{
    const std::int32_t n = keyRecordCount();
    for (std::int32_t r = 1; r <= n; ++r) {
        const std::int32_t code = FunctionKeyCodeOf(r);
        if (code >= 0 && "Function" + GetFunctionKeyText(code) == card)
            return r;
    }
    return 0;
}

bool LoadCardData()
{
    CardData& c = C();
    c.FunctionTextsKeyed = false;
    if (c.CurrentFileCode == "Function" && !IsLabelKeyPresent(globals().CurrentCardName)) {
        warn(4, 10);
        return false;
    }
    // Sizes and clears the table from the files found, so it has to run before any group writes
    // into it.
    PrepareCardTable();
    ResetRecordCount();
    c.RecordColumnCount = 0;
    for (FieldMapRow& g : c.FieldMap) {
        g.FileFieldCount = 0;
        const std::string& name = g.Name;
        const std::string rest = name.empty() ? std::string() : name.substr(1);
        std::int32_t last;
        // The first character of the name picks the loader. A '#' group takes no columns, and a
        // name without a prefix is read from its data file. Each loader starts at
        // RecordColumnCount + 1 and returns the last column it used.
        switch (name.empty() ? ' ' : name[0]) {
        case '[': last = LoadMesTextKeys(rest); break;
        case '\\': last = LoadMesTextLabels(rest); break;
        case '^': last = FillRowNumberColumn(rest); break;
        case '#': last = c.RecordColumnCount; break;
        default: last = LoadTextGroup(name); break;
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
    // Runs after the widths are taken, so these come from the file's first record and not from a
    // rearranged text. It also needs LastColumn of all groups.
    keyFunctionTexts();
    const std::string& card = globals().CurrentCardName;
    // A key's own card shows the record of its key, wherever that lies.
    if (c.FunctionTextsKeyed && isFunctionCard(card) && !isFunctionListOrItem(card))
        if (const std::int32_t r = FunctionKeyRecordOf(card); r > 0)
            c.CurrentRecordIndex = r;
    return true;
}

void StoreCardData()
{
    CardData& c = C();
    const bool taxCard = globals().CurrentCardName == "TAX Table";
    std::int32_t first = 1;
    const std::int32_t groups = std::int32_t(c.FieldMap.size());
    for (std::int32_t j = 0; j < groups; ++j) {
        std::int32_t last = c.FieldMap[std::size_t(j)].LastColumn;
        // The first two groups of such a card are key and text pairs of two columns each, written
        // from FunctionTextPairs. The loop then goes on with the third group at column 5.
        if (j == 0 && c.CurrentFileCode == "Function" && !IsCtrlModeNotFile(c.CurrentFileCode) && groups >= 2) {
            WriteFunctionTextPairs();
            j += 2;
            first += 4;
            if (j >= groups)
                break;
            last = c.FieldMap[std::size_t(j)].LastColumn;
        }
        const std::string& name = c.FieldMap[std::size_t(j)].Name;
        if (IsFieldDataAvailable(name, 2)) {
            std::int32_t end = last;
            const std::int32_t read = c.FieldMap[std::size_t(j)].FileFieldCount;
            const bool wholeTable = c.DataKind == 0 || c.DataKind == 10;
            if (!taxCard && wholeTable && read > 0)
                // The file's records keep the fields they were read with,
                // whichever definitions lie between the group's own.
                end = std::min(last, first + read - 1);
            else if (!taxCard)
                end = (j == 0 ? 0 : c.FieldMap[std::size_t(j - 1)].LastColumn) + CountStoredFields(name);
            // These kinds must agree with GetRecordCount. Paged kinds write the window back in
            // place, while whole tables replace their file.
            switch (c.DataKind) {
            case 4:
            case 5:
            case 14:
            case 15: WritePluRecords(name, end, first, c.FieldMap[std::size_t(j)].RecordLength); break;
            case 0:
            case 10: WriteTextDataFile(name, end, first); break;
            default: WriteRecords(name, end, first, c.FieldMap[std::size_t(j)].RecordLength); break;
            }
            MarkFileForTransfer(name);
        }
        // Goes by the group's full width and not by the part written, so the columns left out do
        // not shift the next group.
        first = last + 1;
    }
}

void MarkFileForTransfer(std::string_view name)
{
    TransferLists& t = transferLists();
    const std::string want = lowerAscii(name);
    for (std::size_t i = 0; i < t.ModelFileList.size(); ++i) {
        const std::string& item = t.ModelFileList[i].Name;
        // An item can stand for several save files, numbered from 1. The first one that matches in
        // any letter case selects the item at the same index of TransferFileList, so both lists
        // must keep the same order.
        for (std::int32_t n = 1; n <= GetFileKind(item); ++n)
            if (lowerAscii(GetSaveFileName(item, n)) == want) {
                if (i < t.TransferFileList.size())
                    t.TransferFileList[i].Selected = 1;
                return;
            }
    }
}

// ------------------------------------------------------------ stack reports

namespace {

constexpr std::int32_t kStackRows = 80;

// The block text of the items in the table, as the writer stores them.
std::string encodeStackItems()
{
    // Turns the rows up to the terminator into the text of one block, without filler or line end.
    // WriteStackBlock checks its length and StackBlockHasRoom measures it.
    const CardData& c = C();
    std::string out;
    for (std::int32_t r = 1; r <= c.RecordData.lastRow() && c.RecordData.rtrimmed(1, r) != "NULL"; ++r) {
        const std::string code = c.RecordData.rtrimmed(2, r);
        std::int32_t w = 0;
        // An item with a range needs a start above 0 and a width of one digit, as the reader takes
        // a single character for it. Other items are stored as the bare code.
        if (numericValue(c.RecordData.cell(3, r)) > 0 && GetStackRangeType(code, w) && w >= 1 && w <= 9) {
            auto fit = [&](std::int32_t col) {
                std::string v = std::to_string(std::llround(std::trunc(numericValue(c.RecordData.cell(col, r)))));
                if (v.size() <= std::size_t(w))
                    return std::string(std::size_t(w) - v.size(), '0') + v;
                return v.substr(0, std::size_t(w));
            };
            // Code 12 with width 4, from 1 to 250, becomes "F41200010250": the mark, the width,
            // the code and two numbers of four digits.
            out += "F" + std::to_string(w) + code + fit(3) + fit(4);
        } else {
            out += code;
        }
    }
    return out;
}

}  // namespace

bool LoadStackReport()
{
    CardData& c = C();
    // For a mode file the table is already filled. The first row with "NULL" or the code "FF"
    // becomes the terminator, and the rows before it are the items.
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
        UpdateRecordCount(r - 1);
        return true;
    }
    // Four columns: item number, code, start and end of the range. The entry 0 in front of the
    // widths set below belongs to the unused column 0.
    c.RecordData.recreate(4, kStackRows);
    ResetRecordCount();
    c.RecordColumnCount = 1;
    for (const FieldMapRow& g : c.FieldMap)
        if (ReadStackBlock(g.Name) == -1)
            return false;
    c.ColumnAttributes = {0, 2, 2, 6, 6};
    if (!c.FieldMap.empty())
        c.FieldMap.back().LastColumn = 4;
    return true;
}

// On entry end is the number of bytes, on return the end of the wanted block; start counts from 1.
// With the first CR at index 98 a block is 100 bytes, and block 3 runs from 201 to 300.
std::int32_t LocateStackBlock(std::int32_t block, std::string_view bytes, double& end, std::int32_t& start)
{
    const std::size_t limit = std::min<std::size_t>(bytes.size(), std::size_t(std::max(0.0, end)));
    // Without a CR the whole input is one block lacking its line end, so its length becomes the
    // byte count plus 2.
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

std::int32_t ReadStackBlock(std::string_view name)
{
    CardData& c = C();
    std::string path;
    if (dataFileUnreadable(name) || !OpenBinaryDataFile(name, path))
        return -1;
    auto bytes = plat::readFile(path);
    if (!bytes)
        return -1;
    if (bytes->empty())
        c.RecordsLoaded = 1;
    double end = double(bytes->size());
    std::int32_t start = 1;
    const std::int32_t L = LocateStackBlock(GetCtrlBlockNumber(c.CurrentFileCode), *bytes, end, start);
    // WriteStackBlock and StackBlockHasRoom depend on this length, so a block must have been read
    // before it can be stored.
    c.StackRecordLength = L;
    const bool lineEnd = bytes->size() >= 2 && bytes->compare(bytes->size() - 2, 2, "\r\n") == 0;
    if (!bytes->empty() && !lengthFits(bytes->size(), std::uint64_t(L), lineEnd)) {
        warn(201, 10);
        return -1;
    }
    const std::string_view b(*bytes);
    std::size_t i = std::size_t(start - 1);
    const std::size_t stop = std::min(b.size(), std::size_t(end));
    // Takes n characters or nothing: at the end of the block it leaves both the position and the
    // output alone, so a cut-off item is not stored half read.
    auto take = [&](std::size_t n, std::string& out) {
        if (i + n > stop)
            return false;
        out.assign(b.substr(i, n));
        i += n;
        return true;
    };
    auto pad6 = [](std::string v) { return v.size() < 6 ? std::string(6 - v.size(), '0') + v : v; };
    std::int32_t row = 1;
    // The last row stays free for the terminator, so at most 79 items are taken into the 80 rows.
    while (i < stop && row < kStackRows) {
        const char ch = b[i];
        if (ch == '\r')
            break;
        std::string code, from = "000000", to = "000000";
        if (ch != 'F') {
            if (!take(2, code))
                break;
        } else {
            // "FF" begins the filler behind the last item. A single F followed by a digit begins a
            // range.
            if (i + 1 >= stop || b[i + 1] == 'F')
                break;
            const char digit = b[i + 1];
            if (digit < '0' || digit > '9') {
                logLine("stack block of " + std::string(name) + ": range width is not a digit");
                break;
            }
            // Skips the mark and the width digit. "F41200010250" then gives code 12, and the
            // numbers are filled to six digits: 000001 and 000250.
            i += 2;
            const std::size_t w = std::size_t(digit - '0');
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
    UpdateRecordCount(row - 1);
    return 5;
}

void SaveStackReport()
{
    for (const FieldMapRow& g : C().FieldMap)
        WriteStackBlock(g.Name);
}

void WriteStackBlock(std::string_view name)
{
    CardData& c = C();
    // A mode file is a text table and is written as a whole. The other kind shares a file with
    // further blocks, so just its own block is overwritten below.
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
            const std::string code = GetStackRangeDefs(c.RecordData.trimmed(3, r), width, from, to);
            c.RecordData.set(1, r, twoDigits(r));
            c.RecordData.set(2, r, code);
            // The limits go back into the table after GetStackRangeDefs has had them, so the table
            // shows the same values as the file.
            c.RecordData.set(4, r, from);
            c.RecordData.set(5, r, to);
            for (std::int32_t col = 1; col <= 5; ++col)
                out += (col > 1 ? "," : "") + c.RecordData.trimmed(col, r);
            out += "\r\n";
        }
        // An empty list is stored as one line with "NULL" and "FF", which LoadStackReport takes as
        // the end at row 1.
        if (out.empty())
            out = "NULL,FF,FF,FFFFFF,FFFFFF\r\n";
        if (!plat::writeFileAtomic(path, out))
            warn(5, 10);
        return;
    }
    const std::string path = writerPath(name).empty()
                                 ? (fileThere(workPath("fl" + kv::rtrimBlanks(name) + "01" + ext()))
                                        ? workPath("fl" + kv::rtrimBlanks(name) + "01" + ext())
                                        : std::string())
                                 : writerPath(name);
    if (path.empty()) {
        // never create a register file of our own
        warn(5, 10);
        c.SaveState = 1;
        return;
    }
    std::string line = encodeStackItems();
    const std::int32_t L = std::int32_t(c.StackRecordLength);
    // The last four bytes of a block are "FF" and CR LF. With a length of 100 the items may take
    // 96 bytes; if they need more, nothing is written and SaveState reports it.
    if (L < 6 || std::int32_t(line.size()) > L - 4) {
        warn(29, 10);
        c.SaveState = 1;
        return;
    }
    // Fills the rest with F, so that the line has exactly the block length and the blocks behind
    // it stay in place. The reader stops at the first "FF".
    line.resize(std::size_t(L - 4), 'F');
    line += "FF\r\n";
    const std::int32_t b = std::max(1, GetCtrlBlockNumber(c.CurrentFileCode));
    if (!plat::writeAt(path, std::uint64_t(b - 1) * std::uint64_t(L), line)) {
        warn(5, 10);
        c.SaveState = 1;
    }
}

bool StackBlockHasRoom()
{
    if (isModeFile(C().CurrentFileCode))
        return true;
    // The widest range item takes 22 bytes with a two-character code: the mark, one digit, the
    // code and twice nine digits. With the four closing bytes that makes 26, so 32 leaves room for
    // one more item.
    return double(encodeStackItems().size()) + 32 < C().StackRecordLength;
}

// ------------------------------------------------ whole tables and function texts

void PrepareCardTable()
{
    CardData& c = C();
    std::int32_t total = 0;
    for (const FieldMapRow& g : c.FieldMap) {
        const char first = g.Name.empty() ? ' ' : g.Name[0];
        if (first == '[' || first == '#')
            continue;
        // These groups take one column each and have no file to measure. The others add as many
        // columns as the first line of their file has fields.
        if (first == '^' || first == '\\') {
            ++total;
            continue;
        }
        std::string copy = g.Name;
        std::int32_t n = 0;
        if (ProbeDataFile(copy, n) >= 0)
            total += n;
    }
    if (c.CurrentFileCode == "Function" && c.FieldTable.size() > 2)
        ReadFunctionTextFiles(c.FieldTable[2].ColumnName);
    // Two rows hold one record and its terminator.
    const std::int32_t rows = (c.CurrentFileCode == "Optional" || c.CurrentFileCode == "SRV") ? 2 : kTableRecords + 1;
    // A file may have more fields than are defined or the other way round, so the wider of the two
    // decides.
    std::int32_t cols = std::max(c.FieldCount, total);
    if (globals().CurrentCardName == "TAX Table")
        cols = 200;
    c.RecordData.recreate(cols, rows);
}

std::int32_t FillRowNumberColumn(std::string_view name)
{
    CardData& c = C();
    const std::int32_t col = c.RecordColumnCount + 1;
    std::string copy(name);
    std::int32_t fields = 0;
    // A missing file gives -1, so no number is written and the terminator goes into row 1. The
    // upper limit keeps one row free for it.
    const std::int32_t n = std::min(ProbeDataFile(copy, fields), c.RecordData.lastRow() - 1);
    std::int32_t r = 1;
    for (; r <= n; ++r)
        c.RecordData.set(col, r, twoDigits(r));
    c.RecordData.set(col, r, "NULL");
    UpdateRecordCount(std::max(0, n));
    return col;
}

// Reads a whole file into the columns behind those in use and returns the last column, or -1 to
// stop the load. A missing file stops a card with a single group; otherwise its columns are
// reserved.
std::int32_t LoadTextGroup(std::string_view name)
{
    CardData& c = C();
    std::string path;
    if (dataFileUnreadable(name))
        return -1;
    if (!OpenBinaryDataFile(name, path))
        return c.FieldMapCount == 1 ? -1 : c.RecordColumnCount + MarkGroupFileMissing(name);
    const std::int32_t k = BuildDefaultRow(name, c.RecordColumnCount);
    if (auto len = plat::fileLength(path); len && *len > tableFileBound(c.RecordData.lastRow() - 1)) {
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
    // SplitRecord drops the last two bytes of what it gets, so the line end that splitLines
    // removed is put back. The field count of the first line is used for all lines.
    for (const std::string& line : lines)
        SplitRecord(line + "\r\n", n, ++rows);
    if (c.CurrentFileCode != "TAX") {
        c.RecordData.set(c.RecordColumnCount + 1, rows + 1, "NULL");
        std::int32_t defs = 0;
        FindColumnFields(name, defs);
        n = std::max(n, defs);
    }
    UpdateRecordCount(rows);
    return c.RecordColumnCount + n;
}

namespace {
// The tax loader leaves no terminator in its data columns: the card ends its
// tables in the Table No. column (the row-number group "^<name>"), so that
// column tells how many tables to write. Counting the data column instead
// would write every row of the table.
std::int32_t recordCountColumn(std::string_view name, std::int32_t firstColumn)
{
    const CardData& c = C();
    if (c.CurrentFileCode != "TAX")
        return firstColumn;
    const std::string rowNumbers = "^" + std::string(name);
    for (const FieldMapRow& g : c.FieldMap)
        if (g.Name == rowNumbers)
            return g.LastColumn;
    return firstColumn;
}
}  // namespace

// Counts up to the terminator. A column without one counts as full to the last row, so the choice
// of column matters to the writer.
std::int32_t CountColumnRecords(std::int32_t column)
{
    const CardData& c = C();
    std::int32_t n = 0;
    for (std::int32_t r = 1; r <= c.RecordData.lastRow() && c.RecordData.rtrimmed(column, r) != "NULL"; ++r)
        ++n;
    return n;
}

void WriteTextDataFile(std::string_view name, std::int32_t lastColumn, std::int32_t firstColumn)
{
    // The order matters: for a keyed pair writeKeyedTexts does the writing itself, and the normal
    // way would store the texts by record and not by code.
    if (noFileGroup(name) || writeKeyedTexts(name))
        return;
    const CardData& c = C();
    const std::string path = writerPath(name);
    if (path.empty()) {
        warn(5, 10);  // nothing written; the table is kept so no edit is lost
        return;
    }
    std::int32_t n = GetGroupFileCount(name);
    if (n <= 1)
        n = 1;
    std::size_t keyGroup = 0, textGroup = 0;
    // For a function card without a ".bck" pair the texts of the second group come from
    // FunctionTextLines and not from the record table.
    const bool functionTexts = c.CurrentFileCode == "Function" && c.FieldMap.size() > 1 && name == c.FieldMap[1].Name &&
                               !keyedTextGroups(keyGroup, textGroup);
    std::string out;
    if (functionTexts) {
        for (std::size_t r = 1; r < c.FunctionTextLines.size() && trimBlanks(c.FunctionTextLines[r]) != "NULL"; ++r)
            out += kv::rtrimBlanks(c.FunctionTextLines[r]) + "\r\n";
    } else {
        const std::int32_t records = CountColumnRecords(recordCountColumn(name, firstColumn));
        for (std::int32_t r = 1; r <= records; ++r)
            out += join(c.RecordData, firstColumn, lastColumn, r) + "\r\n";
    }
    // The same contents go to each numbered copy. Function texts leave the loop after the first
    // target.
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

// Returns -1 on both ways. The result is left in FunctionTextPairs or FunctionTextLines, depending
// on IsCtrlModeNotFile.
std::int32_t ReadFunctionTextFiles(std::string_view name)
{
    CardData& c = C();
    // file is taken by value because ProbeDataFile replaces it with the full path, which is then
    // read.
    auto readLines = [](std::string file, std::vector<std::string>& lines) {
        std::int32_t fields = 0;
        if (ProbeDataFile(file, fields) < 0)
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
            // The first group fills columns 1 and 2, the second one 3 and 4, with the key before
            // the text in each.
            const std::int32_t keyCol = g == 0 ? 1 : 3;
            std::vector<std::string> lines;
            readLines(c.FieldMap[g].Name, lines);
            std::int32_t r = 1;
            for (const std::string& line : lines) {
                // Splits at the first comma, so "5,a,b" gives key "5" and text "a,b". Without a
                // comma the whole line is the key and the text is empty.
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
        // Lines are numbered from 1 and filled to the full cell width; entry 0 stays blank. The
        // limit on the lines leaves a place for the terminator.
        c.FunctionTextLines[r++] = cell;
    }
    c.FunctionTextLines[r] = std::string("NULL") + std::string(kCellWidth - 4, ' ');
    return -1;
}

void WriteFunctionTextPairs()
{
    const CardData& c = C();
    for (std::size_t g = 0; g < 2 && g < c.FieldMap.size(); ++g) {
        const std::int32_t keyCol = g == 0 ? 1 : 3;
        // Uses the plain file name, without the numbered or block names that writerPath tries. The
        // first file that is missing or cannot be written ends the function.
        const std::string path = workPath(c.FieldMap[g].Name + ext());
        if (!fileThere(path)) {
            warn(5, 10);
            return;
        }
        std::string out;
        for (std::int32_t r = 1; r <= c.FunctionTextPairs.lastRow() && c.FunctionTextPairs.trimmed(keyCol, r) != "NULL";
             ++r)
            out += c.FunctionTextPairs.rtrimmed(keyCol, r) + "," + c.FunctionTextPairs.rtrimmed(keyCol + 1, r) + "\r\n";
        if (!plat::writeFileAtomic(path, out)) {
            warn(5, 10);
            return;
        }
    }
}

// Moves one text between the table and the function texts. A direction of -1 brings the linked
// text into row 1, and other values carry the table's text out. Returns 1 when a pair was moved
// and 0 otherwise, also when a single line was set.
std::int32_t FindFunctionItem(std::int32_t& fieldIndex, std::int32_t& direction)
{
    CardData& c = C();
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
    if (IsCtrlModeNotFile(c.CurrentFileCode)) {
        // Here the link key is itself the line number in FunctionTextLines, so no search is
        // needed.
        if (direction != -1)
            setLine(roundToInt(numericValue(f.LinkKey)), c.RecordData.cell(2, c.FunctionTextRow));
        return 0;
    }
    std::int32_t found = 0;
    // Column 1 is searched first and column 3 after it, each up to its terminator. A key found in
    // the first is not looked for in the second.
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
    const std::int32_t col = GetFieldColumn(f.ColumnName, f.Column);
    if (found == 0 || col < 0 || col > 4)
        return 0;  // nothing to move: no row or no such column of the pairs
    if (direction == -1)
        c.RecordData.set(col, 1, c.FunctionTextPairs.trimmed(col, found));
    else
        c.FunctionTextPairs.set(col, found, c.RecordData.trimmed(col, 1));
    // The text just moved stands in row 1, so that row becomes the current record.
    c.CurrentRecordIndex = 1;
    return 1;
}

}  // namespace kavora
