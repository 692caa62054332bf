/*
 * Builds the Option and Help menus on a card's menu bar, gives them captions from the message
 * texts and applies the option-menu states to them. The object names set while building are what
 * links the three steps: captions and visibility look each entry up by name in the window. The
 * menus must therefore be built first, as a caption for an entry not yet there is dropped without
 * notice.
 */
#include "winparts.h"

#include "docopen/docopen.h"
#include "kavora/app.h"
#include "kavora/kavoraini.h"
#include "kavora/runtime.h"
#include "kavora/mssage.h"
#include "plaintext/plaintext.h"

namespace home {

using namespace kavora;

OptionHelpMenus addOptionAndHelpMenus(QMenuBar* bar, const char* optionName, const char* helpName,
                                      const char* helpSeparator)
{
    OptionHelpMenus m;
    m.option = addMenu(bar, optionName, "&Option");
    // The form pointer is read at each click, not while the menu is built, so the dialog may be
    // registered later; while it is null the click does nothing.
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

void captionFromMenuKey(QWidget* window, const char* entry, const char* key)
{
    // "NULL" leaves the caption given at building, such as "&Settings...". An empty text is not
    // caught and would blank the entry.
    const std::string text = GetMesText("MENU", key);
    if (text == "NULL")
        return;
    if (QAction* a = menuEntry(window, entry))
        a->setText(ui::fromCp1252(text));
}

void SetOptionMenuVisibility(QWidget* window)
{
    const OptionMenuStates s = ReadOptionMenuStates();
    setEntryShown(menuEntry(window, "menuOptionPLUText"), s.pluText);
    setEntryShown(menuEntry(window, "menuOptionSettings"), s.settings);
    // Works one way only: a true optionMenu does not bring back a menu hidden earlier. Both names
    // are tried because the caller chose the menu's name.
    if (!s.optionMenu) {
        setEntryShown(menuEntry(window, "menuOption"), false);
        setEntryShown(menuEntry(window, "menuOptionItem"), false);
    }
}

}  // namespace home
