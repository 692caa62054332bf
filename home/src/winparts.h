// Pieces the home area's windows share: a window with an optional menu bar
// over a client area sized in twips, controls placed by their design twips,
// menu entries found by name, and the option-menu rule applied to a window.
#pragma once

#include <QFont>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QWidget>
#include <string_view>

#include "twips/twips.h"

namespace kavora::home {

struct WindowShell {
    QWidget* window = nullptr;
    QMenuBar* bar = nullptr;  // null for a window without menus
    QWidget* client = nullptr;
};

// A top-level window `name` whose client area is clientW x clientH twips.
WindowShell makeWindow(const char* name, double clientW, double clientH, bool withMenu,
                       Qt::WindowFlags flags = Qt::Window);
// Resizes the client area; the window's outer rectangle follows (menu bar included).
void setClientSize(WindowShell& s, double clientW, double clientH);
// Sets the window's outer height in twips; the client area takes the rest.
void setOuterHeight(WindowShell& s, double heightTwips);

template <class W> W* placed(W* w, const char* name, double l, double t, double width, double height)
{
    w->setObjectName(QString::fromLatin1(name));
    ui::twips::setTwipsRect(w, l, t, width, height);
    return w;
}

QFont designFont(const char* family, double points, bool bold = false);

QMenu* addMenu(QMenuBar* bar, const char* name, const char* caption);
QAction* addEntry(QMenu* menu, const char* name, const char* caption);
QAction* addSeparator(QMenu* menu, const char* name);
// The Option and Help menus of the home and tax cards, wired: Settings and
// PLU Text Size open their dialogs, Contents the help page, About its box.
struct OptionHelpMenus {
    QMenu* option = nullptr;
    QMenu* help = nullptr;
};
OptionHelpMenus addOptionAndHelpMenus(QMenuBar* bar, const char* optionName, const char* helpName,
                                      const char* helpSeparator);
// Their captions from [MENU]; Help's search entry stays hidden.
void captionOptionAndHelpMenus(QWidget* window, const char* optionName, const char* helpName);
// The menu entry (or a whole menu's title entry) named `name` in the window.
QAction* menuEntry(QWidget* window, const char* name);
// [MENU] key's text as the entry's caption unless the text is "NULL".
void captionFromMenuKey(QWidget* window, const char* entry, const char* key);
// Applies the option-menu states of KAVORA.INI and Meltsys.INI.
void SetOptionMenuVisibility(QWidget* window);
void setEntryShown(QAction* a, bool on);

}  // namespace kavora::home
