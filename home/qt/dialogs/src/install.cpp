#include "home/dialog_windows.h"

#include <memory>

#include "kavora/app.h"
#include "codeinform.h"
#include "kavora/print_qt.h"
#include "plutextsize_form.h"
#include "printcancel.h"

namespace kavora {

void installDialogWindows()
{
    Forms& f = forms();
    f.PLUTextSizeForm = std::make_unique<dialogs::PLUTextSizeFormWindow>();
    f.CodeInForm = std::make_unique<dialogs::CodeInFormWindow>();
    f.PrintCancel = std::make_unique<dialogs::PrintCancelWindow>();
    installPrintSteps();
}

}  // namespace kavora
