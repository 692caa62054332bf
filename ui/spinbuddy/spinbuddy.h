// Up/down arrows attached to a text box. They only report the press: the
// window decides what the text becomes.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace ui {

class SpinBuddy : public QWidget {
    Q_OBJECT
public:
    explicit SpinBuddy(QWidget* parent = nullptr);
    // Places the arrows right beside the box, as high as it; follows its moves.
    void setBuddy(QLineEdit* box);
    QLineEdit* buddy() const { return buddy_; }
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

signals:
    void up();
    void down();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void place();
    QLineEdit* buddy_ = nullptr;
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace ui
