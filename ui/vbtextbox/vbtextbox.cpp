#include "vbtextbox/vbtextbox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

#include "plaintext/plaintext.h"

namespace ui {

VbTextBox::VbTextBox(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { emit change(); });
}

void VbTextBox::setVbMaxLength(int n)
{
    maxLen_ = n < 0 ? 0 : n;
    setMaxLength(maxLen_ == 0 ? 32767 : maxLen_);
}

int VbTextBox::selStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

void VbTextBox::setSelStart(int pos)
{
    deselect();
    setCursorPosition(std::clamp(pos, 0, static_cast<int>(text().size())));
}

int VbTextBox::selLength() const { return hasSelectedText() ? static_cast<int>(selectedText().size()) : 0; }

void VbTextBox::setSelLength(int len)
{
    int start = selStart();
    len = std::clamp(len, 0, static_cast<int>(text().size()) - start);
    if (len == 0) {
        setSelStart(start);
        return;
    }
    setSelection(start, len);
}

void VbTextBox::selectAllText()
{
    setSelStart(0);
    setSelLength(static_cast<int>(text().size()));
}

std::string VbTextBox::textCp1252() const { return toCp1252(text()); }
void VbTextBox::setTextCp1252(std::string_view bytes) { setText(fromCp1252(bytes)); }

void VbTextBox::keyPressEvent(QKeyEvent* e)
{
    dispatchKey(keys, e, [this](QKeyEvent* ev) { QLineEdit::keyPressEvent(ev); });
}

void VbTextBox::keyReleaseEvent(QKeyEvent* e)
{
    dispatchKeyUp(keys, e, [this](QKeyEvent* ev) { QLineEdit::keyReleaseEvent(ev); });
}

void VbTextBox::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    // The focus coming back from a message box, another program or a popup
    // is no new focus: its loss was not reported either.
    if (holdsFocus_ && (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason))
        return;
    holdsFocus_ = true;
    emit gotFocus();
}

void VbTextBox::hideEvent(QHideEvent* e)
{
    QLineEdit::hideEvent(e);
    // A window shown again gives its control the focus anew.
    holdsFocus_ = false;
}

void VbTextBox::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason)
        return;
    holdsFocus_ = false;
    // Runs once the new control has the focus, so the handler may take it back.
    ++queuedLeaves_;
    QTimer::singleShot(0, this, [this] {
        if (takeQueuedLostFocus())
            emit lostFocus();
    });
}

bool VbTextBox::takeQueuedLostFocus()
{
    if (queuedLeaves_ == 0)
        return false;
    --queuedLeaves_;
    return true;
}

}  // namespace ui
