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

namespace transfer {

using namespace kavora;

void installTransferWindows()
{
    static TransferEnv env(appState().transfer, globals().DataOrigin, globals().PluRecChecked);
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
