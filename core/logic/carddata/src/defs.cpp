// Field definitions (Ctrldata files), display definitions (DispPgm/DispSrv),
// option lists (BitTbl), card texts and the card's grid geometry.
#include <algorithm>
#include <cmath>
#include <limits>

#include "internal.h"
#include "kavora/filelist.h"
#include "kavora/mssage.h"
#include "kavora/reset.h"
#include "kv/vb.h"
#include "msgbox/msgbox.h"
#include "plat/fs.h"
#include "plat/ini.h"

namespace kavora {

namespace detail {

// Turns the numbered ini definitions into the tables of one CardData and holds the cells of its
// record table. LoadCtrlData fills the field table and gathers the group names, which InitFieldMap
// makes into rows; LoadDispDefs ties display items to those fields by name, so the fields must be
// loaded first. LoadBitTable walks the group rows to gather options, SortOptionsByList and then
// RefreshOptionList put them in order and hand each run to its field. LoadPgmTextTable and
// ApplyPgmTexts come after that, since they overwrite names and captions already loaded. The state
// passes through the CardData argument, with folders and the current card's name taken from
// globals().
std::optional<NumberedHit> ctrlValue(std::string_view section, std::string_view key, std::uint32_t size)
{
    return findNumbered(DefSet::Ctrldata, section, key, size);
}

void warn(std::int32_t text, std::int32_t title)
{
    ui::msgBox(GetMessageText(0, text), ui::vbOKOnly, GetMessageText(1, title));
}

// Cuts at the first fields - 1 commas and leaves the rest whole, so with 3 fields "4,01,Yes, all"
// gives "4", "01" and "Yes, all". Too few commas give nullopt; surplus commas are no error.
std::optional<std::vector<std::string>> splitFields(std::string_view line, std::size_t fields)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t f = 1; f < fields; ++f) {
        std::size_t comma = line.find(',', from);
        if (comma == std::string_view::npos)
            return std::nullopt;
        out.emplace_back(line.substr(from, comma - from));
        from = comma + 1;
    }
    out.emplace_back(line.substr(from));
    return out;
}

std::optional<std::int32_t> int16Of(std::string_view text)
{
    const double v = numericValue(text);
    // The range is tested on the double before rounding, so that a huge value never reaches the
    // conversion to an integer. Written as a negated test, it turns a NaN away too.
    if (!(v >= -32768.5 && v <= 32767.5))
        return std::nullopt;
    const std::int32_t r = roundToInt(v);
    // A second test is needed because 32767.5 passes the first one and can round to 32768.
    if (r < -32768 || r > 32767)
        return std::nullopt;
    return r;
}

// 7 gives "07" and 12 gives "12"; a negative number is not padded, and 100 keeps its three digits.
std::string twoDigits(std::int32_t n) { return n < 10 && n >= 0 ? "0" + std::to_string(n) : std::to_string(n); }

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// recordLength counts the CR LF. With a length of 10, 28 bytes are two records and 8 bytes over,
// exactly a record without its CR LF, and count as 3; 25 bytes leave 5 over and count as 2.
std::int32_t wholeRecords(std::uint64_t length, std::uint64_t recordLength)
{
    if (recordLength == 0)
        return 0;
    std::uint64_t n = length / recordLength;
    if (length % recordLength == recordLength - 2)
        ++n;  // a last record lacking only its CR LF
    // The count is capped before the cast, as a 64-bit quotient may not fit the signed 32-bit
    // result.
    return n > 0x7fffffff ? 0x7fffffff : std::int32_t(n);
}

}  // namespace detail

using namespace detail;

// ------------------------------------------------------------------ state

CardData& cardData()
{
    // Built at the first call and shared by the whole program, so it does not depend on the order
    // in which static objects of other sources are set up.
    static CardData data;
    return data;
}

// Assigns into the same object: references got from cardData() stay valid, but pointers and
// iterators into its lists and strings do not.
void resetCardData() { cardData() = CardData{}; }

namespace {
// The variable exists so that its initializer registers the reset at program start; its value is
// not read.
[[maybe_unused]] const bool kReset = addProcessReset(ResetStage::State, &resetCardData);
}  // namespace

// The cells lie side by side in one buffer, each kCellWidth characters: a
// load blanks the table with one fill instead of making thousands of
// strings, and a table of the same size only as far as a write reached.
void RecordTable::recreate(std::int32_t lastColumn, std::int32_t lastRow)
{
    // The arguments are the highest indices, not counts, hence the + 1; -1 for either gives an
    // empty table.
    cols_ = std::max(0, lastColumn + 1);
    rows_ = std::max(0, lastRow + 1);
    const std::size_t size = std::size_t(cols_) * std::size_t(rows_) * kCellWidth;
    // Only the total size is compared, so a table of 10 x 20 cells reuses the buffer of one of 20
    // x 10. That works because everything past written_ is still blank, whatever the shape was.
    if (cells_.size() == size)
        std::fill_n(cells_.data(), written_, ' ');
    else
        cells_.assign(size, ' ');
    written_ = 0;
}

// Gives the memory back, where recreate keeps it for the next load. Until recreate runs again
// inside() refuses every cell, so reads give empty strings and writes are logged and dropped.
void RecordTable::release()
{
    cols_ = rows_ = 0;
    written_ = 0;
    cells_.clear();
    cells_.shrink_to_fit();
}

// Column and row are tested separately: a column past the end would otherwise still give an offset
// in the buffer, that of a cell in the next row.
bool RecordTable::inside(std::int32_t column, std::int32_t row) const
{
    return column >= 0 && row >= 0 && column < cols_ && row < rows_;
}

// Rows follow one another: with 5 columns, column 3 of row 2 is cell 2 * 5 + 3 = 13, times the
// cell width. The result is usable only after inside() has agreed. The casts come first so that
// the product is not formed in 32 bits.
std::size_t RecordTable::offset(std::int32_t column, std::int32_t row) const
{
    return (std::size_t(row) * std::size_t(cols_) + std::size_t(column)) * kCellWidth;
}

// A cell inside the table comes back at full width, padded with blanks; one outside gives an empty
// string, which after trimming looks the same as a blank cell.
std::string RecordTable::cell(std::int32_t column, std::int32_t row) const
{
    if (!inside(column, row))
        return {};
    return cells_.substr(offset(column, row), kCellWidth);
}

std::string RecordTable::rtrimmed(std::int32_t column, std::int32_t row) const
{
    return kv::rtrimBlanks(cell(column, row));
}

std::string RecordTable::trimmed(std::int32_t column, std::int32_t row) const { return trimBlanks(cell(column, row)); }

// A value longer than kCellWidth is cut without a message, while a cell outside the table is
// logged and answered with false. The callers here ignore the result, so the log line is the only
// sign of a lost value.
bool RecordTable::set(std::int32_t column, std::int32_t row, std::string_view value)
{
    if (!inside(column, row)) {
        logLine("record table: cell (" + std::to_string(column) + "," + std::to_string(row) + ") is outside the table");
        return false;
    }
    const std::string_view kept = value.substr(0, kCellWidth);
    char* c = cells_.data() + offset(column, row);
    // The high-water mark that recreate relies on. A write that did not raise it would leave its
    // text in the table for the next load.
    written_ = std::max(written_, offset(column, row) + kCellWidth);
    std::copy(kept.begin(), kept.end(), c);
    // Blanks the rest of the cell, so that "12" written over "3456" does not read back as "1256".
    std::fill(c + kept.size(), c + kCellWidth, ' ');
    return true;
}

// ------------------------------------------------------------ field definitions

std::int32_t decimalCount(std::string_view typeCode)
{
    // The decimals are the number after the first two characters of the type code: "AB3" gives 3,
    // and a code of two characters such as "PS" gives 0.
    return typeCode.size() > 2 ? roundToInt(numericValue(typeCode.substr(2))) : 0;
}

namespace {

// The position counts the lines that were found, not the key number: with key2 absent, a bad key3
// is reported as 2. The flag picks the message group the title comes from.
void definitionError(std::int32_t textNo, std::int32_t position, bool titleFromMessages)
{
    const std::string text = GetMessageText(0, textNo) + "\r\n" + " " + GetMessageText(0, 10) + " " +
                             std::to_string(position) + " " + GetMessageText(0, 11);
    ui::msgBox(text, ui::vbOKOnly, GetMessageText(titleFromMessages ? 0 : 1, 11));
}

// A fiscal card's line has nine items, with the control field between link key and type; other
// lines have eight. On false, d may be partly filled, so the caller must not use it.
bool parseFieldLine(std::string_view line, bool fiscal, FieldDef& d)
{
    auto f = splitFields(line, fiscal ? 9 : 8);
    if (!f)
        return false;
    const std::vector<std::string>& v = *f;
    // k walks the items in file order, so the statements below must keep their order: moving one
    // would shift each item after it into the wrong member.
    std::size_t k = 0;
    d.Name = v[k++];
    d.ColumnName = v[k++];
    // The group names its data file: a plain name, never a path.
    if (!d.ColumnName.empty() && std::string_view("\\^#[").find(d.ColumnName[0]) == std::string_view::npos &&
        !isPlainDataFileName(d.ColumnName))
        return false;
    auto column = int16Of(v[k++]);
    d.LinkKey = v[k++];
    // An empty link key is stored as "0", so that both spellings in the file mean the same to
    // later code.
    if (d.LinkKey.empty())
        d.LinkKey = "0";
    d.ControlField = fiscal ? v[k++] : std::string();
    d.TypeCode = v[k++];
    const std::string& w = v[k++];
    // An empty width counts as 0, but one outside the 16-bit range refuses the whole line. Minimum
    // and maximum below are doubles and have no such limit.
    auto width = int16Of(w.empty() ? "0" : w);
    const std::string& mn = v[k++];
    const std::string& mx = v[k++];
    if (!column || !width)
        return false;
    d.Column = *column;
    d.Width = *width;
    d.Minimum = numericValue(mn.empty() ? "0" : mn);
    d.Maximum = numericValue(mx.empty() ? "0" : mx);
    // A text cell holds 2 x Width + 2 characters; more would lose its closing quote.
    if (d.TypeCode == "X" && 2 * d.Width + 2 > std::int32_t(kCellWidth))
        return false;
    // -1 says that no options are attached yet; AttachFieldOptions sets the first option only
    // while it finds this value.
    d.FirstOption = -1;
    d.OptionTotal = 0;
    // 0 is the state before the data files are looked at. 1 would mark the group's file as
    // missing, and 2 or more is the number of numbered copies.
    d.GroupFileCount = 0;
    return true;
}

}  // namespace

bool LoadCtrlData(CardData& c, std::string_view fileCode)
{
    c.FieldMapCount = 0;
    c.FieldMapNames.clear();
    // The presence of the key is what counts here; its value is not looked at.
    const bool fiscal = ctrlValue(fileCode, "Fiscal").has_value();
    auto numHit = ctrlValue(fileCode, "num");
    const std::int32_t num = numHit ? countValue(numHit->value, "num") : 0;
    c.FieldCount = num;
    if (num == 0)
        return true;
    c.FieldTable.assign(std::size_t(num), FieldDef{});
    c.LoadedFieldNames.assign(std::size_t(num), std::string());
    std::int32_t j = 0;
    for (std::int32_t i = 1; i <= num; ++i) {
        // The lines are taken from the file that gave num, so that a count from one definition
        // file is not combined with lines of another.
        auto line = iniValue(numHit->file, fileCode, "key" + std::to_string(i));
        if (!line)
            continue;
        FieldDef d;
        if (!parseFieldLine(*line, fiscal, d)) {
            c.FieldCount = j;  // later walks must not meet empty entries
            definitionError(12, j + 1, false);
            return false;
        }
        c.FieldTable[std::size_t(j)] = d;
        // Keeps the name as defined, since ApplyPgmTexts may later replace the one in the field
        // table.
        c.LoadedFieldNames[std::size_t(j)] = d.Name;
        AddFieldMapName(c, d.ColumnName);
        ++j;
    }
    // Absent keys leave no gaps: with num = 5 and key3 missing, four fields stand at 0 to 3 and
    // the count becomes 4. An index in the table is therefore not the key number minus one.
    c.FieldCount = j;
    c.FieldTable.resize(std::size_t(j));
    c.LoadedFieldNames.resize(std::size_t(j));
    return true;
}

namespace {

// The names of the definition files there are (all names looked for when
// there is none), for a message that says where "num" was looked for.
std::string definitionFileNames(const std::vector<std::string>& files)
{
    std::string found, looked;
    for (const std::string& f : files) {
        // For a name without a folder find_last_of gives npos, and npos + 1 wraps to 0, so the
        // whole name is kept.
        const std::string name = f.substr(f.find_last_of("\\/") + 1);
        looked += (looked.empty() ? "" : ", ") + name;
        if (plat::exists(f) && !plat::isFolder(f))
            found += (found.empty() ? "" : ", ") + name;
    }
    return found.empty() ? looked : found;
}

// A count as the definitions write one: a number, not below the least
// count the file allows.
bool countGiven(std::string_view v, std::int32_t least)
{
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
    // One sign is allowed, and a digit must follow: " +5" passes this test, "-" and "abc" do not.
    // Without it a text that converts to 0 would pass where the least count is 0.
    const std::size_t digit = !v.empty() && (v.front() == '-' || v.front() == '+') ? 1 : 0;
    if (digit >= v.size() || v[digit] < '0' || v[digit] > '9')
        return false;
    return intValue(v) >= least;
}

bool numDefined(const std::vector<std::string>& files, std::string_view section, std::int32_t textNo,
                bool titleFromMessages, std::int32_t least)
{
    // With no files to search there is nothing to hold against the card, so it passes without a
    // message.
    if (files.empty())
        return true;
    // A count that is no number, or below what the file allows, defines a
    // card as little as a missing one does.
    if (auto hit = findNumbered(files, section, "num"); hit && countGiven(hit->value, least))
        return true;
    logLine("no definition file gives a count (num) for [" + std::string(section) + "]");
    ui::msgBox(GetMessageText(0, textNo) + "\r\n" + " " + definitionFileNames(files), ui::vbOKOnly,
               GetMessageText(titleFromMessages ? 0 : 1, 11));
    return false;
}

}  // namespace

bool CtrlDataDefined(std::string_view fileCode)
{
    // a card without fields holds no data
    return numDefined(definitionFiles(DefSet::Ctrldata), fileCode, 12, false, 1);
}

// The list has the form "A,B,", each name followed by a comma. Whole items are compared, so "Func"
// is not taken for present because "FuncText," is. List and count must grow together, as
// InitFieldMap sizes its rows by the count.
void AddFieldMapName(CardData& c, std::string_view name)
{
    std::size_t from = 0;
    while (from < c.FieldMapNames.size()) {
        std::size_t comma = c.FieldMapNames.find(',', from);
        if (std::string_view(c.FieldMapNames).substr(from, comma - from) == name)
            return;
        from = comma + 1;
    }
    c.FieldMapNames += std::string(name) + ",";
    ++c.FieldMapCount;
}

// Makes one row for each group, in the order in which the fields first named them. The other
// members of a row start over, so GetFieldColumn gives useful results only once LastColumn has
// been filled in again.
void InitFieldMap(CardData& c)
{
    c.FieldMap.assign(std::size_t(c.FieldMapCount), FieldMapRow{});
    std::size_t from = 0;
    for (std::int32_t k = 0; k < c.FieldMapCount && from < c.FieldMapNames.size(); ++k) {
        std::size_t comma = c.FieldMapNames.find(',', from);
        c.FieldMap[std::size_t(k)].Name = c.FieldMapNames.substr(from, comma - from);
        from = comma + 1;
    }
}

std::int32_t GetFieldMapCount(const CardData& c) { return c.FieldMapCount; }

// The first field of that name wins, and -1 means none. The loop heeds both the count and the
// table's size, so a count larger than the table cannot lead past its end.
std::int32_t FindFieldIndex(const CardData& c, std::string_view name)
{
    for (std::int32_t i = 0; i < c.FieldCount && i < std::int32_t(c.FieldTable.size()); ++i)
        if (c.FieldTable[std::size_t(i)].Name == name)
            return i;
    return -1;
}

// The groups lie side by side in the record table, so a group starts after the last column of the
// one before it: if that is 12, column 3 of the next group is 15. The column is not checked
// against the group's own width.
std::int32_t GetFieldColumn(const CardData& c, std::string_view groupName, std::int32_t column)
{
    for (std::size_t k = 0; k < c.FieldMap.size(); ++k)
        if (c.FieldMap[k].Name == groupName)
            return (k == 0 ? 0 : c.FieldMap[k - 1].LastColumn) + column;
    return -1;
}

// In mode 2 the name is a group's and its first field decides; in mode 1 it is a field's. A name
// not found, and any other mode, counts as available.
bool IsFieldDataAvailable(const CardData& c, std::string_view name, std::int32_t mode)
{
    if (mode == 2) {
        // the group's file is not marked missing
        for (std::int32_t i = 0; i < c.FieldCount && i < std::int32_t(c.FieldTable.size()); ++i)
            if (c.FieldTable[std::size_t(i)].ColumnName == name)
                return c.FieldTable[std::size_t(i)].GroupFileCount != 1;
        return true;
    }
    const std::int32_t idx = mode == 1 ? FindFieldIndex(c, name) : -1;
    if (idx < 0)
        return true;
    return c.FieldTable[std::size_t(idx)].GroupFileCount != 1;
}

// Mode 1 saves the current field names, any other mode puts them back and empties the list. The
// calls belong in pairs, with no reload between them, as names are put back by position; a second
// restore changes nothing.
void BuildFieldNameList(CardData& c, std::int32_t mode)
{
    if (mode == 1) {
        c.FieldNameList.clear();
        for (std::int32_t i = 0; i < c.FieldCount && i < std::int32_t(c.FieldTable.size()); ++i)
            c.FieldNameList.push_back(c.FieldTable[std::size_t(i)].Name);
        return;
    }
    for (std::size_t i = 0; i < c.FieldNameList.size() && i < c.FieldTable.size(); ++i)
        c.FieldTable[i].Name = c.FieldNameList[i];
    c.FieldNameList.clear();
}

// The offset is added when "List" stands anywhere in the card name, in this spelling, and on top
// of the default kind too when the section has no ReadWrite.
std::int32_t GetCtrlReadWrite(std::string_view fileCode, std::string_view cardName)
{
    auto v = ctrlValue(fileCode, "ReadWrite");
    std::int32_t kind = v ? roundToInt(numericValue(v->value)) : kTableKind;
    if (cardName.find("List") != std::string_view::npos)
        kind += kListCardOffset;
    return kind;
}

// The block as it is used in file names: "3" becomes "03", "12" stays, and without the key it is
// "01". GetCtrlBlockNumber reads the same key as a number, so its default of 1 must agree with
// this one.
std::string GetCtrlBlock(std::string_view section)
{
    auto v = ctrlValue(section, "block");
    if (!v)
        return "01";
    return v->value.size() == 1 ? "0" + v->value : v->value;
}

std::int32_t GetCtrlBlockNumber(std::string_view section)
{
    auto v = ctrlValue(section, "block");
    return v ? roundToInt(numericValue(v->value)) : 1;
}

// Only the exact value "File" gives false; a missing key counts as not being a file.
bool IsCtrlModeNotFile(std::string_view section)
{
    auto v = ctrlValue(section, "Mode");
    return !(v && v->value == "File");
}

bool IsPluCodeCheckOn(std::string_view section)
{
    auto v = ctrlValue(section, "PLUCodeCheck");
    return v && v->value == "ON";
}

bool IsHourMinuteField(std::string_view section, std::string_view fieldName)
{
    auto v = ctrlValue(section, "HourMinute");
    if (!v)
        return false;
    // The loop ends inside its body so that the last item, which has no comma after it, is
    // compared as well. Whole items are compared: "Start" does not match "StartTime".
    for (std::size_t from = 0;;) {
        const std::size_t c = v->value.find(',', from);
        if (std::string_view(v->value).substr(from, c == std::string::npos ? std::string::npos : c - from) == fieldName)
            return true;
        if (c == std::string::npos)
            return false;
        from = c + 1;
    }
}

// When the key is missing, number keeps the caller's value.
bool GetStackRangeType(std::string_view key, std::int32_t& number)
{
    auto v = ctrlValue("Stack_Range Type", key);
    if (!v)
        return false;
    number = roundToInt(numericValue(v->value));
    return true;
}

// The codes are read and then rewritten in place. The type comes back so that the caller can tell
// the cases apart; "FF" means that the key is missing and both codes are untouched.
std::string GetStackRangeDefs(std::string_view key, std::int32_t width, std::string& fromCode, std::string& toCode)
{
    auto v = ctrlValue("Stack_Range Type", key);
    if (!v)
        return "FF";
    std::string type = v->value, len1, len2;
    // "02,3,2" gives type "02" and the lengths "3" and "2". A value without commas is the type
    // alone, and both lengths stay empty.
    if (std::size_t c1 = v->value.find(','); c1 != std::string::npos) {
        type = v->value.substr(0, c1);
        std::size_t c2 = v->value.find(',', c1 + 1);
        len1 = v->value.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1);
        if (c2 != std::string::npos)
            len2 = v->value.substr(c2 + 1);
    }
    const std::int32_t w = std::max(0, width);
    // A length is held between 0 and the width, because w - len below becomes a string size and a
    // negative one would turn into a huge number.
    auto length = [&](const std::string& t) { return std::clamp(roundToInt(numericValue(t)), 0, w); };
    auto built = [&](const std::string& code) {
        std::string s = code.substr(0, std::size_t(w));
        std::replace(s.begin(), s.end(), 'F', '0');
        return s;
    };
    // Moves the last len characters to the front and fills up with zeros: at width 4 and length 2,
    // "12F4" first becomes "1204" and then "0400". The result has the full width when the code has
    // at least len characters.
    auto lastThenZeros = [&](const std::string& code, std::int32_t len) {
        std::string b = built(code);
        std::string tail = b.size() > std::size_t(len) ? b.substr(b.size() - std::size_t(len)) : b;
        return tail + std::string(std::size_t(w - len), '0');
    };
    const std::string allF(std::size_t(w), 'F');
    if (type == "00") {
        fromCode = toCode = allF;
    } else if (type == "01") {
        // Type 01 has no start of its own: the start becomes all F and only the end code is built,
        // with the second length.
        fromCode = allF;
        toCode = lastThenZeros(toCode, length(len2));
    } else if (type == "02" || type == "03") {
        fromCode = lastThenZeros(fromCode, length(len1));
        toCode = lastThenZeros(toCode, length(len2));
    } else {
        // A type not known here clears both codes, so that the caller does not go on with its
        // unconverted input.
        fromCode.clear();
        toCode.clear();
    }
    return type;
}

namespace {

std::vector<std::string> csvItems(std::string_view text)
{
    std::vector<std::string> out;
    // The position is 1-based and SplitCsvLine moves it on. An empty text never enters the loop
    // and gives no items, which is why callers check the size before they index.
    std::int32_t pos = 1;
    while (pos > 0 && pos <= std::int32_t(text.size())) {
        std::string field;
        SplitCsvLine(text, pos, field);
        out.push_back(field);
    }
    return out;
}

}  // namespace

// PM lists the page letters, and each letter has a line of its own: "A,B" leads to PM-A and PM-B,
// each with text, minimum and maximum. Without a PM key the list gets one default page.
void LoadCtrlDataPages(CardData& c)
{
    c.PageLimitList.clear();
    auto pm = ctrlValue(c.CurrentFileCode, "PM", kIniBufLong);
    if (!pm) {
        c.PageLimitList.push_back(PageLimit{});
        return;
    }
    for (const std::string& letter : csvItems(pm->value)) {
        PageLimit p;
        p.Letter = letter;
        if (auto v = ctrlValue(c.CurrentFileCode, "PM-" + letter, kIniBufLong)) {
            auto items = csvItems(v->value);
            if (!items.empty())
                p.Text = items[0];
            if (items.size() > 1)
                p.Minimum = numericValue(items[1]);
            if (items.size() > 2)
                p.Maximum = numericValue(items[2]);
        }
        // The page is added even when its PM- line is missing or short, and then keeps the
        // defaults for what was not given.
        c.PageLimitList.push_back(p);
    }
}

// ------------------------------------------------------------ display definitions

namespace {

std::vector<std::string> displayFiles(std::int32_t dispMode)
{
    if (dispMode == kDispModeService)
        return definitionFiles(DefSet::DispSrv);
    if (dispMode == kDispModeProgram)
        return definitionFiles(DefSet::DispPgm);
    return {};
}

// Looks in the program family whatever the card's display mode is, so the switches below do not
// change in service mode.
std::optional<NumberedHit> cardSwitch(std::string_view card, std::string_view key)
{
    return findNumbered(DefSet::DispPgm, card, key);
}

// Items 0 and 3 are texts, the other seven must be 16-bit numbers. Nothing is written to d until
// all of them have passed, so a refused line leaves it as it was.
bool parseDisplayLine(std::string_view line, DisplayItem& d)
{
    auto f = splitFields(line, 9);
    if (!f)
        return false;
    const std::vector<std::string>& v = *f;
    std::int32_t n[9] = {};
    for (std::size_t k : {1u, 2u, 4u, 5u, 6u, 7u, 8u}) {
        auto x = int16Of(v[k]);
        if (!x)
            return false;
        n[k] = *x;
    }
    d.FieldName = v[0];
    d.KeyFlag = n[1];
    d.CaptionSide = n[2];
    d.Kind = v[3];
    d.CellColumn = n[4];
    d.CellRow = n[5];
    d.SpaceAbove = n[6];
    d.SpaceLeft = n[7];
    d.WidthChars = n[8];
    d.ControlIndex = -1;
    return true;
}

}  // namespace

bool LoadDispDefs(CardData& c, std::string_view cardName)
{
    c.LayoutMax1 = 0;
    c.LayoutMax2 = 0;
    auto numHit = findNumbered(displayFiles(c.DispMode), cardName, "num");
    const std::int32_t count = numHit ? countValue(numHit->value, "num") : 0;
    c.DisplayItemCount = count;
    c.DisplayItems.clear();
    if (count == 0)
        return true;
    c.DisplayItems.assign(std::size_t(count), DisplayItem{});
    std::int32_t j = 0;
    for (std::int32_t i = 1; i <= count; ++i) {
        auto line = iniValue(numHit->file, cardName, "key" + std::to_string(i));
        if (!line)
            continue;
        DisplayItem d;
        if (!parseDisplayLine(*line, d)) {
            // On a bad line the items read so far stay, with count and size in agreement, so later
            // loops over the items remain within the list.
            c.DisplayItemCount = j;
            c.DisplayItems.resize(std::size_t(j));
            definitionError(13, j + 1, true);
            return false;
        }
        c.LayoutMax1 = std::max(c.LayoutMax1, d.CellColumn);
        c.LayoutMax2 = std::max(c.LayoutMax2, d.CellRow);
        // The link is made by the name as defined, so it must happen before ApplyPgmTexts changes
        // names. Items that name no field, such as captions, get -1.
        d.FieldIndex = FindFieldIndex(c, d.FieldName);
        c.DisplayItems[std::size_t(j++)] = d;
    }
    c.DisplayItemCount = j;
    c.DisplayItems.resize(std::size_t(j));
    return true;
}

bool DispDefsDefined(const CardData& c, std::string_view cardName)
{
    // Only the program family: the service family defines no card of this
    // model, and its print run goes through the cards without their items.
    if (c.DispMode != kDispModeProgram)
        return true;
    // 0: a card without items, its buttons alone
    return numDefined(displayFiles(kDispModeProgram), cardName, 13, true, 0);
}

// Goes through the lines as LoadDispDefs does but parses into a scratch item, so the card is not
// changed. It asks for a count above 0, whereas DispDefsDefined accepts 0.
bool DispDefsUsable(const CardData& c, std::string_view cardName)
{
    if (c.DispMode != kDispModeProgram)
        return true;  // as DispDefsDefined: the service family is not checked
    const std::vector<std::string> files = displayFiles(kDispModeProgram);
    auto numHit = findNumbered(files, cardName, "num");
    const std::int32_t count = numHit ? countValue(numHit->value, "num") : 0;
    bool usable = count > 0;
    for (std::int32_t i = 1; usable && i <= count; ++i) {
        auto line = iniValue(numHit->file, cardName, "key" + std::to_string(i));
        DisplayItem d;
        // An absent line is passed over, just as the load skips it; only a line that is there and
        // does not parse makes the card unusable.
        usable = !line || parseDisplayLine(*line, d);
    }
    if (usable)
        return true;
    logLine("no usable display definition for [" + std::string(cardName) + "]");
    ui::msgBox(GetMessageText(0, 13) + "\r\n" + definitionFileNames(files), ui::vbOKOnly,
               trimBlanks(GetMessageText(0, 11)));
    return false;
}

namespace {

// For these kinds the item's name is itself the text shown, so a new text replaces it without
// touching a field.
bool ownCaptionKind(std::string_view kind)
{
    return kind == "Title" || kind == "Line" || kind == "Combo" || kind == "Label";
}

}  // namespace

// Plain keys give texts to display items, keys with a star to options. An entry with an empty text
// is skipped and leaves the defined wording in place.
void ApplyPgmTexts(CardData& c)
{
    std::size_t nextOption = 0;
    for (std::int32_t e = 0; e < c.PgmTextCount && e < std::int32_t(c.PgmTextTable.size()); ++e) {
        const PgmTextEntry& t = c.PgmTextTable[std::size_t(e)];
        if (t.Text.empty())
            continue;
        if (!startsWith(t.Key, "*")) {
            // "key7" gives 7, which is item 6 of the list. The min keeps substr from throwing on a
            // key shorter than three characters.
            const std::int32_t n = intValue(std::string_view(t.Key).substr(std::min<std::size_t>(3, t.Key.size())));
            if (n < 1 || n > c.DisplayItemCount)
                continue;
            DisplayItem& item = c.DisplayItems[std::size_t(n - 1)];
            if (ownCaptionKind(item.Kind)) {
                item.FieldName = t.Text;
                continue;
            }
            // The field must be found by its old name before either name changes. Field and item
            // then get the same text, because later lookups still go from one to the other by
            // name.
            const std::int32_t f = FindFieldIndex(c, item.FieldName);
            if (f < 0)
                continue;
            c.FieldTable[std::size_t(f)].Name = t.Text;
            item.FieldName = t.Text;
        } else if (c.BitTableFound) {
            // With a narrowed option range the number in the key is not used: each text that is
            // not empty goes to the next option in list order.
            if (nextOption < c.OptionList.size() && std::int32_t(nextOption) < c.OptionCount)
                c.OptionList[nextOption].Caption = t.Text;
            ++nextOption;
        } else {
            // Otherwise the number picks the option: "*key3" loses its first four characters and
            // names entry 2 of the list.
            const std::int32_t m = intValue(std::string_view(t.Key).substr(std::min<std::size_t>(4, t.Key.size())));
            if (m >= 1 && m <= c.OptionCount && std::size_t(m) <= c.OptionList.size())
                c.OptionList[std::size_t(m - 1)].Caption = t.Text;
        }
    }
}

std::int32_t FindDisplayItemIndex(const CardData& c, std::string_view name)
{
    for (std::int32_t i = 0; i < c.DisplayItemCount && i < std::int32_t(c.DisplayItems.size()); ++i)
        if (c.DisplayItems[std::size_t(i)].FieldName == name)
            return i;
    return -1;
}

std::int32_t FindKeyDisplayItem(const CardData& c)
{
    for (std::int32_t i = 0; i < c.DisplayItemCount && i < std::int32_t(c.DisplayItems.size()); ++i)
        if (c.DisplayItems[std::size_t(i)].KeyFlag == 1)
            return i;
    return -1;
}

// A name ending in "Label" is answered for the field before that ending. Other names go through
// their display item if they have one, else straight to the field; whatever leads to no field
// counts as available.
bool IsControlFieldAvailable(const CardData& c, std::string_view name)
{
    auto fieldHasData = [&](std::int32_t f) { return f < 0 || c.FieldTable[std::size_t(f)].GroupFileCount != 1; };
    constexpr std::string_view kLabel = "Label";
    // The size must be larger, not equal, so that a control named just "Label" is not cut down to
    // an empty name.
    if (name.size() > kLabel.size() && name.substr(name.size() - kLabel.size()) == kLabel)
        return fieldHasData(FindFieldIndex(c, name.substr(0, name.size() - kLabel.size())));
    const std::int32_t k = FindDisplayItemIndex(c, name);
    if (k < 0)
        return fieldHasData(FindFieldIndex(c, name));
    const DisplayItem& item = c.DisplayItems[std::size_t(k)];
    if (item.Kind == "Title" || item.Kind == "Line" || item.Kind == "Combo")
        return true;
    if (item.Kind != "Label")
        return fieldHasData(FindFieldIndex(c, name));
    for (std::int32_t i = 1; i < c.DisplayItemCount; ++i) {
        const DisplayItem& n = c.DisplayItems[std::size_t(i)];
        // A label depends on its neighbour: at column 2, row 5 it follows an item at column 3 of
        // the same row or at row 6 of the same column. The first such item in list order decides.
        const bool right = n.CellColumn == item.CellColumn + 1 && n.CellRow == item.CellRow;
        const bool below = n.CellColumn == item.CellColumn && n.CellRow == item.CellRow + 1;
        if (right || below)
            return fieldHasData(FindFieldIndex(c, n.FieldName));
    }
    return true;
}

std::int32_t IsApplyOn()
{
    auto v = cardSwitch(globals().CurrentCardName, "Apply");
    // On unless the value is "off" in any letter case; IsCreateDeleteOn has the opposite default
    // and is off unless the value is "on".
    return v && lowerAscii(v->value) == "off" ? 0 : 1;
}

std::int32_t IsCreateDeleteOn()
{
    auto v = cardSwitch(globals().CurrentCardName, "Create/Delete");
    return v && lowerAscii(v->value) == "on" ? 1 : 0;
}

std::string GetDelReference()
{
    auto v = cardSwitch(globals().CurrentCardName, "DelReferance");
    // A missing key is reported as the text "NULL", so the caller must compare with that and not
    // with an empty string.
    return v ? v->value : std::string("NULL");
}

// A card whose Mode is not File passes at once. Otherwise LabelKey reads "file,key", and the
// answer is true when a line of that data file starts with the key as its whole first item. A
// missing entry, comma or file gives false.
bool IsLabelKeyPresent(const CardData& c, std::string_view cardName)
{
    if (IsCtrlModeNotFile(c.CurrentFileCode))
        return true;
    auto v = cardSwitch(cardName, "LabelKey");
    if (!v)
        return false;
    const std::size_t comma = v->value.find(',');
    if (comma == std::string::npos)
        return false;
    // workPath gives an empty path for a name that is not a plain file name, and the test below
    // turns that into false.
    const std::string path = workPath(v->value.substr(0, comma) + globals().PcDataExt);
    const std::string key = v->value.substr(comma + 1);
    if (path.empty() || !plat::exists(path))
        return false;
    auto bytes = plat::readFile(path);
    if (!bytes)
        return false;
    for (const std::string& line : kv::splitLines(*bytes))
        if (std::string_view(line).substr(0, line.find(',')) == key)
            return true;
    return false;
}

bool LoadDisplaySettings(const CardData& c, std::string_view section, std::string_view key, std::int32_t& first,
                         std::int32_t& second)
{
    if (c.DispMode != kDispModeService && c.DispMode != kDispModeProgram)
        return false;
    const std::string family = c.DispMode == kDispModeService ? "DispSrv" : "DispPgm";
    // The plain file comes first in the list, then those numbered 1 to 3, for instance
    // DispPgm.ini, DispPgm1.ini and so on.
    std::vector<std::string> files{globals().IniDir + family + ".ini"};
    for (int n = 1; n <= 3; ++n)
        files.push_back(globals().IniDir + family + std::to_string(n) + ".ini");
    auto v = findNumbered(files, section, key, kIniBufLong);
    if (!v)
        return false;
    auto items = csvItems(v->value);
    // An item that is not there is given as 0. When the key itself is missing, first and second
    // are left alone.
    first = items.empty() ? 0 : intValue(items[0]);
    second = items.size() < 2 ? 0 : intValue(items[1]);
    return true;
}

// ------------------------------------------------------------ options and texts

bool LoadBitTable(CardData& c, std::string_view cardName)
{
    // What the first pass finds for one group. A plan is added for each group, even one without
    // options, so the second pass can use one index for the plans and the field map.
    struct Plan {
        std::optional<NumberedHit> file;
        std::int32_t first = 1, last = 0;
        bool narrowed = false;
    };
    std::vector<Plan> plans;
    std::int64_t total = 0;
    for (const FieldMapRow& g : c.FieldMap) {
        Plan p;
        p.file = findNumbered(DefSet::BitTbl, g.Name, "num");
        std::int32_t a = 0, b = 0;
        // An entry under the group's name in the card's display section narrows the range: "5,9"
        // takes key5 to key9 instead of key1 to the group's num.
        if (LoadDisplaySettings(c, cardName, g.Name, a, b)) {
            p.narrowed = true;
            p.first = a;
            p.last = b;
        } else {
            p.last = p.file ? countValue(p.file->value, "num") : 0;
        }
        // a damaged range must not make the list huge
        p.last = std::min(p.last, p.first + 32766);
        // A reversed range counts as 0 instead of lowering the sum, which is kept in 64 bits
        // because every group may add thousands.
        total += std::max(0, p.last - p.first + 1);
        plans.push_back(std::move(p));
    }
    c.OptionList.clear();
    c.OptionCount = 0;
    if (total == 0)
        return true;
    std::int32_t j = 0;
    for (std::size_t g = 0; g < plans.size(); ++g) {
        const Plan& p = plans[g];
        c.BitTableFound = p.narrowed;
        // Without a num there is no file to read from, so a narrowed range alone brings no
        // options.
        if (!p.file)
            continue;
        for (std::int32_t k = p.first; k <= p.last; ++k) {
            auto line = iniValue(p.file->file, c.FieldMap[g].Name, "key" + std::to_string(k));
            if (!line)
                continue;
            // Everything after the second comma is the caption, so a caption may contain commas.
            auto f = splitFields(*line, 3);
            if (!f) {
                logLine("option line without three fields skipped: [" + c.FieldMap[g].Name + "] key" +
                        std::to_string(k));
                continue;
            }
            OptionEntry e;
            e.ListNo = intValue((*f)[0]);
            e.Group = c.FieldMap[g].Name;
            e.ValueText = (*f)[1];
            e.Caption = (*f)[2];
            c.OptionList.push_back(std::move(e));
            ++j;
        }
    }
    c.OptionCount = j;
    return true;
}

// A quicksort by list number with its own stack instead of recursion. Entries of equal number may
// change places, which is why RefreshOptionList orders each run by value afterwards.
void SortOptionsByList(CardData& c, std::int32_t count)
{
    std::vector<OptionEntry>& list = c.OptionList;
    count = std::min<std::int32_t>(count, std::int32_t(list.size()));
    std::vector<std::pair<std::int32_t, std::int32_t>> pending;  // grows as needed
    // The stack holds inclusive ranges still to be sorted. A count of 0 puts in (0, -1), which the
    // low >= high test drops.
    pending.emplace_back(0, count - 1);
    while (!pending.empty()) {
        auto [low, high] = pending.back();
        pending.pop_back();
        if (low >= high)
            continue;
        // The last entry is the pivot. For 3, 1, 2 the pivot is 2: 3 and 1 change places, the
        // scans meet at index 1, and the swap after the loop puts the 2 there, giving 1, 2, 3.
        const std::int32_t pivot = list[std::size_t(high)].ListNo;
        std::int32_t l = low, r = high - 1;
        for (;;) {
            while (l < high && list[std::size_t(l)].ListNo < pivot)
                ++l;
            while (r > low && list[std::size_t(r)].ListNo > pivot)
                --r;
            if (l < r) {
                std::swap(list[std::size_t(l)], list[std::size_t(r)]);
                ++l;
                --r;
            } else {
                break;
            }
        }
        std::swap(list[std::size_t(l)], list[std::size_t(high)]);
        pending.emplace_back(low, l - 1);
        pending.emplace_back(l + 1, high);
    }
}

// Expects the list sorted by list number, since a run ends where that number changes. Each run is
// put in order and then attached to the field that its first entry's group and number name.
void RefreshOptionList(CardData& c, std::int32_t count)
{
    std::vector<OptionEntry>& list = c.OptionList;
    count = std::min<std::int32_t>(count, std::int32_t(list.size()));
    std::int32_t start = 0;
    while (start < count) {
        std::int32_t end = start + 1;
        while (end < count && list[std::size_t(end)].ListNo == list[std::size_t(start)].ListNo)
            ++end;
        for (std::int32_t i = start + 1; i < end; ++i)
            for (std::int32_t k = i; k > start && list[std::size_t(k - 1)].ValueText > list[std::size_t(k)].ValueText;
                 --k)
                std::swap(list[std::size_t(k - 1)], list[std::size_t(k)]);
        AttachFieldOptions(c, start, end - start, list[std::size_t(start)].Group, list[std::size_t(start)].ListNo);
        start = end;
    }
}

void AttachFieldOptions(CardData& c, std::int32_t first, std::int32_t total, std::string_view group,
                        std::int32_t listNo)
{
    for (FieldDef& f : c.FieldTable)
        if (f.ColumnName == group && f.Column == listNo) {
            // The first option is set once after each load of the fields, while the total is
            // renewed by every call. Only the first field that matches is served.
            if (f.FirstOption == -1)
                f.FirstOption = first;
            f.OptionTotal = total;
            return;
        }
}

std::string GetOptionCaption(const CardData& c, std::int32_t first, std::int32_t total, double number)
{
    // The values are compared as numbers, so an option written "01" is found for 1. A negative
    // start is raised to 0, and "NULL" is the answer when nothing matches.
    for (std::int32_t i = std::max(0, first); i < first + total && i < std::int32_t(c.OptionList.size()); ++i)
        if (numericValue(c.OptionList[std::size_t(i)].ValueText) == number)
            return c.OptionList[std::size_t(i)].Caption;
    return "NULL";
}

std::int32_t FindOptionIndex(const CardData& c, std::int32_t first, std::int32_t count, std::int32_t value)
{
    for (std::int32_t i = 0; i < count; ++i) {
        // The sum is formed in 64 bits because first plus i can pass the 32-bit limit. The result
        // is the place within the range, not in the list: with first 10, a hit at entry 12 returns
        // 2.
        const std::int64_t at = std::int64_t(first) + i;
        if (at < 0)
            continue;
        if (at >= std::int64_t(c.OptionList.size()))
            break;
        if (vb::val(c.OptionList[std::size_t(at)].ValueText) == double(value))
            return i;
    }
    return -1;
}

namespace {

std::vector<std::string> sectionKeys(const std::string& file, std::string_view section)
{
    std::string buf(kIniBufKeys, '\0');
    const std::string sec(section);
    // With a null key name the call returns all key names of the section, each ended by a null
    // character. The loop below cuts them apart and uses n, the length returned, as the limit.
    const std::uint32_t n =
        plat::GetPrivateProfileString(sec.c_str(), nullptr, "NULL", buf.data(), kIniBufKeys, file.c_str());
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from < n) {
        std::size_t end = buf.find('\0', from);
        if (end == std::string::npos || end > n)
            end = n;
        if (end > from)
            out.push_back(buf.substr(from, end - from));
        from = end + 1;
    }
    // "NULL" is the default text of the call, so a lone entry of that kind means that the section
    // has no keys and is not itself a key.
    if (out.size() == 1 && isMissing(out[0]))
        out.clear();
    return out;
}

std::string textFileOf(std::int32_t dispMode)
{
    if (dispMode == kDispModeService)
        return globals().IniDir + "SRV_Text.ini";
    if (dispMode == kDispModeNone)
        return mesTextPath();
    // The program family gets no path here because its texts may lie in several files, which
    // GetTextKeyList goes through itself.
    return {};
}

}  // namespace

std::int32_t GetTextKeyList(const CardData& c, std::string_view section, std::string& list)
{
    const std::int32_t mode = c.DispMode;
    std::vector<std::string> keys;
    if (mode == kDispModeService || mode == kDispModeNone) {
        keys = sectionKeys(textFileOf(mode), section);
    } else if (mode == kDispModeProgram) {
        // The first file with keys in this section supplies them all; keys of later files are not
        // added.
        for (const std::string& f : definitionFiles(DefSet::PgmText)) {
            keys = sectionKeys(f, section);
            if (!keys.empty())
                break;
        }
    }
    // list is left as it was when there are no keys, so a caller should go by the count or pass in
    // an empty string.
    if (keys.empty())
        return 0;
    std::string out;
    std::int32_t n = 0;
    for (const std::string& k : keys) {
        const std::string t = trimBlanks(k);
        // Only names that start with "key" or "*key" are taken, so other entries of the section do
        // not count as texts. The key goes into the list as it was read, followed by a comma.
        if (t.size() >= 3 && (startsWith(t, "key") || startsWith(t, "*key"))) {
            out += k + ",";
            ++n;
        }
    }
    list = out;
    return n;
}

void LoadPgmTextTable(CardData& c, std::string_view cardName)
{
    std::string list;
    c.PgmTextTable.clear();
    c.PgmTextCount = 0;
    if (c.DispMode != kDispModeService && c.DispMode != kDispModeProgram)
        return;
    const std::int32_t count = GetTextKeyList(c, cardName, list);
    std::vector<std::string> keys;
    std::size_t from = 0;
    while (from < list.size()) {
        std::size_t comma = list.find(',', from);
        keys.push_back(list.substr(from, comma - from));
        from = comma + 1;
    }
    std::string file;
    if (c.DispMode == kDispModeService) {
        file = textFileOf(kDispModeService);
    } else if (!keys.empty()) {
        // The first key tells which file to use, and all texts are then read from that one. For a
        // key it does not have, the text stays empty and ApplyPgmTexts passes over it.
        if (auto hit = findNumbered(DefSet::PgmText, cardName, keys[0]))
            file = hit->file;
    }
    c.PgmTextCount = count;
    for (std::int32_t i = 0; i < count && std::size_t(i) < keys.size(); ++i) {
        PgmTextEntry e;
        e.Key = keys[std::size_t(i)];
        if (!file.empty())
            e.Text = iniValue(file, cardName, e.Key).value_or(std::string());
        c.PgmTextTable.push_back(std::move(e));
    }
}

std::int32_t LoadMesTextLabels(CardData& c, std::string_view section)
{
    // The labels go into the column just after the record's own, so the table must have been
    // created with room for it; otherwise set logs and drops every label.
    const std::int32_t col = c.RecordColumnCount + 1;
    for (std::int32_t i = 1; i <= c.RecordData.lastRow(); ++i) {
        const std::string first = c.RecordData.trimmed(1, i);
        if (first == "NULL") {
            c.RecordData.set(col, i, "NULL");
            // Row i holds the "NULL" that ends the records, so there is one record fewer: an end
            // mark in row 6 means 5. The mark has been copied to the new column, which therefore
            // ends in the same row.
            UpdateRecordCount(c, i - 1);
            return col;
        }
        c.RecordData.set(col, i, GetMesText(section, first));
    }
    return col;
}

std::int32_t LoadMesTextKeys(CardData& c, std::string_view section)
{
    const std::int32_t col = c.RecordColumnCount + 1;
    std::string list;
    const std::int32_t saved = c.DispMode;
    // GetTextKeyList chooses its file by the display mode, so the mode is switched for this one
    // call and put back right after it.
    c.DispMode = kDispModeNone;
    const std::int32_t count = GetTextKeyList(c, section, list);
    c.DispMode = saved;
    std::int32_t i = 1;
    // Stops before the last row so that the end mark still has one: with 12 keys and a last row of
    // 10, rows 1 to 9 are filled, "NULL" goes into row 10 and the count becomes 9.
    for (; i <= count && i < c.RecordData.lastRow(); ++i)
        c.RecordData.set(col, i, GetMesText(section, "key" + std::to_string(i)));
    c.RecordData.set(col, i, "NULL");
    UpdateRecordCount(c, i - 1);
    return col;
}

// ------------------------------------------------------------ font and grid

bool GetFontMetrics(CardData& c, FontWindow& window)
{
    auto attempt = [&]() {
        double size = 0;
        if (!window.setFontSize(globals().CardFontSize) || !window.setFontStyle(true, false) || !window.fontSize(size))
            return false;
        // The size is read back because the window may settle on another one than was asked for,
        // and the setting follows what it really uses.
        globals().CardFontSize = roundToInt(size);
        return true;
    };
    if (!attempt()) {
        // One more try with a different font. If that fails too, the card keeps its former
        // character sizes and the caller gets false.
        if (!window.setFontName("MS Serif") || !attempt())
            return false;
    }
    std::int32_t h = 0, w = 0;
    if (!window.textMetrics(h, w))
        return false;
    // A text height of 16 gives 16 * 20 + 25 = 345, and a width of 8 gives 160. Both are stored
    // only when the metrics could be read.
    c.CharHeight = h * 20 + 25;
    c.CharWidth = w * 20;
    return true;
}

void InitGridCellInfo(CardData& c, std::int32_t count)
{
    // Drops all earlier entries. A new entry has grid number 0, which AddGridCellName takes as
    // free, so real grids need numbers other than 0.
    c.GridCellInfo.assign(std::size_t(std::max(0, count)), GridCellEntry{});
}

void AddGridCellName(CardData& c, std::int32_t gridNo, std::string_view name)
{
    std::vector<GridCellEntry>& info = c.GridCellInfo;
    for (GridCellEntry& e : info)
        if (e.GridNo == gridNo) {
            // Later names of the same grid are joined with commas, as in "A,B"; only the name that
            // opened the entry goes into its "Grid" name.
            if (!e.GridNames.empty())
                e.GridNames += ",";
            e.GridNames += name;
            return;
        }
    // The last entry is never handed out: four entries hold three grids, and the last keeps number
    // 0. When no other entry is free, the name is dropped without a message.
    for (std::size_t i = 0; i + 1 < info.size(); ++i)
        if (info[i].GridNo == 0) {
            info[i] = GridCellEntry{gridNo, "Grid" + std::string(name), std::string(name)};
            return;
        }
}

void SetGridColumns(CardData& c, GridColumns& grid)
{
    std::vector<std::int32_t>& w = c.GridColumnWidths;
    const std::int32_t cols = std::max(0, grid.cols());
    // There is one entry more than there are columns, and it stays 0. A negative column count is
    // treated as none.
    w.assign(std::size_t(cols) + 1, 0);
    // The grid is left on row 0 afterwards, so a caller that needs another current row must set it
    // again.
    grid.setRow(0);
    for (std::int32_t i = 0; i < cols; ++i)
        w[std::size_t(i)] = grid.colWidth(i);
}

}  // namespace kavora
