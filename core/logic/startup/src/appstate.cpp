/*
 * Holds the application's run state, registers its return to defaults with the process reset, and
 * asks the exit question.
 */
#include "kavora/startup.h"

#include "kavora/mssage.h"
#include "kavora/reset.h"
#include "kavora/runtime.h"
#include "msgbox/msgbox.h"

namespace kavora {

AppState& appState()
{
    static AppState s;
    return s;
}

namespace {
// The initialiser exists for its side effect: it registers the reset before main uses the state.
[[maybe_unused]] const bool kReset = addProcessReset(ResetStage::State, [] { appState() = AppState{}; });
}  // namespace

void SuspendExitOnUnload() { appState().ExitOnUnload = false; }

bool ConfirmExit()
{
    // The same test picks both numbers, so text and caption stay a pair: 7 with 3, or 107 with
    // 103.
    const bool noArgs = globals().CommandLineArg.empty();
    std::string text = GetMessageText(0, noArgs ? 7 : 107);
    std::string caption = GetMessageText(1, noArgs ? 3 : 103);
    return ui::msgBox(text, ui::vbYesNo, caption) == ui::vbYes;
}

}  // namespace kavora
