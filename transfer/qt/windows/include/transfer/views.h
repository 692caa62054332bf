// The transfer windows of kavora: the opening window, the transfer driver's
// window (never shown), the wait window, the communication settings dialog,
// the selection dialog, the communication program settings and the logo
// choice. Each is a thin view over its logic; they reach each other and the
// rest of the program through TransferEnv and kavora's window registry
// (forms()).
#pragma once

#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "filedlg/filedlg.h"
#include "formhost/formhost.h"
#include "kavora/startup.h"
#include "plat/process.h"
#include "transfer/commwait.h"
#include "transfer/openform.h"

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QCheckBox;
class QLineEdit;

namespace transfer {

class OpenFormWindow;

// What the windows need of the program around them.
struct TransferEnv {
    // The run state and the two design globals the windows share, all the
    // caller's (the program's own, or a test's values).
    TransferEnv(kavora::TransferRun& run, std::int32_t& DataOrigin, bool& PluRecChecked)
        : run(run), DataOrigin(DataOrigin), PluRecChecked(PluRecChecked)
    {
    }
    kavora::TransferRun& run;
    std::int32_t& DataOrigin;
    bool& PluRecChecked;

    // Centres a window on the screen.
    std::function<void(QWidget&)> center;
    // Runs a command line hidden and waits for its end (false: not started).
    std::function<bool(std::string_view)> runAndWait;
    // Waits for a process to end while the windows take input.
    std::function<void(plat::Process&)> waitForProcess;
    // Opens a document (the help page) without a shell.
    std::function<bool(std::string_view)> openDocument;
    // ProgramDir & "Image.dat" from the logo maker's work file.
    std::function<bool(std::int32_t)> makeLogoData;
    // The please-wait box and its label.
    std::function<void(bool)> waitBox;
    std::function<void(const std::string&)> waitBoxText;
    // The common file dialog.
    std::function<ui::FileDialogResult(const ui::FileDialogRequest&)> fileDialog;
};

// Creates the windows into their slots of forms(); `env` outlives them.
void createTransferWindows(TransferEnv& env);
// The opening window in forms().OpenForm, or nullptr while none is there.
OpenFormWindow* openFormWindow();
ui::FormHost* makeCrTempForm(TransferEnv& env);
ui::FormHost* makeMeltrinWaitForm(TransferEnv& env);
ui::FormHost* makeCreateCMDForm(TransferEnv& env);
ui::FormHost* makeSelectFileForm(TransferEnv& env);
ui::FormHost* makeSettingsForm(TransferEnv& env);
ui::FormHost* makeMakeLOGOdata(TransferEnv& env);

class OpenFormWindow : public ui::FormHost, private OpenFormPorts {
    Q_OBJECT
public:
    explicit OpenFormWindow(TransferEnv& env);
    OpenFormLogic& logic() { return logic_; }

protected:
    QWidget* createWidget() override;
    void onLoad() override;
    bool onQueryUnload(int mode) override;
    void onUnload() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void loadDriver() override;
    void unloadDriver() override;
    void showHomeCard() override;
    bool homeCardLoaded() override;
    void unloadHomeCard() override;
    bool homeCardListEnabled() override;
    void unloadSelf() override;
    void setVisible(bool visible) override;
    void setBusyPointer(bool busy) override;
    void suspendExitOnUnload() override;
    void showSettingsDialog() override;
    bool scrambleDataFile() override;
    void deleteTempFiles() override;
    bool startLogoTool() override;
    void waitLogoTool() override;
    void decipherMRS() override;
    bool makeLogoData(std::int32_t logoIsHeader) override;

    void highlight(QLabel* label, QPoint pos);

    TransferEnv& env_;
    OpenFormLogic logic_;
    plat::Process logoTool_;
    QPointer<QWidget> w_;
    QLabel* choices_[4] = {};
    QColor saved_[4];
    int busyCursors_ = 0;
};

}  // namespace transfer
