// The character pad in a running kavora: loading the field's text, typing
// register characters, picture buttons, the views kept in step, no paste,
// the button rows and the control OK writes into.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "app_fixture.h"
#include "codeinform.h"
#include "flexgrid/flexgrid.h"
#include "kavora/codetable.h"
#include "msgbox/msgbox.h"
#include "nopaste/nopaste.h"
#include "plaintext/plaintext.h"
#include "twips/twips.h"
#include "vbtextbox/vbtextbox.h"

namespace {

using home::CodeInFormWindow;

// Builds the field text as the pad receives it. The blanks up to `width` tell the pad how many
// characters fit, so ABC with width 5 becomes 4142432020 in quotes. A text longer than `width` is
// cut by the resize.
std::string hexPad(const std::string& text, std::size_t width)
{
    std::string s = text;
    s.resize(width, ' ');
    return "\"" + kavora::TextToEcrHex(s) + "\"";
}

// Both casts are unchecked, so the form table must hold a CodeInFormWindow here.
CodeInFormWindow* pad()
{
    return static_cast<CodeInFormWindow*>(static_cast<kavora::CharacterPadWindow*>(kavora::forms().CodeInForm));
}

// Looked up by object name on each call, so the tests hold no pointer from an earlier loading of
// the pad.
ui::VbTextBox* text1() { return pad()->widget()->findChild<ui::VbTextBox*>("Text1"); }

ui::FlexGrid* grid1() { return pad()->widget()->findChild<ui::FlexGrid*>("Grid1"); }

QPushButton* button(const char* name) { return pad()->widget()->findChild<QPushButton*>(name); }

// The picture buttons, by element index.
std::map<int, QPushButton*> pictureButtons()
{
    // The buttons share one object name and differ only in their Index property. The invisible
    // template is among them, so the map holds one entry more than there are picture buttons. Two
    // buttons with the same index would fall together and show up as a wrong size.
    std::map<int, QPushButton*> out;
    for (auto* b : pad()->widget()->findChildren<QPushButton*>("Command3D1"))
        out[b->property("Index").toInt()] = b;
    return out;
}

QPushButton* pictureButton(const std::string& tagStart)
{
    // Goes through the buttons in index order and takes the first whose Tag begins with the given
    // text. The register code at the end of the Tag can therefore be left out. Without a match the
    // result is null.
    for (auto [i, b] : pictureButtons())
        if (ui::toCp1252(b->property("Tag").toString()).rfind(tagStart, 0) == 0)
            return b;
    return nullptr;
}

std::string gridRow()
{
    std::string out;
    ui::FlexGrid* g = grid1();
    // Column 0 and row 0 are headings, so the characters begin at column 1 of row 1. A picture
    // cell gives [P] instead of its character, which is why checkViews works only for text without
    // pictures.
    for (int c = 1; c < g->cols(); ++c)
        out += !g->cellPictureAt(1, c).isNull() ? "[P]" : ui::toCp1252(g->textMatrix(1, c));
    return out;
}

// Every view of the pad holds `text` (plain characters) and both carets
// stand at `caret`.
void checkViews(const std::string& text, int caret)
{
    // The model keeps one length digit per character, here a 1 for each. A caret at 0 puts the
    // grid on its heading column. A failed QCOMPARE leaves only this helper, and the calling test
    // goes on.
    const home::PadModel* m = pad()->model();
    QCOMPARE(ui::toCp1252(text1()->text()), text);
    QCOMPARE(gridRow(), text);
    QCOMPARE(m->EcrText(), text);
    QCOMPARE(m->LengthDigits(), std::string(text.size(), '1'));
    QCOMPARE(text1()->cursorPosition(), caret);
    QCOMPARE(m->Col(), caret);
    QCOMPARE(grid1()->col(), caret);
}

// A key that types one character QTest cannot name (outside ASCII).
void typeChar(QWidget* w, QChar c)
{
    // The key code is 0 and the character travels in the event's text, so the pad has to read the
    // text and not the key. sendEvent returns after the event is handled, so results can be
    // checked at once.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
}

void setCodeIni(AppFixture& f, const std::string& entries, int count)
{
    // The whole file is replaced and the table read again, because the running program would
    // otherwise keep the entries it has. Call it after the Session is built and before the pad is
    // opened. `count` must match the number of entries.
    f.write("Code.ini", "[XCHG CODE]\r\nnum=" + std::to_string(count) + "\r\n" + entries);
    kavora::LoadXchgCodeTable();
}

// One running kavora for one test function. Declare it before the text boxes, so that they are
// destroyed while the program is still there.
struct Session {
    Session()
    {
        // A fixed scale and screen size make the positions in twips the same on every machine.
        // They are set before the start, so that the first windows are already laid out with them.
        ui::twips::setTwipsPerPixelOverride(15);
        ui::twips::setScreenSizeOverride(1024, 768);
        // The empty hook keeps the test quiet while beepCount still counts. The count starts at
        // zero for each Session, and the tests compare it with exact numbers.
        ui::setBeepHook([] {});
        ui::resetBeepCount();
        QVERIFY(!f.start());
    }
    // The hook is global and would otherwise stay set after this Session.
    ~Session() { ui::setBeepHook(nullptr); }
    // Opens the pad for `target`; `body` runs once it is up (first
    // activation done) and must close it.
    void open(QWidget* target, const std::string& padText, const std::function<void()>& body,
              const char* windowTag = "PLU Item", const char* controlTag = "PLU Text")
    {
        bool ran = false, leftOpen = false;
        // Opening the pad blocks until it is closed, so the work is queued first and runs inside
        // the pad's own event loop. The locals captured by reference stay alive because this
        // function is still waiting in that call.
        QTimer::singleShot(0, [&] {
            ran = true;
            QVERIFY(QTest::qWaitFor([] { return pad()->padActivated() == 1; }, 10000));
            QVERIFY(pad()->isVisible() && pad()->widget()->isModal());
            body();
            // A body that leaves the pad open would hang the test. Unloading it lets the call
            // below return, and the flag turns the slip into a failure.
            if (pad()->isLoaded()) {
                leftOpen = true;
                pad()->unload();
            }
        });
        kavora::OpenCharacterPad(target, windowTag, controlTag, padText);
        // Shows that the timer fired while the pad was open. Without it, a pad that returned at
        // once would pass with no check made.
        QVERIFY(ran);
        QVERIFY(!leftOpen);
        QVERIFY(!pad()->isLoaded());
    }
    AppFixture f;
};

}  // namespace

class CodeInFormWindowTest : public QObject {
    Q_OBJECT
private slots:
    void loadTypeAndOk()
    {
        Session s;
        ui::VbTextBox box;
        box.setText("ABC");
        const std::string padText = hexPad("ABC", 10);
        QCOMPARE(padText, std::string("\"41424320202020202020\""));
        s.open(&box, padText, [] {
            QWidget* w = pad()->widget();
            QCOMPARE(w->windowTitle(), QString("Character Pad"));
            QCOMPARE(w->findChild<QLabel*>("Label1")->text(), QString("Text on PC"));
            QCOMPARE(w->findChild<QLabel*>("Label2")->text(), QString("Text on ECR"));
            QCOMPARE(button("Command1")->text(), QString("OK"));
            QCOMPARE(button("Command2")->text(), QString("Cancel"));
            QVERIFY(ui::isHooked(text1()));
            // The seven filling blanks are not loaded as text: the caret stands after C, and the
            // grid has its heading column and three more. They count only for the maximum length
            // of 10.
            checkViews("ABC", 3);
            QCOMPARE(grid1()->cols(), 4);
            QCOMPARE(pad()->model()->MaxLength(), 10);
            // Seven keys bring the three characters to exactly 10, the last length accepted
            // without a beep. The eleventh key beeps and must change none of the views.
            QTest::keyClicks(text1(), "DEFGHIJ");
            checkViews("ABCDEFGHIJ", 10);
            QCOMPARE(ui::beepCount(), 0);
            QTest::keyClicks(text1(), "K");
            QCOMPARE(ui::beepCount(), 1);
            checkViews("ABCDEFGHIJ", 10);
            // A picture button obeys the same limit as the keys. It must also give the focus back
            // to the text field, or the next key would go to the button.
            QTest::mouseClick(pictureButton("[I]1SP0F0.BMP"), Qt::LeftButton);
            checkViews("ABCDEFGHIJ", 10);
            QVERIFY(text1()->hasFocus() || QApplication::focusWidget() == text1());
            const QString out = QString::fromLocal8Bit(qgetenv("KV_TEST_TMP"));
            QDir().mkpath(out);
            w->grab().save(out + "/codeinform.png");
            QTest::mouseClick(button("Command1"), Qt::LeftButton);
        });
        QCOMPARE(box.text(), QString("ABCDEFGHIJ"));

        // Cancel leaves the control as it was and clears the Tag.
        s.open(&box, hexPad("ABC", 10), [] {
            // The pad loads ABC from the hex text and not from the box, which still holds ten
            // characters. If Cancel wrote its text, the box would show ABCX, so the check below
            // can tell.
            QTest::keyClicks(text1(), "X");
            QTest::mouseClick(button("Command2"), Qt::LeftButton);
        });
        QCOMPARE(box.text(), QString("ABCDEFGHIJ"));
        // So does the close box.
        s.open(&box, hexPad("ABC", 10), [] {
            QTest::keyClicks(text1(), "X");
            AppFixture::closeBox(pad());
        });
        QCOMPARE(box.text(), QString("ABCDEFGHIJ"));
    }

    void specialAndPictureCharacters()
    {
        Session s;
        ui::VbTextBox box;
        s.open(&box, hexPad("", 10), [] {
            typeChar(text1(), QChar(0x20AC));  // the euro sign: cp1252 128
            // Code 128 is replaced by its PC character 199, which is Ç, in the field and the grid.
            // The model's register text keeps the original 128, so the two strings differ on
            // purpose.
            QCOMPARE(ui::toCp1252(text1()->text()), std::string("\xC7"));
            QCOMPARE(grid1()->textMatrix(1, 1), QString::fromUtf8("Ç"));
            QCOMPARE(pad()->model()->EcrText(), std::string("\x80"));
            QPushButton* arrow = pictureButton("[I]1SP0F0.BMP");
            QVERIFY(arrow && arrow->isVisible());
            QTest::mouseClick(arrow, Qt::LeftButton);
            // The arrow's register code is 240 (F0), and its PC character is 129 (81). The field
            // gets 81, the register text gets F0, and the grid cell shows the picture.
            QCOMPARE(ui::toCp1252(text1()->text()), std::string("\xC7\x81"));
            QVERIFY(!grid1()->cellPictureAt(1, 2).isNull());
            QCOMPARE(grid1()->cellPictureAlignmentAt(1, 2), 5);
            // 285 twips are 19 pixels at the fixed 15 twips a pixel.
            QCOMPARE(grid1()->colWidth(2), 285);
            QCOMPARE(pad()->model()->EcrText(), std::string("\x80\xF0"));
            QCOMPARE(pad()->model()->LengthDigits(), std::string("11"));
            // A character outside cp1252 has no register code: a beep, nothing typed.
            typeChar(text1(), QChar(0x0416));
            QCOMPARE(ui::beepCount(), 1);
            QCOMPARE(pad()->model()->EcrText(), std::string("\x80\xF0"));
            QTest::mouseClick(button("Command1"), Qt::LeftButton);
        });
        QCOMPARE(box.textCp1252(), std::string("\xC7\x81"));
        // The way back: the control holds only PC characters, and the same code table turns C7 81
        // into the register codes 80 F0.
        QCOMPARE(kavora::TextToEcrHex(box.textCp1252()), std::string("80F0"));

        // An entry of length 2 is no special character.
        setCodeIni(s.f, "C1=128,1,0,,199\r\nC2=129,1,0,,252\r\nC3=130,2,0,,233\r\nC4=240,1,1,SP0F0.BMP,129\r\n", 4);
        s.open(&box, hexPad("", 10), [] {
            // The table gives 130 the PC character 233, but that entry has length 2. The typed
            // character therefore stays 82 in the field, the register text and the grid.
            typeChar(text1(), QChar(0x201A));  // cp1252 130
            QCOMPARE(ui::toCp1252(text1()->text()), std::string("\x82"));
            QCOMPARE(pad()->model()->EcrText(), std::string("\x82"));
            QCOMPARE(grid1()->textMatrix(1, 1), QString(QChar(0x201A)));
            QTest::mouseClick(button("Command2"), Qt::LeftButton);
        });
    }

    void editingKeepsTheViewsInStep()
    {
        Session s;
        ui::VbTextBox box;
        s.open(&box, hexPad("ABC", 10), [] {
            QLineEdit* t = text1();
            QTest::keyClick(t, Qt::Key_Home);
            checkViews("ABC", 0);
            // Backspace at the start and Delete at the end find no character to remove. The views
            // must stay equal, since one view that deleted on its own would be out of step from
            // then on.
            QTest::keyClick(t, Qt::Key_Backspace);
            checkViews("ABC", 0);
            QTest::keyClick(t, Qt::Key_Delete);
            checkViews("BC", 0);
            QTest::keyClick(t, Qt::Key_End);
            QTest::keyClick(t, Qt::Key_Delete);
            checkViews("BC", 2);
            QTest::keyClick(t, Qt::Key_Left);
            checkViews("BC", 1);
            // In this one-line field Up steps left and Down steps right, so the caret goes from 1
            // to 0 and back.
            QTest::keyClick(t, Qt::Key_Up);
            checkViews("BC", 0);
            QTest::keyClick(t, Qt::Key_Down);
            checkViews("BC", 1);
            // Typing in the middle inserts: A at caret 1 turns BC into BAC, and the grid has to
            // shift C one column on.
            QTest::keyClicks(t, "A");
            checkViews("BAC", 2);
            // Shift+Home selects; Backspace takes the selection from every view.
            QTest::keyClick(t, Qt::Key_Home, Qt::ShiftModifier);
            QTest::keyClick(t, Qt::Key_Backspace);
            checkViews("C", 0);
            // One character selected with the caret at the start.
            QTest::keyClicks(t, "AB");
            checkViews("ABC", 2);
            t->setSelection(0, 1);
            // With a selection, Backspace removes just the selected A and no further character, so
            // ABC becomes BC.
            QTest::keyClick(t, Qt::Key_Backspace);
            checkViews("BC", 0);
            QTest::keyClick(t, Qt::Key_End);
            QTest::keyClicks(t, "D");
            checkViews("BCD", 3);
            t->selectAll();
            QTest::keyClick(t, Qt::Key_Delete);
            checkViews("", 0);
            QTest::keyClick(t, Qt::Key_Return);  // Enter inserts nothing and closes nothing
            checkViews("", 0);
            QVERIFY(pad()->isVisible());
            QTest::mouseClick(button("Command2"), Qt::LeftButton);
        });
    }

    void noPaste()
    {
        Session s;
        ui::VbTextBox box;
        // A known text on the clipboard makes any paste visible in the views.
        QApplication::clipboard()->setText("PASTED");
        QPointer<QLineEdit> kept;
        s.open(&box, hexPad("ab", 10), [&] {
            QLineEdit* t = text1();
            // The QPointer turns null when the field is deleted, so it can be tested after the pad
            // has closed.
            kept = t;
            t->setFocus();
            // From here each way to bring in foreign text or open the menu is tried in turn:
            // Shift+Insert, middle click, context menu, drop and Shift+F10. None may change the
            // text.
            QTest::keyClick(t, Qt::Key_Insert, Qt::ShiftModifier);
            QTest::mouseClick(t, Qt::MiddleButton);
            QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2), t->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(t, &menu);
            QMimeData data;
            data.setText("DROPPED");
            // The drop is sent straight to the field without the drag events that normally come
            // before it, so the field has to refuse the drop itself.
            QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(t, &drop);
            QTest::keyClick(t, Qt::Key_F10, Qt::ShiftModifier);
            QVERIFY(!QApplication::activePopupWidget());
            // A menu can be on screen without being the active popup, so all top-level windows are
            // searched as well.
            for (QWidget* w : QApplication::topLevelWidgets())
                QVERIFY(!qobject_cast<QMenu*>(w) || !w->isVisible());
            checkViews("ab", 2);
            // Ctrl+V is the control character 22, like every Ctrl key.
            QTest::keyClick(t, Qt::Key_V, Qt::ControlModifier);
            // V is the 22nd letter, hence code 22 (hex 16). It is typed as a third character, and
            // the grid grows to its heading column plus three.
            QCOMPARE(pad()->model()->EcrText(), std::string("ab\x16"));
            QCOMPARE(ui::toCp1252(t->text()), std::string("ab\x16"));
            QCOMPARE(pad()->model()->LengthDigits(), std::string("111"));
            QCOMPARE(grid1()->cols(), 4);
            QTest::mouseClick(button("Command2"), Qt::LeftButton);
        });
        // The subclass goes with the window.
        QVERIFY(!kept || !ui::isHooked(kept));
    }

    void pictureButtonRows()
    {
        Session s;
        ui::VbTextBox box;
        // No picture entry: the template's place gives the height.
        setCodeIni(s.f, "C1=128,1,0,,199\r\n", 1);
        s.open(&box, hexPad("", 4), [] {
            QVERIFY(pictureButtons().size() == 1);  // the invisible template only
            QCOMPARE(ui::twips::twipsRect(pad()->widget()).height, 2870.0);
            QCOMPARE(ui::twips::twipsRect(pad()->widget()).width, 9870.0);
            QTest::mouseClick(button("Command2"), Qt::LeftButton);
        });

        // 26 picture entries: a row of 25 and one more below.
        std::string entries;
        // Entry 1 is code 126 with picture SP126.BMP and PC character 65, and entry 26 is code 151
        // with SP151.BMP and 90. The codes stay in step with the picture names, so each button has
        // a picture to show.
        for (int i = 0; i < 26; ++i)
            entries += "C" + std::to_string(i + 1) + "=" + std::to_string(126 + i) + ",1,1,SP" +
                       std::to_string(126 + i) + ".BMP," + std::to_string(65 + i) + "\r\n";
        setCodeIni(s.f, entries, 26);
        s.open(&box, hexPad("", 4), [] {
            auto b = pictureButtons();
            // 26 picture buttons and the template. The cast is needed because QCOMPARE wants both
            // sides of the same type.
            QCOMPARE(int(b.size()), 27);
            for (int i = 1; i <= 25; ++i) {
                // Buttons stand 385 twips apart: the first at 120, the 25th at 120 + 385 * 24 =
                // 9360. The 26th starts again at 120, 350 twips lower.
                QCOMPARE(ui::twips::twipsRect(b[i]).left, 120.0 + 385 * (i - 1));
                QCOMPARE(ui::twips::twipsRect(b[i]).top, 1655.0);
                QVERIFY(b[i]->isVisible());
            }
            QCOMPARE(ui::twips::twipsRect(b[26]).left, 120.0);
            QCOMPARE(ui::twips::twipsRect(b[26]).top, 2005.0);
            QCOMPARE(ui::twips::twipsRect(pad()->widget()).height, 2595.0);
            const QString out = QString::fromLocal8Bit(qgetenv("KV_TEST_TMP"));
            pad()->widget()->grab().save(out + "/codeinform_rows.png");
            QTest::mouseClick(button("Command2"), Qt::LeftButton);
        });

        // Tags; a picture that is no resource leaves its place empty; flag 2
        // gives a picture in the grid and no button; length 2 no button.
        setCodeIni(s.f,
                   "C1=240,1,1,SP0F0.BMP,129\r\nC2=241,1,1,NOPE.BMP,130\r\nC3=242,1,1,sp0ff.bmp,131\r\n"
                   "C4=5,1,2,SP005.BMP,132\r\nC5=243,2,1,SP0FE.BMP,133\r\n",
                   5);
        s.open(&box, hexPad("", 4), [] {
            auto b = pictureButtons();
            QCOMPARE(int(b.size()), 4);  // template, C1, C2, C3
            // The Tag ends with the register code, here 240, after the picture name.
            QCOMPARE(b[1]->property("Tag").toString(), QString("[I]1SP0F0.BMP  240"));
            QVERIFY(b[1]->isVisible());
            // The button with the missing picture is hidden but still takes index 2 and the place
            // at 120 + 385 = 505. The third therefore stands at 890 and not one place to the left.
            QVERIFY(!b[2]->isVisible());
            QCOMPARE(ui::twips::twipsRect(b[2]).left, 505.0);
            QVERIFY(b[3]->isVisible());  // names match without case
            QCOMPARE(ui::twips::twipsRect(b[3]).left, 890.0);
            QVERIFY(!b[3]->icon().isNull());
            // Ctrl+E types code 5, since E is the fifth letter. This is how a character without a
            // button is entered: the grid shows its picture and the field its PC character 132
            // (hex 84).
            QTest::keyClick(text1(), Qt::Key_E, Qt::ControlModifier);  // code 5
            QVERIFY(!grid1()->cellPictureAt(1, 1).isNull());
            QCOMPARE(ui::toCp1252(text1()->text()), std::string("\x84"));
            QTest::mouseClick(button("Command2"), Qt::LeftButton);
        });
    }

    void padPicturesAreCompiledIn()
    {
        QVERIFY(!home::padPicture("sp0f0.bmp").isNull());
        QVERIFY(home::padPicture("ARROW").isNull());
        const QStringList names = QDir(":/pad").entryList(QDir::Files);
        QCOMPARE(names.size(), 262);
        // Holds the bytes of each file. A set keeps equal contents once, so its size matches the
        // file count only if no two pictures are the same.
        QSet<QByteArray> distinct;
        for (const QString& n : names) {
            const QImage img(":/pad/" + n);
            QCOMPARE(img.depth(), 1);
            // After SP0 the next two characters are read as a hex number, and from 7E on the
            // picture is 16 pixels wide. SP0F0 gives F0 and is small, SP031 gives 31 and is large.
            // SP05C is the one exception, and SP126 does not begin with SP0, so it is large.
            if (n.startsWith("SP0") && (n == "SP05C.BMP" || n.mid(3, 2).toInt(nullptr, 16) >= 0x7E))
                QCOMPARE(img.size(), QSize(16, 16));
            else
                QCOMPARE(img.size(), QSize(18, 18));
            QFile f(":/pad/" + n);
            QVERIFY(f.open(QIODevice::ReadOnly));
            distinct.insert(f.readAll());
        }
        QCOMPARE(distinct.size(), 262);
        // The names are checked one by one, so a failure prints which picture is absent, which the
        // count alone would not tell.
        for (const char* n :
             {"SP001.BMP", "SP031.BMP", "SP126.BMP", "SP165.BMP", "SP176.BMP", "SP178.BMP", "SP180.BMP", "SP219.BMP",
              "SP224.BMP", "SP239.BMP", "SP253.BMP", "SP05C.BMP", "SP07E.BMP", "SP0FF.BMP"})
            QVERIFY2(names.contains(n), n);
    }

    void writesIntoTheControlItWasOpenedFor()
    {
        Session s;
        auto first = std::make_unique<QWidget>();
        auto second = std::make_unique<QWidget>();
        // `a` is owned by the first window and goes with it. The QPointer lets the test see that,
        // while `b` stays valid as long as the second window lives.
        QPointer<ui::VbTextBox> a = new ui::VbTextBox(first.get());
        auto* b = new ui::VbTextBox(second.get());
        // Both windows and both boxes carry the same tags. A pad that searched for its control by
        // tag could pick the wrong one, so only the control it was given tells them apart.
        for (QWidget* w : {first.get(), second.get()})
            w->setProperty("Tag", "PLU Item");
        a->tag = b->tag = "PLU Text";
        a->setText("A");
        b->setText("B");
        s.open(a, hexPad("A", 5), [] {
            QTest::keyClicks(text1(), "X");
            QTest::mouseClick(button("Command1"), Qt::LeftButton);
        });
        QCOMPARE(a->text(), QString("AX"));
        QCOMPARE(b->text(), QString("B"));

        // The control goes while the pad is open: nothing is written, the pad closes.
        s.open(a, hexPad("A", 5), [&] {
            QTest::keyClicks(text1(), "Y");
            // Destroys the first window and its box while the pad is open, so OK finds its target
            // gone.
            first.reset();
            QTest::mouseClick(button("Command1"), Qt::LeftButton);
        });
        QVERIFY(!a);
        QCOMPARE(b->text(), QString("B"));

        // A Tag without a comma loads nothing: every key beeps, OK writes nothing.
        ui::resetBeepCount();
        // The steps of opening are done by hand here, to give the pad a Tag with no control part.
        // Text, target and Tag must be set before showModal, which blocks until the pad closes.
        kavora::appState().PadText = hexPad("B", 5);
        pad()->setTarget(b);
        pad()->setPadTag("PLU Item");
        bool ran = false;
        QTimer::singleShot(0, [&] {
            ran = true;
            QVERIFY(QTest::qWaitFor([] { return pad()->padActivated() == 1; }, 10000));
            // The field is empty although PadText holds a B, so it is the Tag that decides whether
            // the text is loaded.
            QCOMPARE(text1()->text(), QString());
            QTest::keyClicks(text1(), "Z");
            QCOMPARE(ui::beepCount(), 1);
            QTest::mouseClick(button("Command1"), Qt::LeftButton);
            if (pad()->isLoaded())
                pad()->unload();
        });
        pad()->showModal();
        QVERIFY(ran);
        QVERIFY(!pad()->isLoaded());
        QCOMPARE(b->text(), QString("B"));
    }
};

// Creates the QApplication and runs the private slots in their order. The moc file is included
// below because the test class is declared in this source file.
QTEST_MAIN(CodeInFormWindowTest)
#include "codeinform_window_test.moc"
