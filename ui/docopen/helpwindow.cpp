/*
 * Shows help pages in a single reusable browser window and opens them on F1. An application-wide
 * event filter catches the key and passes the active window to a callback; that callback can ask
 * helpPageOf which page was set for the window and give the file to showHelpWindow. The help
 * window and the filter are held in static QPointers, so each is created again if it has been
 * deleted.
 */
#include "docopen/helpwindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace ui {
namespace {

constexpr const char* kHelpPageProperty = "kvHelpPage";

class HelpWindow : public QWidget {
public:
    HelpWindow() : QWidget(nullptr, Qt::Window)
    {
        setObjectName(QStringLiteral("HelpWindow"));
        // Closing only hides the window, and the next page reuses it.
        setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        browser_ = new QTextBrowser(this);
        browser_->setObjectName(QStringLiteral("HelpText"));
        browser_->setOpenLinks(true);
        browser_->setOpenExternalLinks(true);
        layout->addWidget(browser_);
        // Following a link inside the page changes the title as well.
        QObject::connect(browser_, &QTextBrowser::sourceChanged, this, [this] { showTitle(); });
        resize(640, 560);
    }
    QTextBrowser* browser() const { return browser_; }
    void showPage(const QString& file)
    {
        const QUrl url = QUrl::fromLocalFile(file);
        // Asking for the page already shown reads its file again.
        if (browser_->source() == url)
            browser_->reload();
        else
            browser_->setSource(url);
        // Needed here too, since a reload keeps the same source.
        showTitle();
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            close();
            return;
        }
        QWidget::keyPressEvent(e);
    }

private:
    void showTitle()
    {
        QString t = browser_->documentTitle().trimmed();
        // A page without a title shows its file name instead.
        if (t.isEmpty())
            t = browser_->source().fileName();
        setWindowTitle(t);
    }
    QTextBrowser* browser_;
};

QPointer<HelpWindow>& theWindow()
{
    static QPointer<HelpWindow> w;
    return w;
}

class HelpKey : public QObject {
public:
    std::function<void(QWidget*)> open;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Only events sent to widgets count; Qt also delivers a key press to the native window
        // object, which must not open the help a second time.
        if (e->type() != QEvent::KeyPress || !o->isWidgetType())
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // The keypad flag is ignored, but F1 with Shift, Ctrl or Alt goes on to the widget.
        if (k->key() != Qt::Key_F1 || (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // Holding F1 down opens the help once; the repeats are swallowed.
        if (k->isAutoRepeat())
            return true;
        if (open)
            open(static_cast<QWidget*>(o)->window());
        // Consumed even without a callback, so the key does not travel on to parent widgets.
        return true;
    }
};

}  // namespace

bool showHelpWindow(const QString& nativePath)
{
    auto& w = theWindow();
    if (!w)
        w = new HelpWindow;
    // A modal dialog blocks every other window: the help then comes up
    // modal itself, on top of it, and closing it returns to the dialog.
    const Qt::WindowModality modality = QApplication::activeModalWidget() && QApplication::activeModalWidget() != w
                                            ? Qt::ApplicationModal
                                            : Qt::NonModal;
    if (w->windowModality() != modality) {
        // Qt applies a new modality only to a hidden window, so it is hidden first and shown again
        // below.
        w->hide();
        w->setWindowModality(modality);
    }
    w->showPage(nativePath);
    w->show();
    w->raise();
    w->activateWindow();
    return true;
}

QWidget* helpWindow() { return theWindow().data(); }

QTextBrowser* helpBrowser() { return theWindow() ? theWindow()->browser() : nullptr; }

void installHelpKey(std::function<void(QWidget* window)> open)
{
    // Becomes null when the application deletes the filter, so a later application object gets a
    // new one.
    static QPointer<HelpKey> filter;
    if (!filter) {
        filter = new HelpKey;
        filter->setParent(qApp);  // goes with the application
        qApp->installEventFilter(filter);
    }
    // A further call replaces the callback and does not add a second filter.
    filter->open = std::move(open);
}

void setHelpPage(QWidget* window, const std::string& page)
{
    if (window)
        window->setProperty(kHelpPageProperty, QString::fromStdString(page));
}

std::string helpPageOf(const QWidget* window)
{
    // Climbs from the window to its parents, so a dialog without a page of its own uses its
    // owner's; an empty page counts as none.
    for (const QWidget* w = window; w; w = w->parentWidget()) {
        const QVariant v = w->property(kHelpPageProperty);
        if (v.isValid() && !v.toString().isEmpty())
            return v.toString().toStdString();
    }
    return {};
}

}  // namespace ui
