#include "kavora/windows.h"

#include "cards/card_windows.h"
#include "home/dialog_windows.h"
#include "home/home_windows.h"
#include "sales/sales_windows.h"
#include "transfer/transfer_windows.h"

namespace kavora {

void installWindows()
{
    cards::installCardWindows();
    home::installHomeWindows();
    home::installDialogWindows();
    transfer::installTransferWindows();
    sales::installSalesWindows();
}

}  // namespace kavora
