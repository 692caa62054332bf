// A check box with the runtime's Value: 0 unchecked, 1 checked, 2 greyed.
// Click fires on every change of Value, by the user or by the program, and
// not when a write leaves it as it was; a user click gives 1 from 0 or 2
// and 0 from 1 (never 2).
#pragma once

#include <QCheckBox>
#include <string>
#include <string_view>

#include "keys/keys.h"

namespace ui {

class VbCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit VbCheckBox(QWidget* parent = nullptr);

    int value() const { return value_; }
    void setValue(int v);  // 0, 1, 2; anything else is refused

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

private:
    int value_ = 0;
};

}  // namespace ui
