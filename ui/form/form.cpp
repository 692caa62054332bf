#include "form/form.h"

#include <algorithm>

namespace ui::form {

namespace {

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
    twips::setTwipsRect(s.window, r.left, r.top, clientW, clientH + double(bar) * twips::twipsPerPixel());
    s.window->setFixedSize(w, h + bar);
}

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

void setTag(QWidget* w, std::string_view cp1252) { w->setProperty(kTag, fromCp1252(cp1252)); }

std::string tagOf(const QWidget* w) { return w ? toCp1252(w->property(kTag).toString()) : std::string(); }

}  // namespace ui::form
