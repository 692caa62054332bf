// Paged files: a window of a large data file in the table, the code list of
// its records, and the check that a file holds whole records.
#include <algorithm>
#include <cmath>

#include "internal.h"
#include "kavora/cardlist.h"
#include "kavora/codetable.h"
#include "kavora/filelist.h"
#include "kavora/kavoraini.h"
#include "kavora/linking.h"
#include "kavora/mssage.h"
#include "kavora/reset.h"
#include "msgbox/msgbox.h"
#include "plat/fs.h"
#include "plat/posfile.h"
#include "record_store.h"

namespace kavora {

using namespace detail;

// ------------------------------------------------------------ paged files

namespace {

// One of the two paged sets of a card: the PLU set or the record set.
struct PageSet {
    // The members below are references into this card, so helpers that take a const PageSet still
    // change the card's counters, and a PageSet must not outlive its card.
    CardData& card;
    bool plu;
    std::int32_t& recordNo;
    // Rows now in the window, not a file position: endPage sets it to the rows loaded, and
    // scrolling takes recordNo plus this as the next record below.
    std::int32_t& offset;
    // First record of the window before a scroll step. It stays fixed while the groups scroll one
    // after another, because recordNo already moves with the first group.
    std::int32_t& scrollBase;
};

PageSet pluSet(CardData& c) { return {c, true, c.PluRecordNo, c.PluRecordOffset, c.PluScrollBase}; }

PageSet recordSet(CardData& c) { return {c, false, c.RecordNo, c.RecordOffset, c.RecScrollBase}; }

// Both counts come back as double, so callers compare them the same way whichever set they work
// on.
double setCount(const PageSet& s) { return s.plu ? s.card.PluRecordCount : double(s.card.RecordFileCount); }

void setSetCount(const PageSet& s, std::int32_t n)
{
    CardData& c = s.card;
    if (s.plu)
        c.PluRecordCount = n;
    else
        c.RecordFileCount = n;
}

// Stores the text before the record's first comma as its entry in the set's code list. Codes are
// cut or padded with blanks to a fixed width, 4 characters for the PLU set and 12 for the record
// set; a record outside the list is skipped.
void putCode(const PageSet& s, std::int32_t record, std::string_view rec)
{
    CardData& c = s.card;
    std::string_view code = rec.substr(0, rec.find(','));
    if (s.plu) {
        std::int32_t slot = 0, block = 0;
        RecordToPageRow(record, slot, block);
        // Blocks and slots both count from 1 here: record 1 is block 1, slot 1 and lands at byte
        // (kBlockSlots + 1) * 4. pluCode computes the same offset, so the two must change
        // together.
        const std::size_t at = (std::size_t(block) * kBlockSlots + std::size_t(slot)) * 4;
        std::vector<char>& list = c.PluCodeList;
        if (block >= 0 && slot >= 0 && at + 4 <= list.size())
            for (std::size_t k = 0; k < 4; ++k)
                list[at + k] = k < code.size() ? code[k] : ' ';
    } else if (record >= 0 && record < std::int32_t(c.RecordCodeList.size())) {
        // The list is indexed by the record number itself, so entry 0 stays as the blank the mode
        // 0 load put there.
        std::string s(code.substr(0, 12));
        s.resize(12, ' ');
        c.RecordCodeList[std::size_t(record)] = s;
    }
}

// The group's file, checked to hold whole records of length L.
struct OpenedGroup {
    std::optional<plat::PosFile> file;
    // When set, file is empty and must not be dereferenced; callers test this first.
    bool missing = false;
    bool refused = false;
};

}  // namespace

namespace detail {

// Whole records of L bytes, the last one possibly lacking its CR LF (and
// then only that: a file ending in CR LF must be whole records).
bool lengthFits(std::uint64_t length, std::uint64_t L, bool endsWithLineEnd)
{
    if (L == 0)
        return length == 0;
    // With L = 10, 30 bytes fit (rest 0), and 28 bytes fit (rest 8) if they do not end in CR LF.
    // 28 bytes that do end in CR LF are refused, since the last record is then really short.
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
    // A CR as the very last byte fails as well, because no LF can be seen after it.
    return head[end] == '\r' && end + 1 < head.size() && head[end + 1] == '\n';
}

bool endsInCrLf(std::string_view rec) { return rec.size() >= 2 && rec.substr(rec.size() - 2) == "\r\n"; }

bool endsWithLineEnd(const plat::PosFile& f)
{
    // Too short to hold a line end; this also keeps the subtraction below from wrapping around. A
    // failed read counts as no line end too.
    if (f.length() < 2)
        return false;
    auto tail = f.readAt(f.length() - 2, 2);
    return tail && *tail == "\r\n";
}

}  // namespace detail

namespace {

// Opens the group's data file for reading. Each way to fail ends in missing, which the callers
// turn into MarkGroupFileMissing instead of a failed load.
OpenedGroup openGroup(CardData& c, std::string_view name)
{
    OpenedGroup g;
    std::string path;
    if (dataFileUnreadable(c, name)) {
        g.missing = true;
        return g;
    }
    if (!OpenBinaryDataFile(c, name, path)) {
        g.missing = true;
        return g;
    }
    auto f = plat::PosFile::openRead(path);
    if (!f) {
        // Not a file that can be read (a FIFO or a device under its name): as missing.
        logLine("data file could not be opened: " + path);
        if (c.FieldMapCount == 1)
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
    // An empty string means no such record. Record numbers start at 1, so 0 or less would give an
    // offset before the file.
    if (r < 1 || L == 0)
        return {};
    // With L = 20, record 3 is read from byte 40.
    auto rec = f.readAt(std::uint64_t(r - 1) * L, std::size_t(L));
    if (!rec || rec->empty())
        return {};
    // Two bytes short can be the last record without its CR LF. Any other short read is dropped
    // below rather than passed on as a damaged record.
    if (rec->size() == L - 2)
        *rec += "\r\n";
    return rec->size() == L ? *rec : std::string();
}

// Ends a page load of `rows` records from `first`: widens `columns` to the
// group's defined fields, marks the row after the page and keeps the position.
std::int32_t endPage(const PageSet& s, std::string_view name, std::int32_t& columns, std::int32_t rows,
                     std::int32_t first)
{
    // RecordColumnCount is still the last column of the group before this one, so the return value
    // is this group's own last column, which loadPaged takes as the base of the next group.
    CardData& c = s.card;
    std::int32_t defs = 0;
    FindColumnFields(c, name, defs);
    columns = std::max(columns, defs);
    // The terminator goes into the group's first column, one row below the data; this is why the
    // table is created with one row more than kTableRecords.
    c.RecordData.set(c.RecordColumnCount + 1, rows + 1, "NULL");
    UpdateRecordCount(c, rows);
    // Scrolling and the window writers work out file positions from these two values, so they must
    // describe the rows just put in the table.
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
    // The process's write count at the time of the walk. Any later local write makes the copy
    // unusable, whichever file it went to.
    std::uint64_t writes = 0, recordLength = 0;
    std::int32_t records = 0;
    std::vector<char> pluCodes;
    std::vector<std::string> recordCodes;
};

// One copy per set, index 0 for the record set and 1 for the PLU set, so loading one set does not
// push out the other's list.
CodeListCopy (&codeListCopies())[2]
{
    static CodeListCopy copies[2];
    return copies;
}

CodeListCopy& codeListCopy(const PageSet& s) { return codeListCopies()[s.plu ? 1 : 0]; }

[[maybe_unused]] const bool kCodeListReset = addProcessReset(ResetStage::Caches, [] {
    for (CodeListCopy& copy : codeListCopies())
        copy = CodeListCopy{};
});

// Fills the set's code list and count from the kept copy, as a full walk would have left them. On
// false nothing in the card has changed and the caller has to walk the file.
bool takeCodeList(const PageSet& s, const plat::PosFile& f, std::uint64_t L, std::int32_t records)
{
    CardData& c = s.card;
    CodeListCopy& copy = codeListCopy(s);
    auto id = f.identity();
    if (!copy.valid || !id || !(*id == copy.id) || id->size != f.length() || copy.writes != plat::localWriteCount() ||
        copy.recordLength != L || copy.records != records)
        return false;
    if (s.plu)
        c.PluCodeList = copy.pluCodes;
    else
        c.RecordCodeList = copy.recordCodes;
    setSetCount(s, records);
    return true;
}

// Keeps the list just collected, if the file can be shown to have stood still during the walk. The
// caller must take the identity and the write count before its first record read.
void keepCodeList(const PageSet& s, const plat::PosFile& f, const std::optional<plat::FileIdentity>& before,
                  std::uint64_t writesBefore, std::uint64_t L, std::int32_t records)
{
    CardData& c = s.card;
    CodeListCopy& copy = codeListCopy(s);
    // Dropped first, so that a refusal below leaves no older list marked as valid.
    copy.valid = false;
    auto after = f.identity();
    // The last test catches a walk that stopped early on a failed read: the set's count is then
    // below records, and a partial list must not be kept.
    if (!before || !after || !(*after == *before) || before->size != f.length() || !plat::identityIsSettled(*before) ||
        plat::localWriteCount() != writesBefore || setCount(s) != records)
        return;
    copy.id = *before;
    copy.writes = writesBefore;
    copy.recordLength = L;
    copy.records = records;
    if (s.plu)
        copy.pluCodes = c.PluCodeList;
    else
        copy.recordCodes = c.RecordCodeList;
    copy.valid = true;
}

// First load of one group: finds the record length from the first line, fills the window with up
// to most records from first, and for the first group also builds the code list and count. Returns
// the group's last column, or -1 after a warning.
std::int32_t groupFirstPage(const PageSet& s, std::string_view name, std::int32_t first, std::int32_t most,
                            double& recordLength)
{
    CardData& c = s.card;
    OpenedGroup g = openGroup(c, name);
    if (g.missing)
        return c.RecordColumnCount + MarkGroupFileMissing(c, name);
    const std::int32_t k = BuildDefaultRow(c, name, c.RecordColumnCount);
    const plat::PosFile& f = *g.file;
    // No columns loaded yet means this is the first group. It alone supplies the codes and the
    // count; later groups add columns to the same rows.
    const bool firstGroup = c.RecordColumnCount == 0;
    // An empty file is a valid set without records: row 1 takes the terminator and recordLength
    // keeps the caller's value.
    if (f.length() == 0) {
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
    // A non-empty file with L = 0 fails lengthFits, so the divisions by L further down are never
    // by zero.
    if (!head || !firstLineEndsInCrLf(*head) || !lengthFits(f.length(), L, endsWithLineEnd(f))) {
        warn(201, 10);
        return -1;
    }
    const std::int32_t records = wholeRecords(f.length(), L);
    // Checked before any code is collected, because records past the capacity have no place in the
    // code list.
    if (firstGroup && records > PagedCapacity(s.plu)) {
        warn(200, 10);
        return -1;
    }
    recordLength = double(L);
    std::int32_t rows = 0;
    const bool reused = firstGroup && takeCodeList(s, f, L, records);
    // Collecting has to visit every record, even after the window is full.
    const bool collect = firstGroup && !reused;
    // With the code list taken, only the page's records are read.
    const std::uint64_t chunkRecords =
        reused ? std::uint64_t(std::clamp(most, 1, kMaxWindowRows)) : std::max<std::uint64_t>(1, 65536 / L);
    std::string buf;  // one buffer for every chunk
    std::optional<plat::FileIdentity> before;
    // Taken before the first record is read, so that a write during the walk shows up in
    // keepCodeList.
    const std::uint64_t writesBefore = plat::localWriteCount();
    if (collect)
        if (auto id = f.identity())
            before = *id;
    // With the code list reused, reading starts right at the page. Otherwise it starts at record 1
    // and the rows before first are passed over.
    for (std::int32_t r = reused ? std::max(1, first) : 1; r <= records;) {
        if (!collect && (rows >= most || rows >= kMaxWindowRows))
            break;
        // A chunk is a whole number of records, so it begins on a record boundary. Without a
        // reused list and with L = 100 it is 655 records, or 65500 bytes.
        if (!f.readInto(std::uint64_t(r - 1) * L, std::size_t(chunkRecords * L), buf) || buf.empty())
            break;
        // Completes a last record without CR LF so that it passes the same checks as the others:
        // with L = 20, a final chunk of 38 bytes leaves 18 and grows to 40.
        if (buf.size() % L == L - 2)
            buf += "\r\n";
        for (std::size_t at = 0; at + L <= buf.size() && r <= records; at += L, ++r) {
            std::string_view rec(buf.data() + at, std::size_t(L));
            if (!endsInCrLf(rec)) {
                warn(201, 10);
                return -1;
            }
            // rows counts window rows and r file records: with first = 11, record 11 goes to row
            // 1.
            if (r >= first && rows < most && rows < kMaxWindowRows)
                SplitRecord(c, rec, n, ++rows);
            if (collect)
                putCode(s, r, rec);
        }
        // r is already one past the last record handled. If a later read fails, the count stays at
        // what was really collected.
        if (collect)
            setSetCount(s, r - 1);
    }
    if (collect)
        keepCodeList(s, f, before, writesBefore, L, records);
    if (firstGroup && !s.plu) {
        // Entry 1 is the first record's code, so its length without blanks is taken as the key
        // length for the whole file.
        c.RecordKeyLength = std::int32_t(trimBlanks(c.RecordCodeList.size() > 1 ? c.RecordCodeList[1] : "").size());
    }
    return endPage(s, name, n, rows, first);
}

// Loads another page of a group whose record length is already known. Code list, count and
// capacity are left alone, so a mode 0 load must have come first.
std::int32_t groupPage(const PageSet& s, std::string_view name, std::int32_t& columns, std::int32_t first,
                       std::int32_t most, double recordLength)
{
    CardData& c = s.card;
    OpenedGroup g = openGroup(c, name);
    if (g.missing)
        return c.RecordColumnCount + MarkGroupFileMissing(c, name);
    const std::uint64_t L = std::uint64_t(recordLength);
    // The length comes from the earlier load, so a file that has since changed to other record
    // sizes can be noticed here before its rows are split.
    if (!lengthFits(g.file->length(), L, endsWithLineEnd(*g.file))) {
        warn(201, 10);
        return -1;
    }
    const std::int32_t records = wholeRecords(g.file->length(), L);
    const std::int32_t k = CountStoredFields(c, name);
    std::int32_t rows = 0;
    for (std::int32_t r = std::max(1, first); r <= records && rows < most && rows < kMaxWindowRows; ++r) {
        std::string rec = recordAt(*g.file, L, r);
        if (rec.empty())
            break;
        if (!endsInCrLf(rec)) {
            warn(201, 10);
            return -1;
        }
        SplitRecord(c, rec, k, ++rows);
    }
    return endPage(s, name, columns, rows, first);
}

// Moves the window by one record: shifts the group's rows by one and reads the single record that
// comes into view. The first group must go first, since it sets the base the others use.
std::int32_t scrollGroup(const PageSet& s, std::string_view name, std::int32_t& columns, std::int32_t direction,
                         double recordLength)
{
    CardData& c = s.card;
    const bool firstGroup = c.RecordColumnCount == 0;
    if (firstGroup)
        s.scrollBase = s.recordNo;
    // Stops at both ends without a warning. With base 1, 10 rows and 10 records, 1 + 10 is past
    // the count and scrolling down is refused.
    if ((direction != 1 && direction != -1) || (direction == -1 && s.scrollBase <= 1) ||
        (direction == 1 && double(s.scrollBase) + s.offset > setCount(s)))
        return -1;
    OpenedGroup g = openGroup(c, name);
    if (g.missing)
        return c.RecordColumnCount + MarkGroupFileMissing(c, name);
    const std::uint64_t L = std::uint64_t(recordLength);
    // With base 5 and 10 rows, down brings in record 15 and up brings in record 4.
    const std::int64_t number = direction == 1 ? std::int64_t(s.scrollBase) + s.offset : s.scrollBase - 1;
    const std::string rec = recordAt(*g.file, L, number);
    if (!rec.empty() && !endsInCrLf(rec)) {
        warn(201, 10);  // before the window moves: nothing changed
        return -1;
    }
    const std::int32_t from = c.RecordColumnCount + 1, to = c.RecordColumnCount + columns;
    if (direction == 1) {
        // Top to bottom, so that each row is copied before it is overwritten.
        for (std::int32_t r = 1; r < s.offset; ++r)
            for (std::int32_t col = from; col <= to; ++col)
                c.RecordData.set(col, r, c.RecordData.cell(col, r + 1));
    } else {
        // Bottom to top for the same reason; the other way round row 1 would be repeated through
        // the window.
        for (std::int32_t r = s.offset; r >= 2; --r)
            for (std::int32_t col = from; col <= to; ++col)
                c.RecordData.set(col, r, c.RecordData.cell(col, r - 1));
    }
    if (!rec.empty())
        SplitRecord(c, rec, CountStoredFields(c, name), direction == 1 ? s.offset : 1);
    std::int32_t defs = 0;
    FindColumnFields(c, name, defs);
    columns = std::max(columns, defs);
    // Moved once per step, not once per group; the later groups read scrollBase instead.
    if (firstGroup)
        s.recordNo += direction;
    return c.RecordColumnCount + columns;
}

// Runs one operation over the groups in file map order. Mode 0 loads afresh and mode 1 loads a
// page, both with first as the first record and second as the most rows; any other mode scrolls,
// with second as the direction.
bool loadPaged(const PageSet& s, std::int32_t mode, std::int32_t first, std::int32_t second)
{
    CardData& c = s.card;
    if (mode == 0) {
        c.RecordData.recreate(c.FieldCount, kTableRecords + 1);
        InitFieldMap(c);
        if (s.plu)
            c.PluCodeList.assign(std::size_t(kPluBlocks) * kBlockSlots * 4, ' ');
        else
            c.RecordCodeList.assign(std::size_t(kBlockSlots), std::string(12, ' '));
        ResetRecordCount(c);
        // Zero is what marks the next group as the first one, so it must be reset before either
        // loop.
        c.RecordColumnCount = 0;
        for (FieldMapRow& g : c.FieldMap) {
            double L = 0;
            const std::int32_t last = groupFirstPage(s, g.Name, first, second, L);
            if (last == -1)
                return false;
            // Last column and record length are kept in the field map because the page and scroll
            // modes depend on them.
            g.LastColumn = last;
            c.RecordColumnCount = last;
            g.RecordLength = L;
        }
        c.ColumnAttributes.assign(std::size_t(c.RecordColumnCount) + 1, 0);
        // Takes each column's width from row 1 without trailing blanks, so it has to run after the
        // groups are loaded.
        for (std::int32_t col = 0; col <= c.RecordColumnCount; ++col)
            c.ColumnAttributes[std::size_t(col)] = std::int32_t(c.RecordData.rtrimmed(col, 1).size());
        return true;
    }
    c.RecordColumnCount = 0;
    for (FieldMapRow& g : c.FieldMap) {
        // The group's width is the distance from the previous group's last column: groups ending
        // at 5 and 12 are 5 and 7 columns wide.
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

std::int32_t PagedCapacity(bool pluSet) { return pluSet ? 5 * kRecordBlockSize : kRecordBlockSize; }

// Gives the record length of a file image, 0 for an empty one, and no value when it does not
// consist of whole records.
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
    // Stops before a last record without CR LF, which lengthFits has already accepted: with L = 10
    // and 28 bytes, the records at 0 and 10 are checked.
    for (std::uint64_t at = 0; at + L <= bytes.size(); at += L)
        if (!endsInCrLf(bytes.substr(at, L)))
            return std::nullopt;
    return L;
}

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
    // Whole records in chunks of about 64 KB, one buffer for all (small
    // enough to stay on the heap, not mapped and unmapped each time).
    const std::uint64_t step = std::max<std::uint64_t>(1, 65536 / L) * L;
    std::string buf;
    // step is a multiple of L, so every chunk starts at a record and none is split between two
    // reads.
    for (std::uint64_t at = 0; at + L <= size; at += step) {
        if (!file.readInto(at, std::size_t(std::min(step, size - at)), buf))
            return std::nullopt;
        for (std::size_t k = 0; k + L <= buf.size(); k += L)
            if (!endsInCrLf(std::string_view(buf).substr(k, L)))
                return std::nullopt;
    }
    return L;
}

// Works on the PLU set; LoadRecordPage is the same load for the record set.
bool LoadRecords(CardData& c, std::int32_t mode, std::int32_t first, std::int32_t second)
{
    return loadPaged(pluSet(c), mode, first, second);
}

bool LoadRecordPage(CardData& c, std::int32_t mode, std::int32_t first, std::int32_t second)
{
    return loadPaged(recordSet(c), mode, first, second);
}

std::int32_t LoadGroupFirstPage(CardData& c, std::string_view name, std::int32_t first, std::int32_t most,
                                double& recordLength)
{
    return groupFirstPage(pluSet(c), name, first, most, recordLength);
}

// The caller must have set RecordColumnCount to the last column of the group before, or to 0 for
// the first group.
std::int32_t LoadGroupPage(CardData& c, std::string_view name, std::int32_t& columns, std::int32_t first,
                           std::int32_t most, double recordLength)
{
    return groupPage(pluSet(c), name, columns, first, most, recordLength);
}

std::int32_t ScrollGroupWindow(CardData& c, std::string_view name, std::int32_t& columns, std::int32_t direction,
                               double recordLength)
{
    return scrollGroup(pluSet(c), name, columns, direction, recordLength);
}

std::string pluCode(const CardData& c, std::int32_t record)
{
    std::int32_t slot = 0, block = 0;
    RecordToPageRow(record, slot, block);
    const std::size_t at = (std::size_t(block) * kBlockSlots + std::size_t(slot)) * 4;
    // Records outside the list read as a blank code, so page limits can be looked up without
    // checking them first.
    if (block < 0 || slot < 0 || at + 4 > c.PluCodeList.size())
        return std::string(4, ' ');
    return std::string(c.PluCodeList.data() + at, 4);
}

}  // namespace kavora
