/*
 * Inserts or deletes one record at the same position in the data files of the open card, in two
 * phases. cardRewriteTargets turns the card's field map into paths and record lengths.
 * rewriteRecordFiles then reads each file, gets its new bytes from rewriteRecordBytes and writes
 * them to a pending writer; only when this has worked for all targets does it commit the writers
 * one by one. FileRecordRewriter joins these steps and, after an insert, fills in record lengths
 * that are still zero in the shared card data.
 */
#include "cards/rewrite.h"

#include <cmath>
#include <memory>

#include "kavora/carddata.h"
#include "kavora/runtime.h"
#include "kv/text.h"
#include "plat/atomic.h"
#include "plat/fs.h"

namespace cards {

namespace {

// Applies to the whole process and stays set until the next setRewriteFault, so a test has to put
// the default value back.
RewriteFault g_fault;

bool itemGroup(std::string_view name)
{
    // Groups whose fields come from message texts, row numbers or the table itself.
    return !name.empty() && (name[0] == '\\' || name[0] == '^' || name[0] == '#' || name[0] == '[');
}

// 7 gives "07" and 12 stays "12". A larger number is cut to its first two digits, so file names
// stay distinct only up to 99.
std::string twoDigits(std::int32_t n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n).substr(0, 2); }

bool present(const std::string& path) { return !path.empty() && plat::exists(path) && !plat::isFolder(path); }

// The file the card's writer writes a group to ("" when there is none).
std::string groupPath(const std::string& name)
{
    // The file under the group's plain name wins; the "fl" name with the block suffix is tried
    // only when that one is absent. An empty result is not skipped later: rewriteRecordFiles
    // refuses the whole operation for it.
    const std::string ext = kavora::globals().PcDataExt;
    std::string p = kavora::workPath(kv::rtrimBlanks(name) + ext);
    if (present(p))
        return p;
    p = kavora::workPath("fl" + kv::rtrimBlanks(name) + kavora::cardData().DataBlockSuffix + ext);
    return present(p) ? p : std::string();
}

std::int32_t copiesOf(const std::string& name)
{
    // The first field with this column name decides. Counts below 2 and unknown names both mean a
    // single file.
    for (const auto& f : kavora::cardData().FieldTable)
        if (f.ColumnName == name)
            return f.GroupFileCount >= 2 ? f.GroupFileCount : 1;
    return 1;
}

// The bound lies below 2^53, so the double is exact and the later cast to int64 cannot overflow.
// Negative values pass here and are refused by rewriteRecordBytes.
bool wholeNumber(double p) { return std::isfinite(p) && p == std::floor(p) && std::fabs(p) < 1e15; }

// The length of a record of group i written from the default row: what an
// empty file's first record will be.
std::int64_t defaultRecordLength(std::size_t i)
{
    const auto& c = kavora::cardData();
    // A group's columns begin right after the last column of the group before it.
    const std::int32_t before = i == 0 ? 0 : c.FieldMap[i - 1].LastColumn;
    const std::int32_t last = before + kavora::CountStoredFields(c.FieldMap[i].Name);
    std::int64_t n = 0;
    // Each column after the first adds one byte for a separator. Trimmed widths of 4, 0 and 2 give
    // 4 + 1 + 3 = 8, and with CR LF 10.
    for (std::int32_t col = before + 1; col <= last; ++col)
        n += static_cast<std::int64_t>(c.RecordData.rtrimmed(col, 0).size()) + (col > before + 1 ? 1 : 0);
    return last > before ? n + 2 : 0;
}

}  // namespace

std::optional<std::string> rewriteRecordBytes(std::string_view bytes, std::int64_t length, RecordRewrite op,
                                              std::int64_t p)
{
    // The length is tested first, so the remainder is never taken by zero.
    if (length < 2 || bytes.size() % static_cast<std::uint64_t>(length) != 0 || p < 1)
        return std::nullopt;
    const auto L = static_cast<std::size_t>(length);
    const auto count = static_cast<std::int64_t>(bytes.size() / L);
    const auto rec = [&](std::int64_t r) { return bytes.substr(static_cast<std::size_t>(r - 1) * L, L); };
    std::string out;
    if (op == RecordRewrite::Insert) {
        // This limit also keeps the substr starts below within the data; a start past the end
        // would throw.
        if (p > count + 1)
            return std::nullopt;
        out.reserve(bytes.size() + L);
        out.append(bytes.substr(0, static_cast<std::size_t>(p - 1) * L));
        if (p <= count)
            out.append(rec(p));
        else if (count > 0)
            out.append(rec(count));
        else
            out.append(L - 2, ' ').append("\r\n");
        // The tail starts at record p again, which is what doubles it: with three records of 10
        // bytes and p = 2, 10 + 10 + 20 bytes make 40. When appending, the tail is empty.
        out.append(bytes.substr(static_cast<std::size_t>(p - 1) * L));
    } else {
        if (p > count)
            return std::nullopt;
        // p <= count means there is at least one record, so the subtraction cannot wrap.
        out.reserve(bytes.size() - L);
        out.append(bytes.substr(0, static_cast<std::size_t>(p - 1) * L));
        out.append(bytes.substr(static_cast<std::size_t>(p) * L));
    }
    return out;
}

bool rewriteRecordFiles(const std::vector<RewriteTarget>& targets, RecordRewrite op, std::int64_t p)
{
    struct Pending {
        std::string path, old;
        std::unique_ptr<plat::AtomicFileWriter> writer;
    };
    std::vector<Pending> pending;
    std::int32_t k = 0;
    for (const auto& t : targets) {
        ++k;
        // An empty path becomes a read failure here, so a group without a file stops the rewrite
        // before anything is replaced.
        auto old = t.path.empty() ? plat::Result<std::string>(plat::fail(plat::kFileNotFound)) : plat::readFile(t.path);
        if (!old) {
            kavora::logLine("record rewrite: " + t.path + " could not be read; no file was changed");
            return false;
        }
        auto bytes = rewriteRecordBytes(*old, t.length, op, p);
        if (!bytes) {
            kavora::logLine("record rewrite: " + t.path + " (" + std::to_string(old->size()) + " bytes, records of " +
                            std::to_string(t.length) + ") does not allow record " + std::to_string(p) +
                            "; no file was changed");
            return false;
        }
        auto w = plat::AtomicFileWriter::create(t.path);
        if (!w || g_fault.failWrite == k || !w->write(*bytes)) {
            kavora::logLine("record rewrite: the new copy of " + t.path + " could not be written; no file was changed");
            return false;  // writers abandon their temporaries on the way out
        }
        // The old bytes of every target stay in memory until the end, because the restore below
        // needs them.
        pending.push_back({t.path, std::move(*old), std::make_unique<plat::AtomicFileWriter>(std::move(*w))});
    }
    for (std::size_t i = 0; i < pending.size(); ++i) {
        // An injected fault skips the commit, so that file keeps its old content just as with a
        // real failure.
        const bool failed = g_fault.failCommit == static_cast<std::int32_t>(i + 1) || !pending[i].writer->commit();
        if (!failed)
            continue;
        kavora::logLine("record rewrite: " + pending[i].path + " could not be replaced; no file was changed");
        // Files already replaced get their old records back.
        for (std::size_t j = 0; j < i; ++j)
            if (!plat::writeFileAtomic(pending[j].path, pending[j].old))
                kavora::logLine("record rewrite: " + pending[j].path + " could not be restored");
        return false;
    }
    return true;
}

std::vector<RewriteTarget> cardRewriteTargets()
{
    const auto& c = kavora::cardData();
    std::vector<RewriteTarget> out;
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, c.FieldMapCount)), c.FieldMap.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto& g = c.FieldMap[i];
        if (itemGroup(g.Name) || !kavora::IsFieldDataAvailable(g.Name, 2))
            continue;
        // A fractional or non-finite length counts as 0 and falls back to the default row.
        std::int64_t L = wholeNumber(g.RecordLength) ? static_cast<std::int64_t>(g.RecordLength) : 0;
        if (L == 0)
            L = defaultRecordLength(i);  // an empty file gave no record to measure
        const std::int32_t copies = copiesOf(g.Name);
        if (copies >= 2) {
            // Numbered copies are listed without a check that they exist; a missing one makes the
            // whole rewrite fail at its read.
            for (std::int32_t f = 1; f <= copies; ++f)
                out.push_back({kavora::workPath("fl" + g.Name + twoDigits(f) + kavora::globals().PcDataExt), L});
        } else {
            out.push_back({groupPath(g.Name), L});
        }
    }
    return out;
}

void setRewriteFault(RewriteFault fault) { g_fault = fault; }

bool FileRecordRewriter::insertRecord(double p, std::int32_t count)
{
    (void)count;  // each file's own record count is used: a stale count must not cut a file
    if (!wholeNumber(p) ||
        !rewriteRecordFiles(cardRewriteTargets(), RecordRewrite::Insert, static_cast<std::int64_t>(p)))
        return false;
    // The first record of an empty file sets the length its writer expects.
    auto& c = kavora::cardData();
    // Reached only after a successful rewrite, so a refused insert leaves the card data untouched.
    // Lengths already known are kept.
    for (std::size_t i = 0; i < c.FieldMap.size(); ++i)
        if (c.FieldMap[i].RecordLength == 0 && !itemGroup(c.FieldMap[i].Name))
            c.FieldMap[i].RecordLength = static_cast<double>(defaultRecordLength(i));
    return true;
}

bool FileRecordRewriter::deleteRecord(double p, std::int32_t count)
{
    (void)count;
    // The position is checked before the cast, since converting a double out of range is
    // undefined. Unlike an insert, a delete leaves the record lengths alone.
    return wholeNumber(p) &&
           rewriteRecordFiles(cardRewriteTargets(), RecordRewrite::Delete, static_cast<std::int64_t>(p));
}

}  // namespace cards
