/*
 * Gives a window its Enter and Esc handling through an event filter that is the window's child and
 * goes with it. The setters reduce their arguments to a default button and an escape function, and
 * the filter decides at each key press what to run. A press it acts on is consumed; the rest goes
 * on to the window.
 */
#include "form/dialogkeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace ui::form {
namespace {

bool canPress(const QAbstractButton* b) { return b && b->isVisible() && b->isEnabled(); }

class DialogKeys : public QObject {
public:
    DialogKeys(QWidget* window, QAbstractButton* def, std::function<void()> escape, bool enter = true)
        : QObject(window), window_(window), default_(def), escape_(std::move(escape)), enter_(enter)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != window_ || e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter on the keypad carries KeypadModifier, so that one is masked out; Shift+Enter or
        // Ctrl+Esc passes through.
        if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (enter_ && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            // A focused push button is the one Enter means; outside a dialog
            // class it leaves the key to its window.
            auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
            // A focused button that is disabled, or sits in another window, gives way to the
            // default button.
            QAbstractButton* b = focused && window_->isAncestorOf(focused) && canPress(focused)
                                     ? static_cast<QAbstractButton*>(focused)
                                     : default_.data();
            if (!canPress(b))
                return false;
            b->click();
            return true;
        }
        if (k->key() == Qt::Key_Escape && escape_) {
            escape_();
            return true;
        }
        return false;
    }

private:
    QWidget* window_;
    // Turns null when the button is deleted, and canPress() then refuses it.
    QPointer<QAbstractButton> default_;
    std::function<void()> escape_;
    bool enter_;
};

}  // namespace

QObject* setDialogKeys(QWidget* window, QAbstractButton* defaultButton, std::function<void()> escape)
{
    if (auto* b = qobject_cast<QPushButton*>(defaultButton))
        b->setDefault(true);
    return new DialogKeys(window, defaultButton, std::move(escape));
}

QObject* setEscapeKey(QWidget* window, std::function<void()> escape)
{
    // The null button alone would not free Enter, as a focused push button would still be clicked;
    // the false does that.
    return new DialogKeys(window, nullptr, std::move(escape), false);
}

QObject* setDialogKeys(QWidget* window, QAbstractButton* defaultButton, QAbstractButton* cancelButton)
{
    std::function<void()> escape;
    if (cancelButton) {
        // Whether the button can be pressed is tested at the key press, not here. Without a cancel
        // button the function stays empty and Esc is not consumed.
        QPointer<QAbstractButton> c(cancelButton);
        escape = [c] {
            if (canPress(c.data()))
                c->click();
        };
    }
    return setDialogKeys(window, defaultButton, std::move(escape));
}

}  // namespace ui::form
