/*
 * Deletes work files and sets the current folder, with a guard in front of the deletes by pattern.
 * DeleteWorkFiles and ClearWorkDir ask WorkFoldersSafe first and delete nothing when either work
 * folder is refused. The guard compares the folder strings from the globals and Meltsys.ini as
 * text. Patterns and file names are appended straight to the work folders, so those strings have
 * to end in a backslash.
 */
#include "kavora/workfiles.h"

#include "kavora/kavoraini.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "msgbox/msgbox.h"
#include "link/cmdfile.h"
#include "plat/filegroup.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/wildcard.h"

namespace kavora {

namespace {

// Folds a to z alone; other letters have to match exactly.
std::string upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string withSlash(std::string_view folder)
{
    std::string f(folder);
    if (!f.empty() && f.back() != '\\')
        f += '\\';
    return f;
}

// The same folder, whatever the case of its letters and its final "\".
bool sameFolder(std::string_view a, std::string_view b)
{
    // An unset folder matches nothing, so a missing dirname does not refuse the work folders.
    return !a.empty() && !b.empty() && upper(withSlash(a)) == upper(withSlash(b));
}

bool isDriveRoot(std::string_view folder)
{
    const std::string f = withSlash(folder);
    return f == "\\" || (f.size() == 3 && f[1] == ':');
}

std::string commProgramFolder()
{
    const std::string dir = readIni(meltsysPath(), "MELTRIN", "dirname", kIniBufLong);
    return isMissing(dir) ? std::string() : withSlash(dir);
}

}  // namespace

std::string meltsysPath() { return globals().IniDir + "Meltsys.ini"; }

bool WorkFoldersSafe()
{
    const Globals& g = globals();
    const std::string comm = commProgramFolder();
    for (const std::string* folder : {&g.WorkDir, &g.CommWorkDir}) {
        if (folder->empty() || isDriveRoot(*folder))
            return false;
        for (const std::string* other : {&g.ProgramDir, &g.IniDir, &g.VcDir, &comm})
            if (sameFolder(*folder, *other))
                return false;
    }
    return true;
}

void ShowWorkFolderRefused() { ui::msgBox(GetMessageText(0, 204), ui::vbExclamation, GetMessageText(1, 204)); }

void DeleteWorkFiles()
{
    if (!WorkFoldersSafe())
        return;
    const std::string& cw = globals().CommWorkDir;
    auto group = [&](const std::string& pattern) {
        if (auto found = plat::findFiles(cw + pattern); found && !found->empty())
            plat::deleteFiles(cw + pattern);
    };
    group("*.dat");
    for (int n = 1; n <= 255; ++n) {
        std::string digits = std::to_string(n);
        // Pads to three digits, so 7 gives *.007.
        group("*." + std::string(3 - digits.size(), '0') + digits);
    }
    group("*.fds");
    group("*.rec");
    // A group of received files the engine was placing when it was killed
    // stays unplaced: a later roll must not bring back an earlier receive.
    if (const std::string comm = commProgramFolder(); !comm.empty())
        plat::discardFileGroup(comm + cmdfile::kReceivedGroupIntent);
}

bool ClearWorkDir()
{
    if (!WorkFoldersSafe())
        return false;
    const std::string pattern = globals().WorkDir + "*.*";
    if (auto found = plat::findFiles(pattern); found && !found->empty())
        plat::deleteFiles(pattern);
    // True means the guard passed, also when there was nothing to delete.
    return true;
}

void KillTempDatFile()
{
    const std::string path = globals().CommWorkDir + globals().AllRamFileName + ".dat";
    if (plat::exists(path))
        (void)plat::deleteFile(path);
}

void ChDirProgramDir()
{
    std::string dir = globals().ProgramDir;
    if (!dir.empty())
        dir.pop_back();
    if (!dir.empty() && dir.back() == ':')
        dir += '\\';
    (void)plat::setCurrentDirectory(dir);
}

}  // namespace kavora
