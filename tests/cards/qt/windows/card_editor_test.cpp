// The card editor as a user meets it in the running program: the home card's
// Go, an empty card, a list grid, the frame's menus, the function keys, the
// exchange check, applying a key, refused creations, the change tests and the
// close box. Fixed metrics: 15 twips per pixel, a 1024 x 768 screen, fonts
// 16 px high and 7 px per character, combos 21 px, "$" with two digits.
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <cstdio>

#include "card_fixture.h"
#include "cards/editor.h"
#include "cards/card_window.h"
#include "kavora/cardlist.h"
#include "kavora/carddata.h"
#include "kavora/filelist.h"
#include "kavora/kavoraini.h"
#include "kavora/mssage.h"
#include "placement/placement.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "twips/twips.h"
#include "vbcombo/vbcombo.h"
#include "vbtextbox/vbtextbox.h"

namespace {

// One record per line, start and end time. The tests rely on the order: record 2 is 0830,1230, and
// list index 2 is the 0900 record.
const char* kTimes = "0800,1200\r\n0830,1230\r\n0900,1300\r\n";

// A PLU record of the shipped layout with the given code.
std::string plu(const char* code)
{
    std::string r = AppFixture::readSource("tests/fixtures/records/pludata.lnk");
    // Keeps the first record with its line end. The code passed in must have exactly four
    // characters, as it replaces the first four and a shorter one would shift the fields behind
    // it.
    r = r.substr(0, r.find("\r\n") + 2);
    return code + r.substr(4);
}

// The fixed metrics and the regional settings of every case.
struct Metrics : cardtest::FixedMetrics {
    Metrics() : FixedMetrics(true) {}
};

// Tests that open another card ask for the window again instead of trusting the pointer they had
// before.
cards::CardWindow* shownWindow() { return cardtest::shown(); }
using cardtest::open;
using cardtest::tagged;
using cardtest::text;

// Left, top, width and height in twips, as doubles because centring can give halves such as
// 6892.5.
QList<double> rect(QWidget* w)
{
    auto r = ui::twips::twipsRect(w);
    return {r.left, r.top, r.width, r.height};
}

// The editor's control for a window widget.
cards::EditorControl& ctl(cards::CardWindow* w, QWidget* widget)
{
    const auto ref = ui::controlOf(widget);
    cards::EditorControl* c = w->find(ref.name.toStdString(), ref.index);
    // Throwing stops the test at the widget that is not in the window's collection, before a null
    // pointer is turned into a reference.
    if (!c)
        throw std::runtime_error("no control");
    return *c;
}

// Reads the file as it stands and writes it back with the new sections at the end. It has to run
// after start() and before the card is opened.
void appendDisp(AppFixture& f, const std::string& sections)
{
    f.write("DispPgm1.ini", f.read("DispPgm1.ini") + "\r\n" + sections);
}

void click(cards::CardWindow* w, const char* button)
{
    QTest::mouseClick(qobject_cast<QPushButton*>(w->widgetNamed(QString::fromLatin1(button))), Qt::LeftButton);
    QCoreApplication::processEvents();
}

// A key press and release sent to the control as the system delivers them.
class Keys {
public:
    // Both events go straight to the given widget, whichever has the focus. The release therefore
    // reaches the target even when the press has moved the focus elsewhere, so callers must choose
    // the target with care.
    void click(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent e(t, key, mods);
            QApplication::sendEvent(target, &e);
        }
    }
};

// Refuses both operations and counts the attempts, so a test can tell a rewrite that failed from
// one that was never tried. The 210 returned on insert is also the number of the message expected
// in creationRefusals.
struct FailingRewriter : cards::RecordRewriter {
    std::int32_t insertRecord(double, std::int32_t, std::int32_t) override
    {
        ++calls;
        return 210;
    }
    bool deleteRecord(double, std::int32_t) override
    {
        ++calls;
        return false;
    }
    int calls = 0;
};

}  // namespace

// The real road: the opening window's Cancel to the home card, then Go on
// "Time presets" (chosen as a receive leaves it).
cards::CardWindow* goToTimePresets()
{
    // The mark has to be set before MarkTransferCards runs, and both before Cancel brings up the
    // home card, whose combo is expected to offer this card.
    for (auto& item : kavora::transferLists().ModelFileList)
        if (item.Name == "Time_Preset")
            item.Selected = 1;
    kavora::MarkTransferCards();
    kavora::globals().DataOrigin = 3;
    QTest::mouseClick(kavora::forms().OpenForm->widget()->findChild<QPushButton*>("comCancel"), Qt::LeftButton);
    // A function that returns a pointer cannot use QVERIFY, which returns without a value. It
    // gives nullptr instead, and the callers check for that.
    if (!AppFixture::shown(kavora::forms().StartForm))
        return nullptr;
    auto* combo = kavora::forms().StartForm->widget()->findChild<ui::VbCombo*>("Combo2");
    // Return opens whatever the combo shows, so another text here would lead the test to the wrong
    // card.
    if (!combo || combo->text() != "Time presets")
        return nullptr;
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Return);
    QCoreApplication::processEvents();
    return shownWindow();
}

// Each slot, and each pass or block within one, builds its own AppFixture and Metrics, so files
// and boxes do not carry over. A failed QCOMPARE or QVERIFY leaves the whole slot, so the
// remaining passes are then not run.
class CardEditorTest : public QObject {
    Q_OBJECT
private slots:
    // The home card's Go on "Time presets" opens the card in Template1.
    void goFromTheHomeCard()
    {
        AppFixture f;
        Metrics m;
        QVERIFY(!f.start());
        f.write("DATA/mtimtbl.lnk", kTimes);
        auto* w = goToTimePresets();
        QVERIFY(w);
        // The first card opened after the start goes into Template1, and TemplateToggle is then
        // expected to be 1.
        QCOMPARE(w, static_cast<cards::CardWindow*>(kavora::forms().Template1.get()));
        QVERIFY(!AppFixture::shown(kavora::forms().StartForm));
        QCOMPARE(w->widget()->windowTitle(), QString::fromStdString(kavora::GetMesText("Window Title", "Title")));
        QCOMPARE(w->widget()->property("Tag").toString(), QString("Time_Preset"));
        for (auto [button, key] :
             {std::pair{"Command1", "Apply"}, {"Command4", "Next"}, {"Command3", "Prev"}, {"Command2", "Home"}})
            QCOMPARE(qobject_cast<QPushButton*>(w->widgetNamed(button))->text(),
                     QString::fromStdString(kavora::GetMesText("Command Button", key)));
        // Element 0 belongs to the window's design and stays hidden; the card's own controls have
        // higher element numbers.
        QVERIFY(w->widgetNamed("DLCombo", 0)->isHidden());
        QCOMPARE(kavora::appState().TemplateToggle, 1);
        // The stored 0800 loses its leading zero on the card.
        QCOMPARE(text(tagged(w, "Start")), QString("800"));
    }

    // A card without items: the buttons alone, centred; the centring on
    // another screen and a window taller than the screen.
    void emptyCardAndCentring()
    {
        AppFixture f;
        Metrics m;
        QVERIFY(!f.start());
        f.write("DATA/mtimtbl.lnk", kTimes);
        appendDisp(f, "[Time_Preset Empty]\r\nnum=0\r\n");
        auto* w = open("Time_Preset Empty");
        QVERIFY(w);
        // An equal count means that no control was added to the designed ones.
        QCOMPARE(static_cast<int>(w->collection().size()), w->designedCount());
        QCOMPARE(rect(w->widgetNamed("Command1")).mid(0, 2), (QList<double>{300, 240}));
        // The screen is 1024 * 15 = 15360 by 768 * 15 = 11520 twips. Centred, the left edge is
        // (15360 - 1575) / 2 = 6892.5 and the top (11520 - 3460) / 2 = 4030.
        QCOMPARE(rect(w->widget()), (QList<double>{6892.5, 4030, 1575, 3460}));
        QCOMPARE(w->sizeLimits().GridWidthLimit, 7905);
        QCOMPARE(w->sizeLimits().GridHeightLimit, 6140);

        // The card is opened again because its place is worked out on opening. With 38400 by 21600
        // twips the same window goes to (38400 - 1575) / 2 = 18412.5 and (21600 - 3460) / 2 =
        // 9070.
        ui::twips::setScreenSizeOverride(2560, 1440);
        w->openCardAtRecord("Time_Preset Empty", 1);
        QCoreApplication::processEvents();
        w = shownWindow();
        QCOMPARE(rect(w->widget()).mid(0, 2), (QList<double>{18412.5, 9070}));

        // The small screen has to come back first: 12000 twips fit on the large one but not into
        // 11520. Plain centring would give a top of -240, above the screen, and the expected top
        // is 150 instead.
        ui::twips::setScreenSizeOverride(1024, 768);
        ui::twips::setTwipsRect(w->widget(), 0, 0, 1575, 12000);
        ui::CenterForm(*w->widget());
        QCOMPARE(rect(w->widget()).at(1), 150.0);
    }

    // The Grid items of one cell make one list grid, filled with the file's codes.
    void listGrid()
    {
        // The second pass has an empty data file, for which only the number of rows is checked.
        for (int records : {25, 0}) {
            AppFixture f;
            Metrics m;
            QVERIFY(!f.start());
            std::string times;
            char line[32];
            for (int r = 1; r <= records; ++r) {
                // Every record gets its own times, so 25 lines run from 0801,1201 to 0825,1225. A
                // line needs 12 characters with its line end and the closing zero, well within the
                // buffer.
                std::snprintf(line, sizeof line, "%04d,%04d\r\n", 800 + r, 1200 + r);
                times += line;
            }
            f.write("DATA/mtimtbl.lnk", times);
            // The three Grid items share the same cell, 1,4, which is what joins them into one
            // grid.
            appendDisp(f, "[Time_Preset GridList]\r\nGrid1-4=2,8\r\nnum=4\r\n"
                          "key1=Line1,0,0,Line,1,1,0,0,30\r\nkey2=Preset No.,1,2,Grid,1,4,0,0,10\r\n"
                          "key3=Start,0,2,Grid,1,4,0,0,6\r\nkey4=End,0,0,Grid,1,4,0,0,8\r\n");
            auto* w = open("Time_Preset GridList");
            QVERIFY(w);
            QCOMPARE(kavora::cardData().DataKind, 10);
            int grids = 0;
            // Element 0 is the designed grid and is left out of the count.
            for (const auto& e : w->collection())
                if (e.name == "Grid1" && e.element > 0)
                    ++grids;
            QCOMPARE(grids, 1);
            // The element number is the number of the item's key line: key2 is the first Grid
            // item, so the grid is element 2. The other two items get no element of their own.
            auto* g = qobject_cast<ui::FlexGrid*>(w->widgetNamed("Grid1", 2));
            QVERIFY(g);
            if (records == 0) {
                QCOMPARE(g->rows(), 10);
                continue;
            }
            QCOMPARE(g->property("Tag").toString(), QString("GridPreset No."));
            QCOMPARE(g->cols(), 3);
            // One heading row and 25 records.
            QCOMPARE(g->rows(), 26);
            // the two shown columns and the vertical scroll bar of 25 records in 8 rows
            const double bar = ui::twips::toTwips(ui::twips::scrollBarExtentPixels());
            QCOMPARE(rect(g).mid(2, 2), (QList<double>{2440 + bar, 3105}));
            // The grid keeps whole pixels: 1400 and 1120 twips come back as 1395 and 1125.
            auto px = [](int tw) { return ui::twips::toTwips(ui::twips::toPixels(tw)); };
            // The widths follow the last figure of each item, 140 twips per character: 10, 6 and 8
            // give 1400, 840 and 1120. Only 840 is a whole number of pixels, 56, and so comes back
            // unchanged.
            QCOMPARE((QList<int>{g->colWidth(0), g->colWidth(1), g->colWidth(2)}),
                     (QList<int>{px(1400), px(840), px(1120)}));
            QCOMPARE((QStringList{g->textMatrix(0, 0), g->textMatrix(0, 1), g->textMatrix(0, 2)}),
                     (QStringList{"Preset No.", "Start", "End"}));
            // cellAlignment speaks of the current cell, so row and column must be set before it is
            // read.
            g->setRow(0);
            for (int c = 0; c < 3; ++c) {
                g->setCol(c);
                QCOMPARE(g->cellAlignment(), 1);  // left, centred vertically
            }
            // The first column is not stored in the file; it is the record's own number.
            for (int r = 1; r <= 25; ++r)
                QCOMPARE(g->textMatrix(r, 0), QString::number(r));
            int captions = 0;
            // The search starts behind the designed controls. Three items in one grid must still
            // leave a single caption, that of the first item.
            for (int i = w->designedCount(); i < static_cast<int>(w->collection().size()); ++i)
                if (w->widgetAt(i)->property("Tag").toString() == "Preset No.Label")
                    ++captions;
            QCOMPARE(captions, 1);
            const auto& items = kavora::cardData().DisplayItems;
            // DisplayItems counts from 0, so these are key3 and key4. The value -1 says that they
            // have no control of their own, because the grid belongs to key2.
            QCOMPARE(items[2].ControlIndex, -1);
            QCOMPARE(items[3].ControlIndex, -1);
            QCOMPARE(w->editor().CodePageRow, 2);
        }
    }

    // The Edit menu of the function list, a missing menu caption, Apply off.
    void frameEditMenuAndApplyOff()
    {
        AppFixture f;
        Metrics m;
        QVERIFY(!f.start());
        f.copyRecords("Mfnctbl.lnk", "DATA/Mfnctbl.lnk");
        f.write("DATA/mtimtbl.lnk", kTimes);
        std::string mes = f.read("Mes_Text.ini");
        // The lengths 12 and 14 are those of the searched texts and must change with them. If a
        // text is not found, replace throws, so a changed message file cannot pass unnoticed.
        mes.replace(mes.find("EditCut=Cu&t"), 12, "EditCut=NULL");
        mes.replace(mes.find("EditCopy=&Copy"), 14, "EditCopy=C&opy it");
        f.write("Mes_Text.ini", mes);
        std::string disp = f.read("DispPgm1.ini");
        // The 15 characters are the section line with its line end, so the new key lands directly
        // under the heading. The closing bracket keeps the search from stopping at a section whose
        // name merely begins the same way.
        disp.insert(disp.find("[Time_Preset]\r\n") + 15, "Apply=off\r\n");
        f.write("DispPgm1.ini", disp);

        auto* w = open("Function List");
        QVERIFY(w);
        // This list card hides the editing entries and their separators, and leaves only the
        // character entry in sight, though disabled.
        for (const char* e : {"menuEditCut", "menuEditCopy", "menuEditPast", "S7", "menuEditCreate", "menuEditDelete",
                              "S3", "menuEditStackAdd", "menuEditStackDelete"})
            QVERIFY2(!w->menuEntry(e)->isVisible(), e);
        QVERIFY(w->menuEntry("menuEditCharacter")->isVisible());
        QVERIFY(!w->menuEntry("menuEditCharacter")->isEnabled());

        w = open("Time_Preset");
        QVERIFY(w);
        // The same entries must come back for an ordinary card. They are visible but disabled,
        // which is checked apart from visibility.
        for (const char* e : {"menuEditCut", "menuEditCopy", "menuEditPast", "S7", "menuEditCharacter"})
            QVERIFY2(w->menuEntry(e)->isVisible(), e);
        for (const char* e : {"menuEditCut", "menuEditCopy", "menuEditPast", "menuEditCharacter"})
            QVERIFY2(!w->menuEntry(e)->isEnabled(), e);
        // The caption NULL leaves the text the entry already had, while the other caption is taken
        // over from the file.
        QCOMPARE(w->menuEntry("menuEditCut")->text(), QString("Cu&t"));
        QCOMPARE(w->menuEntry("menuEditCopy")->text(), QString("C&opy it"));
        QVERIFY(!w->widgetNamed("Command1")->isEnabled());
    }

    // F2 wherever the focus is saves as Apply does; an entry puts the key
    // aside before the focus moves. F5 with Next disabled, F3 and Shift+F2
    // do nothing.
    void functionKeysThroughTheKeyboard()
    {
        // The key is pressed once on a button and once in the text box that was just edited, since
        // the two handle it differently.
        for (const char* focus : {"Command3", "End"}) {
            AppFixture f;
            Metrics m;
            QVERIFY(!f.start());
            f.write("DATA/mtimtbl.lnk", kTimes);
            // Going through the home card matters here, as a successful Apply is expected to
            // return to it.
            auto* w = goToTimePresets();
            QVERIFY(w);
            w->openCardAtRecord("Time_Preset", 2);
            QCoreApplication::processEvents();
            w = shownWindow();
            QApplication::setActiveWindow(w->widget());
            // Without an active window focusWidget() would not give the widget that was just
            // focused.
            QVERIFY(QTest::qWaitForWindowActive(w->widget()));
            auto* end = qobject_cast<ui::VbTextBox*>(tagged(w, "End"));
            end->setFocus();
            // The typed digits have to replace the old time, not join it.
            end->selectAll();
            QTest::keyClicks(end, "1330");
            QWidget* target = QString(focus) == "End" ? static_cast<QWidget*>(end) : w->widgetNamed(focus);
            target->setFocus();
            QCOMPARE(QApplication::focusWidget(), target);

            QVERIFY(!w->widgetNamed("Command4")->isEnabled());
            Keys keys;
            keys.click(target, Qt::Key_F5);
            keys.click(target, Qt::Key_F3);
            keys.click(target, Qt::Key_F2, Qt::ShiftModifier);
            QCoreApplication::processEvents();
            QCOMPARE(shownWindow(), w);
            // The edit to 1330 is already on the card, so an unchanged file shows that none of the
            // three keys saved anything.
            QCOMPARE(f.read("DATA/mtimtbl.lnk"), std::string(kTimes));

            // What the key left when the focus reached Apply.
            int pendingAtApply = -1;
            // Notes the moment Apply receives the focus. The filter returns false so the button
            // still gets its event, and the starting value of -1 remains if the focus never
            // arrives.
            struct Watch : QObject {
                std::function<void()> onFocus;
                bool eventFilter(QObject*, QEvent* e) override
                {
                    if (e->type() == QEvent::FocusIn)
                        onFocus();
                    return false;
                }
            } watch;
            watch.onFocus = [&] { pendingAtApply = w->editor().PendingShortcutKey; };
            w->widgetNamed("Command1")->installEventFilter(&watch);
            // The focus is asked for afresh, since the keys sent before may have moved it.
            keys.click(QApplication::focusWidget(), Qt::Key_F2);
            QCoreApplication::processEvents();
            // 113 is the key code of F2. Only the text box is expected to hold the key back; from
            // a button nothing is claimed about it.
            if (QString(focus) == "End")
                QCOMPARE(pendingAtApply, 113);
            QCOMPARE(f.read("DATA/mtimtbl.lnk"), std::string("0800,1200\r\n0830,1330\r\n0900,1300\r\n"));
            QVERIFY(AppFixture::shown(kavora::forms().StartForm));
            QCOMPARE(f.boxes->boxes().size(), std::size_t(0));
            // the saved item goes with the next send
            int selected = -1;
            // An entry missing from the list leaves -1, so it fails the check just as an
            // unselected one does.
            for (const auto& item : kavora::transferLists().TransferFileList)
                if (item.Name == "Time_Preset")
                    selected = item.Selected;
            QCOMPARE(selected, 1);
        }
    }

    // Exchange rates: a rate of 0 beside a factor is refused before anything is saved.
    void exchangeCheckOnApply()
    {
        // The values are rate, factor and digits in that order. A zero rate is refused only beside
        // a factor: all three at zero are accepted.
        struct Case {
            const char *a, *b, *c;
            bool refused;
        } cases[] = {{"0", "5", "3", true}, {"0", "0", "0", false}, {"2", "5", "3", false}};
        for (const auto& k : cases) {
            AppFixture f;
            Metrics m;
            QVERIFY(!f.start());
            f.write("Ctrldata1.ini", f.read("Ctrldata1.ini") +
                                         "\r\n[Optional]\r\nReadWrite=0\r\nnum=3\r\n"
                                         "key1=Rate,mexchg,1,0,P,4,0,9999\r\nkey2=Factor,mexchg,2,0,P,4,0,9999\r\n"
                                         "key3=Digits,mexchg,3,0,P,4,0,9999\r\n");
            // The title, the line and the five notes fill keys 1 to 7, so the three entry fields
            // are keys 8 to 10 and thus elements 8 to 10 of Text2.
            appendDisp(f, "[Optional ExchangeEuro]\r\nnum=10\r\nkey1=Optional ExchangeEuro,0,0,Title,1,1,0,0,20\r\n"
                          "key2=Line1,0,0,Line,1,2,0,0,40\r\nkey3=Note1,0,0,Label,1,3,0,0,6\r\n"
                          "key4=Note2,0,0,Label,1,4,0,0,6\r\nkey5=Note3,0,0,Label,1,5,0,0,6\r\n"
                          "key6=Note4,0,0,Label,1,6,0,0,6\r\nkey7=Note5,0,0,Label,1,7,0,0,6\r\n"
                          "key8=Rate,0,1,TextNum,3,3,2,4,6\r\nkey9=Factor,0,1,TextNum,3,4,2,4,6\r\n"
                          "key10=Digits,0,1,TextNum,3,5,2,4,6\r\n");
            // The stored ones differ from the entered values in every case, so a save that went
            // through would show in the file.
            const std::string before = "0001,0001,0001\r\n";
            f.write("DATA/mexchg.lnk", before);
            auto* w = open("Optional ExchangeEuro");
            QVERIFY(w);
            const char* values[] = {k.a, k.b, k.c};
            for (int n = 8; n <= 10; ++n) {
                auto* t = qobject_cast<ui::VbTextBox*>(w->widgetNamed("Text2", n));
                QVERIFY(t);
                t->setText(values[n - 8]);
            }
            // Queued for the accepted cases too; there it stays unused, as the count of 0 boxes
            // shows.
            f.boxes->answer(ui::vbOK);
            click(w, "Command1");
            if (k.refused) {
                QCOMPARE(f.boxes->boxes().size(), std::size_t(1));
                QCOMPARE(f.box(0).text, kavora::GetMessageText(0, 31));
                QCOMPARE(f.box(0).caption, kavora::GetMessageText(1, 21));
                QCOMPARE(f.box(0).style, int(ui::vbOKOnly));
                QCOMPARE(f.read("DATA/mexchg.lnk"), before);
                QCOMPARE(shownWindow(), w);
            } else {
                QCOMPARE(f.boxes->boxes().size(), std::size_t(0));
                // Three zeros in front make four digits only because the case values have a single
                // one: 5 becomes 0005.
                QCOMPARE(f.read("DATA/mexchg.lnk"), std::string("000") + k.a + ",000" + k.b + ",000" + k.c + "\r\n");
            }
        }
    }

    // A new choice in the key list shows its record; an edit first asks.
    void applyingTheKeyList()
    {
        AppFixture f;
        Metrics m;
        QVERIFY(!f.start());
        f.write("DATA/mtimtbl.lnk", kTimes);
        auto* w = open("Time_Preset", 1);
        QVERIFY(w);
        auto* key = qobject_cast<ui::VbCombo*>(tagged(w, "Preset No."));
        auto& s = kavora::appState();
        // The list index is moved while CardReady is 0, and the flag is back at 1 before the
        // change is applied by hand. Applying must leave it at 1, which is checked below.
        s.CardReady = 0;
        key->setListIndex(2);
        s.CardReady = 1;
        w->editor().ApplyControlChange(ctl(w, key));
        QCOMPARE(f.boxes->boxes().size(), std::size_t(0));
        // List index 2 is the third record, 0900,1300.
        QCOMPARE(text(tagged(w, "Start")), QString("900"));
        QCOMPARE(text(tagged(w, "End")), QString("1300"));
        QCOMPARE(s.CardReady, 1);

        w = open("Time_Preset", 1);
        key = qobject_cast<ui::VbCombo*>(tagged(w, "Preset No."));
        // This edit makes the card differ from its record, so the new key may not simply replace
        // what is shown.
        qobject_cast<ui::VbTextBox*>(tagged(w, "Start"))->setText("805");
        s.CardReady = 0;
        key->setListIndex(2);
        s.CardReady = 1;
        f.boxes->answer(ui::vbCancel);
        w->editor().ApplyControlChange(ctl(w, key));
        QCOMPARE(f.boxes->boxes().size(), std::size_t(1));
        QCOMPARE(f.box(0).caption, kavora::GetMessageText(1, 8));
        // Cancel puts the key back to the first record and keeps the edited text, so nothing typed
        // is lost.
        QCOMPARE(key->listIndex(), 0);
        QCOMPARE(text(tagged(w, "Start")), QString("805"));
    }

    // A code typed into the PLU key list shows that PLU; the list is filled
    // again so that the next save stores into the record shown.
    void pluCodeTypedIntoTheKeyList()
    {
        AppFixture f;
        Metrics m;
        QVERIFY(!f.start());
        f.write("DATA/pludata.lnk", plu("0010") + plu("0020") + plu("0030"));
        auto* w = open("PLU Item", 1);
        QVERIFY(w);
        auto* key = qobject_cast<ui::VbCombo*>(tagged(w, "PLU Code"));
        QVERIFY(key);
        QCOMPARE(key->text(), QString("10"));
        key->setText("20");
        w->editor().ApplyControlChange(ctl(w, key));
        QCOMPARE(f.boxes->boxes().size(), std::size_t(0));
        QCOMPARE(key->text(), QString("20"));
        // The refilled list begins with the PLU shown, so index 0 now stands for 0020 and no
        // longer for 0010.
        QCOMPARE(key->list(0), QString("20"));
        QCOMPARE(key->listIndex(), 0);
        click(w, "Command1");
        const std::string data = f.read("DATA/pludata.lnk");
        // Saving into the first record would have written 0020 over 0010. The second record starts
        // just behind the first line end.
        QCOMPARE(data.substr(0, 4), std::string("0010"));
        QCOMPARE(data.substr(data.find("\r\n") + 2, 4), std::string("0020"));
        QCOMPARE(f.boxes->boxes().size(), std::size_t(0));
    }

    // Refused creations change nothing: a full register, a card without
    // Create/Delete, a rewrite that fails.
    void creationRefusals()
    {
        const std::string three = plu("0001") + plu("0002") + plu("0003");
        {
            AppFixture f;
            Metrics m;
            QVERIFY(!f.start());
            f.write("DATA/pludata.lnk", three);
            // The 0003 in this header becomes the count of 3, which the three stored PLUs already
            // use up, so there is no place for another.
            f.write("TEMP/pludata.fds", "00,01,0003,0000\r\n");
            kavora::globals().DataOrigin = 3;
            kavora::LoadPluFdsHeader();
            QCOMPARE(kavora::transferLists().PluHeaderCount, 3);
            auto* w = open("PLU Item", 1);
            QVERIFY(w);
            auto* key = qobject_cast<ui::VbCombo*>(tagged(w, "PLU Code"));
            key->setText("25");
            // Answers however many boxes appear, so the count of one below proves that the refusal
            // came without a creation question before it.
            f.boxes->answerRestWith(ui::vbOK);
            w->editor().ApplyControlChange(ctl(w, key));
            QCOMPARE(f.boxes->boxes().size(), std::size_t(1));
            QCOMPARE(f.box(0).text, kavora::GetMessageText(0, 16));
            QCOMPARE(f.box(0).caption, kavora::GetMessageText(1, 16));
            QCOMPARE(f.box(0).style, int(ui::vbExclamation));
            QCOMPARE(f.read("DATA/pludata.lnk"), three);
        }
        {
            AppFixture f;
            Metrics m;
            QVERIFY(!f.start());
            f.write("DATA/mtimtbl.lnk", kTimes);
            // The key is a DropDownCombo here, so a number outside the list can be typed. The file
            // has three records, and 7 asks for one that does not exist.
            appendDisp(f, "[Time_Preset Edit]\r\nnum=4\r\nkey1=Time_Preset,0,0,Title,1,1,0,0,20\r\n"
                          "key2=Preset No.,1,1,DropDownCombo,2,2,0,0,4\r\n"
                          "key3=Start,0,1,TextNum,2,3,0,0,6\r\nkey4=End,0,1,TextNum,2,4,0,0,6\r\n");
            auto* w = open("Time_Preset Edit", 1);
            QVERIFY(w);
            auto* key = qobject_cast<ui::VbCombo*>(tagged(w, "Preset No."));
            key->setText("7");
            f.boxes->answer(ui::vbOK);
            w->editor().ApplyControlChange(ctl(w, key));
            QCOMPARE(f.boxes->boxes().size(), std::size_t(1));
            QCOMPARE(f.box(0).text, kavora::GetMessageText(0, 15));
            QCOMPARE(f.box(0).caption, kavora::GetMessageText(1, 14));
            QCOMPARE(f.box(0).style, int(ui::vbExclamation));
            // The card must still stand on the first record, with that record's values on show.
            QCOMPARE(kavora::cardData().CurrentRecordIndex, 1);
            QCOMPARE(text(tagged(w, "Start")), QString("800"));
            QCOMPARE(f.read("DATA/mtimtbl.lnk"), std::string(kTimes));
        }
        {
            AppFixture f;
            Metrics m;
            QVERIFY(!f.start());
            f.write("DATA/pludata.lnk", three);
            FailingRewriter rewriter;
            // The service holds a plain pointer to a local object, so it must be cleared before
            // the block ends.
            kavora::services().recordRewriter = &rewriter;
            auto* w = open("PLU Item", 1);
            QVERIFY(w);
            auto& c = kavora::cardData();
            // Room for new PLUs, as a received descriptor would give.
            c.LinkRecordLimit = 100;
            c.LinkRecordCount = 3;
            // Taken after the limit and count were set, so the comparison at the end is with 3 and
            // the mode before the attempt.
            const auto count = c.LinkRecordCount;
            const auto mode = c.LinkMode;
            auto* key = qobject_cast<ui::VbCombo*>(tagged(w, "PLU Code"));
            key->setText("25");
            f.boxes->answerRestWith(ui::vbOK);  // the creation question, then the failure
            w->editor().ApplyControlChange(ctl(w, key));
            // Cleared before the checks, because a failing check leaves the slot at once and would
            // let the pointer outlive the rewriter.
            kavora::services().recordRewriter = nullptr;
            QCOMPARE(f.boxes->boxes().size(), std::size_t(2));
            // The question names the typed code in brackets between two message texts, here [25].
            QCOMPARE(f.box(0).text, kavora::GetMessageText(0, 19) + " [25] " + kavora::GetMessageText(0, 17));
            QVERIFY(rewriter.calls >= 1);
            QVERIFY(!f.boxes->boxes().empty());
            const auto& last = f.boxes->boxes().back();
            // The number returned by insertRecord selects this message, so the user sees the
            // reason of the rewriter itself.
            QCOMPARE(last.text, kavora::GetMessageText(0, 210));
            QCOMPARE(last.caption, kavora::GetMessageText(1, 10));
            QCOMPARE(f.read("DATA/pludata.lnk"), three);
            // Count and mode may be altered while a record is created; after the failure both must
            // be back, or the next access would work with a record that was not added.
            QCOMPARE(c.LinkRecordCount, count);
            QCOMPARE(c.LinkMode, mode);
        }
    }

    // Nothing to lose on an empty PLU file; a spin box showing 0 is not a change.
    void changeTests()
    {
        {
            AppFixture f;
            Metrics m;
            QVERIFY(!f.start());
            f.write("DATA/pludata.lnk", "");
            f.write("DATA/mtimtbl.lnk", kTimes);
            auto* w = open("PLU Item", 1);
            QVERIFY(w);
            // Every text box and combo added by the card is given a 9, yet with no record behind
            // them there is nothing to differ from.
            for (int i = w->designedCount(); i < static_cast<int>(w->collection().size()); ++i) {
                if (auto* t = qobject_cast<ui::VbTextBox*>(w->widgetAt(i)))
                    t->setText("9");
                else if (auto* c = qobject_cast<ui::VbCombo*>(w->widgetAt(i)))
                    c->setText("9");
            }
            // Index -1 finds a control that is not part of an array.
            cards::EditorControl* none = w->find("Command1", -1);
            QCOMPARE(w->editor().IsCardChanged(*none), 0);
            QCOMPARE(w->editor().IsListCardChanged(), 0);
            // Leaving by Prev must not ask about changes either.
            click(w, "Command3");
            QCOMPARE(f.boxes->boxes().size(), std::size_t(0));
        }
        {
            AppFixture f;
            Metrics m;
            QVERIFY(!f.start());
            f.write("DATA/mtimtbl.lnk", "0012,1200\r\n0830,1230\r\n");
            appendDisp(f, "[Time_Preset Spin]\r\nnum=5\r\nkey1=Time_Preset,0,0,Title,1,1,0,0,20\r\n"
                          "key2=Line1,0,0,Line,1,2,0,0,40\r\nkey3=Preset No.,1,1,DropDownList,2,3,2,4,4\r\n"
                          "key4=Start,0,1,SpinBox,2,4,2,4,6\r\nkey5=End,0,1,Text,2,5,2,4,6\r\n");
            auto* w = open("Time_Preset Spin", 1);
            QVERIFY(w);
            // The spin box is key4 of the card, hence element 4 of Text3.
            auto* spin = qobject_cast<ui::VbTextBox*>(w->widgetNamed("Text3", 4));
            QVERIFY(spin);
            QCOMPARE(spin->text(), QString("12"));
            QVERIFY(spin->isEnabled());
            spin->setText("0");
            // The record holds 12, so 0 does differ from it but is still not counted; 13 is, which
            // shows that the comparison itself works.
            QCOMPARE(w->editor().IsListCardChanged(), 0);
            spin->setText("13");
            QCOMPARE(w->editor().IsListCardChanged(), 1);
        }
    }

    // The close box of a card window: the exit question, then the save loop
    // until No; the program ends with the work files enciphered away.
    void closeBox()
    {
        AppFixture f;
        Metrics m;
        QVERIFY(!f.start());
        f.write("DATA/mtimtbl.lnk", kTimes);
        auto* w = goToTimePresets();
        QVERIFY(w);
        // With No to the exit question the window stays open and no end code is set.
        f.boxes->answer(ui::vbNo);
        AppFixture::closeBox(w);
        QCOMPARE(f.boxes->boxes().size(), std::size_t(1));
        QCOMPARE(f.box(0).text, kavora::GetMessageText(0, 7));
        QCOMPARE(f.box(0).caption, kavora::GetMessageText(1, 3));
        QVERIFY(AppFixture::shown(w));
        QVERIFY(!f.endCode);

        // The variables stay set for the rest of the process. Slots run in the order they are
        // declared and this is the last one, so a slot added below would run with them too.
        setenv("KV_STUB_SCRAMBLE_RETURN", "-1", 1);
        setenv("KV_STUB_SCRAMBLE_WRITE_RESULT", "0", 1);
        // The answers go in order to the exit question, the first save question and its repeat;
        // the No ends the loop.
        f.boxes->answer(ui::vbYes).answer(ui::vbYes).answer(ui::vbNo);
        AppFixture::closeBox(w);
        QCoreApplication::processEvents();
        const auto& boxes = f.boxes->boxes();
        // The list still holds the box of the first attempt, so index 1 is the second exit
        // question and indexes 2 and 3 are the two save questions.
        QCOMPARE(boxes.size(), std::size_t(4));
        for (std::size_t b : {2u, 3u}) {
            QCOMPARE(boxes[b].text, kavora::GetMesText("Save tmpfile Dialog", "msg"));
            QCOMPARE(boxes[b].style, int(ui::vbYesNo | ui::vbQuestion));
        }
        QCOMPARE(f.endCode, std::optional<int>(0));
        const auto calls = f.stubCalls();
        QVERIFY(!calls.empty());
        // Looks at the last recorded call only, as others may come before it.
        QVERIFY(calls.back().find("/s") != std::string::npos);
        // The times file was written there at the start, so its absence shows that the work files
        // are gone from the folder.
        for (const auto& e : fs::directory_iterator(f.path("DATA")))
            QVERIFY2(e.path().extension() != ".lnk", e.path().c_str());
    }
};

// Supplies main with one QApplication that all slots share, which is why each of them sets up its
// own program state.
QTEST_MAIN(CardEditorTest)
#include "card_editor_test.moc"
