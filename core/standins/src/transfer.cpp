// The transfer windows: the opening window, the wait window, the hidden
// transfer driver, item selection, command files, communication settings
// and the logo choice.
#include <QLabel>

#include "common.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "placement/placement.h"
#include "plaintext/plaintext.h"
#include "plat/fs.h"
#include "plat/path.h"

namespace kavora::standins {

namespace {

class OpenFormStandin : public MainWindowStandin {
public:
    OpenFormStandin() : MainWindowStandin(QStringLiteral("OpenForm"), false) {}

protected:
    QWidget* createWidget() override
    {
        QVBoxLayout* l = nullptr;
        QWidget* w = newWindow("OpenForm", &l);
        ui::setCaption(w, WindowTitleText());
        auto* label = new QLabel(w);
        ui::setPlainText(label, "Transfer window (stand-in). Program folder: " + globals().ProgramDir);
        l->addWidget(label);
        QPushButton* home = button(w, l, "cmdHomeCard", "Home card");
        QObject::connect(home, &QPushButton::clicked, this, [this] {
            note("OpenForm Home card");
            globals().CurrentCardName = "StartForm";
            if (forms().StartForm)
                forms().StartForm->show();
            SwapUnload(this);
        });
        return w;
    }
    void onLoad() override
    {
        AppState& s = appState();
        // Logged before the flag is cleared below, so the note shows the value this load began
        // with.
        note("OpenForm Load skip=" + std::string(s.SkipSendQuestion ? "1" : "0") +
             " origin=" + std::to_string(globals().DataOrigin));
        // The question it stands for is skipped once.
        s.SkipSendQuestion = false;
        RestoreScreenPointer();
        DeleteTempFiles();
    }
    void onUnload() override
    {
        note("OpenForm Unload");
        EndApplication();
    }
};

// The hidden transfer driver: only its clean-up load (ProcMode 30) does
// anything here.
class CrTempFormStandin : public SimpleStandin {
public:
    CrTempFormStandin() : SimpleStandin("CrTempForm", nullptr) {}

protected:
    void onLoad() override
    {
        AppState& s = appState();
        note("CrTempForm Load proc=" + std::to_string(s.ProcMode));
        ui::CenterForm(*widget());
        if (s.ProcMode != 30)
            return;
        // Set before the clean-up and not changed by it: the results of both file calls are
        // dropped, so a .dat file that cannot be deleted still leaves TransferOK true.
        s.TransferOK = true;
        const Globals& g = globals();
        // The parts are simply joined, so CommWorkDir must bring its own closing separator.
        const std::string dat = g.CommWorkDir + g.AllRamFileName + ".dat";
        if (plat::exists(dat))
            (void)plat::deleteFile(dat);
        const std::string drive = GetWindowsDrive();
        // drive[0] needs a non-empty string; without one the current drive stays.
        if (!drive.empty())
            (void)plat::changeDrive(drive[0]);
    }
};

} // namespace

// Fills only slots that are still empty, so a form installed earlier stays and a second call
// replaces nothing.
void installTransferStandins(Forms& f)
{
    if (!f.OpenForm)
        f.OpenForm = std::make_unique<OpenFormStandin>();
    // The second callback clears ExitOnUnload in the shared AppState, not in the form, so its
    // effect outlasts this window.
    if (!f.MeltrinWaitForm)
        f.MeltrinWaitForm = std::make_unique<SimpleStandin>(
            "MeltrinWaitForm",
            [](QWidget* w, QVBoxLayout* l) { l->addWidget(new QLabel(QStringLiteral("Communicating..."), w)); },
            [](SimpleStandin&) { appState().ExitOnUnload = false; });
    if (!f.CrTempForm)
        f.CrTempForm = std::make_unique<CrTempFormStandin>();
    if (!f.SelectFileForm)
        f.SelectFileForm = std::make_unique<OkCancelStandin>("SelectFileForm");
    if (!f.CreateCMDForm)
        f.CreateCMDForm = std::make_unique<OkCancelStandin>("CreateCMDForm");
    if (!f.SettingsForm)
        f.SettingsForm = std::make_unique<OkCancelStandin>("SettingsForm");
    if (!f.MakeLOGOdata)
        f.MakeLOGOdata = std::make_unique<OkCancelStandin>("MakeLOGOdata");
}

} // namespace kavora::standins
