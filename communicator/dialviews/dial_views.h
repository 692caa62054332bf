// The Qt windows of the modem road and the small settings windows: thin views
// over the logic in dial/, settings/ and about/. Every window object lives
// for the whole run and runs its load step on each opening. Controls carry
// their design names as object names ("txtDial", "cmdSno_2", ...).
#pragma once

#include <QDialog>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

#include "about/version_model.h"
#include "dial/dialer_model.h"
#include "dial/telephone_model.h"
#include "program/program.h"
#include "settings/initial_model.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QAction;
class QPushButton;
class QRadioButton;

namespace comm {

// Places a window in the middle of the screen.
void centreOnScreen(QWidget* w);

// Serial settings.
class InitialView : public QDialog {
    Q_OBJECT
public:
    InitialView(Profile& ini, Messages& msg, QWidget* parent = nullptr);
    bool load();
    void run();  // load, then modal
    InitialModel& model() { return model_; }

private:
    void apply();
    InitialModel model_;
    std::array<QGroupBox*, 4> frames_ {};
    std::array<QButtonGroup*, 4> groups_ {};
    std::array<std::array<QRadioButton*, 5>, 4> options_ {};
    QPushButton* cmdOk_;
    QPushButton* cmdCan_;
};

// About.
class VersionInfView : public QDialog {
    Q_OBJECT
public:
    VersionInfView(Profile& ini, Messages& msg, QWidget* parent = nullptr);
    bool load();
    void run();
    VersionModel& model() { return model_; }

private:
    VersionModel model_;
    QLabel *lblProductName_, *lblVersion_, *lblCopyright_, *lblComments_;
    QPushButton* cmdOk_;
};

// Dial method.
class DialSettingView : public QDialog {
    Q_OBJECT
public:
    DialSettingView(Profile& ini, Messages& msg, QWidget* parent = nullptr);
    bool load();
    void run();
    DialSettingModel& model() { return model_; }

private:
    void firstActivation();
    DialSettingModel model_;
    QLabel* lblMsg_;
    std::array<QRadioButton*, 2> optDial_ {};
    QPushButton *cmdOk_, *cmdCan_;
    bool optionFocused_ = false;
};

// Speed-dial list editor. `editNo` is the slot to open with (0 none);
// `saved` learns the slot and the name as typed after a save.
class ShortCutView : public QDialog {
    Q_OBJECT
public:
    ShortCutView(Profile& ini, Messages& msg, int& editNo, std::function<void(int, const std::string&)> saved,
                 QWidget* parent = nullptr);
    bool load();
    void run();
    ShortCutModel& model() { return model_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void search();
    void save();
    void firstPaint();
    void setEntry(bool on);
    void focus(ShortCutModel::Focus f);
    ShortCutModel model_;
    int& editNo_;
    std::function<void(int, const std::string&)> saved_;
    QLabel *lblEditno_, *lblName_, *lblTelNo_;
    QLineEdit *txtEditno_, *txtName_, *txtTelNo_;
    QPushButton *cmdSearch_, *cmdSave_, *cmdCan_;
};

// The dialling window. `connected` runs on CONNECT (modem mode set, status
// window shown modally) and returns when the transfer has ended.
class TelePhoneView : public QDialog {
    Q_OBJECT
public:
    TelePhoneView(Profile& ini, Messages& msg, ModemLink& link, Sleeper& sleeper, Clock& clock,
                  QWidget* parent = nullptr);
    // Load, show modally and dial the number box's text at the first activation.
    void run(const std::string& numberBoxCp1252, const std::string& cmdFilePath);
    TelePhoneModel& model() { return model_; }
    std::function<void()> connected;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void activate();
    void step(TelePhoneModel::Step s);
    void closeByProgram();
    TelePhoneModel model_;
    QLabel* lblStatus_;
    QPushButton* cmdCan_;
    QTimer timeOut_;
    std::string number_, cmdFile_;
    bool closing_ = false;
};

// The dial pad.
class DialerView : public QDialog {
    Q_OBJECT
public:
    DialerView(Program& prog, Clock& clock, std::function<void()> runStatus, QWidget* parent = nullptr);
    ~DialerView() override;
    bool load();
    void run();
    DialerModel& model() { return model_; }
    TelePhoneView& telephone();
    ShortCutView& shortCut();
    DialSettingView& dialSetting();
    int shortcutEditNo = 0;  // the slot the speed-dial editor opens with

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void apply();
    void typeKey(int i);
    void pickSlot(int i);
    void editSlot(int slot);
    void dial();
    Program& prog_;
    Clock& clock_;
    std::function<void()> runStatus_;
    DialerModel model_;
    std::unique_ptr<TelePhoneView> tel_;
    std::unique_ptr<ShortCutView> shortCut_;
    std::unique_ptr<DialSettingView> dialSetting_;
    QMenuBar* bar_;
    QMenu *menFile_, *menEdit_;
    QAction *menFileSet_, *menFileExit_, *menEditShort_;
    QLabel* lblTelNo_;
    QLineEdit* txtDial_;
    QLineEdit* txtDummy_;
    QPushButton* cmdDial_;
    std::array<QPushButton*, 12> cmdNo_ {};
    QGroupBox* frmShortCut_;
    std::array<QLabel*, 10> lblSno_ {};
    std::array<QPushButton*, 10> cmdSno_ {};
};

class CmdWizardView;

// The windows of this road for the main window: created on first use, kept
// for the run. The editor hooks let the wizard hand its text back.
class DialWindows {
public:
    struct EditorHooks {
        std::function<void()> runStatus;                      // status window over g_CmdFilePath
        std::function<void(const std::string&)> setText;      // the wizard's Run puts its text in the editor
        std::function<void(const std::string&)> setCaption;
        std::function<void()> wizardClosed;                   // enable and focus the editor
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
