// The profile API over files: cached reads, locked atomic writes.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>

#include "ini_internal.h"
#include "kv/text.h"
#include "plat/atomic.h"
#include "plat/fd.h"
#include "plat/ini.h"
#include "plat/path.h"
#include "plat/settings.h"

namespace plat {

namespace {

using DocPtr = std::shared_ptr<const ini::Document>;

struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    std::int64_t mtimeNs = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const struct stat& st)
{
    return Stamp{st.st_dev, st.st_ino, st.st_size, std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// File times come from a coarse clock, and a freed inode number is soon
// reused: a file replaced within the same tick can match every field of the
// old stamp. A stamp is trusted only once the file's time lies clearly
// before the moment it was read; until then every call reads it again.
constexpr std::int64_t kClockSlackNs = 20'000'000;

std::int64_t nowNs()
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

struct Cached {
    Stamp stamp;
    DocPtr doc;
    std::int64_t readNs = 0;  // taken before the bytes were read
    bool fresh(const Stamp& now) const { return stamp == now && stamp.mtimeNs + kClockSlackNs < readNs; }
};

bool g_cacheEnabled = true;
Code g_lastWriteError = 0;
constexpr Code kInvalidParameter = 87;

bool writeFailed(Code c)
{
    g_lastWriteError = c;
    return false;
}

std::unordered_map<std::string, Cached>& cache()
{
    static std::unordered_map<std::string, Cached> c;
    return c;
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A file named without a folder lies in the Windows folder.
Result<std::string> resolve(const char* file, PathMode mode)
{
    std::string_view f = file ? std::string_view(file) : std::string_view("WIN.INI");
    if (f.empty())
        return fail(kFileNotFound);
    if (f.find_first_of("\\/:") == std::string_view::npos)
        return toNative(appendSlash(GetWindowsDirectory()) + std::string(f), mode);
    return toNative(f, mode);
}

bool readAll(int fd, std::string& out)
{
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(buf, std::size_t(n));
    }
}

// The parsed file, or null when it is missing or unreadable.
DocPtr load(const std::string& native)
{
    struct stat st;
    if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    if (g_cacheEnabled) {
        auto it = cache().find(native);
        if (it != cache().end() && it->second.fresh(stampOf(st)))
            return it->second.doc;
    }
    std::int64_t readNs = nowNs();
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    std::string bytes;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && readAll(fd, bytes);
    ::close(fd);
    if (!ok)
        return nullptr;
    auto doc = std::make_shared<const ini::Document>(ini::Document::parse(bytes));
    if (g_cacheEnabled)
        cache()[native] = Cached{stampOf(st), doc, readNs};
    return doc;
}

// Resolving a path case-insensitively costs a stat per component; reads
// remember the answer. It is used again only while the drive root is the same
// and the file's folder is unchanged (no entry added, removed or renamed in
// it since, checked with the same care for coarse time stamps as the files).
struct Resolved {
    std::string native, root;
    Stamp folder;
    std::int64_t resolvedNs = 0;
    bool exact = false;  // every component named as on disk: no case variant can win over it
};

// Whether the native path ends in the path's own components, spelled alike.
bool spelledAsOnDisk(std::string_view win, std::string_view native)
{
    if (win.size() >= 2 && win[1] == ':')
        win.remove_prefix(2);
    std::string tail;
    std::size_t pos = 0;
    while (pos <= win.size()) {
        std::size_t end = win.find_first_of("\\/", pos);
        if (end == std::string_view::npos)
            end = win.size();
        std::string_view c = win.substr(pos, end - pos);
        pos = end + 1;
        if (c.empty() || c == ".")
            continue;
        if (c == ".." || c.back() == '.' || c.back() == ' ')
            return false;  // normalised away
        tail += '/';
        tail += c;
    }
    return !tail.empty() && native.size() >= tail.size() && native.substr(native.size() - tail.size()) == tail;
}

std::unordered_map<std::string, Resolved>& pathCache()
{
    static std::unordered_map<std::string, Resolved> c;
    return c;
}

// Files looked for and not found (a set of INI files is probed for every
// card) are remembered the same way: the answer holds while the folder that
// would hold the file is unchanged, since a file created in it, renamed into
// it or named in another case changes the folder.
struct Missing {
    std::string folderOf;  // a native path in that folder
    std::string root;
    Stamp folder;
    std::int64_t resolvedNs = 0;
};

std::unordered_map<std::string, Missing>& missingCache()
{
    static std::unordered_map<std::string, Missing> c;
    return c;
}

bool folderStamp(const std::string& native, Stamp& out)
{
    std::size_t slash = native.rfind('/');
    std::string folder = slash == 0 ? "/" : native.substr(0, slash);
    struct stat st;
    if (slash == std::string::npos || ::stat(folder.c_str(), &st) != 0)
        return false;
    out = stampOf(st);
    return true;
}

// Only a file missing from an existing folder is remembered, and only when
// nothing at all lies under the name (a dangling link may come to life
// without the folder changing).
void rememberMissing(const std::string& key, const std::string& win, std::string_view root, std::int64_t resolvedNs,
                     Code code)
{
    missingCache().erase(key);
    if (code != kFileNotFound)
        return;
    auto where = toNative(win, PathMode::ForCreate);
    struct stat st;
    if (!where || ::lstat(where->c_str(), &st) == 0 || errno != ENOENT)
        return;
    Missing m{*where, std::string(root), {}, resolvedNs};
    if (folderStamp(m.folderOf, m.folder))
        missingCache()[key] = std::move(m);
}

// `cached` tells whether the answer came from memory; `again` skips memory.
Result<std::string> resolveForRead(const char* file, bool& cached, bool again = false)
{
    cached = false;
    std::string_view f = file ? std::string_view(file) : std::string_view("WIN.INI");
    if (f.empty())
        return fail(kFileNotFound);
    std::string win = f.find_first_of("\\/:") == std::string_view::npos
                          ? appendSlash(GetWindowsDirectory()) + std::string(f)
                          : std::string(f);
    if (!g_cacheEnabled)
        return toNative(win, PathMode::Existing);
    bool absolute = win.size() >= 3 && win[1] == ':' && (win[2] == '\\' || win[2] == '/');
    std::string cwd = absolute ? std::string() : currentDirectory();
    char letter = absolute ? win[0] : (cwd.empty() ? 'C' : cwd[0]);
    if (letter >= 'a' && letter <= 'z')
        letter = char(letter - 32);
    const auto& drives = settings().drives;
    auto d = drives.find(letter);
    std::string_view root = d == drives.end() ? std::string_view() : std::string_view(d->second);
    std::string key = absolute ? win : win + '\0' + cwd;

    auto it = pathCache().find(key);
    if (!again && it != pathCache().end() && it->second.root == root) {
        Stamp now;
        const Resolved& r = it->second;
        cached = true;
        if (r.exact)
            return r.native;
        if (folderStamp(r.native, now) && now == r.folder && r.folder.mtimeNs + kClockSlackNs < r.resolvedNs)
            return r.native;
        cached = false;
    }
    auto miss = missingCache().find(key);
    if (!again && miss != missingCache().end() && miss->second.root == root) {
        Stamp now;
        const Missing& m = miss->second;
        if (folderStamp(m.folderOf, now) && now == m.folder && m.folder.mtimeNs + kClockSlackNs < m.resolvedNs)
            return fail(kFileNotFound);
    }
    std::int64_t resolvedNs = nowNs();
    auto native = toNative(win, PathMode::Existing);
    if (!native) {
        if (it != pathCache().end())
            pathCache().erase(it);
        rememberMissing(key, win, root, resolvedNs, native.error());
        return native;
    }
    if (miss != missingCache().end())
        missingCache().erase(miss);
    Resolved r{*native, std::string(root), {}, resolvedNs, spelledAsOnDisk(win, *native)};
    if (folderStamp(r.native, r.folder))
        pathCache()[key] = std::move(r);
    return native;
}

DocPtr loadProfile(const char* file)
{
    bool cached = false;
    auto native = resolveForRead(file, cached);
    if (!native)
        return nullptr;
    DocPtr doc = load(*native);
    if (!doc && cached) {
        // Gone under the remembered name: a case variant may be there now.
        native = resolveForRead(file, cached, true);
        doc = native ? load(*native) : nullptr;
    }
    return doc;
}

std::uint32_t copyText(std::string_view s, char* buffer, std::uint32_t size)
{
    std::size_t n = std::min<std::size_t>(s.size(), size - 1);
    if (n)
        std::memcpy(buffer, s.data(), n);
    buffer[n] = '\0';
    return std::uint32_t(n);
}

// Sign and leading decimal digits; no digits -> 0. The digits wrap around
// at 32 bits as Windows' reader does ("4294967297" is 1).
std::int32_t leadingInt(std::string_view v)
{
    bool neg = false;
    std::size_t i = 0;
    if (i < v.size() && (v[i] == '-' || v[i] == '+'))
        neg = v[i++] == '-';
    std::uint32_t n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
        n = n * 10u + std::uint32_t(v[i] - '0');
    if (neg)
        n = 0u - n;
    return static_cast<std::int32_t>(n);
}

// Serialises writers of one file across processes. The lock file lives in
// the per-user runtime folder and is never removed (removing it would let two
// writers hold different locks).
class WriterLock {
public:
    explicit WriterLock(const std::string& native)
    {
        auto dir = userRuntimeDir();
        if (!dir)
            return;  // no runtime folder: write unlocked rather than not at all
        // Case variants of a name share a lock.
        char name[40];
        std::snprintf(name, sizeof name, "/ini-%08x.lock", static_cast<unsigned>(kv::nameHash(native)));
        fd_.reset(::open((*dir + name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd_)
            return;
        while (::flock(fd_.get(), LOCK_EX) != 0 && errno == EINTR) {}
    }

private:
    Fd fd_;  // the lock goes with the descriptor
};

bool writeAllFd(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// Replaces the file through a temporary copy; only when its folder takes no
// new file, rewrites it in place (still under the writer lock). Gives the
// stamp of the written file, taken before it becomes visible to others.
std::optional<Stamp> store(const std::string& native, bool existed, std::string_view bytes)
{
    struct stat st;
    auto w = AtomicFileWriter::createNative(native);
    if (w) {
        if (auto r = w->write(bytes); !r)
            return writeFailed(r.error()), std::nullopt;
        if (::fstat(w->fd(), &st) != 0)
            return writeFailed(codeFromErrno(errno)), std::nullopt;
        if (auto r = w->commit(); !r)
            return writeFailed(r.error()), std::nullopt;
        return stampOf(st);
    }
    if (!existed || w.error() != kAccessDenied)
        return writeFailed(w.error()), std::nullopt;
    int fd = ::open(native.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return writeFailed(codeFromErrno(errno)), std::nullopt;
    bool ok = writeAllFd(fd, bytes) && ::fsync(fd) == 0 && ::fstat(fd, &st) == 0;
    int err = errno;
    ok = (::close(fd) == 0) && ok;
    if (!ok)
        return writeFailed(codeFromErrno(err)), std::nullopt;
    return stampOf(st);
}

struct UsDefault {
    const char* key;
    const char* value;
};
constexpr UsDefault kUsIntl[] = {
    {"iCurrDigits", "2"}, {"sCurrency", "$"},      {"iCurrency", "0"},
    {"iNegCurr", "0"},    {"sMonDecimalSep", "."}, {"sMonThousandSep", ","},
};

// The answer of a US system for an [intl] key WIN.INI lacks, else null.
const char* usFallback(const char* section, const char* key)
{
    if (!section || !key || !ini::sameName(trimBlanks(section), "intl"))
        return nullptr;
    for (const UsDefault& d : kUsIntl)
        if (ini::sameName(trimBlanks(key), d.key)) {
            DocPtr doc = loadProfile(nullptr);
            return doc && doc->get(section, key) ? nullptr : d.value;
        }
    return nullptr;
}

}  // namespace

namespace ini_internal {
std::string fileIdentity(const char* file)
{
    bool cached = false;
    auto native = resolveForRead(file, cached);
    struct stat st;
    if (native && cached && ::stat(native->c_str(), &st) != 0)
        native = resolveForRead(file, cached, true);
    if (!native || ::stat(native->c_str(), &st) != 0)
        return "missing";
    Stamp s = stampOf(st);
    // A stamp too close to now may hide a change made in the same clock tick.
    if (s.mtimeNs + kClockSlackNs >= nowNs())
        return {};
    return *native + '\0' + std::to_string(s.dev) + ':' + std::to_string(s.ino) + ':' + std::to_string(s.size) + ':' +
           std::to_string(s.mtimeNs);
}
}  // namespace ini_internal

namespace ini {
// Names, each NUL-terminated, plus a final NUL. When they do not fit, the
// buffer still ends in two NULs and the answer is size - 2.
std::uint32_t copyNameList(const std::vector<std::string_view>& names, char* buffer, std::uint32_t size)
{
    if (!buffer || size == 0)
        return 0;
    std::string all;
    for (std::string_view n : names) {
        all.append(n);
        all.push_back('\0');
    }
    if (all.size() < size) {
        std::memcpy(buffer, all.data(), all.size());
        buffer[all.size()] = '\0';
        return std::uint32_t(all.size());
    }
    if (size <= 2) {
        std::memset(buffer, 0, size);
        return 0;
    }
    std::memcpy(buffer, all.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

void setCacheEnabled(bool enabled)
{
    g_cacheEnabled = enabled;
    if (!enabled)
        clearCache();
}
void clearCache()
{
    cache().clear();
    pathCache().clear();
    missingCache().clear();
}
std::uint32_t lastWriteError() { return g_lastWriteError; }
}  // namespace ini

std::uint32_t GetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer,
                                      std::uint32_t size, const char* file)
{
    if (!buffer || size == 0)
        return 0;
    std::string_view d = def ? std::string_view(def) : std::string_view();
    while (!d.empty() && d.back() == ' ')
        d.remove_suffix(1);  // as Windows does
    DocPtr doc = loadProfile(file);
    if (!section || !key) {
        std::vector<std::string_view> names;
        if (doc)
            names = section ? doc->keyNames(section) : doc->sectionNames();
        return names.empty() ? copyText(d, buffer, size) : ini::copyNameList(names, buffer, size);
    }
    std::optional<std::string_view> v = doc ? doc->get(section, key) : std::nullopt;
    return copyText(v ? *v : d, buffer, size);
}

std::int32_t GetPrivateProfileInt(const char* section, const char* key, std::int32_t def, const char* file)
{
    if (!section || !key)
        return def;
    DocPtr doc = loadProfile(file);
    std::optional<std::string_view> v = doc ? doc->get(section, key) : std::nullopt;
    if (!v || v->empty())
        return def;
    return leadingInt(*v);
}

namespace {

// Re-reads the file under the writer lock, applies `edit` to it and commits
// the result once through the atomic replace. `edit` returns false to refuse
// (nothing is written, error 87).
bool lockedUpdate(const char* file, const std::function<ini::Document::Write(ini::Document&)>& edit)
{
    auto native = resolve(file, PathMode::ForCreate);
    if (!native)
        return writeFailed(native.error());

    WriterLock lock(*native);
    // Another writer may have created the file (in another case) meanwhile.
    native = resolve(file, PathMode::ForCreate);
    if (!native)
        return writeFailed(native.error());
    struct stat st;
    bool existed = ::stat(native->c_str(), &st) == 0;
    std::string bytes;
    if (existed) {
        // Read-only means the owner's write bit is clear, whoever we are.
        if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR))
            return writeFailed(kAccessDenied);
        int fd = ::open(native->c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return writeFailed(codeFromErrno(errno));
        bool ok = readAll(fd, bytes);
        int err = errno;
        ::close(fd);
        if (!ok)
            return writeFailed(codeFromErrno(err));
    } else if (errno != ENOENT) {
        return writeFailed(codeFromErrno(errno));
    }

    std::int64_t readNs = nowNs();
    ini::Document doc = ini::Document::parse(bytes);
    ini::Document::Write r = edit(doc);
    if (r == ini::Document::Write::Refused)
        return writeFailed(kInvalidParameter);
    if (r == ini::Document::Write::Unchanged)
        return true;
    std::optional<Stamp> written = store(*native, existed, doc.serialize());
    if (!written)
        return writeFailed(g_lastWriteError ? g_lastWriteError : kGenFailure);
    if (g_cacheEnabled)
        cache()[*native] = Cached{*written, std::make_shared<const ini::Document>(std::move(doc)), readNs};
    return true;
}

}  // namespace

bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file)
{
    g_lastWriteError = 0;
    if (!section)
        return (!key && !value) || writeFailed(kFileNotFound);  // all null: a flush
    if (!ini::validSectionName(section))
        return writeFailed(kInvalidParameter);
    if (key && !ini::validKeyName(key))
        return writeFailed(kInvalidParameter);
    if (key && value && !ini::validValue(value))
        return writeFailed(kInvalidParameter);
    return lockedUpdate(file, [&](ini::Document& doc) {
        return !key ? doc.removeSection(section) : !value ? doc.removeKey(section, key) : doc.set(section, key, value);
    });
}

namespace ini {

bool update(std::string_view file, const std::function<void(Updater&)>& fn)
{
    g_lastWriteError = 0;
    std::string f(file);
    return lockedUpdate(f.c_str(), [&](Document& doc) {
        Updater u(doc);
        fn(u);
        if (u.refused_)
            return Document::Write::Refused;
        return u.changed_ ? Document::Write::Changed : Document::Write::Unchanged;
    });
}

Document::Write Updater::set(std::string_view section, std::string_view key, std::string_view value)
{
    if (refused_)
        return Document::Write::Refused;
    if (!validSectionName(section) || !validKeyName(key) || !validValue(value)) {
        refused_ = true;
        return Document::Write::Refused;
    }
    Document::Write r = doc_.set(section, key, value);
    if (r == Document::Write::Refused)
        refused_ = true;
    if (r == Document::Write::Changed)
        changed_ = true;
    return r;
}

}  // namespace ini

std::uint32_t GetProfileString(const char* section, const char* key, const char* def, char* buffer, std::uint32_t size)
{
    if (const char* us = usFallback(section, key))
        def = us;
    return GetPrivateProfileString(section, key, def, buffer, size, "WIN.INI");
}

std::int32_t GetProfileInt(const char* section, const char* key, std::int32_t def)
{
    if (const char* us = usFallback(section, key))
        return leadingInt(us);
    return GetPrivateProfileInt(section, key, def, "WIN.INI");
}

std::string profileString(std::string_view section, std::string_view key, std::string_view def, std::uint32_t size,
                          std::string_view file)
{
    if (size == 0)
        return {};
    std::string s(section), k(key), d(def), f(file), buf(size, '\0');
    std::uint32_t n = GetPrivateProfileString(section.data() ? s.c_str() : nullptr, key.data() ? k.c_str() : nullptr,
                                              def.data() ? d.c_str() : nullptr, buf.data(), size, f.c_str());
    buf.resize(n);
    return buf;
}

}  // namespace plat
