// kavora's window frame: the main windows, the exit protocol that runs when
// one of them unloads, the card swaps between them, starting other programs,
// and the entry procedure.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "formhost/formhost.h"
#include "kavora/startup.h"

namespace kavora {

// A card editor instance as the card swaps drive it.
class TemplateWindow : public ui::FormHost {
public:
    using FormHost::FormHost;
    // 1 for Template1, 2 for Template2.
    virtual int instanceNo() const = 0;
    // The hidden reopen trigger CreCommand: its Tag, and a press (a direct
    // call of its click handler; the button is made visible first).
    virtual void setCreCommandTag(const std::string& tag) = 0;
    virtual void pressCreCommand() = 0;
};

// The Home card as the card swaps drive it.
class HomeWindow : public ui::FormHost {
public:
    using FormHost::FormHost;
    virtual int combo2ListCount() const = 0;
    virtual void setCombo2ListIndex(int index) = 0;
};

// The main and helper windows of the program. The windows themselves are
// installed by whoever provides them; the frame only drives them.
struct Forms {
    ui::FormHost* OpenForm = nullptr;
    ui::FormHost* SalesForm = nullptr;
    HomeWindow* StartForm = nullptr;
    ui::FormHost* TaxForm = nullptr;
    TemplateWindow* Template1 = nullptr;
    TemplateWindow* Template2 = nullptr;
    ui::FormHost* MeltrinWaitForm = nullptr;
    ui::FormHost* AboutForm = nullptr;
    ui::FormHost* DilgForm = nullptr;
    ui::FormHost* CodeInForm = nullptr;
    // Creates a fresh card editor instance (1 or 2).
    std::function<TemplateWindow*(int)> makeTemplate;
};
Forms& forms();
// Drops every window without running its handlers, and any check posted
// for them (tests).
void clearForms();
// Owner of the frame's posted checks.
QObject* frameContext();

// --- the exit protocol ---
// The unload hook of every main window: with ExitOnUnload true the program
// ends (work files deleted, definition files enciphered, exit code 0);
// otherwise the flag is re-armed and, should no window be left on screen,
// the exit steps follow once the current event has been handled.
void EndApplication();
// The unload query of the card windows (Home, tax card, editor): close box
// only, the exit question, then the save question until the work data are
// enciphered or the user answers No. False cancels the unload.
bool CardWindowQueryUnload(int mode);
// Unloads a main window as part of a swap: suspends the exit only when the
// window is loaded and re-arms it when the unload was cancelled.
bool SwapUnload(ui::FormHost* form);
// How the process ends (default ui::endProcess). Tests record the code.
using EndProcessFn = std::function<void(int)>;
EndProcessFn setEndProcess(EndProcessFn fn);

// Starts the command line (no shell) with a hidden window and returns when
// the program has ended; the windows repaint and take input meanwhile. A
// start failure returns at once. A second call waits for the first.
void ShellAndWait(std::string_view commandLine);
bool ShellRunning();
// Blocks until the program ShellAndWait runs has ended (the exit steps).
void WaitForShell();

void ShowAboutForm();

// The screen's pointer: hourglass from Main until the first window loads.
void SetScreenBusy();
void RestoreScreenPointer();

// --- card swaps ---
void ShowCard(std::string_view name);
void ReloadTemplates(std::string_view name);

// --- the entry procedure ---
struct StartOptions {
    std::string programFolder;   // Windows form; empty: the platform's program folder
    std::string commandTail;     // the raw command line
    // Whether another copy runs in this folder for this user; empty: the
    // platform's instance lock.
    std::function<bool()> anotherCopyRunning;
};
// Runs the start-up and shows the first window. Returns an exit code when the
// program must end at once (a second copy), else nullopt: the windows run on.
std::optional<int> Main(const StartOptions& options);

} // namespace kavora
