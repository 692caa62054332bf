// PLUTextSizeForm: the modal choice of the PLU text size layout.
#pragma once

#include "formhost/formhost.h"
#include "home/plusize.h"

namespace home {

class PLUTextSizeFormWindow : public ui::FormHost {
public:
    PLUTextSizeFormWindow();

protected:
    QWidget* createWidget() override;
    void onLoad() override;

private:
    void comOK();
    PluSizeLayout layout_;
};

}  // namespace home
