// The dial pad: a thin view over DialerModel, with the dialling, speed-dial
// and dial method windows it opens. The window object lives for the whole
// run and runs its load step on each opening. Controls carry their design
// names as object names ("txtDial", "cmdSno_2", ...).
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <memory>

#include "dial/dial_setting_view.h"
#include "dial/dialer_model.h"
#include "dial/short_cut_view.h"
#include "dial/telephone_view.h"
#include "program/program.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;

namespace ui {
class VbTextBox;
}

namespace comm {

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
    ui::VbTextBox* txtDial_;
    ui::VbTextBox* txtDummy_;
    QPushButton* cmdDial_;
    std::array<QPushButton*, 12> cmdNo_{};
    QGroupBox* frmShortCut_;
    std::array<QLabel*, 10> lblSno_{};
    std::array<QPushButton*, 10> cmdSno_{};
};

}  // namespace comm
