// The windows of the modem road, the serial settings, the about window and
// the command wizard, for the main window: created on first use, kept for the
// run. The editor hooks let the wizard hand its text back.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "about/version_inf_view.h"
#include "dial/dialer_view.h"
#include "program/program.h"
#include "settings/initial_view.h"
#include "wizard/wizard_view.h"

namespace comm {

class DialWindows {
public:
    struct EditorHooks {
        std::function<void()> runStatus;                  // status window over g_CmdFilePath
        std::function<void(const std::string&)> setText;  // the wizard's Run puts its text in the editor
        std::function<void(const std::string&)> setCaption;
        std::function<void()> wizardClosed;  // enable and focus the editor
    };
    DialWindows(Program& prog, Clock& clock, EditorHooks hooks, QWidget* parent);
    ~DialWindows();

    void initial();
    void about();
    void dialOn();
    void dialOff();
    void wizard();

    InitialView& initialView();
    VersionInfView& aboutView();
    DialerView& dialer();
    CmdWizardView& wizardView();

private:
    Program& prog_;
    Clock& clock_;
    EditorHooks hooks_;
    QWidget* parent_;
    std::unique_ptr<InitialView> initial_;
    std::unique_ptr<VersionInfView> about_;
    std::unique_ptr<DialerView> dialer_;
    std::unique_ptr<CmdWizardView> wizard_;
};

}  // namespace comm
