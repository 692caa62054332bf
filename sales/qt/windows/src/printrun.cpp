/*
 * Runs a printout from the set-up dialog to the end of the document, and collects the header
 * captions from the result list. Exceptions from the dialog, the drawing and the ending of the
 * document are caught one by one, so the clean-up between them still runs.
 */
#include "printrun.h"

#include <QWidget>

#include "common.h"
#include "formhost/formhost.h"
#include "kavora/app.h"
#include "kavora/mssage.h"
#include "kavora/print_qt.h"
#include "kavora/runtime.h"
#include "sales/sales_views.h"
#include "msgbox/msgbox.h"
#include "vblabel/vblabel.h"

namespace sales {

using namespace kavora;

void runPrintout(QWidget* owner, const std::function<void(ui::print::Printer&)>& draw)
{
    // Starts as a failure, so a dialog that throws ends at the message box below.
    std::int32_t result = -1;
    try {
        result = PrinterSetupDialog(owner, 64);
    } catch (...) {
    }
    if (forms().DilgForm)
        forms().DilgForm->unload();
    appState().transfer.ProcMode = kProcReceive;
    if (result == 0) {
        ui::print::Printer* p = nullptr;
        try {
            p = &ui::print::printers().current();
            p->setScaleMode(ui::print::ScaleMode::Twips);
            draw(*p);
        } catch (...) {
            // What was drawn so far is still sent.
        }
        // Null only when the current printer could not be fetched; there is then no document to
        // end.
        if (p) {
            try {
                p->setScaleMode(ui::print::ScaleMode::Twips);
                p->endDoc();
            } catch (...) {
            }
        }
    }
    // The hourglass the view set must not outlast the printout.
    RestoreScreenPointer();
    // 0 is a chosen printer and 12 a cancelled dialog; any other result, -1 included, is reported.
    if (result == 0 || result == 12)
        return;
    ui::msgBox(GetMesText("Print Dialog", "ng_mes"), ui::vbExclamation | ui::vbOKOnly,
               GetMesText("Print Dialog", "ng_title"));
}

void reportHeaderCaptions(sales::GridPrintout& g)
{
    ResultULSalesWindow* list = resultULSales();
    // An unloaded list has no labels to read, so all four captions become empty.
    QWidget* w = list && list->isLoaded() ? list->widget() : nullptr;
    auto caption = [w](const char* name) {
        auto* l = w ? w->findChild<ui::VbLabel*>(QString::fromLatin1(name)) : nullptr;
        return l ? ui::toCp1252(l->caption()) : std::string();
    };
    g.dateOfReport = caption("lblDateOfReport");
    g.ecrDate = caption("lblEcrDate");
    g.time = caption("lblTime");
    g.ecrTime = caption("lblEcrTime");
}

}  // namespace sales
