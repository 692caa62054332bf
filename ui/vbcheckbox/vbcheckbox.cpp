/*
 * Keeps the check box's three-valued state in value_ and mirrors it to Qt's check state; user
 * toggles and program writes both end in setValue, which raises click.
 */
#include "vbcheckbox/vbcheckbox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

#include "plaintext/plaintext.h"

namespace ui {

VbCheckBox::VbCheckBox(QWidget* parent) : QCheckBox(parent) { setTristate(true); }

void VbCheckBox::setValue(int v)
{
    if (v < 0 || v > 2 || v == value_)
        return;
    // Stored before Qt is told, so slots on Qt's state signals already read the new value().
    value_ = v;
    setCheckState(v == 0 ? Qt::Unchecked : v == 1 ? Qt::Checked : Qt::PartiallyChecked);
    emit click();
}

void VbCheckBox::setCaptionCp1252(std::string_view bytes) { setText(fromCp1252(bytes)); }
std::string VbCheckBox::captionCp1252() const { return toCp1252(text()); }

void VbCheckBox::nextCheckState() { setValue(value_ == 1 ? 0 : 1); }

void VbCheckBox::keyPressEvent(QKeyEvent* e)
{
    dispatchKey(keys, e, [this](QKeyEvent* ev) { QCheckBox::keyPressEvent(ev); });
}

void VbCheckBox::keyReleaseEvent(QKeyEvent* e)
{
    dispatchKeyUp(keys, e, [this](QKeyEvent* ev) { QCheckBox::keyReleaseEvent(ev); });
}

void VbCheckBox::focusInEvent(QFocusEvent* e)
{
    QCheckBox::focusInEvent(e);
    emit gotFocus();
}

void VbCheckBox::focusOutEvent(QFocusEvent* e)
{
    QCheckBox::focusOutEvent(e);
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason)
        return;
    // Waits for the event loop, so the next control already has the focus; with this as context, a
    // destroyed box raises nothing.
    QTimer::singleShot(0, this, [this] { emit lostFocus(); });
}

}  // namespace ui
