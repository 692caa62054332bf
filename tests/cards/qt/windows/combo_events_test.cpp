// The card's list controls: the "Combo1" list presses Next, arrows in a
// drop-down combo do not apply, letters in a drop-down list are swallowed,
// the Add/Erase switch, and locked fields taken back on leave.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "card_fixture.h"
#include "clipboard/clipboard.h"
#include "cards/card_window.h"
#include "kavora/cardlist.h"
#include "kavora/carddata.h"
#include "kavora/mssage.h"
#include "msgbox/msgbox.h"
#include "plat/ini.h"

namespace {

using namespace cardtest;

// Three records of start and end time, one per CRLF line. The line's place is its preset number,
// so 0830,1230 is preset 2. The boxes show a time without its leading zero: 0900 appears as 900.
const char* kTimes = "0800,1200\r\n0830,1230\r\n0900,1300\r\n";

}  // namespace

// Drives list controls on real card windows. Each slot builds its own AppFixture, puts data and
// card layouts in place, opens a card and acts through focus, keys and menu entries. The results
// are read from the widgets, from kavora's global state and from the message boxes that the
// fixture records. That state is shared by the whole program, so files must be in place before
// open(), and settle() has to run pending events before a result is compared.
class ComboEventsTest : public QObject {
    Q_OBJECT
private slots:
    void selectorListPressesNext()
    {
        AppFixture f;
        QVERIFY(!f.start());
        f.write("DATA/mtimtbl.lnk", kTimes);
        // The new section starts with a line break, so its header stands on a line of its own
        // however the shipped file ends. num is the count of the keyN lines and has to grow with
        // them.
        f.write("DispPgm1.ini", AppFixture::readSource("data/DispPgm1.ini") +
                                    "\r\n[Time_Preset Sel]\r\nnum=3\r\nkey1=Time_Preset,0,0,Title,1,1,0,0,20\r\n"
                                    "key2=Combo1,0,0,DropDownList,1,2,0,0,10\r\nkey3=Start,0,1,TextNum,2,3,0,0,6\r\n");
        // start() may already have read the ini file. Without this the card could be opened from
        // the old text, which has no such section.
        plat::ini::clearCache();
        open("Time_Preset Sel");
        auto* w = shown();
        QVERIFY(w);
        auto* sel = tagged<ui::VbCombo>(w, "Combo1");
        QVERIFY(sel);
        // The card list as the home card's lists fill it.
        kavora::appState().CardReady = 0;
        sel->addItemAt("Department List");
        sel->setListIndex(0);
        // The list was filled and its first entry chosen with CardReady at 0. It is 1 again before
        // the Enter key, the one action under test.
        kavora::appState().CardReady = 1;
        const int element = ui::controlOf(sel).index;
        // The fixture card is in no card list: Next has nowhere to go, but it is pressed.
        auto* next = qobject_cast<QPushButton*>(w->widgetNamed("Command4"));
        // A disabled QPushButton ignores click(), and the count below would then stay 0 even
        // though the list had tried to press it.
        next->setEnabled(true);
        QSignalSpy pressed(next, &QPushButton::clicked);
        enter(sel);
        QTest::keyClick(sel, Qt::Key_Return);
        settle();
        // Enter leaves two marks for the step that follows: the list's own index in the editor and
        // its name in the button's Tag.
        QCOMPARE(w->editor().SelectorIndex, element);
        QCOMPARE(w->widgetNamed("Command4")->property("Tag").toString(), QString("Combo1"));
        QCOMPARE(pressed.count(), 1);
    }

    void arrowsInAComboDoNotApply()
    {
        AppFixture f;
        QVERIFY(!f.start());
        f.write("DATA/mtimtbl.lnk", kTimes);
        // The same presets, with the number in a DropDownCombo in place of a list. Start and End
        // are on the card to show which record is loaded.
        f.write("DispPgm1.ini", AppFixture::readSource("data/DispPgm1.ini") +
                                    "\r\n[Time_Preset Edit]\r\nnum=4\r\nkey1=Time_Preset,0,0,Title,1,1,0,0,20\r\n"
                                    "key2=Preset No.,1,1,DropDownCombo,2,2,0,0,4\r\n"
                                    "key3=Start,0,1,TextNum,2,3,0,0,6\r\nkey4=End,0,1,TextNum,2,4,0,0,6\r\n");
        plat::ini::clearCache();
        open("Time_Preset Edit");
        auto* w = shown();
        auto* key = tagged<ui::VbCombo>(w, "Preset No.");
        QVERIFY(key);
        QCOMPARE(key->listCount(), 3);
        QCOMPARE(key->text(), QString("1"));
        enter(key);
        // Down moves the combo's text to 2 and nothing more. Record 1 stays current and Start
        // stays at 800; had the key applied, Start would show 830.
        QTest::keyClick(key, Qt::Key_Down);
        settle();
        QCOMPARE(key->text(), QString("2"));
        QCOMPARE(kavora::cardData().CurrentRecordIndex, 1);
        QCOMPARE(tagged<ui::VbTextBox>(w, "Start")->text(), QString("800"));
        // A click applies.
        key->setListIndex(2);
        settle();
        QCOMPARE(kavora::cardData().CurrentRecordIndex, 3);
        QCOMPARE(tagged<ui::VbTextBox>(w, "Start")->text(), QString("900"));
        QVERIFY(f.boxes->boxes().empty());
    }

    // Cut, Copy and Paste of the Edit menu act on the selected text of a
    // drop-down combo, as they do on a text box.
    void editMenuOnADropDownCombo()
    {
        AppFixture f;
        // The menu entries work on this clipboard without being handed it, so it has to outlive
        // their use.
        ui::MemoryClipboard clip;
        QVERIFY(!f.start());
        f.copyRecords("pludata.lnk", "DATA/pludata.lnk");
        open("PLU Item");
        auto* w = shown();
        QVERIFY(w);
        auto* code = tagged<ui::VbCombo>(w, "PLU Code");
        QVERIFY(code && code->isEditable());
        const QString plu = code->text();
        QVERIFY(!plu.isEmpty());
        // A known text goes in first, so that Copy is seen to replace it.
        clip.setText("abc");
        enter(code);
        // The keys go to the combo's inner line edit, which holds the cursor and the selection.
        // Home, then Shift+End, selects the whole code.
        QTest::keyClick(code->lineEdit(), Qt::Key_Home);
        QTest::keyClick(code->lineEdit(), Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(code->lineEdit()->selectedText(), plu);
        // The menu as the user opens it, then one of its entries.
        auto use = [&](const char* entry) {
            // The entries get their enabled state when the menu is about to show. Triggering one
            // without this signal would act on the state of an earlier opening.
            emit w->menu("menuEditItem")->aboutToShow();
            QAction* a = w->menuEntry(entry);
            // trigger() does nothing on a disabled action. Returning false makes the test fail
            // here and not at a later comparison.
            if (!a->isEnabled())
                return false;
            a->trigger();
            settle();
            return true;
        };
        QVERIFY(use("menuEditCopy"));
        QCOMPARE(clip.text(), plu.toStdString());
        QCOMPARE(code->text(), plu);
        // Cut uses the selection made before Copy, which has to survive it. The box is then empty,
        // so Paste gives back exactly the old code.
        QVERIFY(use("menuEditCut"));
        QCOMPARE(code->text(), QString());
        QCOMPARE(clip.text(), plu.toStdString());
        QVERIFY(use("menuEditPast"));
        QCOMPARE(code->text(), plu);
        QCOMPARE(clip.text(), plu.toStdString());
        QVERIFY(f.boxes->boxes().empty());
    }

    void lettersInAListAreSwallowed()
    {
        AppFixture f;
        QVERIFY(!f.start());
        f.write("DATA/mtimtbl.lnk", kTimes);
        open("Time_Preset", 2);
        auto* w = shown();
        auto* key = tagged<ui::VbCombo>(w, "Preset No.");
        QVERIFY(key);
        enter(key);
        // A plain QComboBox would search its entries for the typed character and jump to 3. Here
        // the list keeps position 1, which is record 2, the one the card was opened on.
        QTest::keyClick(key, Qt::Key_3);
        QTest::keyClick(key, Qt::Key_A);
        settle();
        QCOMPARE(key->listIndex(), 1);
        QCOMPARE(kavora::cardData().CurrentRecordIndex, 2);
        // The list has the focus colour while focused.
        QCOMPARE(key->palette().color(QPalette::Base), QColor(0, 255, 255));
    }

    void addEraseSwitch()
    {
        // Three spellings switch it on. The oN case shows that the comparison does not simply
        // ignore case, and 1 does not count as on.
        struct Case {
            const char* value;
            int on;
        } cases[] = {{"On", 1}, {"ON", 1}, {"on", 1}, {"oN", 0}, {"1", 0}};
        for (const auto& k : cases) {
            AppFixture f;
            QVERIFY(!f.start());
            f.write("DATA/mtimtbl.lnk", kTimes);
            std::string disp = AppFixture::readSource("data/DispPgm1.ini");
            const std::string head = "[Time_Preset]\r\n";
            // Directly below the header, so that the key belongs to this section and not to the
            // one after it.
            disp.insert(disp.find(head) + head.size(), std::string("Add/Erase=") + k.value + "\r\n");
            f.write("DispPgm1.ini", disp);
            plat::ini::clearCache();
            open("Time_Preset");
            QCOMPARE(shown()->entries().ReadAddEraseSwitch(), k.on);
        }
    }

    // Fields locked by A = 1: a number box and an option list changed and left
    // get "Can't change data" and show the stored value again; Apply stores nothing.
    void lockedFieldsAreTakenBack()
    {
        AppFixture f;
        QVERIFY(!f.start());
        // B and Mode name A in their fifth place, which ties their lock to it; No. and A leave
        // that place empty. The third place is the field's position in the record.
        f.write("Ctrldata1.ini", AppFixture::readSource("data/Ctrldata1.ini") +
                                     "\r\n[Locks]\r\nReadWrite=0\r\nFiscal=ON\r\nnum=4\r\n"
                                     "key1=No.,lockdata,1,0,,P,2,1,99\r\nkey2=A,lockdata,2,0,,P,1,0,9\r\n"
                                     "key3=B,lockdata,3,0,A,P,4,0,9999\r\nkey4=Mode,lockdata,4,0,A,B,1,0,1\r\n");
        f.write("DispPgm1.ini", AppFixture::readSource("data/DispPgm1.ini") +
                                    "\r\n[Locks]\r\nnum=5\r\nkey1=Locks,0,0,Title,1,1,0,0,20\r\n"
                                    "key2=No.,1,1,DropDownList,2,2,0,0,4\r\nkey3=A,0,1,TextNum,2,3,0,0,4\r\n"
                                    "key4=B,0,1,TextNum,2,4,0,0,6\r\nkey5=Mode,0,1,DropDownList,2,5,0,0,8\r\n");
        // Gives field 4, Mode, its words: a stored 0 reads Off and a 1 reads On.
        f.write("BitTbl.ini", AppFixture::readSource("data/BitTbl.ini") +
                                  "\r\n[lockdata]\r\nnum=2\r\nkey1=4,0,Off\r\nkey2=4,1,On\r\n");
        // No. 01, A 1, B 0012, Mode 0. A at 1 locks the other two, which show 12 and Off.
        const std::string stored = "01,1,0012,0\r\n";
        f.write("DATA/lockdata.lnk", stored);
        plat::ini::clearCache();
        open("Locks");
        auto* w = shown();
        QVERIFY(w);
        auto* a = tagged<ui::VbTextBox>(w, "A");
        auto* b = tagged<ui::VbTextBox>(w, "B");
        auto* mode = tagged<ui::VbCombo>(w, "Mode");
        QVERIFY(a && b && mode);
        QCOMPARE(b->text(), QString("12"));
        QCOMPARE(mode->text(), QString("Off"));

        enter(b);
        b->selectAll();
        QTest::keyClicks(b, "13");
        // The answer is queued before the focus moves, because leaving the field brings up the
        // box.
        f.boxes->answer(ui::vbOK);
        enter(a);
        settle();
        QCOMPARE(f.boxes->boxes().size(), std::size_t(1));
        QCOMPARE(f.box(0).text, std::string("Can't change data"));
        QCOMPARE(f.box(0).caption, kavora::GetMesText("Window Title", "Title"));
        QCOMPARE(b->text(), QString("12"));

        enter(mode);
        // The list does change on screen while it has the focus. The lock is enforced on leaving,
        // when On goes back to Off.
        QTest::keyClick(mode, Qt::Key_Down);
        settle();
        QCOMPARE(mode->text(), QString("On"));
        f.boxes->answer(ui::vbOK);
        enter(a);
        settle();
        // The recorded boxes add up over the test, so the second refusal is box 1.
        QCOMPARE(f.boxes->boxes().size(), std::size_t(2));
        QCOMPARE(f.box(1).text, std::string("Can't change data"));
        QCOMPARE(f.box(1).caption, kavora::GetMesText("Window Title", "Title"));
        QCOMPARE(mode->text(), QString("Off"));
        QCOMPARE(mode->listIndex(), 0);

        // Both fields already show their stored values again, and the file must come out of Apply
        // byte for byte the same.
        w->applyClick();
        settle();
        QCOMPARE(f.read("DATA/lockdata.lnk"), stored);
    }
};

// Supplies main() with a QApplication and runs the private slots in turn. The moc file is included
// below because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(ComboEventsTest)
#include "combo_events_test.moc"
