// The Qt windows of the communication program: thin views over the logic in
// core/ (MeltrinForm over Program, CommSts over CommStsRun), and the Qt
// services the logic is given (the sleeper; the file dialog is ui::QtFileDialogs).
#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QTimer>
#include <memory>
#include <optional>

#include "cursor/cursor.h"
#include "program/program.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QAction;
class QEventLoop;
class QMenu;

namespace comm {

class DialWindows;

// A pause that keeps painting; user input waits until it is over.
class QtSleeper : public Sleeper {
public:
    void sleep(int ms) override;
};

class CommStsView : public QDialog {
    Q_OBJECT
public:
    CommStsView(CommState& st, MeltrinIni& ini, LinkApi& link, Sleeper& sleeper, QWidget* parent = nullptr);
    ~CommStsView() override;
    // Load, show modal (or run unseen when the file's first field is 0), return when closed.
    void run();
    void cancelFromOutside();
    CommStsRun& logic() { return run_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    void closeByProgram();
    CommStsRun run_;
    QLabel* lblTermNo_;
    QLabel* lblCommSts_;
    QPushButton* cmdCan_;
    QTimer timer1_;
    bool closing_ = false, hidden_ = false;
    std::uint32_t wnd_ = 0;
    std::optional<ui::BusyCursor> busy_;
    QEventLoop* hiddenLoop_ = nullptr;
};

class MeltrinForm : public QMainWindow, public ProgramView {
    Q_OBJECT
public:
    explicit MeltrinForm(Program& p, QWidget* parent = nullptr);
    ~MeltrinForm() override;

    void setCaption(const std::string& caption) override;
    void setEditorText(const std::string& cp1252) override;
    void applyMenus(const MainScreenTexts& texts) override;
    void moveOffScreen() override;
    void processEvents() override;
    void runStatus() override;
    void setEnabled(bool on) override { QMainWindow::setEnabled(on); }
    void showWizard() override;
    void showInitial() override;
    void showDialPad() override;
    void showAbout() override;
    // The windows of the modem road, the settings, about and the wizard.
    DialWindows& dialWindows();

    // Ends the program (after the link is closed).
    void unloadAndQuit();
    // SIGTERM / SIGINT: cancels a run in progress, else ends.
    void outsideClose();

    QPlainTextEdit* editor() const { return txtFileCmd_; }
    QAction* action(int menu, int member) const;  // 1-based member
    CommStsView* statusView() const { return status_; }
    bool activatedOnce() const { return prog_.ActivatedOnce; }

    // Called once the event loop runs (first activation).
    void firstActivation(const std::string& tail);

protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void editCommand(int which);
    Program& prog_;
    QPlainTextEdit* txtFileCmd_;
    std::array<QMenu*, 4> menus_{};
    std::array<std::vector<QAction*>, 4> actions_;
    bool settingText_ = false, unloading_ = false;
    CommStsView* status_ = nullptr;
    std::unique_ptr<DialWindows> dial_;
};

}  // namespace comm
