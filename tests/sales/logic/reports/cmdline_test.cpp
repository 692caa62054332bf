// The range of an upload line, the sales file numbers and the command file.
#include <gtest/gtest.h>

#include <algorithm>

#include "kv/text.h"
#include "plat/wildcard.h"
#include "sales/cmdline.h"
#include "sales_fixture.h"

using namespace sales;

namespace {

// The texts go in unchecked, so a case can hand over blanks or leading zeros as a user might type
// them.
RangeGroup range(const char* from, const char* to)
{
    RangeGroup g;
    g.selectRange();
    g.from = from;
    g.to = to;
    return g;
}
RangeGroup all()
{
    RangeGroup g;
    g.selectAll();
    return g;
}

}  // namespace

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class SalesCmdLine : public SalesFixture {};

// The register gets one range for both reports, so the smaller From and the larger To are taken:
// 5-20 and 1-10 become 01-20. If either report wants everything, the answer is "/". Codes are
// filled with zeros to two digits for departments and four for PLUs, but longer text is not cut,
// as "010" shows, and RQ-K517V gets no zeros at all.
TEST_F(SalesCmdLine, RangeNegotiation)
{
    struct Case {
        const char* model;
        const char* item;
        RangeGroup x1, x2;
        const char* out;
    };
    // On RQ-K516U the X2 PLU group is left out of the negotiation: X1 7-12 with X2 on all still
    // gives 0007-0012, where RQ-K716U would answer "/" for such a pair.
    const Case cases[] = {
        {"RQ-K716U", "XDept", range("5", "20"), range("1", "10"), "01-20"},
        {"RQ-K716U", "XDept", range("5", "20"), all(), "/"},
        {"RQ-K716U", "XDept", all(), range("1", "10"), "/"},
        {"RQ-K716U", "XDept", range("5", "20"), {}, "05-20"},
        {"RQ-K716U", "XDept", {}, range("3", "4"), "03-04"},
        {"RQ-K716U", "XDept", {}, all(), "/"},
        {"RQ-K716U", "XDept", range("1", "10"), range("1", "010"), "01-010"},          // equal To: X2's text
        {"RQ-K716U", "XPlu", range("0100", "200"), range("100", "200"), "0100-0200"},  // equal From: X1's text
        {"RQ-K716U", "XPlu", range("100", "200"), range("0100", "200"), "0100-0200"},
        {"RQ-K716U", "XDept", range(" 7 ", "9"), {}, "07-09"},  // typed blanks do not go out
        {"TW-M880V", "XPlu", range("100", "200"), range("150", "300"), "0100-0300"},
        {"RQ-K516U", "XPlu", range("7", "12"), all(), "0007-0012"},
        {"RQ-K516U", "XPlu", all(), range("7", "12"), "/"},
        {"RQ-K517V", "XDept", range("3", "9"), {}, "3-9"},
        {"RQ-K716U", "XTrans", range("3", "9"), {}, "/"},
        {"RQ-K716U", "Time_Preset", {}, {}, "/"},
    };
    for (const Case& c : cases) {
        kavora::globals().MachineName = c.model;
        // An item other than XDept puts its ranges into the PLU groups. For XTrans the 3-9 there
        // must have no effect, as that item takes no range.
        SalesChoice choice;
        (c.item == std::string("XDept") ? choice.x1Dept : choice.x1Plu) = c.x1;
        (c.item == std::string("XDept") ? choice.x2Dept : choice.x2Plu) = c.x2;
        EXPECT_EQ(SalesRangeNego(c.item, choice), c.out) << c.model << " " << c.item;
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(SalesCmdLine, PluRangeOnAModelWithoutPluReportsAsksNothing)
{
    kavora::globals().MachineName = "RQ-K517V";
    // Queued before the call, because the box is shown and answered inside SalesRangeNego.
    boxes.answer(ui::vbOK);
    SalesChoice choice;
    choice.x1Plu = range("1", "2");
    // The empty text is the failure result. It must stay distinct from "/", which asks for the
    // whole file.
    EXPECT_EQ(SalesRangeNego("XPlu", choice), "");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "SalesRangeNego--is NG");
    EXPECT_EQ(boxes.boxes()[0].caption, "Environ Check");
}

TEST_F(SalesCmdLine, SalesFileNumbers)
{
    for (const char* model : {"RQ-K716U", "TW-M880V", "RQ-K516U"}) {
        kavora::globals().MachineName = model;
        std::string got;
        // Each number is followed by a blank, so the expected text ends with one too.
        for (const char* base : {"mtimtbl", "Trans", "FuncText", "Clerk", "CsrSal", "Hourly", "Dept", "Plu", "DailyN"})
            got += GetSalesFileNo(base) + " ";
        EXPECT_EQ(got, "DF 21 A4 51 52 61 01 11 71 ") << model;
    }
    EXPECT_TRUE(boxes.boxes().empty());
    kavora::globals().MachineName = "RQ-K517V";
    // The number depends on the model: the same table is DF on the three models above.
    EXPECT_EQ(GetSalesFileNo("mtimtbl"), "D0");
}

namespace {

// Entries without a name stay unselected, so that an empty slot of the list does not ask for a
// file.
void selectAll(std::vector<kavora::TransferFileItem>& list)
{
    for (auto& e : list)
        if (!e.Name.empty())
            e.Selected = 1;
}

}  // namespace

// The status and mtimtbl lines come first. Trans brings FuncText along and Clerk brings CsrSal, so
// six selected kinds give ten lines. The last line starts with /20-00/ instead of /21-00/.
// Department and PLU each have one report on all, so neither line carries a range.
TEST_F(SalesCmdLine, UploadOfEveryKind)
{
    auto& list = kavora::transferLists().SalesFileList;
    selectAll(list);
    SalesChoice c;
    c.x1Dept = range("10", "20");
    c.x2Dept = all();
    c.x1Plu = all();
    c.x2Plu = range("100", "200");
    std::string w = cw();
    EXPECT_EQ(salesCmdLines(list, 50, c),
              (std::vector<std::string>{"/99-00/;" + w + "status", "/21-00/DF/;" + w + "mtimtbl",
                                        "/21-00/21/;" + w + "Trans", "/21-00/A4/;" + w + "FuncText",
                                        "/21-00/51/;" + w + "Clerk", "/21-00/52/;" + w + "CsrSal",
                                        "/21-00/61/;" + w + "Hourly", "/21-00/01/;" + w + "Dept",
                                        "/21-00/11/;" + w + "Plu", "/20-00/71/;" + w + "DailyN"}));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(SalesCmdLine, RangedLinesAndOtherProcModes)
{
    auto& list = kavora::transferLists().SalesFileList;
    // Entry 3 is the department file; 2 is Hourly and 4 is PLU.
    list[3].Selected = 1;
    SalesChoice c;
    c.x1Dept = range("5", "20");
    c.x2Dept = range("1", "10");
    std::string w = cw();
    EXPECT_EQ(salesCmdLines(list, 50, c),
              (std::vector<std::string>{"/99-00/;" + w + "status", "/21-00/DF/;" + w + "mtimtbl",
                                        "/20-00/01//01-20/;" + w + "Dept"}));
    // settings only: no file number or item code
    EXPECT_EQ(salesCmdLines(list, 0, c),
              (std::vector<std::string>{"/99-00/;" + w + "status", "/21-00/;" + w + "mtimtbl",
                                        "/20-00//01-20;" + w + "Dept"}));
    // Mode 51 keeps the slashes of mode 50 but leaves the file number between them empty: /21-00/
    // and //01-20/ join to three slashes in a row.
    EXPECT_EQ(MakeSalesCmdLine("XDept", "/21-00/", 1, 51, c), "/21-00///01-20/;" + w + "Dept");
    // With nothing selected the status and mtimtbl lines are dropped too, so the caller sees an
    // empty list.
    list[3].Selected = 0;
    EXPECT_TRUE(salesCmdLines(list, 50, c).empty());

    useModel("RQ-K516U");
    // Taken after useModel, because the list depends on the model: seven entries on RQ-K716U, six
    // on RQ-K516U.
    auto& l516 = kavora::transferLists().SalesFileList;
    l516[4].Selected = 1;
    SalesChoice p;
    p.x1Plu = range("100", "200");
    EXPECT_EQ(salesCmdLines(l516, 50, p).back(), "/20-00/11//0100-0200/;" + cw() + "Plu");
}

// Old command files go whatever the case of their extension, and so does the log. A file of
// another name in the same folder has to survive.
TEST_F(SalesCmdLine, CommandFileReplacesTheOldOnes)
{
    env.write("TEMP/COMMAND1.CMD", "old");
    env.write("TEMP/COMMAND2.cmd", "old");
    env.write("TEMP/Meltrin.log", "old");
    env.write("TEMP/keep.txt", "keep");
    // The files above were not written through plat, so names it has cached could hide them from
    // the deletion.
    plat::clearPathCache();
    auto& list = kavora::transferLists().SalesFileList;
    list[2].Selected = 1;
    std::int32_t count = 0;
    ASSERT_TRUE(CreateSalesCmdFile("1,1,1,1,X", list, 50, SalesChoice{}, count));
    EXPECT_EQ(count, 1);
    // lines() joins the lines of the file with "|". The connection text passed in comes first,
    // ahead of the status line.
    EXPECT_EQ(lines(cw() + "COMMAND1.CMD"),
              "1,1,1,1,X|/99-00/;" + cw() + "status|/21-00/DF/;" + cw() + "mtimtbl|/20-00/61/;" + cw() + "Hourly");
    auto rest = plat::findFiles(cw() + "*");
    ASSERT_TRUE(rest.has_value());
    std::vector<std::string> names;
    // Lower case and sorting make the comparison independent of the folder's order and of the case
    // of the names.
    for (auto& n : *rest)
        names.push_back(kv::lowerAscii(n.substr(n.find_last_of('\\') + 1)));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"command1.cmd", "keep.txt"}));
}

TEST_F(SalesCmdLine, UploadItemsFollowTheModelsBoxes)
{
    auto selected = [](const std::vector<kavora::TransferFileItem>& list) {
        std::string s;
        for (const auto& e : list)
            s += std::to_string(e.Selected);
        return s;
    };
    SalesChoice c;
    c.x1Trans = c.x2Trans = 1;
    c.x2Clerk = 1;
    c.x2Plu.selectAll();
    c.x2DailyN = 1;
    auto& list = kavora::transferLists().SalesFileList;
    EXPECT_TRUE(SetUploadItems(list, c));
    // The digits stand for Trans, Clerk, Hourly, Dept, Plu and DailyN, then one more entry. A kind
    // is selected when its X1 or its X2 box asks for it, so X2 alone is enough for Clerk.
    EXPECT_EQ(selected(list), "1100110");

    useModel("RQ-K516U");
    auto& l516 = kavora::transferLists().SalesFileList;
    EXPECT_TRUE(SetUploadItems(l516, c));
    // X2 Clerk, X2 PLU and X2 DailyN are ticked but have no box on this model, so Trans alone
    // remains.
    EXPECT_EQ(selected(l516), "100000");
    SalesChoice hiddenOnly;
    hiddenOnly.x2Clerk = 1;
    // Emptied first, so that no selection of the call above is left when the model is set again.
    kavora::transferLists().SalesFileList = {};
    useModel("RQ-K516U");
    EXPECT_FALSE(SetUploadItems(kavora::transferLists().SalesFileList, hiddenOnly));
}

class SalesSettings : public SalesFixture {};

TEST_F(SalesSettings, StoredChoiceComesBack)
{
    crlf("kavora.ini", "[SalesSetting]\nX1Trans=1\nX1Clerk=0\nX1Hourly=1\nX1Dept=10-20\nX1Plu=all\nX2Trans=0\n"
                       "X2Clerk=1\nX2DailyN=0\nX2Dept=false\nX2Plu=100-200\nTAB=100\nFraQty=5\n");
    // Without this the settings could come from an ini file read before this one was written.
    plat::ini::clearCache();
    SalesChoice c;
    SalesDivisors d;
    LoadSalesSetting(c, d);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(c.x1Dept.option, RangeOption::Range);
    EXPECT_EQ(c.x1Dept.from + "~" + c.x1Dept.to, "10~20");
    EXPECT_EQ(c.x1Plu.option, RangeOption::All);
    EXPECT_EQ(d.AmountDivisor, 100);
    // The stored 5 is not a usable quantity divisor and loads as 1, which is also what the save
    // below writes back.
    EXPECT_EQ(d.QtyDivisor, 1);
    c.x1Dept.from = "0";  // not a stored range any more
    ASSERT_TRUE(KeepLastTimeSetting(c, d));
    // Makes the check read the file that was written and not the cached values.
    plat::ini::clearCache();
    std::string all;
    for (auto key : kSalesSettingKeys)
        all += std::string(key) + "=" +
               kavora::readIni(kavora::globals().ProgramDir + "kavora.ini", "SalesSetting", key) + " ";
    EXPECT_EQ(all, "X1Trans=1 X1Clerk=0 X1Hourly=1 X1Dept=false X1Plu=all X2Trans=0 X2Clerk=1 X2DailyN=0 "
                   "X2Dept=false X2Plu=100-200 TAB=100 FraQty=1 ");
}

TEST_F(SalesSettings, MissingSectionShowsTwelveBoxes)
{
    crlf("kavora.ini", "[Other]\nA=1\n");
    plat::ini::clearCache();
    boxes.answerRestWith(ui::vbOK);
    SalesChoice c;
    SalesDivisors d;
    LoadSalesSetting(c, d);
    // One box for each of the twelve keys, since every lookup in the missing section fails by
    // itself. The choice keeps its defaults, and these are what the save then writes.
    ASSERT_EQ(boxes.boxes().size(), 12u);
    EXPECT_EQ(boxes.boxes()[0].text, "Nothing KAVORA.ini");
    EXPECT_EQ(boxes.boxes()[0].caption, "Environ Check");
    ASSERT_TRUE(KeepLastTimeSetting(c, d));
    plat::ini::clearCache();
    std::string ini = kavora::globals().ProgramDir + "kavora.ini";
    EXPECT_EQ(kavora::readIni(ini, "SalesSetting", "TAB"), "1");
    EXPECT_EQ(kavora::readIni(ini, "SalesSetting", "FraQty"), "1");
    EXPECT_EQ(kavora::readIni(ini, "SalesSetting", "X1Dept"), "false");
}
