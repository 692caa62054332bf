// The About box and the please-wait box.
#include "boxes.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "form/dialogkeys.h"
#include "kavora/app.h"
#include "home/homelogic.h"
#include "kavora/mssage.h"
#include "placement/placement.h"
#include "plaintext/plaintext.h"
#include "vblabel/vblabel.h"
#include "winparts.h"

namespace home {

using namespace kavora;

AboutFormWindow::AboutFormWindow() : FormHost(QStringLiteral("AboutForm")) {}

QWidget* AboutFormWindow::createWidget()
{
    WindowShell s = makeWindow("AboutForm", 5445, 1755, false,
                               Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    s.window->setFont(designFont("Arial", 8.25));
    auto* l1 = place(new ui::VbLabel(s.client), "Label1", 840, 240, 3450, 330);
    // As wide as the window allows: the shipped text is longer than the
    // design's 2475 twips, and a wrapped second line would be cut off.
    auto* l3 = place(new ui::VbLabel(s.client), "Label3", 720, 960, 4485, 210);
    auto* l2 = place(new ui::VbLabel(s.client), "Label2", 240, 1320, 0, 0);
    l2->setFont(designFont("Arial Black", 8.25));
    l2->setAutoSize(true);
    (void)l1;
    (void)l3;
    auto* ok = place(new QPushButton(QStringLiteral("OK"), s.client), "Command1", 4560, 120, 735, 375);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    QObject::connect(ok, &QPushButton::clicked, this, [this] { unload(); });
    ui::form::setDialogKeys(s.window, ok, ok);
    return s.window;
}

void AboutFormWindow::onLoad()
{
    QWidget* w = widget();
    ui::setCaption(w, WindowTitleText());
    auto* ok = w->findChild<QPushButton*>(QStringLiteral("Command1"));
    ui::setButtonText(ok, ButtonCaptionText("OK", ui::toCp1252(ok->text())));
    const char* labels[] = {"Label1", "Label3", "Label2"};
    for (int i = 0; i < 3; ++i)
        w->findChild<ui::VbLabel*>(QString::fromLatin1(labels[i]))->setCaptionCp1252(GetMessageText(10, i + 1));
    // Centred on the window it was opened from, where the user looks.
    QWidget* parent = QApplication::activeWindow();
    ui::CenterOnOwner(*w, parent != w ? parent : nullptr);
}

DilgFormWindow::DilgFormWindow() : FormHost(QStringLiteral("DilgForm")) {}

QWidget* DilgFormWindow::createWidget()
{
    // No control box: the user cannot close it; its caller unloads it.
    WindowShell s =
        makeWindow("DilgForm", 3405, 1230, false, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    s.window->setFont(designFont("Arial", 8.25));
    auto* label = new QLabel(s.window);
    label->setObjectName(QStringLiteral("Label1"));
    label->move(ui::twips::toPixels(720), ui::twips::toPixels(360));
    s.client->lower();
    return s.window;
}

void DilgFormWindow::onLoad()
{
    QWidget* w = widget();
    ui::setCaption(w, WindowTitleText());
    ui::CenterForm(*w);
    auto* label = w->findChild<QLabel*>(QStringLiteral("Label1"));
    ui::setPlainText(label, waitBoxText(appState().transfer.ConvertingFlag, appState().transfer.ProcMode));
    label->adjustSize();
    // Shown at once and painted before the caller's long work starts.
    w->show();
    w->repaint();
}

}  // namespace home
