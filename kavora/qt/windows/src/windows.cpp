#include "kavora/windows.h"

#include "cards/card_windows.h"
#include "home/dialog_windows.h"
#include "home/home_windows.h"
#include "sales/sales_windows.h"
#include "transfer/transfer_windows.h"
#include "docopen/helpwindow.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"

namespace kavora {

void installWindows()
{
    cards::installCardWindows();
    home::installHomeWindows();
    home::installDialogWindows();
    transfer::installTransferWindows();
    sales::installSalesWindows();
    // F1: the page of Help > Contents, or the one a window names (the
    // sales windows: their "?" page).
    ui::installHelpKey([](QWidget* window) {
        const std::string page = ui::helpPageOf(window);
        OpenHelpDocument(globals().ProgramDir + (page.empty() ? std::string("index.htm") : page));
    });
}

}  // namespace kavora
