/*
 * Keeps the communication program's path as two ini entries, folder and name, joined on load and
 * split at the last backslash on save.
 */
#include "transfer/progsettings.h"

#include "kavora/runtime.h"
#include "transfer/convert.h"

namespace transfer {

using namespace kavora;

SplitResult SplitPath(std::string_view path)
{
    SplitResult r;
    const std::size_t slash = path.rfind('\\');
    if (slash == std::string_view::npos) {
        r.name = path;
        return r;
    }
    r.folder = path.substr(0, slash + 1);
    r.name = path.substr(slash + 1);
    return r;
}

std::string LoadProgramPath()
{
    std::string folder = readIni(meltsysPath(), "MELTRIN", "dirname", kIniBufLong);
    if (isMissing(folder))
        folder.clear();
    else if (folder.back() != '\\')
        folder += '\\';
    const std::string exe = readIni(meltsysPath(), "MELTRIN", "exename", kIniBufLong);
    // Without a name the folder alone is no use, so the result is empty; a missing folder still
    // gives the bare name.
    if (isMissing(exe))
        return {};
    return folder + exe;
}

void SaveProgramPath(std::string_view path)
{
    const SplitResult parts = SplitPath(path);
    // Folder and name together: never a new name in the old folder.
    SwapIniValues(meltsysPath(), "MELTRIN", {{"dirname", parts.folder}, {"exename", parts.name}});
}

}  // namespace transfer
