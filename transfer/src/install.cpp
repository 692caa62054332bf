/*
 * Connects the transfer windows to the running program. It binds the global state by reference
 * into one TransferEnv, fills that environment's hooks with the program's services, and creates
 * the windows on it. Each window is then held twice: forms() owns it, and the environment keeps a
 * plain pointer through which the windows reach one another.
 */
#include "transfer/transfer_windows.h"

#include <QWidget>

#include "docopen/docopen.h"
#include "filedlg/filedlg.h"
#include "kavora/app.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"
#include "placement/placement.h"
#include "transfer/logobridge.h"
#include "transfer/views.h"

namespace kavora {

namespace {

TransferRunRefs appRefs()
{
    AppState& a = appState();
    Globals& g = globals();
    // Values are matched to the fields of TransferRunRefs by position, so the order must follow
    // that struct; swapping two of the same type would still compile.
    return {a.ProcMode,     g.DataOrigin,        a.TransferOK,     a.CommOK,      a.CommDone,       a.EditorStarted,
            a.NewDataMode,  a.InitialStatusDone, a.DlgResult,      a.FilesFromPC, a.LogoTransfer,   a.CommFailed,
            a.CommRunning,  a.TransferKind,      a.ConvertingFlag, a.CmdAutoOK,   a.OpenFormChoice, a.SkipSendQuestion,
            a.LogoIsHeader, a.CmdFileCount,      g.PluRecChecked};
}

}  // namespace

void installTransferWindows()
{
    // Static because the windows and their callbacks keep references to it long after this
    // function returns.
    static TransferEnv env(appRefs());
    env.center = [](QWidget& w) { ui::CenterForm(w); };
    env.runAndWait = [](std::string_view line) { return ShellAndWait(line); };
    env.waitForProcess = [](plat::Process& p) { WaitForProcessEnd(p); };
    env.openDocument = [](std::string_view path) {
        OpenHelpDocument(path);  // says so when nothing opens it
        return true;
    };
    env.makeLogoData = [](std::int32_t slot) { return MakeLogoImageData(slot); };
    env.waitBox = [](bool on) {
        // The wait box is optional: without a DilgForm both showing and hiding do nothing.
        if (!forms().DilgForm)
            return;
        if (on)
            forms().DilgForm->ensureLoaded();
        else
            forms().DilgForm->unload();
    };
    env.waitBoxText = [](const std::string& text) { SetDialogMessage(text); };
    // The service is looked up at each call, so one set later is used too.
    env.fileDialog = [](const ui::FileDialogRequest& r) { return ui::fileDialogService()->show(r); };

    Forms& f = forms();
    auto open = std::make_unique<OpenFormWindow>(env);
    env.OpenForm = open.get();
    f.OpenForm = std::move(open);
    auto own = [](ui::FormHost* w) { return std::unique_ptr<ui::FormHost>(w); };
    // The inner assignment stores the plain pointer, then own() hands the same object to its
    // owner.
    f.CrTempForm = own(env.CrTempForm = makeCrTempForm(env));
    f.MeltrinWaitForm = own(env.MeltrinWaitForm = makeMeltrinWaitForm(env));
    f.CreateCMDForm = own(env.CreateCMDForm = makeCreateCMDForm(env));
    f.SelectFileForm = own(env.SelectFileForm = makeSelectFileForm(env));
    f.SettingsForm = own(env.SettingsForm = makeSettingsForm(env));
    f.MakeLOGOdata = own(env.MakeLOGOdata = makeMakeLOGOdata(env));
}

}  // namespace kavora
