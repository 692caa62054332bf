// LINKING.INI links, FDS.lnk record counts and the companion records of
// linked PC data files.
#include "kavora/linking.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "internal.h"
#include "kavora/cardlist.h"
#include "kavora/filelist.h"
#include "kavora/kavoraini.h"
#include "kavora/reset.h"
#include "plat/fs.h"
#include "plat/posfile.h"

namespace kavora {

using namespace detail;

// Works on raw bytes and carries two flags between calls, so a line end cut in half by a piece
// boundary still counts once. Feeding "a\r" gives one end and sets afterCr_; feeding "\nb" then
// finds one LF and one pair, adds nothing, and leaves the line of b open, so count() is 2.
void detail::LineCounter::feed(std::string_view piece)
{
    // An empty piece must leave both flags as they are, and the code below reads the first and the
    // last byte.
    if (piece.empty())
        return;
    // Each LF and each CR ends a line, but the LF of a CR LF pair ends none.
    const char* p = piece.data();
    const char* end = p + piece.size();
    // Starts at 1 when the pair was split between pieces: its CR was already counted by the
    // previous call, so the LF leading this piece has to be cancelled.
    std::int64_t pairs = afterCr_ && *p == '\n' ? 1 : 0;
    std::int64_t crs = 0;
    for (const char* cr = p; (cr = static_cast<const char*>(std::memchr(cr, '\r', std::size_t(end - cr)))); ++cr) {
        ++crs;
        // A CR in the very last byte has no neighbour to look at yet; afterCr_ hands that question
        // to the next call.
        if (cr + 1 < end && cr[1] == '\n')
            ++pairs;
    }
    ends_ += crs + std::count(p, end, '\n') - pairs;
    const char last = end[-1];
    afterCr_ = last == '\r';
    open_ = last != '\r' && last != '\n';
}

namespace {

// A settled file unchanged since (no write of ours either) still has the
// count it had.
struct KeptLineCount {
    std::string path;
    plat::FileIdentity id;
    // Value of plat::localWriteCount() when the count was taken; a different value now makes the
    // entry stale.
    std::uint64_t writes = 0;
    std::int32_t count = 0;
    bool valid = false;
};

// Holds one entry only, so asking about two files in turn counts each of them again every time.
KeptLineCount& keptLineCount()
{
    static KeptLineCount kept;
    return kept;
}

[[maybe_unused]] const bool kReset = addProcessReset(ResetStage::Caches, [] { keptLineCount() = KeptLineCount{}; });

}  // namespace

std::int32_t detail::dataFileLineCount(const std::string& path)
{
    KeptLineCount& kept = keptLineCount();
    auto f = plat::PosFile::openRead(path);
    if (!f)
        return 0;
    // The identity and the write counter are sampled before the first byte is read, so a change
    // made during the count shows up in the comparison after the loop.
    const auto before = f->identity();
    const std::uint64_t writes = plat::localWriteCount();
    if (kept.valid && before && kept.path == path && kept.id == *before && kept.writes == writes &&
        before->size == f->length())
        return kept.count;
    // The old entry is dropped before counting; a new one takes its place only if the checks at
    // the end pass.
    kept.valid = false;
    LineCounter lines;
    std::string chunk;
    constexpr std::size_t kChunk = 1 << 20;
    for (std::uint64_t at = 0; at < f->length(); at += chunk.size()) {
        // An empty chunk would leave `at` where it is and loop for ever, so it ends the count just
        // as a failed read does. After a short read the loop goes on from the bytes actually
        // delivered.
        if (!f->readInto(at, kChunk, chunk) || chunk.empty())
            break;
        lines.feed(chunk);
    }
    const std::int32_t count = std::int32_t(std::min<std::int64_t>(lines.count(), INT32_MAX));
    const auto after = f->identity();
    // The count is kept only if the file had the same identity before and after reading, its size
    // matches the open file, the identity is settled and no local write happened meanwhile.
    // Otherwise the count is still returned, but the next call reads the file again.
    if (before && after && *after == *before && before->size == f->length() && plat::identityIsSettled(*before) &&
        plat::localWriteCount() == writes)
        kept = {path, *before, writes, count, true};
    return count;
}

namespace {

// Records are found by position alone, record r starting at byte r * 74, so an edit must never
// change a record's length.
constexpr std::size_t kFdsRecord = 74;
// Offset from the start of the record, counted from 0. In record 2 the field starts at byte 2 * 74
// + 42 = 190.
constexpr std::size_t kCountField = 42;  // field 11 at bytes 43-46 of a record

std::optional<std::string> linkValue(std::string_view section, std::string_view key, std::uint32_t size = kIniBufLong)
{
    return iniValue(linkingIniPath(), section, key, size);
}

// The "&H" prefix makes numericValue read the text as hexadecimal. File codes are compared through
// this number, not as text, so leading zeros do not matter.
double hexValue(std::string_view text) { return numericValue("&H" + trimBlanks(text)); }

// Plain split without any quote handling. Empty fields are kept, so "a,,b" gives three fields and
// an empty line gives one empty field; callers must check the size before indexing.
std::vector<std::string> commaSplit(std::string_view line)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        std::size_t c = line.find(',', from);
        out.emplace_back(line.substr(from, c == std::string_view::npos ? std::string_view::npos : c - from));
        if (c == std::string_view::npos)
            return out;
        from = c + 1;
    }
}

// FDS.lnk records: nullopt when the file is missing (never created here) or
// unreadable; `unreadable` tells the two apart.
std::optional<std::string> fdsBytes(bool* unreadable = nullptr)
{
    const std::string& path = globals().FdsLnkPath;
    if (unreadable)
        *unreadable = false;
    if (path.empty() || !plat::exists(path))
        return std::nullopt;
    auto b = plat::readFile(path);
    if (!b) {
        if (unreadable)
            *unreadable = true;
        logLine("FDS.lnk could not be read");
        return std::nullopt;
    }
    return *b;
}

// The caller must keep `record` inside the bytes, since substr throws when its start lies past the
// end. The line end is cut off so that it does not stick to the last field.
std::vector<std::string> fdsFields(std::string_view bytes, std::size_t record)
{
    std::string_view r = bytes.substr(record * kFdsRecord, kFdsRecord);
    const std::size_t end = r.find_first_of("\r\n");
    return commaSplit(r.substr(0, end));
}

// First line items of CommWorkDir & base & ".fds".
std::optional<std::vector<std::string>> fdsDescriptor(std::string_view base)
{
    // The name is joined to CommWorkDir as it stands, so separators, a drive colon and ".." are
    // refused to keep the result a plain file name in that folder.
    if (base.empty() || base.find_first_of("/\\:") != std::string_view::npos ||
        base.find("..") != std::string_view::npos) {
        logLine("descriptor name refused: " + std::string(base));
        return std::nullopt;
    }
    auto b = plat::readFile(globals().CommWorkDir + std::string(base) + ".fds");
    if (!b)
        return std::nullopt;
    auto l = kv::splitLines(*b);
    if (l.empty())
        return std::nullopt;
    return commaSplit(l[0]);
}

std::string firstField(std::string_view line)
{
    std::int32_t pos = 1;
    std::string field;
    SplitCsvLine(line, pos, field);
    return field;
}

// Rewrites a linked file through a temporary copy renamed into place.
bool rewriteLinked(std::string_view fileCode, const std::string& bytes)
{
    const std::string path = workPath(std::string(fileCode) + globals().PcDataExt);
    if (path.empty() || !plat::writeFileAtomic(path, bytes)) {
        logLine("linked file " + std::string(fileCode) + " could not be rewritten; it is unchanged");
        warn(5, 10);
        return false;
    }
    return true;
}

// A linked file's records before a rewrite; an unreadable file is reported.
std::optional<std::string> readLinked(const std::string& fileCode)
{
    const std::string path = workPath(fileCode + globals().PcDataExt);
    // An empty path is turned into a file-not-found result so that the branch below reports both
    // cases in the same way.
    auto b = path.empty() ? plat::Result<std::string>(kv::unexpected(plat::kFileNotFound)) : plat::readFile(path);
    if (!b) {
        logLine("linked file " + fileCode + " could not be read");
        warn(5, 10);
        return std::nullopt;
    }
    return std::move(*b);
}

// FileNum of a LINKING.INI section; 0 when the section links nothing.
std::int32_t linkedFileCount(const std::string& section)
{
    auto num = linkValue(section, "FileNum");
    return num ? countValue(*num, "FileNum") : 0;
}

}  // namespace

// IniDir is joined without a separator, so it has to end with its own.
std::string linkingIniPath() { return globals().IniDir + "LINKING.INI"; }

// Only DataType 1 links two controls on the form; a missing key or another value leaves the form
// alone.
void CheckLinkDataType(const CardData& c, std::string_view section, LinkForm& form, LinkControl& box)
{
    auto t = linkValue(section, "DataType", kIniBuf);
    if (t && intValue(*t) == 1)
        UpdateLinkedControls(c, section, form, box);
}

// CheckData names the field whose control triggers the link, ChengeData the field whose list is
// changed. Both become control tags through FieldTable. Any missing key, field number or control
// ends the call with the form untouched. The key really is looked up as "ChengeData", so
// correcting the spelling here would stop it from being found.
void UpdateLinkedControls(const CardData& c, std::string_view section, LinkForm& form, LinkControl& box)
{
    auto check = linkValue(section, "CheckData", kIniBuf);
    auto change = linkValue(section, "ChengeData", kIniBuf);
    if (!check || !change)
        return;
    // The INI numbers fields from 1 and FieldTable from 0, so field 3 is entry 2, and a stored 0
    // becomes -1 and is rejected below.
    const std::int32_t ci = intValue(*check) - 1, di = intValue(*change) - 1;
    if (ci < 0 || di < 0 || ci >= std::int32_t(c.FieldTable.size()) || di >= std::int32_t(c.FieldTable.size()))
        return;
    auto byTag = [&](const std::string& name) -> LinkControl* {
        for (std::int32_t i = 1; i < form.controlCount(); ++i)
            if (LinkControl* k = form.control(i); k && k->tag() == name)
                return k;
        return nullptr;
    };
    LinkControl* trigger = byTag(c.FieldTable[std::size_t(ci)].Name);
    // The call does nothing unless the box passed in carries the trigger's tag.
    if (!trigger || box.tag() != trigger->tag())
        return;
    LinkControl* list = byTag(c.FieldTable[std::size_t(di)].Name);
    if (!list)
        return;
    auto v = linkValue(section, std::to_string(list->listIndex() + 1), kIniBuf);
    if (!v)
        return;
    list->setListIndex(intValue(*v) - 1);
}

void ReadLinkDataType(CardData& c, std::string_view section, std::int32_t& maximum, std::int32_t& count)
{
    auto t = linkValue(section, "DataType");
    // Set before any early return, so the delete mode is refreshed even when no counts can be
    // found.
    c.LinkDeleteMode = t && intValue(*t) == 3;
    maximum = 0;
    count = 0;
    if (globals().DataOrigin == kDataOriginTransfer) {
        ReadFdsFile(c, section, maximum, count);
        return;
    }
    auto b = fdsBytes();
    if (!b)
        return;
    const double want = hexValue(section);
    // Only full 74-byte records are looked at: with 200 bytes, records 0 and 1 are read and the
    // remaining 52 bytes are not.
    for (std::size_t r = 0; (r + 1) * kFdsRecord <= b->size(); ++r) {
        auto f = fdsFields(*b, r);
        // Eleven fields are required because f[10] is read below; it is the count that
        // UpdateRecordInFile writes.
        if (f.size() >= 11 && hexValue(f[0]) == want) {
            maximum = std::int32_t(hexValue(f[5]));
            count = std::int32_t(hexValue(f[10]));
            return;
        }
    }
}

// Goes from card to descriptor: a card's TransferItem gives the base name of a .fds file, whose
// third field is the maximum. The count comes from the lines of the section's own data file
// instead. Both results stay 0 when no item or descriptor is found.
void ReadFdsFile(const CardData& c, std::string_view section, std::int32_t& maximum, std::int32_t& count)
{
    maximum = 0;
    count = 0;
    const CardLists& lists = cardLists();
    const std::string& code = c.CurrentFileCode;
    std::string item;
    for (std::int32_t k = 0; k < lists.CardTotal && k < std::int32_t(lists.CardList.size()); ++k)
        if (trimBlanks(lists.CardList[std::size_t(k)].CardName) == code) {
            item = lists.CardList[std::size_t(k)].TransferItem;
            break;
        }
    // Second search, by the current card name. It also runs when the first search matched a card
    // whose TransferItem is empty.
    if (item.empty())
        for (std::int32_t k = 0; k < lists.CardTotal && k < std::int32_t(lists.CardList.size()); ++k)
            if (trimBlanks(lists.CardList[std::size_t(k)].CardName) == globals().CurrentCardName) {
                item = lists.CardList[std::size_t(k)].TransferItem;
                break;
            }
    if (item.empty())
        return;
    const std::string base = GetSaveFileName(item, 1);
    auto d = fdsDescriptor(base);
    if (!d || d->size() < 3)
        return;
    maximum = std::int32_t(hexValue((*d)[2]));
    // With no data file yet the count stays 0, while the maximum read above still stands.
    const std::string data = workPath(std::string(section) + globals().PcDataExt);
    if (!data.empty() && plat::exists(data))
        count = dataFileLineCount(data);
}

void UpdateRecordInFile(std::string_view fileCode, std::int32_t count)
{
    if (globals().DataOrigin == kDataOriginTransfer)
        return;
    // The field is four hex digits wide, so 65535 (FFFF) is the largest count it can hold.
    if (count < 0 || count > 0xFFFF) {
        logLine("record count " + std::to_string(count) + " does not fit FDS.lnk; not written");
        return;
    }
    auto b = fdsBytes();
    if (!b)
        return;
    static constexpr char kHex[] = "0123456789ABCDEF";
    // One digit for each four bits, highest first and zero-filled: 300 becomes "012C".
    const std::string hex4 = {kHex[(count >> 12) & 15], kHex[(count >> 8) & 15], kHex[(count >> 4) & 15],
                              kHex[count & 15]};
    const double want = hexValue(fileCode);
    bool changed = false;
    for (std::size_t r = 0; (r + 1) * kFdsRecord <= b->size(); ++r) {
        auto f = fdsFields(*b, r);
        // A record matches by its first or its ninth field, and the loop does not stop at a hit,
        // so each matching record gets the new count.
        if (f.size() >= 11 && (hexValue(f[0]) == want || hexValue(f[8]) == want)) {
            // Overwrites exactly four characters with four, which keeps the later records at their
            // offsets.
            b->replace(r * kFdsRecord + kCountField, 4, hex4);
            changed = true;
        }
    }
    if (changed && !plat::writeFileAtomic(globals().FdsLnkPath, *b))
        logLine("FDS.lnk could not be rewritten; it is unchanged");
}

bool ReadLinkedRecords(LinkDescriptor& descriptor, std::string_view fileCode)
{
    // Cleared first, so a false return leaves a default descriptor and not the values of an
    // earlier file.
    descriptor = LinkDescriptor{};
    if (globals().DataOrigin == kDataOriginTransfer) {
        auto d = fdsDescriptor(fileCode);
        if (!d || d->size() < 8)
            return false;
        descriptor.KeyLength = std::int32_t(hexValue((*d)[7]));
        descriptor.Capacity = std::int32_t(hexValue((*d)[4]));
        return true;
    }
    auto b = fdsBytes();
    if (!b)
        return false;
    const double want = hexValue(fileCode);
    for (std::size_t r = 0; (r + 1) * kFdsRecord <= b->size(); ++r) {
        auto f = fdsFields(*b, r);
        if (f.size() >= 8 && hexValue(f[0]) == want) {
            descriptor.KeyLength = std::int32_t(hexValue(f[4]));
            descriptor.Capacity = std::int32_t(hexValue(f[7]));
            return true;
        }
    }
    return false;
}

// Tells whether the linked files have room for more records. False means that one is too full, or
// that FDS.lnk or a data file could not be read or located; files without a descriptor or not yet
// existing are passed over.
bool CollectLinkedFiles(const CardData& c)
{
    if (globals().DataOrigin == kDataOriginTransfer)
        return true;
    const std::string section = c.LinkSection;
    auto num = linkValue(section, "FileNum");
    if (!num)
        return true;
    bool unreadable = false;
    // Called only for the flag. A missing FDS.lnk lets the check go on, with each file then logged
    // as lacking a descriptor, but an unreadable one stops it.
    fdsBytes(&unreadable);
    if (unreadable)
        return false;
    const std::int32_t files = countValue(*num, "FileNum");
    for (std::int32_t i = 1; i <= files; ++i) {
        auto code = linkValue(section, "File" + std::to_string(i));
        if (!code)
            continue;
        LinkDescriptor d;
        if (!ReadLinkedRecords(d, *code)) {
            logLine("no descriptor for linked file " + *code + "; not checked");
            continue;
        }
        const std::string path = workPath(*code + globals().PcDataExt);
        if (path.empty())
            return false;
        if (!plat::exists(path))
            continue;  // no file yet: nothing fills it
        auto b = plat::readFile(path);
        if (!b)
            return false;
        // At least two records must be free: with a capacity of 100, 98 lines pass and 99 do not.
        if (d.Capacity - std::int32_t(kv::splitLines(*b).size()) < 2)
            return false;
    }
    return true;
}

// Inserts the companion lines of `code` into each linked file, relying on the file being in
// ascending order of its first field. The lines are built from the INI keys File<i>, File<i>RecNum
// and File<i>Rec<k>.
bool RewriteLinkedFiles(const CardData& c, double code)
{
    const std::string section = c.LinkSection;
    const std::int32_t files = linkedFileCount(section);
    for (std::int32_t i = 1; i <= files; ++i) {
        const std::string key = "File" + std::to_string(i);
        auto fileCode = linkValue(section, key);
        if (!fileCode)
            continue;
        const std::int32_t n =
            linkValue(section, key + "RecNum") ? countValue(*linkValue(section, key + "RecNum"), "RecNum") : 0;
        LinkDescriptor d;
        if (!ReadLinkedRecords(d, *fileCode)) {
            logLine("no descriptor for linked file " + *fileCode + "; no companion records written");
            continue;
        }
        auto b = readLinked(*fileCode);
        if (!b)
            return false;
        std::string digits = std::to_string(std::llround(code));
        // KeyLength counts bytes at two digits each. With KeyLength 4, code 1234 is padded to
        // "00001234"; a code already longer than the width is not cut.
        const std::size_t width = std::size_t(std::max(0, 2 * d.KeyLength));
        if (digits.size() < width)
            digits.insert(0, width - digits.size(), '0');
        std::string companions;
        for (std::int32_t k = 1; k <= n; ++k)
            companions +=
                digits + "," + linkValue(section, key + "Rec" + std::to_string(k)).value_or(std::string()) + "\r\n";
        std::string out;
        bool placed = false;
        for (const std::string& line : kv::splitLines(*b)) {
            // The strict comparison puts new lines after existing ones with the same code: among
            // 10, 20 and 30, code 20 goes in just before 30.
            if (!placed && numericValue(firstField(line)) > code) {
                out += companions;
                placed = true;
            }
            // Each line is written back with CR LF, so a last line that had no end gains one and
            // nothing can run into it.
            out += line + "\r\n";
        }
        // Reached when no line has a larger code, which includes an empty file; the companions
        // then go at the end.
        if (!placed)
            out += companions;
        if (!rewriteLinked(*fileCode, out))
            return false;
    }
    return true;
}

// Counterpart of RewriteLinkedFiles: drops every line whose first field equals the code as a
// number, so the padded "00001234" matches 1234. It needs no descriptor, and a file is written
// back even when no line matched.
bool DeleteLinkedRecords(const CardData& c, double code)
{
    const std::string section = c.LinkSection;
    const std::int32_t files = linkedFileCount(section);
    for (std::int32_t i = 1; i <= files; ++i) {
        auto fileCode = linkValue(section, "File" + std::to_string(i));
        if (!fileCode)
            continue;
        auto b = readLinked(*fileCode);
        if (!b)
            return false;
        std::string out;
        for (const std::string& line : kv::splitLines(*b))
            if (numericValue(firstField(line)) != code)
                out += line + "\r\n";
        if (!rewriteLinked(*fileCode, out))
            return false;
    }
    return true;
}

std::int32_t GetFileInfoWidth(const CardData& c, std::int32_t fieldIndex)
{
    if (fieldIndex < 0 || fieldIndex >= std::int32_t(c.FieldTable.size()))
        return 0;
    const FieldDef& f = c.FieldTable[std::size_t(fieldIndex)];
    const TransferLists& t = transferLists();
    // FileInfoTable is used from entry 1, so FileInfoCount itself is a valid index; the size test
    // guards against a count larger than the table. A name match overrides the field's own width.
    for (std::int32_t i = 1; i <= t.FileInfoCount && i < std::int32_t(t.FileInfoTable.size()); ++i)
        if (t.FileInfoTable[std::size_t(i)].Name == f.ColumnName)
            return t.FileInfoTable[std::size_t(i)].Count;
    return f.Width;
}

// Only mode 1 is cleared; other modes stay as they are.
void ResetLinkMode(CardData& c)
{
    if (c.LinkMode == 1)
        c.LinkMode = 0;
}

}  // namespace kavora
