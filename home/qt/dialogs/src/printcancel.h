// PrintCancel: the box that stands in front while a print run goes through
// the cards; its Cancel ends the run after the card being printed.
#pragma once

#include "formhost/formhost.h"

namespace home {

class PrintCancelWindow : public ui::FormHost {
public:
    PrintCancelWindow();

protected:
    QWidget* createWidget() override;
    void onLoad() override;

private:
    void cancel();
};

}  // namespace home
