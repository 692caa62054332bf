// Apply on the tax card writes back exactly the tables that were loaded,
// whatever their number.
#include "tax_window_fixture.h"

using namespace taxwindow;

namespace {

const std::string kPercent825 = "00082500,01,000000,0000,000000,000000," + zeroSlots(72);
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
        const Case cases[] = {
            {"four tables", {kPercent825, kTable, kSteps, kPercent5}},
            {"two tables", {kPercent825, kPercent5}},
        };
        for (const Case& c : cases) {
            TaxWindow w(joined(c.tables));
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
            want[0].replace(0, 8, "00075000");
            const std::vector<std::string> got = w.taxLines();
            QCOMPARE(int(got.size()), int(want.size()));
            for (std::size_t i = 0; i < want.size(); ++i)
                QCOMPARE(got[i], want[i]);
        }
    }
};

QTEST_MAIN(TaxApplyTest)
#include "tax_apply_test.moc"
