/*
 * Shows the box of a print run and ends the run when Cancel is pressed. The box stops nothing by
 * itself: cancel() changes flags in printState() and appState() that the printing code can read,
 * then closes the box and may click a button of the visible card editor.
 */
#include "printcancel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>

#include "kavora/app.h"
#include "kavora/mssage.h"
#include "kavora/print.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"
#include "placement/placement.h"
#include "plaintext/plaintext.h"
#include "twips/twips.h"

namespace home {

using namespace kavora;

PrintCancelWindow::PrintCancelWindow() : FormHost(QStringLiteral("PrintCancel")) {}

QWidget* PrintCancelWindow::createWidget()
{
    // There is no close button among the flags, so the title bar offers no way round cancel() and
    // its flags.
    auto* w = new QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);
    w->setObjectName(QStringLiteral("PrintCancel"));
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8.25);
    w->setFont(f);
    auto* label = new QLabel(w);
    label->setObjectName(QStringLiteral("Label1"));
    label->setAlignment(Qt::AlignCenter);
    ui::twips::setTwipsRect(label, 240, 240, 3240, 255);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), w);
    cancel->setObjectName(QStringLiteral("Command1"));
    ui::twips::setTwipsRect(cancel, 1320, 720, 1080, 375);
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { this->cancel(); });
    w->setFixedSize(ui::twips::toPixels(3720), ui::twips::toPixels(1335));
    ui::twips::setTwipsRect(w, 0, 0, 3720, 1335);
    return w;
}

void PrintCancelWindow::onLoad()
{
    QWidget* w = widget();
    ui::setCaption(w, GetMessageText(50, 1));
    ui::setPlainText(w->findChild<QLabel*>(QStringLiteral("Label1")), GetMessageText(50, 2));
    ui::CenterForm(*w);
    // Cleared on each load, so that a cancelled run does not mark the next one as cancelled.
    printState().PrintCancelShown = 0;
}

void PrintCancelWindow::cancel()
{
    // The flags change before unload() and the click below, so code run by either already finds
    // the run ended.
    printState().PrintCancelShown = 1;
    appState().PrintRunCardActive = 0;
    appState().PrintRunActive = 0;
    unload();
    // With the tax form loaded no editor is touched. Otherwise Template1 is tried before
    // Template2, and the first visible one that has the button gets the only click.
    if (appState().TaxFormLoaded == 1)
        return;
    // Home of the card editor on screen.
    for (ui::FormHost* t :
         {static_cast<ui::FormHost*>(forms().Template1), static_cast<ui::FormHost*>(forms().Template2)})
        if (t && t->isVisible() && t->widget())
            if (auto* home = t->widget()->findChild<QAbstractButton*>(QStringLiteral("Command2"))) {
                home->click();
                return;
            }
}

}  // namespace home
