// The home card, the tax card and their boxes in a running kavora: the
// shipped installation, "$" with two digits, 15 twips a pixel, a 1024 x 768
// screen, and (fixture T) Time presets, PLUs and tax tables chosen after a
// transfer.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <tuple>

#include "app_fixture.h"
#include "layout_check.h"
#include "flexgrid/flexgrid.h"
#include "home/fixtax.h"
#include "home/homelogic.h"
#include "home/taxcard.h"
#include "print/recording.h"
#include "startform.h"
#include "taxform.h"
#include <QDir>
#include "kavora/kavoraini.h"
#include "kavora/mssage.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "twips/twips.h"
#include "vbcombo/vbcombo.h"
#include "vblabel/vblabel.h"
#include "vbtextbox/vbtextbox.h"
#include "win_currency.h"

namespace {

std::string zeros(int n)
{
    // The first slot gets no comma, so the text can follow a field list that already ends in one:
    // zeros(2) is "00,00".
    std::string s;
    for (int i = 0; i < n; ++i)
        s += i == 0 ? "00" : ",00";
    return s;
}

// Four tables, one for each type 00 to 03. Table 1 shows 0.0000 and Prohibited. In table 2 the
// leading 1 of 10015000 is the minus sign of -1.5000, and its steps 05 and 10 lead from $1.00 to
// $1.05 and $1.15. Table 3 takes its slots in pairs, hundreds first: 01,05 is $1.05 and 00,20 is
// $0.20, so its amounts run $1.00, $2.05, $2.25.
const std::string kTax = "00000000,00,000000,0000,000000,000000," + zeros(72) + "\r\n" +
                         "10015000,02,000100,0003,000100,000000,05,10,FF," + zeros(68) + ",07\r\n" +
                         "00062500,03,001600,0001,000100,000000,01,05,00,20,FF," + zeros(67) + "\r\n" +
                         "00050000,01,000000,0000,000100,000000," + zeros(72) + "\r\n";

template <class T> T* child(ui::FormHost* f, const char* name)
{
    // A window not yet created gives null, but the host itself is dereferenced and must exist.
    return f->widget() ? f->widget()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

QStringList items(ui::VbCombo* c)
{
    QStringList out;
    for (int i = 0; i < c->listCount(); ++i)
        out << c->list(i);
    return out;
}

// The recording printer as the program's only printer.
struct Recorder : ui::print::PrinterService {
    // The service is registered globally for the lifetime of this object and taken out again by
    // the destructor. The tests declare it after their Session, so it goes away before the session
    // does.
    Recorder() { ui::print::setPrinterService(this); }
    ~Recorder() override { ui::print::setPrinterService(nullptr); }
    std::vector<std::string> installedPrinters() override { return {"Recorder"}; }
    ui::print::Printer& current() override { return p; }
    bool select(const std::string&) override { return true; }
    ui::print::RecordingPrinter p;
};

struct Session {
    // H: the installation as shipped; T adds the chosen cards and their data.
    explicit Session(bool withCards = true)
    {
        // The constructor sets the screen, the scale and the currency but does not start the
        // program. A test can therefore still rewrite ini files in f before it calls start(), or
        // skip the start and load a single dialog.
        ui::twips::setTwipsPerPixelOverride(15);
        ui::twips::setScreenSizeOverride(1024, 768);
        kvtest::useDollarCurrency();
        withCards_ = withCards;
    }
    void start()
    {
        // A QVERIFY in these helpers leaves the helper and not the test that called it; the test
        // runs on and has to check for itself what it relies on.
        QVERIFY(!f.start());
        // The start-up clears the work files: the data come after it.
        if (withCards_)
            writeCards();
        toHome();
    }
    void writeCards()
    {
        f.write("DATA/mtaxtbl.lnk", kTax);
        f.copyRecords("mtimtbl.lnk", "DATA/mtimtbl.lnk");
        f.copyRecords("pludata.lnk", "DATA/pludata.lnk");
    }
    // From the opening window to the home card, as after a transfer of the three cards.
    void toHome()
    {
        for (auto& item : kavora::transferLists().ModelFileList)
            for (const char* n : {"Time_Preset", "PLU", "TAX"})
                if (item.Name == n)
                    item.Selected = 1;
        // The order matters: the items are selected, then marked as transferred, then the origin
        // is set, and the click on Cancel comes last because it brings up the home card from that
        // state. A repeated call, as in exitAndPrev(), goes the same way.
        kavora::MarkTransferCards();
        kavora::globals().DataOrigin = 3;
        QTest::mouseClick(kavora::forms().OpenForm->widget()->findChild<QPushButton*>("comCancel"), Qt::LeftButton);
        QVERIFY(AppFixture::shown(kavora::forms().StartForm));
    }
    ui::VbCombo* combo2() { return child<ui::VbCombo>(kavora::forms().StartForm, "Combo2"); }
    ui::FormHost* tax() { return kavora::forms().TaxForm; }
    // With opens set to false the method stops after the Enter key, for a card that is expected to
    // fail; waiting for its window would fail the test for the wrong reason.
    void openTax(bool opens = true)
    {
        ui::VbCombo* c = combo2();
        c->setFocus();
        while (c->listIndex() < items(c).indexOf("Tax tables"))
            QTest::keyClick(c, Qt::Key_Down);
        QTest::keyClick(c, Qt::Key_Return);
        if (!opens)
            return;
        QVERIFY(AppFixture::shown(tax()));
        QWidget* w = tax()->widget();
        // The card has to be the active window before a test sets a focus or types into it.
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
    }
    std::string taxLine(int table)
    {
        // Tables are counted from 1 and the table must exist in the file. For table 2 the loop
        // skips one line end, the + 2 steps over its CR and LF, and the result runs up to the next
        // line end without including it.
        const std::string t = f.read("DATA/mtaxtbl.lnk");
        std::size_t at = 0;
        for (int i = 1; i < table; ++i)
            at = t.find("\r\n", at) + 2;
        return t.substr(at, t.find("\r\n", at) - at);
    }
    AppFixture f;
    bool withCards_ = true;
};

// The tax card opened on fixture T, with the controls the tests drive.
struct TaxSession : Session {
    // Start and opening both happen in the constructor, so a test that has to change files before
    // the start uses Session instead. The pointers belong to the card's window and are no longer
    // valid once the card is unloaded by Apply, Prev or a shortcut key.
    TaxSession()
    {
        start();
        openTax();
        t = tax();
        tableNo = child<ui::VbCombo>(t, "TableNo");
        rate = child<ui::VbTextBox>(t, "TaxRate");
        cycle = child<ui::VbTextBox>(t, "TaxCycle");
        calc = child<ui::VbCombo>(t, "CalcType");
        grid = child<ui::FlexGrid>(t, "TaxGrid1");
    }
    ui::FormHost* t = nullptr;
    ui::VbCombo *tableNo = nullptr, *calc = nullptr;
    ui::VbTextBox *rate = nullptr, *cycle = nullptr;
    ui::FlexGrid* grid = nullptr;
};

}  // namespace

class HomeWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void homeList()
    {
        Session s;
        s.start();
        ui::VbCombo* c = s.combo2();
        QCOMPARE(items(c), (QStringList{"Time presets", "PLUs", "Tax tables"}));
        QCOMPARE(c->listIndex(), 0);
        QWidget* home = kavora::forms().StartForm->widget();
        QCOMPARE(ui::twips::twipsRect(home).height, 4100.0);
        QCOMPARE(ui::twips::twipsRect(home).top, 742.0);
        QVERIFY(!child<QLabel>(kavora::forms().StartForm, "Label4"));
        QCOMPARE(child<ui::VbLabel>(kavora::forms().StartForm, "Label1")->text(), QString("Home Card"));

        // Moving through the list with the arrow key changes the choice without opening anything,
        // so Template1 must still be absent or hidden.
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Down);
        QCOMPARE(c->listIndex(), 1);
        QVERIFY(!kavora::forms().Template1 || !kavora::forms().Template1->isVisible());
        // after a key that moves nothing, a mouse choice only re-arms; a second one opens
        QTest::keyClick(c, Qt::Key_Z);
        // Setting the index from code stands for a choice with the mouse. The first one leaves the
        // home card up and sets FirstActivation to 1; the second, to another entry, opens the PLU
        // list.
        c->setListIndex(2);
        QVERIFY(AppFixture::shown(kavora::forms().StartForm));
        QCOMPARE(kavora::appState().FirstActivation, 1);
        c->setListIndex(1);
        QVERIFY(AppFixture::shown(kavora::forms().Template1));
        // Template1 serves more than one list, so its Tag is what tells which of them is open:
        // "PLU List" here, "Time_Preset" in functionKeys().
        QCOMPARE(kavora::forms().Template1->widget()->property("Tag").toString(), QString("PLU List"));
        QVERIFY(!kavora::forms().StartForm->isVisible());
        QVERIFY(s.f.boxes->errors().empty());
    }

    void enterAndFunctionKeys()
    {
        Session s;
        s.start();
        ui::VbCombo* c = s.combo2();
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Down);
        // Enter opens the entry the arrow key has reached, with no second choice needed as with
        // the mouse.
        QTest::keyClick(c, Qt::Key_Return);
        QVERIFY(AppFixture::shown(kavora::forms().Template1));
        QCOMPARE(kavora::forms().Template1->widget()->property("Tag").toString(), QString("PLU List"));
        QVERIFY(!kavora::forms().StartForm->isVisible());
    }

    void functionKeys()
    {
        {
            // Keys that browse the list, then F5 in the same list: Next opens the entry shown.
            Session k;
            // This session ends with the block, so the forms and state it touched are gone before
            // the second session starts.
            k.start();
            ui::VbCombo* c = k.combo2();
            c->setFocus();
            QTest::keyClick(c, Qt::Key_Down);
            QVERIFY(AppFixture::shown(kavora::forms().StartForm));
            QTest::keyClick(c, Qt::Key_F5);
            QVERIFY(AppFixture::shown(kavora::forms().Template1));
            QCOMPARE(kavora::forms().Template1->widget()->property("Tag").toString(), QString("PLU List"));
        }
        Session h;
        h.start();
        QWidget* exitButton = child<QPushButton>(kavora::forms().StartForm, "Command1");
        exitButton->setFocus();
        // The same key is sent with and without Shift from the Exit button, which shows that F5
        // works outside the list too and that the modifier turns it off.
        QTest::keyClick(exitButton, Qt::Key_F5, Qt::ShiftModifier);  // nothing
        QVERIFY(AppFixture::shown(kavora::forms().StartForm));
        QTest::keyClick(exitButton, Qt::Key_F5);  // Next, with the first entry chosen
        QVERIFY(AppFixture::shown(kavora::forms().Template1));
        QCOMPARE(kavora::forms().Template1->widget()->property("Tag").toString(), QString("Time_Preset"));
    }

    void failedCardRestoresTheHomeCard()
    {
        Session s;
        const std::string ctrl = s.f.read("Ctrldata1.ini");
        const std::string from = "key3=Calc Type,mtaxtbl,2,0,B,2,0,2";
        std::string broken = ctrl;
        // The Calc Type entry loses its values, which makes the load of the tax card fail. The
        // search text has to occur in the shipped file exactly as written: replace() throws when
        // find() has found nothing.
        broken.replace(broken.find(from), from.size(), "key3=Calc Type");
        s.f.write("Ctrldata1.ini", broken);
        s.start();
        // The opening window's load ended the start-up's hourglass.
        QVERIFY(!QApplication::overrideCursor());
        // Boxes from the start-up are dropped, so that the one counted below belongs to the failed
        // opening.
        s.f.boxes->clear();
        kavora::SetScreenBusy();  // an hourglass still on the screen: Next ends it on every path
        s.openTax(false);
        QCOMPARE(s.f.boxes->boxes().size(), std::size_t(1));
        QCOMPARE(s.f.boxes->boxes()[0].caption, kavora::GetMessageText(1, 11));
        // A prefix test: rfind() with position 0 looks at the very start of the text. The box may
        // go on with details after the fixed message.
        QCOMPARE(s.f.boxes->boxes()[0].text.rfind(kavora::GetMessageText(0, 12), 0), std::size_t(0));
        QVERIFY(!s.tax()->isLoaded());
        QVERIFY(AppFixture::shown(kavora::forms().StartForm));
        // After the failure the home card is usable again: the list is back on its first entry, no
        // opening is in progress, the three buttons are enabled and the hourglass is gone.
        QCOMPARE(s.combo2()->text(), QString("Time presets"));
        QCOMPARE(kavora::appState().CardOpenState, 0);
        for (const char* b : {"Command1", "Command3", "Command4"})
            QVERIFY(child<QPushButton>(kavora::forms().StartForm, b)->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }

    void exitAndPrev()
    {
        Session s;
        s.start();
        s.openTax();
        kavora::ShowCard("PLU List");          // Template1 loaded beside the tax card
        kavora::ReloadTemplates("StartForm");  // the editor's way home: both stay loaded
        QVERIFY(AppFixture::shown(kavora::forms().StartForm));
        kavora::Forms& f = kavora::forms();
        QVERIFY(f.Template1->isLoaded());
        QVERIFY(s.tax()->isLoaded());
        // What the opening window sees when it loads, and the order of the unloads.
        std::vector<ui::FormHost*> order;
        bool cardsThere = false;
        int origin = -1;
        QObject::connect(f.OpenForm, &ui::FormHost::loaded, [&] {
            order.push_back(f.OpenForm);
            // This runs inside the load itself. The three cards must still be there at that
            // moment, which a check after the click could no longer see.
            cardsThere = f.Template1->isLoaded() && s.tax()->isLoaded() && f.StartForm->isLoaded();
            origin = kavora::globals().DataOrigin;
        });
        // The casts give the braced list a single element type. Each lambda copies its own w and
        // shares the one vector by reference.
        for (ui::FormHost* w :
             {static_cast<ui::FormHost*>(f.Template1), s.tax(), static_cast<ui::FormHost*>(f.StartForm)})
            QObject::connect(w, &ui::FormHost::unloaded, [&order, w] { order.push_back(w); });
        // The save question is answered No: Yes would encipher, and the stub fails without [result].
        s.f.boxes->clear();
        s.f.boxes->answerRestWith(ui::vbNo);
        QTest::mouseClick(child<QPushButton>(f.StartForm, "Command3"), Qt::LeftButton);
        // The opening window loads first, and after that the list card, the tax card and the home
        // card unload in this order.
        QCOMPARE(order, (std::vector<ui::FormHost*>{f.OpenForm, f.Template1, s.tax(), f.StartForm}));
        QVERIFY(cardsThere);
        QCOMPARE(origin, 3);
        QVERIFY(!kavora::appState().transfer.SkipSendQuestion);
        // Prev skips the send question; the save question comes as the list was enabled.
        QCOMPARE(s.f.boxes->boxes().size(), std::size_t(1));
        QCOMPARE(s.f.boxes->boxes()[0].text, kavora::GetMesText("Save tmpfile Dialog", "msg"));
        QVERIFY(AppFixture::shown(f.OpenForm));
        QVERIFY(!s.tax()->isLoaded());
        QVERIFY(!f.StartForm->isLoaded());

        // Back to the home card, then Exit: now the send question is asked first.
        s.writeCards();  // the opening window deleted the work files
        s.toHome();
        // The list is enabled again because the work files were written anew and the cards marked
        // again. That is what makes the Exit below ask its questions.
        QVERIFY(child<ui::VbCombo>(f.StartForm, "Combo2")->isEnabled());
        s.f.boxes->clear();
        s.f.boxes->answerRestWith(ui::vbNo);
        QTest::mouseClick(child<QPushButton>(f.StartForm, "Command1"), Qt::LeftButton);
        // Exit asks two questions where Prev asked one: first whether to send, then whether to
        // save. Both are answered No, so the program goes back to the opening window and does not
        // end.
        QCOMPARE(s.f.boxes->boxes().size(), std::size_t(2));
        QCOMPARE(s.f.boxes->boxes()[0].text, kavora::GetMesText("Send Choise Dialog", "msg"));
        QCOMPARE(s.f.boxes->boxes()[1].text, kavora::GetMesText("Save tmpfile Dialog", "msg"));
        QVERIFY(AppFixture::shown(f.OpenForm));
        QVERIFY(!f.StartForm->isLoaded());
        QVERIFY(!s.f.endCode);
        // No recorded call may contain the /s command, since the save question was answered No
        // both times.
        for (const auto& l : s.f.stubCalls())
            QVERIFY(l.find("|/s|") == std::string::npos);
    }

    // Cancel on the opening window leaves an empty home card: its Exit has no
    // data to send or save, so it asks neither question.
    void exitFromAnEmptyHomeCardAsksNothing()
    {
        // The empty home card is reached in two ways: after a session with data that was left
        // through Exit, and straight from the start-up. Both have to stay silent.
        for (const bool received : {true, false}) {
            Session s;
            QVERIFY(!s.f.start());
            kavora::Forms& f = kavora::forms();
            if (received) {
                s.writeCards();
                s.toHome();
                QVERIFY(s.combo2()->isEnabled());
                s.f.boxes->clear();
                s.f.boxes->answerRestWith(ui::vbNo);
                QTest::mouseClick(child<QPushButton>(f.StartForm, "Command1"), Qt::LeftButton);
                QCOMPARE(s.f.boxes->boxes().size(), std::size_t(2));
                QVERIFY(AppFixture::shown(f.OpenForm));
            }
            // In the first round the origin is still 3 from the earlier data. The questions
            // therefore cannot hang on that value alone: the empty card asks nothing in either
            // round.
            QCOMPARE(kavora::globals().DataOrigin, received ? 3 : 0);
            s.f.boxes->clear();
            QTest::mouseClick(f.OpenForm->widget()->findChild<QPushButton*>("comCancel"), Qt::LeftButton);
            QVERIFY(AppFixture::shown(f.StartForm));
            // The disabled list is the sign of a home card without data.
            QVERIFY(!s.combo2()->isEnabled());
            QTest::mouseClick(child<QPushButton>(f.StartForm, "Command1"), Qt::LeftButton);
            QVERIFY(AppFixture::shown(f.OpenForm));
            QCOMPARE(s.f.boxes->boxes().size(), std::size_t(0));
            QVERIFY(!s.f.endCode);
        }
    }

    void closeBoxAsksAndEnds()
    {
        Session s;
        s.start();
        s.f.boxes->clear();
        // No to the quit question keeps the home card and sets no end code. This box stays in the
        // record, so it is number 0 in the list checked further down.
        s.f.boxes->answer(ui::vbNo);
        AppFixture::closeBox(kavora::forms().StartForm);
        QVERIFY(AppFixture::shown(kavora::forms().StartForm));
        QCOMPARE(s.f.boxes->boxes().size(), std::size_t(1));
        QCOMPARE(s.f.box(0).text, kavora::GetMessageText(0, 7));
        QCOMPARE(s.f.box(0).caption, kavora::GetMessageText(1, 3));
        QCOMPARE(s.f.box(0).style, int(ui::vbYesNo));
        QVERIFY(!s.f.endCode);

        // Yes: the save question until the cipher reports success. It fails
        // first (0); the second question turns the stub to -1 with [result].
        struct SecondTimeLucky : ui::MessageBoxService {
            ui::MessageBoxService* inner = nullptr;
            std::string saveText;
            int saves = 0;
            int show(std::string_view text, std::string_view caption, int style) override
            {
                // The order in the condition matters: saves goes up only for boxes with the save
                // text, so the quit question does not count. At the second save question the
                // variables change before the box is answered, and the cipher run that follows the
                // Yes already finds them.
                if (text == saveText && ++saves == 2) {
                    setenv("KV_STUB_SCRAMBLE_RETURN", "-1", 1);
                    setenv("KV_STUB_SCRAMBLE_WRITE_RESULT", "1", 1);
                }
                return inner->show(text, caption, style);
            }
        } hook;
        hook.inner = s.f.boxes.get();
        hook.saveText = kavora::GetMesText("Save tmpfile Dialog", "msg");
        // The scope is declared after the hook and therefore ends first, so the program never
        // holds a pointer to a hook that is gone. The hook passes every box on to the recording
        // service, where the answers are queued.
        ui::ScopedMessageBoxService scope(&hook);
        setenv("KV_STUB_SCRAMBLE_RETURN", "0", 1);
        // The start-up may already have made stub calls. Their number is kept so that they can be
        // cut off before the comparison.
        const std::size_t callsBefore = s.f.stubCalls().size();
        // Three times Yes: one for quitting and two for the save question, which comes back after
        // the failed first run. The No for the rest keeps a further question from going
        // unanswered; the count of four boxes below would then show it.
        s.f.boxes->answer(ui::vbYes).answer(ui::vbYes).answer(ui::vbYes).answerRestWith(ui::vbNo);
        AppFixture::closeBox(kavora::forms().StartForm);
        const auto& boxes = s.f.boxes->boxes();
        QCOMPARE(boxes.size(), std::size_t(4));
        // Box 0 is the quit question refused earlier, box 1 the one accepted now, and 2 and 3 are
        // the two save questions.
        for (std::size_t i : {2, 3}) {
            QCOMPARE(boxes[i].text, hook.saveText);
            QCOMPARE(boxes[i].caption, kavora::GetMesText("Save tmpfile Dialog", "title"));
            QCOMPARE(boxes[i].style, int(ui::vbYesNo | ui::vbQuestion));
        }
        std::vector<std::string> calls;
        for (const std::string& l : s.f.stubCalls())
            calls.push_back(l.substr(s.f.dir.size() + 1));
        calls.erase(calls.begin(), calls.begin() + std::ptrdiff_t(callsBefore));
        // Each of the two save questions led to an /e run. The /s run appears once, after the
        // second of them, so the failed try did not lead to it.
        QCOMPARE(calls, (std::vector<std::string>{"/e|CUR", "/e|CUR", "/s|CUR"}));
        QCOMPARE(s.f.endCode, std::optional<int>(0));
    }

    void optionMenus()
    {
        struct Case {
            const char* size;
            const char* hide;
            bool pluText, settings, option;
        };
        // The three cases show the rule: the PLU text entry needs a SIZE value, the settings entry
        // goes away with hidemode on in either letter case, and the Option menu itself disappears
        // when neither entry is left, as in the second case.
        for (const Case& k : {Case{"16,24", "on", true, false, true}, Case{nullptr, "ON", false, false, false},
                              Case{nullptr, nullptr, false, true, true}}) {
            Session s;
            std::string kav = s.f.read("kavora.ini");
            if (!k.size) {
                const std::size_t at = kav.find("SIZE=");
                // The key is renamed and not emptied, so the program finds no SIZE entry at all.
                // The new name has the same four letters' length, and the rest of the line stays
                // as it is.
                kav.replace(at, 4, "XSIZ");
            } else {
                const std::size_t at = kav.find("SIZE=");
                // The old value is replaced up to its line end, however long it was.
                kav.replace(at, kav.find("\r\n", at) - at, std::string("SIZE=") + k.size);
            }
            s.f.write("kavora.ini", kav);
            std::string melt = s.f.read("Meltsys.ini");
            // 11 is the nine characters of [MELTRIN] plus its line end, so the new line goes in
            // directly below the section header.
            melt.insert(melt.find("[MELTRIN]") + 11, std::string("hidemode=") + (k.hide ? k.hide : "off") + "\r\n");
            s.f.write("Meltsys.ini", melt);
            s.start();
            QWidget* w = kavora::forms().StartForm->widget();
            // Menu entries are found by object name, as several forms carry entries of the same
            // name. The result is null when there is none. The cast on the last return keeps both
            // returns at the same type, which the lambda needs.
            auto entry = [w](const char* n) {
                for (QAction* a : w->findChildren<QAction*>())
                    if (a->objectName() == QLatin1String(n))
                        return a;
                return static_cast<QAction*>(nullptr);
            };
            QCOMPARE(entry("menuOptionPLUText")->isVisible(), k.pluText);
            QCOMPARE(entry("menuOptionItem")->isVisible(), k.option);
            // With the whole menu hidden, the state of the entry inside it makes no difference to
            // the user and is not compared.
            if (k.option)
                QCOMPARE(entry("menuOptionSettings")->isVisible(), k.settings);
            QVERIFY(!entry("menuEditItem")->isVisible());
            QVERIFY(!entry("menuHelpSearch")->isVisible());
        }
        Session t;
        t.start();
        t.openTax();
        for (const char* n : {"menuEditCut", "menuEditCopy", "menuEditPast"})
            for (QAction* a : t.tax()->widget()->findChildren<QAction*>())
                if (a->objectName() == QLatin1String(n))
                    QVERIFY(!a->isEnabled());
    }

    void rowsAndPlacement()
    {
        // The row count is cut to what fits: with these measures 30 becomes 20. An empty list
        // stays at 0 rows and is not raised to a minimum.
        QCOMPARE(home::fitComboRows(30, 16, 200, 21, 1680, 600, 15), 20);
        QCOMPARE(home::fitComboRows(0, 16, 200, 21, 1680, 600, 15), 0);
        // The dialog needs no running program, so the session is not started; the screen and scale
        // from the constructor are enough.
        Session s(false);
        ui::FormHost* d = kavora::forms().DilgForm;
        d->ensureLoaded();
        const auto r = ui::twips::twipsRect(d->widget());
        // Centred across the screen: 1024 pixels at 15 twips are 15360, less the width of 3405
        // leaves 11955, and half of that is 5977.5.
        QCOMPARE(r.left, 5977.5);
        QCOMPARE(r.top, 5145.0);
        QCOMPARE(r.width, 3405.0);
        QVERIFY(d->widget()->isVisible());
        QVERIFY(!(d->widget()->windowFlags() & Qt::WindowCloseButtonHint));
    }

    void dialogTexts()
    {
        {
            Session s(false);
            // Both values are set before the load, because the load picks the text. With
            // ConvertingFlag set the message is (30, 1); the same ProcMode without it gives (50,
            // 2) in the next block, so the flag goes before the mode.
            kavora::appState().transfer.ConvertingFlag = 1;
            kavora::appState().transfer.ProcMode = 2;
            kavora::forms().DilgForm->ensureLoaded();
            QCOMPARE(child<QLabel>(kavora::forms().DilgForm, "Label1")->text(),
                     QString::fromStdString(kavora::GetMessageText(30, 1)));
        }
        {
            Session s(false);
            kavora::appState().transfer.ProcMode = 2;
            kavora::forms().DilgForm->ensureLoaded();
            QCOMPARE(child<QLabel>(kavora::forms().DilgForm, "Label1")->text(),
                     QString::fromStdString(kavora::GetMessageText(50, 2)));
        }
        {
            Session s(false);
            std::string mes = s.f.read("Mes_Text.ini");
            // 14 is the length of "[About Dialog]". With the section renamed the box finds none of
            // its texts: the labels stay empty, but the button still reads OK and still closes the
            // box.
            mes.replace(mes.find("[About Dialog]"), 14, "[About Dialogue]");
            s.f.write("Mes_Text.ini", mes);
            kavora::ShowAboutForm();
            ui::FormHost* a = kavora::forms().AboutForm;
            for (const char* n : {"Label1", "Label2", "Label3"})
                QCOMPARE(child<QLabel>(a, n)->text(), QString());
            auto* ok = child<QPushButton>(a, "Command1");
            QCOMPARE(ok->text(), QString("OK"));
            QVERIFY(ok->isDefault());
            QTest::mouseClick(ok, Qt::LeftButton);
            QVERIFY(!a->isLoaded());
        }
    }

    // The tax card's close box asks the card's own save question for a rate
    // typed and not applied before the quit's question.
    void taxCardCloseBoxSettlesTheEditFirst()
    {
        TaxSession s;
        const std::string before = s.f.read("DATA/mtaxtbl.lnk");
        s.tableNo->setFocus();
        QTest::keyClick(s.tableNo, Qt::Key_Down);  // table 2 has a rate
        s.rate->setFocus();
        s.rate->selectAll();
        // No Enter follows, so the 5 is an edit the card has not stored yet, and that is what the
        // close box has to settle.
        QTest::keyClicks(s.rate, "5");
        s.f.boxes->clear();
        s.f.boxes->answer(ui::vbCancel);
        AppFixture::closeBox(s.t);
        QVERIFY(AppFixture::shown(s.t));
        // Cancel ends the closing at the first question: the quit question is not reached and the
        // file is untouched.
        QCOMPARE(s.f.boxes->boxes().size(), std::size_t(1));
        QCOMPARE(s.f.box(0).text, kavora::GetMessageText(0, 8));
        QCOMPARE(s.f.box(0).caption, kavora::GetMessageText(1, 3));
        QCOMPARE(s.f.read("DATA/mtaxtbl.lnk"), before);

        // Yes stores the rate; No to quitting keeps the card.
        s.f.boxes->clear();
        s.f.boxes->answer(ui::vbYes).answer(ui::vbNo);
        AppFixture::closeBox(s.t);
        QVERIFY(AppFixture::shown(s.t));
        QCOMPARE(s.f.boxes->boxes().size(), std::size_t(2));
        QCOMPARE(s.f.box(1).text, kavora::GetMessageText(0, 7));
        // The stored field is replaced as a whole: -1.5000 was 10015000, and the typed 5 gives
        // 00050000 with no sign digit left over.
        QCOMPARE(s.taxLine(2).substr(0, 9), std::string("00050000,"));
        QVERIFY(!s.f.endCode);
    }

    void taxCardShowsAndApplies()
    {
        TaxSession s;
        // The tuple copies the pointers, so the short names below mean the same controls as the
        // session's members.
        auto [t, tableNo, calc, rate, cycle, grid] = std::tuple(s.t, s.tableNo, s.calc, s.rate, s.cycle, s.grid);
        QCOMPARE(items(tableNo), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(rate->text(), QString("0.0000"));
        QCOMPARE(calc->text(), QString("Prohibited"));
        QCOMPARE(grid->textMatrix(0, 0), QString("Tax"));
        QCOMPARE(grid->textMatrix(0, 1), QString("Amount"));
        QCOMPARE(child<ui::VbLabel>(t, "Label1")->text(), QString("Tax Table"));
        QCOMPARE(child<ui::VbLabel>(t, "TableLabel")->text(), QString("Table No.:"));
        QVERIFY(!child<QPushButton>(t, "Command5")->isVisible());
        QVERIFY(!child<QPushButton>(t, "Command4")->isEnabled());  // the last card
        // In milliseconds, so the timer runs every 15 seconds.
        QCOMPARE(t->widget()->findChild<QTimer*>("TaxTimer1")->interval(), 15000);

        tableNo->setFocus();
        QTest::keyClick(tableNo, Qt::Key_Down);  // unchanged: no question
        QCOMPARE(rate->text(), QString("-1.5000"));
        QCOMPARE(cycle->text(), QString("$1.00"));
        QCOMPARE(grid->textMatrix(3, 1), QString("$1.15"));

        s.f.boxes->clear();
        // Back to table 1, which starts out empty; all edits below go into it. Table 4 is left
        // alone and serves as the comparison at the end.
        QTest::keyClick(tableNo, Qt::Key_Up);
        calc->setListIndex(2);
        rate->setFocus();
        rate->selectAll();
        QTest::keyClicks(rate, "5");
        cycle->setFocus();
        cycle->selectAll();
        // Digits without a decimal point count as cents, so 100 becomes $1.00. With a point the
        // number is read in whole dollars.
        QTest::keyClicks(cycle, "100");
        // Moving the focus away is what makes the Cycle box format its text; the short wait lets
        // the pending events run before it is read.
        grid->setFocus();
        QTest::qWait(0);
        QCOMPARE(cycle->text(), QString("$1.00"));
        struct Cell {
            int row, col;
            const char* text;
        };
        // Column 0 of row 1 is the count, the other cells are amounts in cents from $10.00 to
        // $10.30. The cells are filled from the top down, as each amount is stored as the step
        // from the one above.
        for (const Cell& k :
             {Cell{1, 0, "3"}, Cell{1, 1, "1000"}, Cell{2, 1, "1005"}, Cell{3, 1, "1014"}, Cell{4, 1, "1030"}}) {
            grid->setRow(k.row);
            grid->setCol(k.col);
            emit grid->click();
            auto* ed = child<ui::VbTextBox>(t, "TaximNumber1");
            QVERIFY(ed->isVisible());
            ed->setText(QString::fromLatin1(k.text));
            home::TaxCard* card = static_cast<home::TaxFormWindow*>(t)->logic();
            // The commit is called on the card's logic directly, with the cell given, so the
            // result does not depend on focus changes. The editor is then hidden by hand, as a
            // normal leave would do it.
            card->CommitCellEdit(k.row, k.col);
            ed->setVisible(false);
        }
        tableNo->setFocus();
        // F2 does the same as the Apply button: it stores the tables, closes the card and returns
        // to the home card.
        QTest::keyClick(tableNo, Qt::Key_F2);
        // From 1000, 1005, 1014 and 1030 come the start 001000 and the steps 05, 09 and 16, closed
        // by FF. With these four slots used, 68 zeros fill the line up to 72.
        QCOMPARE(s.taxLine(1), "00050000,02,000100,0003,001000,001000,05,09,16,FF," + zeros(68));
        QCOMPARE(s.taxLine(4), std::string("00050000,01,000000,0000,000100,000000,") + zeros(72));
        QVERIFY(AppFixture::shown(kavora::forms().StartForm));
        QVERIFY(!t->isLoaded());
    }

    void functionKeysOnTheTaxCard()
    {
        TaxSession s;
        auto [t, tableNo, rate] = std::tuple(s.t, s.tableNo, s.rate);
        tableNo->setFocus();
        // The list counts from 0, so three steps down from table 1 reach index 3, which is table
        // 4.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(tableNo, Qt::Key_Down);  // table 4, "% Tax"
        QCOMPARE(tableNo->listIndex(), 3);

        QTest::keyClick(tableNo, Qt::Key_F5);  // the last card: Next is disabled
        QVERIFY(AppFixture::shown(t));

        rate->setFocus();
        QTRY_VERIFY(rate->hasFocus());
        QCoreApplication::processEvents();  // the leave checks of the boxes the list's Tabs passed
        // A refused value: one box, the focus back in the box, nothing stored,
        // and no second round of checks however long events run.
        const std::string before = s.f.read("DATA/mtaxtbl.lnk");
        s.f.boxes->clear();
        // Five decimals are one more than the rate takes. The text is set from code and F2 follows
        // at once, so the check has to happen as part of handling the key.
        rate->setText("1.23456");
        QTest::keyClick(rate, Qt::Key_F2);
        QTRY_VERIFY(!s.f.boxes->boxes().empty());
        // The number of rounds is fixed: enough for a second check to show itself if one were
        // queued, and the loop still ends.
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(s.f.boxes->boxes().size(), std::size_t(1));
        QCOMPARE(s.f.boxes->boxes()[0].text,
                 std::string("The value is not accepted. Type a number from 0.0000 to 999.9999, at most 4 decimals."));
        QCOMPARE(s.f.boxes->boxes()[0].caption, kavora::GetMessageText(1, 21));
        QVERIFY(rate->hasFocus());
        QVERIFY(t->isLoaded());
        // Zero means that no shortcut is waiting any more. Were the F2 still kept after the
        // refusal, a later change of focus could carry it out unasked.
        QCOMPARE(static_cast<home::TaxFormWindow*>(t)->pendingShortcutKey(), 0);
        QCOMPARE(s.f.read("DATA/mtaxtbl.lnk"), before);

        // Mended in the same box, F2 again: accepted once the box has lost the focus.
        rate->setText("6");
        QTest::keyClick(rate, Qt::Key_F2);
        // The card closes while events run and not within the key press, so the test polls for it.
        QTRY_VERIFY(!t->isLoaded());
        QVERIFY(AppFixture::shown(kavora::forms().StartForm));
        // 6 is stored as 00060000, and the type 01 next to it is unchanged.
        QCOMPARE(s.taxLine(4).substr(0, 12), std::string("00060000,01,"));
    }

    void cellEditorOnTheTaxCard()
    {
        TaxSession s;
        auto [tableNo, grid] = std::tuple(s.tableNo, s.grid);
        auto* editor = child<ui::VbTextBox>(s.t, "TaximNumber1");
        tableNo->setFocus();
        QTest::keyClick(tableNo, Qt::Key_Down);  // table 2
        QCoreApplication::processEvents();
        QCOMPARE(grid->textMatrix(3, 1), QString("$1.15"));
        // The counts below row 1 are not edited.
        grid->setRow(3);
        grid->setCol(0);
        emit grid->click();
        // In column 0 a click below row 1 opens nothing; the same row in column 1 does open the
        // editor, so it is the column that decides here.
        QVERIFY(editor->isHidden());
        grid->setCol(1);
        emit grid->click();
        QVERIFY(!editor->isHidden());
        QTRY_VERIFY(editor->hasFocus());
        const QString before = editor->text();
        editor->setCursorPosition(int(before.size()));
        // The letter and the second point are swallowed, so three keys add a single character to
        // the text.
        QTest::keyClicks(editor, "a..");  // digits and one decimal point reach the amount's editor
        QCOMPARE(editor->text(), before + ".");
        // Esc stores the typed value and moves back.
        editor->setText("118");
        // 118 has no decimal point and is read as cents, $1.18. Esc does not throw the entry away
        // here.
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(grid->textMatrix(3, 1), QString("$1.18"));
        QVERIFY(grid->row() != 3 || grid->col() != 1);
        QVERIFY(s.f.boxes->errors().empty());
    }

    // A click on another cell while the editor holds a typed amount: the
    // amount goes into its own cell before the clicked cell's edit begins,
    // whether the editor's leave runs between press and release or after
    // both; a refused entry stays in the editor.
    void clickOnAnotherCellWhileTyping()
    {
        struct Case {
            bool eventsBetween, refused;
            const char* typed;
            // The third case is refused: 12a is no amount, so cell A keeps its $2.05. The first
            // two differ in when the events run and must end the same.
            const char* cellA;
        } cases[] = {{false, false, "123", "$1.23"}, {true, false, "123", "$1.23"}, {false, true, "12a", "$2.05"}};
        for (const Case& k : cases) {
            TaxSession s;
            auto* editor = child<ui::VbTextBox>(s.t, "TaximNumber1");
            auto* card = static_cast<home::TaxFormWindow*>(s.t)->logic();
            s.tableNo->setFocus();
            QTest::keyClick(s.tableNo, Qt::Key_Down);
            QTest::keyClick(s.tableNo, Qt::Key_Down);  // table 3: $1.00, $2.05, $2.25
            QCoreApplication::processEvents();
            // The centre of a cell in viewport coordinates, which is why the clicks below are sent
            // to the viewport and not to the grid.
            const auto at = [&](int r, int c) { return s.grid->visualRect(s.grid->model()->index(r, c)).center(); };
            QTest::mouseClick(s.grid->viewport(), Qt::LeftButton, {}, at(2, 1));
            // The opening of the editor and its focus may take several rounds of events, one
            // queueing the next. A fixed number of rounds lets them finish without the risk of an
            // endless loop.
            for (int i = 0; i < 10; ++i)
                QCoreApplication::processEvents();
            QVERIFY(editor->hasFocus());
            // The editor holds the amount as plain cents, 205 for the $2.05 in the grid.
            QCOMPARE(editor->text(), QString("205"));
            // The position over cell A, in pixels. The row height used in the comparison below is
            // in twips and is divided by 15 for that reason.
            const int overA = editor->y();
            s.f.boxes->clear();
            editor->selectAll();
            if (k.refused) {
                editor->insert(k.typed);  // pasted: typed letters never reach the editor
                s.f.boxes->answer(ui::vbOK);
            } else {
                QTest::keyClicks(editor, k.typed);
            }
            QCOMPARE(editor->text(), QString(k.typed));
            if (k.eventsBetween) {
                QTest::mousePress(s.grid->viewport(), Qt::LeftButton, {}, at(3, 1));
                // Running the events here lets the editor's leave happen while the button is still
                // down, which is the order the plain click in the other branch does not produce.
                QCoreApplication::processEvents();
                QTest::mouseRelease(s.grid->viewport(), Qt::LeftButton, {}, at(3, 1));
            } else {
                QTest::mouseClick(s.grid->viewport(), Qt::LeftButton, {}, at(3, 1));
            }
            for (int i = 0; i < 10; ++i)
                QCoreApplication::processEvents();
            QCOMPARE(s.grid->textMatrix(2, 1), QString(k.cellA));
            QVERIFY(editor->isVisible());
            QVERIFY(editor->hasFocus());
            // An accepted amount lets the edit move on to the clicked row 3; a refused one holds
            // it in row 2 with the typed text, and one box is shown.
            const int editRow = k.refused ? 2 : 3;
            QCOMPARE(card->EditRow, editRow);
            QCOMPARE(editor->text(), k.refused ? QString(k.typed) : QString("225"));
            // Over its cell as the card lays it out: a row lower than over cell A.
            QCOMPARE(editor->y(), overA + (editRow - 2) * s.grid->rowHeight(2) / 15);
            QCOMPARE(s.f.boxes->boxes().size(), std::size_t(k.refused ? 1 : 0));
        }
    }

    void prevKeysOnTheTaxCard()
    {
        for (Qt::Key key : {Qt::Key_F3, Qt::Key_F6}) {
            // Each key needs a card of its own, as the first one closes the card it was pressed
            // on.
            TaxSession s;
            s.f.boxes->clear();
            s.tableNo->setFocus();
            QTest::keyClick(s.tableNo, key);
            // The card before the tax card in the card list: the home card here.
            QCOMPARE(kavora::globals().CurrentCardName, kavora::GetPrevCardName("TAX Table"));
            QCOMPARE(kavora::globals().CurrentCardName, std::string("StartForm"));
            QVERIFY(!s.tax()->isLoaded());
            QVERIFY(AppFixture::shown(kavora::forms().StartForm));
            QVERIFY(s.f.boxes->boxes().empty());
        }
    }

    void fixedTaxDialog()
    {
        Session s;
        s.start();
        // the prepared files as the installation ships them
        const std::string src = std::string(std::getenv("KV_INSTALL_DIR")) + "/DATA/Tax-Data/";
        // Two prepared files are enough. The file ft0405 is left out on purpose of the second
        // half, which picks it and expects the message about it.
        for (const char* n : {"ft0402.dat", "ft0403.dat"}) {
            std::ifstream in(src + n, std::ios::binary);
            std::ostringstream b;
            b << in.rdbuf();
            // A source file that cannot be opened leaves the stream empty, so this check catches a
            // wrong installation path too.
            QVERIFY(!b.str().empty());
            s.f.write(std::string("DATA/Tax-Data/") + n, b.str());
        }
        s.openTax();
        ui::FormHost* t = s.tax();
        auto* button = child<QPushButton>(t, "Command5");
        QVERIFY(!button->isVisible());
        auto* timer = t->widget()->findChild<QTimer*>("TaxTimer1");
        bool timerOffInside = false;
        // The click further down does not return until the modal dialog has closed. What should
        // happen inside is therefore queued beforehand and runs in the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            QWidget* d = QApplication::activeModalWidget();
            QVERIFY(d);
            // The state is kept and checked after the dialog, since it can be seen only while the
            // dialog is open: the card's timer rests during it and runs again afterwards.
            timerOffInside = !timer->isActive();
            auto* list1 = d->findChild<QListWidget*>("List1");
            auto* list2 = d->findChild<QListWidget*>("List2");
            auto* apply = d->findChild<QPushButton*>("Command1");
            QCOMPARE(list1->count(), 48);
            list1->setCurrentRow(4);
            QCOMPARE(list2->count(), 11);
            QCOMPARE(list2->item(0)->text(), QString("     7.000%"));
            // The Apply button appears once a rate is chosen in the second list, not with the
            // first list alone.
            QVERIFY(!apply->isVisible());
            list2->setCurrentRow(2);
            QVERIFY(apply->isVisible());
            apply->click();
        });
        // click() works on the hidden button, where a simulated mouse click would need it on the
        // screen.
        button->click();
        QVERIFY(timerOffInside);
        QVERIFY(timer->isActive());
        auto* grid = child<ui::FlexGrid>(t, "TaxGrid1");
        QCOMPARE(child<ui::VbCombo>(t, "CalcType")->text(), QString("Tax table"));
        QCOMPARE(child<ui::VbTextBox>(t, "TaxRate")->text(), QString("7.25"));
        QCOMPARE(child<ui::VbTextBox>(t, "TaxCycle")->text(), QString("$4.00"));
        QCOMPARE(grid->textMatrix(1, 1), QString("$0.07"));
        QCOMPARE(grid->textMatrix(30, 0), QString("30"));
        // One cycle later the amounts repeat: the $0.07 of row 1 plus the cycle of $4.00 is the
        // $4.07 of row 30. Row 31 is empty, so the table ends there.
        QCOMPARE(grid->textMatrix(30, 1), QString("$4.07"));
        QCOMPARE(grid->textMatrix(31, 1), QString());

        // a missing file: the box, the dialog stays, the card is unchanged
        QTimer::singleShot(0, [&] {
            QWidget* d = QApplication::activeModalWidget();
            QVERIFY(d);
            d->findChild<QListWidget*>("List1")->setCurrentRow(4);
            d->findChild<QListWidget*>("List2")->setCurrentRow(5);
            d->findChild<QPushButton*>("Command1")->click();
            QVERIFY(d->isVisible());
            // The dialog stayed open after the error, so it has to be closed here; otherwise the
            // click that opened it would not return.
            d->findChild<QPushButton*>("Command2")->click();
        });
        s.f.boxes->clear();
        button->click();
        QCOMPARE(s.f.boxes->boxes().size(), std::size_t(1));
        QCOMPARE(s.f.boxes->boxes()[0].text, std::string("apply--NG-RateFile--ft0405-- is Nothing"));
        QCOMPARE(s.f.boxes->boxes()[0].caption, std::string("Environ Check"));
        // The last row still shows the table loaded before, so the missing file changed nothing in
        // the grid.
        QCOMPARE(grid->textMatrix(30, 1), QString("$4.07"));
    }

    void deleteTempDatOnTheHomeAndTaxCards()
    {
        for (bool onTax : {false, true}) {
            Session s;
            s.start();
            if (onTax)
                s.openTax();
            // Two neighbours that must survive: one whose name begins with all.dat and one with
            // the same ending.
            s.f.write("TEMP/all.dat.bak", "2");
            s.f.write("TEMP/keep.dat", "3");
            const QDir temp(QString::fromStdString(s.f.path("TEMP")));
            // The listing is taken before all.dat is written, so after the deletion the folder
            // must match it exactly.
            const QStringList others = temp.entryList(QDir::Files | QDir::Hidden);
            s.f.write("TEMP/all.dat", "1");
            // Starting from 0 makes sure that the 30 checked below was set by the call.
            kavora::appState().transfer.ProcMode = 0;
            if (onTax)
                static_cast<home::TaxFormWindow*>(s.tax())->DeleteTempDat();
            else
                static_cast<home::StartFormWindow*>(kavora::forms().StartForm.get())->DeleteTempDat();
            QCOMPARE(kavora::appState().transfer.ProcMode, 30);
            QVERIFY(!s.f.exists("TEMP/all.dat"));
            QCOMPARE(temp.entryList(QDir::Files | QDir::Hidden), others);
            QCOMPARE(s.f.read("TEMP/all.dat.bak"), std::string("2"));
            QCOMPARE(s.f.read("TEMP/keep.dat"), std::string("3"));
        }
    }

    void noCommandPrints()
    {
        // The print-all run exists without a control that starts it.
        Session s;
        s.start();
        const auto commands = [](ui::FormHost* f) {
            // Both the caption and the object name are collected, so a print command would be
            // found under either of them.
            QStringList out;
            for (QAction* a : f->widget()->findChildren<QAction*>())
                out << a->text() << a->objectName();
            for (QAbstractButton* b : f->widget()->findChildren<QAbstractButton*>())
                out << b->text() << b->objectName();
            return out;
        };
        QStringList all = commands(kavora::forms().StartForm);
        // This choice is the first action on the list, so it opens the card at once; homeList()
        // shows the case where a key came before it.
        s.combo2()->setListIndex(1);  // PLUs
        QVERIFY(AppFixture::shown(kavora::forms().Template1));
        all += commands(kavora::forms().Template1);
        // The list card's Command2 leads back to the home card, from where openTax() can go on.
        QTest::mouseClick(child<QPushButton>(kavora::forms().Template1, "Command2"), Qt::LeftButton);
        s.openTax();
        all += commands(s.tax());
        // Without this an empty collection would pass the next check as well, since nothing is
        // found in nothing.
        QVERIFY(all.size() > 40);
        QVERIFY2(all.filter("print", Qt::CaseInsensitive).isEmpty(),
                 qPrintable(all.filter("print", Qt::CaseInsensitive).join(",")));
    }

    void printAllFromTheHomeCard()
    {
        {
            // The run opens the first service card, prints it and ends
            // there, its Next being unavailable; the home card comes back.
            Session s;
            // The recorder is in place before the start and, being declared later, is removed
            // before the session ends.
            Recorder r;
            s.start();
            std::vector<std::string> log;
            // exchange() puts in a sink that writes to the local log and hands back the old one.
            // The old one has to be restored before this block ends, because the new sink refers
            // to the local vector.
            kavora::LogSink old =
                std::exchange(kavora::services().logSink, [&](std::string_view l) { log.emplace_back(l); });
            auto* home = static_cast<home::StartFormWindow*>(kavora::forms().StartForm.get());
            home->printAll();
            QCOMPARE(kavora::cardData().DispMode, 1);
            // printAll() returns while the run is still going, so the test waits for the flag to
            // fall, for at most 30 seconds.
            QVERIFY(QTest::qWaitFor([] { return kavora::appState().PrintRunActive == 0; }, 30000));
            kavora::services().logSink = old;
            QCOMPARE(log.back(), std::string("Print: the run ends after \"Time_Preset\""));
            // One document has been printed, which matches the log: the run did not go on to a
            // second card.
            QCOMPARE(r.p.documentsEnded(), 1);
            QCOMPARE(kavora::appState().PrintRunCardActive, 0);
            QVERIFY(!kavora::forms().PrintCancel->isLoaded());
            QVERIFY(QTest::qWaitFor([] { return AppFixture::shown(kavora::forms().StartForm); }, 10000));
            // The Tag asked once: Go opens the card chosen in the list again.
            QTest::mouseClick(child<QPushButton>(kavora::forms().StartForm, "Command4"), Qt::LeftButton);
            // The run opened its card with mode 1. The normal opening has mode 2, so nothing of
            // the print run is left over.
            QCOMPARE(kavora::cardData().DispMode, 2);
        }
        {
            // A first card that does not open ends the run at once.
            Session s(false);
            Recorder r;
            s.start();
            auto* home = static_cast<home::StartFormWindow*>(kavora::forms().StartForm.get());
            home->printAll();
            QVERIFY(AppFixture::shown(kavora::forms().StartForm));
            QCOMPARE(kavora::appState().PrintRunActive, 0);
            QVERIFY(!kavora::forms().PrintCancel->isLoaded());
            QCOMPARE(r.p.documentsEnded(), 0);
        }
    }

    // The home card, the tax card and the About box as the user sees them:
    // nothing cut off, nothing over another control, every caption whole.
    // The pictures stay beside the test's files for a look by eye.
    void lookOfTheWindows()
    {
        Session s;
        s.start();
        const QString out = QString::fromLocal8Bit(std::getenv("KV_TEST_TMP"));
        QDir().mkpath(out);
        auto look = [&](ui::FormHost* f, const char* name) {
            QWidget* w = f->widget();
            // The picture is saved before the check, so it is there even when the layout has
            // faults.
            w->grab().save(out + "/" + name + ".png");
            return layoutcheck::faults(w);
        };
        // The faults of all three windows are gathered before the test decides, so one run reports
        // them together.
        QStringList faults = look(kavora::forms().StartForm, "home");
        s.openTax();
        faults += look(s.tax(), "tax");
        kavora::ShowAboutForm();
        faults += look(kavora::forms().AboutForm, "about");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }
};

QTEST_MAIN(HomeWindowsTest)
#include "windows_test.moc"
