// The fixed US sales-tax tables dialog of the tax card: a state, one of its
// listed rates, and Apply reads the prepared table into the card.
#pragma once

#include <string>

#include "formhost/formhost.h"

namespace home {
class TaxCard;
}

namespace home {

class LoadFixTaxWindow : public ui::FormHost {
    Q_OBJECT
public:
    explicit LoadFixTaxWindow(TaxCard& card);

    std::string RateFileBase, ChosenRateText;

protected:
    QWidget* createWidget() override;
    void onLoad() override;

private:
    void stateClick();
    void rateClick();
    void applyClick();
    TaxCard& card_;
};

}  // namespace home
