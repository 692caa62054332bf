// A text box with the runtime's events: KeyDown/KeyPress filters, MaxLength
// (0 = no limit), SelStart/SelLength, Change, and LostFocus that runs after
// the next control has the focus.
#pragma once

#include <QLineEdit>
#include <string>
#include <string_view>

#include "keys/keys.h"

namespace ui {

class VbTextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit VbTextBox(QWidget* parent = nullptr);

    int vbMaxLength() const { return maxLen_; }
    void setVbMaxLength(int n);  // 0: no limit

    int selStart() const;
    void setSelStart(int pos);  // collapses the selection there
    int selLength() const;
    void setSelLength(int len);  // from selStart
    void selectAllText();        // Home, Shift+End

    std::string textCp1252() const;
    void setTextCp1252(std::string_view bytes);

    // For a handler that must see the box's entry dealt with first: true when
    // a LostFocus was waiting for the event loop; it will not be raised, and
    // the caller runs its leave handling itself.
    bool takeQueuedLostFocus();

    QString tag;
    KeyHandlers keys;

signals:
    void change();
    void gotFocus();
    void lostFocus();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    int maxLen_ = 0;
    bool holdsFocus_ = false;  // gotFocus reported, lostFocus not yet
    int queuedLeaves_ = 0;
};

}  // namespace ui
