/*
 * Tells whether this machine has a program that could show a document of one of the given MIME
 * types, without starting anything. fromProcess turns the environment into ordered search lists,
 * and viewerExists works from those lists. It first wants a launcher on the path, then gathers
 * entry ids for each type with entriesFor and tests them with entryRuns, and last tries web
 * browsers. Nothing is cached, so each call reads the disk again.
 */
#include "plat/desktop.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace plat {
namespace {

namespace fs = std::filesystem;

// Pieces lose the blanks at both ends and empty ones are dropped: "a; ;b;" cut at ';' gives "a"
// and "b".
std::vector<std::string> splitList(std::string_view s, char sep)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    // With `<=`, empty input or a trailing separator yields one last empty piece, which is
    // dropped. After the final piece `at` is size + 1, which ends the loop.
    while (at <= s.size()) {
        std::size_t end = s.find(sep, at);
        if (end == std::string_view::npos)
            end = s.size();
        std::string part(s.substr(at, end - at));
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t' || part.back() == '\r'))
            part.pop_back();
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t'))
            part.erase(part.begin());
        if (!part.empty())
            out.push_back(part);
        at = end + 1;
    }
    return out;
}

// An unset variable and an empty one look the same to callers, so one empty() test is enough to
// choose a default.
std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

bool isProgram(const fs::path& p)
{
    std::error_code ec;
    // access() also grants X_OK on folders that may be entered, hence the regular-file test. Links
    // are followed, so a link to a program counts.
    return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

// A program as a launcher line names it: a full path, or a name on the path.
bool programFound(const std::string& name, const DesktopEnv& e)
{
    if (name.empty())
        return false;
    // A name with a slash is never searched on the path: "/opt/x/view" is tested as it stands,
    // "bin/view" is refused.
    if (name.find('/') != std::string::npos)
        return name.front() == '/' && isProgram(name);
    for (const std::string& dir : e.path)
        if (isProgram(fs::path(dir) / name))
            return true;
    return false;
}

// The key=value lines of one [group] of a desktop-style file.
std::vector<std::pair<std::string, std::string>> groupLines(const fs::path& file, std::string_view group)
{
    // A file that cannot be opened gives an empty list, the same as one without the group.
    std::vector<std::pair<std::string, std::string>> out;
    std::ifstream in(file);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            // The whole line must equal the header. Any other header ends the group, and a group
            // that appears twice adds its lines both times.
            inside = line == "[" + std::string(group) + "]";
            continue;
        }
        const auto eq = line.find('=');
        // The cut is at the first '=', so "Exec=view --mode=full" gives the value "view
        // --mode=full".
        if (inside && eq != std::string::npos && !line.empty() && line.front() != '#')
            out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    for (auto& [k, v] : out)
        while (!k.empty() && (k.back() == ' ' || k.back() == '\t'))
            k.pop_back();
    return out;
}

// The program a desktop entry starts, when the entry can run at all.
bool entryRuns(const std::string& id, const DesktopEnv& e)
{
    // An id may stand for a file in a subfolder, with '-' in place of '/': "kde-view.desktop" is
    // also looked for as kde/view.desktop.
    std::string sub = id;
    for (char& c : sub)
        if (c == '-')
            c = '/';
    // Order matters: the first file found decides the answer, and every path past the `continue`
    // returns. fromProcess puts the user's own folder first, so its entries win over the system's.
    for (const std::string& dir : e.dataDirs) {
        for (const std::string& name : {id, sub}) {
            const fs::path file = fs::path(dir) / "applications" / name;
            std::error_code ec;
            if (!fs::is_regular_file(file, ec))
                continue;
            // The first entry of that name is the one the desktop uses.
            std::string exec, tryExec, hidden, terminal;
            for (const auto& [k, v] : groupLines(file, "Desktop Entry")) {
                if (k == "Exec")
                    exec = v;
                else if (k == "TryExec")
                    tryExec = v;
                else if (k == "Hidden")
                    hidden = v;
                else if (k == "Terminal")
                    terminal = v;
            }
            // Returning here, not going on to the next folder, lets a hidden entry mask one of the
            // same name further down the list.
            if (hidden == "true" || (!tryExec.empty() && !programFound(tryExec, e)))
                return false;
            // A program for a terminal shows nothing without one.
            if (terminal == "true") {
                bool any = false;
                for (const char* t : {"x-terminal-emulator", "xterm", "gnome-terminal", "konsole", "xfce4-terminal",
                                      "lxterminal", "mate-terminal", "terminator", "urxvt", "alacritty", "kitty"})
                    any = any || programFound(t, e);
                if (!any)
                    return false;
            }
            // Only the first word of Exec is checked, as the rest are arguments. An empty Exec
            // leaves an empty name, which programFound refuses.
            const auto words = splitList(exec, ' ');
            std::string prog = words.empty() ? std::string() : words.front();
            if (prog.size() >= 2 && prog.front() == '"' && prog.back() == '"')
                prog = prog.substr(1, prog.size() - 2);
            return programFound(prog, e);
        }
    }
    return false;
}

// Every desktop entry the records name for `type`.
std::set<std::string> entriesFor(const std::string& type, const DesktopEnv& e)
{
    // A set, because several lists often name the same id and each needs testing just once. It
    // comes out in name order, not in order of preference, which is enough for a yes or no.
    std::set<std::string> ids;
    auto fromList = [&](const fs::path& file, std::string_view group) {
        for (const auto& [k, v] : groupLines(file, group))
            if (k == type)
                for (const std::string& id : splitList(v, ';'))
                    ids.insert(id);
    };
    std::vector<fs::path> lists;
    for (const std::string& d : e.configDirs)
        lists.push_back(fs::path(d) / "mimeapps.list");
    for (const std::string& d : e.dataDirs)
        lists.push_back(fs::path(d) / "applications" / "mimeapps.list");
    for (const fs::path& l : lists) {
        fromList(l, "Default Applications");
        fromList(l, "Added Associations");
    }
    for (const std::string& d : e.dataDirs) {
        const fs::path apps = fs::path(d) / "applications";
        fromList(apps / "mimeinfo.cache", "MIME Cache");
        // The cache may be older than the entries: look at them too.
        std::error_code ec;
        // With the error code, a missing applications folder or a failed step ends the walk
        // instead of throwing.
        for (fs::recursive_directory_iterator it(apps, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().extension() != ".desktop")
                continue;
            for (const auto& [k, v] : groupLines(it->path(), "Desktop Entry"))
                if (k == "MimeType")
                    for (const std::string& t : splitList(v, ';'))
                        if (t == type) {
                            // The reverse of the lookup in entryRuns: kde/view.desktop becomes
                            // "kde-view.desktop".
                            std::string id = fs::relative(it->path(), apps, ec).string();
                            for (char& c : id)
                                if (c == '/')
                                    c = '-';
                            ids.insert(id);
                        }
        }
    }
    return ids;
}

}  // namespace

// The order of the lists is part of the result: the user's folders go in before the system ones,
// because entryRuns stops at the first match.
DesktopEnv DesktopEnv::fromProcess()
{
    DesktopEnv e;
    e.path = splitList(env("PATH"), ':');
    const std::string home = env("HOME");
    std::string cfgHome = env("XDG_CONFIG_HOME");
    // Without HOME the user's folder is left out; otherwise the path would become "/.config" at
    // the root.
    if (cfgHome.empty() && !home.empty())
        cfgHome = home + "/.config";
    if (!cfgHome.empty())
        e.configDirs.push_back(cfgHome);
    std::string cfgDirs = env("XDG_CONFIG_DIRS");
    for (const std::string& d : splitList(cfgDirs.empty() ? std::string("/etc/xdg") : cfgDirs, ':'))
        e.configDirs.push_back(d);
    std::string dataHome = env("XDG_DATA_HOME");
    if (dataHome.empty() && !home.empty())
        dataHome = home + "/.local/share";
    if (!dataHome.empty())
        e.dataDirs.push_back(dataHome);
    std::string dataDirs = env("XDG_DATA_DIRS");
    for (const std::string& d :
         splitList(dataDirs.empty() ? std::string("/usr/local/share:/usr/share") : dataDirs, ':'))
        e.dataDirs.push_back(d);
    e.browser = env("BROWSER");
    return e;
}

// False without a launcher, even when a fitting viewer is installed, since nothing would hand the
// document over to it.
bool viewerExists(const std::vector<std::string>& types, const DesktopEnv& e)
{
    // The programs the desktop services hand a document to.
    bool generic = programFound("xdg-open", e);
    // Kept apart from `launcher`, because only xdg-open opens the way to the browser fallback
    // below.
    bool launcher = generic;
    for (const char* l : {"gio", "kde-open", "kde-open5", "kioclient5", "gvfs-open", "gnome-open", "exo-open"})
        launcher = launcher || programFound(l, e);
    if (!launcher)
        return false;
    // The types are alternatives: one runnable entry for any of them settles it.
    for (const std::string& t : types)
        for (const std::string& id : entriesFor(t, e))
            if (entryRuns(id, e))
                return true;
    // The generic launcher falls back to a web browser for any document.
    if (generic) {
        // An item of the browser list may carry arguments, so its first word is tested: "firefox
        // %s:lynx" tries firefox, then lynx.
        for (const std::string& b : splitList(e.browser, ':'))
            if (programFound(splitList(b, ' ').empty() ? b : splitList(b, ' ').front(), e))
                return true;
        for (const char* b : {"x-www-browser", "firefox", "firefox-esr", "iceweasel", "seamonkey", "mozilla",
                              "epiphany", "konqueror", "chromium", "chromium-browser", "google-chrome"})
            if (programFound(b, e))
                return true;
    }
    return false;
}

}  // namespace plat
