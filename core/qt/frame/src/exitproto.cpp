#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "kavora/app.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "msgbox/msgbox.h"
#include "cursor/cursor.h"

namespace kavora {

namespace {

bool anyWindowOnScreen()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return true;
    return false;
}

void runExitSteps()
{
    AppState& s = appState();
    if (s.Ended)
        return;
    // A converter still writing the work files: let it finish first.
    if (ShellRunning()) {
        ui::BusyCursor busy;
        WaitForShell();
    }
    DeleteTempFiles();
    (void)RequestCipher("/s");
    s.Ended = true;
    if (services().endProcess)
        services().endProcess(0);
    else
        ui::endProcess(0);
}

}  // namespace

void EndApplication()
{
    AppState& s = appState();
    if (!s.ExitOnUnload) {
        s.ExitOnUnload = true;
        // A swap shows its new window right after the unload. Should none
        // be on screen once this event is done (a suspension that no swap
        // followed), the program would run on invisibly: end it instead.
        QTimer::singleShot(0, frameContext(), [] {
            if (!appState().Ended && appState().ExitOnUnload && !anyWindowOnScreen()) {
                logLine("no window left on screen; ending");
                runExitSteps();
            }
        });
        return;
    }
    runExitSteps();
}

bool CardWindowQueryUnload(int mode)
{
    if (mode != ui::FormHost::CloseBox)
        return true;
    if (!ConfirmExit())
        return false;
    for (;;) {
        int answer = ui::msgBox(GetMesText("Save tmpfile Dialog", "msg"), ui::vbYesNo | ui::vbQuestion,
                                GetMesText("Save tmpfile Dialog", "title"));
        if (answer != ui::vbYes || ScrambleDataFile())
            break;
    }
    return true;
}

bool SwapUnload(ui::FormHost* form)
{
    if (!form)
        return true;
    return ui::swapUnload(
        *form, [] { SuspendExitOnUnload(); }, [] { appState().ExitOnUnload = true; });
}

}  // namespace kavora
