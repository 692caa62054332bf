/*
 * Starts the program up, runs command files and carries out the editor's commands, with the window
 * reached only through ProgramView. load comes first and must return Loaded; firstActivation then
 * either runs the file named on the command line and asks for unloading, or leaves the editor
 * open. The editor's state is text_, the file name in st.g_CommandLine and TextChanged, which the
 * commands keep in step. A run is started by putting a path in st.g_CmdFilePath, setting
 * st.g_ModemMode and calling runStatus. st.g_LoadedText carries text between the editor and the
 * wizard.
 */
#include "program/program.h"

#include <cstdio>

#include "msgbox/msgbox.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "program/shared_procs.h"

namespace comm {

namespace {
const char* kEtc = "Meltrin Etc";
constexpr std::size_t kMaxCmdBytes = 32000;
}  // namespace

// Only a backslash separates folders here: "C:\data\a.cmd" gives "a.cmd", and a path without one
// comes back whole.
std::string fileTitleOf(const std::string& path)
{
    auto cut = path.find_last_of('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string withCmdExtension(const std::string& path)
{
    if (path.empty())
        return path;
    auto cut = path.find_last_of("\\/");
    // The search starts at the last separator, so a dot in a folder name is no extension:
    // "C:\v1.2\order" becomes "C:\v1.2\order.cmd", while "C:\v1.2\order.txt" stays.
    if (path.find('.', cut == std::string::npos ? 0 : cut) != std::string::npos)
        return path;
    return path + ".cmd";
}

// Members are built in the order of their declaration, so messenger exists before ini receives it.
// Keep that order in the class.
Program::Program(CommState& s, Profile& profile, LinkApi& l, Sleeper& sl, ui::FileDialogService& d)
    : st(s), messenger(s), ini(profile, messenger), link(l), sleeper(sl), dialogs(d)
{
}

// Leaves a progress mark in the profile; a failed write is ignored. A good start writes 0, 11, 2,
// 3 and 5, and a failed table load ends in 4.
void Program::writeDone(const char* v) { (void)ini.profile().write(kEtc, "Done", v); }

// Each step depends on the ones before it: the texts supply DebugLevel for InitMT and the caption
// for the message boxes. End is returned when the texts cannot be read, before InitMT has been
// called; later failures return Unload.
Program::LoadResult Program::load(ProgramView& v, bool runMode)
{
    writeDone("0");
    if (auto r = plat::setCurrentDirectory(st.programFolder); !r)
        std::fprintf(stderr, "communicator: cannot enter %s (system error %u)\n", st.programFolder.c_str(),
                     unsigned(r.error()));
    MainScreenTexts texts;
    if (!LoadMainScreenTexts(texts))
        return LoadResult::End;
    v.applyMenus(texts);
    writeDone("11");
    if (link.InitMT(DebugLevel) != 0) {
        messenger.show(108, caption_);
        return LoadResult::Unload;
    }
    ActivatedOnce = false;
    st.g_CommandLine.clear();
    caption_ = st.g_ExeTitle + " - " + UntitledTitle;
    v.setCaption(caption_);
    text_.clear();
    v.setEditorText(text_);
    st.g_LoadedText.clear();
    TextChanged = false;
    if (runMode)
        v.moveOffScreen();
    writeDone("2");
    // Resets the switch for this start; firstActivation sets it to "1" when the tail holds "/p".
    if (!ini.write(kEtc, "TextConv", "0", caption_))
        return LoadResult::Unload;
    writeDone("3");
    v.processEvents();
    if (link.CnvDataLoad() != 0) {
        messenger.show(108, caption_);
        writeDone("4");
        return LoadResult::Unload;
    }
    // Poll until the engine has finished loading, within a bound.
    int polls = tableLoadTimeoutMs() / 100;
    // -1 means still loading. With the default limit of 15000 ms there are at most 150 waits of
    // 100 ms, and the first query comes before any wait.
    std::int32_t r = link.GetReturnCode();
    while (r == -1 && polls-- > 0) {
        sleeper.sleep(100);
        r = link.GetReturnCode();
    }
    if (r == 0) {
        writeDone("5");
        return LoadResult::Loaded;
    }
    // Still -1 after the last wait gives 109, a code above 100 gives 108, and other codes are
    // shown as their own message number: 203 shows 108, 12 shows 12.
    messenger.show(r == -1 ? 109 : (r > 100 ? 108 : r), caption_);
    writeDone("4");
    return LoadResult::Unload;
}

bool Program::LoadMainScreenTexts(MainScreenTexts& out)
{
    // Messages need a title before the profile's own has been read, so the first two reads use
    // this one.
    const std::string title = st.g_ExeTitle.empty() ? "MELTRIN" : st.g_ExeTitle;
    std::string dbg = ini.read(kEtc, "DebugFlg", "0");
    if (dbg.empty()) {
        DebugLevel = 0;
    } else {
        auto n = cintOf(dbg);
        if (!n) {
            messenger.runtimeError("Type mismatch", title);
            return false;
        }
        DebugLevel = *n;
    }
    auto exe = ini.required("Exe Title", "Title", "MELTRIN ", title);
    if (!exe)
        return false;
    st.g_ExeTitle = *exe;
    static const char* sections[4] = {"Menu1 Caption", "Menu2 Caption", "Menu3 Caption", "Menu4 Caption"};
    static const char* titles[4] = {"File(&F)", "Edit(&E)", "Dial(&D)", "Help(&H)"};
    static const char* counts[4] = {"10", "6", "2", "6"};
    // Entries kept for each menu. The profile may list more, as Help does with 6 by default: all
    // of them are read, but only the first is stored. With a smaller MemberCnt the remaining
    // captions stay blank.
    static const std::size_t used[4] = {10, 6, 2, 1};
    for (int m = 0; m < 4; ++m) {
        auto t = ini.required(sections[m], "Title", titles[m], st.g_ExeTitle);
        if (!t)
            return false;
        std::string cap = *t;
        if (m == 2) {
            // The Dial title may carry flags after a comma: "Dial(&D),0" gives the title
            // "Dial(&D)" and dialEnabled false. The zero is looked for only behind the comma.
            auto comma = cap.find(',');
            if (comma != std::string::npos) {
                out.dialEnabled = cap.find('0', comma + 1) == std::string::npos;
                cap.resize(comma);
            }
        }
        out.menus[std::size_t(m)].title = cap;
        auto cnt = ini.requiredInt(sections[m], "MemberCnt", counts[m], st.g_ExeTitle);
        if (!cnt)
            return false;
        auto& members = out.menus[std::size_t(m)].members;
        members.assign(used[m], std::string());
        for (int i = 1; i <= *cnt; ++i) {
            auto mem = ini.required(sections[m], "Member" + std::to_string(i), "", st.g_ExeTitle);
            if (!mem)
                return false;
            if (std::size_t(i) <= used[m])
                members[std::size_t(i - 1)] = *mem;
        }
    }
    auto all = ini.required(kEtc, "AllFilter", "All|*.*", st.g_ExeTitle);
    if (!all)
        return false;
    st.g_AllFilter = *all;
    auto cmd = ini.required(kEtc, "CommandFilter", "cmd|*.cmd", st.g_ExeTitle);
    if (!cmd)
        return false;
    st.g_CommandFilter = *cmd;
    auto un = ini.required(kEtc, "TitleNoName", "Untitled", st.g_ExeTitle);
    if (!un)
        return false;
    UntitledTitle = *un;
    caption_ = st.g_ExeTitle + " - " + UntitledTitle;
    return true;
}

// Returns Editor only for a blank tail. With a tail the answer is Unload whether or not the run
// took place, because such a start does one job and ends.
Program::After Program::firstActivation(ProgramView& v, const std::string& tail)
{
    ActivatedOnce = true;
    st.g_ErrorFileMode = -1;
    // A blank command line is an untitled text: Save asks for a name.
    if (trimBlanks(tail).empty()) {
        st.g_CommandLine.clear();
        return After::Editor;
    }
    st.g_CommandLine = tail;
    TailSwitches sw = parseTail(tail);
    // From here on only the path is kept, without the switches, since Save uses g_CommandLine as
    // its file name.
    st.g_CommandLine = sw.path;
    if (sw.errorFile)
        st.g_ErrorFileMode = 0;
    if (sw.textConv && !ini.write(kEtc, "TextConv", "1", caption_))
        return After::Unload;
    // A switch without a path, or a path with control characters: nothing runs.
    if (sw.path.empty() || hasControlChar(sw.path)) {
        messenger.show(8, caption_);
        return After::Unload;
    }
    if (!LoadCmdFileToText(sw.path))
        return After::Unload;
    v.setEditorText(text_);
    setCaptionTitle(v, fileTitleOf(sw.path));
    TextChanged = false;
    // Must be set before runStatus, which works on the current g_CmdFilePath and g_ModemMode.
    st.g_CmdFilePath = sw.path;
    st.g_ModemMode = 0;
    v.runStatus();
    return After::Unload;
}

// Takes over the text the wizard left in g_LoadedText. An empty string means that nothing is
// waiting, so ordinary activations leave the editor alone.
void Program::laterActivation(ProgramView& v)
{
    if (st.g_WizardUp || st.g_LoadedText.empty())
        return;
    // Compare before text_ is replaced, or the difference is lost.
    if (st.g_LoadedText != text_)
        TextChanged = true;
    text_ = st.g_LoadedText;
    v.setEditorText(text_);
    // Only a text the wizard saved to the editor's file counts as unchanged.
    if (st.g_LoadedTextSaved)
        TextChanged = false;
    // Taken once, so a later activation cannot undo edits made since.
    st.g_LoadedText.clear();
    st.g_LoadedTextSaved = false;
}

void Program::unload()
{
    deleteCmdTmp();
    link.EndMT();
}

void Program::setCaptionTitle(ProgramView& v, const std::string& tail)
{
    caption_ = st.g_ExeTitle + " - " + tail;
    v.setCaption(caption_);
}

// On a read failure text_ keeps its old content and false stops the caller. A file above 32000
// bytes is cut to that size after message 105.
bool Program::LoadCmdFileToText(const std::string& path)
{
    auto bytes = plat::readFile(path);
    if (!bytes) {
        messenger.show(8, caption_, "\r" + path);
        return false;
    }
    if (bytes->size() > kMaxCmdBytes) {
        messenger.show(105, caption_);
        bytes->resize(kMaxCmdBytes);
    }
    text_ = std::move(*bytes);
    return true;
}

void Program::LoadFileToTextBox(const std::string& path)
{
    auto bytes = plat::readFile(path);
    if (!bytes) {
        messenger.runtimeError("File not found", caption_);
        return;
    }
    if (bytes->size() > kMaxCmdBytes) {
        messenger.show(105, caption_);
        bytes->resize(kMaxCmdBytes);
    }
    text_ = std::move(*bytes);
}

bool Program::SaveTextToFile(const std::string& path)
{
    auto r = plat::writeFileAtomic(path, text_);
    if (!r) {
        messenger.runtimeError(r.error() == plat::kPathNotFound ? "Path not found" : "Path/File access error",
                               caption_);
        return false;
    }
    return true;
}

// Ignoring equal text keeps TextChanged unset when the view reports back what setEditorText just
// gave it. This relies on callers assigning text_ before they call setEditorText.
void Program::textEdited(const std::string& cp1252)
{
    if (cp1252 == text_)
        return;
    text_ = cp1252;
    TextChanged = true;
}

// Returns an empty path when nothing was chosen; the remembered name then stays as it was.
std::string Program::openDialog(bool save, std::string* title)
{
    ui::FileDialogRequest req;
    req.save = save;
    req.filter = st.g_CommandFilter;
    req.flags = save ? ui::cdlSaveFlags : ui::cdlOpenFlags;
    req.fileName = dialogFileName;
    req.caption = save ? "Save As" : "Open";
    if (save)
        req.defaultExt = "cmd";  // the dialog adds it, and asks before replacing that file
    auto r = dialogs.show(req);
    if (!r.path.empty())
        dialogFileName = r.path;
    if (title)
        *title = r.title;
    return r.path;
}

// True means that the caller must stop. Cancel stops it, and so does Yes when the save did not
// succeed, because Save clears TextChanged only after a successful write. No clears the flag, so
// the same edits are not asked about again.
bool Program::QuerySaveCmdFile(ProgramView& v)
{
    if (!TextChanged)
        return false;
    int r = messenger.ShowMessage(104, 35, 0, caption_);
    if (r == ui::vbNo) {
        TextChanged = false;
        return false;
    }
    if (r == ui::vbYes) {
        Save(v);
        return TextChanged;
    }
    return r == ui::vbCancel;
}

void Program::Open(ProgramView& v)
{
    if (QuerySaveCmdFile(v))
        return;
    std::string title;
    std::string path = openDialog(false, &title);
    if (path.empty())
        return;
    // A name that does not exist yet opens as an empty text, and the next Save creates the file.
    if (plat::exists(path))
        LoadFileToTextBox(path);
    else
        text_.clear();
    v.setEditorText(text_);
    setCaptionTitle(v, title);
    st.g_CommandLine = path;
    TextChanged = false;
    st.g_LoadedText.clear();
}

void Program::Close(ProgramView& v)
{
    if (QuerySaveCmdFile(v))
        return;
    text_.clear();
    v.setEditorText(text_);
    setCaptionTitle(v, UntitledTitle);
    // Without a file name the next Save goes to SaveAs.
    st.g_CommandLine.clear();
    TextChanged = false;
    dialogFileName.clear();
    st.g_LoadedText.clear();
}

// Save and SaveAs call each other, but only once: SaveAs comes back here only after it has put a
// non-empty path in g_CommandLine. A failed write leaves TextChanged set.
void Program::Save(ProgramView& v)
{
    if (!st.g_CommandLine.empty()) {
        if (SaveTextToFile(st.g_CommandLine)) {
            setCaptionTitle(v, fileTitleOf(st.g_CommandLine));
            TextChanged = false;
        }
    } else {
        SaveAs(v);
    }
    st.g_LoadedText.clear();
}

void Program::SaveAs(ProgramView& v)
{
    std::string path = withCmdExtension(openDialog(true, nullptr));
    if (!path.empty()) {
        dialogFileName = path;
        st.g_CommandLine = path;
        Save(v);
    }
    st.g_LoadedText.clear();
}

// Runs the text as it stands in the editor through the temporary command file, so unsaved edits
// take part and the user's own file is not written.
void Program::Communication(ProgramView& v)
{
    if (trimBlanks(text_).empty()) {
        messenger.show(111, caption_);
        return;
    }
    deleteCmdTmp();
    if (!writeCmdTmp(text_))
        return;
    st.g_CmdFilePath = CmdTmpPath();
    st.g_ModemMode = 0;
    v.runStatus();
}

void Program::OpenAndComm(ProgramView& v)
{
    if (QuerySaveCmdFile(v))
        return;
    std::string title;
    std::string path = openDialog(false, &title);
    // Unlike Open, a cancelled dialog or a missing file leaves an empty, untitled editor.
    if (trimBlanks(path).empty() || !plat::exists(path)) {
        text_.clear();
        v.setEditorText(text_);
        setCaptionTitle(v, UntitledTitle);
        st.g_CommandLine.clear();
        TextChanged = false;
        return;
    }
    if (hasControlChar(path)) {
        messenger.show(8, caption_);
        return;
    }
    LoadFileToTextBox(path);
    v.setEditorText(text_);
    setCaptionTitle(v, title);
    st.g_CommandLine = path;
    TextChanged = false;
    if (trimBlanks(text_).empty()) {
        messenger.show(111, caption_);
        return;
    }
    // The chosen file itself is run here, not a temporary copy.
    st.g_CmdFilePath = path;
    st.g_ModemMode = 0;
    v.runStatus();
}

void Program::EROff(ProgramView& v)
{
    if (!MakeEROffCmdFile(ini, st, caption_))
        return;
    st.g_CmdFilePath = CmdTmpPath();
    st.g_ModemMode = 0;
    v.runStatus();
}

// g_WizardUp keeps laterActivation from acting while the wizard is being opened. Only Cancel
// clears it here; on the other ways out it is still set on return.
void Program::CommandWizard(ProgramView& v)
{
    // Closing the question re-activates this window before the wizard shows.
    st.g_WizardUp = true;
    if (TextChanged) {
        int r = messenger.ShowMessage(104, 35, 0, caption_);
        if (r == ui::vbCancel) {
            st.g_WizardUp = false;
            return;
        }
        if (r == ui::vbYes)
            Save(v);
    }
    // Has to follow Save, which empties g_LoadedText.
    st.g_LoadedText = text_;
    v.setEnabled(false);
    v.showWizard();
}

bool Program::Exit(ProgramView& v) { return !QuerySaveCmdFile(v); }

bool Program::CloseBox(ProgramView& v) { return !QuerySaveCmdFile(v); }

}  // namespace comm
