// The card's list controls: drop-down lists (DLCombo), drop-down combos
// (DDCombo) and simple combos (SCombo). A click applies the chosen value; the
// "Combo1" list presses Next; a locked field's change is taken back on leave.
#include "cards/card_entries.h"

#include <QApplication>

#include "cards/values.h"
#include "form/form.h"
#include "kavora/app.h"
#include "kavora/carddata.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "msgbox/msgbox.h"
#include "plaintext/plaintext.h"

namespace cards {

using namespace kavora;

namespace {

// An empty tag, or one that matches no display item, counts as flag 0.
std::int32_t keyFlagOf(const cards::CardEditor& e, const std::string& tag)
{
    const std::int32_t i = tag.empty() ? -1 : FindDisplayItemIndex(e.card(), tag);
    return i < 0 ? 0 : e.card().DisplayItems[static_cast<std::size_t>(i)].KeyFlag;
}

void setBackground(ui::VbCombo* c, const QColor& colour)
{
    QPalette p = c->palette();
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Button, colour);
    c->setPalette(p);
}

bool isArrow(int key) { return key >= 37 && key <= 40; }

}  // namespace

// The first of the three numbered files with a usable value decides. In service mode, "NULL" in
// DispSrv1.ini and "On" in DispSrv2.ini give 1, while "Off" in DispSrv1.ini gives 0 without
// reading further. Only the three spellings tested below count as on.
std::int32_t CardEntries::ReadAddEraseSwitch() const
{
    const std::string section = window_.cardName();
    const std::int32_t mode = editor_.card().DispMode;
    for (int n = 1; n <= 3; ++n) {
        const std::string base = mode == kDispModeService ? "DispSrv" : mode == kDispModeProgram ? "DispPgm" : "";
        const std::string v = readIni(globals().IniDir + base + std::to_string(n) + ".ini", section, "Add/Erase", 150);
        if (!v.empty() && v != "NULL")
            return v == "On" || v == "ON" || v == "on" ? 1 : 0;
    }
    return 0;
}

// Looked up again for each event instead of being kept; the result can be nullptr, which the
// callers test.
cards::EditorControl* CardEntries::comboControl(ui::VbCombo* c)
{
    const auto ref = ui::controlOf(c);
    return window_.find(ui::toCp1252(ref.name), ref.index);
}

void CardEntries::pressNextFrom(ui::VbCombo* list)
{
    auto* next = qobject_cast<QPushButton*>(controls_.widgetNamed(QStringLiteral("Command4")));
    if (!next)
        return;
    // The tag is passed on before the click, because click() runs the button's handlers before it
    // returns and they can then read which list it came from.
    ui::form::setTag(next, ui::form::tagOf(list));
    if (next->isEnabled())
        next->click();
}

void CardEntries::wireCombo(ui::VbCombo* c)
{
    const QString array = ui::controlOf(c).name;
    if (array == QStringLiteral("DLCombo")) {
        connect(c, &ui::VbCombo::click, this, [this, c] { dlClick(c); });
        connect(c, &ui::VbCombo::gotFocus, this, [this, c] {
            enableTextEditItems(false, false);
            FocusedCombo = c;
            setBackground(c, QColor(0, 255, 255));
            // Remembered so that dlLostFocus can tell whether the selection moved while the list
            // had the focus, and put it back.
            if (ui::form::tagOf(c) == "Combo1")
                editor_.SelectorListIndex = c->listIndex();
        });
        c->keys.keyDown = [this, c](int& key, int) {
            if (isArrow(key)) {
                // With the click armed and the card ready, this call of dlClick only turns the
                // flag back to 1 and applies nothing. A click signal arriving after it is then
                // handled in full.
                appState().FirstActivation = 0;
                dlClick(c);
            }
        };
        c->keys.keyPress = [this, c](int& key) { dlKeyPress(c, key); };
        connect(c, &ui::VbCombo::lostFocus, this, [this, c] { dlLostFocus(c); });
    } else if (array == QStringLiteral("DDCombo")) {
        connect(c, &ui::VbCombo::click, this, [this, c] {
            auto& s = appState();
            if (s.CardReady != 1)
                return;
            // An arrow key has set the flag to 0, so the click that follows it is used up here and
            // only restores the 1. A click without an arrow key before it finds 1 and applies the
            // value.
            if (s.FirstActivation == 0) {
                s.FirstActivation = 1;
                return;
            }
            if (cards::EditorControl* ctl = comboControl(c))
                editor_.ApplyControlChange(*ctl);
        });
        connect(c, &ui::VbCombo::gotFocus, this, [this, c] {
            if (GetRecordCount(editor_.card()) != 0)
                enableTextEditItems(true, true);
            FocusedDDCombo = c;
            FocusedCombo = c;
        });
        // An arrow key moves through the list without applying each value.
        c->keys.keyDown = [](int& key, int) {
            if (isArrow(key))
                appState().FirstActivation = 0;
        };
        c->keys.keyPress = [this, c](int& key) {
            if (cards::EditorControl* ctl = comboControl(c))
                editor_.FilterPscKey(*ctl, key);
        };
        connect(c, &ui::VbCombo::lostFocus, this, [this] {
            enableTextEditItems(false, false);
            entryLeft_();
        });
    } else if (array == QStringLiteral("SCombo")) {
        connect(c, &ui::VbCombo::click, this, [this, c] {
            if (appState().CardReady == 1)
                if (cards::EditorControl* ctl = comboControl(c))
                    editor_.ApplyControlChange(*ctl);
        });
        // The reverse of DDCombo: the text edit entries are off while this list has the focus and
        // on again once it is left.
        connect(c, &ui::VbCombo::gotFocus, this, [this] { enableTextEditItems(false, false); });
        c->keys.keyPress = [this, c](int& key) {
            if (cards::EditorControl* ctl = comboControl(c))
                editor_.FilterPscKey(*ctl, key);
        };
        connect(c, &ui::VbCombo::lostFocus, this, [this] {
            enableTextEditItems(true, true);
            entryLeft_();
        });
    } else {
        connect(c, &ui::VbCombo::lostFocus, this, [this] { entryLeft_(); });
    }
}

// Three gates come before any work, and their order matters: a disarmed click rearms itself and
// leaves FirstActivation untouched, and a card that is not ready leaves it untouched too. "Combo1"
// then presses Next without applying a value; other lists apply theirs.
void CardEntries::dlClick(ui::VbCombo* c)
{
    auto& e = editor_;
    auto& s = appState();
    if (!e.SelectorClickArmed) {
        e.SelectorClickArmed = true;
        return;
    }
    if (s.CardReady != 1)
        return;
    if (s.FirstActivation == 0) {
        s.FirstActivation = 1;
        return;
    }
    const std::string tag = ui::form::tagOf(c);
    const int i = ui::controlOf(c).index;
    if (tag == "Combo1") {
        e.SelectorClickArmed = true;
        e.SelectorIndex = i;
        pressNextFrom(c);
        return;
    }
    if (cards::EditorControl* ctl = comboControl(c))
        e.ApplyControlChange(*ctl);
    if (keyFlagOf(editor_, tag) == 1) {
        e.KeyComboListIndex = c->listIndex();
        e.KeyComboIndex = i;
    }
    static const char* tabbing[] = {"Department Item", "Clerk", "Function Item", "Cashier"};
    // Element 0 of the array is the template, so index 4 is the fourth item.
    if (i == 4)
        for (const char* card : tabbing)
            if (globals().CurrentCardName == card) {
                // These cards move on from their fourth item as a Tab would.
                if (QWidget* next = c->nextInFocusChain())
                    next->setFocus(Qt::TabFocusReason);
                break;
            }
}

// "Combo1" reacts only to "+" (43), "-" (45) and Enter (13), and Enter there presses Next. Enter
// with nothing selected does nothing in any list. These early returns hand the key back unchanged;
// otherwise it comes back as 0, whatever FilterPscKey made of it.
void CardEntries::dlKeyPress(ui::VbCombo* c, int& key)
{
    auto& e = editor_;
    const std::string tag = ui::form::tagOf(c);
    const bool selector = tag == "Combo1";
    if (selector && key != 43 && key != 13 && key != 45)
        return;
    if (key == 13 && c->listIndex() == -1)
        return;
    if (key == 13 && selector) {
        e.SelectorIndex = ui::controlOf(c).index;
        pressNextFrom(c);
        return;
    }
    if (cards::EditorControl* ctl = comboControl(c))
        e.FilterPscKey(*ctl, key);
    if (keyFlagOf(editor_, tag) == 1)
        e.KeyComboListIndex = c->listIndex();
    key = 0;
}

// Two cases take the selection back, and both return before entryLeft_, so a function key put
// aside meanwhile is cleared instead of pressed. Only a leave that passes both checks reaches the
// end.
void CardEntries::dlLostFocus(ui::VbCombo* c)
{
    auto& e = editor_;
    setBackground(c, QColor(255, 255, 255));
    const std::string tag = ui::form::tagOf(c);
    LostComboField = tag.empty() ? -1 : editor_.FindFieldIndex(tag);
    const std::int32_t f = LostComboField;
    if (f >= 0 && f < static_cast<std::int32_t>(editor_.card().FieldTable.size())) {
        // A text that cannot be formatted is compared as an empty string.
        const std::string s = editor_.formatForStore(ui::toCp1252(c->text()), f).value_or(std::string());
        const std::int32_t changed = cards::IsComboChanged(editor_.card(), s, f);
        const std::int32_t off = cards::IsControllingFieldOff(editor_.card(), f);
        if (changed == 1 && off == 0) {
            ui::msgBox("Can't change data", ui::vbOKOnly, GetMesText("Window Title", "Title"));
            const auto& fd = editor_.card().FieldTable[static_cast<std::size_t>(f)];
            // Disarmed so that a click raised by resetting the list is swallowed in dlClick and
            // does not apply the value as a new change. It is armed again below because the reset
            // may raise no click, and the user's next one would be lost.
            e.SelectorClickArmed = false;
            if (fd.TypeCode == "B") {
                c->setListIndex(FindOptionIndex(editor_.card(), fd.FirstOption, fd.OptionTotal,
                                                cards::GetFieldIntValue(editor_.card(), f)));
            } else if (cards::EditorControl* ctl = comboControl(c)) {
                // Not an option list: the stored value is shown again.
                e.SelectComboValue(*ctl, f);
            }
            e.SelectorClickArmed = true;
            e.PendingShortcutKey = 0;
            return;
        }
    }
    // If the list gained the focus at index 2 and is left at 5, it goes back to 2, disarmed
    // meanwhile for the same reason as above.
    if (tag == "Combo1" && c->listIndex() != e.SelectorListIndex) {
        // A change that did not press Next is taken back.
        e.SelectorClickArmed = false;
        c->setListIndex(e.SelectorListIndex);
        e.SelectorClickArmed = true;
        e.PendingShortcutKey = 0;
        return;
    }
    enableTextEditItems(false, false);
    entryLeft_();
}

}  // namespace cards
