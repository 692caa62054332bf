// The sales upload driver's window, never shown: its load runs the upload
// (sales::UploadDriver) over the sales windows and the work-file procedures.
#include <QApplication>
#include <QWidget>

#include "kavora/app.h"
#include "kavora/startup.h"
#include "placement/placement.h"
#include "plat/path.h"
#include "sales/salesform.h"
#include "kavora/workfiles.h"
#include "sales/upload.h"

namespace sales {

using namespace kavora;

namespace {

class SalesCrTempFormWindow : public ui::FormHost, private sales::UploadPorts {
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
        ui::CenterForm(*widget());
        sales::UploadDriver(appState().transfer, *this).load();
    }

private:
    sales::SalesChoice choice() override
    {
        SalesForm* form = salesForm();
        return form ? form->choice() : sales::SalesChoice{};
    }
    void runSettingsDialog() override
    {
        if (SalesCmdDialog* dlg = salesCreateCMDForm())
            dlg->run();
    }
    void showWaitWindow() override
    {
        if (ui::FormHost* wait = forms().MeltrinWaitForm)
            wait->showModal();
    }
    void restorePointer() override
    {
        // The shared hourglass through its own call, so that it knows it is down.
        RestoreScreenPointer();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    void killTempDatFile() override { KillTempDatFile(); }
    void deleteWorkFiles() override { DeleteWorkFiles(); }
    void toWindowsDrive() override
    {
        const char drive = plat::GetWindowsDrive();
        if (drive)
            (void)plat::changeDrive(drive);
    }
    void chDirProgramDir() override { ChDirProgramDir(); }
};

}  // namespace

std::unique_ptr<ui::FormHost> makeSalesCrTempForm() { return std::make_unique<SalesCrTempFormWindow>(); }

}  // namespace sales
