// The speed-dial list editor: a thin view over ShortCutModel. `editNo` is
// the slot to open with (0 none); `saved` learns the slot and the name as
// typed after a save. The window object lives for the whole run and runs its
// load step on each opening.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "dial/dialer_model.h"

class QLabel;
class QPushButton;

namespace ui {
class VbTextBox;
}

namespace comm {

class ShortCutView : public QDialog {
    Q_OBJECT
public:
    ShortCutView(Profile& ini, Messages& msg, int& editNo, std::function<void(int, const std::string&)> saved,
                 QWidget* parent = nullptr);
    bool load();
    void run();
    ShortCutModel& model() { return model_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void search();
    void save();
    void firstPaint();
    void setEntry(bool on);
    void focus(ShortCutModel::Focus f);
    void textBoxKeys(ui::VbTextBox* box, bool digitsOnly);
    ShortCutModel model_;
    int& editNo_;
    std::function<void(int, const std::string&)> saved_;
    QLabel *lblEditno_, *lblName_, *lblTelNo_;
    ui::VbTextBox *txtEditno_, *txtName_, *txtTelNo_;
    QPushButton *cmdSearch_, *cmdSave_, *cmdCan_;
};

}  // namespace comm
