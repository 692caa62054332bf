/*
 * Gives the transfer driver its reach to windows, pointer and outside programs. The form's load
 * hands the driver the shared run state and the form itself as DriverPorts, and the driver's calls
 * come back through the overrides, which pass them to forms(), to the TransferEnv callbacks or to
 * kavora's functions. A missing form or unset callback is skipped, and runConverter() then answers
 * false.
 */
#include <QApplication>
#include <QWidget>

#include "kavora/app.h"
#include "kavora/filelist.h"
#include "transfer/driver.h"
#include "transfer/views.h"

namespace transfer {

using namespace kavora;

namespace {

// The driver's window is never shown: its load runs one transfer step.
class CrTempFormWindow : public ui::FormHost, private DriverPorts {
public:
    explicit CrTempFormWindow(TransferEnv& env) : FormHost(QStringLiteral("CrTempForm")), env_(env) {}

protected:
    QWidget* createWidget() override
    {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("CrTempForm"));
        return w;
    }
    void onLoad() override
    {
        // The driver lives for this one load, so whatever the next step needs must be kept in
        // env_.run.
        TransferDriver driver(env_.run, *this);
        driver.load();
    }

private:
    void modal(ui::FormHost* f)
    {
        if (!f)
            return;
        f->showModal();
    }
    void showSelectionDialog() override { modal(forms().SelectFileForm); }
    void runSettingsDialog() override
    {
        if (!forms().CreateCMDForm)
            return;
        // The load does the work: with CmdAutoOK set the form's onLoad() writes the command file,
        // and the result is in DlgResult before the form is unloaded.
        forms().CreateCMDForm->ensureLoaded();
        forms().CreateCMDForm->unload();
    }
    void showWaitWindow() override { modal(forms().MeltrinWaitForm); }
    void loadWaitBox() override
    {
        if (env_.waitBox)
            env_.waitBox(true);
    }
    void unloadWaitBox() override
    {
        if (env_.waitBox)
            env_.waitBox(false);
    }
    void showProgress(const std::string& line) override
    {
        if (env_.waitBoxText)
            env_.waitBoxText(line);
    }
    void setBusyPointer(bool busy) override
    {
        // Qt stacks override cursors, so each true needs its own false before the earlier pointer
        // returns.
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    void showOpenForm(bool visible) override
    {
        if (!forms().OpenForm)
            return;
        if (visible)
            forms().OpenForm->show();
        else
            forms().OpenForm->hide();
    }
    bool askSendRetry() override { return AskSendRetry(); }
    bool runConverter(std::string_view line) override { return env_.runAndWait && env_.runAndWait(line); }
    void decipherMRS() override { RunScrambleMRS(); }
    bool decipherCUR() override { return RunScrambleCUR(); }

    TransferEnv& env_;
};

}  // namespace

ui::FormHost* makeCrTempForm(TransferEnv& env) { return new CrTempFormWindow(env); }

}  // namespace transfer
