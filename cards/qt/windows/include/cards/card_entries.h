// The card's entry controls: the text boxes (Text1 text items, Text2 number
// items, Text3 the text of a spin box), the lists (DLCombo, DDCombo, SCombo),
// the spin boxes, and the final check of the focused text box.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>

#include "cards/editor.h"
#include "cards/card_collection.h"
#include "cards/card_layout.h"
#include "spinbuddy/spinbuddy.h"
#include "vbcombo/vbcombo.h"
#include "vbtextbox/vbtextbox.h"

namespace cards {

class CardEntries : public QObject {
    Q_OBJECT
public:
    // entryLeft runs when the focus has left an entry and its checks passed
    // (a function key put aside meanwhile is pressed then).
    CardEntries(CardCollection& controls, CardLayout& layout, cards::CardEditor& editor, cards::EditorWindow& window,
                std::function<void()> entryLeft);

    void wireTextBox(ui::VbTextBox* box);
    void wireCombo(ui::VbCombo* c);
    void wireSpin(ui::SpinBuddy* spin);

    // A key typed into a card text box (text_entry.cpp).
    void textKeyPress(ui::VbTextBox* box, int& key);
    // A step of spin box i (spin_events.cpp): d = -1 down, +1 up.
    void spinClick(int i, int d);
    // The final check of the focused text box (entry_check.cpp): -1 when the
    // focus is not in a text box, 0 when the value was refused.
    std::int32_t ValidateActiveTextBox();
    std::int32_t ValidateActiveTextBox2();
    // The list controls (combo_events.cpp).
    std::int32_t ReadAddEraseSwitch() const;
    QPointer<ui::VbCombo> FocusedCombo, FocusedDDCombo;
    std::int32_t LostComboField = -1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void enableTextEditItems(bool cutCopy, bool paste);
    bool textBoxEvent(ui::VbTextBox* box, QEvent* e);
    void textGotFocus(ui::VbTextBox* box);
    void textLostFocus(ui::VbTextBox* box);
    // A key code box (the function card's code): a code that is not the
    // shown record's is applied, so the box never names a record not shown.
    void applyKeyCode(ui::VbTextBox* box);
    bool isKeyCodeBox(ui::VbTextBox* box) const;
    cards::EditorControl* comboControl(ui::VbCombo* c);
    void pressNextFrom(ui::VbCombo* list);
    void dlClick(ui::VbCombo* c);
    void dlKeyPress(ui::VbCombo* c, int& key);
    void dlLostFocus(ui::VbCombo* c);

    CardCollection& controls_;
    CardLayout& layout_;
    cards::CardEditor& editor_;
    cards::EditorWindow& window_;
    std::function<void()> entryLeft_;
    bool refusing_ = false;
};

}  // namespace cards
