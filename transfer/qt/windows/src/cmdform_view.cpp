/*
 * Turns the communication settings on screen into a command file. Loading fills the controls,
 * okClick() copies the run state into a CmdFileContext for WriteCommandFile, and DlgResult carries
 * the outcome back to the caller; the Cancel button and the close box set it to false.
 */
#include <QPushButton>
#include <QWidget>

#include "kavora/commcontrols.h"
#include "kavora/commsettings.h"
#include "transfer/cmdfiles.h"
#include "transfer/views.h"
#include "twips/twips.h"

namespace transfer {

using namespace kavora;

namespace {

class CreateCMDFormWindow : public ui::FormHost {
public:
    explicit CreateCMDFormWindow(TransferEnv& env) : FormHost(QStringLiteral("CreateCMDForm")), env_(env) {}

protected:
    QWidget* createWidget() override
    {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("CreateCMDForm"));
        w->setWindowTitle(QStringLiteral("Communication Settings"));
        w->setFixedSize(ui::twips::toPixels(5400), ui::twips::toPixels(3960));
        comm_ = new CommSettingsControls(w);
        comm_->createSettings();
        comm_->createButtons(3120);
        QObject::connect(comm_->ok(), &QPushButton::clicked, this, [this] { okClick(); });
        QObject::connect(comm_->cancel(), &QPushButton::clicked, this, [this] {
            env_.run.DlgResult = false;
            unload();
        });
        return w;
    }

    void onLoad() override
    {
        comm_->loadCaptions();
        comm_->loadSettings();
        if (env_.center)
            env_.center(*widget());
        // With CmdAutoOK set, loading alone writes the file. This has to follow loadSettings(),
        // since okClick() takes its settings from comm_->choice().
        if (env_.run.CmdAutoOK)
            okClick();
    }

    bool onQueryUnload(int mode) override
    {
        if (mode == CloseBox)
            env_.run.DlgResult = false;
        return true;
    }

private:
    void okClick()
    {
        CmdFileContext c;
        c.procMode = env_.run.ProcMode;
        c.logoTransfer = env_.run.LogoTransfer;
        c.initialStatusDone = env_.run.InitialStatusDone;
        c.openFormChoice = env_.run.OpenFormChoice;
        c.logoIsHeader = env_.run.LogoIsHeader;
        env_.run.DlgResult = WriteCommandFile(comm_->choice(), c, env_.run.CmdFileCount);
        // In automatic mode okClick() runs inside onLoad(), so the form does not unload itself
        // here; the driver's runSettingsDialog() does that once ensureLoaded() has returned.
        if (!env_.run.CmdAutoOK)
            unload();
    }

    TransferEnv& env_;
    CommSettingsControls* comm_ = nullptr;  // owned by the widget
};

}  // namespace

ui::FormHost* makeCreateCMDForm(TransferEnv& env) { return new CreateCMDFormWindow(env); }

}  // namespace transfer
