// The conversion of an upload into a report set, on register files in the
// engine's text form made from one list of values per model.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "kavora/kavoraini.h"
#include "plat/fs.h"
#include "plat/wildcard.h"
#include "sales/convert.h"
#include "sales/lines.h"
#include "sales_fixture.h"

using namespace sales;

namespace {

// Gives a text the way the register files hold it: filled with blanks to the width, then each byte
// as two hex digits, all in quotes. "JOHN" at width 12 becomes 4A4F484E followed by eight times
// 20.
std::string hexText(std::string_view text, std::size_t width)
{
    std::string s(text);
    // This also cuts a text longer than the width, so callers must keep names within it.
    s.resize(width, ' ');
    std::string out = "\"";
    char b[3];
    // The bytes must be unsigned: a negative char would be widened and print as FFFFFF.., of which
    // b has room for only the first two digits.
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, "%02X", c);
        out += b;
    }
    return out + "\"";
}
// A sign and nine digits, so -100 becomes -000000100. The sign is printed separately and the
// digits come from the positive value; otherwise the minus would use up one of the nine places.
std::string amount(long v)  // S5
{
    char b[32];
    std::snprintf(b, sizeof b, "%c%09ld", v < 0 ? '-' : '+', v < 0 ? -v : v);
    return b;
}
// The same form with five digits: 12 becomes +00012.
std::string qty(long v)  // S3
{
    char b[32];
    std::snprintf(b, sizeof b, "%c%05ld", v < 0 ? '-' : '+', v < 0 ? -v : v);
    return b;
}
// An amount/quantity pair in the model's order.
std::string pair(bool qtyFirst, long a, long q)
{
    return qtyFirst ? qty(q) + "," + amount(a) : amount(a) + "," + qty(q);
}

// The register files of an upload (engine text form), by file name.
std::map<std::string, std::string> uploadFiles(std::string_view model)
{
    // The models differ in layout, not in figures. TW-M880V puts the quantity before the amount.
    // RQ-K516U has one clerk, a short clerk sales file, fewer fields before the department and PLU
    // names, a single value pair per PLU and no DailyN file.
    bool tw = model == "TW-M880V", k516 = model == "RQ-K516U";
    std::map<std::string, std::string> f;
    // f[name] creates the file at its first line, and later calls append in order. Each line gets
    // its own CR LF, so every file ends with one.
    auto add = [&](const std::string& name, const std::string& line) { f[name] += line + "\r\n"; };
    // Year, month, day, hour and minute; they lead to the folder 07_15_2003\09_05 that report()
    // expects. Changing this line means changing report() too.
    add("mtimtbl.dat", "03,07,15,09,05,00");
    struct T { const char* no; long a1, q1, a2, q2; };
    // Record numbers are hex, while the reports show them in decimal: 66 becomes 102 and 46
    // becomes 70. The first pair goes to the X1 report and the second to X2. Record 5D is there to
    // be left out, except on RQ-K516U, where it appears as 93.
    const T trans[] = {{"01", 12345, 10, 54321, 20}, {"02", 500, 1, 700, 2}, {"03", -100, 1, -300, 3},
                       {"5D", 1, 1, 1, 1}, {k516 ? "46" : "66", 1000, 4, 2000, 8}};
    for (const T& t : trans)
        add("Trans.dat", std::string(t.no) + "," + pair(tw, t.a1, t.q1) + "," + pair(tw, t.a2, t.q2));
    // Four texts for five records, so the tests also show which text the last record gets.
    int n = 1;
    for (const char* text : {"GROSS SALES", "NET SALES", "DISCOUNT", "TEXT4"})
        add("FuncText.dat", "0" + std::to_string(n++) + "," + hexText(text, 12));
    add("Clerk.dat", "01,0001,0000," + hexText("JOHN", 12));
    if (!k516)
        add("Clerk.dat", "02,0002,0000," + hexText("MARY", 12));
    char tt[4];
    // Ten records per clerk, none for RQ-K516U, whose file is built below. Record 1 carries only a
    // count and the others an amount; the report row takes the count of record 1 and then the
    // amounts of 2 to 10.
    for (int t = 1; t <= (k516 ? 0 : 10); ++t) {
        std::snprintf(tt, sizeof tt, "%02d", t);
        // For t = 2 this gives 2000 in the first pair and 20000 in the second, so a mix-up of X1
        // and X2 shows at once.
        long a1 = t == 1 ? 0 : 1000 * t, q1 = t == 1 ? 12 : t, a2 = t == 1 ? 0 : 10000 * t, q2 = t == 1 ? 30 : 2 * t;
        add("CsrSal.dat", std::string(tt) + "," + pair(tw, a1, q1) + "," + pair(tw, a2, q2));
        // The same variables now serve the second clerk, whose amounts are a tenth of the first
        // clerk's, so that swapped files would show as well.
        a1 = t == 1 ? 0 : 100 * t, q1 = t == 1 ? 7 : 1, a2 = t == 1 ? 0 : 1000 * t, q2 = t == 1 ? 15 : 3;
        add("CsrSal.002", std::string(tt) + "," + pair(tw, a1, q1) + "," + pair(tw, a2, q2));
    }
    if (k516) {
        // Amount, then quantity. The report takes the quantity 12 from the first record and the
        // amounts from the other four; the quantities 3, 1, 0 and 1 must not appear in it.
        const long rec[][2] = {{0, 12}, {12345, 3}, {500, 1}, {0, 0}, {100, 1}};
        for (int t = 0; t < 5; ++t)
            add("CsrSal.dat", "0" + std::to_string(t + 1) + "," + pair(false, rec[t][0], rec[t][1]));
    }
    // Hourly lines have one value pair, so there is only an X1 report of them.
    add("Hourly.dat", "01," + pair(tw, 1500, 3));
    add("Hourly.dat", "13," + pair(tw, 20000, 12));
    struct D { const char* no; const char* name; long a1, q1, a2, q2; };
    // The numbers lie on both sides of the range 10 to 20 that the tests use: only 12 is inside.
    // BREAD brings negative values.
    const D depts[] = {{"05", "MEAT", 12345, 10, 54321, 20}, {"12", "FISH", 990, 1500, 1980, 3000},
                       {"25", "BREAD", -250, -1, 750, 3}};
    std::string fillers;
    // The name comes after 9 or 12 filler fields depending on the model, so a conversion that
    // counts fields for the wrong model would miss it.
    for (int i = 0; i < (k516 ? 9 : 12); ++i)
        fillers += ",00";
    for (const D& d : depts)
        add("Dept.dat", std::string(d.no) + fillers + "," + hexText(d.name, 10) + "," + pair(tw, d.a1, d.q1) + "," +
                            pair(tw, d.a2, d.q2));
    struct P { const char* code; const char* dept; const char* name; long a1, q1, a2, q2; };
    // The range 100 to 200 takes the first two and leaves out 0250. The codes have a leading zero
    // and the range ends do not, so a plain text comparison would lose 0100.
    const P plus[] = {{"0100", "05", "STEAK", 4500, 3, 9000, 6}, {"0150", "12", "SALMON", 1200, 1, 2400, 2},
                      {"0250", "25", "BAGUETTE", 300, 2, 600, 4}};
    for (const P& p : plus)
        add("Plu.dat", std::string(p.code) + "," + p.dept + (k516 ? ",00,00," : ",00,00,00,") + hexText(p.name, 12) +
                           "," + pair(tw, p.a1, p.q1) + (k516 ? "" : "," + pair(tw, p.a2, p.q2)));
    if (!k516) {
        add("DailyN.dat", "021231," + pair(tw, 1500, 3));
        // Not a date, and all values are zero, yet the report must keep the line.
        add("DailyN.dat", "FFFFFF," + pair(tw, 0, 0));
    }
    return f;
}

// A choice limited to the numbers between two ends. The ends are texts without leading zeros,
// unlike the codes in the files.
RangeGroup range(const char* from, const char* to)
{
    RangeGroup g;
    g.selectRange();
    g.from = from;
    g.to = to;
    return g;
}

} // namespace

// Prepares what a conversion reads: put() lays down the upload, selectKinds() or selectAllKinds()
// marks the kinds of file that were transferred, and a SalesChoice says which reports are wanted.
// A report is made only if its kind is marked and it is chosen too, so a test has to set both
// before SaveUploadedSales(). report() and listing() then look at the result.
class SalesConvert : public SalesFixture {
protected:
    // Files of the same name are replaced, but others from an earlier call stay. A test that needs
    // a file to be absent has to start with a clean folder.
    void put(const std::map<std::string, std::string>& files)
    {
        for (const auto& [name, bytes] : files)
            env.write("TEMP/" + name, bytes);
        // The files were written past the path lookup, so what it remembers from an earlier round
        // must go before the conversion looks for them.
        plat::clearPathCache();
    }
    // The tests use 0 for transactions, 1 for clerks, 2 for hourly, 3 for departments and 4 for
    // PLUs. Marks are only added here; a test that wants one removed sets Selected to 0 itself.
    void selectKinds(std::initializer_list<int> kinds)
    {
        for (int k : kinds)
            kavora::transferLists().SalesFileList[k].Selected = 1;
    }
    void selectAllKinds()
    {
        for (auto& e : kavora::transferLists().SalesFileList)
            if (!e.Name.empty())
                e.Selected = 1;
    }
    // Fixed to the clock line in uploadFiles(). The closing backslash lets callers append a file
    // name directly.
    std::string report() const { return kavora::globals().SalesReportDir + "07_15_2003\\09_05\\"; }
    // Names of the files in a folder, sorted, " " between.
    std::string listing(const std::string& folder)
    {
        auto found = plat::findFiles(folder + "*");
        // Keeps a failed search apart from a folder that is merely empty, which gives "".
        if (!found)
            return "<none>";
        std::vector<std::string> names;
        // A name without a backslash stays whole: npos + 1 wraps round to 0.
        for (auto& n : *found)
            names.push_back(n.substr(n.find_last_of('\\') + 1));
        // The search promises no order, and the tests compare the whole list as one text.
        std::sort(names.begin(), names.end());
        std::string out;
        for (auto& n : names)
            out += (out.empty() ? "" : " ") + n;
        return out;
    }
    // Chooses every report, with a range on X1 departments and X2 PLUs and everything on their
    // counterparts. One run thus shows both that a range filters and that it does not affect the
    // other report of the same file.
    static SalesChoice everything()
    {
        SalesChoice c;
        c.x1Trans = c.x1Clerk = c.x1Hourly = c.x2Trans = c.x2Clerk = c.x2DailyN = 1;
        c.x1Dept = range("10", "20");
        c.x2Dept.selectAll();
        c.x1Plu.selectAll();
        c.x2Plu = range("100", "200");
        return c;
    }
};

TEST_F(SalesConvert, FullUploadOnRqK716UMakesTheReportSet)
{
    put(uploadFiles("RQ-K716U"));
    selectAllKinds();
    SalesChoice choice = everything();
    // The conversion works on this very object: a report it switches off is unticked in choice,
    // which the tests read afterwards.
    SalesConversion conv(choice);
    ASSERT_TRUE(conv.SaveUploadedSales());
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(conv.strSalesDate, "07_15_2003");
    EXPECT_EQ(conv.strSalesTime, "09_05");
    // The conversion ends with the new set as the current folder. A test that wants to remove the
    // set must first move elsewhere.
    EXPECT_EQ(plat::currentDirectory() + "\\", report());
    std::string r = report();
    EXPECT_EQ(listing(r), "ClerkX1.csv ClerkX2.csv DailyNX2.csv DeptX1.csv DeptX2.csv HourlyX1.csv PluX1.csv "
                          "PluX2.csv TransX1.csv TransX2.csv");
    // lines() shows the file with "|" between its lines. The quantity now comes before the amount,
    // although this model delivers the amount first, and record 5D is gone. Record 102 carries the
    // first text again.
    EXPECT_EQ(lines(r + "TransX1.csv"), "1,GROSS SALES ,+00010,+000012345|2,NET SALES   ,+00001,+000000500|"
                                        "3,DISCOUNT    ,+00001,-000000100|102,GROSS SALES ,+00004,+000001000");
    EXPECT_EQ(lines(r + "TransX2.csv"), "1,GROSS SALES ,+00020,+000054321|2,NET SALES   ,+00002,+000000700|"
                                        "3,DISCOUNT    ,+00003,-000000300|102,GROSS SALES ,+00008,+000002000");
    EXPECT_EQ(lines(r + "ClerkX1.csv"),
              "0001,JOHN        ,+00012,+000002000,+000003000,+000004000,+000005000,+000006000,+000007000,"
              "+000008000,+000009000,+000010000|"
              "0002,MARY        ,+00007,+000000200,+000000300,+000000400,+000000500,+000000600,+000000700,"
              "+000000800,+000000900,+000001000");
    // The second pairs of the same two sales files: 30 from record 1, then 20000 to 100000 for the
    // first clerk.
    EXPECT_EQ(lines(r + "ClerkX2.csv"),
              "0001,JOHN        ,+00030,+000020000,+000030000,+000040000,+000050000,+000060000,+000070000,"
              "+000080000,+000090000,+000100000|"
              "0002,MARY        ,+00015,+000002000,+000003000,+000004000,+000005000,+000006000,+000007000,"
              "+000008000,+000009000,+000010000");
    EXPECT_EQ(lines(r + "HourlyX1.csv"), "01,+00003,+000001500|13,+00012,+000020000");
    EXPECT_EQ(lines(r + "DeptX1.csv"), "12,FISH      ,+01500,+000000990");
    EXPECT_EQ(lines(r + "DeptX2.csv"),
              "05,MEAT      ,+00020,+000054321|12,FISH      ,+03000,+000001980|25,BREAD     ,+00003,+000000750");
    EXPECT_EQ(lines(r + "PluX1.csv"), "0100,05,STEAK       ,+00003,+000004500|0150,12,SALMON      ,+00001,+000001200|"
                                      "0250,25,BAGUETTE    ,+00002,+000000300");
    EXPECT_EQ(lines(r + "PluX2.csv"), "0100,05,STEAK       ,+00006,+000009000|0150,12,SALMON      ,+00002,+000002400");
    EXPECT_EQ(lines(r + "DailyNX2.csv"), "021231,+00003,+000001500|FFFFFF,+00000,+000000000");
    // The sales file of the first clerk is renamed from .dat to .001, so that the clerks' files
    // are numbered throughout.
    EXPECT_TRUE(plat::exists(cw() + "CsrSal.001"));
    EXPECT_TRUE(plat::exists(cw() + "CsrSal.002"));
    EXPECT_FALSE(plat::exists(cw() + "CsrSal.dat"));
    // Every chosen report received data, so none of the boxes may have been switched off.
    for (auto box : kSalesCheckBoxes)
        EXPECT_TRUE(choice.ticked(box)) << box;
}

TEST_F(SalesConvert, TwM880VKeepsOrderAndNames)
{
    useModel("TW-M880V");
    put(uploadFiles("TW-M880V"));
    selectAllKinds();
    SalesChoice choice = everything();
    SalesConversion conv(choice);
    ASSERT_TRUE(conv.SaveUploadedSales());
    std::string r = report();
    // The upload already has the quantity first here, so the columns must not be swapped again.
    // Record 102 takes the fourth text on this model, not the first.
    EXPECT_EQ(lines(r + "TransX1.csv"), "1,GROSS SALES ,+00010,+000012345|2,NET SALES   ,+00001,+000000500|"
                                        "3,DISCOUNT    ,+00001,-000000100|102,TEXT4       ,+00004,+000001000");
    EXPECT_EQ(lines(r + "DeptX1.csv"), "12,FISH      ,+01500,+000000990");
    EXPECT_EQ(lines(r + "PluX2.csv"), "0100,05,STEAK       ,+00006,+000009000|0150,12,SALMON      ,+00002,+000002400");
    EXPECT_EQ(lines(r + "DailyNX2.csv"), "021231,+00003,+000001500|FFFFFF,+00000,+000000000");
}

TEST_F(SalesConvert, RqK516UKeepsTheDeleteRecordsAndShortReports)
{
    useModel("RQ-K516U");
    put(uploadFiles("RQ-K516U"));
    selectAllKinds();
    // Only reports for which this model's upload has data are chosen; X2 clerk, X2 PLU and DailyN
    // stay off.
    SalesChoice choice;
    choice.x1Trans = choice.x2Trans = choice.x1Clerk = choice.x1Hourly = 1;
    choice.x1Dept = range("10", "20");
    choice.x2Dept.selectAll();
    choice.x1Plu.selectAll();
    SalesConversion conv(choice);
    ASSERT_TRUE(conv.SaveUploadedSales());
    std::string r = report();
    EXPECT_EQ(listing(r), "ClerkX1.csv DeptX1.csv DeptX2.csv HourlyX1.csv PluX1.csv TransX1.csv TransX2.csv");
    // Record 5D stays on this model, as 93 with the fourth text, and the record after it, 46 in
    // hex, becomes 70 with the first text.
    EXPECT_EQ(lines(r + "TransX1.csv"), "1,GROSS SALES ,+00010,+000012345|2,NET SALES   ,+00001,+000000500|"
                                        "3,DISCOUNT    ,+00001,-000000100|93,TEXT4       ,+00001,+000000001|"
                                        "70,GROSS SALES ,+00004,+000001000");
    // The count of record 1 followed by four amounts; the zero amount of record 4 keeps its
    // column.
    EXPECT_EQ(lines(r + "ClerkX1.csv"), "0001,JOHN        ,+00012,+000012345,+000000500,+000000000,+000000100");
    EXPECT_EQ(lines(r + "PluX1.csv"), "0100,05,STEAK       ,+00003,+000004500|0150,12,SALMON      ,+00001,+000001200|"
                                      "0250,25,BAGUETTE    ,+00002,+000000300");
}

TEST_F(SalesConvert, ClockValuesShapeTheFolderOrRefuseIt)
{
    // An empty folder means that the clock is refused. Fields may have one or two digits, quotes
    // and blanks around them, and the seconds may be missing. Three digits, a value out of range
    // such as month 13 or hour 24, or fewer than five fields are refused, as is any other text,
    // because the values become folder names.
    struct Case { const char* clock; const char* folder; };
    const Case cases[] = {
        {"03,07,15,09,05,00", "07_15_2003_09_05"},
        {"03,7,15,9,5", "07_15_2003_09_05"},
        {"\"03\", 07 ,15,09,05", "07_15_2003_09_05"},
        {"03,07,15,09,05\\..\\..\\x", ""},
        {"03,13,15,09,05", ""},
        {"03,07,32,09,05", ""},
        {"03,07,15,24,05", ""},
        {"03,07,15,09,60", ""},
        {"03,07,15,09", ""},
        {"03,007,15,09,05", ""},
        {"", ""},
    };
    // GetEcrDateTimeFolder() takes no path and reads the clock file from the current folder, so
    // that has to be set first.
    ASSERT_TRUE(plat::setCurrentDirectory(cw()));
    for (const Case& c : cases) {
        crlf("TEMP/mtimtbl.dat", c.clock);
        EXPECT_EQ(SalesConversion::GetEcrDateTimeFolder(), c.folder) << c.clock;
    }
    // A missing file must give the same empty answer as an unusable one.
    KillIfExists(cw() + "mtimtbl.dat");
    EXPECT_EQ(SalesConversion::GetEcrDateTimeFolder(), "");
}

TEST_F(SalesConvert, NoSetWithoutAGoodClock)
{
    auto files = uploadFiles("RQ-K716U");
    files.erase("mtimtbl.dat");
    put(files);
    selectAllKinds();
    SalesChoice choice = everything();
    SalesConversion conv(choice);
    EXPECT_FALSE(conv.SaveUploadedSales());
    // Looks at the date folder, the parent of the set, so that not even an empty one may be left
    // behind.
    EXPECT_FALSE(plat::exists(kavora::globals().SalesReportDir + "07_15_2003"));
    // The rest of the upload is still in place, so only the clock can stop this second run.
    crlf("TEMP/mtimtbl.dat", "03,07,15,09,05\\..\\..\\x");
    EXPECT_FALSE(conv.SaveUploadedSales());
    EXPECT_FALSE(plat::exists(kavora::globals().SalesReportDir + "07_15_2003"));
}

TEST_F(SalesConvert, EmptyFileSwitchesTheReportOff)
{
    auto files = uploadFiles("RQ-K716U");
    // The file is there but has no lines, which is a different case from a file that was never
    // delivered.
    files["Hourly.dat"] = "";
    put(files);
    selectKinds({2, 3});
    SalesChoice choice;
    choice.x1Hourly = 1;
    choice.x1Dept.selectAll();
    std::vector<std::string> unticked;
    SalesConversion conv(choice);
    // Collects the names of the boxes the conversion switches off, so that their number and order
    // can be checked.
    conv.onUntick = [&](std::string_view b) { unticked.emplace_back(b); };
    // The answer must be queued before the run, because the message comes up inside
    // SaveUploadedSales().
    boxes.answer(ui::vbOK);
    // The department report still has data, so the run succeeds as a whole.
    ASSERT_TRUE(conv.SaveUploadedSales());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Hourly (no data)\r\nThe report is switched off.");
    EXPECT_EQ(boxes.boxes()[0].caption, "Warning");
    // 48 is the exclamation icon with just an OK button.
    EXPECT_EQ(boxes.boxes()[0].style, 48);
    EXPECT_EQ(unticked, (std::vector<std::string>{"chkX1Hourly"}));
    EXPECT_EQ(listing(report()), "DeptX1.csv");
}

TEST_F(SalesConvert, OnlyEmptyFilesLeaveNoSet)
{
    auto files = uploadFiles("RQ-K716U");
    files["Hourly.dat"] = "";
    put(files);
    selectKinds({2});
    SalesChoice choice;
    choice.x1Hourly = 1;
    SalesConversion conv(choice);
    boxes.answer(ui::vbOK);
    // With its only report switched off nothing remains to be saved, so the run fails and the date
    // folder must not exist afterwards.
    EXPECT_FALSE(conv.SaveUploadedSales());
    EXPECT_FALSE(plat::exists(kavora::globals().SalesReportDir + "07_15_2003"));
}

TEST_F(SalesConvert, MergeEdges)
{
    // change alters a normal upload before it is written. One report is then compared in full with
    // expected, and folder lists all the files of the set, which shows whether the parts were
    // merged or left in a single file.
    struct Case {
        const char* name;
        std::function<void(std::map<std::string, std::string>&)> change;
        const char* file;
        const char* expected;
        const char* folder;
    };
    // Without the texts there is no merge: Trans.csv holds both pairs in upload order. A text file
    // that is too short still merges and fills the gap with asterisks. One clerk with two sales
    // files does not match, so Clerk.csv has just the code and name. A gap in the file numbers
    // does no harm, because the sales files are taken in order.
    const Case cases[] = {
        {"no FuncText", [](auto& f) { f.erase("FuncText.dat"); }, "Trans.csv",
         "1,+000012345,+00010,+000054321,+00020|2,+000000500,+00001,+000000700,+00002|"
         "3,-000000100,+00001,-000000300,+00003|102,+000001000,+00004,+000002000,+00008",
         "ClerkX1.csv ClerkX2.csv Trans.csv"},
        {"FuncText of 2 lines",
         [](auto& f) { f["FuncText.dat"] = f["FuncText.dat"].substr(0, f["FuncText.dat"].find("03,")); },
         "TransX1.csv",
         "1,GROSS SALES ,+00010,+000012345|2,NET SALES   ,+00001,+000000500|3,\"********\",+00001,-000000100|"
         "102,GROSS SALES ,+00004,+000001000",
         "ClerkX1.csv ClerkX2.csv TransX1.csv TransX2.csv"},
        {"one clerk, two sales files",
         [](auto& f) { f["Clerk.dat"] = f["Clerk.dat"].substr(0, f["Clerk.dat"].find("02,")); }, "Clerk.csv",
         "0001,JOHN        ", "Clerk.csv TransX1.csv TransX2.csv"},
        {"CsrSal.003 without .002",
         [](auto& f) {
             // Copied under the new number before the old name is erased; the other way round
             // there would be nothing left to copy.
             f["CsrSal.003"] = f["CsrSal.002"];
             f.erase("CsrSal.002");
         },
         "ClerkX1.csv",
         "0001,JOHN        ,+00012,+000002000,+000003000,+000004000,+000005000,+000006000,+000007000,"
         "+000008000,+000009000,+000010000",
         "ClerkX1.csv ClerkX2.csv TransX1.csv TransX2.csv"},
        {"lines ending \",\" and other name cases",
         [](auto& f) {
             std::string t;
             for (const auto& l : splitFileLines(f["Trans.dat"]))
                 t += l + ",\r\n";
             // The map tells upper from lower case, so without this both spellings would be
             // written to the folder.
             f.erase("Trans.dat");
             f["TRANS.DAT"] = t;
         },
         "TransX2.csv",
         "1,GROSS SALES ,+00020,+000054321|2,NET SALES   ,+00002,+000000700|3,DISCOUNT    ,+00003,-000000300|"
         "102,GROSS SALES ,+00008,+000002000",
         "ClerkX1.csv ClerkX2.csv TransX1.csv TransX2.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useModel("RQ-K716U");
        auto files = uploadFiles("RQ-K716U");
        c.change(files);
        put(files);
        selectKinds({0, 1});
        SalesChoice choice;
        choice.x1Trans = choice.x2Trans = choice.x1Clerk = choice.x2Clerk = 1;
        SalesConversion conv(choice);
        ASSERT_TRUE(conv.SaveUploadedSales());
        EXPECT_EQ(listing(report()), c.folder);
        EXPECT_EQ(lines(report() + c.file), c.expected);
        // Both ticks must stay in every case, even where Trans.csv or Clerk.csv takes the place of
        // the merged reports.
        EXPECT_TRUE(choice.ticked("chkX1Transaction") && choice.ticked("chkX1Clerk"));
        // next case on a fresh set
        (void)plat::setCurrentDirectory(cw());
        // Files go before folders, and the time folder before the date folder that contains it.
        // The upload folder is emptied too: put() never deletes, so a CsrSal.003 or a missing text
        // file would otherwise not hold for its own case alone.
        for (const std::string& pattern : {report() + "*", cw() + "*"})
            (void)plat::deleteFiles(pattern);
        (void)plat::removeFolder(report());
        (void)plat::removeFolder(kavora::globals().SalesReportDir + "07_15_2003");
    }
}

TEST_F(SalesConvert, DepartmentTextsAndRanges)
{
    auto files = uploadFiles("RQ-K716U");
    std::string d = files["Dept.dat"];
    // Replaces the first match only. The text must be present, since replace() throws when find()
    // returns npos.
    auto swap = [&](const std::string& from, const std::string& to) { d.replace(d.find(from), from.size(), to); };
    // Exactly ten characters, so the field is full and has no padding. Its comma forces quotes in
    // the report.
    swap(hexText("FISH", 10), hexText("FISH,CHIPS", 10));
    // The name is filled with zero bytes in place of blanks. The report must end it at the first
    // one and gives MEAT without padding.
    swap(hexText("MEAT", 10), "\"4D454154000000000000\"");
    files["Dept.dat"] = d;
    put(files);
    selectKinds({3});
    SalesChoice choice;
    // None of 05, 12 and 25 lies in this range, so X1 gets no file and its choice is reset to
    // None, while X2 from the same upload file is unaffected.
    choice.x1Dept = range("30", "40");
    choice.x2Dept.selectAll();
    SalesConversion conv(choice);
    ASSERT_TRUE(conv.SaveUploadedSales());
    EXPECT_EQ(listing(report()), "DeptX2.csv");
    EXPECT_EQ(lines(report() + "DeptX2.csv"),
              "05,MEAT,+00020,+000054321|12,\"FISH,CHIPS\",+03000,+000001980|25,BREAD     ,+00003,+000000750");
    EXPECT_FALSE(choice.ticked("chkX1Dept"));
    EXPECT_EQ(choice.x1Dept.option, RangeOption::None);
    EXPECT_TRUE(choice.ticked("chkX2Dept"));
}

TEST_F(SalesConvert, OnlyX2PluTakesEveryDeliveredLine)
{
    put(uploadFiles("RQ-K716U"));
    selectKinds({4});
    SalesChoice choice;
    // With X1 not chosen, the range does not filter the lines: 0250 is in the report. In the full
    // upload, where X1 takes everything, the same range drops it from X2.
    choice.x2Plu = range("100", "200");
    SalesConversion conv(choice);
    ASSERT_TRUE(conv.SaveUploadedSales());
    EXPECT_EQ(listing(report()), "PluX2.csv");
    EXPECT_EQ(lines(report() + "PluX2.csv"), "0100,05,STEAK       ,+00006,+000009000|0150,12,SALMON      ,+00002,+000002400|"
                                             "0250,25,BAGUETTE    ,+00004,+000000600");
}

TEST_F(SalesConvert, OverwriteAsksFirst)
{
    put(uploadFiles("RQ-K716U"));
    selectKinds({0, 3});
    SalesChoice choice;
    choice.x1Trans = choice.x2Trans = 1;
    choice.x1Dept.selectAll();
    choice.x2Dept.selectAll();
    {
        SalesConversion conv(choice);
        ASSERT_TRUE(conv.SaveUploadedSales());
    }
    std::string r = report();
    // Transactions first, then departments: the check further down cuts this text at the first
    // department line.
    std::string before = lines(r + "TransX1.csv") + lines(r + "DeptX1.csv");

    // No: nothing changes
    put(uploadFiles("RQ-K716U"));
    // The set exists by now, so the conversion has to ask before it writes.
    boxes.answer(ui::vbNo);
    SalesConversion no(choice);
    EXPECT_FALSE(no.SaveUploadedSales());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Overwrite?");
    EXPECT_EQ(boxes.boxes()[0].caption, "Overwrite");
    // 36 is the question icon (32) with Yes and No buttons (4).
    EXPECT_EQ(boxes.boxes()[0].style, 36);
    EXPECT_EQ(lines(r + "TransX1.csv") + lines(r + "DeptX1.csv"), before);

    // Yes with only Dept: Dept rewritten, Trans kept
    boxes.clear();
    auto files = uploadFiles("RQ-K716U");
    // Keeps the first department only; the + 2 takes its CR LF along.
    files["Dept.dat"] = files["Dept.dat"].substr(0, files["Dept.dat"].find("\r\n") + 2);
    put(files);
    // The choice still ticks the transactions, but their kind is no longer marked, so the files
    // already in the set must be left alone.
    kavora::transferLists().SalesFileList[0].Selected = 0;
    boxes.answer(ui::vbYes);
    SalesConversion yes(choice);
    ASSERT_TRUE(yes.SaveUploadedSales());
    EXPECT_EQ(lines(r + "DeptX1.csv"), "05,MEAT      ,+00010,+000012345");
    // "05," first occurs where the department part begins, so this is the transaction report as it
    // was before.
    EXPECT_EQ(lines(r + "TransX1.csv"), before.substr(0, before.find("05,")));

    // Yes with only an empty file: the set and its files stay
    boxes.clear();
    files = uploadFiles("RQ-K716U");
    files["Hourly.dat"] = "";
    put(files);
    auto& list = kavora::transferLists().SalesFileList;
    list[3].Selected = 0;
    list[2].Selected = 1;
    choice.x1Hourly = 1;
    // The answers are used in this order: Yes to overwriting, then OK to the message about the
    // empty file.
    boxes.answer(ui::vbYes).answer(ui::vbOK);
    SalesConversion empty(choice);
    // The run fails as it does for a new set, but this set was there before, so it must not be
    // cleared away with its files.
    EXPECT_FALSE(empty.SaveUploadedSales());
    EXPECT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(listing(r), "DeptX1.csv DeptX2.csv TransX1.csv TransX2.csv");
}
