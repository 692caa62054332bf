#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "form/form.h"
#include "kavora/app.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"
#include "plaintext/plaintext.h"
#include "transfer/commwait.h"
#include "transfer/views.h"
#include "twips/twips.h"

namespace transfer {

using namespace kavora;

namespace {

// The communication program as the wait window runs it: started hidden,
// polled, never ended from here (the user cancels in its own window).
class CommProcesses : public CommWaitLogic::Process {
public:
    bool start(const std::string& commandLine) override
    {
        plat::StartResult r = plat::startProcess(commandLine, plat::Show::Hide, {}, plat::Lifetime::EndsWithStarter);
        if (r.process.pid() == 0) {
            logLine("could not start [" + commandLine + "] (error " + std::to_string(r.error) + ")");
            return false;
        }
        runs_.push_back(std::move(r.process));
        return true;
    }
    bool running() override { return !runs_.empty() && runs_.back().exitCode() == plat::kStillActive; }

private:
    std::vector<plat::Process> runs_;
};

class MeltrinWaitFormWindow : public ui::FormHost {
public:
    explicit MeltrinWaitFormWindow(TransferEnv& env) : FormHost(QStringLiteral("MeltrinWaitForm")), env_(env)
    {
        timer_.setInterval(100);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    }

protected:
    QWidget* createWidget() override
    {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("MeltrinWaitForm"));
        w->setWindowTitle(QStringLiteral("ECR/KAVORA"));
        w->setFixedSize(ui::twips::toPixels(4800), ui::twips::toPixels(1500));
        auto* label = new QLabel(w);
        label->setObjectName(QStringLiteral("WaitLabel"));
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(ui::form::pixelRect(120, 360, 4560, 480));
        label->setText(QStringLiteral("Communication..."));
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), w);
        cancel->setObjectName(QStringLiteral("comCancel"));
        cancel->setGeometry(ui::form::pixelRect(1800, 960, 1200, 400));
        return w;
    }
    void onLoad() override
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursor_ = true;
        appState().ExitOnUnload = false;
        QWidget* w = widget();
        ui::setCaption(w, WindowTitleText());
        auto* cancel = w->findChild<QPushButton*>(QStringLiteral("comCancel"));
        ui::setButtonText(cancel, ButtonCaptionText("Cancel", ui::toCp1252(cancel->text())));
        if (auto text = GetMesText("Communication Wait Dialog", "CommLabel"); !isMissing(text))
            ui::setPlainText(w->findChild<QLabel*>(QStringLiteral("WaitLabel")), text);
        if (env_.center)
            env_.center(*w);
        keepClearOfTheStatusWindow(*w);
        processes_ = std::make_unique<CommProcesses>();
        logic_ =
            std::make_unique<CommWaitLogic>(env_.run.CommOK, env_.run.CommFailed, env_.run.CmdFileCount, *processes_);
        logic_->load();
        cancel->hide();
        timer_.start();
    }
    // No cancel from here: the communication program's own window has it.
    bool onQueryUnload(int mode) override { return mode != CloseBox; }
    void onUnload() override
    {
        timer_.stop();
        if (cursor_ && QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        cursor_ = false;
    }

private:
    // The communication program centres its own status window over this
    // one: this window stands just above the screen's middle instead, so
    // its title and text stay in sight while both are up.
    static void keepClearOfTheStatusWindow(QWidget& w)
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QRect avail = screen->availableGeometry();
        const int clearance = 80;  // half a status window with its title bar
        const int top = std::max(avail.top() + 40, avail.center().y() - clearance - w.height());
        const auto r = ui::twips::twipsRect(&w);
        ui::twips::setTwipsRect(&w, r.left, top * ui::twips::twipsPerPixel(), r.width, r.height);
    }

    void tick()
    {
        // A box inside a tick must not let the next tick read the result again.
        timer_.stop();
        if (logic_->tick())
            timer_.start();
        else
            unload();
    }

    TransferEnv& env_;
    QTimer timer_;
    std::unique_ptr<CommProcesses> processes_;
    std::unique_ptr<CommWaitLogic> logic_;
    bool cursor_ = false;
};

}  // namespace

ui::FormHost* makeMeltrinWaitForm(TransferEnv& env) { return new MeltrinWaitFormWindow(env); }

}  // namespace transfer
