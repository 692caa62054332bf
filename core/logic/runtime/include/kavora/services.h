// The seams of the program that tests replace, in one object: each field
// empty (or null) means the program's own default. The program fills it
// while it installs its windows; a test fixture puts every field back in one
// call (resetServices), so no replacement outlives its test.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace ui {
class FormHost;
class VbTextBox;
}  // namespace ui

namespace cards {
class RecordRewriter;
}  // namespace cards

namespace kavora {

// The printer set-up dialog's answer.
struct PrinterChoice {
    std::string printer;
    bool landscape = false;
    int duplex = 1;
    int copies = 1;
};
// The dialog as tests answer it: the seed in, the user's choice out
// (nullopt: cancelled).
using PrinterSetupUi = std::function<std::optional<PrinterChoice>(
    QWidget* owner, const std::string& title, const std::vector<std::string>& printers, const PrinterChoice& seed)>;

// What the printouts ask of the windows while they print: the print-cancel
// box in front, and a chance for its Cancel to act.
struct PrintHooks {
    std::function<void()> focusCancel;
    std::function<void()> processEvents;
};

// Failure injection for the record rewrite: the k-th target (from 1) fails
// while its new copy is written, or when it is to replace the file. 0: none.
struct RewriteFault {
    std::int32_t failWrite = 0;
    std::int32_t failCommit = 0;
};

// The card windows' print step while a print run goes on.
using PrintStep = std::function<void(ui::FormHost&)>;
// How the process ends.
using EndProcessFn = std::function<void(int)>;
// Where diagnostic lines go.
using LogSink = std::function<void(std::string_view)>;

struct Services {
    PrintStep printStep;            // empty: the windows print nothing
    PrinterSetupUi printerSetupUi;  // empty: a Qt dialog of our own
    PrintHooks printHooks;          // set by the windows' print steps
    EndProcessFn endProcess;        // empty: ui::endProcess
    // The data file rewrite of the card editor (not owned); null: the open
    // card's files are rewritten.
    cards::RecordRewriter* recordRewriter = nullptr;
    RewriteFault rewriteFault;
    LogSink logSink;  // empty: stderr
    // The text box that last refused its text on leaving and took the
    // focus back; cleared when that box goes.
    ui::VbTextBox* refusedBox = nullptr;
};

Services& services();
// Every field back to its default.
void resetServices();

}  // namespace kavora
