// The form kit: placement with and without twips read-back, the window
// shell's fixed sizes, menu entries by name, the Tag's code page and the
// controls built from a design table.
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "flexgrid/flexgrid.h"
#include "form/design.h"
#include "form/form.h"
#include "vbcombo/vbcombo.h"
#include "vblabel/vblabel.h"
#include "vbline/vbline.h"
#include "vbtextbox/vbtextbox.h"

using ui::twips::TwipsRect;

// Qt Test runs these slots as separate tests, with init() before each and cleanupTestCase() once
// after the last. All sizes below are worked out at the 15 twips to the pixel that init() sets.
class FormTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The reset comes first, so an override left by an earlier test cannot mix with the fixed
        // ratio. A fixed ratio also makes the expected pixels independent of the screen's own
        // resolution.
        ui::twips::resetOverrides();
        ui::twips::setTwipsPerPixelOverride(15);
    }
    void cleanupTestCase() { ui::twips::resetOverrides(); }

    void placedKeepsTheDesignTwips()
    {
        QWidget w;
        // 250 twips is 16.67 pixels: the pixels round, the twips read back as given.
        auto* l = ui::form::placed<QLabel>(&w, "Label1", 250, 130, 1010, 290);
        QCOMPARE(l->parent(), &w);
        QCOMPARE(l->objectName(), QStringLiteral("Label1"));
        // At 15 twips to the pixel: 250 / 15 = 16.67 gives 17, 130 / 15 = 8.67 gives 9, 1010 / 15
        // = 67.33 gives 67 and 290 / 15 = 19.33 gives 19.
        QCOMPARE(l->geometry(), QRect(17, 9, 67, 19));
        QCOMPARE(ui::twips::twipsRect(l), (TwipsRect{250, 130, 1010, 290}));
        auto* b = ui::form::place(new QPushButton(QStringLiteral("OK"), &w), "comOK", 250, 130, 1010, 290);
        QCOMPARE(b->objectName(), QStringLiteral("comOK"));
        QCOMPARE(ui::twips::twipsRect(b), (TwipsRect{250, 130, 1010, 290}));

        // Geometry set from pixelRect keeps nothing: its pixels read back.
        auto* p = new QLabel(&w);
        p->setGeometry(ui::form::pixelRect(250, 130, 1010, 290));
        QCOMPARE(p->geometry(), QRect(17, 9, 67, 19));
        // These are 17, 9, 67 and 19 times 15: without stored design twips, the rounding error
        // shows in the read-back.
        QCOMPARE(ui::twips::twipsRect(p), (TwipsRect{255, 135, 1005, 285}));
    }

    void shellIsFixedAtItsClientSizePlusTheMenuBar()
    {
        ui::form::WindowShell s = ui::form::makeWindow("StartForm", 6000, 3000, true);
        // The shell hands out plain pointers, so the test takes the window over here; it is then
        // deleted even when a failing QCOMPARE returns early.
        std::unique_ptr<QWidget> owner(s.window);
        const int bar = s.bar->sizeHint().height();
        QCOMPARE(s.window->objectName(), QStringLiteral("StartForm"));
        // 6000 x 3000 twips are 400 x 200 pixels, and they measure the client area alone. The
        // window adds the bar's height, which is asked for at run time because it depends on style
        // and font.
        QCOMPARE(s.client->geometry(), QRect(0, bar, 400, 200));
        QCOMPARE(s.window->minimumSize(), QSize(400, 200 + bar));
        QCOMPARE(s.window->maximumSize(), QSize(400, 200 + bar));
        ui::form::setOuterHeight(s, 4500);
        QCOMPARE(s.window->maximumSize(), QSize(400, 300));
        // setOuterHeight() counts the bar in: 4500 twips are 300 pixels for the whole window, and
        // the client gets what the bar leaves.
        QCOMPARE(s.client->height(), 300 - bar);
        QCOMPARE(ui::twips::twipsRect(s.window).height, 4500.0);

        std::unique_ptr<QWidget> plain(ui::form::newWindow("SelectForm", "Select", 4800, 1500));
        QCOMPARE(plain->windowTitle(), QStringLiteral("Select"));
        QCOMPARE(plain->maximumSize(), QSize(320, 100));
        QVERIFY(!(plain->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(plain->windowFlags() & Qt::WindowCloseButtonHint);
    }

    void menuEntriesAreFoundByName()
    {
        ui::form::WindowShell s = ui::form::makeWindow("TaxForm", 3000, 3000, true);
        std::unique_ptr<QWidget> owner(s.window);
        QMenu* edit = ui::form::addMenu(s.bar, "menuEdit", "&Edit");
        QAction* cut = ui::form::addEntry(edit, "menuEditCut", "Cu&t");
        QAction* sep = ui::form::addSeparator(edit, "menuEditBar1");
        QVERIFY(sep->isSeparator());
        QCOMPARE(ui::form::menuEntry(s.window, "menuEditCut"), cut);
        // A menu is found as the action that stands for it in the bar, so titles and entries share
        // one lookup and one return type.
        QCOMPARE(ui::form::menuEntry(s.window, "menuEdit"), edit->menuAction());
        QCOMPARE(ui::form::menuEntry(s.window, "menuNone"), nullptr);
        ui::form::setEntryShown(cut, false);
        QVERIFY(!cut->isVisible() && !cut->isEnabled());
        ui::form::setEntryShown(nullptr, true);  // a missing entry is no error
    }

    void tagRoundTripsCp1252()
    {
        QWidget w;
        // tagOf() gives an empty string for a widget without a Tag and for a null pointer alike;
        // hasTag() tells a missing Tag from an empty one.
        QCOMPARE(ui::form::tagOf(&w), std::string());
        // Byte 0x81 has no character assigned in code page 1252, so a conversion that replaced
        // such bytes would fail here.
        ui::form::setTag(&w, "PLU\xE9\x81");  // é and the picture character
        QCOMPARE(ui::form::tagOf(&w), std::string("PLU\xE9\x81"));
        QCOMPARE(ui::form::tagOf(nullptr), std::string());
    }

    void tagIsSetEvenWhenEmptyAndKeptByTheKitsControls()
    {
        // w is declared first: box, combo and grid are its children on the stack and must be
        // destroyed before it, or w would delete them itself.
        QWidget w;
        QVERIFY(!ui::form::hasTag(&w));
        ui::form::setTag(&w, "");
        QVERIFY(ui::form::hasTag(&w));  // an empty Tag is still a Tag
        // The kit's controls keep their own copy in step: their adapters read it.
        ui::VbTextBox box(&w);
        ui::form::setTag(&box, "Rate\xE9");
        QCOMPARE(box.tag, QStringLiteral("Rate\u00E9"));
        ui::VbCombo combo(&w);
        ui::form::setTag(&combo, "Combo1");
        QCOMPARE(combo.tag, QStringLiteral("Combo1"));
        ui::FlexGrid grid(&w);
        ui::form::setTag(&grid, "GridPLU");
        QCOMPARE(grid.tag, QStringLiteral("GridPLU"));
        QCOMPARE(ui::form::tagOf(&grid), std::string("GridPLU"));
    }

    void designTableBuildsTheRowsInOrder()
    {
        using ui::form::DesignRect;
        using ui::form::Kind;
        QWidget client;
        client.setFont(ui::form::designFont("Arial", 9.75));
        // The trailing fields are Tag, shown or hidden, font, and the index of the containing row:
        // the 2 in TaxCycle's row names Frame1. Since rows are built in order, a container has to
        // stand before its contents.
        const ui::form::DesignControl table[] = {
            {Kind::Label, "Label1", "Rate:", DesignRect{250, 130, 1010, 290}, "RateLabel", true, {"Arial", 9}},
            {Kind::Line, "Line1", nullptr, DesignRect{240, 480, 6000, 480}, ""},
            {Kind::Frame, "Frame1", nullptr, DesignRect{2880, 960, 3135, 3735}},
            {Kind::TextBox,
             "TaxCycle",
             nullptr,
             DesignRect{120, 600, 975, 360},
             "Cycle",
             true,
             {"Arial", 9.75, true},
             2},
            {Kind::Button, "Command2", "Home", DesignRect{6120, 2040, 1215, 375}, nullptr, false},
            {Kind::SimpleCombo, "SCombo", nullptr, std::nullopt, nullptr, false},
        };
        std::vector<std::string> made;
        const auto built = ui::form::build(&client, table, [&](const ui::form::DesignControl& row, QWidget* w) {
            // Each row is made and handed over before the next one exists.
            int existing = 0;
            for (const auto& r : table)
                existing += client.findChild<QWidget*>(QString::fromLatin1(r.name)) ? 1 : 0;
            // On the first call made is empty and one widget exists; on the sixth it is five and
            // six. A failing QCOMPARE leaves only the lambda, before push_back, so the comparison
            // of made below fails as well.
            QCOMPARE(existing, int(made.size()) + 1);
            QCOMPARE(w->objectName(), QString::fromLatin1(row.name));
            made.push_back(row.name);
        });
        QCOMPARE(made, (std::vector<std::string>{"Label1", "Line1", "Frame1", "TaxCycle", "Command2", "SCombo"}));
        QCOMPARE(built.size(), std::size(table));

        auto* label = qobject_cast<ui::VbLabel*>(built[0]);
        QVERIFY(label);
        QCOMPARE(label->objectName(), QStringLiteral("Label1"));
        QCOMPARE(label->text(), QStringLiteral("Rate:"));
        QCOMPARE(ui::twips::twipsRect(label), (TwipsRect{250, 130, 1010, 290}));
        QCOMPARE(label->font().pointSizeF(), 9.0);
        QCOMPARE(ui::form::tagOf(label), std::string("RateLabel"));

        auto* line = qobject_cast<ui::VbLine*>(built[1]);
        QVERIFY(line);  // its four numbers are the ends, not a rectangle
        QCOMPARE(line->x1(), 240.0);
        QCOMPARE(line->x2(), 6000.0);
        QVERIFY(ui::form::hasTag(line));

        QVERIFY(!ui::form::hasTag(built[2]));          // no Tag in the row: none at all
        QCOMPARE(built[3]->parentWidget(), built[2]);  // in the frame, at its own twips
        QCOMPARE(ui::twips::twipsRect(built[3]), (TwipsRect{120, 600, 975, 360}));
        QVERIFY(built[3]->font().bold());
        QCOMPARE(qobject_cast<ui::VbTextBox*>(built[3])->tag, QStringLiteral("Cycle"));
        QCOMPARE(built[4]->parentWidget(), &client);
        QCOMPARE(static_cast<QPushButton*>(built[4])->text(), QStringLiteral("Home"));
        // client is never shown, so isVisible() would be false for all its controls; isHidden()
        // tells the state of the control itself.
        QVERIFY(built[4]->isHidden());
        QVERIFY(!built[0]->isHidden());
        auto* combo = qobject_cast<ui::VbCombo*>(built[5]);
        QVERIFY(combo);
        QCOMPARE(combo->style(), 1);
        QCOMPARE(combo->font(), client.font());  // no font in the row: the inherited one
    }
};

QTEST_MAIN(FormTest)
#include "form_test.moc"
