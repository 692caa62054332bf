// The sales upload driver: a window that is never shown. Its load turns the
// sales window's ticked boxes into selected report kinds, lets the sales
// settings dialog write the command file, runs the wait window that starts
// the communication program and leaves the outcome in the run state.
#include <QApplication>
#include <QWidget>

#include "kavora/app.h"
#include "kavora/filelist.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"
#include "placement/placement.h"
#include "plat/path.h"
#include "sales/cmdline.h"
#include "sales/salesform.h"
#include "kavora/workfiles.h"

namespace kavora {

namespace {

void toWindowsDrive()
{
    const char drive = plat::GetWindowsDrive();
    if (drive)
        (void)plat::changeDrive(drive);
}

class SalesCrTempFormWindow : public ui::FormHost {
public:
    SalesCrTempFormWindow() : FormHost(QStringLiteral("SalesCrTempForm")) {}

protected:
    QWidget* createWidget() override
    {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("SalesCrTempForm"));
        return w;
    }

    void onLoad() override
    {
        AppState& a = appState();
        ui::CenterForm(*widget());
        a.TransferOK = true;
        auto& list = transferLists().SalesFileList;
        ClearFileSelection(list);
        a.DlgResult = false;
        SetUploadItems();
        if (a.DlgResult) {
            a.CommOK = false;
            a.CommDone = true;
            a.DlgResult = false;
            if (auto& dlg = salesWindows().SalesCreateCMDForm)
                dlg->run();
            if (a.DlgResult) {
                a.TransferKind = "IndividualData";
                const bool ok = RunSalesUpload();
                if (a.CommOK) {
                    a.CommOK = false;
                    a.CommDone = true;
                    if (ok) {
                        a.EditorStarted = true;
                        KillTempDatFile();  // the ALLRAM work file
                        toWindowsDrive();
                    } else {
                        a.TransferOK = false;
                        a.EditorStarted = false;
                    }
                } else {
                    a.CommDone = false;
                }
                return;
            }
        }
        a.TransferOK = false;
        KillTempDatFile();
        toWindowsDrive();
        ChDirProgramDir();
    }

private:
    void SetUploadItems()
    {
        sales::SalesChoice c;
        if (SalesForm* form = salesForm())
            c = form->choice();
        appState().DlgResult = sales::SetUploadItems(transferLists().SalesFileList, c);
    }

    bool RunSalesUpload()
    {
        AppState& a = appState();
        a.TransferOK = false;
        a.CommOK = false;
        DeleteWorkFiles();  // leftovers of an earlier upload
        if (ui::FormHost* wait = forms().MeltrinWaitForm)
            wait->showModal();
        if (a.CommFailed)
            return false;
        // The shared hourglass through its own call, so that it knows it is down.
        RestoreScreenPointer();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        a.TransferOK = true;
        return true;
    }
};

}  // namespace

std::unique_ptr<ui::FormHost> makeSalesCrTempForm() { return std::make_unique<SalesCrTempFormWindow>(); }

}  // namespace kavora
