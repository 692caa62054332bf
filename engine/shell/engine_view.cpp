/*
 * Builds the engine's window from fixed-position widgets and connects it to the core. Clicks on
 * the two timer buttons go straight to EngineCore, while texts from the core come back through
 * setCommandFile and setDebugText, which main calls from its hooks. Widgets are looked up by
 * object name, "item" plus the id, so the names given in the view's constructor are what the
 * setters depend on. The frame owns the view, adds the menus and ends the event loop when it is
 * closed.
 */
#include "engine_view.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cmath>

#include "plat/qt_ansi.h"

namespace engine {

// Each of the four values is rounded by itself, halves away from zero: (10, 25, 65, 15) gives x
// 15, y 41 (from 40.625), width 98 (from 97.5) and height 24 (from 24.375).
QRect dialogUnitsToPixels(int x, int y, int w, int h)
{
    auto hx = [](int v) { return static_cast<int>(std::lround(v * 1.5)); };
    auto vy = [](int v) { return static_cast<int>(std::lround(v * 1.625)); };
    return QRect(hx(x), vy(y), hx(w), vy(h));
}

namespace {

QLabel* label(QWidget* parent, int id, const QString& text, QRect du, bool sunken)
{
    auto* l = new QLabel(text, parent);
    // item() finds the label again by this name, so an id must stay unique within the view.
    l->setObjectName(QStringLiteral("item%1").arg(id));
    l->setGeometry(du);
    if (sunken)
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return l;
}

}  // namespace

Mt_rsView::Mt_rsView(EngineCore& core, QWidget* parent) : QWidget(parent), core_(core)
{
    label(this, 1000, QStringLiteral("MELTRIN Data Transmission Application"), dialogUnitsToPixels(10, 5, 130, 8),
          false);
    label(this, 1001, QStringLiteral("Command File Name"), dialogUnitsToPixels(10, 25, 65, 15), false);
    label(this, 1002, QString(), dialogUnitsToPixels(80, 25, 125, 15), true);
    auto* group = new QGroupBox(QStringLiteral("For Debug"), this);
    group->setObjectName(QStringLiteral("item1003"));
    group->setGeometry(dialogUnitsToPixels(5, 50, 245, 55));
    auto* start = new QPushButton(QStringLiteral("Timer Start"), this);
    start->setObjectName(QStringLiteral("item1004"));
    start->setGeometry(dialogUnitsToPixels(10, 60, 55, 15));
    auto* end = new QPushButton(QStringLiteral("Timer End"), this);
    end->setObjectName(QStringLiteral("item1008"));
    end->setGeometry(dialogUnitsToPixels(70, 60, 55, 15));
    label(this, 1007, QString(), dialogUnitsToPixels(10, 85, 210, 15), true);
    label(this, 1005, QStringLiteral("Message"), dialogUnitsToPixels(5, 115, 35, 10), false);
    label(this, 1006, QString(), dialogUnitsToPixels(40, 115, 210, 15), true);
    // Both buttons are children of the view, not of the group box they overlap. Raising them keeps
    // them above the box, so that it cannot cover them or take their clicks.
    start->raise();
    end->raise();
    // The cells are read at the click; the return cell is not touched.
    connect(start, &QPushButton::clicked, this, [this] { core_.OnTimerStart(); });
    connect(end, &QPushButton::clicked, this, [this] { core_.OnTimerEnd(); });
}

QLabel* Mt_rsView::item(int id) const { return findChild<QLabel*>(QStringLiteral("item%1").arg(id)); }

QPushButton* Mt_rsView::button(int id) const { return findChild<QPushButton*>(QStringLiteral("item%1").arg(id)); }

void Mt_rsView::setCommandFile(const QString& text)
{
    // A missing label is passed over silently, so a changed id shows up only as text that never
    // appears.
    if (auto* l = item(1002))
        l->setText(text);
}

void Mt_rsView::setDebugText(const QString& text)
{
    if (auto* l = item(1007))
        l->setText(text);
}

CAboutBox::CAboutBox(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Mt_rs"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("Mt_rs Version 1.0"), this);
    text->setObjectName(QStringLiteral("aboutText"));
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

CMainFrame::CMainFrame(EngineCore& core, QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Mt_rs"));
    view_ = new Mt_rsView(core, this);
    setCentralWidget(view_);
    // The standard menus; none of them takes part in a transfer.
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"), this, [this] { close(); });
    QMenu* viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    QAction* status = viewMenu->addAction(QStringLiteral("&Status Bar"));
    status->setCheckable(true);
    // Checked before the connection below exists, so this first change does not call setVisible.
    status->setChecked(true);
    statusBar()->showMessage(QStringLiteral("Ready"));
    connect(status, &QAction::toggled, statusBar(), &QStatusBar::setVisible);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&About Mt_rs..."), this, [this] {
        // The box lives on the stack; exec() holds this handler until the user closes it.
        CAboutBox box(this);
        box.exec();
    });
    place();
}

void CMainFrame::place()
{
    move(kPlace);
    resize(kSize);
}

void CMainFrame::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // Runs after the base handler, so each show puts the frame back at its fixed place and size,
    // whatever the user had changed.
    place();
}

void CMainFrame::hideEvent(QHideEvent* e)
{
    QMainWindow::hideEvent(e);
    place();
}

void CMainFrame::closeEvent(QCloseEvent* e)
{
    // Closing the frame ends the engine like WM_DESTROY.
    e->accept();
    // Makes app.exec() in main return 0, after which main drops its frame pointer and stops the
    // core. The frame itself lives on main's stack and is only hidden by the accepted event.
    QApplication::exit(0);
}

}  // namespace engine
