/*
 * Checks the lists behind a file transfer: which files are offered, which cards belong to them,
 * their record counts and which PLU lines are sent. The state sits in the shared transferLists(),
 * so the order of calls matters. LoadPluFdsHeader clears the chosen codes, SelectPluCode adds to
 * them, and MakePluSendFile uses them together with TransferFileList to rewrite the pludata files
 * in place. Small tests of the CSV splitter, which works by position, sit in between.
 */
#include <string>
#include <vector>

#include "core_fixture.h"
#include "kavora/filelist.h"
#include "plat/fs.h"

using namespace kavora;

using FileListTest = CoreFixture;

TEST_F(FileListTest, BuildSelectFileList)
{
    // filenum announces one more item than there are names, and the missing one still gets its
    // place in the list.
    write("Meltsys.ini", "[FILE]\nfilenum=4\nfile1=PLU\nfile2=Function\nfile3=Clerk\n");
    write("Mes_Text.ini", "[Select File Dialog]\nfile1=PLUs\n");
    boxes.answer(ui::vbOK);  // file4 is missing: its name "NULL" goes through the tables
    BuildSelectFileList();
    const auto& m = transferLists().ModelFileList;
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].Title, "PLUs");
    EXPECT_EQ(m[1].Title, "NULL");
    // Each page name is followed by a tab, the last one too. Function has two pages, so its file
    // count is 2 where the one-page items have 1.
    EXPECT_EQ(m[1].PageNames, "Function_Text\tFunction\t");
    EXPECT_EQ(m[1].PageKind, 2);
    EXPECT_EQ(m[0].FileCount, 1);
    EXPECT_EQ(m[1].FileCount, 2);
    EXPECT_EQ(m[2].FileCount, 1);
    EXPECT_EQ(m[0].HasRecordList, 1);
    EXPECT_EQ(m[3].Name, "NULL");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "GetFilePageName --NULL-- is NG");
    EXPECT_EQ(transferLists().TransferFileList.size(), 4u);

    // no filenum: empty lists, no box
    write("Meltsys.ini", "[FILE]\nfile1=PLU\n");
    BuildSelectFileList();
    EXPECT_TRUE(transferLists().ModelFileList.empty());
}

TEST_F(FileListTest, MarkTransferCardsTakesTheRunOfSubCards)
{
    auto& c = cardLists();
    // "Other" starts with mark 1 and has to end with 0, which shows that old marks are cleared.
    // "Dept B" starts with 0 and gets its mark from the heading above it, as the run goes on until
    // an entry that is not a sub-card.
    c.CardList = {
        {"sec1001", "Dept", "", 0, 1, ""}, {"sec1", "    Dept A", "", 1, 1, ""}, {"sec2", "    Dept B", "", 1, 0, ""},
        {"sec3", "Other", "", 0, 1, ""},   {"sec4", " PLU", "", 0, 0, ""},       {"sec5", "PLU", "", 0, 0, ""},
    };
    // The counts are set by hand since no loader ran to bring them in line with the list.
    c.CardTotal = 6;
    c.CardGroup2Count = 6;
    auto& m = transferLists().ModelFileList;
    m = {{"Dept", "", 1, "Dept\t", 1, 1, 0, ""},
         {"PLU", "", 1, "PLU\t", 1, 1, 0, ""},
         {"Clerk", "", 1, "Other\t", 1, 0, 0, ""}};
    MarkTransferCards();
    std::vector<int> marks;
    for (const CardEntry& e : c.CardList)
        marks.push_back(e.TransferMark);
    EXPECT_EQ(marks, (std::vector<int>{1, 1, 1, 0, 0, 1}));
    EXPECT_EQ(c.CardList[2].TransferItem, "Dept");
    EXPECT_EQ(c.CardList[5].TransferItem, "PLU");  // exact, untrimmed match
}

TEST_F(FileListTest, SplitCsvLine)
{
    const std::string line = "a,\"b,c\",d";
    // Positions count from 1. Each call moves pos to the start of the next field and sets it to 0
    // after the last one, which is what ends a caller's loop.
    std::int32_t pos = 1;
    std::string field;
    SplitCsvLine(line, pos, field);
    EXPECT_EQ(field, "a");
    EXPECT_EQ(pos, 3);
    SplitCsvLine(line, pos, field);
    // The comma inside the quotes does not split the field, and the quotes stay in the result. The
    // field covers characters 3 to 7 and its comma is the eighth, so the next one starts at 9.
    EXPECT_EQ(field, "\"b,c\"");
    EXPECT_EQ(pos, 9);
    SplitCsvLine(line, pos, field);
    EXPECT_EQ(field, "d");
    EXPECT_EQ(pos, 0);

    pos = 1;
    SplitCsvLine("", pos, field);
    EXPECT_EQ(field, "");
    EXPECT_EQ(pos, 0);
    // Position 3 lies one past the end of the two characters, where the first call on this line
    // would have left it.
    pos = 3;
    SplitCsvLine("a,", pos, field);  // a trailing comma: one empty last field
    EXPECT_EQ(field, "");
    EXPECT_EQ(pos, 0);
}

TEST_F(FileListTest, LoadFileInfoAdjustsCounts)
{
    write("KAVORA.INI",
          "[FILE INFO]\nNUM=6\nI1=pludata,0,0,1000,\nI2=deptdata,0,0,700,\nI3=csr,0,0,500,\nI4=zero,0,0,0,\n"
          "I5=bad,0,0,40,\nI6=short,0,0,30,\n"
          "[FILE2 INFO]\npludata=2,500,1000,\ndeptdata=2,500,1000,\ncsr=2,500,1000,\nbad=1,0,9,\nshort=1,5\n");
    LoadFileInfo();
    const auto& t = transferLists();
    ASSERT_EQ(t.FileInfoCount, 6);
    ASSERT_EQ(t.FileInfoTable.size(), 7u);
    std::vector<std::pair<std::string, int>> got;
    for (int i = 1; i <= 6; ++i)
        got.emplace_back(t.FileInfoTable[i].Name, t.FileInfoTable[i].Count);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{
                       {"pludata", 500}, {"deptdata", 1000}, {"csr", 500}, {"zero", 0}, {"bad", 40}, {"short", 30}}));

    // NUM missing: the table stays as it was
    write("KAVORA.INI", "[FILE INFO]\nI1=x,0,0,1,\n");
    LoadFileInfo();
    EXPECT_EQ(transferLists().FileInfoCount, 6);
}

TEST_F(FileListTest, SelectedPluCodesAreNumeric)
{
    write("pludata.fds", "11,00,0003,00\r\n");
    LoadPluFdsHeader();
    EXPECT_EQ(transferLists().PluHeaderCount, 3);
    EXPECT_EQ(IsPluCodeSelected("12"), 0);
    SelectPluCode("0012");
    // The same number as 0012, so the list stays at one code.
    SelectPluCode("12");
    EXPECT_EQ(transferLists().SelectedPluCodes.size(), 1u);
    EXPECT_EQ(IsPluCodeSelected("12"), -1);
    EXPECT_EQ(IsPluCodeSelected("0012"), -1);
    // more codes than the header's count still all count (the list grows)
    for (const char* code : {"1", "2", "3", "4", "5"})
        SelectPluCode(code);
    EXPECT_EQ(IsPluCodeSelected("1"), -1);
    EXPECT_EQ(IsPluCodeSelected("5"), -1);
    // Code 0 does not count as chosen even after it was passed in.
    SelectPluCode("0");
    EXPECT_EQ(IsPluCodeSelected("0"), 0);
    // a receive starts afresh, also without a readable header
    plat::deleteFile(winPath("pludata.fds"));
    LoadPluFdsHeader();
    EXPECT_EQ(IsPluCodeSelected("12"), 0);
}

// Sets up the case in which filtering takes place: the option is on, the PLU item is selected and
// two data files have the same lines. PLU stands at index 1, last in the list, and later tests
// rely on that place.
class PluFilterTest : public CoreFixture {
protected:
    PluFilterTest()
    {
        globals().PluRecChecked = true;
        transferLists().TransferFileList = {{"Time_Preset", "", 1, "", 1, 1, 0, ""}, {"PLU", "", 1, "", 1, 1, 1, ""}};
        writeRaw("pludata.dat", kLines);
        writeRaw("pludata.002", kLines);
    }
    std::string read(std::string_view name) { return plat::readFile(winPath(name)).value_or("<none>"); }
    static constexpr const char* kLines = "0011,a,1\r\n0012,b,2\r\n0013,c,3\r\n0012,d,4\r\n";
};

TEST_F(PluFilterTest, KeepsOnlyTheChosenPluLines)
{
    SelectPluCode("12");
    EXPECT_TRUE(MakePluSendFile());
    // Both lines with 0012 stay, in their old order and with their bytes unchanged.
    EXPECT_EQ(read("pludata.dat"), "0012,b,2\r\n0012,d,4\r\n");
    EXPECT_EQ(read("pludata.002"), "0012,b,2\r\n0012,d,4\r\n");
    EXPECT_FALSE(plat::exists(winPath("PLUTemp.$$$")));
}

TEST_F(PluFilterTest, NoCodeChosenEmptiesTheFiles)
{
    // An empty choice means no lines at all, not a send without a filter.
    EXPECT_TRUE(MakePluSendFile());
    EXPECT_EQ(read("pludata.dat"), "");
    EXPECT_EQ(read("pludata.002"), "");
}

TEST_F(PluFilterTest, WhenNothingIsToBeFiltered)
{
    globals().PluRecChecked = false;
    EXPECT_TRUE(MakePluSendFile());
    EXPECT_EQ(read("pludata.dat"), kLines);
    globals().PluRecChecked = true;
    // Switching off either the option or the item is a success with nothing to do; just the
    // missing item below returns false.
    transferLists().TransferFileList[1].Selected = 0;
    EXPECT_TRUE(MakePluSendFile());
    EXPECT_EQ(read("pludata.dat"), kLines);
    transferLists().TransferFileList.pop_back();
    EXPECT_FALSE(MakePluSendFile());  // no "PLU" item at all
    EXPECT_EQ(read("pludata.dat"), kLines);
}

TEST_F(PluFilterTest, AFailedFilterKeepsTheOriginal)
{
    // An unreadable input (here a folder of that name) must not lose anything.
    plat::deleteFile(winPath("pludata.002"));
    ASSERT_TRUE(plat::makeFolder(winPath("pludata.002")));
    // A leftover temporary file must neither end up in the output nor survive the call.
    writeRaw("PLUTemp.$$$", "stale");
    SelectPluCode("12");
    EXPECT_FALSE(MakePluSendFile());
    // The files are filtered one after the other, so pludata.dat is already rewritten when
    // pludata.002 fails, and it is not put back.
    EXPECT_EQ(read("pludata.dat"), "0012,b,2\r\n0012,d,4\r\n");
    EXPECT_TRUE(plat::isFolder(winPath("pludata.002")));
    EXPECT_FALSE(plat::exists(winPath("PLUTemp.$$$")));
}
