// The conversion of an upload into a report set, on register files in the
// engine's text form made from one list of values per model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kavora/kavoraini.h"
#include "plat/folderset.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/wildcard.h"
#include "sales/convert.h"
#include "sales/lines.h"
#include "sales/views.h"
#include "sales_fixture.h"

using namespace sales;

namespace {

// Gives a text the way the register files hold it: filled with blanks or cut to width, then two
// hex digits a byte, in quotes. FISH at width 10 becomes 46495348 followed by six times 20.
std::string hexText(std::string_view text, std::size_t width)
{
    std::string s(text);
    s.resize(width, ' ');
    std::string out = "\"";
    char b[3];
    // As unsigned char a byte above 7F still prints as two digits; a negative char would be
    // widened to more and be cut by the buffer.
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, "%02X", c);
        out += b;
    }
    return out + "\"";
}

std::string fixtureFolder(std::string_view model)
{
    // A model that is not named here gets the RQ-K716U folder.
    std::string folder = model == "RQ-K516U" ? "rq-k516u" : model == "TW-M880V" ? "tw-m880v" : "rq-k716u";
    // KV_SOURCE_DIR has to be set in the environment before these tests run.
    return std::string(std::getenv("KV_SOURCE_DIR")) + "/tests/fixtures/sales/" + folder + "/";
}

std::string readNative(const std::string& path)
{
    // Binary mode keeps the CR LF pairs, which the comparison with the golden files depends on.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The register files of an upload as the engine leaves them (dat/ of the
// model's fixture), by name; the first generation is named "<base>.dat".
std::map<std::string, std::string> uploadFiles(std::string_view model)
{
    std::map<std::string, std::string> f;
    for (auto& e : std::filesystem::directory_iterator(fixtureFolder(model) + "dat")) {
        std::string name = e.path().filename().string();
        // The tests look files up by exact keys such as "Dept.dat", and a map tells case apart, so
        // an extension in capitals is made small here.
        if (name.size() > 4 && name.substr(name.size() - 4) == ".DAT")
            name = name.substr(0, name.size() - 4) + ".dat";
        f[name] = readNative(e.path().string());
    }
    return f;
}

// The report folder of the fixture, by name.
std::map<std::string, std::string> goldenFiles(std::string_view model)
{
    std::map<std::string, std::string> f;
    for (auto& e : std::filesystem::directory_iterator(fixtureFolder(model) + "golden"))
        f[e.path().filename().string()] = readNative(e.path().string());
    return f;
}

RangeGroup range(const char* from, const char* to)
{
    RangeGroup g;
    g.selectRange();
    g.from = from;
    g.to = to;
    return g;
}

}  // namespace

// The tests put an upload into the work folder, select its kinds in SalesFileList, run a
// SalesConversion over a choice and then look at the folder report() names. The selection says
// which files were uploaded, the choice which reports are made of them.
class SalesConvert : public SalesFixture {
protected:
    void put(const std::map<std::string, std::string>& files)
    {
        for (const auto& [name, bytes] : files)
            env.write("TEMP/" + name, bytes);
        // Names cached before these writes would hide the new files from the conversion.
        plat::clearPathCache();
    }
    // Adds to the selection and clears nothing, so a test that wants fewer kinds resets Selected
    // itself. The indexes are 0 Trans, 1 Clerk, 2 Hourly, 3 Dept and 4 PLU.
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
    // Fixed text for the clock in the fixtures, 03,07,15,09,05. An upload with another clock lands
    // elsewhere.
    std::string report() const { return kavora::globals().SalesReportDir + "07_15_2003\\09_05\\"; }
    // Names of the files in a folder, sorted, " " between.
    std::string listing(const std::string& folder)
    {
        auto found = plat::findFiles(folder + "*");
        if (!found)
            return "<none>";
        std::vector<std::string> names;
        for (auto& n : *found)
            names.push_back(n.substr(n.find_last_of('\\') + 1));
        std::sort(names.begin(), names.end());
        std::string out;
        for (auto& n : names)
            out += (out.empty() ? "" : " ") + n;
        return out;
    }
    // Mixes ranges and whole reports so that both ways of filtering are met: X1 departments and X2
    // PLUs are ranges, their counterparts take everything.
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
    SalesConversion conv(choice);
    ASSERT_TRUE(conv.SaveUploadedSales());
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(conv.strSalesDate, "07_15_2003");
    EXPECT_EQ(conv.strSalesTime, "09_05");
    // The conversion leaves the current directory in the new set. Tests that delete the set
    // therefore change back to the work folder first.
    EXPECT_EQ(plat::currentDirectory() + "\\", report());
    std::string r = report();
    EXPECT_EQ(listing(r), "ClerkX1.csv ClerkX2.csv DailyNX2.csv DeptX1.csv DeptX2.csv HourlyX1.csv PluX1.csv "
                          "PluX2.csv TransX1.csv TransX2.csv");
    // Trans.dat numbers its records in hex, so its record 66 is written as 102.
    EXPECT_EQ(lines(r + "TransX1.csv"), "1,GROSS SALES ,+00010,+000012345|2,NET SALES   ,+00001,+000000500|"
                                        "3,DISCOUNT    ,+00001,-000000100|102,GROSS SALES ,+00004,+000001000");
    EXPECT_EQ(lines(r + "TransX2.csv"), "1,GROSS SALES ,+00020,+000054321|2,NET SALES   ,+00002,+000000700|"
                                        "3,DISCOUNT    ,+00003,-000000300|102,GROSS SALES ,+00008,+000002000");
    EXPECT_EQ(lines(r + "ClerkX1.csv"),
              "0001,JOHN        ,+00012,+000002000,+000003000,+000004000,+000005000,+000006000,+000007000,"
              "+000008000,+000009000,+000010000|"
              "0002,MARY        ,+00007,+000000200,+000000300,+000000400,+000000500,+000000600,+000000700,"
              "+000000800,+000000900,+000001000");
    EXPECT_EQ(lines(r + "ClerkX2.csv"),
              "0001,JOHN        ,+00030,+000020000,+000030000,+000040000,+000050000,+000060000,+000070000,"
              "+000080000,+000090000,+000100000|"
              "0002,MARY        ,+00015,+000002000,+000003000,+000004000,+000005000,+000006000,+000007000,"
              "+000008000,+000009000,+000010000");
    EXPECT_EQ(lines(r + "HourlyX1.csv"), "01,+00003,+000001500|13,+00012,+000020000");
    // Of departments 05, 12 and 25 the range 10-20 lets through only 12. DeptX2 has all three from
    // the same file.
    EXPECT_EQ(lines(r + "DeptX1.csv"), "12,FISH      ,+01500,+000000990");
    EXPECT_EQ(lines(r + "DeptX2.csv"),
              "05,MEAT      ,+00020,+000054321|12,FISH      ,+03000,+000001980|25,BREAD     ,+00003,+000000750");
    EXPECT_EQ(lines(r + "PluX1.csv"), "0100,05,STEAK       ,+00003,+000004500|0150,12,SALMON      ,+00001,+000001200|"
                                      "0250,25,BAGUETTE    ,+00002,+000000300");
    // PLU 0250 is in the file because X1 asked for all, and the X2 range 100-200 takes it out of
    // this report.
    EXPECT_EQ(lines(r + "PluX2.csv"), "0100,05,STEAK       ,+00006,+000009000|0150,12,SALMON      ,+00002,+000002400");
    EXPECT_EQ(lines(r + "DailyNX2.csv"), "021231,+00003,+000001500|FFFFFF,+00000,+000000000");
    // The first sales file arrives as CsrSal.dat and is renamed to .001, so that the number in the
    // name runs along with the clerks.
    EXPECT_TRUE(plat::exists(cw() + "CsrSal.001"));
    EXPECT_TRUE(plat::exists(cw() + "CsrSal.002"));
    EXPECT_FALSE(plat::exists(cw() + "CsrSal.dat"));
    // No report came out empty, so the conversion must not have cleared a box.
    for (auto box : kSalesCheckBoxes)
        EXPECT_TRUE(choice.ticked(box)) << box;
}

TEST_F(SalesConvert, EveryModelGivesItsGoldenFolder)
{
    // All three uploads carry the same clock and so share one report folder. Each round empties it
    // at the end, or the next would meet a stored set and the overwrite question.
    for (const char* model : {"RQ-K716U", "TW-M880V", "RQ-K516U"}) {
        SCOPED_TRACE(model);
        useModel(model);
        auto files = uploadFiles(model);
        SalesChoice choice = everything();
        if (std::string(model) == "RQ-K516U") {
            // These reports have no box on RQ-K516U, so the choice must not ask for them.
            choice.x2Clerk = choice.x2DailyN = 0;
            choice.x2Plu.setValue(0);
            choice.x1Plu = range("100", "200");
            // the register sends only the asked range
            std::string plu;
            // rfind from position 0 tests for a prefix. The file has to be cut here because, with
            // one PLU report alone, the conversion takes each line delivered;
            // OnlyX2PluTakesEveryDeliveredLine shows this for X2.
            for (const auto& l : splitFileLines(files["Plu.dat"]))
                if (l.rfind("0100,", 0) == 0 || l.rfind("0150,", 0) == 0)
                    plu += l + "\r\n";
            files["Plu.dat"] = plu;
        }
        put(files);
        selectAllKinds();
        SalesConversion conv(choice);
        ASSERT_TRUE(conv.SaveUploadedSales());
        EXPECT_TRUE(boxes.boxes().empty());
        std::string names;
        // The map runs in name order, the same order listing() sorts in, so the collected names
        // can be compared as one text. That comparison also finds a report too many.
        for (const auto& [name, bytes] : goldenFiles(model)) {
            names += (names.empty() ? "" : " ") + name;
            auto got = plat::readFile(report() + name);
            // Ends the test when the report is missing, since the next line reads through the
            // optional.
            ASSERT_TRUE(got.has_value()) << name;
            EXPECT_EQ(*got, bytes) << name;
        }
        EXPECT_EQ(listing(report()), names);
        (void)plat::setCurrentDirectory(cw());
        (void)plat::deleteFiles(report() + "*");
        (void)plat::deleteFiles(cw() + "*");
        (void)plat::removeFolder(report());
        (void)plat::removeFolder(kavora::globals().SalesReportDir + "07_15_2003");
    }
}

TEST_F(SalesConvert, ClockValuesShapeTheFolderOrRefuseIt)
{
    struct Case {
        const char* clock;
        const char* folder;
    };
    // The fields are year, month, day, hour and minute, with the seconds optional. Quotes, blanks
    // and single digits are accepted and filled up: 03,7,15,9,5 gives 07_15_2003_09_05. Three
    // digits, a value outside its range or text after the minute gives an empty name, so path
    // parts in the clock cannot reach a folder name.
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
    // GetEcrDateTimeFolder takes no path; it finds mtimtbl.dat in the current directory.
    ASSERT_TRUE(plat::setCurrentDirectory(cw()));
    for (const Case& c : cases) {
        crlf("TEMP/mtimtbl.dat", c.clock);
        EXPECT_EQ(SalesConversion::GetEcrDateTimeFolder(), c.folder) << c.clock;
    }
    // A missing file gives the same empty name as a bad clock, so callers have one failure to test
    // for.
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
    // The day folder must be absent too, as the clock is checked before anything is created.
    EXPECT_FALSE(plat::exists(kavora::globals().SalesReportDir + "07_15_2003"));
    // The second try runs on the same object and work folder, now with a clock file that exists
    // but holds a path.
    crlf("TEMP/mtimtbl.dat", "03,07,15,09,05\\..\\..\\x");
    EXPECT_FALSE(conv.SaveUploadedSales());
    EXPECT_FALSE(plat::exists(kavora::globals().SalesReportDir + "07_15_2003"));
}

TEST_F(SalesConvert, EmptyFileSwitchesTheReportOff)
{
    auto files = uploadFiles("RQ-K716U");
    // An empty text makes a file of zero bytes, which differs from a file that did not arrive.
    files["Hourly.dat"] = "";
    put(files);
    selectKinds({2, 3});
    SalesChoice choice;
    choice.x1Hourly = 1;
    choice.x1Dept.selectAll();
    std::vector<std::string> unticked;
    SalesConversion conv(choice);
    // The name is copied into a string, because the view is not known to outlive the call.
    conv.onUntick = [&](std::string_view b) { unticked.emplace_back(b); };
    boxes.answer(ui::vbOK);
    // Still a success: the departments have data, so a set is stored without the hourly report.
    ASSERT_TRUE(conv.SaveUploadedSales());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Hourly (no data)\r\nThe report is switched off.");
    EXPECT_EQ(boxes.boxes()[0].caption, "Warning");
    // 48 is the exclamation icon with a single OK button.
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
    // With its only report switched off there is nothing to store. The call fails and leaves no
    // empty folder behind.
    EXPECT_FALSE(conv.SaveUploadedSales());
    EXPECT_FALSE(plat::exists(kavora::globals().SalesReportDir + "07_15_2003"));
}

TEST_F(SalesConvert, MergeEdges)
{
    struct Case {
        const char* name;
        // Edits the upload in memory before it is written, so each case starts from the whole
        // fixture.
        std::function<void(std::map<std::string, std::string>&)> change;
        const char* file;
        const char* expected;
        const char* folder;
    };
    // Without FuncText both Trans reports merge into Trans.csv, with amount and count of X1
    // followed by those of X2. With two texts left, record 3 shows asterisks. A clerk list shorter
    // than the number of sales files gives Clerk.csv with names and no figures. The long record
    // number is hex for 2 to the power 64, one more than 64 bits hold, so that line is dropped.
    const Case cases[] = {
        {"no FuncText", [](auto& f) { f.erase("FuncText.dat"); }, "Trans.csv",
         "1,+000012345,+00010,+000054321,+00020|2,+000000500,+00001,+000000700,+00002|"
         "3,-000000100,+00001,-000000300,+00003|102,+000001000,+00004,+000002000,+00008",
         "ClerkX1.csv ClerkX2.csv Trans.csv"},
        {"FuncText of 2 lines",
         [](auto& f) { f["FuncText.dat"] = f["FuncText.dat"].substr(0, f["FuncText.dat"].find("03,")); }, "TransX1.csv",
         "1,GROSS SALES ,+00010,+000012345|2,NET SALES   ,+00001,+000000500|3,\"********\",+00001,-000000100|"
         "102,GROSS SALES ,+00004,+000001000",
         "ClerkX1.csv ClerkX2.csv TransX1.csv TransX2.csv"},
        {"one clerk, two sales files",
         [](auto& f) { f["Clerk.dat"] = f["Clerk.dat"].substr(0, f["Clerk.dat"].find("02,")); }, "Clerk.csv",
         "0001,JOHN        ", "Clerk.csv TransX1.csv TransX2.csv"},
        {"CsrSal.003 without .002",
         [](auto& f) {
             // Each clerk has a sales file: .001 for 0001 and .002 for 0002. With .002 gone the
             // second clerk gets no row, and the same figures under .003 do not take its place.
             f["CsrSal.003"] = f["CsrSal.002"];
             f.erase("CsrSal.002");
         },
         "ClerkX1.csv",
         "0001,JOHN        ,+00012,+000002000,+000003000,+000004000,+000005000,+000006000,+000007000,"
         "+000008000,+000009000,+000010000",
         "ClerkX1.csv ClerkX2.csv TransX1.csv TransX2.csv"},
        {"a record number past the field's range is a damaged line",
         [](auto& f) { f["Trans.dat"].replace(f["Trans.dat"].find("66,"), 2, "10000000000000000"); }, "TransX1.csv",
         "1,GROSS SALES ,+00010,+000012345|2,NET SALES   ,+00001,+000000500|3,DISCOUNT    ,+00001,-000000100",
         "ClerkX1.csv ClerkX2.csv TransX1.csv TransX2.csv"},
        {"lines ending \",\" and other name cases",
         [](auto& f) {
             // The comma added to each line must not count as another field; the expected report
             // is the one of the full upload.
             std::string t;
             for (const auto& l : splitFileLines(f["Trans.dat"]))
                 t += l + ",\r\n";
             // Removed first, because the map would otherwise hold both spellings and write two
             // files.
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
        // Run for each case along with a new upload and a new choice, so that no case depends on
        // the one before.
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
        // Falling back to Trans.csv or Clerk.csv does not count as an empty report, so the boxes
        // stay ticked.
        EXPECT_TRUE(choice.ticked("chkX1Transaction") && choice.ticked("chkX1Clerk"));
        // next case on a fresh set
        (void)plat::setCurrentDirectory(cw());
        // The current directory has already left the set here. The time folder has to go before
        // the day folder that contains it.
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
    // Replaces the first match. The text must be present, since replace throws when find returns
    // npos.
    auto swap = [&](const std::string& from, const std::string& to) { d.replace(d.find(from), from.size(), to); };
    // FISH,CHIPS fills the ten places exactly. Its comma would split the field in the report, so
    // the text comes out in quotes.
    swap(hexText("FISH", 10), hexText("FISH,CHIPS", 10));
    // The same name filled up with zero bytes instead of blanks. The text ends at the first zero,
    // so MEAT is written without the blanks that BREAD keeps.
    swap(hexText("MEAT", 10), "\"4D454154000000000000\"");
    files["Dept.dat"] = d;
    put(files);
    selectKinds({3});
    SalesChoice choice;
    // No department lies in 30-40. DeptX1 is not written and its box is cleared, while DeptX2
    // makes the save a success.
    choice.x1Dept = range("30", "40");
    choice.x2Dept.selectAll();
    SalesConversion conv(choice);
    ASSERT_TRUE(conv.SaveUploadedSales());
    EXPECT_EQ(listing(report()), "DeptX2.csv");
    EXPECT_EQ(lines(report() + "DeptX2.csv"),
              "05,MEAT,+00020,+000054321|12,\"FISH,CHIPS\",+03000,+000001980|25,BREAD     ,+00003,+000000750");
    EXPECT_FALSE(choice.ticked("chkX1Dept"));
    // Clearing the box resets the option as well, so the group does not keep a range that is
    // switched off.
    EXPECT_EQ(choice.x1Dept.option, RangeOption::None);
    EXPECT_TRUE(choice.ticked("chkX2Dept"));
}

TEST_F(SalesConvert, OnlyX2PluTakesEveryDeliveredLine)
{
    put(uploadFiles("RQ-K716U"));
    selectKinds({4});
    SalesChoice choice;
    // The register was asked for this range alone, so the lines are taken as they come, 0250
    // included. In the full upload, where X1 took all PLUs, the same range filters it out.
    choice.x2Plu = range("100", "200");
    SalesConversion conv(choice);
    ASSERT_TRUE(conv.SaveUploadedSales());
    EXPECT_EQ(listing(report()), "PluX2.csv");
    EXPECT_EQ(lines(report() + "PluX2.csv"),
              "0100,05,STEAK       ,+00006,+000009000|0150,12,SALMON      ,+00002,+000002400|"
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
    // Trans first, then departments; the check after the Yes run cuts the text at that seam.
    std::string before = lines(r + "TransX1.csv") + lines(r + "DeptX1.csv");

    // No: nothing changes
    put(uploadFiles("RQ-K716U"));
    boxes.answer(ui::vbNo);
    SalesConversion no(choice);
    // The refusal has to come before any report is touched, so the call fails and both files keep
    // their text.
    EXPECT_FALSE(no.SaveUploadedSales());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Overwrite?");
    EXPECT_EQ(boxes.boxes()[0].caption, "Overwrite");
    // 36 is 4 for the Yes and No buttons plus 32 for the question icon.
    EXPECT_EQ(boxes.boxes()[0].style, 36);
    EXPECT_EQ(lines(r + "TransX1.csv") + lines(r + "DeptX1.csv"), before);

    // Yes with only Dept: Dept rewritten, Trans kept
    boxes.clear();
    auto files = uploadFiles("RQ-K716U");
    // Keeps the first department line; the 2 covers its CR LF.
    files["Dept.dat"] = files["Dept.dat"].substr(0, files["Dept.dat"].find("\r\n") + 2);
    put(files);
    // Trans stays ticked in the choice but is not part of this upload, so its stored reports have
    // to be carried over.
    kavora::transferLists().SalesFileList[0].Selected = 0;
    boxes.answer(ui::vbYes);
    SalesConversion yes(choice);
    ASSERT_TRUE(yes.SaveUploadedSales());
    EXPECT_EQ(lines(r + "DeptX1.csv"), "05,MEAT      ,+00010,+000012345");
    // "05," begins the first department record, so the text before it is the old TransX1.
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
    // Answers are used in the order of the boxes: Yes to the overwrite, then OK to the warning
    // about the empty file.
    boxes.answer(ui::vbYes).answer(ui::vbOK);
    SalesConversion empty(choice);
    EXPECT_FALSE(empty.SaveUploadedSales());
    EXPECT_EQ(boxes.boxes().size(), 2u);
    // Nothing new was made, so the Yes alone must not cost the stored files.
    EXPECT_EQ(listing(r), "DeptX1.csv DeptX2.csv TransX1.csv TransX2.csv");
}

namespace {

using Tree = std::map<std::string, std::string>;

Tree treeOf(const std::string& native)
{
    Tree t;
    // A missing folder gives an empty tree. It equals neither the old nor the new set, so the
    // comparison fails where the iterator would have thrown.
    if (!std::filesystem::exists(native))
        return t;
    for (const auto& e : std::filesystem::directory_iterator(native))
        t[e.path().filename().string()] = readNative(e.path().string());
    return t;
}

// Names in a native folder, sorted.
std::vector<std::string> namesIn(const std::string& native)
{
    std::vector<std::string> names;
    // Unlike treeOf this throws when the folder is missing.
    for (const auto& e : std::filesystem::directory_iterator(native))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The bare ending is not a match, since a set name must stand before it. The lock file ends in
// .~lock and is not counted.
bool leftOver(const std::string& name)
{
    auto ends = [&](std::string_view s) { return name.size() > s.size() && name.ends_with(s); };
    return ends(".~old") || ends(".~new");
}

}  // namespace

// A stored set 07_15_2003\09_05 (Trans and Dept) and a second upload of the
// same register minute (other department texts, PLUs too) that re-converts it.
class SalesReconvert : public SalesConvert {
protected:
    // Stores the first set, then runs the second upload once without interruption to learn what
    // the new set looks like. The tests compare with these two trees.
    void SetUp() override
    {
        choice.x1Trans = choice.x2Trans = 1;
        choice.x1Dept.selectAll();
        choice.x2Dept.selectAll();
        choice.x1Plu.selectAll();
        choice.x2Plu.selectAll();
        put(uploadFiles("RQ-K716U"));
        selectKinds({0, 3});
        {
            SalesConversion first(choice);
            ASSERT_TRUE(first.SaveUploadedSales());
        }
        // Existing mode needs the folder on disk, so this comes after the first save. The closing
        // backslash is cut so that ".~old" and ".~new" can be appended to the name.
        native = *plat::toNative(report().substr(0, report().size() - 1), plat::PathMode::Existing);
        day = std::filesystem::path(native).parent_path().string();
        oldSet = treeOf(native);
        // X1 and X2 for Trans and for departments.
        ASSERT_EQ(oldSet.size(), 4u);

        second = uploadFiles("RQ-K716U");
        std::string& d = second["Dept.dat"];
        // SOUP takes as many hex digits as FISH, so the line keeps its length and only the text
        // differs.
        d.replace(d.find(hexText("FISH", 10)), hexText("FISH", 10).size(), hexText("SOUP", 10));
        selectKinds({0, 3, 4});
        restoreOld();
        ASSERT_TRUE(reconvert());
        newSet = treeOf(native);
        // If both sets were equal, the kill tests below could not tell which of them they found.
        ASSERT_NE(newSet, oldSet);
        ASSERT_EQ(newSet.count("PluX1.csv"), 1u);
    }
    // The earlier set in place, the second upload in the work folder.
    void restoreOld()
    {
        (void)plat::setCurrentDirectory(cw());
        // Clears the set itself. Folders and files beside it in the day folder stay, which lets a
        // test see what the next save does with them.
        std::filesystem::remove_all(native);
        std::filesystem::create_directories(native);
        for (const auto& [name, bytes] : oldSet)
            std::ofstream(native + "/" + name, std::ios::binary) << bytes;
        (void)plat::deleteFiles(cw() + "*");
        put(second);
    }
    // The upload saved again, Yes to the overwrite question.
    bool reconvert()
    {
        // The stored set is in place, so each run meets the overwrite question and needs its own
        // answer.
        boxes.answer(ui::vbYes);
        SalesConversion conv(choice);
        return conv.SaveUploadedSales();
    }

    SalesChoice choice;
    std::map<std::string, std::string> second;
    std::string native, day;
    Tree oldSet, newSet;
};

// A re-conversion into a stored set killed before each of its file steps:
// the set is afterwards the whole earlier one or the whole new one.
TEST_F(SalesReconvert, KilledReconversionLeavesTheOldOrTheNewSet)
{
    bool finished = false;
    int kills = 0;
    // The kill moves one file step further each round until a run gets through. The limit of 200
    // ends the loop if that never happens, and finished then fails below.
    for (int step = 1; !finished && step < 200; ++step) {
        restoreOld();
        const auto end = plat::testing::runKilledAtFileStep(step, [&] { return reconvert(); });
        ASSERT_NE(end, plat::testing::StepEnd::Failed) << "step " << step;
        if (end == plat::testing::StepEnd::Killed)
            ++kills;
        else
            finished = true;
        // The killed run changed folders that the cached names do not know about.
        plat::clearPathCache();
        const Tree got = treeOf(native);
        // Trees are compared by name and content, so a mix of both sets or half a file fails here.
        ASSERT_TRUE(got == oldSet || got == newSet) << "step " << step;
        if (finished) {
            EXPECT_EQ(got, newSet);
        }
    }
    EXPECT_TRUE(finished);
    // A run that was hardly ever killed would prove nothing, so a minimum is asked for.
    EXPECT_GE(kills, 4);
    std::printf("re-conversion killed at %d steps\n", kills);
    // The next save clears what a killed one left beside the set; the
    // set's lock file stays beside it.
    restoreOld();
    ASSERT_TRUE(reconvert());
    EXPECT_EQ(treeOf(native), newSet);
    EXPECT_EQ(namesIn(day), (std::vector<std::string>{"09_05", "09_05.~lock"}));
}

// The same kills with the swap that moves the old set aside before the new
// one goes in (no exchange rename). After each, the stored-sets tree built as
// the window builds it lists the set, whole, and the day holds nothing an
// interrupted save left: not of this set, nor of two other times planted
// beside it (a set moved aside and never replaced, a half-built one).
TEST_F(SalesReconvert, KilledSwapWithoutExchangeKeepsTheSetListed)
{
    // Holds until the end of the test and so covers the repairs as well as the saves.
    plat::testing::ScopedSwapFallback fallback;
    const Tree ten = {{"TransX1.csv", "ten o'clock\r\n"}};
    // The set at 10_00 is complete and only misses its name, so it is to come back. The one at
    // 11_30 was never finished and is to disappear.
    auto plantOthers = [&] {
        std::filesystem::create_directories(day + "/10_00.~old");
        std::ofstream(day + "/10_00.~old/TransX1.csv", std::ios::binary) << ten.at("TransX1.csv");
        std::filesystem::create_directories(day + "/11_30.~new");
        std::ofstream(day + "/11_30.~new/TransX1.csv", std::ios::binary) << "half";
    };
    const std::string dayKey = "y2003_m07_d15";
    bool finished = false;
    int kills = 0, movedAside = 0;
    for (int step = 1; !finished && step < 200; ++step) {
        restoreOld();
        // The round before has given 10_00 its name back. It must go, or the planted .~old would
        // stand beside a set that exists.
        std::filesystem::remove_all(day + "/10_00");
        plantOthers();
        const auto end = plat::testing::runKilledAtFileStep(step, [&] { return reconvert(); });
        ASSERT_NE(end, plat::testing::StepEnd::Failed) << "step " << step;
        if (end == plat::testing::StepEnd::Killed)
            ++kills;
        else
            finished = true;
        plat::clearPathCache();
        // Counts the kills that fell between the two renames, when the old set is aside and no set
        // has the name yet.
        movedAside += !std::filesystem::exists(native) && std::filesystem::exists(native + ".~old");

        // MakeDateTree searches with patterns relative to the current directory.
        ASSERT_TRUE(plat::setCurrentDirectory(kavora::globals().SalesReportDir).has_value());
        auto list = [](const std::string& pattern) {
            auto names = plat::findFiles(pattern, true);
            return names ? *names : std::vector<std::string>{};
        };
        // recoverStoredDay is handed in so that the day is repaired while the tree is built.
        // Without the repair a set moved aside would be missing from the nodes.
        const auto nodes = MakeDateTree(
            list, "root", [](int m) { return std::to_string(m); }, {}, recoverStoredDay);
        std::vector<std::string> times;
        // Level 4 holds the times; the levels above lead to the day.
        for (const DateNode& n : nodes)
            if (n.level == 4)
                times.push_back(n.key);
        // 09:05 has to be listed after each kill and 10:00 is back under its name. 11:30 must not
        // appear, as it was only half built.
        ASSERT_EQ(times, (std::vector<std::string>{dayKey + "_t09:05", dayKey + "_t10:00"})) << "step " << step;
        const Tree got = treeOf(native);
        ASSERT_TRUE(got == oldSet || got == newSet) << "step " << step;
        if (finished) {
            EXPECT_EQ(got, newSet);
        }
        EXPECT_EQ(treeOf(day + "/10_00"), ten);
        for (const std::string& name : namesIn(day))
            EXPECT_FALSE(leftOver(name)) << name << " step " << step;
    }
    EXPECT_TRUE(finished);
    EXPECT_GE(movedAside, 1);  // a kill between the two renames was among them
    std::printf("re-conversion without exchange killed at %d steps\n", kills);
}

// The upload's save clears what an interrupted one left before it looks for
// the set: a set moved aside is back under its name, and the overwrite
// question is asked for it.
TEST_F(SalesReconvert, OverwriteIsAskedForASetAnInterruptedSaveMovedAside)
{
    restoreOld();
    // Rebuilds by hand what a save leaves when it stops between the renames: no folder under the
    // set's name, the old set aside and an unfinished one beside it.
    std::filesystem::rename(native, native + ".~old");
    std::filesystem::create_directories(native + ".~new");
    std::ofstream(native + ".~new/DeptX1.csv", std::ios::binary) << "half";
    plat::clearPathCache();
    boxes.clear();
    // With No nothing is converted, so what is found afterwards is the work of the repair alone.
    boxes.answer(ui::vbNo);
    SalesConversion conv(choice);
    EXPECT_FALSE(conv.SaveUploadedSales());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Overwrite?");
    // The earlier set is back in full; the half-built one was not used in its place.
    EXPECT_EQ(treeOf(native), oldSet);
    for (const std::string& name : namesIn(day))
        EXPECT_FALSE(leftOver(name)) << name;
}

namespace {

// The hook is a plain function without arguments, so it gets the day folder from here.
std::string gDay;

// At the swap's last step (the new set in, the old one aside): the day
// folder goes elsewhere, so the new set cannot be entered by its name.
void moveDayAwayAfterSwap()
{
    const std::string set = gDay + "/09_05";
    // All three conditions hold only after the second rename and before the old set is deleted.
    // Once the day has moved none of the paths exists, so later steps do nothing.
    if (std::filesystem::exists(set + ".~old") && !std::filesystem::exists(set + ".~new") &&
        std::filesystem::exists(set))
        std::filesystem::rename(gDay, gDay + "-moved");
}

}  // namespace

// Once the set is committed it is reported as saved: a change of folder that
// fails afterwards is its own message, not "nothing was stored".
TEST_F(SalesReconvert, SetCommittedButNotEnteredIsReportedAsSaved)
{
    // The hook waits for a .~old folder beside the finished set, which this kind of swap produces.
    plat::testing::ScopedSwapFallback fallback;
    restoreOld();
    gDay = day;
    plat::setFileStepHook(&moveDayAwayAfterSwap);
    boxes.clear();
    // Yes to the overwrite, then OK to the message about the folder.
    boxes.answer(ui::vbYes).answer(ui::vbOK);
    SalesConversion conv(choice);
    const bool saved = conv.SaveUploadedSales();
    // Taken off before the checks, so that no later file step runs it.
    plat::setFileStepHook(nullptr);
    EXPECT_TRUE(saved);
    // Tells the caller that the current directory is not the new set, although the save returned
    // true.
    EXPECT_FALSE(conv.setEntered);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[1].text, "The reports were stored on this PC, but their folder cannot be opened:\r\n" +
                                         report().substr(0, report().size() - 1));
    EXPECT_EQ(boxes.boxes()[1].caption, "Warning");
    EXPECT_EQ(boxes.boxes()[1].style, ui::vbExclamation);
    // The new set is whole in the moved folder, so reporting it as saved was right.
    EXPECT_EQ(treeOf(day + "-moved/09_05"), newSet);
}
