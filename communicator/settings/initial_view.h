// The serial settings window: a thin view over InitialModel. The window
// object lives for the whole run and runs its load step on each opening.
#pragma once

#include <QDialog>
#include <array>

#include "settings/initial_model.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace comm {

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
    std::array<QGroupBox*, 4> frames_{};
    std::array<QButtonGroup*, 4> groups_{};
    std::array<std::array<QRadioButton*, 5>, 4> options_{};
    QPushButton* cmdOk_;
    QPushButton* cmdCan_;
};

}  // namespace comm
