// The dialling window: a thin view over TelePhoneModel. `connected` runs on
// CONNECT (modem mode set, status window shown modally) and returns when the
// transfer has ended.
#pragma once

#include <QDialog>
#include <QTimer>
#include <functional>
#include <string>

#include "dial/telephone_model.h"

class QLabel;
class QPushButton;

namespace comm {

class TelePhoneView : public QDialog {
    Q_OBJECT
public:
    TelePhoneView(Profile& ini, Messages& msg, ModemLink& link, Sleeper& sleeper, Clock& clock,
                  QWidget* parent = nullptr);
    // Load, show modally and dial the number box's text at the first activation.
    void run(const std::string& numberBoxCp1252, const std::string& cmdFilePath);
    TelePhoneModel& model() { return model_; }
    std::function<void()> connected;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void activate();
    void step(TelePhoneModel::Step s);
    void closeByProgram();
    TelePhoneModel model_;
    QLabel* lblStatus_;
    QPushButton* cmdCan_;
    QTimer timeOut_;
    std::string number_, cmdFile_;
    bool closing_ = false;
};

}  // namespace comm
