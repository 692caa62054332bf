#include "transfer/transfer_windows.h"

#include <QWidget>

#include <memory>

#include "docopen/docopen.h"
#include "filedlg/filedlg.h"
#include "kavora/app.h"
#include "kavora/mssage.h"
#include "kavora/reset.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"
#include "placement/placement.h"
#include "transfer/logobridge.h"
#include "transfer/views.h"

namespace transfer {

using namespace kavora;

namespace {

// The environment the transfer windows were made with, owned by their
// installer: made by the first install, kept while the windows it serves
// exist, and dropped after them when the process state is reset.
std::unique_ptr<TransferEnv> g_installedEnv;

[[maybe_unused]] const bool kReset = addProcessReset(ResetStage::State, [] { g_installedEnv.reset(); });

}  // namespace

void installTransferWindows()
{
    if (!g_installedEnv)
        g_installedEnv =
            std::make_unique<TransferEnv>(appState().transfer, globals().DataOrigin, globals().PluRecChecked);
    TransferEnv& env = *g_installedEnv;
    env.center = [](QWidget& w) { ui::CenterForm(w); };
    env.runAndWait = [](std::string_view line) { return ShellAndWait(line); };
    env.waitForProcess = [](plat::Process& p) { WaitForProcessEnd(p); };
    env.openDocument = [](std::string_view path) {
        OpenHelpDocument(path);  // says so when nothing opens it
        return true;
    };
    env.makeLogoData = [](std::int32_t slot) { return MakeLogoImageData(slot); };
    env.waitBox = [](bool on) {
        if (!forms().DilgForm)
            return;
        if (on)
            forms().DilgForm->ensureLoaded();
        else
            forms().DilgForm->unload();
    };
    env.waitBoxText = [](const std::string& text) { SetDialogMessage(text); };
    env.fileDialog = [](const ui::FileDialogRequest& r) { return ui::fileDialogService()->show(r); };

    createTransferWindows(env);
}

}  // namespace transfer
