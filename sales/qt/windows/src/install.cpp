/*
 * Creates the sales windows, puts them in the program's form slots and wires their shared keys.
 * installSalesWindows fills the slots and calls installSalesViews for the view, graph and machine
 * choice windows. Key handling hangs on each host's loaded signal, so a window's widget is touched
 * only after it has been loaded. The typed accessors then let the windows reach each other through
 * the slots.
 */
#include "sales/sales_windows.h"

#include "kavora/app.h"
#include "kavora/kavoraini.h"
#include "sales/sales_views.h"
#include "sales/salesform.h"
#include "docopen/helpwindow.h"
#include "form/dialogkeys.h"
#include "formhost/formhost.h"
#include "vbcheckbox/vbcheckbox.h"

namespace sales {

using namespace kavora;

namespace {
// F1 in a sales window opens the sales page, as its "?" does.
void salesHelpPage(ui::FormHost* host)
{
    // The host is also the connection's context object, so the connection ends with it and the
    // captured pointer cannot outlive its target.
    if (host)
        QObject::connect(host, &ui::FormHost::loaded, host,
                         [host] { ui::setHelpPage(host->widget(), "salestop.htm"); });
}
// Esc no control took does what the close box does: one window back.
void escapeCloses(ui::FormHost* host)
{
    if (host)
        QObject::connect(host, &ui::FormHost::loaded, host, [host] {
            QWidget* w = host->widget();
            ui::form::setEscapeKey(w, [w] { w->close(); });
        });
}
}  // namespace

void installSalesViews()
{
    Forms& f = forms();
    f.ViewSales = std::make_unique<ViewSalesWindow>();
    f.ViewGraph = std::make_unique<ViewGraphWindow>();
    f.ChoiceMachine = std::make_unique<ChoiceMachineWindow>();
    for (ui::FormHost* host : {f.ViewSales.get(), f.ViewGraph.get(), f.ChoiceMachine.get()})
        salesHelpPage(host);
    // The machine choice window gets the help page but not this Esc handling.
    for (ui::FormHost* host : {f.ViewSales.get(), f.ViewGraph.get()})
        escapeCloses(host);
}

// These casts give null when the slot is empty or holds another kind of window.
ResultULSalesWindow* resultULSales() { return dynamic_cast<ResultULSalesWindow*>(forms().ResultULSales.get()); }
SalesSelEcrDateWindow* salesSelEcrDate() { return dynamic_cast<SalesSelEcrDateWindow*>(forms().SalesSelEcrDate.get()); }
ViewSalesWindow* viewSales() { return dynamic_cast<ViewSalesWindow*>(forms().ViewSales.get()); }
ViewGraphWindow* viewGraph() { return dynamic_cast<ViewGraphWindow*>(forms().ViewGraph.get()); }
ChoiceMachineWindow* choiceMachine() { return dynamic_cast<ChoiceMachineWindow*>(forms().ChoiceMachine.get()); }

void installSalesWindows()
{
    Forms& f = forms();
    f.SalesCrTempForm = makeSalesCrTempForm();
    f.SalesCreateCMDForm = makeSalesCreateCMDForm();
    f.ResultULSales = std::make_unique<ResultULSalesWindow>();
    f.SalesSelEcrDate = std::make_unique<SalesSelEcrDateWindow>();
    installSalesViews();
    // The slots are filled before the loop below, which takes raw pointers from them to connect
    // the help key.
    forms().SalesForm = std::make_unique<SalesForm>();
    for (ui::FormHost* host : {f.SalesCrTempForm.get(), f.SalesCreateCMDForm.get(), f.ResultULSales.get(),
                               f.SalesSelEcrDate.get(), f.SalesForm.get()})
        salesHelpPage(host);
    escapeCloses(f.ResultULSales);
}

// Does nothing unless the slot holds a real SalesForm; names for which it has no box are skipped.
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

}  // namespace sales
