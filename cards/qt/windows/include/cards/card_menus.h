// The card window's menu bar: Edit, Option and Help built in the designed
// order, their captions and states for the open card, and the Edit commands
// (Cut, Copy and Paste of text or of list records, the Character Pad).
#pragma once

#include <QMenuBar>
#include <QObject>

#include "cards/editor.h"
#include "cards/card_collection.h"
#include "cards/card_layout.h"
#include "cards/card_list_page.h"

namespace cards {

class CardMenus : public QObject {
    Q_OBJECT
public:
    CardMenus(CardCollection& controls, CardLayout& layout, CardListPage& listPage, cards::CardEditor& editor,
              cards::EditorWindow& window);

    // The menus of the bar, each entry named as designed and added to the collection.
    void build(QMenuBar* bar);
    void SetMenuCaptions();
    void SetOptionMenuVisibility();
    void SetCreateDeleteMenus();
    // The card's Create/Delete setting: the Edit entries stay hidden, and a
    // hidden QAction always answers disabled.
    bool createEnabled() const { return createOn_; }
    void enableStackAdd();

    // The Edit menu (edit_menu.cpp).
    void editMenuOpening();
    void editCut();
    void editCopy();
    void editPaste();
    void editCharacterPad();

private:
    void wireEditMenu(QMenu* edit);

    CardCollection& controls_;
    CardLayout& layout_;
    CardListPage& listPage_;
    cards::CardEditor& editor_;
    cards::EditorWindow& window_;
    bool createOn_ = false;
};

}  // namespace cards
