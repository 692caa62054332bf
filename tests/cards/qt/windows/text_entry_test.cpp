// Typing into the card's text boxes: the key filter by field type, Enter and
// leaving checks, Esc, the length limit, and F2 after the leave check.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include "card_fixture.h"
#include "clipboard/qt_clipboard.h"
#include "cards/card_window.h"
#include "kavora/cardlist.h"
#include "kavora/carddata.h"
#include "kavora/mssage.h"
#include "msgbox/msgbox.h"
#include "plat/ini.h"

namespace {

using namespace cardtest;

// Record 2 ends at 1230 and is the one edited to 1330 in the F2 test; records 1 and 3 are there to
// show that a save leaves its neighbours alone.
const char* kTimes = "0800,1200\r\n0830,1230\r\n0900,1300\r\n";

ui::VbTextBox* box(cards::CardWindow* w, const QString& tag) { return tagged<ui::VbTextBox>(w, tag); }

// A card of every checked type: P, PS, PD2, H and X.
void typesCard(AppFixture& f)
{
    // The section is appended to the shipped file, so the program's own sections stay in place.
    // The last two numbers of a line are the limits, held without a decimal point: Rate is PD2
    // with 0 and 9999, which the refusal message gives as 0.00 to 99.99.
    f.write("Ctrldata1.ini", AppFixture::readSource("data/Ctrldata1.ini") +
                                 "\r\n[Types]\r\nReadWrite=0\r\nnum=6\r\nkey1=No.,typedata,1,0,P,2,1,99\r\n"
                                 "key2=Count,typedata,2,0,P,4,0,9999\r\nkey3=Delta,typedata,3,0,PS,4,-999,999\r\n"
                                 "key4=Rate,typedata,4,0,PD2,6,0,9999\r\nkey5=Mask,typedata,5,0,H,2,0,255\r\n"
                                 "key6=Name,typedata,6,0,X,8,0,0\r\n");
    // The names here must match those of the section above, and they are also the tags by which
    // the tests look up the boxes.
    f.write("DispPgm1.ini",
            AppFixture::readSource("data/DispPgm1.ini") +
                "\r\n[Types]\r\nnum=7\r\nkey1=Types,0,0,Title,1,1,0,0,20\r\nkey2=No.,1,1,DropDownList,2,2,0,0,4\r\n"
                "key3=Count,0,1,TextNum,2,3,0,0,6\r\nkey4=Delta,0,1,TextNum,2,4,0,0,6\r\n"
                "key5=Rate,0,1,TextNum,2,5,0,0,8\r\nkey6=Mask,0,1,TextNum,2,6,0,0,4\r\n"
                "key7=Name,0,1,Text,2,7,0,0,10\r\n");
    // One record with a value for each of the six keys, in key order. Rate's 000150 stands for
    // 1.50, as PD2 keeps two decimals without a point, and Mask's 0F is 15.
    f.write("DATA/typedata.lnk", "01,0012,-005,000150,0F,\"41422020\"\r\n");
    // Has to follow both writes and precede open(): the program has already started, and ini text
    // cached by then would lack the new sections.
    plat::ini::clearCache();
}

}  // namespace

// Each case starts a program of its own, writes its data files and only then opens the card. A
// message box is answered from a script, so the answer is queued before the action that raises the
// box, and the number of boxes shown is part of what is checked.
class TextEntryTest : public QObject {
    Q_OBJECT
private slots:
    void keysByType()
    {
        AppFixture f;
        QVERIFY(!f.start());
        typesCard(f);
        open("Types");
        auto* w = shown();
        QVERIFY(w);
        // Count drops the letter, Delta keeps the sign but drops the point, Rate keeps the point,
        // and Name takes everything. The focus is still in the box when the text is compared, so
        // Rate reads 1.5 and not yet 1.50.
        struct Case {
            const char* tag;
            const char* typed;
            const char* shown;
        } cases[] = {{"Count", "1a2", "12"}, {"Delta", "-5.", "-5"}, {"Rate", "1.5", "1.5"}, {"Name", "a.-Z", "a.-Z"}};
        for (const auto& k : cases) {
            auto* b = box(w, k.tag);
            QVERIFY2(b, k.tag);
            enter(b);
            // With everything selected the first key replaces the record's value; otherwise the
            // digits would be added to the 0012 that is already there.
            b->selectAll();
            QTest::keyClicks(b, k.typed);
            QCOMPARE(b->text(), QString(k.shown));
        }
    }

    // The steps share one card and one list of boxes, so their order counts: box 0 belongs to
    // Rate, box 1 to Mask, and the valid or emptied values in between must add none.
    void leaveChecks()
    {
        AppFixture f;
        QVERIFY(!f.start());
        typesCard(f);
        open("Types");
        auto* w = shown();
        auto* rate = box(w, "Rate");
        auto* mask = box(w, "Mask");
        auto* count = box(w, "Count");

        // PD2 with three decimals: refused, naming what it takes; the focus back, the text kept.
        enter(rate);
        // setText sends no key events, so the text gets past the key filter and it is the leave
        // check that has to catch the third decimal.
        rate->setText("1.234");
        f.boxes->answer(ui::vbOK);
        enter(count);
        // The focus is put back only after the move to Count has been dealt with, so pending
        // events must run before the focus is compared.
        settle();
        QCOMPARE(f.boxes->boxes().size(), std::size_t(1));
        QCOMPARE(f.box(0).text,
                 std::string("The value is not accepted. Type a number from 0.00 to 99.99, at most 2 decimals."));
        QCOMPARE(f.box(0).caption, kavora::GetMessageText(1, 21));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rate));
        QCOMPARE(rate->text(), QString("1.234"));

        // A valid value is put in its normal form.
        rate->setText("5");
        // No answer is queued here, since 5 lies within 0.00 to 99.99 and is simply rewritten with
        // its two decimals.
        enter(count);
        settle();
        QCOMPARE(rate->text(), QString("5.00"));

        // H emptied: not a number.
        enter(mask);
        mask->setText("");
        f.boxes->answer(ui::vbOK);
        enter(count);
        settle();
        QCOMPARE(f.boxes->boxes().size(), std::size_t(2));
        QCOMPARE(f.box(1).text, std::string("The value is not a number. Type a number from 0 to 255."));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(mask));
        // Mask needs a valid value again before the focus moves on; left empty, it would raise a
        // third box and upset the count checked at the end.
        mask->setText("15");

        // P emptied: 0, no box.
        enter(count);
        // Unlike Mask, an emptied P field becomes 0, which is inside Count's range of 0 to 9999,
        // so it is taken without a message.
        count->setText("");
        enter(rate);
        settle();
        QCOMPARE(count->text(), QString("0"));
        QCOMPARE(f.boxes->boxes().size(), std::size_t(2));
    }

    void lengthAndEscape()
    {
        AppFixture f;
        QVERIFY(!f.start());
        typesCard(f);
        open("Types");
        auto* w = shown();
        ui::resetBeepCount();
        auto* name = box(w, "Name");
        enter(name);
        // The limit is set on the box itself, below the field's own width of 8, so that four
        // characters fill it.
        name->setVbMaxLength(4);
        name->setText("1234");
        name->setCursorPosition(4);
        QTest::keyClick(name, Qt::Key_5);
        QCOMPARE(name->text(), QString("1234"));
        QCOMPARE(ui::beepCount(), 1);
        // A full box still takes a key when the selection makes room: the four selected characters
        // go out and one comes in, without a second beep.
        name->selectAll();
        QTest::keyClick(name, Qt::Key_5);
        QCOMPARE(name->text(), QString("5"));
        // Esc in a text item takes the last edit back.
        QTest::keyClick(name, Qt::Key_Escape);
        // The last edit was the 5 replacing the selected 1234, so taking it back restores all four
        // characters at once.
        QCOMPARE(name->text(), QString("1234"));

        // Esc in a number item swaps the text it had on entry with the typed one.
        auto* count = box(w, "Count");
        // Set before the box is entered, so that 45 and not the record's value is the text Esc
        // goes back to.
        count->setText("45");
        enter(count);
        count->selectAll();
        QTest::keyClicks(count, "123");
        QTest::keyClick(count, Qt::Key_Escape);
        QCOMPARE(count->text(), QString("45"));
        QCOMPARE(count->selectedText(), QString("45"));
        // The first Esc kept the typed 123 aside when it brought back 45, so a second one swaps
        // them again instead of doing nothing.
        QTest::keyClick(count, Qt::Key_Escape);
        QCOMPARE(count->text(), QString("123"));
    }

    // The record files hold code page 1252: a typed character the code page
    // lacks is refused with a beep, a pasted text loses such characters.
    void onlyCodePageCharacters()
    {
        AppFixture f;
        QVERIFY(!f.start());
        typesCard(f);
        open("Types");
        auto* w = shown();
        // Connects the program to the system clipboard for this test only. A failed QCOMPARE
        // returns from the function at once, so the reset sits in a destructor, which still runs
        // then; its body clears the service before the member clip is destroyed.
        struct SystemClipboard {
            SystemClipboard() { ui::setClipboardService(&clip); }
            ~SystemClipboard() { ui::setClipboardService(nullptr); }
            ui::QtClipboard clip;
        } system;
        ui::resetBeepCount();
        auto* name = box(w, "Name");
        enter(name);
        name->setText("");
        // The second character is Cyrillic and missing from code page 1252; the third is the euro
        // sign, which the code page has although it lies far above 255 in Unicode. Hence one beep
        // and three characters kept.
        for (const char16_t ch : {u'a', u'\u0416', u'\u20ac', u'b'}) {
            const QString t(QChar{ch});
            // The event is built by hand so that it carries the character as its text, whatever
            // key code goes with it.
            QKeyEvent press(QEvent::KeyPress, QChar(ch).toUpper().unicode(), Qt::NoModifier, t);
            QApplication::sendEvent(name, &press);
        }
        QCOMPARE(name->text(), QString::fromUtf8("a\u20acb"));
        QCOMPARE(ui::beepCount(), 1);

        // The Edit menu's Paste and the box's own Ctrl+V.
        QGuiApplication::clipboard()->setText(QString::fromUtf8("x\u0416y\U0001F600z"));
        name->selectAll();
        // No menu is really opened, so the signal is emitted by hand to have the entries enabled
        // or disabled before Paste is looked at.
        emit w->menu("menuEditItem")->aboutToShow();
        QVERIFY(w->menuEntry("menuEditPast")->isEnabled());
        w->menuEntry("menuEditPast")->trigger();
        QCOMPARE(name->text(), QString("xyz"));
        name->setText("");
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(name->text(), QString("xyz"));
        // The cursor stands after the three characters kept, not where the six units of the
        // clipboard text would have put it.
        QCOMPARE(name->cursorPosition(), 3);
        // Still the one beep from typing: neither paste adds one for the characters it drops.
        QCOMPARE(ui::beepCount(), 1);
    }

    // A double click in a number box selects the whole number.
    void numberBoxDoubleClick()
    {
        AppFixture f;
        QVERIFY(!f.start());
        typesCard(f);
        open("Types");
        auto* delta = box(shown(), "Delta");
        QCOMPARE(delta->text(), QString("-005"));
        enter(delta);
        delta->setCursorPosition(0);
        // The click lands near the right edge, away from the cursor at 0. The minus sign must be
        // selected along with the digits, so that typing replaces the whole value.
        QTest::mouseDClick(delta, Qt::LeftButton, Qt::NoModifier, QPoint(delta->width() - 6, delta->height() / 2));
        QCOMPARE(delta->selectedText(), QString("-005"));
    }

    void enterChecksAtOnce()
    {
        AppFixture f;
        QVERIFY(!f.start());
        typesCard(f);
        open("Types");
        auto* w = shown();
        auto* count = box(w, "Count");
        enter(count);
        count->setText("");
        // Enter runs the leave check without moving the focus. The result is left selected, so the
        // next key typed replaces the 0.
        QTest::keyClick(count, Qt::Key_Return);
        QCOMPARE(count->text(), QString("0"));
        QCOMPARE(count->selectedText(), QString("0"));
        QVERIFY(f.boxes->boxes().empty());
    }

    void menusCheckTheFocusedBox()
    {
        AppFixture f;
        QVERIFY(!f.start());
        typesCard(f);
        open("Types");
        auto* w = shown();
        auto* rate = box(w, "Rate");
        enter(rate);
        rate->setText("1.234");
        // Help: the check's message, the focus stays; Edit: the same and no item changes.
        f.boxes->answer(ui::vbOK);
        emit w->menu("menuHelpItem")->aboutToShow();
        QCOMPARE(f.boxes->boxes().size(), std::size_t(1));
        QCOMPARE(f.box(0).text,
                 std::string("The value is not accepted. Type a number from 0.00 to 99.99, at most 2 decimals."));
        QCOMPARE(f.box(0).caption, kavora::GetMessageText(1, 21));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rate));
        QAction* cut = w->menuEntry("menuEditCut");
        // Enabled beforehand so that a change would show: if the Edit menu went on to update its
        // entries after the refusal, Cut could end up disabled.
        cut->setEnabled(true);
        // The text is still 1.234, so the second menu checks it afresh and needs an answer of its
        // own.
        f.boxes->answer(ui::vbOK);
        emit w->menu("menuEditItem")->aboutToShow();
        QCOMPARE(f.boxes->boxes().size(), std::size_t(2));
        QVERIFY(cut->isEnabled());
    }

    void functionKeyAfterTheLeaveCheck()
    {
        // 1330 is a valid end time, while 2400 has an hour above 23, so the same key must save in
        // one case and be dropped in the other.
        struct Case {
            const char* end;
            bool saved;
        } cases[] = {{"1330", true}, {"2400", false}};
        for (const auto& k : cases) {
            AppFixture f;
            QVERIFY(!f.start());
            f.write("DATA/mtimtbl.lnk", kTimes);
            open("Time_Preset", 2);
            auto* w = shown();
            auto* end = box(w, "End");
            enter(end);
            end->selectAll();
            QTest::keyClicks(end, k.end);
            if (!k.saved)
                f.boxes->answer(ui::vbOK);
            // F2 as the window's key preview hands it on.
            w->ShortCutKeyDown(end, 113, true);
            // The key is only noted at first and acted on once pending events have run, so the
            // leave check gets its say before anything is saved.
            QCOMPARE(w->editor().PendingShortcutKey, 113);
            settle();
            if (k.saved) {
                // The whole file is compared: 1230 in the second record has become 1330 and no
                // other byte differs. With the save done, the start form is showing again.
                QCOMPARE(f.read("DATA/mtimtbl.lnk"), std::string("0800,1200\r\n0830,1330\r\n0900,1300\r\n"));
                QVERIFY(f.boxes->boxes().empty());
                QVERIFY(AppFixture::shown(kavora::forms().StartForm));
            } else {
                QCOMPARE(f.read("DATA/mtimtbl.lnk"), std::string(kTimes));
                QCOMPARE(f.boxes->boxes().size(), std::size_t(1));
                QCOMPARE(f.box(0).text,
                         std::string("The value is not accepted. Type a time from 0000 to 2359 (minutes 00-59)."));
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(end));
                // The refusal also forgets the key; left pending, F2 could still take effect after
                // the user had corrected the time.
                QCOMPARE(w->editor().PendingShortcutKey, 0);
            }
        }
    }

    // Start and End are times of day: a minute above 59 is refused like a
    // value out of range, with the focus kept; a real time is taken.
    void timesOfDay()
    {
        // 75 and 60 are minutes out of range under valid hours, and 59 and 2359 are the highest
        // accepted. A lone 0 shows that fewer than four digits will do.
        struct Case {
            const char* tag;
            const char* typed;
            bool taken;
        } cases[] = {{"Start", "0875", false},
                     {"Start", "0859", true},
                     {"End", "1260", false},
                     {"End", "2359", true},
                     {"Start", "0", true}};
        for (const auto& k : cases) {
            // A new fixture for each case puts the record back to its first state and starts the
            // count of boxes from zero.
            AppFixture f;
            QVERIFY(!f.start());
            f.write("DATA/mtimtbl.lnk", kTimes);
            open("Time_Preset", 1);
            auto* w = shown();
            // This local hides the helper of the same name for the rest of the loop, which is why
            // the other box is fetched through tagged() too.
            auto* box = tagged<ui::VbTextBox>(w, k.tag);
            QVERIFY(box);
            auto* other = tagged<ui::VbTextBox>(w, QString::fromLatin1(k.tag) == "Start" ? "End" : "Start");
            enter(box);
            box->selectAll();
            QTest::keyClicks(box, k.typed);
            if (!k.taken)
                f.boxes->answer(ui::vbOK);
            enter(other);
            settle();
            if (k.taken) {
                QVERIFY2(f.boxes->boxes().empty(), k.typed);
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(other));
            } else {
                QCOMPARE(f.boxes->boxes().size(), std::size_t(1));
                QCOMPARE(f.box(0).text,
                         std::string("The value is not accepted. Type a time from 0000 to 2359 (minutes 00-59)."));
                QCOMPARE(f.box(0).caption, kavora::GetMessageText(1, 21));
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));
                QCOMPARE(box->text(), QString(k.typed));
            }
        }
    }

    // A name is shown without the blanks that pad it to its width: a click
    // at its end and typing extends it, Ctrl+A selects just the name, and
    // the record is stored padded as before.
    void nameShownWithoutPadding()
    {
        AppFixture f;
        QVERIFY(!f.start());
        std::string rec = AppFixture::readSource("tests/fixtures/records/pludata.lnk");
        // Keeps the first record together with its line end, so that the file can be compared as
        // one string.
        rec = rec.substr(0, rec.find("\r\n") + 2);
        const std::string name = "\"504C55303030310000000000\"";
        const auto at = rec.find(name);
        // Must hold before withName is used, as replace() throws when given npos as its position.
        QVERIFY(at != std::string::npos);
        // Works on a copy, so rec and at stay valid for each later call. The names passed in have
        // the same 24 hex digits as the one replaced, so the length of the record does not change.
        auto withName = [&](const char* hex) { return std::string(rec).replace(at, name.size(), hex); };
        const std::string tea = withName("\"544541202020202020202020\"");
        f.write("DATA/pludata.lnk", tea);
        auto* w = open("PLU Item", 1);
        QVERIFY(w);
        auto* text = tagged<ui::VbTextBox>(w, "Text");
        QVERIFY(text);
        QCOMPARE(text->text(), QString("TEA"));

        // Applying the unchanged card leaves the record as it was.
        QTest::mouseClick(qobject_cast<QPushButton*>(w->widgetNamed("Command1")), Qt::LeftButton);
        settle();
        // The box held three characters, yet the file has all twelve again: storing puts back the
        // nine blanks that were left out on display.
        QCOMPARE(f.read("DATA/pludata.lnk"), tea);
        QVERIFY(f.boxes->boxes().empty());

        enter(text);
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() - 4, text->height() / 2));
        // Position 3 is right behind the last letter; had the padding been in the box, a click
        // this far right could have landed among the blanks.
        QCOMPARE(text->cursorPosition(), 3);
        QTest::keyClicks(text, "M");
        QCOMPARE(text->text(), QString("TEAM"));
        QTest::mouseClick(qobject_cast<QPushButton*>(w->widgetNamed("Command1")), Qt::LeftButton);
        settle();
        // Four letters now need only eight blanks, so the field is still twelve characters wide.
        QCOMPARE(f.read("DATA/pludata.lnk"), withName("\"5445414D2020202020202020\""));

        enter(text);
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(text->selectedText(), QString("TEAM"));
        QTest::keyClicks(text, "X");
        QCOMPARE(text->text(), QString("X"));
        QTest::mouseClick(qobject_cast<QPushButton*>(w->widgetNamed("Command1")), Qt::LeftButton);
        settle();
        QCOMPARE(f.read("DATA/pludata.lnk"), withName("\"582020202020202020202020\""));
        QVERIFY(f.boxes->boxes().empty());
    }
};

// Supplies main() with a QApplication. The moc output has to be included after it because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TextEntryTest)
#include "text_entry_test.moc"
