// The job driver CrTempForm: the send or conversion the main window chose,
// over the windows it shows (injected, so tests drive it without a screen).
#pragma once

#include "filedlg/filedlg.h"

namespace logo {

struct JobViews {
    virtual ~JobViews() = default;
    // Sets WindowType, shows the image message box modal, answers Confirmed.
    virtual bool showImageMsgBox(int type) = 0;
    // Sets WindowType, shows the conversion window modal, answers Confirmed.
    virtual bool showImageWindow(int type) = 0;
    virtual void lockMainWindow(bool lock) = 0;
};

constexpr const char* kPictureFilter =
    "BMP,PCX(*.bmp,*.pcx)|*.bmp;*.pcx|BMP(*.bmp)|*.bmp|PCX(*.pcx)|*.pcx|All(*.*)|*.*";
constexpr const char* kDataFileFilter = "ECRdata(*.fd)|*.fd|All(*.*)|*.*";

// The load of CrTempForm: runs the job of LogoJob and LogoSlot.
void RunLogoJob(JobViews& views, ui::FileDialogService& dialogs);
// The conversion window, then the send through vestro or the hand-over to
// kavora. False when a copy failed (the job then ends as cancelled).
bool SendOrHandOver(JobViews& views);
// ShowImageMsgBox with the box texts of the image message box.
bool ShowImageMsgBox(JobViews& views, int type);

}  // namespace logo
