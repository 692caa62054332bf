/*
 * Carries out one receive or send through ports for the dialogs, the wait window and the
 * converter. ProcMode picks the branch, and RunTransferAndConvert does the line run and the
 * conversion for both. Results leave through the shared run flags f_, which the opening window
 * reads once load returns: CommDone, TransferOK and EditorStarted decide whether it hands over to
 * the editor. The item selection must be final before the record lists are made.
 */
#include "transfer/driver.h"

#include "kavora/filelist.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "plat/path.h"
#include "msgbox/msgbox.h"

namespace transfer {

using namespace kavora;

DriverPorts::~DriverPorts() = default;

namespace {
bool anyItemSelected()
{
    for (const TransferFileItem& item : transferLists().TransferFileList)
        if (item.Selected == 1)
            return true;
    return false;
}

void toWindowsDrive()
{
    const char drive = plat::GetWindowsDrive();
    if (drive)
        (void)plat::changeDrive(drive);
}
}  // namespace

bool AskSendRetry()
{
    return ui::msgBox(GetMesText("Send Retry Dialog", "msg"), ui::vbYesNo + ui::vbQuestion,
                      GetMesText("Send Retry Dialog", "title")) == ui::vbYes;
}

void TransferDriver::load()
{
    f_.TransferOK = true;
    if (f_.ProcMode == kProcReceive)
        receive();
    else if (f_.ProcMode == kProcSend)
        send();
    else
        cleanUpTail();
}

void TransferDriver::receive()
{
    auto& lists = transferLists();
    ClearFileSelection(lists.TransferFileList);
    f_.DlgResult = false;

    if (!f_.InitialStatusDone) {
        ports_.runSettingsDialog();
        if (!f_.DlgResult)
            return failureTail();
        f_.TransferKind = "IndividualData";
        // Two results are told apart here: CommOK speaks for the line run, the return value for
        // the work after it as well. A good first run still leaves CommDone false, which keeps the
        // opening window up for the user's choice. Data that came in but failed to convert set
        // CommDone with TransferOK false, so no home card is shown.
        const bool ok = RunTransferAndConvert();
        if (!f_.CommOK) {
            f_.CommDone = false;
        } else if (ok) {
            f_.CommOK = false;
            f_.CommDone = false;
        } else {
            f_.CommOK = false;
            f_.CommDone = true;
            f_.TransferOK = false;
            f_.EditorStarted = false;
        }
        return;
    }

    if (f_.NewDataMode) {
        // Nothing comes over the line here, so CommDone is set by hand to let the opening window
        // hand over. Every item starts selected, and those without a PC data file are then
        // dropped.
        ports_.decipherMRS();
        f_.CommOK = false;
        f_.CommDone = true;
        for (TransferFileItem& item : lists.TransferFileList)
            item.Selected = 1;
        DropMissingFiles();
        return readyForEditor();
    }

    ports_.showSelectionDialog();
    if (!f_.DlgResult)
        return failureTail();

    if (f_.FilesFromPC) {
        ports_.setBusyPointer(true);
        f_.ConvertingFlag = 1;
        ports_.loadWaitBox();
        f_.ConvertingFlag = 0;
        ports_.showOpenForm(false);
        // The identities must be taken before the decipher run; taken afterwards, a leftover file
        // would look the same as a fresh one.
        const PcDataIdentities before = PcDataFileIdentities();
        const bool ok = ports_.decipherCUR();
        ports_.unloadWaitBox();
        f_.ConvertingFlag = 0;
        ports_.setBusyPointer(false);
        if (!ok) {
            f_.CommDone = false;
            ports_.showOpenForm(true);
            return;
        }
        // The saved set read well in all but some of its files: the user
        // learns which, and gets the rest.
        const std::vector<std::string> unreadable = DropUnreadableSavedItems(before);
        DropMissingFiles();
        f_.CommOK = false;
        ShowUnreadableSavedItems(unreadable);
        if (!anyItemSelected()) {
            ports_.showOpenForm(true);
            if (!unreadable.empty()) {
                // The user has just been told which files failed, so the general message about
                // missing data is left out.
                f_.EditorStarted = false;
                return failureTail();
            }
            return nothingToEdit();
        }
        f_.CommDone = true;
        return readyForEditor();
    }

    f_.DlgResult = false;
    ports_.runSettingsDialog();
    if (!f_.DlgResult)
        return failureTail();
    f_.TransferKind = "IndividualData";
    const bool ok = RunTransferAndConvert();
    if (!f_.CommOK) {
        f_.CommDone = false;
        return;
    }
    f_.CommOK = false;
    f_.CommDone = true;
    if (!ok) {
        f_.TransferOK = false;
        f_.EditorStarted = false;
        return;
    }
    DropMissingFiles();
    if (!anyItemSelected())
        return nothingToEdit();
    readyForEditor();
}

// Every chosen item was dropped for want of its PC data file: an empty home
// card would look like a good receive, so say so and stay on the opening window.
void TransferDriver::nothingToEdit()
{
    ui::msgBox(GetMesText("SelectFile", "MSGNoData"), ui::vbExclamation, GetMesText("SelectFile", "TitleNoData"));
    f_.EditorStarted = false;
    failureTail();
}

void TransferDriver::readyForEditor()
{
    f_.EditorStarted = true;
    LoadPluFdsHeader();
    MakeRecFiles();
    auto& lists = transferLists();
    CopyFileListRecords(lists.TransferFileList, lists.ModelFileList);
    MarkTransferCards();
    cleanUpTail();
}

void TransferDriver::send()
{
    f_.DlgResult = false;
    // A logo send converts nothing: only the logo goes.
    if (f_.LogoTransfer)
        ClearFileSelection(transferLists().TransferFileList);
    ports_.runSettingsDialog();
    if (!f_.DlgResult)
        return failureTail();
    // A retry repeats the conversion as well as the line run. The loop ends on success or when the
    // user declines, and either way CommFailed is cleared afterwards, so a cancelled send does not
    // carry over into the next run.
    for (;;) {
        if (RunTransferAndConvert()) {
            LoadPluFdsHeader();
            MakeRecFiles();
            break;
        }
        if (!ports_.askSendRetry())
            break;
    }
    f_.CommFailed = false;
    cleanUpTail();
}

bool TransferDriver::RunTransferAndConvert()
{
    f_.TransferOK = false;
    bool ok = true;
    auto runner = [this](std::string_view line) { return ports_.runConverter(line); };
    auto progress = [this](const std::string& line) { ports_.showProgress(line); };
    if (f_.ProcMode == kProcReceive) {
        // Cleared so that a success from an earlier run cannot be taken for this one.
        f_.CommOK = false;
        DeleteWorkFiles();
        ports_.showWaitWindow();
        if (f_.CommFailed)
            return false;
        // The work folder is emptied only once the register's data are here.
        if (!ClearWorkDir()) {
            ShowWorkFolderRefused();
            f_.TransferOK = false;
            return false;
        }
        ports_.setBusyPointer(true);
        f_.ConvertingFlag = 1;
        ports_.loadWaitBox();
        f_.ConvertingFlag = 0;
        const bool r = ConvertReceivedFiles(runner, progress);
        ports_.unloadWaitBox();
        ports_.setBusyPointer(false);
        f_.TransferOK = r;
        if (!r)
            ok = false;
    } else if (f_.ProcMode == kProcSend) {
        ports_.setBusyPointer(true);
        f_.ConvertingFlag = 1;
        ports_.loadWaitBox();
        f_.ConvertingFlag = 0;
        // The PLU send file is made only after every selected table has converted; if either step
        // fails, the line run is not started.
        const bool r = ConvertSendFiles(runner, progress) && MakePluSendFile();
        ports_.setBusyPointer(false);
        ports_.unloadWaitBox();
        if (!r)
            return false;
        // While this is set, Cancel on the opening window sets CommFailed instead of closing the
        // window. The driver reads that flag as soon as the wait window returns.
        f_.CommRunning = true;
        toWindowsDrive();
        ChDirProgramDir();
        ports_.showWaitWindow();
        f_.CommRunning = false;
        if (f_.CommFailed)
            ok = false;
    }
    return ok;
}

void TransferDriver::cleanUpTail()
{
    KillTempDatFile();
    toWindowsDrive();
}

// Unlike cleanUpTail, this withdraws the success flags and goes back to the program folder.
// EditorStarted is left as it is, so a caller that needs it false sets it first.
void TransferDriver::failureTail()
{
    f_.TransferOK = false;
    // A stale true CommDone would let the opening window hand over to the
    // editor with nothing received.
    f_.CommDone = false;
    KillTempDatFile();
    toWindowsDrive();
    ChDirProgramDir();
}

}  // namespace transfer
