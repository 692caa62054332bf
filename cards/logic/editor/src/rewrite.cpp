#include "cards/rewrite.h"

#include <cmath>
#include <memory>

#include "kavora/carddata.h"
#include "kavora/runtime.h"
#include "kv/text.h"
#include "plat/atomic.h"
#include "plat/fs.h"
#include "plat/posfile.h"

namespace cards {

namespace {

bool itemGroup(std::string_view name)
{
    // Groups whose fields come from message texts, row numbers or the table itself.
    return !name.empty() && (name[0] == '\\' || name[0] == '^' || name[0] == '#' || name[0] == '[');
}

std::string twoDigits(std::int32_t n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n).substr(0, 2); }

bool present(const std::string& path) { return !path.empty() && plat::exists(path) && !plat::isFolder(path); }

// The file the card's writer writes a group to ("" when there is none).
std::string groupPath(const kavora::CardData& card, const std::string& name)
{
    const std::string ext = kavora::globals().PcDataExt;
    std::string p = kavora::workPath(kv::rtrimBlanks(name) + ext);
    if (present(p))
        return p;
    p = kavora::workPath("fl" + kv::rtrimBlanks(name) + card.DataBlockSuffix + ext);
    return present(p) ? p : std::string();
}

std::int32_t copiesOf(const kavora::CardData& card, const std::string& name)
{
    for (const auto& f : card.FieldTable)
        if (f.ColumnName == name)
            return f.GroupFileCount >= 2 ? f.GroupFileCount : 1;
    return 1;
}

bool wholeNumber(double p) { return std::isfinite(p) && p == std::floor(p) && std::fabs(p) < 1e15; }

// Group i's fields of a row of the record table as the card's writer stores
// them: the fields its file holds, comma-separated, with CR LF ("" for none).
std::string groupRecord(const kavora::CardData& card, std::size_t i, std::int32_t row)
{
    const auto& c = card;
    const std::int32_t before = i == 0 ? 0 : c.FieldMap[i - 1].LastColumn;
    const std::int32_t last = before + kavora::CountStoredFields(card, c.FieldMap[i].Name);
    std::string line;
    for (std::int32_t col = before + 1; col <= last; ++col) {
        if (col > before + 1)
            line += ',';
        line += c.RecordData.rtrimmed(col, row);
    }
    return last > before ? line + "\r\n" : std::string();
}

// The length of a record of group i written from the default row: what an
// empty file's first record will be.
std::int64_t defaultRecordLength(const kavora::CardData& card, std::size_t i)
{
    return static_cast<std::int64_t>(groupRecord(card, i, 0).size());
}

}  // namespace

namespace {

// How a rewrite makes a file's new bytes from its old ones: the old bytes
// before `keep` as they are, then `middle`, then the old bytes from `resume`.
struct Splice {
    std::uint64_t keep = 0;
    std::string middle;
    std::uint64_t resume = 0;
};

// The splice of one file of `size` bytes (whole records of `length`);
// recordAt(r) gives its record r. nullopt when refused (see rewriteRecordBytes).
template <class RecordAt>
std::optional<Splice> recordSplice(std::uint64_t size, std::int64_t length, RecordRewrite op, std::int64_t p,
                                   std::string_view record, RecordAt recordAt)
{
    if (length < 2 || size % static_cast<std::uint64_t>(length) != 0 || p < 1)
        return std::nullopt;
    if (!record.empty() && record.size() != static_cast<std::uint64_t>(length))
        return std::nullopt;
    const auto L = static_cast<std::uint64_t>(length);
    const auto count = static_cast<std::int64_t>(size / L);
    Splice s;
    s.keep = static_cast<std::uint64_t>(p - 1) * L;
    if (op == RecordRewrite::Insert) {
        if (p > count + 1)
            return std::nullopt;
        if (!record.empty())
            s.middle = record;
        else if (p <= count)
            s.middle = recordAt(p);
        else if (count > 0)
            s.middle = recordAt(count);
        else
            s.middle.assign(L - 2, ' ').append("\r\n");
        s.resume = s.keep;
    } else {
        if (p > count)
            return std::nullopt;
        s.resume = s.keep + L;
    }
    return s;
}

}  // namespace

std::optional<std::string> rewriteRecordBytes(std::string_view bytes, std::int64_t length, RecordRewrite op,
                                              std::int64_t p, std::string_view record)
{
    const auto L = static_cast<std::size_t>(std::max<std::int64_t>(length, 0));
    auto s = recordSplice(bytes.size(), length, op, p, record, [&](std::int64_t r) {
        return std::string(bytes.substr(static_cast<std::size_t>(r - 1) * L, L));
    });
    if (!s)
        return std::nullopt;
    std::string out;
    out.reserve(s->keep + s->middle.size() + (bytes.size() - s->resume));
    out.append(bytes.substr(0, s->keep)).append(s->middle).append(bytes.substr(s->resume));
    return out;
}

namespace {

// One file of a rewrite, open for reading. The new copy is streamed from it,
// so a large file is never held whole; its old bytes are kept only where a
// failure could have to put it back after it was replaced (a set of files).
struct LoadedFile {
    const RewriteTarget* target;
    plat::PosFile file;
    std::string old;
};

// The file's size with a last record lacking only its CR LF completed.
std::uint64_t wholeRecordSize(std::uint64_t size, std::int64_t length)
{
    if (length >= 2 && size % static_cast<std::uint64_t>(length) == static_cast<std::uint64_t>(length - 2))
        return size + 2;
    return size;
}

// Copies the file's bytes [from, to) of its completed form into w.
bool copyWholeRecordBytes(const plat::PosFile& f, std::uint64_t from, std::uint64_t to, plat::AtomicFileWriter& w,
                          std::string& buf)
{
    constexpr std::uint64_t kChunk = 1 << 16;  // stays on the heap: no mapping per read
    const std::uint64_t stored = std::min(to, f.length());
    for (std::uint64_t at = from; at < stored;) {
        const std::uint64_t n = std::min(kChunk, stored - at);
        if (!f.readInto(at, static_cast<std::size_t>(n), buf) || buf.size() != n || !w.write(buf))
            return false;
        at += n;
    }
    if (to > f.length()) {
        const std::string_view lineEnd = "\r\n";
        const std::uint64_t a = std::max(from, f.length()) - f.length(), b = to - f.length();
        if (!w.write(lineEnd.substr(a, b - a)))
            return false;
    }
    return true;
}

// Writes the new copy of f into w; nullopt when the file does not allow the
// rewrite, false when the copy could not be written.
std::optional<bool> writeRewritten(const LoadedFile& f, RecordRewrite op, std::int64_t p, plat::AtomicFileWriter& w)
{
    const RewriteTarget& t = *f.target;
    const auto L = static_cast<std::size_t>(std::max<std::int64_t>(t.length, 0));
    const std::uint64_t size = wholeRecordSize(f.file.length(), t.length);
    std::string buf;
    auto s = recordSplice(size, t.length, op, p, t.record, [&](std::int64_t r) {
        auto rec = f.file.readAt(static_cast<std::uint64_t>(r - 1) * L, L);
        std::string out = rec ? *rec : std::string();
        if (out.size() + 2 == L)
            out += "\r\n";  // the last record, completed
        return out;
    });
    if (!s)
        return std::nullopt;
    if (op == RecordRewrite::Insert && s->middle.size() != L)
        return false;  // the neighbour to copy could not be read
    return copyWholeRecordBytes(f.file, 0, s->keep, w, buf) && w.write(s->middle) &&
           copyWholeRecordBytes(f.file, s->resume, size, w, buf);
}

bool loadTargets(const std::vector<RewriteTarget>& targets, std::vector<LoadedFile>& files)
{
    for (const auto& t : targets) {
        auto f = t.path.empty() ? plat::Result<plat::PosFile>(plat::fail(plat::kFileNotFound))
                                : plat::PosFile::openRead(t.path);
        std::string old;
        if (f && targets.size() > 1) {
            auto bytes = plat::readFile(t.path);
            if (!bytes)
                f = plat::fail(bytes.error());
            else
                old = std::move(*bytes);
        }
        if (!f) {
            kavora::logLine("record rewrite: " + t.path + " could not be read; no file was changed");
            return false;
        }
        files.push_back({&t, std::move(*f), std::move(old)});
    }
    return true;
}

// Writes every new copy, then replaces the files one after the other; a
// failure puts back the files already replaced.
bool commitAll(const std::vector<LoadedFile>& files, RecordRewrite op, std::int64_t p)
{
    std::vector<std::unique_ptr<plat::AtomicFileWriter>> writers;
    std::int32_t k = 0;
    for (const auto& f : files) {
        ++k;
        const RewriteTarget& t = *f.target;
        auto w = plat::AtomicFileWriter::create(t.path);
        if (!w) {
            kavora::logLine("record rewrite: the new copy of " + t.path + " could not be written; no file was changed");
            return false;
        }
        const auto written = writeRewritten(f, op, p, *w);
        if (!written) {
            kavora::logLine("record rewrite: " + t.path + " (" + std::to_string(f.file.length()) +
                            " bytes, records of " + std::to_string(t.length) + ") does not allow record " +
                            std::to_string(p) + "; no file was changed");
            return false;
        }
        if (kavora::services().rewriteFault.failWrite == k || !*written) {
            kavora::logLine("record rewrite: the new copy of " + t.path + " could not be written; no file was changed");
            return false;  // writers abandon their temporaries on the way out
        }
        writers.push_back(std::make_unique<plat::AtomicFileWriter>(std::move(*w)));
    }
    for (std::size_t i = 0; i < writers.size(); ++i) {
        const bool failed =
            kavora::services().rewriteFault.failCommit == static_cast<std::int32_t>(i + 1) || !writers[i]->commit();
        if (!failed)
            continue;
        kavora::logLine("record rewrite: " + files[i].target->path + " could not be replaced; no file was changed");
        // Files already replaced get their old records back.
        for (std::size_t j = 0; j < i; ++j)
            if (!plat::writeFileAtomic(files[j].target->path, files[j].old))
                kavora::logLine("record rewrite: " + files[j].target->path + " could not be restored");
        return false;
    }
    return true;
}

std::int64_t recordCount(std::uint64_t size, std::uint64_t length)
{
    if (length == 0)
        return 0;
    const std::uint64_t n = size / length;
    return static_cast<std::int64_t>(length > 2 && size % length == length - 2 ? n + 1 : n);
}

// What the load checked, asked of one file before a record is inserted: 0, or
// the message that refuses the insertion.
std::int32_t creationRefusal(const LoadedFile& f, bool pluSet)
{
    const RewriteTarget& t = *f.target;
    const auto L = kavora::PagedRecordLength(f.file);
    if (!L) {
        kavora::logLine("record rewrite: " + t.path + " does not hold records ending in CR LF; no file was changed");
        return 201;
    }
    const std::int32_t capacity = kavora::PagedCapacity(pluSet);
    const std::int64_t records = recordCount(f.file.length(), *L);
    if (records > capacity)
        return 200;  // the load refused it
    // An empty file takes the new record's length; any other must keep its own.
    const std::uint64_t want = *L == 0 ? t.record.size() : *L;
    if (want < 2 || static_cast<std::int64_t>(want) != t.length || t.record.size() != want) {
        kavora::logLine("record rewrite: " + t.path + " holds records of " + std::to_string(*L) + " bytes, the card " +
                        std::to_string(t.length) + " and the new record " + std::to_string(t.record.size()) +
                        "; no file was changed");
        return 201;
    }
    if (records == capacity)
        return 16;
    return 0;
}

}  // namespace

bool rewriteRecordFiles(const std::vector<RewriteTarget>& targets, RecordRewrite op, std::int64_t p)
{
    std::vector<LoadedFile> files;
    return loadTargets(targets, files) && commitAll(files, op, p);
}

std::int32_t insertCardRecord(const kavora::CardData& card, std::int64_t p, std::int32_t row)
{
    const std::vector<RewriteTarget> targets = cardRewriteTargets(card, row);
    std::vector<LoadedFile> files;
    if (!loadTargets(targets, files))
        return 210;
    const std::int32_t kind = card.DataKind;
    const bool pluSet = kavora::isPluLikeKind(kind);
    for (const auto& f : files)
        if (const std::int32_t refusal = creationRefusal(f, pluSet))
            return refusal;
    return commitAll(files, RecordRewrite::Insert, p) ? 0 : 210;
}

std::vector<RewriteTarget> cardRewriteTargets(const kavora::CardData& card, std::int32_t row)
{
    const auto& c = card;
    std::vector<RewriteTarget> out;
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, c.FieldMapCount)), c.FieldMap.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto& g = c.FieldMap[i];
        if (itemGroup(g.Name) || !kavora::IsFieldDataAvailable(card, g.Name, 2))
            continue;
        std::int64_t L = wholeNumber(g.RecordLength) ? static_cast<std::int64_t>(g.RecordLength) : 0;
        if (L == 0)
            L = defaultRecordLength(card, i);  // an empty file gave no record to measure
        const std::string record = row >= 0 ? groupRecord(card, i, row) : std::string();
        const std::int32_t copies = copiesOf(card, g.Name);
        if (copies >= 2) {
            for (std::int32_t f = 1; f <= copies; ++f)
                out.push_back(
                    {kavora::workPath("fl" + g.Name + twoDigits(f) + kavora::globals().PcDataExt), L, record});
        } else {
            out.push_back({groupPath(card, g.Name), L, record});
        }
    }
    return out;
}

std::int32_t FileRecordRewriter::insertRecord(double p, std::int32_t count, std::int32_t row)
{
    (void)count;  // each file's own record count is used: a stale count must not cut a file
    if (!wholeNumber(p))
        return 210;
    return insertCardRecord(card_, static_cast<std::int64_t>(p), row);
}

bool FileRecordRewriter::deleteRecord(double p, std::int32_t count)
{
    (void)count;
    return wholeNumber(p) &&
           rewriteRecordFiles(cardRewriteTargets(card_), RecordRewrite::Delete, static_cast<std::int64_t>(p));
}

}  // namespace cards
