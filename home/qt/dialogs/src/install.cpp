/*
 * Creates the three dialogs, hands them over to their slots in forms(), and installs the print
 * steps; a slot filled before gets a new window.
 */
#include "home/dialog_windows.h"

#include <memory>

#include "kavora/app.h"
#include "codeinform.h"
#include "kavora/print_qt.h"
#include "plutextsize_form.h"
#include "printcancel.h"

namespace home {

using namespace kavora;

void installDialogWindows()
{
    Forms& f = forms();
    f.PLUTextSizeForm = std::make_unique<home::PLUTextSizeFormWindow>();
    f.CodeInForm = std::make_unique<home::CodeInFormWindow>();
    f.PrintCancel = std::make_unique<home::PrintCancelWindow>();
    installPrintSteps();
}

}  // namespace home
