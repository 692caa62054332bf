#include <QApplication>

#include "docopen/docopen.h"
#include "docopen/helpwindow.h"
#include "kv/text.h"
#include "logo/app.h"
#include "logo/windows.h"
#include "msgbox/msgbox.h"
#include "plat/ansi.h"
#include "plat/fs.h"
#include "plat/instance.h"
#include "plat/path.h"
#include "vbcombo/vbcombo.h"
#include "vblabel/vblabel.h"

namespace logo {
namespace {

std::function<void()>& lastWindowHook()
{
    static std::function<void()> hook;
    return hook;
}

std::string& helpFile()
{
    static std::string f;
    return f;
}

// One copy per user and installation folder, as kavora's.
bool lockHeldElsewhere(const std::string& folder)
{
    return plat::InstanceLock::tryAcquireInFolder("glyphex", folder).status() ==
           plat::InstanceLock::Status::AlreadyRunning;
}

}  // namespace

Forms& forms()
{
    static Forms f;
    return f;
}

void clearForms()
{
    Forms& f = forms();
    for (ui::FormHost* h : std::initializer_list<ui::FormHost*>{f.ImageWindow.get(), f.ImageMsgBox.get(),
                                                                f.AboutForm.get(), f.DilgForm.get(), f.OpenForm.get()})
        if (h && h->isLoaded())
            h->unload();
    f = Forms{};
}

void setLastWindowHook(std::function<void()> hook) { lastWindowHook() = std::move(hook); }

void lastWindowGone()
{
    if (lastWindowHook())
        lastWindowHook()();
}

const std::string& applicationHelpFile() { return helpFile(); }

void openHelp(const std::string& helpFileName)
{
    // There is no help viewer for the old help files: the page of the same
    // name beside the program, as a web page, when it is there.
    std::string name = helpFileName;
    if (name.size() > 4 && kv::lowerAscii(name.substr(name.size() - 4)) == ".hlp")
        name = name.substr(0, name.size() - 4) + ".htm";
    const std::string path = glyphex().ProgramDir + name;
    if (plat::exists(path) && ui::openDocument(path))
        return;
    // Nothing shows it (no page, no browser): the box names the file, so the
    // user can open it himself.
    const auto native = plat::toNative(path);
    const std::string file = native ? plat::ansi::fromUtf8(*native) : path;
    std::string text = GetMessageText(0, 220);
    if (!text.empty())
        text += "\r\n";
    ui::msgBox(text + file, ui::vbOKOnly + ui::vbExclamation, GetMessageText(1, 220));
}

bool ConfirmExit() { return ui::msgBox(GetMessageText(0, 7), ui::vbOKCancel, GetMessageText(1, 3)) == ui::vbOK; }

void ShowAboutForm()
{
    auto& f = forms();
    if (!f.AboutForm)
        f.AboutForm = std::make_unique<AboutFormWindow>();
    f.AboutForm->showModal();
}

void SetDialogMessage(std::string_view text)
{
    auto& f = forms();
    if (!f.DilgForm || !f.DilgForm->isLoaded())
        return;
    auto* w = f.DilgForm->widget();
    f.DilgForm->Label1->setCaptionCp1252(text);
    f.DilgForm->Label1->move((w->width() - f.DilgForm->Label1->width()) / 2, f.DilgForm->Label1->y());
    w->repaint();
}

std::optional<int> Main(const StartOptions& options)
{
    resetGlyphex();
    auto& g = glyphex();
    const std::string folder = options.programFolder.empty() ? plat::programFolder() : options.programFolder;
    g.ProgramDir = plat::appendSlash(folder);
    LoadTexts();
    // Before the instance test, so kavora never reads an old "true".
    writeMeltrin(false);
    const bool another = options.anotherCopyRunning ? options.anotherCopyRunning() : lockHeldElsewhere(folder);
    if (another) {
        ui::msgBox(GetMessageText(0, 6), ui::vbOKOnly, windowTitle());
        return 0;
    }
    g.ModeWord = modeWordOf(options.commandTail);

    // F1 in every window opens the application help file's page.
    ui::installHelpKey([](QWidget*) {
        const std::string& h = applicationHelpFile();
        auto cut = h.find_last_of('\\');
        openHelp(cut == std::string::npos ? h : h.substr(cut + 1));
    });

    auto& f = forms();
    f.DilgForm = std::make_unique<DilgFormWindow>();
    f.DilgForm->ensureLoaded();
    SetDialogMessage(GetMessageText(30, 4));
    g.SendBusy = false;
    g.CancelRequested = false;

    f.OpenForm = std::make_unique<OpenFormWindow>();
    f.OpenForm->ensureLoaded();
    if (f.OpenForm->isLoaded())
        f.OpenForm->comCancel->setEnabled(false);
    helpFile() = g.ProgramDir + g.HelpFileName;
    f.DilgForm->unload();
    if (plat::exists(g.ProgramDir + "Image.lnk"))
        (void)plat::deleteFile(g.ProgramDir + "Image.lnk");

    if (mode() == Mode::StandAlone) {
        f.OpenForm->show();
        if (auto* list = f.OpenForm->entryList())
            list->setFocus();
        return std::nullopt;
    }
    // Shown and unloaded in the same turn: the window never flashes up.
    f.OpenForm->unload();
    return 0;
}

}  // namespace logo
