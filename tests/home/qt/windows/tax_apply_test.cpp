// Apply on the tax card writes back exactly the tables that were loaded,
// whatever their number.
#include "tax_window_fixture.h"

using namespace taxwindow;

namespace {

// The first field is the rate in ten-thousandths, eight digits wide, so 00082500 shows as 8.2500.
// Each of the four lines has six leading fields and then 72 slots, however the slots are split
// between literal values and zeroSlots().
const std::string kPercent825 = "00082500,01,000000,0000,000000,000000," + zeroSlots(72);
// The slots before FF are steps in cents from the amount 000100: $1.00, then 05 gives $1.05 and 10
// gives $1.15, which the grid shows in row 3. The 07 in the last slot lies behind the FF and must
// survive an Apply that leaves this table alone.
const std::string kTable = "10015000,02,000100,0003,000100,000000,05,10,FF," + zeroSlots(68) + ",07";
const std::string kSteps = "00062500,03,001600,0001,000100,000000,01,05,00,20,FF," + zeroSlots(67);
const std::string kPercent5 = "00050000,01,000000,0000,000100,000000," + zeroSlots(72);

std::string joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\r\n";
    return s;
}

}  // namespace

class TaxApplyTest : public QObject {
    Q_OBJECT
private slots:
    void applyWritesTheLoadedTables()
    {
        struct Case {
            const char* name;
            std::vector<std::string> tables;
        };
        // Both lists begin with the 8.25 line: the card opens on table 1, and the checks below
        // expect that rate and change want[0].
        const Case cases[] = {
            {"four tables", {kPercent825, kTable, kSteps, kPercent5}},
            {"two tables", {kPercent825, kPercent5}},
        };
        for (const Case& c : cases) {
            TaxWindow w(joined(c.tables));
            // A failed check inside the TaxWindow constructor leaves these pointers null, so they
            // are tested before their first use.
            QVERIFY2(w.rate && w.apply, c.name);
            QCOMPARE(w.tableNo->listCount(), int(c.tables.size()));
            QCOMPARE(w.rate->text(), QString("8.2500"));
            w.rate->setFocus();
            w.rate->selectAll();
            QTest::keyClicks(w.rate, "7.5");
            QTest::keyClick(w.rate, Qt::Key_Return);
            QTest::mouseClick(w.apply, Qt::LeftButton);
            QVERIFY2(AppFixture::shown(kavora::forms().StartForm), c.name);

            std::vector<std::string> want = c.tables;
            // 7.5 is stored as 75000 ten-thousandths, padded to 00075000. The other lines must
            // come back as loaded, down to the 000000 in the sixth field of kTable, which an edit
            // of that table would rewrite.
            want[0].replace(0, 8, "00075000");
            const std::vector<std::string> got = w.taxLines();
            // The count is compared first: a mismatch leaves the test here, so the loop cannot
            // index past the end of got.
            QCOMPARE(int(got.size()), int(want.size()));
            for (std::size_t i = 0; i < want.size(); ++i)
                QCOMPARE(got[i], want[i]);
        }
    }

    // The Cycle box and an amount cell read a typed decimal point as the
    // currency's: typed, Enter, Apply, then the stored fields.
    void typedPointsAreCurrencyUnits()
    {
        TaxWindow w(joined({kTable, kPercent5}));
        QVERIFY(w.cycle && w.grid && w.apply);
        QCOMPARE(w.cycle->text(), QString("$1.00"));
        w.cycle->setFocus();
        w.cycle->selectAll();
        QTest::keyClicks(w.cycle, "1..5");  // a second point is swallowed
        QTest::keyClick(w.cycle, Qt::Key_Return);
        QCOMPARE(w.cycle->text(), QString("$1.50"));

        QCOMPARE(w.grid->textMatrix(3, 1), QString("$1.15"));
        w.grid->setRow(3);
        w.grid->setCol(1);
        // The signal is emitted directly, so the editor opens on the row and column set just
        // before; those two calls have to come first.
        emit w.grid->click();
        auto* editor = child<ui::VbTextBox>(w.t, "TaximNumber1");
        QTRY_VERIFY(editor->hasFocus());
        editor->selectAll();
        QTest::keyClicks(editor, "1.5");
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(w.grid->textMatrix(3, 1), QString("$1.50"));
        QTest::mouseClick(w.apply, Qt::LeftButton);
        QVERIFY(AppFixture::shown(kavora::forms().StartForm));
        QVERIFY(w.f.boxes->boxes().empty());
        // The Cycle field, then the pitches from the lower amount $1.00: 5, then 45.
        const std::vector<std::string> got = w.taxLines();
        QCOMPARE(int(got.size()), 2);
        // 47 characters reach up to and including "FF,". The cell went from $1.15 to $1.50 while
        // the row above stayed at $1.05, so its step grew from 10 to 45.
        QCOMPARE(QString::fromStdString(got[0].substr(0, 47)),
                 QString("10015000,02,000150,0003,000100,000100,05,45,FF,"));
    }

    // More decimals than the currency has: the box says what it takes and nothing is stored.
    void refusedTypedAmounts()
    {
        const std::string cycle =
            "The value is not accepted. Type an amount from $0.00 to $9,999.99, at most 2 decimals.";
        const std::string cell = "The value is not accepted. Type an amount from $0.00 to $999.99, at most 2 decimals.";
        TaxWindow w(joined({kTable, kPercent5}));
        const std::string before = w.f.read("DATA/mtaxtbl.lnk");
        // The answer is queued before the key that raises the box.
        w.f.boxes->answer(ui::vbOK);
        w.cycle->setFocus();
        w.cycle->selectAll();
        QTest::keyClicks(w.cycle, "1.234");
        QTest::keyClick(w.cycle, Qt::Key_Return);
        QCOMPARE(w.f.boxes->boxes().size(), std::size_t(1));
        QCOMPARE(w.f.boxes->boxes()[0].text, cycle);
        QCOMPARE(w.cycle->text(), QString("1.234"));

        // A valid amount goes back in first, so that the one further box counted below comes from
        // the cell and not from the Cycle field.
        w.cycle->setText("$1.00");
        w.grid->setRow(3);
        w.grid->setCol(1);
        emit w.grid->click();
        auto* editor = child<ui::VbTextBox>(w.t, "TaximNumber1");
        QTRY_VERIFY(editor->hasFocus());
        editor->selectAll();
        w.f.boxes->answer(ui::vbOK);
        QTest::keyClicks(editor, "1.234");
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(w.f.boxes->boxes().size(), std::size_t(2));
        QCOMPARE(w.f.boxes->boxes()[1].text, cell);
        QCOMPARE(w.grid->textMatrix(3, 1), QString("$1.15"));
        // A refused entry keeps the editor open with the focus, while the grid and the stored file
        // still hold the old amount.
        QVERIFY(editor->hasFocus());
        QCOMPARE(w.f.read("DATA/mtaxtbl.lnk"), before);
    }
};

QTEST_MAIN(TaxApplyTest)
#include "tax_apply_test.moc"
