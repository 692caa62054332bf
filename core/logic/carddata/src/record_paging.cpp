// Record paging: blocks and pages of the code list, record searches, and the
// writers that put a window back in its file.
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

// ------------------------------------------------------------ record paging

void RecordToPageRow(std::int32_t record, std::int32_t& slot, std::int32_t& block)
{
    // floor division: record 0 and below fall before block 1
    const std::int32_t q = (record - 1) / kRecordBlockSize;
    // The last record of a block stays in it: kRecordBlockSize is block 1, slot kRecordBlockSize,
    // and the next record is block 2, slot 1. Record 0 has a negative remainder and falls in block
    // 0.
    block = (record - 1) % kRecordBlockSize < 0 ? q : q + 1;
    slot = record - (block - 1) * kRecordBlockSize;
}

void GotoPluPage(CardData& c)
{
    // Pages count from 0 and hold 100 records: page 2 runs from 201 to 300, or to 250 when the set
    // has 250 records.
    c.PluPageFirst = c.PluPageNo * 100 + 1;
    c.PluPageFromCode = pluCode(c, c.PluPageFirst);
    c.PluPageLast = c.PluPageFirst + 99;
    if (c.PluPageLast > c.PluRecordCount)
        c.PluPageLast = std::int32_t(c.PluRecordCount);
    c.PluPageToCode = pluCode(c, c.PluPageLast);
}

void GotoRecordPage(CardData& c)
{
    // Blank for a number outside the list, as on an empty set, where the page's last record is 0.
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

// True means the load failed. Mode 0 rebuilds the table and the code list for this one row.
bool ReadPluRecord(CardData& c, std::int32_t record) { return !LoadRecords(c, 0, record, 1); }

bool ReadRecord(CardData& c, std::int32_t record) { return !LoadRecordPage(c, 0, record, 1); }

bool ReadCurrentPluRecord(CardData& c, std::int32_t record)
{
    // Set before the load, so the position stays changed even if the read fails.
    c.PluCurrentRecord = record;
    // Mode 1 keeps the code list, but needs the columns and record lengths of an earlier mode 0
    // load.
    return !LoadRecords(c, 1, record, 1);
}

bool ReadCurrentRecord(CardData& c, std::int32_t record)
{
    c.RecordPosition = record;
    return !LoadRecordPage(c, 1, record, 1);
}

namespace {

template <class SlotOf>
std::int32_t findCode(std::string& code, std::int32_t mode, std::int32_t& record, std::int32_t count, SlotOf slotOf,
                      bool trimSlot)
{
    // Relies on codes in ascending order, as the first larger code ends the search. Among 0010,
    // 0020, 0030, a search for 0025 fails in mode 0, gives record 3 in mode 1 and record 2 in mode
    // -1.
    for (std::int32_t r = 1; r <= count; ++r) {
        const std::string slot = slotOf(r);
        // Trimmed slots match a code given without padding; untrimmed ones need the code at full
        // width.
        const std::string cmp = trimSlot ? trimBlanks(slot) : slot;
        if (cmp == code) {
            record = r;
            return 0;
        }
        if (cmp > code) {
            if (mode == 0)
                return -1;
            if (mode == 1) {
                code = slot;
                record = r;
                return 0;
            }
            if (mode == -1) {
                // If even the first code is larger, record 1 is the answer, not record 0.
                const std::int32_t back = std::max(1, r - 1);  // across blocks too
                code = slotOf(back);
                record = back;
                return 0;
            }
        }
    }
    // Every code was smaller, so mode 1 settles for the last record.
    if (mode == 1 && count > 0) {
        code = slotOf(count);
        record = count;
        return 0;
    }
    return -1;
}

}  // namespace

std::int32_t FindPluRecord(const CardData& c, std::string& code, std::int32_t mode, std::int32_t& record)
{
    const std::int32_t count = std::min<std::int32_t>(std::int32_t(c.PluRecordCount), 5 * kRecordBlockSize);
    return findCode(
        code, mode, record, count, [&c](std::int32_t r) { return pluCode(c, r); }, false);
}

std::int32_t FindRecord(const CardData& c, std::string& code, std::int32_t mode, std::int32_t& record)
{
    // Entry 0 holds no record, so the last usable number is the list size less one; an empty list
    // gives -1 and nothing is searched.
    const std::int32_t count =
        std::min<std::int32_t>({c.RecordFileCount, kRecordBlockSize, std::int32_t(c.RecordCodeList.size()) - 1});
    return findCode(
        code, mode, record, count, [&](std::int32_t r) { return c.RecordCodeList[std::size_t(r)]; }, true);
}

namespace {

// Writes window rows 1 to offset back over the same records. The whole block is built and checked
// first, so a row of the wrong length stops the write before any file is touched.
void writePaged(const CardData& c, std::string_view name, std::int32_t lastColumn, std::int32_t firstColumn,
                double recordLength, std::int32_t recordNo, std::int32_t offset)
{
    if (noFileGroup(name))
        return;
    const std::string path = writerPath(c, name);
    if (path.empty()) {
        warn(5, 10);  // the table stays as it is: the edits are not lost
        return;
    }
    const std::uint64_t L = std::uint64_t(recordLength);
    std::string block;
    for (std::int32_t r = 1; r <= offset; ++r) {
        std::string line = join(c.RecordData, firstColumn, lastColumn, r) + "\r\n";
        // Records are found by multiplying by L, so one longer or shorter line would shift all
        // that follow it.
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
    // With L = 40 and recordNo = 11, the block starts at byte 400.
    const std::uint64_t at = L * std::uint64_t(std::max(0, recordNo - 1));
    const std::int32_t n = copiesOf(c, name);
    for (std::int32_t f = 1; f <= n; ++f) {
        const std::string target = n >= 2 ? numberedPath(name, f) : path;
        // a window starting past the end would leave a gap of filler bytes in the file
        auto length = target.empty() ? plat::Result<std::uint64_t>(kv::unexpected(plat::kFileNotFound))
                                     : plat::fileLength(target);
        // Starting exactly at the end is allowed and extends the file. If the length cannot be
        // read, the write below decides.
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

// The position comes from the last load or scroll of the PLU set, so the table must still hold
// that window.
void WritePluRecords(const CardData& c, std::string_view name, std::int32_t lastColumn, std::int32_t firstColumn,
                     double recordLength)
{
    writePaged(c, name, lastColumn, firstColumn, recordLength, c.PluRecordNo, c.PluRecordOffset);
}

void WriteRecords(const CardData& c, std::string_view name, std::int32_t lastColumn, std::int32_t firstColumn,
                  double recordLength)
{
    writePaged(c, name, lastColumn, firstColumn, recordLength, c.RecordNo, c.RecordOffset);
}

}  // namespace kavora
