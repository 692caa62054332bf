// Command files and delete lists as the register's transfer engine reads them.
#include <gtest/gtest.h>

#include "kavora/kavoraini.h"
#include "transfer/cmdfiles.h"
#include "transfer_fixture.h"

using namespace kavora;
using namespace transfer;

namespace {

// Checks the command files and delete lists that drive a transfer, as exact text. A test selects
// items with setItems, puts record lists and PC data into the scratch folders, calls one of the
// writers and compares TEMP\COMMAND1.CMD and its companions byte by byte. A command file starts
// with the header line, and the lines after it pair a code with a file path, split by a semicolon.
// The delete list comes from comparing the register's record list with the PC data, and the logo
// tests follow Image.wrk to Image.dat and on to the table file that is sent.
const std::string kHeader = "1,1,1,1,LOG";

class CmdFiles : public TransferFixture {};

TEST_F(CmdFiles, FileLineByModeBaseAndItem)
{
    struct Case {
        int proc;
        const char* item;
        const char* code;
        std::string expected;
    };
    boxes.answerRestWith(ui::vbOK);  // the unknown base's environment box
    const std::string cw = globals().CommWorkDir;
    // Mode 50 puts the item's own code between the given code and the semicolon, so Department
    // turns /21-00/ into /21-00/01///B000/. Modes 51 and 0 leave the given code as it is.
    const Case cases[] = {
        {50, "Department", "/21-00/", "/21-00/01///B000/;" + cw + "deptdata"},
        {50, "Time_Preset", "/21-00/", "/21-00/D0/;" + cw + "mtimtbl"},
        {50, "Time_Preset", "/20-00/", "/20-00/D0/;" + cw + "mtimtbl"},
        {50, "PLU", "/20-00/", "/20-00/11///B000/;" + cw + "pludata"},
        {51, "Department", "/10-00/", "/10-00/;" + cw + "deptdata"},
        {0, "Department", "/10-00/", "/10-00/;" + cw + "deptdata"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeFileCmdLine(c.item, c.code, 1, c.proc), c.expected) << c.proc << " " << c.item;
    // The name of a delete list need not follow the data file: PLU data lies in pludata, but its
    // list is fl110101del.
    EXPECT_EQ(MakeDelRecCmdLine("PLU"), "/10-02/;" + cw + "fl110101del");
    EXPECT_EQ(MakeDelRecCmdLine("Department"), "/10-02/;" + cw + "Deptdatadel");
}

TEST_F(CmdFiles, NoNumberKeepsTheItemCodeAndUnknownItemReducesToTheCode)
{
    boxes.answerRestWith(ui::vbOK);
    // "Cashier" has a first item code but file 1 has no base and so no number.
    EXPECT_EQ(MakeFileCmdLine("Cashier", "/21-00/", 1, 50),
              "/21-00////9000/;" + globals().CommWorkDir + GetSaveFileName("Cashier", 1));
    // A made-up item: no base, no number, no item code.
    EXPECT_EQ(MakeFileCmdLine("Nothing", "/21-00/", 1, 50), "/21-00/;" + globals().CommWorkDir);
}

TEST_F(CmdFiles, ReceiveBeforeTheFirstStatusExchangeIsStatusOnly)
{
    setItems({item("Department", 1)});
    int count = 0;
    // With false here the selected Department gets no line, and the status line alone makes the
    // count 1.
    ASSERT_TRUE(MakeReceiveCmdFile(kHeader, false, 50, count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(read("TEMP\\COMMAND1.CMD"), kHeader + "\r\n/99-00/;" + P() + "TEMP\\status\r\n");
}

TEST_F(CmdFiles, ReceiveOfThreeItemsEndsWithTheLastFileCode)
{
    env.write("TEMP/COMMAND2.CMD", "old");
    env.write("TEMP/MELTRIN.LOG", "old");
    // Function is the one unselected item, and it must leave no line behind.
    setItems({item("Time_Preset", 1), item("Department", 1, 1, 1), item("Function", 0, 2), item("PLU", 1, 1, 1)});
    int count = 0;
    ASSERT_TRUE(MakeReceiveCmdFile(kHeader, true, 50, count));
    const std::string t = P() + "TEMP\\";
    // Only the last item line carries /20-00/, here the PLU line, while the ones before it keep
    // /21-00/. Which code an item gets thus depends on its place among the selected ones.
    EXPECT_EQ(read("TEMP\\COMMAND1.CMD"), kHeader + "\r\n/99-00/;" + t + "status\r\n/21-00/D0/;" + t +
                                              "mtimtbl\r\n/21-00/01///B000/;" + t + "deptdata\r\n/20-00/11///B000/;" +
                                              t + "pludata\r\n");
    EXPECT_FALSE(has("TEMP\\COMMAND2.CMD"));
    EXPECT_FALSE(has("TEMP\\MELTRIN.LOG"));
}

TEST_F(CmdFiles, NothingSelectedGivesTheHeaderAlone)
{
    setItems({item("Department", 0)});
    int count = 0;
    // With no item selected even the status line is left out, although the status exchange is
    // marked as done.
    ASSERT_TRUE(MakeReceiveCmdFile(kHeader, true, 50, count));
    EXPECT_EQ(read("TEMP\\COMMAND1.CMD"), kHeader + "\r\n");
    ASSERT_TRUE(MakeSendCmdFile(kHeader, 2, count));
    EXPECT_EQ(read("TEMP\\COMMAND1.CMD"), kHeader + "\r\n");
}

TEST_F(CmdFiles, SettingsOnlyFileLeavesTheCountAndDeletesTheOthers)
{
    env.write("TEMP/COMMAND2.CMD", "x");
    // The lower-case name must be deleted as well.
    env.write("TEMP/command3.cmd", "x");
    env.write("TEMP/MELTRIN.LOG", "x");
    ASSERT_TRUE(MakeSettingsCmdFile("7,2,3,0," + P() + "TEMP\\MELTRIN.LOG"));
    EXPECT_EQ(read("TEMP\\COMMAND1.CMD"), "7,2,3,0," + P() + "TEMP\\MELTRIN.LOG\r\n");
    EXPECT_FALSE(has("TEMP\\COMMAND2.CMD"));
    EXPECT_FALSE(has("TEMP\\command3.cmd"));
    EXPECT_FALSE(has("TEMP\\MELTRIN.LOG"));
}

// (record list; PC data codes) -> (delete list codes; result), the merge by value.
TEST_F(CmdFiles, DeleteListMerge)
{
    // The result is true only when the list holds at least one code. fdsWritten is kept apart from
    // it because the "by value" case writes both files with an empty list and still returns false.
    struct Case {
        const char* name;
        const char* rec;  // nullptr: no record list
        const char* pc;
        std::vector<std::string> deleted;
        bool result;
        bool fdsWritten;
    };
    // In "gaps" the register has 1, 2, 3 and 5 and the PC has 1, 3 and 4. So 2 and 5 are deleted,
    // and 4, known only to the PC, is ignored. In "by value" 0012 equals 12, so nothing is left
    // over.
    const Case cases[] = {
        {"gaps", "1,2,3,5\r\n", "1,a\r\n3,b\r\n4,c\r\n", {"2", "5"}, true, true},
        {"by value", "0012,0013\r\n", "12,a\r\n13,b\r\n", {}, false, true},
        {"empty PC file", "1,2\r\n", "", {"1", "2"}, true, true},
        {"empty record list", "\r\n", "1,a\r\n", {}, false, false},
        {"no record list", nullptr, "1,a\r\n", {}, false, false},
        // Quoted codes have the value 0: the first pairs with the PC line, the second is left over.
        {"quoted codes", "\"1\",\"2\"\r\n", "\"1\",a\r\n", {"\"2\""}, true, true},
        {"empty middle line", "1,2,3\r\n", "1,a\r\n\r\n3,c\r\n", {"2"}, true, true},
        {"code past the sentinel", "1,99999999999\r\n", "1,a\r\n", {"99999999999"}, true, true},
    };
    const std::string tail = GetFlDefaultRecord("Department");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::deleteFile(P() + "TEMP\\deptdata.rec");
        plat::deleteFile(P() + "TEMP\\Deptdatadel.fds");
        // The planted list shows that the old content is replaced, or removed when there is
        // nothing to compare.
        env.write("TEMP/Deptdatadel.dat", "stale");
        if (c.rec)
            env.write("TEMP/deptdata.rec", c.rec);
        env.write("DATA/Deptdata.lnk", c.pc);
        EXPECT_EQ(MakeDeleteRecordFile("Department", "Department"), c.result);
        std::string expected;
        // A code is written out as the record list spells it, quotes included, followed by the
        // item's default record.
        for (const std::string& code : c.deleted)
            expected += code + tail + "\r\n";
        if (c.fdsWritten) {
            EXPECT_EQ(read("TEMP\\Deptdatadel.dat"), expected);
            EXPECT_EQ(read("TEMP\\Deptdatadel.fds"), GetFlHeaderRecord("Department") + "\r\n");
        } else {
            EXPECT_FALSE(has("TEMP\\Deptdatadel.dat"));  // the stale list is gone either way
            EXPECT_FALSE(has("TEMP\\Deptdatadel.fds"));
        }
    }
}

TEST_F(CmdFiles, SendPutsDeleteLinesBeforeTheFileLines)
{
    setItems({item("Time_Preset", 1), item("Department", 1, 1, 1), item("PLU", 1, 1, 1)});
    // Both Department codes are in the PC data, so no delete line is due. For PLU, 0002 is missing
    // there and must be deleted.
    env.write("TEMP/deptdata.rec", "01,02\r\n");
    env.write("DATA/Deptdata.lnk", "01,FOOD\r\n02,DRINK\r\n");
    env.write("TEMP/pludata.rec", "0001,0002,0003\r\n");
    env.write("DATA/pludata.lnk", "0001,COFFEE\r\n0003,CAKE\r\n");
    int count = 0;
    ASSERT_TRUE(MakeSendCmdFile(kHeader, 6, count));
    const std::string t = P() + "TEMP\\";
    // The delete line stands directly before the file line of its own item, not ahead of all file
    // lines.
    EXPECT_EQ(read("TEMP\\COMMAND1.CMD"), kHeader + "\r\n/99-00/;" + t + "status\r\n/10-00/;" + t +
                                              "mtimtbl\r\n/10-00/;" + t + "deptdata\r\n/10-02/;" + t +
                                              "fl110101del\r\n/10-00/;" + t + "pludata\r\n");
    EXPECT_EQ(read("TEMP\\fl110101del.dat"), "0002" + GetFlDefaultRecord("PLU") + "\r\n");
    EXPECT_EQ(read("TEMP\\fl110101del.fds"), GetFlHeaderRecord("PLU") + "\r\n");
    // An empty string means the file exists without content, since read gives "<missing>" for an
    // absent file.
    EXPECT_EQ(read("TEMP\\Deptdatadel.dat"), "");
}

TEST_F(CmdFiles, SendRestoresTheReceivedSelectionOnlyAfterYes)
{
    setItems({item("Time_Preset", 1), item("Department", 1)});
    // Both selections are cleared by hand, so the 1 seen at the end can come only from the call
    // with 6. The call with 2 works on the cleared list and writes the header alone.
    transferLists().TransferFileList[0].Selected = 0;
    transferLists().TransferFileList[1].Selected = 0;
    int count = 0;
    ASSERT_TRUE(MakeSendCmdFile(kHeader, 2, count));
    EXPECT_EQ(read("TEMP\\COMMAND1.CMD"), kHeader + "\r\n");
    ASSERT_TRUE(MakeSendCmdFile(kHeader, 6, count));
    EXPECT_EQ(transferLists().TransferFileList[1].Selected, 1);
}

TEST_F(CmdFiles, CashierAndClerkSendOneFileAndSubNamesFollow)
{
    setItems({item("Clerk", 1, 2)});
    int count = 0;
    ASSERT_TRUE(MakeSendCmdFile(kHeader, 2, count));
    const std::string text = read("TEMP\\COMMAND1.CMD");
    std::size_t lines = 0;
    // Stepping p by one after a hit moves the search past it, otherwise find would return the same
    // place forever.
    for (std::size_t p = 0; (p = text.find("/10-00/", p)) != std::string::npos; ++p)
        ++lines;
    EXPECT_EQ(lines, 1u);
}

TEST_F(CmdFiles, LogoFileTakesImageDatOfTheChosenSlot)
{
    int count = 0;
    EXPECT_FALSE(MakeLogoCmdFile(kHeader, 6, count));  // no Image.dat: the send cannot start
    env.write("Image.dat", "00FF\r\n");
    ASSERT_TRUE(MakeLogoCmdFile(kHeader, 6, count));
    const std::string t = P() + "TEMP\\";
    EXPECT_EQ(read("TEMP\\COMMAND1.CMD"), kHeader + "\r\n/99-00/;" + t + "status\r\n/10-00/;" + t + "mlgitbl\r\n");
    EXPECT_EQ(read("TEMP\\mlgitbl.dat"), "00FF\r\n");
    // The image is moved, not copied, so the second slot needs a fresh Image.dat.
    EXPECT_FALSE(has("Image.dat"));
    env.write("Image.dat", "01\r\n");
    ASSERT_TRUE(MakeLogoCmdFile(kHeader, 7, count));
    EXPECT_EQ(read("TEMP\\mlgi2tbl.dat"), "01\r\n");
}

}  // namespace

#include "transfer/logobridge.h"

namespace {

TEST_F(CmdFiles, LogoWorkFileBecomesImageDat)
{
    // Eight values here and 79 more from the loop make a descriptor line of 87 values.
    std::string fds = "00,E0,1680,00,0000,00,00,00";
    for (int i = 0; i < 79; ++i)
        fds += ",00";
    env.write("TEMP/mlgitbl.fds", fds + "\r\n");
    std::string wrk;
    // The bytes rise by 7 and wrap at 256, so the first four are 0, 7, 14 and 21, which read
    // 00070E15 in hex.
    for (int i = 0; i < 5760; ++i)
        wrk += static_cast<char>((7 * i) % 256);
    env.write("Image.wrk", wrk);
    ASSERT_TRUE(MakeLogoImageData(6));
    const std::string dat = read("Image.dat");
    // 5760 bytes at 64 a line make 90 lines, each with 128 hex digits and a two-character line
    // end.
    EXPECT_EQ(dat.size(), 90u * 130u);
    EXPECT_EQ(dat.substr(0, 8), "00070E15");
    EXPECT_EQ(dat.substr(128, 2), "\r\n");

    // The wrong size, no descriptor for the second slot: nothing written.
    plat::deleteFile(P() + "Image.dat");
    env.write("Image.wrk", wrk.substr(0, 5700));
    EXPECT_FALSE(MakeLogoImageData(6));
    EXPECT_FALSE(has("Image.dat"));
    // The full-size file is put back so that only the missing descriptor can make the next call
    // fail. After that the work file goes, while the descriptor of slot 6 is still there.
    env.write("Image.wrk", wrk);
    EXPECT_FALSE(MakeLogoImageData(7));
    plat::deleteFile(P() + "Image.wrk");
    EXPECT_FALSE(MakeLogoImageData(6));
}

}  // namespace
