// The command wizard's logic: pages read one at a time from the screen
// sections of MELTRIN.INI, the path walked (Steps), Next/Back/Cancel, the
// item files, and the final command file. The Qt window renders `page` and
// writes the user's entries back into it before calling an action.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/dial_env.h"
#include "filedlg/filedlg.h"
#include "plat/error.h"
#include "program/comm_state.h"
#include "program/meltrin_ini.h"

namespace comm {

struct WizardStep {
    std::int16_t ScreenNo = -1;
    std::int16_t ItemPos = -1;
    std::int16_t SeqNo = 0;
};

struct WizardPage {
    struct Box {
        bool visible = false;
        std::string caption;  // lblTMsg1
        int maxLength = 0;
        std::string tag;  // input rule
        std::string text;
    };
    struct Entry {
        std::string caption;
        int next = 0;  // item data
    };
    struct Option {
        bool visible = false;
        std::string caption;
        std::string tag;  // next screen as text
    };
    std::array<std::array<std::string, 10>, 3> msg;     // lblMsg1..3
    std::array<std::array<std::string, 3>, 3> buttons;  // per kind: Cancel, Back, Next
    std::array<Box, 5> boxes;
    std::string nextTag;             // cmdNext1's tag
    std::vector<Entry> entries;      // lstWiz2
    std::array<Option, 10> options;  // optWiz3
    int selected = -1;               // list entry or option set
    enum class Focus { None, Box, List, Option, Next } focus = Focus::None;
    int focusIndex = -1;
    bool backEnabled = true;   // cmdBack3 (option pages)
    bool nextEnabled = false;  // false after a failed build
};

// Input rule of a text box: kind, min, max.
struct InputLimit {
    std::int16_t kind = 0;
    std::int32_t min = 0, max = 0;
    bool ranged() const { return min != 0 && max != 0 && max >= min; }
};

class WizardModel {
public:
    static constexpr int kSteps = 12, kSummaries = 10, kMaxItems = 1000;

    WizardModel(CommState& st, Profile& ini, Messages& msg, ui::FileDialogService& dialogs)
        : st_(st), ini_(ini), msg_(msg), dialogs_(dialogs)
    {
    }

    // The window shows the picture; false with the reader's text on failure.
    std::function<bool(const std::string& nativeOrWinPath, std::string& error)> loadPicture;

    // Opening: ClearWizardPages(0), LoadWizardTitle, no file.
    bool open();
    bool LoadWizardTitle();
    bool BuildWizardPage(int n, bool shown, bool forward);
    void ClearWizardPages(int kind);

    // Actions. next() returns true when the page is the final page (the
    // caller runs or saves the command file).
    bool next();
    void back();
    void cancel();  // the caller unloads the window

    // Parsing helpers (messages go through `msg` with `title`).
    static bool ParseItemText(std::string_view t, std::string& caption, std::int16_t& next, std::int16_t& flag,
                              Messages* msg, std::string_view title);
    static InputLimit ParseInputLimit(std::string_view rule);
    bool ReadItemSeqNo(int n, int item, std::int16_t& seq);
    std::string SelectItemFile(int n, int p);
    bool SaveItemFileName(int n, int p);
    static std::string sectionOf(int n);
    // The command key of the path: SeqNos of Steps 1..StepTop-1 joined by "_".
    std::string commandKey() const;

    std::string caption = "Command Wizard";
    std::string picturePath;
    bool wantShow = false;  // BuildWizardPage asked to show the window

    int PageKind = 0;
    int StepTop = -1;
    std::array<WizardStep, kSteps> Steps;
    std::array<std::string, kSummaries> summary;  // lblWizard
    std::array<std::int16_t, kMaxItems> ItemFileFlags{};
    std::int32_t TerminalNo = 1;
    std::string ItemFileName;
    WizardPage page;
    std::string allFilter = "All|*.*";  // the dialog keeps a filter once set

private:
    bool nextText();
    bool nextList();
    bool nextOption();
    void clearSummary(int i);
    bool fail101();
    bool chooseFile(int screen, int p);
    void afterBuild(bool built, int f);

    CommState& st_;
    Profile& ini_;
    Messages& msg_;
    ui::FileDialogService& dialogs_;
    int fileStep_ = -1;  // the step on which ItemFileName was chosen
    std::string dialogFilter_;
};

// The generation of the command file and the final-page actions.
struct WizardFinish {
    // Run: shows the editor the text, hides the wizard, runs the status window.
    std::function<void(const std::string& text)> setEditorText;
    std::function<void(const std::string& caption)> setEditorCaption;
    std::function<void()> hideWizard;
    std::function<void()> runStatus;
    // The replacement of the saved file (temporary copy renamed over it).
    std::function<plat::Result<void>(const std::string& src, const std::string& dst)> copyFile;
};

// Writes the temporary command file from the editor's text and the path
// walked; g_LoadedText then holds the same text.
// `ini` serves the header line; our own reports go to `msg`.
bool MakeWizardCmdFile(WizardModel& w, CommState& st, MeltrinIni& ini, Messages& msg, std::string_view title);
bool ReadCmdFileText(std::string& text, const std::string& path, Messages& msg, std::string_view title);
// The "/20-" of a command line that starts with it becomes "/21-".
std::string rewriteLastTransfer(std::string line);

// Final page: true when the wizard is to unload; `saved` tells whether the
// text went to a file (the editor then counts it as unchanged).
bool FinishWizard(WizardModel& w, CommState& st, MeltrinIni& ini, Messages& msg, ui::FileDialogService& dialogs,
                  const WizardFinish& f, bool* saved = nullptr);

}  // namespace comm
