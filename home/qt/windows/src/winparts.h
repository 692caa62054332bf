// The home and tax cards' own menu pieces: the Option and Help menus, their
// captions from [MENU] and the option-menu rule. The window shell, the
// placement, the design font and the menu builders come from the form kit.
#pragma once

#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "form/form.h"

namespace home {

using ui::form::addEntry;
using ui::form::addMenu;
using ui::form::addSeparator;
using ui::form::designFont;
using ui::form::makeWindow;
using ui::form::menuEntry;
using ui::form::place;
using ui::form::setClientSize;
using ui::form::setEntryShown;
using ui::form::setOuterHeight;
using ui::form::WindowShell;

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
// [MENU] key's text as the entry's caption unless the text is "NULL".
void captionFromMenuKey(QWidget* window, const char* entry, const char* key);
// Applies the option-menu states of KAVORA.INI and Meltsys.INI.
void SetOptionMenuVisibility(QWidget* window);

}  // namespace home
