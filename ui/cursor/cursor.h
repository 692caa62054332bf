// The cursors the windows set: the link cursor of the windows that show
// clickable texts (the program folder's "hand.ico", else the system's
// pointing hand) and the busy cursor of a long step.
#pragma once

#include <QCursor>
#include <string>

namespace ui {

// programDir ends in a backslash, as ProgramDir does. A missing or unreadable
// cursor file must not stop the window, so it falls back to the pointing hand.
QCursor handCursor(const std::string& programDir);

// One-level busy cursor: the first instance shows the hourglass, the last
// one gone restores the pointer, whatever path leaves the scope.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    static bool active();
};

}  // namespace ui
