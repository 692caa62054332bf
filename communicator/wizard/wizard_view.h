// The command wizard's window: three page frames at fixed places (twips),
// the summary of the path walked and the picture at the left. It renders the
// model's page and hands the user's entries back before every action.
#pragma once

#include <QDialog>
#include <array>
#include <functional>

#include "program/program.h"
#include "wizard/wizard_model.h"

class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace ui {
class VbTextBox;
}

namespace comm {

class CmdWizardView : public QDialog {
    Q_OBJECT
public:
    // `closed` runs whenever the window goes (the editor is enabled again).
    CmdWizardView(Program& prog, WizardFinish finish, std::function<void()> closed, QWidget* parent = nullptr);
    // Load (layout, first page) and show modeless.
    void openWizard();
    WizardModel& model() { return model_; }
    // Page controls by kind (1 text, 2 list, 3 options).
    QPushButton* cancelButton(int kind) const { return cmdCan_[std::size_t(kind - 1)]; }
    QPushButton* backButton(int kind) const { return cmdBack_[std::size_t(kind - 1)]; }
    QPushButton* nextButton(int kind) const { return cmdNext_[std::size_t(kind - 1)]; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void arrange();
    void render();
    void collect();
    void next();
    void back();
    void cancel();
    void unload();
    bool loadPicture(const std::string& path, std::string& error);

    Program& prog_;
    WizardModel model_;
    WizardFinish finish_;
    std::function<void()> closed_;
    bool open_ = false;
    QGroupBox* frmSelWiz_;
    std::array<QLabel*, 10> lblWizard_{};
    QLabel* imgWiz_;
    std::array<QFrame*, 3> frmWiz_{};
    std::array<std::array<QLabel*, 10>, 3> lblMsg_{};
    std::array<QLabel*, 5> lblTMsg1_{};
    std::array<ui::VbTextBox*, 5> txtWiz1_{};
    QListWidget* lstWiz2_;
    std::array<QRadioButton*, 10> optWiz3_{};
    std::array<QPushButton*, 3> cmdCan_{}, cmdBack_{}, cmdNext_{};
};

}  // namespace comm
