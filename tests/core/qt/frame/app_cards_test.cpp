// Card swaps between the Home card and the two editor instances, the Home
// card's list, and the character pad's paste guard.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "app_fixture.h"
#include "nopaste/nopaste.h"
#include "vbcombo/vbcombo.h"

namespace {

// Drives the application through its real buttons and lists to check which card window is on
// screen after each swap. Every test starts a new fixture, marks the items to transfer, puts
// record files into DATA and moves to the Home card, whose list then offers the cards. Cards open
// in one of two editor windows that take turns, and the tests follow this through visibility, load
// counts and the toggle. Leaving one window for another must not end the program.
void selectItems(std::initializer_list<const char*> names)
{
    for (auto& item : kavora::transferLists().ModelFileList)
        for (const char* n : names)
            if (item.Name == n)
                item.Selected = 1;
    // Runs after all flags are set, so that the marking sees the whole selection.
    kavora::MarkTransferCards();
}

void toHomeCard()
{
    QWidget* w = kavora::forms().OpenForm->widget();
    QTest::mouseClick(w->findChild<QPushButton*>("comCancel"), Qt::LeftButton);
}

// Looked up on each call, so no pointer is kept from one fixture's windows to the next.
ui::VbCombo* combo2() { return kavora::forms().StartForm->widget()->findChild<ui::VbCombo*>("Combo2"); }

QStringList comboItems(ui::VbCombo* c)
{
    QStringList out;
    for (int i = 0; i < c->listCount(); ++i)
        out << c->list(i);
    return out;
}

void click(ui::FormHost* f, const char* name)
{
    auto* b = f->widget()->findChild<QPushButton*>(name);
    // QVERIFY returns from this helper alone: a missing button is recorded as a failure, but the
    // calling test runs on.
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The card a window shows: its Tag, which the real windows keep too.
QString card(ui::FormHost* f) { return f->widget()->property("Tag").toString(); }

}  // namespace

class AppCardsTest : public QObject {
    Q_OBJECT
private slots:
    void swapsNeverEnd()
    {
        AppFixture f;
        QVERIFY(!f.start());
        selectItems({"PLU"});
        // The record file is in place before the Home card opens, and the list is then expected to
        // offer PLUs.
        f.copyRecords("pludata.lnk", "DATA/pludata.lnk");
        toHomeCard();
        kavora::Forms& fm = kavora::forms();
        QVERIFY(AppFixture::shown(fm.StartForm));
        QVERIFY(comboItems(combo2()).contains("PLUs"));

        combo2()->setListIndex(comboItems(combo2()).indexOf("PLUs"));
        click(fm.StartForm, "Command4");
        QVERIFY(AppFixture::shown(fm.Template1));
        QCOMPARE(card(fm.Template1), QString("PLU List"));
        QVERIFY(!fm.StartForm->isVisible());

        click(fm.Template1, "Command4");  // Next
        QVERIFY(AppFixture::shown(fm.Template2));
        QCOMPARE(card(fm.Template2), QString("PLU Item"));
        QVERIFY(!fm.Template1->isVisible());

        click(fm.Template2, "Command3");  // Prev
        // The first editor was unloaded when the second took over, so coming back loads it a
        // second time.
        QCOMPARE(fm.Template1->loadCount(), 2);
        QVERIFY(AppFixture::shown(fm.Template1));
        QCOMPARE(card(fm.Template1), QString("PLU List"));
        QVERIFY(!fm.Template2->isVisible());

        click(fm.Template1, "Command2");  // Home
        QVERIFY(AppFixture::shown(fm.StartForm));
        // Unlike the editors, the Home card was only hidden: its load count stays at 1, and its
        // list is back on the first entry.
        QCOMPARE(fm.StartForm->loadCount(), 1);
        QCOMPARE(combo2()->listIndex(), 0);
        QVERIFY(!fm.Template1->isVisible());
        QVERIFY(!fm.Template2->isVisible());

        QTest::qWait(20);  // a posted check would have run by now
        QVERIFY(!f.endCode);
        // The /s request belongs to the end of the program, so no swap may have sent one.
        for (const auto& l : f.stubCalls())
            QVERIFY(l.find("|/s|") == std::string::npos);

        // Yes to the exit question, No to the save question: this ends the program with a single
        // /s request and code 0.
        f.boxes->answer(ui::vbYes).answer(ui::vbNo);
        AppFixture::closeBox(fm.StartForm);
        int s = 0;
        for (const auto& l : f.stubCalls())
            s += l.find("|/s|") != std::string::npos;
        QCOMPARE(s, 1);
        QCOMPARE(f.endCode, std::optional<int>(0));
        QVERIFY(f.boxes->errors().empty());
    }

    // A card whose display definition is missing (a dealer's edited set):
    // the box, then the home card again with its list and buttons working,
    // no empty card window.
    void missingDisplayDefinitionLeavesTheHomeCard()
    {
        AppFixture f;
        std::string disp = f.read("DispPgm1.ini");
        const std::size_t at = disp.find("[Function List]");
        QVERIFY(at != std::string::npos);
        // Cuts from the header up to the next section. The search starts at + 1 to pass the
        // header's own bracket; if no section followed, the count would reach to the end of the
        // text.
        disp.erase(at, disp.find("[", at + 1) - at);
        f.write("DispPgm1.ini", disp);
        QVERIFY(!f.start());
        selectItems({"Function", "PLU"});
        f.copyRecords("pludata.lnk", "DATA/pludata.lnk");
        for (const char* name : {"Mfnctbl.lnk", "FuncText.lnk", "FuncText.bck"})
            f.write(std::string("DATA/") + name, AppFixture::readSource(std::string("data/mrs/") + name));
        toHomeCard();
        kavora::Forms& fm = kavora::forms();
        const int keys = comboItems(combo2()).indexOf("Function keys");
        QVERIFY2(keys >= 0, qPrintable(comboItems(combo2()).join('|')));
        // Drops whatever the start showed, so that box 0 is the one raised by the choice below.
        f.boxes->clear();
        f.boxes->answerRestWith(ui::vbOK);
        combo2()->setListIndex(keys);  // a choice in the list opens its card
        QCOMPARE(int(f.boxes->boxes().size()), 1);
        QCOMPARE(f.boxes->boxes()[0].caption, std::string("is not correct."));
        QVERIFY(f.boxes->boxes()[0].text.find("The display definition is not correct.") == 0);
        QVERIFY(AppFixture::shown(fm.StartForm));
        QVERIFY(!fm.Template1->isVisible());
        QVERIFY(!fm.Template2->isVisible());
        // the home card still opens cards
        combo2()->setListIndex(comboItems(combo2()).indexOf("PLUs"));
        // Either editor will do here. The box count staying at 1 shows that the second choice
        // raised no new message.
        QVERIFY(AppFixture::shown(fm.Template1) || AppFixture::shown(fm.Template2));
        QCOMPARE(int(f.boxes->boxes().size()), 1);
    }

    void secondVisitAlternatesInstances()
    {
        // Two card changes in a row alternate the instances; the tax card
        // in between gives the next card to Template1 again.
        AppFixture f;
        QVERIFY(!f.start());
        selectItems({"PLU", "TAX"});
        f.copyRecords("pludata.lnk", "DATA/pludata.lnk");
        toHomeCard();
        kavora::Forms& fm = kavora::forms();
        combo2()->setListIndex(comboItems(combo2()).indexOf("PLUs"));
        click(fm.StartForm, "Command4");
        // The toggle decides which editor comes next. It is 1 after Template1 opened, so another
        // editor card now would go to Template2. The tax window sets it back to 0, and PLU Item
        // opens in Template1.
        QCOMPARE(kavora::appState().TemplateToggle, 1);
        kavora::SetCurrentCard("TAX Table");
        kavora::ShowCard("TAX Table");
        QVERIFY(AppFixture::shown(fm.TaxForm));
        QVERIFY(!fm.Template1->isVisible());
        QCOMPARE(kavora::appState().TemplateToggle, 0);
        kavora::SetCurrentCard("PLU Item");
        kavora::ShowCard("PLU Item");
        QVERIFY(AppFixture::shown(fm.Template1));
        QCOMPARE(card(fm.Template1), QString("PLU Item"));
        QVERIFY(!fm.TaxForm->isVisible());
        QVERIFY(!f.endCode);
    }

    void homeListAfterTransfer()
    {
        AppFixture f;
        QVERIFY(!f.start());
        selectItems({"Time_Preset", "PLU", "TAX"});
        kavora::globals().DataOrigin = 3;
        // deptdata.lnk is copied although no department item is selected: a file alone must not
        // bring an entry into the list.
        for (const char* name : {"mtimtbl.lnk", "pludata.lnk", "mtaxtbl.lnk", "deptdata.lnk"})
            f.copyRecords(name, std::string("DATA/") + name);
        toHomeCard();
        QCOMPARE(comboItems(combo2()), (QStringList{"Time presets", "PLUs", "Tax tables"}));
    }

    void dialogMessageIsPlainAndCentred()
    {
        AppFixture f;
        // With Qt's automatic format detection this text would be taken for rich text and the tags
        // would vanish. The plain format shows them as characters.
        kavora::SetDialogMessage("<b>Line</b> <img src=x>");
        QWidget* w = kavora::forms().DilgForm->widget();
        auto* label = w->findChild<QLabel*>("Label1");
        QCOMPARE(label->text(), QString("<b>Line</b> <img src=x>"));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->x(), (w->width() - label->width()) / 2);
    }
};

QTEST_MAIN(AppCardsTest)
#include "app_cards_test.moc"
