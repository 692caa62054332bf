/*
 * Builds the sales windows and puts them in the holders through which other code reaches them.
 * installSalesWindows empties its holder before filling it, then installs the views and creates
 * the main sales form last. SalesCheckOff works on that form and does nothing while there is none.
 */
#include "sales/sales_windows.h"

#include "kavora/app.h"
#include "kavora/kavoraini.h"
#include "sales/sales_views.h"
#include "sales/salesform.h"
#include "vbcheckbox/vbcheckbox.h"

namespace kavora {

SalesViews& salesViews()
{
    static SalesViews views;
    return views;
}

void installSalesViews()
{
    SalesViews& v = salesViews();
    v.ViewSales = std::make_unique<ViewSalesWindow>();
    v.ViewGraph = std::make_unique<ViewGraphWindow>();
    v.ChoiceMachine = std::make_unique<ChoiceMachineWindow>();
}

// Gives null when the slot is empty or holds a window of another type, so callers must check the
// result.
ResultULSalesWindow* resultULSales() { return dynamic_cast<ResultULSalesWindow*>(salesWindows().ResultULSales.get()); }

SalesSelEcrDateWindow* salesSelEcrDate()
{
    return dynamic_cast<SalesSelEcrDateWindow*>(salesWindows().SalesSelEcrDate.get());
}

void installSalesWindows()
{
    SalesWindows& s = salesWindows();
    s = SalesWindows{};
    s.SalesCrTempForm = makeSalesCrTempForm();
    s.SalesCreateCMDForm = makeSalesCreateCMDForm();
    s.ResultULSales = std::make_unique<ResultULSalesWindow>();
    s.SalesSelEcrDate = std::make_unique<SalesSelEcrDateWindow>();
    installSalesViews();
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

}  // namespace kavora
