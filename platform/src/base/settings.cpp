// Platform settings. The file follows the INI rules of the profile API
// (sections and keys without case, trimmed, quotes stripped); it is read with
// a small reader of its own so that the settings never depend on the profile
// cache they configure.
#include "plat/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files_internal.h"
#include "plat/path.h"

namespace plat {
namespace {

std::string homeFolder()
{
    if (const char* h = std::getenv("HOME"); h && *h)
        return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

std::string configFolder()
{
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
        return x;
    return homeFolder() + "/.config";
}

bool readWhole(const std::string& native, std::string& out)
{
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buf, std::size_t(n));
    }
    ::close(fd);
    return true;
}

void parseInto(std::string_view text, Settings& s)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::string section;
    bool inSection = false;
    while (!text.empty()) {
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        line = detail::trimBlanks(line);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            auto close = line.find_last_of(']');
            if (close != std::string_view::npos) {
                section = detail::upperAscii(detail::trimBlanks(line.substr(1, close - 1)));
                inSection = true;
                continue;
            }
        }
        auto eq = line.find('=');
        if (!inSection || eq == std::string_view::npos)
            continue;
        std::string key = detail::upperAscii(detail::trimBlanks(line.substr(0, eq)));
        if (key.empty())
            continue;
        std::string_view value = detail::trimBlanks(line.substr(eq + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        auto& keys = s.raw[section];
        keys.emplace(std::move(key), std::string(value));  // the first one wins
    }
}

// Relative folders in the file are taken from the file's own folder.
std::string anchored(std::string v, const std::string& baseDir)
{
    if (v.empty() || v.front() == '/')
        return v;
    if (v == "~" || v.rfind("~/", 0) == 0)
        return homeFolder() + v.substr(1);
    return detail::nativeJoin(baseDir, v);
}

std::string stripSlash(std::string v)
{
    while (v.size() > 1 && v.back() == '/')
        v.pop_back();
    return v;
}

void load(Settings& s)
{
    s = Settings{};
    if (const char* e = std::getenv("KAVORA_PLATFORM_INI"); e && *e)
        s.sourceFile = e;
    else
        s.sourceFile = configFolder() + "/kavora/platform.ini";
    s.filePath = s.sourceFile;
    std::string text;
    if (readWhole(s.sourceFile, text))
        parseInto(text, s);
    else
        s.sourceFile.clear();
    std::string base = s.sourceFile.empty() ? std::string("/") : detail::nativeParent(s.sourceFile);

    s.drives['C'] = "/";
    if (auto it = s.raw.find("DRIVES"); it != s.raw.end()) {
        for (auto& [k, v] : it->second) {
            if (k.size() == 1 || (k.size() == 2 && k[1] == ':')) {
                char letter = k[0];
                if (letter < 'A' || letter > 'Z')
                    continue;
                if (v.empty())
                    s.drives.erase(letter);  // "C=" unmaps a drive
                else
                    s.drives[letter] = stripSlash(anchored(v, base));
            }
        }
    }
    std::string win = s.value("Windows", "Folder");
    s.windowsFolder = win.empty() ? configFolder() + "/kavora/windows" : stripSlash(anchored(win, base));
    std::string run = s.value("Runtime", "Folder");
    s.runtimeFolder = run.empty() ? std::string() : stripSlash(anchored(run, base));
}

Settings& store()
{
    static Settings s;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        load(s);
    }
    return s;
}

}  // namespace

std::string Settings::value(std::string_view section, std::string_view key, std::string_view def) const
{
    auto sit = raw.find(detail::upperAscii(detail::trimBlanks(section)));
    if (sit == raw.end())
        return std::string(def);
    auto kit = sit->second.find(detail::upperAscii(detail::trimBlanks(key)));
    if (kit == sit->second.end())
        return std::string(def);
    return kit->second;
}

const Settings& settings() { return store(); }

void reloadSettings()
{
    load(store());
    clearPathCache();
}

namespace {

// The folder made when missing (0700; parents as needed) and checked to be
// ours: a folder, not a link, owned by us, mode 0700. Otherwise 5.
Result<std::string> privateFolder(std::string dir)
{
    dir = stripSlash(dir);
    // Parents of a configured folder are made as needed; only the last level
    // is ours and must be private.
    for (std::size_t pos = 1; (pos = dir.find('/', pos)) != std::string::npos; ++pos) {
        std::string part = dir.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return fail(codeFromErrno(errno));
    }
    if (::mkdir(dir.c_str(), 0700) == 0) {
        if (::chmod(dir.c_str(), 0700) != 0)
            return fail(codeFromErrno(errno));
    } else if (errno != EEXIST) {
        return fail(codeFromErrno(errno));
    }
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0)
        return fail(codeFromErrno(errno));
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 07777) != 0700)
        return fail(kAccessDenied);
    return dir;
}

}  // namespace

Result<std::string> userRuntimeDir()
{
    std::string dir = settings().runtimeFolder;
    if (!dir.empty())
        return privateFolder(dir);
    if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x == '/')
        return privateFolder(detail::nativeJoin(x, "kavora"));
    const char* t = std::getenv("TMPDIR");
    const std::string tmp = (t && *t == '/') ? t : "/tmp";
    const std::string shared = detail::nativeJoin(tmp, "kavora-" + std::to_string(getuid()));
    auto r = privateFolder(shared);
    if (r || r.error() != kAccessDenied)
        return r;
    // Anyone can make that name in a shared temporary folder. Every process of
    // the user must still meet in one folder: the one under the home folder,
    // which no other user can make.
    const std::string own = homeFolder() + "/.cache/kavora/runtime";
    auto o = privateFolder(own);
    // Said once for a run: the processes it starts inherit the mark.
    static constexpr const char* kSaid = "KAVORA_RUNTIME_FALLBACK";
    if (const char* m = std::getenv(kSaid); o && (!m || *o != m)) {
        std::fprintf(stderr, "kavora: %s is not a private folder of this user; the runtime folder is %s\n",
                     shared.c_str(), o->c_str());
        ::setenv(kSaid, o->c_str(), 1);
    }
    return o;
}

}  // namespace plat
