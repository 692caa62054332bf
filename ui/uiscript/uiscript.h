// Scripted answers for a whole process: when KAVORA_UI_SCRIPT_<NAME> (NAME:
// the program's upper-case base name) names a file, its boxes, file dialogs
// and modal windows are answered from it, one line per request:
//   box <result>                  1..7 or OK, Cancel, Abort, Retry, Ignore, Yes, No
//   open <path>|cancel            an open dialog
//   save <path>|cancel            a save dialog
//   form <FormName> <object>      a modal window: after its load and first
//                                 activation, that button is clicked
// A request that does not fit the next line, or comes after the last one,
// is written to stderr ("ui-script: unexpected <kind> <text>") and answered
// with Cancel; lines left over are reported when the process ends. For
// end-to-end tests across processes.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "filedlg/filedlg.h"
#include "msgbox/msgbox.h"

namespace ui {

class FormHost;

class UiScript : public MessageBoxService, public FileDialogService {
public:
    explicit UiScript(std::deque<std::string> lines);
    ~UiScript() override;  // reports the lines left over

    int show(std::string_view textCp1252, std::string_view captionCp1252, int style) override;
    FileDialogResult show(const FileDialogRequest& req) override;
    // A modal window has loaded and activated.
    void formActivated(FormHost& form);

    std::size_t pending() const { return lines_.size(); }

private:
    bool next(std::string_view kind, std::string& rest);
    void unexpected(std::string_view kind, std::string_view text);
    std::deque<std::string> lines_;
};

// Reads the script named by KAVORA_UI_SCRIPT_<programName upper-cased> and
// installs it as the box, file-dialog and modal-window service of the
// process. False when the variable is unset or the file cannot be read.
bool installUiScriptFromEnv(std::string_view programName);

}  // namespace ui
