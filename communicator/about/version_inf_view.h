// The about window: a thin view over VersionModel. The window object lives
// for the whole run and runs its load step on each opening.
#pragma once

#include <QDialog>

#include "about/version_model.h"

class QLabel;
class QPushButton;

namespace comm {

class VersionInfView : public QDialog {
    Q_OBJECT
public:
    VersionInfView(Profile& ini, Messages& msg, QWidget* parent = nullptr);
    bool load();
    void run();
    VersionModel& model() { return model_; }

private:
    VersionModel model_;
    QLabel *lblProductName_, *lblVersion_, *lblCopyright_, *lblComments_;
    QPushButton* cmdOk_;
};

}  // namespace comm
