// Whether the desktop has a program that shows a document of a given type,
// as far as its own records tell: a launcher the desktop services hand
// documents to, and a program registered for the type (the freedesktop
// application lists) or, as the generic launcher does, a web browser.
// Nothing is started, so a missing program is found before a hand-over
// that would fail without a word.
#pragma once

#include <string>
#include <vector>

namespace plat {

struct DesktopEnv {
    std::vector<std::string> path;        // program folders
    std::vector<std::string> configDirs;  // where mimeapps.list lies, first wins
    std::vector<std::string> dataDirs;    // their applications/ folders hold the programs' entries
    std::string browser;                  // the BROWSER variable: programs separated by ':'

    // From PATH, XDG_CONFIG_HOME/XDG_CONFIG_DIRS, XDG_DATA_HOME/XDG_DATA_DIRS
    // (with the standard's defaults) and BROWSER.
    static DesktopEnv fromProcess();
};

// `types`: the document's media type first, then its aliases and the types
// it derives from ("inode/directory" for a folder).
bool viewerExists(const std::vector<std::string>& types, const DesktopEnv& env);

}  // namespace plat
