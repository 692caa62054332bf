// The wait window's program settings and the meaning of error.txt.
#include <gtest/gtest.h>

#include "kavora/mssage.h"
#include "transfer/commwait.h"
#include "transfer/progsettings.h"
#include "transfer_fixture.h"

using namespace kavora;

namespace {

// Checks how the content of error.txt becomes the ok and failed flags and a message box, and how
// the program's folder and name are read from and saved to Meltsys.ini. The fixture gives each
// message key its own short text, so the text of a box tells which message was chosen. A test lays
// out its input files, queues an answer for a box it expects, makes the call and then looks at the
// recorded boxes and the files left behind.
class CommWait : public TransferFixture {
protected:
    CommWait()
    {
        write("Mes_Text.ini",
              "[Window Title]\nTitle=Kavora\n[Communication Wait Dialog]\nmes1=\"cannot start: \"\nmes2=m2\nmes3=m3\n"
              "mes4=m4\nmes5=m5\nsub_mes5=s5\nmes6=m6\nmes7=m7\nmes8=m8\n");
    }
};

TEST_F(CommWait, ErrorTxtTable)
{
    struct Case {
        const char* content;   // nullptr: no error.txt
        bool ok, failed;
        const char* box;       // nullptr: none
    };
    // Only the leading number counts, so "151,7" passes like 151. Text without a number falls to
    // m2 just as the unlisted 108 does, 113 fails without a box, and 38 joins mes5 and sub_mes5
    // with a line break.
    const Case cases[] = {
        {"151\r\n", true, false, nullptr}, {"113\r\n", false, true, nullptr}, {"23\r\n", false, true, "m8"},
        {"35\r\n", false, true, "m3"},     {"37\r\n", false, true, "m4"},     {"39\r\n", false, true, "m6"},
        {"40\r\n", false, true, "m7"},     {"38\r\n", false, true, "m5\r\ns5"}, {"108\r\n", false, true, "m2"},
        {"abc\r\n", false, true, "m2"},    {"99999\r\n", false, true, "m2"}, {"151,7\r\n", true, false, nullptr},
        {nullptr, false, true, "m8"},
    };
    for (const Case& c : cases) {
        const std::string name = c.content ? c.content : "none";
        // Without this the nullptr case would read the file of the case before it.
        plat::deleteFile(P() + "error.txt");
        if (c.content)
            env.write("error.txt", c.content);
        CommResult r = ReadCommResult(P());
        EXPECT_EQ(r.ok, c.ok) << name;
        EXPECT_EQ(r.failed, c.failed) << name;
        if (c.box)
            boxes.answer(ui::vbOK);
        ShowCommResult(r);
        if (c.box) {
            ASSERT_EQ(boxes.boxes().size(), 1u) << name;
            EXPECT_EQ(boxes.boxes()[0].text, c.box);
            EXPECT_EQ(boxes.boxes()[0].caption, "Kavora");
            EXPECT_EQ(boxes.boxes()[0].style, 16);
        } else {
            EXPECT_TRUE(boxes.boxes().empty()) << name;
        }
        // Boxes pile up across the loop, so the size check of the next case needs an empty list.
        boxes.clear();
    }
}

TEST_F(CommWait, ProgramFolderNameAndHandOver)
{
    write("Meltsys.ini", "[MELTRIN]\ndirname=C:\\COMM\nexename=communicator\n");
    env.write("error.txt", "151\r\n");
    CommProgram p = LoadCommProgramSettings();
    EXPECT_EQ(p.folder, "C:\\COMM\\");
    EXPECT_EQ(p.name, "communicator");
    EXPECT_EQ(CommCommandLine(p, 2), "C:\\COMM\\communicator /p " + P() + "TEMP\\COMMAND2.CMD");

    // The folder of the program: a stale result goes, the PLU text size goes over.
    write("Meltsys.ini", "[MELTRIN]\ndirname=" + P() + "Communicator\n");
    env.write("Communicator/error.txt", "151\r\n");
    env.write("Communicator/MELTRIN.INI", "[Serial Port Information]\r\nPort=1\r\n");
    // SELECT=1 must arrive as PLUTextIdx=1, added after the Port line that was already there.
    write("KAVORA.INI", "[FILE3 INFO]\nSELECT=1\n");
    p = LoadCommProgramSettings();
    EXPECT_EQ(p.folder, P() + "Communicator\\");
    EXPECT_EQ(p.name, "");
    EXPECT_FALSE(has("Communicator\\error.txt"));
    EXPECT_EQ(read("Communicator\\MELTRIN.INI"), "[Serial Port Information]\r\nPort=1\r\nPLUTextIdx=1\r\n");
    // A missing SELECT counts as 0 and overwrites the 1 written by the load before.
    write("KAVORA.INI", "[FILE3 INFO]\n");
    LoadCommProgramSettings();
    EXPECT_EQ(read("Communicator\\MELTRIN.INI"), "[Serial Port Information]\r\nPort=1\r\nPLUTextIdx=0\r\n");

    plat::deleteFile(P() + "Communicator\\MELTRIN.INI");
    LoadCommProgramSettings();
    EXPECT_FALSE(has("Communicator\\MELTRIN.INI"));   // never created

    write("Meltsys.ini", "[MELTRIN]\n");
    EXPECT_EQ(LoadCommProgramSettings().folder, P());
}

TEST_F(CommWait, StartFailureNamesFolderAndProgram)
{
    boxes.answer(ui::vbOK);
    // The name is empty, so the text ends with the folder. The quotes around mes1 in the ini file
    // keep its trailing blank.
    ShowCommStartFailure({"C:\\KAV\\Communicator\\", ""});
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "cannot start: C:\\KAV\\Communicator\\");
    EXPECT_EQ(boxes.boxes()[0].style, 16);
}

TEST_F(CommWait, ProgramPathSettings)
{
    EXPECT_EQ(SplitPath("C:\\COMM\\PROG").folder, "C:\\COMM\\");
    EXPECT_EQ(SplitPath("C:\\COMM\\PROG").name, "PROG");
    EXPECT_EQ(SplitPath("PROG").folder, "");
    EXPECT_EQ(SplitPath("PROG").name, "PROG");

    write("Meltsys.ini", "[MELTRIN]\ndirname=C:\\COMM\nusebps=05\n");
    EXPECT_EQ(LoadProgramPath(), "");   // no exename: the box starts empty
    // The folder is stored with a closing backslash and usebps keeps its place between the two
    // keys.
    SaveProgramPath("C:\\COMM\\PROG");
    EXPECT_EQ(read("Meltsys.ini"), "[MELTRIN]\r\ndirname=C:\\COMM\\\r\nusebps=05\r\nexename=PROG\r\n");
    EXPECT_EQ(LoadProgramPath(), "C:\\COMM\\PROG");
    // A bare name empties dirname, otherwise the next load would join PROG to the old folder.
    SaveProgramPath("PROG");
    EXPECT_EQ(read("Meltsys.ini"), "[MELTRIN]\r\ndirname=\r\nusebps=05\r\nexename=PROG\r\n");
    EXPECT_EQ(LoadProgramPath(), "PROG");
}

} // namespace
