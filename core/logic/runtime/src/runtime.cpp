/*
 * Holds the shared globals, derives file paths from the folders in them, and writes log lines to
 * the installed sink or else to stderr.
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
    // WorkDir, IniDir and PcDataExt must be set first; later changes to them need another call.
    Globals& g = globals();
    g.FileInfoIniPath = g.IniDir + "KAVORA.INI";
    g.SalesReportDir = g.WorkDir + "Sales-Report\\";
    g.FdsLnkPath = g.WorkDir + "FDS" + g.PcDataExt;
}

void setAllFolders(std::string_view windowsFolder)
{
    Globals& g = globals();
    std::string dir = plat::appendSlash(windowsFolder);
    g.ProgramDir = g.IniDir = g.VcDir = g.WorkDir = g.CommWorkDir = dir;
    deriveFolderPaths();
}

void logLine(std::string_view line)
{
    if (services().logSink) {
        services().logSink(line);
        return;
    }
    // The explicit length is needed because a string_view need not end in a zero.
    std::fprintf(stderr, "kavora: %.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace kavora
