/*
 * Makes the option buttons directly under one parent a group that may also be empty. User clicks
 * come through nextCheckState into setValue, which clears the siblings, checks this button and
 * raises click.
 */
#include "vboptionbutton/vboptionbutton.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

#include "plaintext/plaintext.h"

namespace ui {

VbOptionButton::VbOptionButton(QWidget* parent) : QRadioButton(parent)
{
    // The group is kept here: Qt's exclusive group cannot be left empty.
    setAutoExclusive(false);
}

void VbOptionButton::setValue(bool on)
{
    if (!on) {
        setChecked(false);
        return;
    }
    if (isChecked())
        return;
    if (QWidget* p = parentWidget()) {
        // Direct children only: buttons inside a nested container form their own group.
        for (auto* other : p->findChildren<VbOptionButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (other != this)
                other->setChecked(false);
    }
    setChecked(true);
    // Raised last, so handlers find the whole group already updated.
    emit click();
}

void VbOptionButton::setCaptionCp1252(std::string_view bytes) { setText(fromCp1252(bytes)); }
std::string VbOptionButton::captionCp1252() const { return toCp1252(text()); }

// Qt's default would toggle, letting a second click deselect the button.
void VbOptionButton::nextCheckState() { setValue(true); }

void VbOptionButton::keyPressEvent(QKeyEvent* e)
{
    dispatchKey(keys, e, [this](QKeyEvent* ev) { QRadioButton::keyPressEvent(ev); });
}

void VbOptionButton::keyReleaseEvent(QKeyEvent* e)
{
    dispatchKeyUp(keys, e, [this](QKeyEvent* ev) { QRadioButton::keyReleaseEvent(ev); });
}

void VbOptionButton::focusInEvent(QFocusEvent* e)
{
    QRadioButton::focusInEvent(e);
    emit gotFocus();
}

void VbOptionButton::focusOutEvent(QFocusEvent* e)
{
    QRadioButton::focusOutEvent(e);
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason)
        return;
    // Delayed until the event loop runs, when the next control has the focus.
    QTimer::singleShot(0, this, [this] { emit lostFocus(); });
}

}  // namespace ui
