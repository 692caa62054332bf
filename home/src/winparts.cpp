/*
 * Creates a window with an optional menu bar above a client area, sizes it from measures in twips,
 * and fills and adjusts its menus. The sizing functions keep two records in step: the pixel
 * geometry of the widgets and the twips rectangle stored for the window. Menu entries are reached
 * by object name, so an entry must be built and named before it can be captioned or hidden.
 */
#include "winparts.h"

#include <QVBoxLayout>

#include "docopen/docopen.h"
#include "kavora/app.h"
#include "kavora/kavoraini.h"
#include "kavora/runtime.h"
#include "kavora/mssage.h"
#include "plaintext/plaintext.h"

namespace kavora::home {

namespace {

// Taken from the size hint, as the bar has no laid-out height before the window is shown. Without
// a bar it is 0 and the client starts at the top edge.
int barHeightPx(const WindowShell& s) { return s.bar ? s.bar->sizeHint().height() : 0; }

}  // namespace

// The window has no parent, so no Qt parent deletes it; the bar and client are its children and go
// with it.
WindowShell makeWindow(const char* name, double clientW, double clientH, bool withMenu, Qt::WindowFlags flags)
{
    WindowShell s;
    s.window = new QWidget(nullptr, flags);
    s.window->setObjectName(QString::fromLatin1(name));
    if (withMenu) {
        s.bar = new QMenuBar(s.window);
        s.bar->setObjectName(QStringLiteral("menuBar"));
        // Keeps the bar inside the window on platforms with a global menu bar; the sizing below
        // reserves room for it.
        s.bar->setNativeMenuBar(false);
    }
    s.client = new QWidget(s.window);
    s.client->setObjectName(QStringLiteral("client"));
    setClientSize(s, clientW, clientH);
    return s;
}

// The sizes are the client's alone, and the bar is added on top. At 15 twips per pixel with a 20
// pixel bar, 6000 by 3000 twips gives a 400 by 200 client at y 20, a 400 by 220 window and a
// stored height of 3300.
void setClientSize(WindowShell& s, double clientW, double clientH)
{
    const int bar = barHeightPx(s);
    const int w = ui::twips::toPixels(clientW), h = ui::twips::toPixels(clientH);
    if (s.bar)
        s.bar->setGeometry(0, 0, w, bar);
    s.client->setGeometry(0, bar, w, h);
    const auto r = ui::twips::twipsRect(s.window);
    ui::twips::setTwipsRect(s.window, r.left, r.top, clientW, clientH + double(bar) * ui::twips::twipsPerPixel());
    s.window->setFixedSize(w, h + bar);
}

// Here the height includes the bar: with the same figures, 3300 twips is 220 pixels and leaves 200
// for the client. The width stays, and a height smaller than the bar gives a client of height 0
// rather than a negative one.
void setOuterHeight(WindowShell& s, double heightTwips)
{
    const int bar = barHeightPx(s);
    const auto r = ui::twips::twipsRect(s.window);
    const int h = ui::twips::toPixels(heightTwips) - bar;
    s.client->resize(s.client->width(), std::max(0, h));
    s.window->setFixedSize(s.window->width(), ui::twips::toPixels(heightTwips));
    ui::twips::setTwipsRect(s.window, r.left, r.top, r.width, heightTwips);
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
    // The menu's action needs the name too, since menuEntry searches actions and would not find
    // the QMenu itself.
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

OptionHelpMenus addOptionAndHelpMenus(QMenuBar* bar, const char* optionName, const char* helpName,
                                      const char* helpSeparator)
{
    OptionHelpMenus m;
    m.option = addMenu(bar, optionName, "&Option");
    QObject::connect(addEntry(m.option, "menuOptionSettings", "&Settings..."), &QAction::triggered, [] {
        if (forms().SettingsForm)
            forms().SettingsForm->showModal();
    });
    QObject::connect(addEntry(m.option, "menuOptionPLUText", "&PLU Text Size"), &QAction::triggered, [] {
        if (forms().PLUTextSizeForm)
            forms().PLUTextSizeForm->showModal();
    });
    QAction* fonts = addEntry(m.option, "menuOptionFonts", "&Fonts...");
    fonts->setVisible(false);
    fonts->setEnabled(false);
    m.help = addMenu(bar, helpName, "&Help");
    QObject::connect(addEntry(m.help, "menuHelpContents", "&Contents"), &QAction::triggered,
                     [] { OpenHelpDocument(globals().ProgramDir + "index.htm"); });
    addEntry(m.help, "menuHelpSearch", "&Search For Help On");
    addSeparator(m.help, helpSeparator);
    QObject::connect(addEntry(m.help, "menuHelpAbout", "&About ECR/Kavora"), &QAction::triggered,
                     [] { ShowAboutForm(); });
    return m;
}

void captionOptionAndHelpMenus(QWidget* w, const char* optionName, const char* helpName)
{
    // Both menu names must be the ones passed to addOptionAndHelpMenus, or the two titles keep
    // their built-in captions.
    captionFromMenuKey(w, optionName, "OptionItem");
    captionFromMenuKey(w, "menuOptionFonts", "OptionFonts");
    captionFromMenuKey(w, "menuOptionPLUText", "OptionPLUText");
    captionFromMenuKey(w, "menuOptionSettings", "OptionSettings");
    captionFromMenuKey(w, helpName, "HelpItem");
    captionFromMenuKey(w, "menuHelpContents", "HelpContents");
    captionFromMenuKey(w, "menuHelpSearch", "HelpSearch");
    // No help file viewer: the search entry never shows.
    if (QAction* a = menuEntry(w, "menuHelpSearch"))
        a->setVisible(false);
    captionFromMenuKey(w, "menuHelpAbout", "HelpAbout");
}

// Searches all descendants, so entries inside menus are found as well as menu titles. If a name
// occurs twice the first match wins; null means no such entry.
QAction* menuEntry(QWidget* window, const char* name)
{
    const QString n = QString::fromLatin1(name);
    for (QAction* a : window->findChildren<QAction*>())
        if (a->objectName() == n)
            return a;
    return nullptr;
}

void captionFromMenuKey(QWidget* window, const char* entry, const char* key)
{
    const std::string text = GetMesText("MENU", key);
    if (text == "NULL")
        return;
    if (QAction* a = menuEntry(window, entry))
        a->setText(ui::fromCp1252(text));
}

// Accepts null, so a menuEntry result can be passed straight in for a window that lacks the entry.
void setEntryShown(QAction* a, bool on)
{
    if (!a)
        return;
    a->setEnabled(on);
    a->setVisible(on);
}

void SetOptionMenuVisibility(QWidget* window)
{
    const OptionMenuStates s = ReadOptionMenuStates();
    setEntryShown(menuEntry(window, "menuOptionPLUText"), s.pluText);
    setEntryShown(menuEntry(window, "menuOptionSettings"), s.settings);
    // Runs last and hides the whole menu whatever its entries' states; the name not used in this
    // window yields null and is skipped.
    if (!s.optionMenu) {
        setEntryShown(menuEntry(window, "menuOption"), false);
        setEntryShown(menuEntry(window, "menuOptionItem"), false);
    }
}

}  // namespace kavora::home
