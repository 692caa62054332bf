/*
 * Gives a test its own scratch folder, settings file and environment, and puts the process back
 * afterwards. The constructor saves the variable and the current folder, writes the settings file
 * and points the settings at it. Later changes go into the sections held in memory, from which the
 * whole file is written again and reloaded. The environment, current folder and settings belong to
 * the whole process, so overlapping instances would disturb each other.
 */
#include "plat/testing.h"

#include <fstream>
#include <sstream>
#include <iterator>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plat/atomic.h"
#include "plat/ini.h"
#include "plat/path.h"
#include "plat/settings.h"

namespace plat::testing {
namespace {

const char* const kVars[] = {"KAVORA_PLATFORM_INI"};

// Creates each level in turn: "/a/b" makes "/a", then "/a/b". Starting at 1 skips the leading
// slash. Results are ignored because a level often exists already; a real failure shows when a
// file is written there.
void makeFolders(const std::string& p, mode_t mode = 0755)
{
    for (std::size_t pos = 1; pos <= p.size(); ++pos) {
        if (pos == p.size() || p[pos] == '/')
            ::mkdir(p.substr(0, pos).c_str(), mode);
    }
}

int removeEntry(const char* p, const struct stat*, int, FTW*) { return ::remove(p); }

void writeNative(const std::string& native, std::string_view bytes)
{
    auto w = AtomicFileWriter::createNative(native);
    if (!w || !w->write(bytes) || !w->commit()) {
        std::fprintf(stderr, "ScopedEnv: cannot write %s\n", native.c_str());
        std::abort();
    }
}

}  // namespace

ScopedEnv::ScopedEnv()
{
    for (const char* v : kVars) {
        const char* old = std::getenv(v);
        // The flag tells an unset variable from one set to nothing, so that the destructor can
        // unset the first and restore the second.
        savedEnv_.emplace_back(v, std::make_pair(old != nullptr, old ? std::string(old) : std::string()));
    }
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd))
        savedCwd_ = cwd;

    std::string base;
    if (const char* t = std::getenv("KV_TEST_TMP"); t && *t) {
        base = t;
        makeFolders(base);
    } else {
        base = "/tmp";
    }
    // mkdtemp replaces the X letters in this buffer, so the string holds the real folder name
    // afterwards.
    std::string tmpl = base + "/env-XXXXXX";
    if (!::mkdtemp(tmpl.data())) {
        std::fprintf(stderr, "ScopedEnv: cannot make a scratch folder in %s\n", base.c_str());
        std::abort();
    }
    path_ = tmpl;
    ::mkdir((path_ + "/windows").c_str(), 0755);
    ::mkdir((path_ + "/run").c_str(), 0700);
    ini_ = path_ + "/platform.ini";
    sections_ = {
        {"Drives", {{"C", "/"}}},
        {"Windows", {{"Folder", path_ + "/windows"}}},
        {"Runtime", {{"Folder", path_ + "/run"}}},
    };
    // The file must be in place and the variable must name it before the settings are reloaded.
    saveIni();
    ::setenv("KAVORA_PLATFORM_INI", ini_.c_str(), 1);
    reloadSettings();
}

ScopedEnv::~ScopedEnv()
{
    // Leave first: the test may have moved into the scratch folder, which is deleted below.
    if (!savedCwd_.empty() && ::chdir(savedCwd_.c_str()) != 0) { /* the folder may be gone */
    }
    for (auto& [name, val] : savedEnv_) {
        if (val.first)
            ::setenv(name.c_str(), val.second.c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    // The reload has to follow the restored variable, or the settings would still come from the
    // scratch file.
    reloadSettings();
    // The first walk gives the owner full rights on folders, without which their entries could not
    // be deleted. The second takes contents before their folder. Neither follows symbolic links,
    // so targets outside stay untouched.
    if (!std::getenv("KV_KEEP_TMP")) {
        // Make read-only leftovers removable first.
        ::nftw(
            path_.c_str(),
            [](const char* p, const struct stat* st, int type, FTW*) {
                if (type == FTW_D || type == FTW_DP)
                    ::chmod(p, (st->st_mode & 07777) | S_IRWXU);
                return 0;
            },
            32, FTW_PHYS);
        ::nftw(path_.c_str(), removeEntry, 32, FTW_DEPTH | FTW_PHYS);
    }
}

std::string ScopedEnv::winPath() const { return toWindows(path_); }

void ScopedEnv::setSetting(std::string_view section, std::string_view key, std::string_view value)
{
    auto sec = sections_.begin();
    for (; sec != sections_.end(); ++sec)
        if (ini::sameName(sec->first, section))
            break;
    if (sec == sections_.end()) {
        sections_.emplace_back(std::string(section), std::vector<std::pair<std::string, std::string>>{});
        // Appending may move the storage, so the iterator is taken afresh.
        sec = sections_.end() - 1;
    }
    auto k = sec->second.begin();
    for (; k != sec->second.end(); ++k)
        if (ini::sameName(k->first, key))
            break;
    if (k == sec->second.end())
        sec->second.emplace_back(std::string(key), std::string(value));
    else
        k->second = std::string(value);
    saveIni();
    reloadSettings();
}

std::string ScopedEnv::write(std::string_view relPath, std::string_view bytes)
{
    std::string native = path_ + "/" + std::string(relPath);
    auto slash = native.find_last_of('/');
    makeFolders(native.substr(0, slash));
    writeNative(native, bytes);
    return native;
}

void ScopedEnv::saveIni()
{
    std::string text;
    for (auto& [sec, keys] : sections_) {
        text += "[" + sec + "]\r\n";
        for (auto& [k, v] : keys)
            text += k + "=" + v + "\r\n";
        text += "\r\n";
    }
    writeNative(ini_, text);
}

std::string readAll(const std::string& nativePath)
{
    std::ifstream in(nativePath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    // "a\r\nb\r\n" gives "a" and "b": the carriage return is cut, and the last line end adds no
    // empty line.
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        out.push_back(l);
    }
    return out;
}

}  // namespace plat::testing
