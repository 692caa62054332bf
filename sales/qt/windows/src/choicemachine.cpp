// Which of two register models to work with; the answer stays in bChoice880.
#include <QApplication>
#include <QDialog>
#include <QFont>

#include "common.h"
#include "placement/placement.h"
#include "sales/sales_views.h"
#include "plaintext/plaintext.h"
#include "twips/twips.h"

namespace sales {

using namespace kavora;

namespace {

// No cancel: Esc does nothing, and there is no close box.
class NoEscapeDialog : public QDialog {
public:
    NoEscapeDialog() : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}
    // QDialog routes Esc to reject(), so an empty override keeps the window open until a button
    // unloads it.
    void reject() override {}
};

}  // namespace

ChoiceMachineWindow::ChoiceMachineWindow() : FormHost(QStringLiteral("ChoiceMachine")) {}

// Builds the dialog with its design texts; onLoad later finds the controls by the names given
// here, so both places must use the same ones.
QWidget* ChoiceMachineWindow::createWidget()
{
    auto* w = new NoEscapeDialog;
    w->setObjectName(QStringLiteral("ChoiceMachine"));
    w->setWindowTitle(QStringLiteral("-Choice type of machine-"));
    w->setFont(QFont(QStringLiteral("Arial"), 9));
    w->resize(ui::twips::toPixels(4035), ui::twips::toPixels(1605));
    label(w, "Label1", "-Click buttons type of machine-", 120, 240, 3615, 375);
    QPushButton* b880 = button(w, "cmd880", "-880-", 120, 840, 1695, 615);
    QPushButton* b890 = button(w, "cmd890", "-890-", 2160, 840, 1695, 615);
    b880->setDefault(true);
    b880->setAutoDefault(true);
    // With this off, focus on the second button does not make it the default, and Enter still
    // presses the first.
    b890->setAutoDefault(false);
    QWidget::setTabOrder(b880, b890);
    QObject::connect(b880, &QPushButton::clicked, this, [this] {
        // The answer is stored before unload(), so it is in place by the time the window goes.
        bChoice880 = true;
        unload();
    });
    QObject::connect(b890, &QPushButton::clicked, this, [this] {
        bChoice880 = false;
        unload();
    });
    return w;
}

void ChoiceMachineWindow::onLoad()
{
    QWidget* w = widget();
    std::string t;
    // The design title stays when no text is found.
    if (mesText("ChoiceMachine", "title", t))
        ui::setCaption(w, t);
    captionFromMes(w->findChild<QPushButton*>(QStringLiteral("cmd880")), "ChoiceMachine", "880");
    captionFromMes(w->findChild<QPushButton*>(QStringLiteral("cmd890")), "ChoiceMachine", "890");
    captionFromMes(w->findChild<ui::VbLabel*>(QStringLiteral("Label1")), "ChoiceMachine", "msg");
    QWidget* owner = QApplication::activeWindow();
    // The active window may be this dialog itself, which cannot serve as its own owner, so nullptr
    // is passed then.
    ui::CenterOnOwner(*w, owner != w ? owner : nullptr);
    w->findChild<QPushButton*>(QStringLiteral("cmd880"))->setFocus();
}

// Resets the answer on activation, so an earlier choice of the other model does not carry over to
// the next showing.
void ChoiceMachineWindow::onActivate() { bChoice880 = true; }

}  // namespace sales
