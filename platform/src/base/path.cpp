// Windows paths over the native file system. Paths stay in Windows form in
// the programs; they become native here, resolving each component without
// regard to case (exact name first, then a scan of the folder).
#include "plat/path.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "files_internal.h"
#include "plat/settings.h"

namespace plat {
namespace {

constexpr Code kDirectoryName = 267;  // a file where a folder was expected
constexpr Code kInvalidParameter = 87;

// ---- folder cache: name lookups without case --------------------------------

struct Listing {
    // Device and inode identify the folder that was read, so another folder put under the same
    // path does not match the old listing.
    dev_t dev = 0;
    ino_t ino = 0;
    std::int64_t mtimeNs = 0;
    std::int64_t ctimeNs = 0;                              // moves on every change, and cannot be set back
    std::unordered_map<std::string, std::string> byUpper;  // upper-cased -> first name in listing order
};

// Keyed by the native folder path as the caller spells it. Entries are checked against the
// folder's current stamps in findEntry before they are used.
std::map<std::string, Listing>& folderCache()
{
    static std::map<std::string, Listing> c;
    return c;
}

std::int64_t nsOf(const timespec& t) { return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

std::int64_t nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return nsOf(t);
}

// Time stamps are coarse (a clock tick, two seconds on some file systems):
// a folder changed within this margin of its scan is never cached, so a later
// change in the same tick cannot hide behind unchanged time stamps.
constexpr std::int64_t kTrustMarginNs = 3'000'000'000;

bool scanFolder(const std::string& dir, Listing& out)
{
    DIR* d = ::opendir(dir.c_str());  // opendir uses O_CLOEXEC
    if (!d)
        return false;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        std::string up = detail::upperAscii(name);
        // Names that differ only in case share one key, and the bytewise smallest is kept whatever
        // order readdir gives: of "readme" and "README", "README" wins.
        auto it = out.byUpper.find(up);
        if (it == out.byUpper.end())
            out.byUpper.emplace(std::move(up), std::move(name));
        else if (name < it->second)
            it->second = std::move(name);
    }
    ::closedir(d);
    return true;
}

// ---- current folder ---------------------------------------------------------

struct Current {
    // While false, the next knownCurrent call derives drive and components from the process's
    // working folder.
    bool known = false;
    char drive = 'C';
    std::vector<std::string> comps;  // below the drive root
};

Current& current()
{
    static Current c;
    return c;
}

// Works on the text alone: "/a/./b/../c" gives a and c, and a ".." at the root is dropped. Links
// are not followed, so ".." removes the name before it, not the link target's parent.
std::vector<std::string> nativeComponents(std::string_view p)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < p.size()) {
        std::size_t j = p.find('/', i);
        if (j == std::string_view::npos)
            j = p.size();
        std::string_view c = p.substr(i, j - i);
        if (c == "..") {
            if (!out.empty())
                out.pop_back();
        } else if (!c.empty() && c != ".") {
            out.emplace_back(c);
        }
        i = j + 1;
    }
    return out;
}

std::string nativeCwd()
{
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf))
        return buf;
    return "/";
}

// Native path -> drive + components below its root (longest root wins).
bool windowsParts(std::string_view native, char& drive, std::vector<std::string>& rest)
{
    std::string abs(native);
    if (abs.empty() || abs.front() != '/')
        abs = detail::nativeJoin(nativeCwd(), abs);
    // Both sides are compared as components, so a trailing slash in a drive root makes no
    // difference and "/data/c" is no prefix of "/data/cd".
    auto comps = nativeComponents(abs);
    bool found = false;
    std::size_t best = 0;
    for (const auto& [letter, root] : settings().drives) {
        auto rc = nativeComponents(root);
        if (rc.size() > comps.size())
            continue;
        // A root of "/" has no components, the same count best starts with, so found is needed for
        // it to be accepted at all. With roots "/home/u" and "/home/u/d", the path "/home/u/d/x"
        // goes to the second, leaving x. Of equal roots the first one met stays.
        if (found && rc.size() <= best)
            continue;
        bool prefix = true;
        for (std::size_t i = 0; i < rc.size() && prefix; ++i)
            prefix = rc[i] == comps[i];
        if (!prefix)
            continue;
        found = true;
        best = rc.size();
        drive = letter;
    }
    if (!found)
        return false;
    rest.assign(comps.begin() + std::ptrdiff_t(best), comps.end());
    return true;
}

// The answer is remembered until setCurrentDirectory or clearPathCache changes it; a chdir made
// directly is not noticed in between.
Current& knownCurrent()
{
    Current& c = current();
    if (!c.known) {
        c.known = true;
        c.comps.clear();
        if (!windowsParts(nativeCwd(), c.drive, c.comps)) {
            // The working folder lies outside every drive root, so the programs are told they are
            // at the root of the first drive. The process itself is not moved.
            c.drive = settings().drives.empty() ? 'C' : settings().drives.begin()->first;
            c.comps.clear();
        }
    }
    return c;
}

// No components gives "C:\" with its backslash; a and b give "C:\a\b" without one at the end.
std::string windowsForm(char drive, const std::vector<std::string>& comps)
{
    std::string r{drive, ':', '\\'};
    for (std::size_t i = 0; i < comps.size(); ++i) {
        if (i)
            r += '\\';
        r += comps[i];
    }
    return r;
}

// ---- Windows path parsing ---------------------------------------------------

bool invalidNameChar(unsigned char c) { return c < 0x20 || std::strchr("<>:\"|?*", c) != nullptr; }

struct Parsed {
    char drive = 'C';
    std::vector<std::string> comps;
};

// Makes a path absolute by text alone, without looking at the disk. With C:\games\x as the current
// folder, "..\y" gives C with games and y, while "D:y" gives D with y, since no current folder is
// kept for other drives.
Result<Parsed> parseWindows(std::string_view p)
{
    if (p.empty())
        return fail(kPathNotFound);
    std::string s(p);
    for (char& c : s)
        if (c == '/')
            c = '\\';
    if (s.size() >= 2 && s[0] == '\\' && s[1] == '\\')
        return fail(kBadNetPath);

    Parsed out;
    const Current& cur = knownCurrent();
    std::string_view rest = s;
    bool hasDrive = s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
    out.drive = hasDrive ? detail::upperAscii(s[0]) : cur.drive;
    if (hasDrive)
        rest.remove_prefix(2);
    if (!rest.empty() && rest.front() == '\\') {
        // from the drive's root
    } else if (out.drive == cur.drive) {
        // Also taken for "C:name" when C is the current drive, and for a bare "C:", which thus
        // means the current folder.
        out.comps = cur.comps;
    }
    std::size_t i = 0;
    // The end position is let in once more; it yields an empty component, which is skipped, so a
    // trailing backslash changes nothing.
    while (i <= rest.size()) {
        std::size_t j = rest.find('\\', i);
        if (j == std::string_view::npos)
            j = rest.size();
        std::string c(rest.substr(i, j - i));
        i = j + 1;
        // Spaces go before the test for dots, so that ".. " still counts as the parent folder.
        while (!c.empty() && c.back() == ' ')
            c.pop_back();
        if (c.empty() || c == ".")
            continue;
        if (c == "..") {
            if (!out.comps.empty())
                out.comps.pop_back();  // stops at the root
            continue;
        }
        // Trailing dots and spaces are dropped as Windows does: "name. ." becomes "name", and
        // "..." becomes nothing and is skipped.
        while (!c.empty() && (c.back() == '.' || c.back() == ' '))
            c.pop_back();
        if (c.empty())
            continue;
        for (unsigned char ch : c)
            if (invalidNameChar(ch))
                return fail(kInvalidName);
        out.comps.push_back(std::move(c));
    }
    // resolve looks this letter up with at(), which would throw for a drive that is not mapped.
    if (!settings().drives.count(out.drive))
        return fail(kPathNotFound);
    return out;
}

struct Resolved {
    std::string native;
    std::vector<std::string> comps;  // names as found on disk (or as written)
};

// Existing needs the whole path to be there, ForCreate allows only the last name to be missing,
// and Lexical accepts anything, keeping names as written once the walk can go no further. In the
// first two modes a missing last name gives kFileNotFound (Existing only) and a missing folder
// kPathNotFound.
Result<Resolved> resolve(const Parsed& p, PathMode mode)
{
    Resolved r;
    r.native = settings().drives.at(p.drive);
    struct stat st {};
    // Most paths name what is there, spelled as it is: one stat of the whole
    // path then stands for the walk below, which would find every name as
    // written (each folder on the way is one, or the stat would have failed).
    std::string whole = r.native;
    for (const std::string& comp : p.comps)
        whole = detail::nativeJoin(whole, comp);
    // A bare drive root is left to the code below, which also checks that it is a folder.
    if (!p.comps.empty() && ::stat(whole.c_str(), &st) == 0) {
        r.native = std::move(whole);
        r.comps = p.comps;
        return r;
    }
    bool folderOk = ::stat(r.native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (!folderOk && mode != PathMode::Lexical)
        return fail(kPathNotFound);
    for (std::size_t i = 0; i < p.comps.size(); ++i) {
        const std::string& comp = p.comps[i];
        bool last = i + 1 == p.comps.size();
        if (!folderOk) {  // lexical past a missing folder: as written
            r.native = detail::nativeJoin(r.native, comp);
            r.comps.push_back(comp);
            continue;
        }
        std::string name = comp;
        std::string cand = detail::nativeJoin(r.native, name);
        int rc = ::stat(cand.c_str(), &st);
        int err = rc == 0 ? 0 : errno;
        // Only a missing name is worth a search for another case; an error such as denied access
        // would not be cured by one.
        if (rc != 0 && (err == ENOENT || err == ENOTDIR)) {
            std::string other = detail::findEntry(r.native, comp);
            if (!other.empty()) {
                name = other;
                cand = detail::nativeJoin(r.native, name);
                rc = ::stat(cand.c_str(), &st);
                err = rc == 0 ? 0 : errno;
                if (rc != 0 && mode == PathMode::ForCreate && last)
                    err = 0;  // e.g. a dangling link: reuse the name
            }
        }
        if (rc != 0 && err != 0) {
            if (err != ENOENT && err != ENOTDIR && mode != PathMode::Lexical)
                return fail(codeFromErrno(err));
            if (mode == PathMode::Existing)
                return fail(last ? kFileNotFound : kPathNotFound);
            if (mode == PathMode::ForCreate && !last)
                return fail(kPathNotFound);
            // Reached by Lexical, whose later names are then appended unchecked, and by ForCreate
            // on the last name, where the loop ends anyway.
            folderOk = false;
        } else if (!last && rc == 0 && !S_ISDIR(st.st_mode)) {
            // A file stands where a folder is needed, so nothing can lie below it.
            if (mode != PathMode::Lexical)
                return fail(kPathNotFound);
            folderOk = false;
        }
        r.native = detail::nativeJoin(r.native, name);
        r.comps.push_back(name);
    }
    return r;
}

}  // namespace

namespace detail {

// Looks at the owner's write bit only: 0444 is read-only and 0644 is not, whatever the group and
// others may do.
bool isReadOnlyMode(unsigned mode) { return (mode & S_IWUSR) == 0; }

// Gives the entry's name as spelled on disk, not a full path. Empty means that no entry matches or
// that the folder cannot be read.
std::string findEntry(const std::string& dir, std::string_view name)
{
    // The stamps are taken before the scan. If the folder changes during it, the stored stamps are
    // the older ones and the next lookup scans again.
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    auto& cache = folderCache();
    std::string up = upperAscii(name);
    auto it = cache.find(dir);
    // One differing field is enough to discard the listing. The change time catches what the
    // modification time may miss, since a program can set the latter back.
    if (it != cache.end() && it->second.dev == st.st_dev && it->second.ino == st.st_ino &&
        it->second.mtimeNs == nsOf(st.st_mtim) && it->second.ctimeNs == nsOf(st.st_ctim)) {
        auto f = it->second.byUpper.find(up);
        return f == it->second.byUpper.end() ? std::string() : f->second;
    }
    std::int64_t started = nowNs();
    Listing l;
    l.dev = st.st_dev;
    l.ino = st.st_ino;
    l.mtimeNs = nsOf(st.st_mtim);
    l.ctimeNs = nsOf(st.st_ctim);
    if (!scanFolder(dir, l))
        return {};
    auto f = l.byUpper.find(up);
    // Copied out now, because the listing may be moved into the cache below.
    std::string found = f == l.byUpper.end() ? std::string() : f->second;
    // emplace does not replace an existing entry, so the outdated one has to go first.
    if (it != cache.end())
        cache.erase(it);
    // The later of the two times counts. A folder changed one second before the scan is answered
    // but not cached; one changed four seconds before is cached.
    if (std::max(l.mtimeNs, l.ctimeNs) + kTrustMarginNs < started) {
        // Keeps the cache bounded by dropping everything at 512 folders; the listings are simply
        // read again when needed.
        if (cache.size() >= 512)
            cache.clear();
        cache.emplace(dir, std::move(l));
    }
    return found;
}

// "C:\a\b.txt" splits into "C:\a\" and "b.txt". The separator stays with the folder because "C:"
// without it would mean the current folder, not the root. A path ending in a separator has an
// empty last part.
SplitPath splitLast(std::string_view p)
{
    SplitPath s;
    auto pos = p.find_last_of("\\/");
    if (pos == std::string_view::npos) {
        if (p.size() >= 2 && p[1] == ':') {  // "C:name": relative on that drive
            s.folderWin = std::string(p.substr(0, 2));
            s.last = std::string(p.substr(2));
        } else {
            s.last = std::string(p);
        }
        return s;
    }
    s.folderWin = std::string(p.substr(0, pos + 1));
    s.last = std::string(p.substr(pos + 1));
    return s;
}

}  // namespace detail

// Call this after the drive map or the working folder has been changed from outside; the next use
// reads both afresh.
void clearPathCache()
{
    folderCache().clear();
    current().known = false;
}

Result<std::string> toNative(std::string_view windowsPath, PathMode mode)
{
    auto parsed = parseWindows(windowsPath);
    if (!parsed)
        return fail(parsed.error());
    auto r = resolve(*parsed, mode);
    if (!r)
        return fail(r.error());
    return std::move(r->native);
}

// Converts the text only: the path need not exist, and its names keep their case. A relative path
// is taken from the process's working folder when matching drives.
std::string toWindows(std::string_view nativePath)
{
    char drive = 'C';
    std::vector<std::string> rest;
    if (windowsParts(nativePath, drive, rest))
        return windowsForm(drive, rest);
    // Outside every mapped drive: keep the native path, Windows separators.
    std::string r(nativePath);
    for (char& c : r)
        if (c == '/')
            c = '\\';
    return r;
}

std::string programFolder()
{
    char buf[PATH_MAX];
    // readlink writes no terminating NUL, so the length it returns bounds the view below.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return currentDirectory();
    return toWindows(detail::nativeParent(std::string_view(buf, std::size_t(n))));
}

std::string currentDirectory()
{
    const Current& c = knownCurrent();
    return windowsForm(c.drive, c.comps);
}

// The remembered folder is changed only after chdir has succeeded, so a failure leaves both it and
// the process where they were.
Result<void> setCurrentDirectory(std::string_view windowsPath)
{
    auto parsed = parseWindows(windowsPath);
    if (!parsed)
        return fail(parsed.error());
    auto r = resolve(*parsed, PathMode::Existing);
    if (!r)
        return fail(r.error());
    struct stat st {};
    if (::stat(r->native.c_str(), &st) != 0)
        return fail(codeFromErrno(errno));
    if (!S_ISDIR(st.st_mode))
        return fail(kDirectoryName);
    if (::chdir(r->native.c_str()) != 0)
        return fail(codeFromErrno(errno));
    Current& c = current();
    c.known = true;
    c.drive = parsed->drive;
    // The resolved names are kept, so a folder entered in another case is reported as it is
    // spelled on disk.
    c.comps = std::move(r->comps);
    return {};
}

// Goes to the root of the new drive, as no folder is remembered per drive. Naming the current
// drive succeeds and keeps the current folder.
Result<void> changeDrive(char letter)
{
    letter = detail::upperAscii(letter);
    if (letter == knownCurrent().drive)
        return {};
    if (!settings().drives.count(letter))
        return fail(kPathNotFound);
    return setCurrentDirectory(std::string{letter, ':', '\\'});
}

std::string GetWindowsDirectory() { return toWindows(settings().windowsFolder); }

char GetWindowsDrive()
{
    std::string w = GetWindowsDirectory();
    // A Windows folder outside every mapped drive has no letter in its converted form, so C is the
    // answer.
    return w.size() >= 2 && w[1] == ':' ? w[0] : 'C';
}

// Returns 0 on failure, otherwise the length without the NUL if copied, or the size needed with
// it. For the 8 characters of "C:\a.txt", a size of 8 gives 9 and copies nothing; a size of 9
// copies and gives 8.
std::uint32_t GetShortPathName(const char* longPath, char* buffer, std::uint32_t size, Code* err)
{
    auto setErr = [&](Code c) {
        if (err)
            *err = c;
    };
    setErr(0);
    if (!longPath) {
        setErr(kInvalidParameter);
        return 0;
    }
    auto n = toNative(longPath, PathMode::Existing);
    if (!n) {
        setErr(n.error());
        return 0;
    }
    // No 8.3 names: the short name is the long one.
    std::size_t len = std::strlen(longPath);
    if (!buffer || size <= len)
        return std::uint32_t(len + 1);  // size needed, nothing copied
    // memmove, because the caller may pass the same memory as input and output.
    std::memmove(buffer, longPath, len + 1);
    return std::uint32_t(len);
}

// Joins a relative name to a folder, refusing names that are empty, rooted, carry a colon or
// climb. "sub\x" passes, while "sub\..\x" is refused even though it would end up inside the
// folder. Only the text is examined.
Result<std::string> joinContained(std::string_view folder, std::string_view name)
{
    if (name.empty() || name.front() == '\\' || name.front() == '/' || name.find(':') != std::string_view::npos)
        return fail(kInvalidName);
    std::size_t i = 0;
    while (i <= name.size()) {
        std::size_t j = name.find_first_of("\\/", i);
        if (j == std::string_view::npos)
            j = name.size();
        std::string_view c = name.substr(i, j - i);
        i = j + 1;
        // Applied to each component, as the backslash and slash that separate them are not in the
        // forbidden set.
        for (unsigned char ch : c)
            if (invalidNameChar(ch))
                return fail(kInvalidName);
        // "..", and anything Windows would trim down to it, climbs out.
        if (c != "." && !c.empty() && c.find_first_not_of(". ") == std::string_view::npos)
            return fail(kInvalidName);
    }
    return appendSlash(folder) + std::string(name);
}

// An empty folder stays empty, since a lone backslash would turn a relative name into one from the
// drive's root.
std::string appendSlash(std::string_view windowsFolder)
{
    std::string r(windowsFolder);
    if (!r.empty() && r.back() != '\\' && r.back() != '/')
        r += '\\';
    return r;
}

}  // namespace plat
