/*
 * Runs the start-up in a fixed order: hourglass, command line, check for a second copy,
 * environment and tables, run flags, first window. The second-copy check comes before anything
 * that touches the shared files, and it alone gives an exit code. Otherwise the caller gets
 * nullopt and the windows run on.
 */
#include <cstdio>
#include <string>

#include "kavora/app.h"
#include "kavora/carddata.h"
#include "kavora/cardlist.h"
#include "kavora/codetable.h"
#include "kavora/filelist.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "kv/text.h"
#include "msgbox/msgbox.h"
#include "plat/instance.h"
#include "plat/path.h"

namespace kavora {

namespace {

// One copy per user and installation folder.
bool lockHeldElsewhere(const std::string& folder)
{
    return plat::InstanceLock::tryAcquireInFolder("kavora", folder).status() ==
           plat::InstanceLock::Status::AlreadyRunning;
}

}  // namespace

std::optional<int> Main(const StartOptions& options)
{
    SetScreenBusy();
    const std::string folder = options.programFolder.empty() ? plat::programFolder() : options.programFolder;
    Globals& g = globals();
    // Trimmed and lower-cased, so a tail of " /S " still matches "/s" below.
    g.CommandLineArg = lowerAscii(trimBlanks(options.commandTail));

    const bool another = options.anotherCopyRunning ? options.anotherCopyRunning() : lockHeldElsewhere(folder);
    if (another) {
        // Before EnvironCheck: the running copy's INI files and work files
        // stay as they are, and its deciphered Mes_Text.ini can be read.
        g.ProgramDir = g.IniDir = plat::appendSlash(folder);
        // The message box is modal, so the hourglass has to go first or it would lie over the box.
        RestoreScreenPointer();
        std::fprintf(stderr, "kavora: another copy is running\n");
        std::fflush(stderr);
        ui::msgBox(GetMessageText(0, 6), ui::vbOKOnly, GetMesText("Window Title", "Title"));
        return 0;
    }

    EnvironCheck(folder);
    LoadTaxRateSign();
    SetDefaultCardFont();
    LoadXchgCodeTable();
    LoadCardList();
    LoadCardTitles();
    BuildSelectFileList();

    AppState& s = appState();
    s.CodeEntryActive = s.StackAddPending = s.StackEditFlag2 = s.StackEditFlag3 = false;
    s.CardOpenState = kCardOpenNormal;
    g.DataOrigin = kDataOriginStart;
    s.transfer.CommRunning = s.transfer.CommOK = s.transfer.CommFailed = s.transfer.EditorStarted =
        s.transfer.CommDone = false;
    s.FirstActivation = 1;
    s.HelpFile = g.ProgramDir + "kavora.hlp";
    // Armed before a window exists: from here on, unloading a main window ends the program unless
    // a swap suspends the exit first.
    s.ExitOnUnload = true;
    s.transfer.InitialStatusDone = false;
    CardData& c = cardData();
    c.PluCurrentRecord = 1;
    c.PluRecordNo = 1;

    // Only an argument of exactly "/s" opens the sales window; other arguments, or none, open the
    // normal one.
    ui::FormHost* first = g.CommandLineArg == "/s" ? forms().SalesForm : forms().OpenForm;
    if (first)
        first->show();
    return std::nullopt;
}

}  // namespace kavora
