// The result list and the tree of stored sets, until they are built: each
// logs its Show and its Back goes where the real window's Back goes.
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "kavora/app.h"
#include "kavora/standins.h"
#include "sales/salesform.h"
#include "twips/twips.h"

namespace kavora {

namespace {

// Supplies the small window, the log entry and the way out; a derived class only says where back()
// leads. The button calls unload(), which brings onUnload and through it back(), so closing by
// either route ends in the same place.
class SalesStandin : public ui::FormHost {
public:
    explicit SalesStandin(const QString& name) : FormHost(name) {}

protected:
    QWidget* createWidget() override
    {
        auto* w = new QWidget;
        w->setObjectName(name());
        w->setWindowTitle(name());
        w->setFixedSize(ui::twips::toPixels(4800), ui::twips::toPixels(1800));
        auto* l = new QLabel(name(), w);
        l->setGeometry(ui::twips::toPixels(240), ui::twips::toPixels(240), ui::twips::toPixels(4320),
                       ui::twips::toPixels(360));
        auto* backButton = new QPushButton(QStringLiteral("Back"), w);
        backButton->setObjectName(QStringLiteral("CmdBack"));
        backButton->setGeometry(ui::twips::toPixels(1800), ui::twips::toPixels(960), ui::twips::toPixels(1200),
                          ui::twips::toPixels(480));
        connect(backButton, &QPushButton::clicked, this, [this] { unload(); });
        // Show events go to the widget and not to this host, so the host has to watch it.
        w->installEventFilter(this);
        return w;
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Spontaneous events come from the window system, for instance when a minimised window is
        // restored; leaving them out logs only shows made by the program.
        if (o == widget() && e->type() == QEvent::Show && !e->spontaneous())
            standinLog().push_back(name().toStdString() + " Show");
        return FormHost::eventFilter(o, e);
    }
    // Back and the close box both unload; the unload goes back.
    void onUnload() override { back(); }
    virtual void back() = 0;
};

class ResultULSalesStandin : public SalesStandin {
public:
    ResultULSalesStandin() : SalesStandin(QStringLiteral("ResultULSales")) {}

protected:
    // A sales form with a non-empty Tag is shown again. If the form is missing or its Tag is
    // empty, the tree window is shown instead, provided one is installed.
    void back() override
    {
        SalesForm* sales = salesForm();
        if (sales && !sales->Tag.empty())
            sales->show();
        else if (auto& tree = salesWindows().SalesSelEcrDate)
            tree->show();
    }
};

class SalesSelEcrDateStandin : public SalesStandin {
public:
    SalesSelEcrDateStandin() : SalesStandin(QStringLiteral("SalesSelEcrDate")) {}

protected:
    void back() override
    {
        // The form may not exist, in which case closing leads nowhere.
        if (forms().SalesForm)
            forms().SalesForm->show();
    }
};

} // namespace

std::unique_ptr<ui::FormHost> makeResultULSalesStandin()
{
    return std::make_unique<ResultULSalesStandin>();
}

std::unique_ptr<ui::FormHost> makeSalesSelEcrDateStandin()
{
    return std::make_unique<SalesSelEcrDateStandin>();
}

} // namespace kavora
