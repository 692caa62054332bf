// Modem lines: ioctl on real ports, fixed or a shared file for ptys.
#include "plat/modemlines.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "plat/atomic.h"
#include "plat/settings.h"

namespace plat {

namespace {

// Each field takes six characters: a name of three letters, '=', the digit, then a space or the
// final newline. The digits therefore sit at 4, 10, 16, 22 and 28.
constexpr char kTemplate[] = "DSR=0 CTS=0 DCD=0 DTR=0 RTS=0\n";
static_assert(sizeof(kTemplate) - 1 == LinesFile::kSize);

// Reads exactly kSize characters from p, which needs no terminator. The digits may differ from the
// template, but only as '0' or '1'.
bool sameShape(const char* p)
{
    for (std::size_t i = 0; i < LinesFile::kSize; ++i) {
        bool digit = (i % 6) == 4;
        if (digit) {
            if (p[i] != '0' && p[i] != '1')
                return false;
        } else if (p[i] != kTemplate[i]) {
            return false;
        }
    }
    return true;
}

// Only s is folded to lower case, so prefix must be given in lower case: "FILE:" matches "file:",
// but nothing in capitals could match a prefix "FILE:".
bool startsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char a = s[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z')
            a = char(a - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

}  // namespace

// "File:/tmp/L" gives the path "/tmp/L" with its case kept. "fixed" must stand alone, so "fixed2",
// an empty value or anything else unknown leaves the default config.
ModemLinesConfig parseModemLines(std::string_view value)
{
    ModemLinesConfig cfg;
    if (startsWithNoCase(value, "file:")) {
        cfg.kind = ModemLinesKind::File;
        cfg.path = std::string(value.substr(5));
    } else if (startsWithNoCase(value, "fixed") && value.size() == 5) {
        cfg.kind = ModemLinesKind::Fixed;
    }
    return cfg;
}

ModemLinesConfig modemLinesFor(int n)
{
    // A port found on the machine, not set in the file, is a real one.
    if (settings().value("Serial", "COM" + std::to_string(n)).empty())
        return {};
    return parseModemLines(settings().value("ModemLines", "COM" + std::to_string(n)));
}

// ---- LinesFile ----

Result<LinesFile> LinesFile::create(const std::string& path, bool dsr, bool cts, bool dcd)
{
    // The extra character takes the terminator that memcpy brings along; it is not written to the
    // file, which must be exactly kSize long.
    char text[kSize + 1];
    std::memcpy(text, kTemplate, sizeof(kTemplate));
    text[kDsrAt] = dsr ? '1' : '0';
    text[kCtsAt] = cts ? '1' : '0';
    text[kDcdAt] = dcd ? '1' : '0';
    // A new file renamed into place: another process may still have the old
    // one mapped, and cutting a mapped file short kills it (SIGBUS).
    auto w = AtomicFileWriter::createNative(path);
    if (!w)
        return fail(w.error());
    if (auto r = w->write(std::string_view(text, kSize)); !r)
        return fail(r.error());
    if (auto r = w->commit(); !r)
        return fail(r.error());
    return open(path);
}

// Fails only when the file can't be opened. A file of the wrong type or size still gives a
// LinesFile with its path, but without a mapping, so valid() is false and a caller can name the
// file in a message.
Result<LinesFile> LinesFile::open(const std::string& path)
{
    Fd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (!fd)
        return fail(codeFromErrno(errno));
    LinesFile f;
    f.path_ = path;
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == off_t(kSize)) {
        // MAP_SHARED lets both sides see each other's changes. The mapping outlasts the
        // descriptor, so fd need not be kept.
        void* m = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
        if (m != MAP_FAILED)
            f.map_ = Mapping(m, kSize);
    }
    return f;
}

bool LinesFile::valid() const
{
    if (!map_.valid())
        return false;
    // Read through a volatile view: the peer changes the mapping under us.
    char copy[kSize];
    // sameShape() may look at a byte twice; the copy keeps the peer from changing it between the
    // two looks.
    const volatile char* p = static_cast<const char*>(map_.get());
    for (std::size_t i = 0; i < kSize; ++i)
        copy[i] = p[i];
    return sameShape(copy);
}

// Checks the whole text again on each call, so a line reads as off while the file is out of form,
// even if its own digit is '1'.
bool LinesFile::get(std::size_t at) const
{
    if (at >= kSize || !valid())
        return false;
    const volatile char* p = static_cast<const char*>(map_.get());
    return p[at] == '1';
}

// Stores a single byte and leaves the rest alone, so it can't undo a change the peer makes to
// another line at the same time.
void LinesFile::set(std::size_t at, bool on)
{
    if (at >= kSize || !valid())
        return;
    volatile char* p = static_cast<char*>(map_.get());
    p[at] = on ? '1' : '0';
}

// ---- line sources ----

namespace {

// TIOCMBIS and TIOCMBIC touch only the bit given, so DTR and RTS can be changed apart. Errors are
// dropped because a pty has no such lines.
void ioctlLine(int fd, int bit, bool on)
{
    if (fd >= 0)
        (void)::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit);
}

// Clear to send and data set ready are always on; carrier is on unless half is set.
std::uint32_t fixedStatus(bool half) { return kMsCtsOn | kMsDsrOn | (half ? 0u : kMsRlsdOn); }

class IoctlLines : public ModemLines {
public:
    std::uint32_t status(int fd, bool half) override
    {
        int bits = 0;
        // One failure settles it for this object: later calls skip the ioctl and give the fixed
        // status, even with another fd.
        if (fallback_ || fd < 0 || ::ioctl(fd, TIOCMGET, &bits) != 0) {
            fallback_ = true;  // ptys have no lines
            return fixedStatus(half);
        }
        return ((bits & TIOCM_CTS) ? kMsCtsOn : 0u) | ((bits & TIOCM_DSR) ? kMsDsrOn : 0u) |
               ((bits & TIOCM_CAR) ? kMsRlsdOn : 0u);
    }
    void setDtr(int fd, bool on) override { ioctlLine(fd, TIOCM_DTR, on); }
    void setRts(int fd, bool on) override { ioctlLine(fd, TIOCM_RTS, on); }

private:
    bool fallback_ = false;
};

// The status is made up, but DTR and RTS still go to the port.
class FixedLines : public ModemLines {
public:
    std::uint32_t status(int, bool half) override { return fixedStatus(half); }
    void setDtr(int fd, bool on) override { ioctlLine(fd, TIOCM_DTR, on); }
    void setRts(int fd, bool on) override { ioctlLine(fd, TIOCM_RTS, on); }
};

// Ignores the fd: inputs are read from the mapped file, and DTR and RTS are written there for the
// other side to read.
class FileLines : public ModemLines {
public:
    explicit FileLines(const std::string& path)
    {
        // If the open fails, file_ stays without a mapping: status() gives 0 and the setters do
        // nothing.
        auto f = LinesFile::open(path);
        if (f)
            file_ = std::move(*f);
    }
    std::uint32_t status(int, bool) override
    {
        // Tested on each call, so lines come back if the mapped text regains its form.
        if (!file_.valid()) {
            warnOnce();
            return 0;
        }
        return (file_.get(LinesFile::kCtsAt) ? kMsCtsOn : 0u) | (file_.get(LinesFile::kDsrAt) ? kMsDsrOn : 0u) |
               (file_.get(LinesFile::kDcdAt) ? kMsRlsdOn : 0u);
    }
    void setDtr(int, bool on) override { file_.set(LinesFile::kDtrAt, on); }
    void setRts(int, bool on) override { file_.set(LinesFile::kRtsAt, on); }

private:
    void warnOnce()
    {
        if (!warned_)
            std::fprintf(stderr, "modem lines file %s is not in the expected form; lines read as off\n",
                         file_.path().empty() ? "(missing)" : file_.path().c_str());
        warned_ = true;
    }
    LinesFile file_;
    bool warned_ = false;
};

}  // namespace

// Never returns null; Ioctl leaves the switch for the return below.
std::unique_ptr<ModemLines> ModemLines::make(const ModemLinesConfig& cfg)
{
    switch (cfg.kind) {
    case ModemLinesKind::Fixed: return std::make_unique<FixedLines>();
    case ModemLinesKind::File: return std::make_unique<FileLines>(cfg.path);
    case ModemLinesKind::Ioctl: break;
    }
    return std::make_unique<IoctlLines>();
}

}  // namespace plat
