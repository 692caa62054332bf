// Conversion runs, record lists and the work-file housekeeping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "kavora/startup.h"
#include "plat/filegroup.h"
#include "plat/path.h"
#include "plat/wildcard.h"
#include "transfer/convert.h"
#include "transfer_fixture.h"

using namespace kavora;
using namespace transfer;

namespace {

class Convert : public TransferFixture {
protected:
    // The converter name written here turns up in each expected command line, and mes7 is the text
    // that follows the counter in the progress lines.
    Convert()
    {
        write("Meltsys.ini", "[MELTRIN]\nconvexename=QUASTRAN\n");
        write("Mes_Text.ini", "[Message Dialog]\nmes7=Converting\n");
    }
};

TEST_F(Convert, ConverterRunsPerTableWithNumberedProgressLines)
{
    // Four items give six runs. Time_Preset gives one, Function is not selected and gives none,
    // Employee gives its own plus one for each of the three names in its list, and PLU gives one.
    // The quoted "A,B" counts as a single name and keeps its quotes on the command line.
    setItems({item("Time_Preset", 1), item("Function", 0), item("Employee", 1, 1, 0, "Employee Sales,\"A,B\",C"),
              item("PLU", 1)});
    std::vector<std::string> runs, progress;
    auto run = [&](std::string_view line) {
        runs.emplace_back(line);
        return true;
    };
    ASSERT_TRUE(ConvertReceivedFiles(run, [&](const std::string& l) { progress.push_back(l); }));
    const std::string pre = P() + "KAVORA01\\QUASTRAN /r " + P() + "Kavrsys.ini ";
    EXPECT_EQ(runs, (std::vector<std::string>{pre + "Time_Preset", pre + "Employee", pre + "Employee Sales",
                                              pre + "\"A,B\"", pre + "C", pre + "PLU"}));
    EXPECT_EQ(progress, (std::vector<std::string>{"1   Converting", "2   Converting", "3   Converting",
                                                  "4   Converting", "5   Converting", "6   Converting"}));

    // The send pass shares the runner but puts /s where the receive had /r. A null progress
    // callback has to be accepted here. The list is emptied first so that front() is the first
    // send line.
    runs.clear();
    ASSERT_TRUE(ConvertSendFiles(run, nullptr));
    EXPECT_EQ(runs.front(), P() + "KAVORA01\\QUASTRAN /s " + P() + "Kavrsys.ini Time_Preset");
}

TEST_F(Convert, AConverterThatCannotStartEndsTheRun)
{
    setItems({item("Time_Preset", 1), item("Department", 1), item("PLU", 1)});
    int calls = 0;
    // The runner says true on call 1 and false on call 2, so the third selected item must never be
    // tried: the count stays at 2 and the failure is passed up as the result.
    EXPECT_FALSE(ConvertReceivedFiles([&](std::string_view) { return ++calls < 2; }, nullptr));
    EXPECT_EQ(calls, 2);
}

TEST_F(Convert, RecordListLines)
{
    struct Case {
        const char* source;
        const char* list;
    };
    // The list is the first field of each source line, joined by commas and closed with CR LF. A
    // comma within quotes does not split a field, a blank line still yields an empty entry ("1,,3"
    // or a trailing "1,3,"), an empty source yields the line end alone, and a bare LF or a last
    // line without an end reads the same as CR LF.
    const Case cases[] = {
        {"5,a\r\n7,b\r\n12,c\r\n", "5,7,12\r\n"},
        {"\"1,2\",a\r\n3,b\r\n", "\"1,2\",3\r\n"},
        {"1,a\r\n\r\n3,c\r\n", "1,,3\r\n"},
        {"1,a\r\n3,c\r\n\r\n", "1,3,\r\n"},
        {"", "\r\n"},
        {"1,a\n2,b", "1,2\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordListOf(c.source), c.list) << c.source;
}

TEST_F(Convert, MakeRecFilesGoesOnPastAMissingSource)
{
    // Each item covers one path. PLU is selected but has no source file, so its old record list
    // must go and the loop must carry on to Department. Time_Preset is selected without the extra
    // arguments the others get, and no list is made for it. Clerk is not selected, so CsrData.rec
    // keeps its text.
    setItems({item("PLU", 1, 1, 1), item("Department", 1, 1, 1), item("Time_Preset", 1), item("Clerk", 0, 1, 1)});
    env.write("TEMP/pludata.rec", "old\r\n");
    env.write("TEMP/CsrData.rec", "keep\r\n");
    env.write("DATA/Deptdata.lnk", "01,FOOD\r\n02,DRINK\r\n");
    MakeRecFiles();
    EXPECT_FALSE(has("TEMP\\pludata.rec"));
    EXPECT_EQ(read("TEMP\\deptdata.rec"), "01,02\r\n");
    EXPECT_FALSE(has("TEMP\\mtimtbl.rec"));
    EXPECT_EQ(read("TEMP\\CsrData.rec"), "keep\r\n");
}

TEST_F(Convert, DropMissingFilesUnselectsOnly)
{
    // PLU has no data file and loses its selection, while Department has one and keeps it.
    // Time_Preset has a file but was not selected, which shows that a file being there never turns
    // a selection on.
    setItems({item("PLU", 1), item("Department", 1), item("Time_Preset", 0)});
    env.write("DATA/Deptdata.lnk", "01\r\n");
    env.write("DATA/mtimtbl.lnk", "01\r\n");
    DropMissingFiles();
    const auto& l = transferLists().TransferFileList;
    EXPECT_EQ(l[0].Selected, 0);
    EXPECT_EQ(l[1].Selected, 1);
    EXPECT_EQ(l[2].Selected, 0);
}

TEST_F(Convert, DeleteWorkFilesKeepsOtherExtensionsAndFolders)
{
    // The names sit on both sides of the limits: extensions 001 to 255 are work files, while 000
    // and 256 are not. Extensions match whatever their case (b.DAT), and a .dat inside a subfolder
    // is out of reach.
    for (const char* f :
         {"a.dat", "b.DAT", "c.001", "d.255", "e.000", "f.256", "g.FDS", "h.rec", "COMMAND1.CMD", "sub/x.dat"})
        env.write(std::string("TEMP/") + f, "x");
    DeleteWorkFiles();
    // The listing includes folders, hence "sub" among the names that remain.
    auto left = plat::findFiles(P() + "TEMP\\*", true);
    ASSERT_TRUE(left);
    EXPECT_EQ(*left, (std::vector<std::string>{"COMMAND1.CMD", "e.000", "f.256", "sub"}));
    EXPECT_TRUE(has("TEMP\\sub\\x.dat"));
}

// A group of received files the engine left unplaced goes with the work
// files: no later roll brings back an earlier receive's files.
TEST_F(Convert, DeleteWorkFilesDropsALeftoverReceivedGroup)
{
    write("Meltsys.ini", "[MELTRIN]\ndirname=" + P() + "Communicator\n");
    const std::string dat = env.write("W/dept.DAT", "old");
    env.write("W/dept.DAT.~grp", "earlier receive");
    // This builds a half-finished placement: the list names dept.DAT as a file to place, and the
    // new content waits beside it under the .~grp suffix.
    env.write("Communicator/MeltrnRs.grp", "place\n" + dat + "\n");
    DeleteWorkFiles();
    EXPECT_FALSE(has("Communicator\\MeltrnRs.grp"));
    EXPECT_FALSE(has("W\\dept.DAT.~grp"));
    // With the list gone a roll has nothing to do and still reports success. dept.DAT keeps its
    // old content, so the waiting copy was dropped and not placed.
    EXPECT_TRUE(plat::rollFileGroup(P() + "Communicator\\MeltrnRs.grp"));
    EXPECT_EQ(plat::testing::readAll(dat), "old");
}

TEST_F(Convert, WorkFoldersThatMustNeverBeEmptied)
{
    write("Meltsys.ini", "[MELTRIN]\ndirname=" + P() + "Communicator\n");
    struct Case {
        const char* name;
        std::string wd, cw;
        bool safe;
    };
    const std::string p = P();
    // One folder is wrong in each refused case while the other is a good one, so a refusal can be
    // put down to that folder alone. The lower-case "communicator" must still match the configured
    // dirname, and a path lacking its final backslash must still be known as the program folder.
    const Case cases[] = {
        {"own folders", p + "DATA\\", p + "TEMP\\", true},
        {"WD is P", p, p + "TEMP\\", false},
        {"WD is P, other case", p.substr(0, p.size() - 1) + "\\", p + "TEMP\\", false},
        {"WD empty", "", p + "TEMP\\", false},
        {"WD a drive root", "C:\\", p + "TEMP\\", false},
        {"CW the communication program's folder", p + "DATA\\", p + "communicator\\", false},
        {"CW the converter's folder", p + "DATA\\", p + "KAVORA01\\", false},
        {"CW without final backslash is P", p + "DATA\\", p.substr(0, p.size() - 1), false},
    };
    for (const Case& c : cases) {
        globals().WorkDir = c.wd;
        globals().CommWorkDir = c.cw;
        EXPECT_EQ(WorkFoldersSafe(), c.safe) << c.name;
    }
}

TEST_F(Convert, ClearWorkDirRefusesTheProgramFolder)
{
    env.write("DATA/Deptdata.lnk", "x");
    env.write("DATA/sub/keep.lnk", "x");
    env.write("Kavrsys.ini", "x");
    // The refusal has to come before the first deletion: neither the ini file in the program
    // folder nor the data file below it may be gone afterwards.
    globals().WorkDir = P();
    EXPECT_FALSE(ClearWorkDir());
    EXPECT_TRUE(has("Kavrsys.ini"));
    EXPECT_TRUE(has("DATA\\Deptdata.lnk"));
    // The same call with a proper work folder deletes the files directly in it and leaves its
    // subfolders as they are.
    globals().WorkDir = P() + "DATA\\";
    EXPECT_TRUE(ClearWorkDir());
    EXPECT_FALSE(has("DATA\\Deptdata.lnk"));
    EXPECT_TRUE(has("DATA\\sub\\keep.lnk"));
    EXPECT_TRUE(boxes.boxes().empty());  // the caller shows the box
}

TEST_F(Convert, KillTempDatFileAndProgramFolder)
{
    env.write("TEMP/all.dat", "x");
    KillTempDatFile();
    EXPECT_FALSE(has("TEMP\\all.dat"));
    KillTempDatFile();  // nothing to delete

    ChDirProgramDir();
    // The current directory comes back without a final backslash, while P() ends in one, so it is
    // added for the comparison. A drive root keeps its own backslash, which is why the check on
    // "C:\\" below adds nothing.
    EXPECT_EQ(plat::currentDirectory() + "\\", P());
    globals().ProgramDir = "C:\\";
    ChDirProgramDir();
    EXPECT_EQ(plat::currentDirectory(), "C:\\");
}

TEST_F(Convert, DecipherRequests)
{
    namespace fs = std::filesystem;
    fs::copy_file(KV_STUB_SCRAMBLE, env.path() + "/libscramble.so");
    const std::string log = env.path() + "/stub.log";
    setenv("KV_STUB_SCRAMBLE_LOG", log.c_str(), 1);
    ResetCipherLibrary();
    env.write("scramble.ini", "[option]\r\nswitch=/s\r\n");

    // Success needs two things: a return value that is not a refusal and a result entry in
    // scramble.ini. The first call has both, the second keeps the entry but returns 0, and the
    // third has the normal return value but no entry.
    setenv("KV_STUB_SCRAMBLE_WRITE_RESULT", "1", 1);
    EXPECT_TRUE(RunScrambleCUR());
    setenv("KV_STUB_SCRAMBLE_RETURN", "0", 1);
    EXPECT_FALSE(RunScrambleCUR());  // the library said no, whatever the file holds
    unsetenv("KV_STUB_SCRAMBLE_RETURN");
    unsetenv("KV_STUB_SCRAMBLE_WRITE_RESULT");
    // Writing the file afresh removes the result entry left by the first call, which the third
    // call could otherwise take for its own.
    env.write("scramble.ini", "[option]\r\nswitch=/s\r\n");
    EXPECT_FALSE(RunScrambleCUR());  // no [result] entry
    RunScrambleMRS();

    // The stub logs the arguments it was given. The log path is a native one and has to be
    // converted before plat::readFile can take it.
    auto text = plat::readFile(plat::toWindows(log));
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("|/d|CUR"), std::string::npos);
    EXPECT_NE(text->find("|/d|MRS"), std::string::npos);
    unsetenv("KV_STUB_SCRAMBLE_LOG");
    ResetCipherLibrary();
}

}  // namespace
