// The link cursor of the windows that show clickable texts: the program
// folder's "hand.ico", else the system's pointing hand.
#pragma once

#include <QCursor>
#include <string>

namespace ui {

// programDir ends in a backslash, as ProgramDir does. A missing or unreadable
// cursor file must not stop the window, so it falls back to the pointing hand.
QCursor handCursor(const std::string& programDir);

}  // namespace ui
