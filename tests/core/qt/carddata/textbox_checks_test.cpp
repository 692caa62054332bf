// The input checks driven through real text boxes: typing, Enter, Esc and
// leaving a box, with the boxes scripted.
#include <QApplication>
#include <QVBoxLayout>
#include <QtTest>

#include <map>
#include <memory>

#include "kavora/carddata.h"
#include "kavora/reset.h"
#include "kavora/runtime.h"
#include "kavora/textboxedit.h"
#include "msgbox/msgbox.h"
#include "plat/fs.h"
#include "plat/ini.h"
#include "plat/path.h"
#include "plat/testing.h"
#include "vbtextbox/vbtextbox.h"
#include "win_currency.h"

using namespace kavora;

// Types into seven real text boxes, one for each kind of field defined in a small control file,
// and watches what the input checks do when a box is left or Enter or Esc is pressed. The window,
// the boxes and the loaded definitions are built once and shared by all tests. Each check on
// leaving reports through a callback into results_, which the helpers wait on, while refusals
// appear as scripted message boxes. Between tests, cleanup() moves the focus to a neutral box and
// empties both records.
class TextBoxChecksTest : public QObject {
    Q_OBJECT

    std::unique_ptr<plat::testing::ScopedEnv> env_;
    std::unique_ptr<ui::ScriptedMessageBoxes> boxes_;
    std::unique_ptr<QWidget> window_;
    std::map<QString, ui::VbTextBox*> box_;
    ui::VbTextBox* next_ = nullptr;  // the control the focus moves to
    // One entry for each check on leaving: the tag of the box and the check's result. 10 means
    // accepted, 0 refused and -1 not checked.
    std::vector<std::pair<QString, std::int32_t>> results_;

    void write(const std::string& name, const std::string& text)
    {
        // INI texts are written here with plain \n, and each becomes \r\n in the file.
        std::string bytes;
        for (char c : text) {
            if (c == '\n')
                bytes += '\r';
            bytes += c;
        }
        env_->write(name, bytes);
    }

    ui::VbTextBox* focusBox(const char* tag)
    {
        ui::VbTextBox* b = box_.at(tag);
        b->setFocus();
        // The focus change may need the event loop, so this waits for it. A null return means the
        // box never got the focus, and callers must test for it. An unknown tag throws from at()
        // instead.
        if (!QTest::qWaitFor([b] { return QApplication::focusWidget() == b; }))
            return nullptr;
        return b;
    }

    // Leaves the box for the next control and waits for the check on leaving.
    std::int32_t leave()
    {
        // Counted before the focus moves, since the check may run within setFocus() or only later
        // from the event loop. Growth of the list is the sign that it ran.
        const std::size_t before = results_.size();
        next_->setFocus();
        if (!QTest::qWaitFor([&] { return results_.size() > before; }))
            return -100;
        // Gives events already posted by the check, such as a focus change, a chance to run before
        // the caller looks.
        QTest::qWait(0);
        return results_.back().second;
    }

    void selectAndErase(ui::VbTextBox* b)
    {
        // Erases with keys, not setText(), so that the box sees the same events as from a user.
        QTest::keyClick(b, Qt::Key_End);
        QTest::keyClick(b, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(b, Qt::Key_Backspace);
    }

private slots:
    void initTestCase()
    {
        env_ = std::make_unique<plat::testing::ScopedEnv>();
        resetProcessState();
        setAllFolders(env_->winPath());
        // Two decimals: the minor-unit field turns -1250 into -12.50.
        globals().CurrencyDivisor = 100;
        write("Mes_Text.ini", "[Warning Message]\nmes31=RANGE\nmes38=NUM\n[Warning Title]\nmes21=CHECK\n");
        // In each row the first entry is the tag, the third the column, the fifth the kind of
        // check, the sixth the same number as in ColumnAttributes below, and the last two the
        // limits. PM also has a letter with its own range: A allows 1 to 500, so a12 passes and
        // A5000 does not, while a number without a letter falls under 0 to 999.
        write("Ctrldata1.ini",
              "[F]\nnum=7\nkey1=P,g,1,0,P,4,0,9999\nkey2=H,g,2,0,H,4,0,65535\nkey3=PD,g,3,0,PD2,6,0,99999\n"
              "key4=PF,g,4,0,PF1,4,-50,50\nkey5=PSC,g,5,0,PSC,8,-9999999,9999999\nkey6=X,g,6,0,X,10,0,0\n"
              "key7=PM,g,7,0,PM,6,0,999\nPM=A\nPM-A=10,1,500\n");
        QVERIFY(kvtest::useDollarCurrency());

        CardData& c = cardData();
        c.CurrentFileCode = std::string("F");
        QVERIFY(LoadCtrlData(cardData(), "F"));
        InitFieldMap(cardData());
        c.FieldMap[0].LastColumn = 7;
        // Indexed by column, with 0 unused: columns 1 to 7 carry the sixth entries of key1 to
        // key7.
        c.ColumnAttributes = {0, 4, 4, 6, 4, 8, 10, 6};
        LoadCtrlDataPages(cardData());

        boxes_ = std::make_unique<ui::ScriptedMessageBoxes>();
        window_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window_.get());
        for (const char* tag : {"P", "H", "PD", "PF", "PSC", "X", "PM"}) {
            auto* b = new ui::VbTextBox;
            b->tag = tag;
            layout->addWidget(b);
            box_[tag] = b;
            // The tag is captured by value. It points to a string literal, so it stays valid for
            // callbacks long after the loop has ended.
            attachInputChecks(*b, [this, tag](std::int32_t r) { results_.emplace_back(tag, r); });
        }
        next_ = new ui::VbTextBox;
        layout->addWidget(next_);
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

    void cleanupTestCase()
    {
        // The window goes first, while the scripted boxes and the environment that its checks may
        // use still exist.
        window_.reset();
        boxes_.reset();
        env_.reset();
    }

    // A refused box holds the focus: give it a valid text before moving on.
    void cleanup()
    {
        auto* b = qobject_cast<ui::VbTextBox*>(QApplication::focusWidget());
        if (b && b != next_) {
            // "1" lies within the limits of every checked field, so the box lets the focus go.
            b->setText("1");
            leave();
        }
        // Cleared only after leave(), which itself adds a result.
        boxes_->clear();
        results_.clear();
    }

    void twoRefusedBoxesDoNotTakeTheFocusFromEachOther()
    {
        // A box holding a text it would refuse (set by the program), and an
        // emptied box the user leaves for it.
        ui::VbTextBox* pd = box_.at("PD");
        // Three decimals are one too many for PD2. Setting the text from code while the box lacks
        // the focus runs no check yet.
        pd->setText("1.234");
        ui::VbTextBox* h = focusBox("H");
        QVERIFY(h);
        QCoreApplication::processEvents();  // the check of the box left for H
        results_.clear();
        h->setText("");
        boxes_->answerRestWith(ui::vbOK);
        pd->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return results_.size() >= 2; }));
        // If the two boxes kept taking the focus from each other, these rounds would add further
        // message boxes and results.
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
        // H refuses and takes the focus back; the box it takes it from is not
        // checked then, so it does not take it back in turn.
        QCOMPARE(boxes_->boxes().size(), std::size_t(1));
        QCOMPARE(boxes_->boxes()[0].text, std::string("NUM"));
        QCOMPARE(QApplication::focusWidget(), h);
        QCOMPARE(results_, (std::vector<std::pair<QString, std::int32_t>>{{"H", 0}, {"PD", 0}}));
        QCOMPARE(pd->text(), QString("1.234"));
        // Left by the user, it is checked as ever.
        h->setText("1");
        // With "1" in H the move is accepted; PD, now left in the ordinary way, is refused for the
        // text it has held since the start.
        QCOMPARE(leave(), 10);
        pd->setFocus();
        QVERIFY(QTest::qWaitFor([pd] { return QApplication::focusWidget() == pd; }));
        QCOMPARE(leave(), 0);
        QCOMPARE(boxes_->boxes().back().text, std::string("RANGE"));
        pd->setText("1");
    }

    // Each row gives the tag, the keys, the expected result, the text afterwards and the refusal's
    // message. Accepted text may be rewritten: an emptied P becomes 0, 5 becomes 5.00 and -.5
    // becomes -0.5. Refused text stays as typed. Keys the field does not take are dropped while
    // typing, so 1a2 arrives as 12.
    void leavingABox_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("typed");  // typed key by key into the emptied box
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("box");  // message of the refusal, "" for none
        QTest::newRow("P emptied") << "P"
                                   << "" << 10 << "0"
                                   << "";
        QTest::newRow("P letters filtered") << "P"
                                            << "1a2" << 10 << "12"
                                            << "";
        QTest::newRow("H emptied") << "H"
                                   << "" << 0 << ""
                                   << "NUM";
        QTest::newRow("PD2 three decimals") << "PD"
                                            << "5.123" << 0 << "5.123"
                                            << "RANGE";
        QTest::newRow("PD2 whole") << "PD"
                                   << "5" << 10 << "5.00"
                                   << "";
        QTest::newRow("PF1 leading point") << "PF"
                                           << "-.5" << 10 << "-0.5"
                                           << "";
        QTest::newRow("PSC minor units") << "PSC"
                                         << "-1250" << 10 << "-$12.50"
                                         << "";
        QTest::newRow("PM prefix letter") << "PM"
                                          << "a12" << 10 << "a12"
                                          << "";
        QTest::newRow("PM above the letter's range") << "PM"
                                                     << "A5000" << 0 << "A5000"
                                                     << "RANGE";
        QTest::newRow("PM other letters filtered") << "PM"
                                                   << "b7" << 10 << "7"
                                                   << "";
        QTest::newRow("X unchecked") << "X"
                                     << "a,b" << -1 << "a,b"
                                     << "";
    }

    void leavingABox()
    {
        QFETCH(QString, tag);
        QFETCH(QString, typed);
        QFETCH(int, result);
        QFETCH(QString, after);
        QFETCH(QString, box);
        ui::VbTextBox* b = focusBox(tag.toLatin1().constData());
        QVERIFY(b);
        // Gives the box something to erase, so that even the rows that type nothing leave it after
        // a real edit.
        b->setText("99");
        selectAndErase(b);
        QTest::keyClicks(b, typed);
        // Only rows that expect a refusal script an answer; the others must show no box at all.
        if (!box.isEmpty())
            boxes_->answer(ui::vbOK);
        QCOMPARE(leave(), result);
        QCOMPARE(b->text(), after);
        QCOMPARE(results_.back().first, tag);
        if (box.isEmpty()) {
            QVERIFY(boxes_->boxes().empty());
            QTRY_COMPARE(QApplication::focusWidget(), next_);
        } else {
            QCOMPARE(boxes_->boxes().size(), std::size_t(1));
            QCOMPARE(QString::fromStdString(boxes_->boxes()[0].text), box);
            QCOMPARE(QString::fromStdString(boxes_->boxes()[0].caption), QString("CHECK"));
            QTRY_COMPARE(QApplication::focusWidget(), b);  // a refused box keeps the focus
        }
    }

    // A text that cannot be typed (pasted or shown) is still checked on leaving.
    void refusedTextThatBypassedTheKeys()
    {
        ui::VbTextBox* b = focusBox("PM");
        QVERIFY(b);
        // The letter behind the digits could not be typed here, so only the check on leaving can
        // catch it.
        b->setText("A1B");
        boxes_->answer(ui::vbOK);
        QCOMPARE(leave(), 0);
        QCOMPARE(QString::fromStdString(boxes_->boxes().at(0).text), QString("RANGE"));
        QTRY_COMPARE(QApplication::focusWidget(), b);
    }

    void enterChecksInPlace()
    {
        ui::VbTextBox* b = focusBox("PD");
        QVERIFY(b);
        selectAndErase(b);
        QTest::keyClicks(b, "5");
        QTest::keyClick(b, Qt::Key_Return);
        // Enter formats like leaving does, but keeps the focus and selects the whole text, so the
        // next key replaces it.
        QCOMPARE(b->text(), QString("5.00"));
        QCOMPARE(b->selectedText(), QString("5.00"));
        QCOMPARE(QApplication::focusWidget(), b);
        QVERIFY(results_.empty());  // the box was not left

        QTest::keyClicks(b, "1.234");  // replaces the selection
        boxes_->answer(ui::vbOK);
        QTest::keyClick(b, Qt::Key_Return);
        QCOMPARE(boxes_->boxes().size(), std::size_t(1));
        // A refusal on Enter leaves the typed text unformatted.
        QCOMPARE(b->text(), QString("1.234"));
        QCOMPARE(QApplication::focusWidget(), b);
    }

    void escapeSwapsEntryAndTypedText()
    {
        ui::VbTextBox* b = box_.at("P");
        // Set before the box gets the focus, so 42 is the text on entry that the first Esc brings
        // back. The second Esc returns to the typed 427, and each swap selects the whole text.
        b->setText("42");
        QVERIFY(focusBox("P"));
        QTest::keyClick(b, Qt::Key_End);
        QTest::keyClicks(b, "7");
        QCOMPARE(b->text(), QString("427"));
        QTest::keyClick(b, Qt::Key_Escape);
        QCOMPARE(b->text(), QString("42"));
        QCOMPARE(b->selectedText(), QString("42"));
        QTest::keyClick(b, Qt::Key_Escape);
        QCOMPARE(b->text(), QString("427"));
        QCOMPARE(b->selectedText(), QString("427"));
    }
};

QTEST_MAIN(TextBoxChecksTest)
#include "textbox_checks_test.moc"
