/*
 * Creates each window on its first request and keeps it in a unique_ptr, so later openings reuse
 * the same object with its state. The menu-like actions go through these accessors or, for
 * dialling off, straight to DialOff with a callback that builds a header-only command file. All of
 * them work on the shared Program object.
 */
#include "windows/dial_windows.h"

#include "dial/dial_off.h"
#include "program/shared_procs.h"

namespace comm {

DialWindows::DialWindows(Program& prog, Clock& clock, EditorHooks hooks, QWidget* parent)
    : prog_(prog), clock_(clock), hooks_(std::move(hooks)), parent_(parent)
{
}

DialWindows::~DialWindows() = default;

InitialView& DialWindows::initialView()
{
    if (!initial_)
        initial_ = std::make_unique<InitialView>(prog_.ini.profile(), prog_.messenger, parent_);
    return *initial_;
}

VersionInfView& DialWindows::aboutView()
{
    if (!about_)
        about_ = std::make_unique<VersionInfView>(prog_.ini.profile(), prog_.messenger, parent_);
    return *about_;
}

DialerView& DialWindows::dialer()
{
    if (!dialer_)
        dialer_ = std::make_unique<DialerView>(prog_, clock_, hooks_.runStatus, parent_);
    return *dialer_;
}

CmdWizardView& DialWindows::wizardView()
{
    if (!wizard_) {
        // hideWizard and copyFile are not filled here. FinishWizard skips an empty hideWizard and
        // uses plat::copyFile when copyFile is empty.
        WizardFinish f;
        f.setEditorText = hooks_.setText;
        f.setEditorCaption = hooks_.setCaption;
        f.runStatus = hooks_.runStatus;
        wizard_ = std::make_unique<CmdWizardView>(prog_, std::move(f), hooks_.wizardClosed, nullptr);
    }
    return *wizard_;
}

void DialWindows::initial() { initialView().run(); }

void DialWindows::about() { aboutView().run(); }

void DialWindows::dialOn()
{
    CommState& st = prog_.st;
    const std::string title = prog_.caption();
    DialOnResult r = PrepareDialOn(prog_.text(), CmdTmpPath(), [](std::string_view bytes, std::string* reason) {
        // The previous temporary file is removed before the new bytes are written.
        deleteCmdTmp();
        return writeCmdTmp(bytes, reason);
    });
    // Stored before the reason is checked, so a refused dial-on also replaces the path with what
    // PrepareDialOn returned.
    st.g_CmdFilePath = r.cmdFilePath;
    if (!r.reason.empty()) {
        prog_.messenger.show(0, title, r.reason);
        return;
    }
    dialer().run();
}

void DialWindows::dialOff()
{
    const std::string title = prog_.caption();
    DialOff(
        prog_.ini.profile(), prog_.messenger, prog_.link, prog_.sleeper,
        [&] { return MakeHeaderOnlyCmdFile(prog_.ini, prog_.st, title); }, CmdTmpPath(), title);
}

void DialWindows::wizard() { wizardView().openWizard(); }

}  // namespace comm
