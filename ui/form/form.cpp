/*
 * Builds windows and menus from twips sizes and Latin-1 names, and keeps the tags of controls. A
 * WindowShell is a window with a client area below an optional menu bar; its sizing functions
 * update the pixel geometry and the stored twips rectangle together. Menu entries are found again
 * by the object names given when they are added.
 */
#include "form/form.h"

#include <algorithm>

#include "flexgrid/flexgrid.h"
#include "vbcheckbox/vbcheckbox.h"
#include "vbcombo/vbcombo.h"
#include "vblabel/vblabel.h"
#include "vbline/vbline.h"
#include "vboptionbutton/vboptionbutton.h"
#include "vbtextbox/vbtextbox.h"

namespace ui::form {

namespace {

// Asked afresh at each call, so both sizing functions reckon with the bar's current size hint; 0
// without a bar.
int barHeightPx(const WindowShell& s) { return s.bar ? s.bar->sizeHint().height() : 0; }

const char* const kTag = "Tag";

}  // namespace

WindowShell makeWindow(const char* name, double clientW, double clientH, bool withMenu, Qt::WindowFlags flags)
{
    WindowShell s;
    s.window = new QWidget(nullptr, flags);
    s.window->setObjectName(QString::fromLatin1(name));
    if (withMenu) {
        s.bar = new QMenuBar(s.window);
        s.bar->setObjectName(QStringLiteral("menuBar"));
        // Keeps the bar inside the window, where the client area is moved down to make room for
        // it.
        s.bar->setNativeMenuBar(false);
    }
    s.client = new QWidget(s.window);
    s.client->setObjectName(QStringLiteral("client"));
    setClientSize(s, clientW, clientH);
    return s;
}

void setClientSize(WindowShell& s, double clientW, double clientH)
{
    const int bar = barHeightPx(s);
    const int w = twips::toPixels(clientW), h = twips::toPixels(clientH);
    if (s.bar)
        s.bar->setGeometry(0, 0, w, bar);
    s.client->setGeometry(0, bar, w, h);
    const auto r = twips::twipsRect(s.window);
    // The stored height includes the bar, turned back into twips: at 15 twips a pixel, a bar of 20
    // pixels adds 300. Left and top stay as they were.
    twips::setTwipsRect(s.window, r.left, r.top, clientW, clientH + double(bar) * twips::twipsPerPixel());
    s.window->setFixedSize(w, h + bar);
}

// The height given includes the menu bar, and the client area gets what is left, never less than
// 0. At 15 twips a pixel, 3000 twips make a window of 200 pixels, and a bar of 20 leaves the
// client 180.
void setOuterHeight(WindowShell& s, double heightTwips)
{
    const int bar = barHeightPx(s);
    const auto r = twips::twipsRect(s.window);
    const int h = twips::toPixels(heightTwips) - bar;
    s.client->resize(s.client->width(), std::max(0, h));
    s.window->setFixedSize(s.window->width(), twips::toPixels(heightTwips));
    twips::setTwipsRect(s.window, r.left, r.top, r.width, heightTwips);
}

QWidget* newWindow(const char* name, const char* caption, int widthTwips, int heightTwips, Qt::WindowFlags flags)
{
    auto* w = new QWidget(nullptr, flags);
    w->setObjectName(QString::fromLatin1(name));
    w->setWindowTitle(QString::fromLatin1(caption));
    w->setFixedSize(twips::toPixels(widthTwips), twips::toPixels(heightTwips));
    return w;
}

// Width and height are converted by themselves, so the right edge follows from the converted left
// and width, not from its own twips position.
QRect pixelRect(double left, double top, double width, double height)
{
    using twips::toPixels;
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

QFont designFont(const char* family, double points, bool bold)
{
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QMenu* addMenu(QMenuBar* bar, const char* name, const char* caption)
{
    auto* m = bar->addMenu(QString::fromLatin1(caption));
    m->setObjectName(QString::fromLatin1(name));
    // The action carries the name too, because menuEntry() searches actions only; this way a whole
    // menu can be found and hidden like an entry.
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
}

QAction* addEntry(QMenu* menu, const char* name, const char* caption)
{
    QAction* a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QAction* addSeparator(QMenu* menu, const char* name)
{
    QAction* a = menu->addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// Searches all levels below the window; the first match wins if a name occurs twice, and an
// unknown name gives null, which setEntryShown() accepts.
QAction* menuEntry(QWidget* window, const char* name)
{
    const QString n = QString::fromLatin1(name);
    for (QAction* a : window->findChildren<QAction*>())
        if (a->objectName() == n)
            return a;
    return nullptr;
}

void setEntryShown(QAction* a, bool on)
{
    if (!a)
        return;
    a->setEnabled(on);
    a->setVisible(on);
}

// The property is what tagOf() and hasTag() read, and it works for any QObject; the classes below
// also get a copy in their own member. Writing only that member does not change what tagOf()
// returns.
void setTag(QObject* o, std::string_view cp1252)
{
    const QString tag = fromCp1252(cp1252);
    o->setProperty(kTag, tag);
    if (auto* t = qobject_cast<VbTextBox*>(o))
        t->tag = tag;
    else if (auto* c = qobject_cast<VbCombo*>(o))
        c->tag = tag;
    else if (auto* l = qobject_cast<VbLabel*>(o))
        l->tag = tag;
    else if (auto* line = qobject_cast<VbLine*>(o))
        line->tag = tag;
    else if (auto* g = qobject_cast<FlexGrid*>(o))
        g->tag = tag;
    else if (auto* b = qobject_cast<VbCheckBox*>(o))
        b->tag = tag;
    else if (auto* b2 = qobject_cast<VbOptionButton*>(o))
        b2->tag = tag;
}

std::string tagOf(const QObject* o) { return o ? toCp1252(o->property(kTag).toString()) : std::string(); }

// An empty tag still counts as one here, while tagOf() returns an empty string both for that and
// for no tag.
bool hasTag(const QObject* o) { return o && o->property(kTag).isValid(); }

}  // namespace ui::form
