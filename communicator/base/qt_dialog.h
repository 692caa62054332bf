// Small pieces every dialog of the communication program shares: the OK and
// Cancel row and the names of control arrays (where a dialog opens is
// ui::CenterLaidOutForm).
#pragma once

#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace comm {

// OK ("cmdOk") and Cancel ("cmdCan") side by side.
QHBoxLayout* okCancelRow(QWidget* parent, QPushButton*& ok, QPushButton*& cancel);

// The object name of member `i` of a control array: "cmdNo_3".
QString controlName(const char* base, int i);

}  // namespace comm
