// The serial settings of a programming exchange: what the settings dialog
// reads back from the last command file, the speeds Meltsys.ini allows, and
// the header line its OK builds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kavora {

// Line 1 of CommWorkDir & "COMMAND1.CMD" as the dialog applies it to its
// controls: terminal text, port (1-based), duplex and speed index. A missing
// file, and a line 1 that is not four values naming existing buttons, give
// the defaults "1", 1, 1, 1; the next OK then writes a good header.
struct SavedCommSettings {
    std::optional<std::string> terminal;
    std::optional<int> port, duplex, speed;
};
SavedCommSettings LoadCommSettings();

// Lowest and highest speed index Meltsys.ini [MELTRIN] "usebps" allows
// (first and last character; a non-digit counts as 0).
struct BpsRange {
    int low = 0, high = 0;
    bool allows(int index) const { return index >= low && index <= high; }
};
BpsRange UseBps();

// The chosen controls: the index of the selected button of each group, or
// nullopt when none of the group is selected.
struct CommChoice {
    std::string terminalText;
    std::optional<int> portIndex, speedIndex, duplexIndex;
};
// "terminal,port,speed,duplex,<CommWorkDir>MELTRIN.LOG". nullopt when the
// terminal value is 0 or outside 16 bits (OK acts as Cancel), or when
// CommWorkDir holds a character the command file cannot carry ("," ";" or a
// control character) or the log path is longer than 255 (a box says so).
std::optional<std::string> BuildCmdHeaderLine(const CommChoice& choice);

// CommWorkDir can be written into a command file (no box).
bool CommWorkDirUsable();

}  // namespace kavora
