// The dial method window (tone or pulse): a thin view over DialSettingModel.
// The window object lives for the whole run and runs its load step on each
// opening.
#pragma once

#include <QDialog>
#include <array>

#include "dial/dialer_model.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace comm {

class DialSettingView : public QDialog {
    Q_OBJECT
public:
    DialSettingView(Profile& ini, Messages& msg, QWidget* parent = nullptr);
    bool load();
    void run();
    DialSettingModel& model() { return model_; }

private:
    void firstActivation();
    DialSettingModel model_;
    QLabel* lblMsg_;
    std::array<QRadioButton*, 2> optDial_{};
    QPushButton *cmdOk_, *cmdCan_;
    bool optionFocused_ = false;
};

}  // namespace comm
