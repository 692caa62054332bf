// The sales upload window.
#include <QCheckBox>

#include "common.h"
#include "kavora/kavoraini.h"
#include "kavora/mssage.h"
#include "kavora/standins.h"
#include "msgbox/qt_msgbox.h"
#include "plaintext/plaintext.h"

namespace kavora {

namespace standins {

namespace {

// The strings serve as object names, and SalesCheckOff finds a box only if CheckOffItem returns
// exactly the same spelling. The X1 and X2 sets differ: Hourly exists only with X1, DailyNet only
// with X2.
constexpr const char* kSalesChecks[] = {"chkX1Transaction", "chkX2Transaction", "chkX1Clerk", "chkX2Clerk",
                                        "chkX1Hourly",      "chkX1Dept",        "chkX2Dept",  "chkX1PLU",
                                        "chkX2PLU",         "chkX2DailyNet"};

// Passing true makes a close from code ask for confirmation as well, not just the close box.
class SalesFormStandin : public MainWindowStandin {
public:
    SalesFormStandin() : MainWindowStandin(QStringLiteral("SalesForm"), true) {}

protected:
    QWidget* createWidget() override
    {
        QVBoxLayout* l = nullptr;
        QWidget* w = newWindow("SalesForm", &l);
        ui::setCaption(w, WindowTitleText());
        for (const char* name : kSalesChecks) {
            auto* c = new QCheckBox(QString::fromLatin1(name), w);
            c->setObjectName(QString::fromLatin1(name));
            c->setChecked(true);
            l->addWidget(c);
        }
        return w;
    }
    void onUnload() override
    {
        ui::BusyCursor busy;
        note("SalesForm Unload");
        EndApplication();
    }
};

} // namespace

void installSalesStandins(Forms& f)
{
    if (!f.SalesForm)
        f.SalesForm = std::make_unique<SalesFormStandin>();
}

} // namespace standins

// Loads the window if needed, then clears the boxes named for kind. Names without a box are
// skipped, and nothing is ticked again here: only a newly built widget starts with every box
// ticked.
void SalesCheckOff(std::string_view kind)
{
    ui::FormHost* sales = forms().SalesForm;
    if (!sales)
        return;
    QWidget* w = sales->ensureLoaded();
    for (std::string_view name : CheckOffItem(kind))
        if (auto* c = w->findChild<QCheckBox*>(QString::fromLatin1(name.data(), static_cast<int>(name.size()))))
            c->setChecked(false);
}

} // namespace kavora
