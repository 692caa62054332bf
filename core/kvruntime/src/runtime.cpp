/*
 * Holds the program's shared settings, the paths derived from them, the log outlet and small text
 * helpers. Derived paths are stored as finished strings, so deriveFolderPaths has to run again
 * after a change to IniDir, WorkDir or PcDataExt, as setAllFolders does.
 */
#include "kavora/runtime.h"

#include <cstdio>
#include <utility>

#include "plat/path.h"

namespace kavora {

Globals& globals()
{
    static Globals g;
    return g;
}

void deriveFolderPaths()
{
    Globals& g = globals();
    g.FileInfoIniPath = g.IniDir + "KAVORA.INI";
    g.SalesReportDir = g.WorkDir + "Sales-Report\\";
    g.FdsLnkPath = g.WorkDir + "FDS" + g.PcDataExt;
}

void setAllFolders(std::string_view windowsFolder)
{
    Globals& g = globals();
    // The derived paths are plain concatenations, so the folder must end in a slash.
    std::string dir = plat::appendSlash(windowsFolder);
    g.ProgramDir = g.IniDir = g.VcDir = g.WorkDir = g.CommWorkDir = dir;
    deriveFolderPaths();
}

namespace {
LogSink& sinkRef()
{
    static LogSink sink;
    return sink;
}
} // namespace

void logLine(std::string_view line)
{
    if (sinkRef()) {
        sinkRef()(line);
        return;
    }
    std::fprintf(stderr, "kavora: %.*s\n", static_cast<int>(line.size()), line.data());
}

LogSink setLogSink(LogSink sink)
{
    // Returning the previous sink lets a caller put it back; an empty sink sends lines to stderr.
    return std::exchange(sinkRef(), std::move(sink));
}

std::string ltrimBlanks(std::string_view s)
{
    std::size_t b = 0;
    while (b < s.size() && s[b] == ' ')
        ++b;
    return std::string(s.substr(b));
}

std::string trimBlanks(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ')
        ++b;
    while (e > b && s[e - 1] == ' ')
        --e;
    return std::string(s.substr(b, e - b));
}

std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace kavora
