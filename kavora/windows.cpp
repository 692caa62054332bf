#include "kavora/windows.h"

#include "kavora/card_windows.h"
#include "kavora/dialog_windows.h"
#include "kavora/home_windows.h"
#include "kavora/sales_windows.h"
#include "kavora/transfer_windows.h"

namespace kavora {

void installWindows()
{
    installCardWindows();
    installHomeWindows();
    installDialogWindows();
    installTransferWindows();
    installSalesWindows();
}

}  // namespace kavora
