// Small pieces every dialog of the communication program shares: where a
// dialog opens, the OK and Cancel row, and the names of control arrays.
#pragma once

#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace comm {

// Places a window in the middle of the screen.
void centreOnScreen(QWidget* w);

// OK ("cmdOk") and Cancel ("cmdCan") side by side.
QHBoxLayout* okCancelRow(QWidget* parent, QPushButton*& ok, QPushButton*& cancel);

// The object name of member `i` of a control array: "cmdNo_3".
QString controlName(const char* base, int i);

}  // namespace comm
