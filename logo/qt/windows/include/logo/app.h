// glyphex's start procedure and its process-wide services.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace logo {

struct StartOptions {
    std::string programFolder;  // Windows form; empty: the platform's program folder
    std::string commandTail;    // the raw command line
    // Whether another copy runs for this user and folder; empty: the
    // platform's instance lock.
    std::function<bool()> anotherCopyRunning;
};
// Runs the start. Returns the exit code when no window is left (a second
// copy, a mode-word job), else nullopt: the main window runs on.
std::optional<int> Main(const StartOptions& options);

// Called when the last window of glyphex is unloaded (the program sets it
// to quit its event loop).
void setLastWindowHook(std::function<void()> hook);
void lastWindowGone();

// The application help file set at start (F1).
const std::string& applicationHelpFile();
// Opens P & "E_M_" & machine & ".htm" when it exists.
void openHelp(const std::string& helpFileName);

bool ConfirmExit();
void ShowAboutForm();
void SetDialogMessage(std::string_view text);

}  // namespace logo
