// Text forms of the sales grids and the rows read from report files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "plat/ini.h"
#include "sales/report.h"
#include "sales_fixture.h"

using namespace sales;

namespace {

// Binary mode keeps the CR LF pairs as stored. The path starts at KV_SOURCE_DIR, so the test run
// needs that variable set. A file that does not open gives an empty string, which reads as a
// successful report without rows; the row comparisons are what notice it.
std::string golden(const std::string& name)
{
    std::ifstream f(std::string(std::getenv("KV_SOURCE_DIR")) + "/tests/fixtures/sales/rq-k716u/golden/" + name,
                    std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// What one report gave: the final result plus the rows delivered up to that point, so a failed
// read can still hold the rows before the bad record.
struct Read {
    bool ok = false;
    std::vector<std::string> rows;  // cells joined by "|"
    std::vector<int> rightAligned;  // 1-based rows
};

// Runs the reader over bytes in memory and flattens each delivered row to one string, so that a
// whole grid compares as a vector of strings. The texts come by value because a default is filled
// in below.
Read readRows(const std::string& bytes, std::string_view model, int kind, RowTexts t = {})
{
    // Only an unset lookup is replaced, so a test can still pass its own.
    if (!t.functionName)
        t.functionName = salesFunctionName;
    InputReader in(bytes);
    Read r;
    r.ok = readReportRows(in, model, kind, t, [&](const std::vector<std::string>& row, bool right) {
        std::string s;
        for (std::size_t i = 0; i < row.size(); ++i)
            s += (i ? "|" : "") + row[i];
        r.rows.push_back(s);
        // The row has already been pushed, so the size is its 1-based number.
        if (right)
            r.rightAligned.push_back(static_cast<int>(r.rows.size()));
    });
    return r;
}

}  // namespace

TEST(SalesTextForms, AmountsHoursQuantitiesCodes)
{
    // The input is a signed count of the smallest unit and d the number of decimals. Short values
    // are padded with zeros: "-5" with d=2 becomes -0.05. A plus sign and leading zeros vanish, a
    // minus stays even before zero, and d=0 leaves out the point.
    struct {
        const char* in;
        int d;
        const char* out;
    } amounts[] = {{"12345", 2, "123.45"}, {"-5", 2, "-0.05"},        {"+007", 2, "0.07"}, {"-", 2, "-0.00"},
                   {"0", 2, "0.00"},       {"+100", 2, "1.00"},       {"00042", 0, "42"},  {"+000012345", 3, "12.345"},
                   {"", 2, "0.00"},        {"-000000100", 2, "-1.00"}};
    for (auto& a : amounts)
        EXPECT_EQ(FormatSalesAmount(std::string_view(a.in), a.d), a.out) << a.in << " d=" << a.d;

    // Hours are numbered from 1, so hour 1 is 0:00 and 24 is 23:00.
    EXPECT_EQ(hourText(1), "0:00");
    EXPECT_EQ(hourText(10), "9:00");
    EXPECT_EQ(hourText(24), "23:00");
    // The divisor scales the quantity: 1500 / 1000 gives 1.5. A zero divisor or text that is no
    // number gives no value instead of a string.
    EXPECT_EQ(quantityText("+01500", 1000), "1.5");
    EXPECT_EQ(quantityText("+01500", 1), "1500");
    EXPECT_EQ(quantityText("-00001"), "-1");
    EXPECT_FALSE(quantityText("+01500", 0));
    EXPECT_FALSE(quantityText("abc"));
    EXPECT_EQ(codeText(*salesCode("-0012")), "-12");
    // Codes must fit a signed 16-bit integer; both limits pass, while one below the lower limit
    // and plain text give no code.
    EXPECT_EQ(*salesCode("32767"), 32767);
    EXPECT_EQ(*salesCode("-32768"), -32768);
    EXPECT_FALSE(salesCode("40000"));
    EXPECT_FALSE(salesCode("-32769"));
    EXPECT_FALSE(salesCode("BREAD"));
    // The two-digit year 02 is written as 2002.
    EXPECT_EQ(dateText("021231"), "2002/12/31");
}

TEST(SalesGridLayout, ColumnsPerModelAndKind)
{
    auto dept = gridLayout("RQ-K716U", kDept);
    // Stops the test here when there is no layout, since the lines below dereference it.
    ASSERT_TRUE(dept);
    ASSERT_EQ(dept->columns.size(), 4u);
    EXPECT_EQ(dept->columns[1].key, "GridText");
    EXPECT_EQ(dept->columns[3].width, 1418);
    EXPECT_EQ(dept->centredHeaders, 4);
    EXPECT_EQ(dept->graphParam, "Row:1 Col:2,3 DoTop10");

    auto plu = gridLayout("TW-M880V", kPlu);
    ASSERT_TRUE(plu);
    EXPECT_EQ(plu->columns.size(), 5u);
    EXPECT_EQ(plu->centredHeaders, 4);  // the department code header keeps the default

    // The clerk grid depends on the model: eleven columns here against seven on the RQ-K516U, the
    // same widths as the clerk rows read further down.
    EXPECT_EQ(gridLayout("RQ-K716U", kClerk)->columns.size(), 11u);
    EXPECT_EQ(gridLayout("RQ-K516U", kClerk)->columns.size(), 7u);
    EXPECT_EQ(gridLayout("RQ-K716U", kTrans)->graphParam, "");
    EXPECT_EQ(gridLayout("RQ-K716U", kHourly)->graphParam, "Row:0 Col:1,2");
    EXPECT_EQ(gridLayout("RQ-K716U", kDailyN)->titleBox, "chkX2DailyNet");
    // A kind the model does not have, or a number outside the known kinds, gives no layout at all,
    // so callers must test the result before using it.
    EXPECT_FALSE(gridLayout("RQ-K516U", kDailyN));
    EXPECT_FALSE(gridLayout("RQ-K517V", kTrans));
    EXPECT_FALSE(gridLayout("RQ-K716U", 6));
    EXPECT_FALSE(gridLayout("RQ-K716U", -1));
}

class SalesRows : public SalesFixture {
protected:
    SalesRows()
    {
        // Function names are looked up by code. Code 7 is found only in the second section, and
        // codes with no key, such as 12 and 102, exercise the fallback to the number itself.
        crlf("Mes_Text.ini", "[fncname]\nkey1=Gross sales\nkey2=Net sales\nkey3=Discount\n"
                             "[fncname2]\nkey7=Void\n[ViewSales]\nOverDate=No date\n");
        // Has to come after the file is written, so that lookups read this text and not values
        // kept from an earlier test.
        plat::ini::clearCache();
    }
};

TEST_F(SalesRows, GoldenReportsGiveTheGridRows)
{
    auto trans = readRows(golden("TransX1.csv"), "RQ-K716U", kTrans);
    ASSERT_TRUE(trans.ok);
    // The first cell is the configured name for the code, the second the text from the report.
    // Code 102 has no configured name and shows as 102.
    EXPECT_EQ(trans.rows, (std::vector<std::string>{"Gross sales|GROSS SALES|10|123.45", "Net sales|NET SALES|1|5.00",
                                                    "Discount|DISCOUNT|1|-1.00", "102|GROSS SALES|4|10.00"}));

    auto clerk = readRows(golden("ClerkX1.csv"), "RQ-K716U", kClerk);
    ASSERT_TRUE(clerk.ok);
    EXPECT_EQ(clerk.rows.at(0), "1|JOHN|12|20.00|30.00|40.00|50.00|60.00|70.00|80.00|100.00");

    auto hourly = readRows(golden("HourlyX1.csv"), "RQ-K716U", kHourly);
    EXPECT_EQ(hourly.rows, (std::vector<std::string>{"0:00|3|15.00", "12:00|12|200.00"}));

    auto dept = readRows(golden("DeptX1.csv"), "RQ-K716U", kDept);
    EXPECT_EQ(dept.rows, (std::vector<std::string>{"12|FISH|1500|9.90"}));
    RowTexts fra;
    // The same file is read again with a divisor, turning the quantity 1500 into 1.5 while the
    // amount stays 9.90.
    fra.qtyDivisor = 1000;
    EXPECT_EQ(readRows(golden("DeptX1.csv"), "RQ-K716U", kDept, fra).rows.at(0), "12|FISH|1.5|9.90");

    int events = 0;
    RowTexts pluTexts;
    // Counts the calls of the hook during the read; the test expects three for this file.
    pluTexts.beforePluRecord = [&] { ++events; };
    auto plu = readRows(golden("PluX1.csv"), "RQ-K716U", kPlu, pluTexts);
    EXPECT_EQ(plu.rows.at(0), "100|STEAK|3|45.00|5");
    EXPECT_EQ(events, 3);

    RowTexts daily;
    // The second row shows this text in place of a date, and it alone is flagged for right
    // alignment, hence the 2 below.
    daily.overDate = "No date";
    auto dn = readRows(golden("DailyNX2.csv"), "RQ-K716U", kDailyN, daily);
    EXPECT_EQ(dn.rows, (std::vector<std::string>{"2002/12/31|3|15.00", "No date|0|0.00"}));
    EXPECT_EQ(dn.rightAligned, (std::vector<int>{2}));
}

TEST_F(SalesRows, ClerkShortLayoutAndFunctionNameFallbacks)
{
    // This model's clerk record has seven fields, not eleven. The blank after JOHN is dropped, and
    // +000012345 becomes 123.45.
    auto shortClerk = readRows("0001,JOHN ,+00012,+000000000,+000012345,+000000500,-000000100\r\n", "RQ-K516U", kClerk);
    ASSERT_TRUE(shortClerk.ok);
    EXPECT_EQ(shortClerk.rows.at(0), "1|JOHN|12|0.00|123.45|5.00|-1.00");
    auto trans = readRows("7,VOID,+1,+100\r\n12,X,+1,+100\r\n", "RQ-K716U", kTrans);
    EXPECT_EQ(trans.rows, (std::vector<std::string>{"Void|VOID|1|1.00", "12|X|1|1.00"}));
}

// CSV bytes -> rows read and the outcome.
TEST_F(SalesRows, RecordShapesAndFailures)
{
    struct Case {
        const char* name;
        std::string bytes;
        int kind;
        bool ok;
        // Rows expected even when ok is false: those before the bad record have already been
        // delivered and are not taken back.
        std::vector<std::string> rows;
    } cases[] = {
        {"short line continues on the next",
         "05,MEAT\r\n+20,+100\r\n12,FISH,+1,+200\r\n",
         kDept,
         true,
         {"5|MEAT|20|1.00", "12|FISH|1|2.00"}},
        {"last record cut short", "05,MEAT,+20,+100\r\n25,BREAD,+00003\r\n", kDept, false, {"5|MEAT|20|1.00"}},
        {"code above 16 bits", "05,MEAT,+20,+100\r\n40000,X,+1,+1\r\n", kDept, false, {"5|MEAT|20|1.00"}},
        {"16-bit limits", "32767,A,+1,+1\r\n-32768,B,+1,+1\r\n", kDept, true, {"32767|A|1|0.01", "-32768|B|1|0.01"}},
        {"quantity not a number", "05,MEAT,many,+100\r\n", kDept, false, {}},
        {"quoted comma and doubled quote", "05,\"A,\"\"B\"\"\",+1,+100\r\n", kDept, true, {"5|A,\"B\"|1|1.00"}},
        {"unquoted blanks dropped", "05,  MEAT   ,+1,+100\r\n", kDept, true, {"5|MEAT|1|1.00"}},
        {"empty file", "", kDept, true, {}},
        {"blank lines at the end", "05,MEAT,+1,+100\r\n\r\n\r\n", kDept, true, {"5|MEAT|1|1.00"}},
    };
    // A department record is four values wherever the lines break, so "05,MEAT" goes on with the
    // next line. Running out in mid-record fails, but an empty file or blank lines after the last
    // record end the read normally.
    for (auto& c : cases) {
        auto r = readRows(c.bytes, "RQ-K716U", c.kind);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.rows, c.rows) << c.name;
    }
    // A zero divisor makes the quantity unusable, so the whole read fails although the record
    // itself is well formed.
    RowTexts zero;
    zero.qtyDivisor = 0;
    EXPECT_FALSE(readRows("05,MEAT,+1,+100\r\n", "RQ-K716U", kDept, zero).ok);
    // These bytes are well formed too; the read fails because the model does not offer that kind
    // of report.
    EXPECT_FALSE(readRows("05,MEAT,+1,+100\r\n", "RQ-K517V", kDept).ok);
    EXPECT_FALSE(readRows("021231,+1,+1\r\n", "RQ-K516U", kDailyN).ok);
}
