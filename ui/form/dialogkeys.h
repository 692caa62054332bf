// The keys of a dialog, as on the desktop the users come from: Enter presses
// the push button that has the focus, else the default button; Esc runs the
// escape action (the Cancel button's click or the close box). Only keys no
// control took reach the window, so a text box that uses Enter or Esc keeps
// them.
#pragma once

#include <functional>

class QAbstractButton;
class QObject;
class QWidget;

namespace ui::form {

// Either may be null: that key is left alone. The default button gets the
// frame that shows it is the one Enter presses. Returns the filter (owned by
// the window).
QObject* setDialogKeys(QWidget* window, QAbstractButton* defaultButton, std::function<void()> escape);
// Esc alone: `escape` runs for an Esc no control took; Enter is left to
// the window.
QObject* setEscapeKey(QWidget* window, std::function<void()> escape);
// Esc presses `cancelButton` (when shown and enabled).
QObject* setDialogKeys(QWidget* window, QAbstractButton* defaultButton, QAbstractButton* cancelButton);

}  // namespace ui::form
