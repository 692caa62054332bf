// MeltrinForm's logic: start-up of the process (load, table-load check,
// first activation and the run modes), the command-file editor's commands
// and the unload. The Qt window implements ProgramView.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "filedlg/filedlg.h"
#include "program/comm_sts_run.h"
#include "program/link_api.h"
#include "program/meltrin_ini.h"

namespace comm {

struct MenuTexts {
    std::string title;
    std::vector<std::string> members;  // member 1.. (as many as the menu has items)
};

struct MainScreenTexts {
    std::array<MenuTexts, 4> menus;  // File, Edit, Dial, Help
    bool dialEnabled = true;
};

struct ProgramView {
    virtual ~ProgramView() = default;
    virtual void setCaption(const std::string& caption) = 0;
    virtual void setEditorText(const std::string& cp1252) = 0;
    virtual void applyMenus(const MainScreenTexts& texts) = 0;
    virtual void moveOffScreen() = 0;
    virtual void processEvents() = 0;
    // Shows the status window modal over the current g_CmdFilePath and
    // g_ModemMode; returns when it has closed.
    virtual void runStatus() = 0;
    virtual void setEnabled(bool on) = 0;
    // Windows of the next stage (wizard, serial settings, dial pad, about).
    virtual void showWizard() {}
    virtual void showInitial() {}
    virtual void showDialPad() {}
    virtual void showAbout() {}
};

class Program {
public:
    Program(CommState& st, Profile& profile, LinkApi& link, Sleeper& sleeper, ui::FileDialogService& dialogs);

    enum class LoadResult { Loaded, End, Unload };
    // `runMode`: the tail holds more than blanks (the window goes off-screen).
    LoadResult load(ProgramView& v, bool runMode);
    enum class After { Editor, Unload };
    After firstActivation(ProgramView& v, const std::string& tail);
    void laterActivation(ProgramView& v);
    // Deletes the temporary command file and ends the link.
    void unload();

    // Editor.
    bool LoadMainScreenTexts(MainScreenTexts& out);
    bool LoadCmdFileToText(const std::string& path);
    void LoadFileToTextBox(const std::string& path);
    bool SaveTextToFile(const std::string& path);
    bool QuerySaveCmdFile(ProgramView& v);
    void textEdited(const std::string& cp1252);
    void Open(ProgramView& v);
    void Close(ProgramView& v);
    void Save(ProgramView& v);
    void SaveAs(ProgramView& v);
    void Communication(ProgramView& v);
    void OpenAndComm(ProgramView& v);
    void EROff(ProgramView& v);
    void CommandWizard(ProgramView& v);
    bool Exit(ProgramView& v);      // true: unload now
    bool CloseBox(ProgramView& v);  // true: unload now

    std::string caption() const { return caption_; }
    // The wizard names the file it saved the text to.
    void setCaptionText(ProgramView& v, const std::string& caption)
    {
        caption_ = caption;
        v.setCaption(caption_);
    }
    const std::string& text() const { return text_; }

    CommState& st;
    Messenger messenger;
    MeltrinIni ini;
    LinkApi& link;
    Sleeper& sleeper;
    ui::FileDialogService& dialogs;

    bool ActivatedOnce = false;
    bool TextChanged = false;
    int DebugLevel = 0;
    std::string UntitledTitle = "Untitled";
    std::string dialogFileName;  // the dialog's remembered name

private:
    void writeDone(const char* v);
    void setCaptionTitle(ProgramView& v, const std::string& tail);
    std::string openDialog(bool save, std::string* title);
    std::string text_;
    std::string caption_;
};

std::string fileTitleOf(const std::string& path);
// A chosen save name without an extension gets ".cmd": the engine looks for
// NAME.CMD, so a file saved as plain NAME could never run. Empty stays empty.
std::string withCmdExtension(const std::string& path);

}  // namespace comm
