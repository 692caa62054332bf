// The card editor window on the real program: opening and alternating the
// two instances, the generated layout, the frame's menus, Apply, the save
// question and the function keys. Fixed metrics: 15 twips per pixel, a
// 1024 x 768 screen, fonts 16 px high and 7 px per character, combos 21 px.
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "card_fixture.h"
#include "layout_check.h"
#include "cards/card_window.h"
#include "kavora/cardlist.h"
#include "kavora/carddata.h"
#include "kavora/mssage.h"
#include "docopen/docopen.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "twips/twips.h"

namespace {

// Three records of start and end time, four digits each, lines ending in CR LF. Cases that apply
// an edit compare the whole file with this text, so a change here means changing their expected
// strings too.
const char* kTimes = "0800,1200\r\n0830,1230\r\n0900,1300\r\n";

// The fixed metrics and "$" with two digits for the case's life; the card helpers.
class Window : public cardtest::FixedMetrics {
public:
    // The fixture is not used in the body. Asking for it makes the compiler demand that one exists
    // first, because the currency settings written by `FixedMetrics(true)` go into its folder.
    // Declared after the fixture, this object is also destroyed before it.
    explicit Window(AppFixture&) : FixedMetrics(true) {}
    // Drops the window that `cardtest::open` returns. A case asks `shownWindow()` afterwards,
    // where null means that no card window came up.
    static void open(const std::string& card, int record = 1) { cardtest::open(card, record); }
    static cards::CardWindow* shownWindow() { return cardtest::shown(); }
    // Searches as plain QWidget, so a control of any class with that tag is found and the caller
    // casts it. The search starts behind the designed controls, so a frame control with the same
    // tag is never returned.
    static QWidget* tagged(cards::CardWindow* w, const QString& tag) { return cardtest::tagged(w, tag); }
    static QString text(QWidget* w) { return cardtest::text(w); }
    // Left, top, width and height in twips, in that order. They stay doubles because a centred
    // frame can start on half a twip, as in `layoutOfAGeneratedCard`.
    static QList<double> rect(QWidget* w)
    {
        auto r = ui::twips::twipsRect(w);
        return {r.left, r.top, r.width, r.height};
    }
};

}  // namespace

// QTest runs each private slot as a case of its own. Each makes its own AppFixture, so no files,
// boxes or settings are handed from one case to the next. The order matters: fixture, then fixed
// metrics where used, then `start()`, then the data files, and only then the card, which shows
// what those files hold. A failed QVERIFY or QCOMPARE leaves the slot at once, so later lines may
// rely on earlier checks.
class CardWindowTest : public QObject {
    Q_OBJECT
private slots:
    void opensAndAlternates()
    {
        AppFixture f;
        Window win(f);
        QVERIFY(!f.start());
        f.write("DATA/mtimtbl.lnk", kTimes);
        win.open("Time_Preset");
        auto* w = Window::shownWindow();
        QVERIFY(w);
        QCOMPARE(w, static_cast<cards::CardWindow*>(kavora::forms().Template1.get()));
        QCOMPARE(w->widget()->property("Tag").toString(), QString("Time_Preset"));
        QCOMPARE(w->widget()->windowTitle(), QString::fromStdString(kavora::GetMesText("Window Title", "Title")));
        QCOMPARE(qobject_cast<QPushButton*>(w->widgetNamed("Command1"))->text(),
                 QString::fromStdString(kavora::GetMesText("Command Button", "Apply")));
        QVERIFY(w->widgetNamed("DLCombo", 0)->isHidden());
        // The toggle tells the two instances apart: it stands at 1 after the first has been loaded
        // and is back at 0 once the second has, as checked at the end of this case.
        QCOMPARE(kavora::appState().TemplateToggle, 1);

        // Opening a record from inside a card window goes to the other instance, not to the one
        // that asks. The events are run first, then the shown window is looked up again, since `w`
        // is no longer the visible one.
        w->openCardAtRecord("Time_Preset", 2);
        QCoreApplication::processEvents();
        auto* w2 = Window::shownWindow();
        QCOMPARE(w2, static_cast<cards::CardWindow*>(kavora::forms().Template2.get()));
        QVERIFY(!kavora::forms().Template1->isVisible());
        // The file holds "0830" but the field shows it without the leading zero. Writing puts the
        // zero back, which `saveQuestionOfPrev` checks with 805 becoming "0805".
        QCOMPARE(Window::text(Window::tagged(w2, "Start")), QString("830"));
        QCOMPARE(Window::text(Window::tagged(w2, "End")), QString("1230"));
        auto* key = qobject_cast<ui::VbCombo*>(Window::tagged(w2, "Preset No."));
        QVERIFY(key);
        // The key combo has one entry per record, numbered from 1, while its indexes count from 0.
        // With three records the entry at index 2 is "3", and record 2 is selected as index 1.
        QCOMPARE(key->listCount(), 3);
        QCOMPARE(key->list(2), QString("3"));
        QCOMPARE(key->listIndex(), 1);
        QCOMPARE(kavora::appState().TemplateToggle, 0);
    }

    // Both instances, the home card and the tax card work on the one card the
    // program has open: what one of them sets, the others see.
    void instancesHomeAndTaxCardShareOneCard()
    {
        AppFixture f;
        Window win(f);
        QVERIFY(!f.start());
        f.copyRecords("pludata.lnk", "DATA/pludata.lnk");
        f.copyRecords("deptdata.lnk", "DATA/deptdata.lnk");
        kavora::Forms& fm = kavora::forms();
        // The address is kept, not a copy, so the comparisons below test that it is the very same
        // object and not merely one with equal contents.
        kavora::CardData* const one = &kavora::cardData();
        // The editor instances are made again for a new visit: each time the
        // card windows are asked for, not kept.
        const auto editorCard = [&fm](int instance) {
            // Any number other than 1 means the second instance. The pointer is read from the
            // forms at each call, so a window made again in between is picked up.
            auto* w = static_cast<cards::CardWindow*>(instance == 1 ? fm.Template1.get() : fm.Template2.get());
            return &w->editor().card();
        };
        QCOMPARE(editorCard(1), one);
        QCOMPARE(editorCard(2), one);

        // The home card starts the next card at its first records.
        editorCard(1)->PluCurrentRecord = editorCard(2)->RecordNo = 5;
        // Leaving the open form brings up the home card. Both fields were set to 5 just before and
        // must be 1 again, each now read through the instance that did not write it.
        QTest::mouseClick(fm.OpenForm->widget()->findChild<QPushButton*>("comCancel"), Qt::LeftButton);
        QVERIFY(AppFixture::shown(fm.StartForm));
        QCOMPARE(editorCard(1)->RecordNo, 1);
        QCOMPARE(editorCard(2)->PluCurrentRecord, 1);

        // Two opens by way of the home card alternate between the instances as well: the first
        // lands in Template1, the second in Template2. The first keeps its own tag while hidden,
        // so each frame still names the card it was loaded with.
        win.open("PLU Item");
        QCOMPARE(Window::shownWindow(), static_cast<cards::CardWindow*>(fm.Template1.get()));
        win.open("Department Item");
        QCOMPARE(Window::shownWindow(), static_cast<cards::CardWindow*>(fm.Template2.get()));
        QCOMPARE(fm.Template1->widget()->property("Tag").toString(), QString("PLU Item"));
        QCOMPARE(fm.Template2->widget()->property("Tag").toString(), QString("Department Item"));
        QCOMPARE(editorCard(1), one);
        QCOMPARE(editorCard(2), one);
        // Read through the first instance although the department card was loaded into the second.
        // With a card of its own, the first would still name the PLU file.
        QCOMPARE(editorCard(1)->CurrentFileCode, std::string("Department"));

        // The tax card loads its tables into the same card.
        kavora::SetCurrentCard("TAX Table");
        kavora::ShowCard("TAX Table");
        QCoreApplication::processEvents();
        QVERIFY(AppFixture::shown(fm.TaxForm));
        QCOMPARE(&kavora::cardData(), one);
        QCOMPARE(editorCard(1), one);
        QCOMPARE(editorCard(2), one);
        QCOMPARE(editorCard(1)->CurrentFileCode, std::string("TAX"));
        QVERIFY(f.boxes->errors().empty());
    }

    // Switching back to an instance loads it again: what it shows is the new
    // record's alone, with nothing left of its earlier load.
    void reloadedInstanceKeepsNothingOfItsLastLoad()
    {
        AppFixture f;
        Window win(f);
        QVERIFY(!f.start());
        f.write("DATA/mtimtbl.lnk", kTimes);
        win.open("Time_Preset");
        auto* w1 = Window::shownWindow();
        QVERIFY(w1);
        auto* start1 = Window::tagged(w1, "Start");
        QVERIFY(start1);
        // Only the difference counts later, so the case does not depend on how many loads an
        // instance has behind it after its first opening.
        const int loads = w1->loadCount();
        w1->openCardAtRecord("Time_Preset", 2);
        QCoreApplication::processEvents();
        auto* w2 = Window::shownWindow();
        QVERIFY(w2 && w2 != w1);
        // Second step of the alternation: record 2 went to the second instance, so record 3 comes
        // back to the first, which must load exactly once more.
        w2->openCardAtRecord("Time_Preset", 3);
        QCoreApplication::processEvents();
        QCOMPARE(Window::shownWindow(), w1);
        QCOMPARE(w1->loadCount(), loads + 1);
        QWidget* frame = w1->widget();
        QCOMPARE(frame->property("Tag").toString(), QString("Time_Preset"));
        QCOMPARE(frame->windowTitle(), QString::fromStdString(kavora::GetMesText("Window Title", "Title")));
        QCOMPARE(Window::text(Window::tagged(w1, "Start")), QString("900"));
        QVERIFY(!frame->isAncestorOf(start1));
        // Collected by hand over all descendants, because `tagged()` stops at its first match and
        // would not notice a second control with the same tag left by the earlier load.
        QList<QWidget*> starts;
        for (QWidget* c : frame->findChildren<QWidget*>())
            if (c->property("Tag").toString() == "Start")
                starts.append(c);
        QCOMPARE(starts.size(), 1);
        // The button, the menu bar and the key preview object are counted for the same reason: a
        // reload that added without removing would give two of them.
        QCOMPARE(frame->findChildren<QPushButton*>("Command1").size(), 1);
        QCOMPARE(frame->findChildren<QMenuBar*>().size(), 1);
        QCOMPARE(frame->findChildren<QObject*>("kvKeyPreview").size(), 1);
        // The function keys work on the new controls: F2 applies the edit.
        QApplication::setActiveWindow(frame);
        // Focus and key events need an active window, and activation may come later than the
        // request, so the case waits for it before typing.
        QVERIFY(QTest::qWaitForWindowActive(frame));
        auto* end = qobject_cast<ui::VbTextBox*>(Window::tagged(w1, "End"));
        QVERIFY(end);
        end->setFocus();
        // With the old text selected, typing replaces it. Without this the digits would be added
        // to what is already there.
        end->selectAll();
        QTest::keyClicks(end, "1330");
        QTest::keyClick(end, Qt::Key_F2);
        // F2 pressed in an entry is put aside until the focus has moved, as `functionKeys` shows,
        // so the events must run before the file is read. Comparing all three lines proves that
        // only record 3 changed.
        QCoreApplication::processEvents();
        QCOMPARE(f.read("DATA/mtimtbl.lnk"), std::string("0800,1200\r\n0830,1230\r\n0900,1330\r\n"));
        QCOMPARE(f.boxes->boxes().size(), std::size_t(0));
    }

    // A failed open still uses up the instance: the toggle moves to 1 as after a good one. What
    // must not stay behind is a file code or any generated control, and the user must get a box.
    void failedOpenShowsNoControls()
    {
        AppFixture f;
        Window win(f);
        QVERIFY(!f.start());
        // A card whose field definitions do not load.
        f.write("Ctrldata1.ini",
                AppFixture::readSource("data/Ctrldata1.ini") + "\r\n[Nowhere]\r\nnum=1\r\nkey1=Broken\r\n");
        // The sections are appended to the shipped text, so the other cards stay defined. The new
        // card asks for the file "Nowhere", whose only field, "Broken", is given no definition
        // here.
        f.write("DispPgm1.ini", AppFixture::readSource("data/DispPgm1.ini") +
                                    "\r\n[Nowhere Item]\r\nnum=1\r\nkey1=Nowhere,0,0,Title,1,1,0,0,20\r\n");
        win.open("Nowhere Item");
        // Taken straight from the forms, since `shownWindow()` finds only a window that is on the
        // screen.
        auto* w = static_cast<cards::CardWindow*>(kavora::forms().Template1.get());
        QCOMPARE(kavora::appState().CardOpenState, -1);
        QCOMPARE(kavora::cardData().CurrentFileCode, std::string());
        QCOMPARE(kavora::appState().TemplateToggle, 1);
        // Generated controls follow the designed ones in the collection, so equal numbers mean
        // that none is left.
        QCOMPARE(static_cast<int>(w->collection().size()), w->designedCount());
        QVERIFY(!f.boxes->boxes().empty());
    }

    void layoutOfAGeneratedCard()
    {
        AppFixture f;
        Window win(f);
        QVERIFY(!f.start());
        f.write("DATA/mtimtbl.lnk", kTimes);
        // The number of a key becomes the index of its controls: key3 gives caption `Label1(3)`
        // and field `Text1(3)`, and the TextNum of key4 gives `Text2(4)`. The last number of a
        // line or field sets its width at 140 twips a unit: 30 gives 4200, 12 gives 1680 and 8
        // gives 1120.
        f.write("DispPgm1.ini", AppFixture::readSource("data/DispPgm1.ini") +
                                    "\r\n[Time_Preset Geo]\r\nnum=4\r\nkey1=Geo Card,0,0,Title,1,1,0,0,20\r\n"
                                    "key2=Line1,0,0,Line,1,2,1,0,30\r\nkey3=Start,0,1,Text,2,3,2,4,12\r\n"
                                    "key4=End,0,1,TextNum,2,4,1,4,8\r\n");
        win.open("Time_Preset Geo");
        auto* w = Window::shownWindow();
        QVERIFY(w);
        // Labels are two pixels wider than their text, so fractional advances
        // never wrap them; a caption's column keeps a blank more (7 px here),
        // so the field beside it stands clear of it.
        QCOMPARE(Window::rect(w->widgetNamed("Label1", 1)), (QList<double>{260, 120, 870, 240}));
        auto* line = qobject_cast<ui::VbLine*>(w->widgetNamed("Line1", 2));
        QCOMPARE((QList<double>{line->x1(), line->y1(), line->x2(), line->y2()}), (QList<double>{260, 446, 4460, 446}));
        QCOMPARE(line->borderWidth(), 5);
        QCOMPARE(w->widgetNamed("Label1", 3)->property("Tag").toString(), QString("StartLabel"));
        // "Start" is 5 x 7 + 2 = 37 px, times 15 is 555 twips. The field begins a 7 px blank
        // further on: 260 + 555 + 105 = 920. The shorter "End" has its field at 920 too, because
        // the widest caption sets the column.
        QCOMPARE(Window::rect(w->widgetNamed("Label1", 3)), (QList<double>{260, 687, 555, 345}));
        QCOMPARE(Window::rect(w->widgetNamed("Text1", 3)), (QList<double>{920, 687, 1680, 345}));
        QCOMPARE(w->widgetNamed("Text1", 3)->property("TabIndex").toInt(), 1);
        QCOMPARE(Window::rect(w->widgetNamed("Label1", 4)), (QList<double>{260, 1118, 345, 345}));
        QCOMPARE(Window::rect(w->widgetNamed("Text2", 4)), (QList<double>{920, 1118, 1120, 370}));
        QCOMPARE(w->widgetNamed("Text2", 4)->property("TabIndex").toInt(), 2);
        // The button column starts 560 twips right of the line's end at 4460. The visible buttons
        // stand 615 twips apart, from top to bottom Command1, Command4 and Command3. Tab order
        // goes on from the fields, which have 1 and 2, so Command1 gets 3.
        QCOMPARE(Window::rect(w->widgetNamed("Command1")), (QList<double>{5020, 240, 975, 375}));
        QCOMPARE(Window::rect(w->widgetNamed("Command4")).at(1), 855.0);
        QCOMPARE(Window::rect(w->widgetNamed("Command3")).at(1), 1470.0);
        QCOMPARE(w->widgetNamed("Command1")->property("TabIndex").toInt(), 3);
        QCOMPARE(w->widgetNamed("Command2")->property("TabIndex").toInt(), 6);
        QVERIFY(w->widgetNamed("Command2")->isHidden());
        // The frame is centred on the screen of 15360 x 11520 twips: (15360 - 6295) / 2 = 4532.5
        // and (11520 - 3460) / 2 = 4030.
        QCOMPARE(Window::rect(w->widget()), (QList<double>{4532.5, 4030, 6295, 3460}));
        // A fixed frame: the window manager adds no resize handle to it.
        QCOMPARE(w->widget()->minimumSize(), w->widget()->maximumSize());
        QCOMPARE(w->sizeLimits().GridWidthLimit, 7765);
        QCOMPARE(w->sizeLimits().GridHeightLimit, 5809);
        // nothing cut off: every generated control lies inside the client area
        for (int i = w->designedCount(); i < static_cast<int>(w->collection().size()); ++i) {
            QWidget* c = w->widgetAt(i);
            // `isVisibleTo` asks whether the control would show together with the frame, so
            // deliberately hidden controls are passed over.
            if (c && c->isVisibleTo(w->widget()))
                QVERIFY(w->client()->rect().contains(c->geometry()));
        }
        if (qEnvironmentVariableIsSet("KV_SCREENSHOTS"))
            w->widget()->grab().save(qEnvironmentVariable("KV_SCREENSHOTS") + "/card_geo.png");
    }

    void frameMenus()
    {
        // A null size removes the SIZE line while an empty one writes it without a value; both
        // must give the same menus. A null hidemode leaves that setting untouched. Only "ON" in
        // capitals hides the option item: "on" in the first case leaves it visible.
        struct Case {
            const char* size;
            const char* hidemode;
            bool pluText, settings, option;
        } cases[] = {
            {"16,24", "on", true, false, true}, {nullptr, "ON", false, true, false}, {"", nullptr, false, true, true}};
        for (const auto& k : cases) {
            // Made anew for each row, so the settings of one row cannot reach the next.
            AppFixture f;
            Window win(f);
            QVERIFY(!f.start());
            f.write("DATA/mtimtbl.lnk", kTimes);
            auto ini = [&](const char* file, const char* section, const char* key, const char* value) {
                // The cache is dropped first, so the swap works on the file as it is now and not
                // on contents read before a direct write.
                plat::ini::clearCache();
                kavora::SwapIniValue(kavora::globals().IniDir + file, section, key, value ? value : "");
            };
            std::string kav = f.read("kavora.ini");
            if (!k.size) {
                auto at = kav.find("SIZE=");
                // Cuts from the key up to and including its line end, so no blank line stays. The
                // key has to be in the fixture's file: if it is not found, `erase` throws.
                kav.erase(at, kav.find('\n', at) - at + 1);
                f.write("kavora.ini", kav);
            } else {
                ini("KAVORA.INI", "FILE3 INFO", "SIZE", k.size);
            }
            if (k.hidemode)
                ini("Meltsys.INI", "MELTRIN", "hidemode", k.hidemode);
            // `f.write` changes the file behind the cache, so it is cleared once more before the
            // card reads its settings.
            plat::ini::clearCache();
            win.open("Time_Preset");
            auto* w = Window::shownWindow();
            QVERIFY(w);
            QCOMPARE(w->menuEntry("menuOptionPLUText")->isVisible(), k.pluText);
            QCOMPARE(w->menuEntry("menuOptionSettings")->isVisible(), k.settings);
            QCOMPARE(w->menuEntry("menuOptionItem")->isVisible(), k.option);
            QVERIFY(w->menuEntry("menuEditCut")->isVisible());
            QVERIFY(!w->menuEntry("menuEditCut")->isEnabled());
            QVERIFY(!w->menuEntry("menuEditCreate")->isVisible());
            QVERIFY(!w->menuEntry("menuHelpSearch")->isVisible());
        }
    }

    void helpContentsOpensTheHelpPage()
    {
        AppFixture f;
        Window win(f);
        QVERIFY(!f.start());
        f.write("DATA/mtimtbl.lnk", kTimes);
        win.open("Time_Preset");
        auto* w = Window::shownWindow();
        // Handed to nobody: being alive while the menu entry is triggered is enough for it to
        // receive the path, and no real program is started.
        ui::RecordingDocumentOpener docs;
        w->menuEntry("menuHelpContents")->trigger();
        QCOMPARE(docs.paths(), (std::vector<std::string>{"C:\\KAVTEST\\index.htm"}));
        QCOMPARE(f.boxes->boxes().size(), std::size_t(0));
        // No program opens it: a box names the file as the user finds it.
        docs.setResult(false);
        // The answer has to be laid down before the trigger, because the box comes up while the
        // trigger is still running.
        f.boxes->answer(ui::vbOK);
        w->menuEntry("menuHelpContents")->trigger();
        QCOMPARE(f.boxes->boxes().size(), std::size_t(1));
        const auto native = plat::toNative("C:\\KAVTEST\\index.htm");
        QVERIFY(native);
        QCOMPARE(f.box(0).text, kavora::GetMessageText(0, 220) + "\r\n" + *native);
        QCOMPARE(f.box(0).caption, kavora::GetMessageText(1, 220));
        // If the message were missing, both sides of the text comparison above could be equally
        // empty in front of the path and still match.
        QVERIFY(!kavora::GetMessageText(0, 220).empty());
    }

    void applyStoresAndGoesHome()
    {
        AppFixture f;
        Window win(f);
        QVERIFY(!f.start());
        f.write("DATA/mtimtbl.lnk", kTimes);
        win.open("Time_Preset", 2);
        auto* w = Window::shownWindow();
        auto* end = qobject_cast<ui::VbTextBox*>(Window::tagged(w, "End"));
        QVERIFY(end);
        end->setFocus();
        end->selectAll();
        QTest::keyClicks(end, "1330");
        // The click comes while the edited field still has its unsaved text. The card was opened
        // at record 2, so only the second line may change, and with only StartForm in the history,
        // Apply leads back home without a question.
        QTest::mouseClick(qobject_cast<QPushButton*>(w->widgetNamed("Command1")), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(f.read("DATA/mtimtbl.lnk"), std::string("0800,1200\r\n0830,1330\r\n0900,1300\r\n"));
        QVERIFY(AppFixture::shown(kavora::forms().StartForm));
        QCOMPARE(f.boxes->boxes().size(), std::size_t(0));
    }

    void saveQuestionOfPrev()
    {
        // Cancel keeps the card open and the file as it was, No goes home without writing, Yes
        // writes first and then goes home.
        struct Case {
            int answer;
            const char* line1;
            bool home;
        } cases[] = {{ui::vbCancel, "0800,1200", false}, {ui::vbNo, "0800,1200", true}, {ui::vbYes, "0805,1200", true}};
        for (const auto& k : cases) {
            AppFixture f;
            Window win(f);
            QVERIFY(!f.start());
            f.write("DATA/mtimtbl.lnk", kTimes);
            win.open("Time_Preset", 1);
            auto* w = Window::shownWindow();
            // Set by code and not typed, which must count as an edit all the same, or no question
            // would come.
            qobject_cast<ui::VbTextBox*>(Window::tagged(w, "Start"))->setText("805");
            f.boxes->answer(k.answer);
            QTest::mouseClick(qobject_cast<QPushButton*>(w->widgetNamed("Command3")), Qt::LeftButton);
            QCoreApplication::processEvents();
            QCOMPARE(f.boxes->boxes().size(), std::size_t(1));
            QCOMPARE(f.box(0).text, kavora::GetMessageText(0, 8));
            // Text and caption come from two different messages, 8 and 5.
            QCOMPARE(f.box(0).caption, kavora::GetMessageText(1, 5));
            QCOMPARE(f.box(0).style, 35);
            // The first nine characters are the first record, "0800,1200", without its line end.
            QCOMPARE(f.read("DATA/mtimtbl.lnk").substr(0, 9), std::string(k.line1));
            QCOMPARE(AppFixture::shown(kavora::forms().StartForm), k.home);
            if (k.answer == ui::vbNo)
                QCOMPARE(kavora::cardData().LinkMode, 0);
        }
    }

    // Shipped cards with the real font metrics as the user sees them: nothing
    // cut off, nothing over another control, every caption whole. Pictures
    // of them on request (KV_SCREENSHOTS names the folder).
    void screenshots()
    {
        AppFixture f;
        // No fixed metrics are made here, so the layout is computed with the fonts of the machine
        // the test runs on. That is why this case checks relations between controls and no exact
        // positions.
        QVERIFY(!f.start());
        f.write("DATA/mtimtbl.lnk", kTimes);
        f.copyRecords("pludata.lnk", "DATA/pludata.lnk");
        f.copyRecords("deptdata.lnk", "DATA/deptdata.lnk");
        // Faults are gathered over all the cards and reported together at the end, so one run
        // names every one found instead of stopping at the first.
        QStringList faults;
        int besideCaptions = 0;
        for (const char* card : {"Time_Preset", "PLU Item", "Department Item", "PLU List", "Department List"}) {
            kavora::ClearCardHistory();
            kavora::PushCardHistory("StartForm");
            kavora::globals().CurrentCardName = "StartForm";
            kavora::SetCurrentCard(card);
            kavora::cardData().CurrentRecordIndex = 1;
            kavora::ShowCard(card);
            QCoreApplication::processEvents();
            auto* w = Window::shownWindow();
            QVERIFY2(w, card);
            for (const QString& fault : layoutcheck::faults(w->widget()))
                faults << QString::fromLatin1(card) + ": " + fault;
            // A caption left of its field ends at least a blank of its font
            // short of the field, so its last letter does not touch it.
            for (int i = w->designedCount(); i < static_cast<int>(w->collection().size()); ++i) {
                auto* label = qobject_cast<QLabel*>(w->widgetAt(i));
                const QString tag = label ? label->property("Tag").toString() : QString();
                if (!label || !label->isVisibleTo(w->widget()) || !tag.endsWith(QLatin1String("Label")))
                    continue;
                // Cutting the five letters of "Label" off the caption's tag gives the tag of its
                // field: "StartLabel" leads to "Start".
                QWidget* field = Window::tagged(w, tag.chopped(5));
                // Positions compare only under the same parent.
                if (!field || field->parentWidget() != label->parentWidget() || field->y() != label->y() ||
                    field->x() <= label->x())
                    continue;  // no field, or a caption above its field
                ++besideCaptions;
                const QFontMetrics fm = label->fontMetrics();
                // Measured from the end of the text and not of the label, which is wider than its
                // text. A negative result means that the text runs into the field.
                const int clear = field->x() - (label->x() + fm.horizontalAdvance(label->text()));
                if (clear < fm.horizontalAdvance(QLatin1Char(' ')))
                    faults << QString::fromLatin1(card) + ": caption \"" + label->text() + "\" ends " +
                                  QString::number(clear) + " px before its field";
            }
            // Blanks in the card name become underscores, so "PLU Item" is saved as PLU_Item.png.
            if (qEnvironmentVariableIsSet("KV_SCREENSHOTS"))
                w->widget()->grab().save(qEnvironmentVariable("KV_SCREENSHOTS") + "/" +
                                         QString(card).replace(' ', '_') + ".png");
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
        // Guards the check itself: if tags or positions changed so that captions were no longer
        // matched to fields, the loop would find no faults simply because it compared nothing.
        QVERIFY(besideCaptions >= 11);  // Time_Preset 3, PLU Item 5, Department Item 3
    }

    void functionKeys()
    {
        AppFixture f;
        Window win(f);
        QVERIFY(!f.start());
        f.write("DATA/mtimtbl.lnk", kTimes);
        win.open("Time_Preset", 2);
        auto* w = Window::shownWindow();
        w->widget()->activateWindow();
        auto* end = qobject_cast<ui::VbTextBox*>(Window::tagged(w, "End"));
        // F2 in an entry: put aside before the focus moves, carried out on leaving.
        w->ShortCutKeyDown(end, 113, true);
        // What is put aside is the key code itself; 0 means that nothing is waiting. The handler
        // is called directly here, so no key event or focus change carries the key out in between.
        QCOMPARE(w->editor().PendingShortcutKey, 113);
        // F3 (Home never shown) and an unknown key: nothing
        w->editor().PendingShortcutKey = 0;
        // The pending key was reset just before, otherwise the 113 of the F2 above would still
        // stand and hide whether F3 had set anything.
        w->ShortCutKeyDown(end, 114, true);
        QCOMPARE(w->editor().PendingShortcutKey, 0);
        // F2 from a button: Apply at once
        end->setText("1330");
        // The sender decides: from a button there is no entry to leave first, so the edit is
        // written without waiting. With nothing pending at this point, the changed file can only
        // come from this call.
        w->ShortCutKeyDown(w->widgetNamed("Command4"), 113, true);
        QCoreApplication::processEvents();
        QCOMPARE(f.read("DATA/mtimtbl.lnk"), std::string("0800,1200\r\n0830,1330\r\n0900,1300\r\n"));
    }
};

// Supplies `main` with a QApplication, which widgets need. The class is declared in this source
// file, so its generated moc code has to be included below it for the slots to be found and
// linked.
QTEST_MAIN(CardWindowTest)
#include "card_window_test.moc"
