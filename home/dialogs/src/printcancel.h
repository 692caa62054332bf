// PrintCancel: the box that stands in front while a print run goes through
// the cards; its Cancel ends the run after the card being printed.
#pragma once

#include "formhost/formhost.h"

namespace kavora::dialogs {

class PrintCancelWindow : public ui::FormHost {
public:
    PrintCancelWindow();

protected:
    QWidget* createWidget() override;
    void onLoad() override;

private:
    void cancel();
};

// The home card's print-all run: flags set, the open document ended, the
// box loaded and the home list's chosen card opened; the box is shown
// without blocking. No control of the program starts it.
void PrintAll();

} // namespace kavora::dialogs
