/*
 * Runs the job chosen in the main window, either sending a logo picture or converting one to a
 * data file, and cleans up after it. RunLogoJob gets a picture path, from a dialog or as the
 * newest bitmap, and leaves the conversion to the window shown through JobViews. Image.cnv is then
 * copied either to the hand-over file, by SendOrHandOver, or to a target the user picks. The steps
 * share the state behind glyphex(), so LogoJob, LogoSlot and ProgramDir must be set before the job
 * starts.
 */
#include "logo/job.h"

#include "logo/glyphex.h"
#include "logo/workfiles.h"
#include "msgbox/msgbox.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/process.h"

namespace logo {
namespace {

// Drops the last character whatever it is, so a non-empty path must end in a slash: "C:\X\" gives
// "C:\X".
std::string withoutSlash(const std::string& p) { return p.empty() ? p : p.substr(0, p.size() - 1); }

void toProgramDir()
{
    changeToWindowsDrive();
    (void)plat::setCurrentDirectory(withoutSlash(glyphex().ProgramDir));
}

// Ending for cancelled or failed jobs. Pass locked as true only if the main window is still
// locked, since this is then what unlocks it.
void endA(JobViews& views, bool locked)
{
    auto& g = glyphex();
    DeleteSendWorkFiles(g.ProgramDir);
    changeToWindowsDrive();
    ChangeToDir(g.ProgramDir);
    if (locked)
        views.lockMainWindow(false);
}

// Ending for jobs that ran through; unlike endA it neither returns to the program folder nor
// touches the window lock.
void endB()
{
    DeleteSendWorkFiles(glyphex().ProgramDir);
    changeToWindowsDrive();
}

// Work files are named in the program folder, never in whatever folder is
// current, so another folder's files of the same name stay untouched.
void deleteImageWork()
{
    const std::string& p = glyphex().ProgramDir;
    for (const char* n : {"Image.wrk", "Image.cnv"})
        if (plat::exists(p + n))
            (void)plat::deleteFile(p + n);
}

// Callers take an empty result as a cancelled dialog and end the job.
std::string choosePicture(ui::FileDialogService& dialogs, const std::string& initialDir, const std::string& title)
{
    toProgramDir();
    ui::FileDialogRequest req;
    req.filter = kPictureFilter;
    req.flags = 0x1000;
    req.initialDir = initialDir;
    req.caption = title;
    req.defaultExt = "*.*";
    return dialogs.show(req).path;
}

}  // namespace

bool ShowImageMsgBox(JobViews& views, int type)
{
    glyphex().WindowType = type;
    return views.showImageMsgBox(type);
}

bool SendOrHandOver(JobViews& views)
{
    auto& g = glyphex();
    if (g.LogoJob != kJobSend)
        return true;
    g.WindowType = 4;
    // Declining is not a copy failure, so the answer is true and the caller takes its normal
    // ending.
    if (!views.showImageWindow(4)) {
        views.lockMainWindow(false);
        return true;
    }
    if (plat::exists(g.HandOverPath))
        (void)plat::deleteFile(g.HandOverPath);
    if (!plat::copyFile(g.ProgramDir + "Image.cnv", g.HandOverPath, true))
        return false;
    g.SendBusy = true;
    toProgramDir();
    // In these modes vestro is not started here, and SendBusy stays set on return.
    if (mtMode()) {
        writeMeltrin(true);
        return true;
    }
    // No shell: the program path is quoted and "T" is its only argument.
    auto started = plat::startProcess("\"" + g.ProgramDir + "vestro.exe\" T", plat::Show::Show,
                                      withoutSlash(g.ProgramDir), plat::Lifetime::EndsWithStarter);
    if (started.error != 0 || started.process.pid() == 0) {
        ui::msgBox("Shell regist NG!", 17, "Can't start Exe");
        // Nothing waits any longer, so Cancel must close the window again.
        g.SendBusy = false;
        return true;
    }
    // Blocks until vestro ends; the image work files are deleted only after that.
    started.process.wait(plat::kInfinite);
    g.SendBusy = false;
    deleteImageWork();
    return true;
}

void RunLogoJob(JobViews& views, ui::FileDialogService& dialogs)
{
    auto& g = glyphex();
    if (g.LogoJob == kJobSend) {
        if (mode() != Mode::ChildSendUncndMTbyDF) {
            if (!ShowImageMsgBox(views, 10)) {
                ShowImageMsgBox(views, 1);
                endA(views, false);
                return;
            }
            const std::string init = mode() == Mode::ChildSendUncndMT ? g.ProgramDir + "logo" : g.ProgramDir;
            g.PicturePath = choosePicture(dialogs, init, {});
            if (g.PicturePath.empty()) {
                endA(views, false);
                return;
            }
            (void)IsPictureFile(g.PicturePath);
        } else {
            g.PicturePath = FindNewestBmp(g.ProgramDir + "logo\\");
            if (g.PicturePath.empty()) {
                endA(views, false);
                return;
            }
        }
        g.HandOverPath = g.ProgramDir + "VESTRO.$$$";
        views.lockMainWindow(true);
        if (!SendOrHandOver(views)) {
            // False comes back only from the failed copy, which leaves the window locked, hence
            // true here.
            endA(views, true);
            return;
        }
        views.lockMainWindow(false);
        g.CancelRequested = false;
        endB();
        return;
    }
    if (g.LogoJob == kJobConvert) {
        if (!ShowImageMsgBox(views, 20)) {
            ShowImageMsgBox(views, 2);
            endA(views, false);
            return;
        }
        g.PicturePath = choosePicture(dialogs, g.ProgramDir, GetMessageText(70, 3));
        if (g.PicturePath.empty()) {
            endA(views, false);
            return;
        }
        g.WindowType = 5;
        if (!views.showImageWindow(5)) {
            endA(views, false);
            return;
        }
        toProgramDir();
        ui::FileDialogRequest req;
        req.save = true;
        req.initialDir = g.ProgramDir;
        req.filter = kDataFileFilter;
        req.fileName = "*.fd";
        req.caption = GetMessageText(70, 2);
        req.flags = 2;
        const std::string target = dialogs.show(req).path;
        // An empty target skips the copy; either way this ending leaves out deleteImageWork.
        if (target.empty() || !plat::copyFile(g.ProgramDir + "Image.cnv", target, true)) {
            endA(views, false);
            return;
        }
        deleteImageWork();
        endB();
        return;
    }
    // Any other LogoJob value shows nothing and only cleans up.
    endB();
}

}  // namespace logo
