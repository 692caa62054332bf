#include "kavora/sales_windows.h"

#include "kavora/app.h"
#include "kavora/kavoraini.h"
#include "sales/salesform.h"
#include "vbcheckbox/vbcheckbox.h"

namespace kavora {

void installSalesWindows()
{
    SalesWindows& s = salesWindows();
    s = SalesWindows{};
    s.SalesCrTempForm = makeSalesCrTempForm();
    s.SalesCreateCMDForm = makeSalesCreateCMDForm();
    s.ResultULSales = makeResultULSalesStandin();
    s.SalesSelEcrDate = makeSalesSelEcrDateStandin();
    forms().SalesForm = std::make_unique<SalesForm>();
}

void SalesCheckOff(std::string_view kind)
{
    SalesForm* sales = salesForm();
    if (!sales)
        return;
    // Setting the value runs each box's Click, as the window's own code would.
    for (std::string_view name : CheckOffItem(kind))
        if (ui::VbCheckBox* box = sales->checkBox(name))
            box->setValue(0);
}

} // namespace kavora
