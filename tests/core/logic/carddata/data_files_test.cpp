// The PC data files: first line, default row, probing, unreadable files.
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "kv/text.h"
#include "kv/vb.h"
#include "plat/path.h"
#include "records_fixture.h"

using namespace kavora;

namespace {

TEST_F(Records, FirstLineShapeAndDefaults)
{
    write("Ctrldata1.ini", "[D]\nnum=3\nkey1=A,g,1,0,PS,7,0,9\nkey2=B,g,2,0,X,3,0,0\nkey3=C,g,3,0,P,4,0,9\n"
                           "[E]\nnum=2\nkey1=A,e,1,0,P,2,0,9\nkey2=T,e,2,0,X,12,0,0\n");
    openDefs("D", "D");
    cardData().RecordData.recreate(5, 2);
    std::int32_t n = 0;
    double L = 0;
    ReadFirstLine(cardData(), "01,+0000,\"4142\"\r\n", 17, 1, n, L);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(L, 17);
    EXPECT_EQ(cell(3, 1), "\"4142\"");
    EXPECT_EQ(BuildDefaultRow(cardData(), "g", 0), 3);
    EXPECT_EQ(cell(1, 0), "+000000");
    EXPECT_EQ(cell(2, 0), "\"000000\"");
    EXPECT_EQ(cell(3, 0), "0000");

    writeRaw("est.lnk", std::string(17, 'a') + "\r\n" + std::string(171, 'b'));
    std::string name = "est";
    EXPECT_EQ(ProbeDataFile(cardData(), name, n), 10);

    writeRaw("e.lnk", "");
    openDefs("E", "E");
    ASSERT_TRUE(LoadCardData(cardData()));
    EXPECT_EQ(cardData().RecordsLoaded, 1);
    EXPECT_EQ(cardData().ColumnAttributes[2], 26);  // 2 x 12 + 2, not 12
    EXPECT_EQ(cardData().ColumnAttributes[1], 2);
}

// The default row of departments and PLUs is the register's default record
// after the code's zeros; the fields past it, and other cards, keep zeros.
TEST_F(Records, DefaultRowOfDepartmentsIsTheRegisters)
{
    const char* defs = "num=5\nkey1=Dept No.,deptdata,1,0,P,2,1,99\nkey2=Dept Opt4,deptdata,5,0,P,1,0,9\n"
                       "key3=Dept Opt22,deptdata,23,0,H,2,0,255\nkey4=Dept Opt31,deptdata,32,0,H,2,0,255\n"
                       "key5=Price,deptdata,34,0,PC,8,0,99999999\n";
    write("Ctrldata1.ini", std::string("[Department]\nReadWrite=0\n") + defs + "[Other]\nReadWrite=0\n" + defs);
    for (const char* card : {"Department", "Other"}) {
        SCOPED_TRACE(card);
        openDefs(card, card);
        cardData().RecordData.recreate(40, 2);
        EXPECT_EQ(BuildDefaultRow(cardData(), "deptdata", 0), 5);
        const bool dept = std::string(card) == "Department";
        EXPECT_EQ(cell(1, 0), "00");
        EXPECT_EQ(cell(5, 0), dept ? "1" : "0");
        EXPECT_EQ(cell(23, 0), dept ? "17" : "00");
        EXPECT_EQ(cell(32, 0), dept ? "09" : "00");
        EXPECT_EQ(cell(34, 0), "00000000");
    }
}

// What stands under a data file's name and cannot be read: the box names the
// file and says why, the card is not loaded and nothing there is changed.
TEST_F(Records, UnreadableOrOversizedDataFileIsRefusedByName)
{
    write("Ctrldata1.ini", kTimePreset);
    const std::string native = env.path() + "/mtimtbl.lnk";
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* text;  // "" = the many-records box
    };
    const Case cases[] = {
        {"folder", [&] { std::filesystem::create_directories(native); }, "not a regular file"},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(native.c_str(), 0600), 0); }, "not a regular file"},
        {"link loop", [&] { std::filesystem::create_symlink("mtimtbl.lnk", native); }, "a link that leads to itself"},
        // far beyond 300 records, refused by its size without being read
        {"200 MB",
         [&] {
             writeRaw("mtimtbl.lnk", "0800,1200\r\n");
             std::filesystem::resize_file(native, 200ull << 20);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(native);
        c.make();
        plat::clearPathCache();
        openDefs("Time_Preset", "Time_Preset");
        boxes.clear();
        boxes.answer(ui::vbOK);
        EXPECT_FALSE(LoadCardData(cardData()));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        if (*c.text) {
            EXPECT_EQ(boxes.boxes()[0].text, "READ\r\n" + kavora::workPath("mtimtbl.lnk") + ": " + c.text);
        } else {
            EXPECT_EQ(boxes.boxes()[0].text, "MANY");
            EXPECT_EQ(std::filesystem::file_size(native), 200ull << 20);
        }
        EXPECT_EQ(boxes.boxes()[0].caption, "SAVE");
    }
    std::filesystem::remove_all(native);
}

// Only the file the load opens counts: a readable data file is loaded even
// when something unreadable stands under the numbered name it does not use.
TEST_F(Records, UnreadableNumberedNameBesideAReadableFileIsNotRefused)
{
    write("Ctrldata1.ini", kTimePreset);
    writeRaw("mtimtbl.lnk", "0800,1200\r\n");
    openDefs("Time_Preset", "Time_Preset");
    const std::string numbered = env.path() + "/mtimtbl" + cardData().DataBlockSuffix + ".lnk";
    std::filesystem::create_directories(numbered);
    plat::clearPathCache();
    boxes.clear();
    EXPECT_TRUE(LoadCardData(cardData()));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(cardData().RecordData.trimmed(2, 1), "0800");
    std::filesystem::remove_all(numbered);
}

// A group named with its own extension is checked under that name: what
// stands as FuncText.bck and cannot be read stops the card by name, as it
// does under FuncText.lnk.
TEST_F(Records, UnreadableKeyFileOfTheFunctionTextsIsRefusedByName)
{
    write("Ctrldata1.ini", "[Function_Text]\nReadWrite=0\nnum=2\nkey1=Function No.,FuncText.bck,1,0,P,2,1,99\n"
                           "key2=Function Text,FuncText,1,0,X,12,0,0\n");
    writeRaw("FuncText.lnk", "\"434153482020202020202020\"\r\n");
    const std::string native = env.path() + "/FuncText.bck";
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"folder", [&] { std::filesystem::create_directories(native); }},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(native.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(native);
        c.make();
        plat::clearPathCache();
        openDefs("Function_Text", "Function_Text");
        boxes.clear();
        boxes.answer(ui::vbOK);
        EXPECT_FALSE(LoadCardData(cardData()));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "READ\r\n" + kavora::workPath("FuncText.bck") + ": not a regular file");
        EXPECT_EQ(boxes.boxes()[0].caption, "SAVE");
        EXPECT_TRUE(std::filesystem::exists(native));
    }
    std::filesystem::remove_all(native);

    // The readable pair loads without a word.
    writeRaw("FuncText.bck", "23\r\n");
    plat::clearPathCache();
    openDefs("Function_Text", "Function_Text");
    boxes.clear();
    EXPECT_TRUE(LoadCardData(cardData()));
    EXPECT_TRUE(boxes.boxes().empty());
}

}  // namespace
