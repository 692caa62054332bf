// The home card "StartForm": the list of program cards, Next/Exit/Prev, the
// Option and Help menus.
#pragma once

#include "kavora/app.h"
#include "keys/keys.h"

class QPushButton;

namespace ui {
class VbCombo;
}

namespace home {

class StartFormWindow : public kavora::HomeWindow {
    Q_OBJECT
public:
    StartFormWindow();

    int combo2ListCount() const override;
    void setCombo2ListIndex(int index) override;
    // Rows of the card list's drop-down part: fitted to the screen on every activation.
    void SetComboListRows(int rows);
    // The print-all run through the cards (no control starts it).
    void printAll();
    // The temporary all-RAM data file deleted.
    void DeleteTempDat();

protected:
    QWidget* createWidget() override;
    void onLoad() override;
    void onActivate() override;
    bool onQueryUnload(int mode) override;
    void onUnload() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void nextClick();
    void exitClick(bool prev);
    void comboClick();
    void SetMenuCaptions();
    void SetHomeCardTitle();

    ui::VbCombo* combo_ = nullptr;
    QPushButton *exit_ = nullptr, *next_ = nullptr, *prev_ = nullptr;
    ui::KeyHandlers preview_;
    bool nextFromList_ = false;
};

}  // namespace home
