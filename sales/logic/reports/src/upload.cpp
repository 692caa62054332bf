/*
 * Runs one sales upload from the choice of items to the clean-up. load() leads: it fills the file
 * list, runs the settings dialog and then RunSalesUpload, going on as the shared flags in f_
 * allow. Work outside the driver goes through ports_, and the outcome stays in f_.
 */
#include "sales/upload.h"

#include "kavora/filelist.h"
#include "sales/cmdline.h"

namespace sales {

UploadPorts::~UploadPorts() = default;

void UploadDriver::load()
{
    f_.TransferOK = true;
    kavora::ClearFileSelection(kavora::transferLists().SalesFileList);
    f_.DlgResult = false;
    SetUploadItems();
    if (f_.DlgResult) {
        f_.CommOK = false;
        f_.CommDone = true;
        // Cleared again because the flag still holds the answer of SetUploadItems; true after the
        // dialog must come from the dialog.
        f_.DlgResult = false;
        ports_.runSettingsDialog();
        if (f_.DlgResult) {
            f_.TransferKind = "IndividualData";
            const bool ok = RunSalesUpload();
            if (f_.CommOK) {
                f_.CommOK = false;
                f_.CommDone = true;
                if (ok) {
                    f_.EditorStarted = true;
                    ports_.killTempDatFile();
                    ports_.toWindowsDrive();
                } else {
                    f_.TransferOK = false;
                    f_.EditorStarted = false;
                }
            } else {
                f_.CommDone = false;
            }
            return;
        }
    }
    f_.TransferOK = false;
    ports_.killTempDatFile();
    ports_.toWindowsDrive();
    ports_.chDirProgramDir();
}

void UploadDriver::SetUploadItems()
{
    SalesChoice c = ports_.choice();
    // The qualifier is needed, since the bare name would find this method.
    f_.DlgResult = sales::SetUploadItems(kavora::transferLists().SalesFileList, c);
}

bool UploadDriver::RunSalesUpload()
{
    f_.TransferOK = false;
    f_.CommOK = false;
    ports_.deleteWorkFiles();
    ports_.showWaitWindow();
    if (f_.CommFailed)
        return false;
    ports_.restorePointer();
    f_.TransferOK = true;
    return true;
}

}  // namespace sales
