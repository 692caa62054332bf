// kavora's window frame: the main windows, the exit protocol that runs when
// one of them unloads, the card swaps between them, starting other programs,
// and the entry procedure.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QPointer>
#include <QWidget>

#include "formhost/formhost.h"
#include "kavora/services.h"
#include "kavora/startup.h"
#include "plat/process.h"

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

// The character pad: a modal window that composes a register text for one
// control of a card window. Its Tag names that control (window Tag, a comma,
// control Tag); OK writes the composed text into the target.
class CharacterPadWindow : public ui::FormHost {
public:
    using FormHost::FormHost;
    // Sets the window's Tag; setting it loads the window.
    virtual void setPadTag(const std::string& tag);
    virtual std::string padTag() const;
    // The control OK writes into (none: OK writes nothing).
    virtual void setTarget(QWidget* target) { target_ = target; }
    QWidget* target() const { return target_; }

private:
    QPointer<QWidget> target_;
};

// One window of the registry. It owns the window; reading it gives a
// non-owning pointer, so callers use a slot as they would a pointer.
template <class T> class FormSlot {
public:
    FormSlot() = default;
    FormSlot(FormSlot&&) noexcept = default;
    FormSlot& operator=(FormSlot&&) noexcept = default;
    template <class U> FormSlot& operator=(std::unique_ptr<U> p)
    {
        p_ = std::move(p);
        return *this;
    }
    FormSlot& operator=(std::nullptr_t)
    {
        p_.reset();
        return *this;
    }
    operator T*() const { return p_.get(); }
    T* operator->() const { return p_.get(); }
    T* get() const { return p_.get(); }
    explicit operator bool() const { return p_ != nullptr; }

private:
    std::unique_ptr<T> p_;
};

// Every window of the program, the one registry. The windows themselves are
// installed by whoever provides them (installWindows); the frame only
// drives them. Slots hold base types, so this header names no area's window.
struct Forms {
    FormSlot<ui::FormHost> OpenForm;
    FormSlot<ui::FormHost> SalesForm;
    FormSlot<HomeWindow> StartForm;
    FormSlot<ui::FormHost> TaxForm;
    FormSlot<TemplateWindow> Template1;
    FormSlot<TemplateWindow> Template2;
    FormSlot<ui::FormHost> MeltrinWaitForm;
    FormSlot<ui::FormHost> AboutForm;
    FormSlot<ui::FormHost> DilgForm;
    FormSlot<CharacterPadWindow> CodeInForm;
    FormSlot<ui::FormHost> CrTempForm;
    FormSlot<ui::FormHost> SelectFileForm;
    FormSlot<ui::FormHost> CreateCMDForm;
    FormSlot<ui::FormHost> SettingsForm;
    FormSlot<ui::FormHost> PLUTextSizeForm;
    FormSlot<ui::FormHost> MakeLOGOdata;
    FormSlot<ui::FormHost> PrintCancel;
    // The sales windows: the upload driver (never shown), its communication
    // settings dialog, the result list, the tree of stored sets, the grid,
    // the charts and the model choice. The sales area reads them back as
    // its own types.
    FormSlot<ui::FormHost> SalesCrTempForm;
    FormSlot<ui::FormHost> SalesCreateCMDForm;
    FormSlot<ui::FormHost> ResultULSales;
    FormSlot<ui::FormHost> SalesSelEcrDate;
    FormSlot<ui::FormHost> ViewSales;
    FormSlot<ui::FormHost> ViewGraph;
    FormSlot<ui::FormHost> ChoiceMachine;
    // Creates a fresh card editor instance (1 or 2).
    std::function<std::unique_ptr<TemplateWindow>(int)> makeTemplate;
};
Forms& forms();
// Deletes every window without running its handlers, and any check posted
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
// The process ends through services().endProcess (default ui::endProcess);
// tests record the code.

// Starts the command line (no shell) with a hidden window and returns true
// when the program has ended; the windows repaint and take input meanwhile.
// A program that cannot be started is logged and gives false at once, so
// the caller fails its step. A second call waits for the first.
bool ShellAndWait(std::string_view commandLine);
// Returns when the process has ended, sleeping on its end signal; the
// windows repaint and take input meanwhile.
void WaitForProcessEnd(plat::Process& process);
bool ShellRunning();
// Blocks until the program ShellAndWait runs has ended (the exit steps).
void WaitForShell();

void ShowAboutForm();

// The wait box's message: Label1 of DilgForm takes the text, centred in
// the box, and the box repaints at once.
void SetDialogMessage(std::string_view text);

// Opens the character pad modally for `target`: PadText, the target and the
// Tag (window Tag, a comma, control Tag) first; returns when it closes.
void OpenCharacterPad(QWidget* target, std::string_view windowTag, std::string_view controlTag,
                      std::string_view padText);

// --- the print step ---
// The card windows run the print step (services().printStep) from their
// activation while a print run goes on; until the printing is installed it
// does nothing.
void RunPrintStep(ui::FormHost& window);

// The screen's pointer: hourglass from Main until the first window loads.
void SetScreenBusy();
void RestoreScreenPointer();

// --- card swaps ---
void ShowCard(std::string_view name);
void ReloadTemplates(std::string_view name);

// --- the entry procedure ---
struct StartOptions {
    std::string programFolder;  // Windows form; empty: the platform's program folder
    std::string commandTail;    // the raw command line
    // Whether another copy runs in this folder for this user; empty: the
    // platform's instance lock.
    std::function<bool()> anotherCopyRunning;
};
// Runs the start-up and shows the first window. Returns an exit code when the
// program must end at once (a second copy), else nullopt: the windows run on.
std::optional<int> Main(const StartOptions& options);

}  // namespace kavora
