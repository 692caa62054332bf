// The card window's check of the focused text box before a menu opens, the
// Edit menu's item states on single-record cards and the Character Pad.
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "card_fixture.h"
#include "clipboard/clipboard.h"
#include "cards/card_window.h"
#include "kavora/cardlist.h"
#include "kavora/carddata.h"
#include "kavora/mssage.h"
#include "twips/twips.h"

namespace {

using namespace cardtest;

// Preset 2, the one opened below, runs from 0830 to 1230.
const char* kTimes = "0800,1200\r\n0830,1230\r\n0900,1300\r\n";

// The focus into a control, as a click gives it.
void focus(QWidget* w) { enter(w); }

}  // namespace

// Checks what the card window does when a menu is about to show: it tests the focused text box and
// sets the Edit menu's entries. The slots put the focus and text in place, emit aboutToShow
// themselves and read the boxes and action states. Each has its own fixture, and the focus must be
// set first, since both the check and the entries depend on the focused control.
class EntryCheckTest : public QObject {
    Q_OBJECT
private slots:
    void focusedEntryCheck()
    {
        AppFixture f;
        QVERIFY(!f.start());
        f.write("DATA/mtimtbl.lnk", kTimes);
        open("Time_Preset", 2);
        auto* w = shown();
        QVERIFY(w);
        auto* end = qobject_cast<ui::VbTextBox*>(tagged(w, "End"));
        QVERIFY(end);
        focus(end);
        end->setTextCp1252("12x4");
        // Queued beforehand, because the box comes up while aboutToShow is still being handled;
        // the count is compared before any settle().
        f.boxes->answer(ui::vbOK);
        // Help has nothing to do with the entry, which shows that the check is not tied to the
        // Edit menu.
        emit w->menu("menuHelpItem")->aboutToShow();
        QCOMPARE(f.boxes->boxes().size(), std::size_t(1));
        QCOMPARE(f.box(0).text,
                 std::string("The value is not a number. Type a time from 0000 to 2359 (minutes 00-59)."));
        QCOMPARE(f.box(0).caption, kavora::GetMessageText(1, 21));
        settle();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(end));
        // 0 means refused. The bad text is still in the box, so asking again gives the same
        // result.
        QCOMPARE(w->entries().ValidateActiveTextBox(), 0);
        // The boxes so far belong to the refused entry. Emptied here, the record shows that the
        // two passing cases below bring none.
        f.boxes->clear();

        // A value of the field's form passes; a list passes unchecked.
        end->setTextCp1252("1300");
        QVERIFY(w->entries().ValidateActiveTextBox() != 0);
        focus(tagged(w, "Preset No."));
        QCOMPARE(w->entries().ValidateActiveTextBox(), -1);
        QVERIFY(f.boxes->boxes().empty());

        // A box whose Tag names no field cannot be checked.
        focus(end);
        // The check finds the field's rules through the Tag, so with an unknown name even the
        // valid 1300 gives 0.
        end->setProperty("Tag", QStringLiteral("Nowhere"));
        QCOMPARE(w->entries().ValidateActiveTextBox(), 0);
        end->setProperty("Tag", QStringLiteral("End"));
    }

    void editMenuOnItemCards()
    {
        AppFixture f;
        ui::MemoryClipboard clip;
        QVERIFY(!f.start());
        f.copyRecords("pludata.lnk", "DATA/pludata.lnk");
        open("PLU Item");
        auto* w = shown();
        QVERIFY(w);
        QAction* cut = w->menuEntry("menuEditCut");
        QAction* copy = w->menuEntry("menuEditCopy");
        QAction* paste = w->menuEntry("menuEditPast");
        QAction* pad = w->menuEntry("menuEditCharacter");
        auto* text = qobject_cast<ui::VbTextBox*>(tagged(w, "Text"));
        QVERIFY(text);
        focus(text);
        // Two selected characters give Cut and Copy something to act on, and the clipboard text
        // does the same for Paste.
        text->setSelection(0, 2);
        clip.setText("xy");
        emit w->menu("menuEditItem")->aboutToShow();
        QVERIFY(cut->isEnabled() && copy->isEnabled() && paste->isEnabled() && pad->isEnabled());

        auto* dept = qobject_cast<ui::VbTextBox*>(tagged(w, "Department"));
        QVERIFY(dept);
        focus(dept);
        // With no selection Cut and Copy go off, while Paste stays on because the clipboard still
        // holds xy. The Character Pad is not offered on this field at all.
        dept->deselect();
        emit w->menu("menuEditItem")->aboutToShow();
        QVERIFY(!cut->isEnabled() && !copy->isEnabled() && !pad->isEnabled());
        QVERIFY(paste->isEnabled());

        // The Character Pad on the text: the pad opens modally with the stored form.
        focus(text);
        kavora::CharacterPadWindow* padWin = kavora::forms().CodeInForm;
        bool modal = false;
        std::string padTag;
        // The pad is modal, so editCharacterPad() returns only once it closes. The timer is set
        // first and fires inside the pad's own event loop, where it notes the state and closes the
        // window; set afterwards, it would never be reached.
        QTimer::singleShot(0, [&] {
            modal = padWin->isVisible() && padWin->widget()->isModal();
            padTag = padWin->padTag();
            padWin->widget()->close();
        });
        w->menus().editCharacterPad();
        // Stays false if the timer ran before the pad was up, or not at all.
        QVERIFY(modal);
        QCOMPARE(padTag, std::string("PLU Item,Text"));
        QCOMPARE(kavora::appState().PadText.front(), '"');
    }

    void editMenuWithoutRecords()
    {
        AppFixture f;
        ui::MemoryClipboard clip;
        QVERIFY(!f.start());
        // An empty record file: the card still opens, but has no record to edit.
        f.write("DATA/pludata.lnk", "");
        open("PLU Item");
        auto* w = shown();
        auto* text = qobject_cast<ui::VbTextBox*>(tagged(w, "Text"));
        QVERIFY(text);
        focus(text);
        // Selected text and a filled clipboard would enable all three entries on a card with
        // records, so only the lack of records can turn them off.
        text->setTextCp1252("ab");
        text->selectAll();
        clip.setText("xy");
        emit w->menu("menuEditItem")->aboutToShow();
        QVERIFY(!w->menuEntry("menuEditCut")->isEnabled());
        QVERIFY(!w->menuEntry("menuEditCopy")->isEnabled());
        QVERIFY(!w->menuEntry("menuEditPast")->isEnabled());
    }
};

QTEST_MAIN(EntryCheckTest)
#include "entry_check_test.moc"
