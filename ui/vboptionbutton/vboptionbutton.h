// An option button with the runtime's Value: the option buttons of one
// parent form a group. Selecting one (setValue(true) or a user click)
// clears the others without their Click and raises its own Click when it
// became selected; setValue(false) on the selected one leaves none selected.
#pragma once

#include <QRadioButton>
#include <string>
#include <string_view>

#include "keys/keys.h"

namespace ui {

class VbOptionButton : public QRadioButton {
    Q_OBJECT
public:
    explicit VbOptionButton(QWidget* parent = nullptr);

    bool value() const { return isChecked(); }
    void setValue(bool on);

    void setCaptionCp1252(std::string_view bytes);
    std::string captionCp1252() const;

    QString tag;
    KeyHandlers keys;

signals:
    void click();  // hides QAbstractButton::click(): use animateClick() or a mouse click to press it
    void gotFocus();
    void lostFocus();

protected:
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

}  // namespace ui
