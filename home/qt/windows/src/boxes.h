// The About box (modeless, OK unloads it) and the please-wait box (shown
// and painted as it loads; its Label1 is what SetDialogMessage writes).
#pragma once

#include "formhost/formhost.h"

namespace home {

class AboutFormWindow : public ui::FormHost {
public:
    AboutFormWindow();

protected:
    QWidget* createWidget() override;
    void onLoad() override;
};

class DilgFormWindow : public ui::FormHost {
public:
    DilgFormWindow();

protected:
    QWidget* createWidget() override;
    void onLoad() override;
};

}  // namespace home
