/*
 * Builds the card window's menu bar and sets the captions, visibility and enabled state of its
 * items for the current card. build gives each menu and item a name and adds it to the control
 * collection, and the other methods find the items there by that name. build must therefore run
 * first, as most lookups use the result without a test. Captions come from the message texts,
 * while the Create, Delete and Option states come from the settings and the card's data.
 */
#include "cards/card_menus.h"

#include "docopen/docopen.h"
#include "kavora/app.h"
#include "kavora/cardlist.h"
#include "kavora/carddata.h"
#include "kavora/kavoraini.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "plaintext/plaintext.h"

namespace cards {

using namespace kavora;

CardMenus::CardMenus(CardCollection& controls, CardLayout& layout, CardListPage& listPage, cards::CardEditor& editor,
                     cards::EditorWindow& window)
    : controls_(controls), layout_(layout), listPage_(listPage), editor_(editor), window_(window)
{
}

// Creates the entries in the order they appear on screen. wireEditMenu comes last because it looks
// up the Edit items by name, so they must already be in the collection.
void CardMenus::build(QMenuBar* bar)
{
    auto addMenu = [&](const char* name, const char* caption) {
        QMenu* m = bar->addMenu(QString::fromLatin1(caption));
        m->setObjectName(QString::fromLatin1(name));
        // The menu's action carries the menu's name too, since SetMenuCaptions and
        // SetOptionMenuVisibility handle a whole menu as an action.
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        controls_.addMenu(m);
        return m;
    };
    auto addAction = [&](QMenu* m, const char* name, const char* caption) {
        // The caption "-" makes a separator. It still gets a name, so it can be hidden together
        // with the items it divides.
        QAction* a = QString::fromLatin1(caption) == QStringLiteral("-") ? m->addSeparator()
                                                                         : m->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        controls_.addAction(a);
        return a;
    };
    QMenu* edit = addMenu("menuEditItem", "&Edit");
    addAction(edit, "menuEditCut", "Cu&t");
    addAction(edit, "menuEditCopy", "&Copy");
    addAction(edit, "menuEditPast", "&Paste");
    addAction(edit, "S7", "-");
    addAction(edit, "menuEditCreate", "C&reate");
    addAction(edit, "menuEditDelete", "&Delete");
    addAction(edit, "S3", "-");
    addAction(edit, "menuEditStackAdd", "Add Stack");
    addAction(edit, "menuEditStackDelete", "Delete Stack");
    addAction(edit, "S5", "-");
    // Starts disabled; opening the Edit menu enables it when the focused entry belongs to a field
    // of type "X".
    addAction(edit, "menuEditCharacter", "Character Pad...")->setEnabled(false);
    QMenu* option = addMenu("menuOptionItem", "&Option");
    connect(addAction(option, "menuOptionSettings", "&Settings..."), &QAction::triggered, this, [] {
        // The form is looked up when the item is chosen, not when the menu is built, so it may be
        // created later. Without a form the item does nothing.
        if (forms().SettingsForm)
            forms().SettingsForm->showModal();
    });
    connect(addAction(option, "menuOptionPLUText", "&Plu Text Size..."), &QAction::triggered, this, [] {
        if (forms().PLUTextSizeForm)
            forms().PLUTextSizeForm->showModal();
    });
    QAction* fonts = addAction(option, "menuOptionFonts", "&Fonts...");
    fonts->setVisible(false);
    fonts->setEnabled(false);
    QMenu* help = addMenu("menuHelpItem", "&Help");
    connect(addAction(help, "menuHelpContents", "&Contents"), &QAction::triggered, this,
            [] { OpenHelpDocument(globals().ProgramDir + "index.htm"); });
    addAction(help, "menuHelpSearch", "&Search For Help On");
    addAction(help, "S4", "-");
    connect(addAction(help, "menuHelpAbout", "&About ECR/Kavora"), &QAction::triggered, this, [] { ShowAboutForm(); });
    // Opening Help or Option checks the focused entry; the menu opens all the same.
    connect(option, &QMenu::aboutToShow, this, [this] { editor_.validateActiveTextBox(); });
    connect(help, &QMenu::aboutToShow, this, [this] { editor_.validateActiveTextBox(); });
    wireEditMenu(edit);
}

void CardMenus::SetMenuCaptions()
{
    auto caption = [&](const char* entry, const char* key) {
        // GetMesText answers "NULL" for a text that isn't set, and the entry then keeps the
        // caption given in build.
        const std::string text = GetMesText("MENU", key);
        if (text != "NULL")
            if (QAction* a = controls_.menuEntry(QString::fromLatin1(entry)))
                a->setText(ui::fromCp1252(text));
    };
    // The first pair is written out with its type so the compiler can deduce the element type of
    // the list; the plain braces after it convert to that type.
    for (auto [e, k] : {std::pair{"menuEditItem", "EditItem"},
                        {"menuEditCut", "EditCut"},
                        {"menuEditCopy", "EditCopy"},
                        {"menuEditPast", "EditPast"},
                        {"menuEditCreate", "EditCreate"},
                        {"menuEditDelete", "EditDelete"}})
        caption(e, k);
    // The function list offers no clipboard items, so they go along with their separator. Nothing
    // here shows them again for another card.
    if (globals().CurrentCardName == "Function List")
        for (const char* e : {"menuEditCut", "menuEditCopy", "menuEditPast", "S7"})
            controls_.menuEntry(QString::fromLatin1(e))->setVisible(false);
    // Create and Delete are hidden on every card, even though SetCreateDeleteMenus still keeps
    // their enabled state.
    for (const char* e : {"menuEditCreate", "menuEditDelete", "S3"})
        controls_.menuEntry(QString::fromLatin1(e))->setVisible(false);
    caption("menuEditStackAdd", "EditStackAdd");
    caption("menuEditStackDelete", "EditSatckDelete");
    for (const char* e : {"menuEditStackAdd", "menuEditStackDelete", "S5"})
        controls_.menuEntry(QString::fromLatin1(e))->setVisible(false);
    for (auto [e, k] : {std::pair{"menuEditCharacter", "EditCharacter"},
                        {"menuOptionItem", "OptionItem"},
                        {"menuOptionFonts", "OptionFonts"},
                        {"menuOptionPLUText", "OptionPLUText"},
                        {"menuOptionSettings", "OptionSettings"},
                        {"menuHelpItem", "HelpItem"},
                        {"menuHelpContents", "HelpContents"},
                        {"menuHelpSearch", "HelpSearch"}})
        caption(e, k);
    controls_.menuEntry(QStringLiteral("menuHelpSearch"))->setVisible(false);
    caption("menuHelpAbout", "HelpAbout");
}

// Enables Create and Delete together and, when they are on, prepares the link data that creating a
// record uses. When they are off the method returns early and the card's link fields keep their
// old values.
void CardMenus::SetCreateDeleteMenus()
{
    auto& c = editor_.card();
    const bool on = IsCreateDeleteOn() == 1;
    createOn_ = on;
    controls_.menuEntry(QStringLiteral("menuEditCreate"))->setEnabled(on);
    controls_.menuEntry(QStringLiteral("menuEditDelete"))->setEnabled(on);
    if (!on)
        return;
    const std::int32_t k = FindKeyDisplayItem(editor_.card());
    // The key's display item leads to a field, and that field's column name becomes the link
    // section. A missing key item gives -1 and ends in the same branch as an index outside the
    // field table.
    const std::int32_t f = k >= 0 ? c.DisplayItems[static_cast<std::size_t>(k)].FieldIndex : -1;
    if (f < 0 || f >= static_cast<std::int32_t>(c.FieldTable.size())) {
        // Without a key item there is no file to link: creation is refused as full.
        c.LinkSection.clear();
        c.LinkRecordLimit = c.LinkRecordCount = 0;
    } else {
        c.LinkSection = c.FieldTable[static_cast<std::size_t>(f)].ColumnName;
        editor_.ReadLinkDataType();
    }
    c.LinkMode = 0;
}

// Shows or hides the Option entries by the states read from the settings; an entry is always
// enabled and visible together, or neither.
void CardMenus::SetOptionMenuVisibility()
{
    const OptionMenuStates st = ReadOptionMenuStates();
    auto set = [&](const char* name, bool on) {
        QAction* a = controls_.menuEntry(QString::fromLatin1(name));
        a->setEnabled(on);
        a->setVisible(on);
    };
    set("menuOptionPLUText", st.pluText);
    // Settings is switched on whenever its own state is set. It is switched off only while the
    // Option menu itself stays; if both states are off, hiding the whole menu is enough.
    if (st.settings)
        set("menuOptionSettings", true);
    else if (st.optionMenu)
        set("menuOptionSettings", false);
    if (!st.optionMenu)
        set("menuOptionItem", false);
    // The clipboard items start disabled and are turned on later, when a grid gets the focus or
    // the Edit menu opens.
    for (const char* e : {"menuEditCopy", "menuEditCut", "menuEditPast"})
        controls_.menuEntry(QString::fromLatin1(e))->setEnabled(false);
}

// Changes the enabled state only; an item hidden by SetMenuCaptions stays hidden.
void CardMenus::enableStackAdd() { controls_.menuEntry(QStringLiteral("menuEditStackAdd"))->setEnabled(true); }

}  // namespace cards
