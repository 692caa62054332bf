// The settings dialog's saved settings, allowed speeds and header line.
#include <gtest/gtest.h>

#include "kavora/commsettings.h"
#include "transfer/cmdfiles.h"
#include "transfer_fixture.h"

using namespace kavora;
using namespace transfer;

namespace {

// Checks the way of the communication settings from the dialog's choices to line one of
// COMMAND1.CMD and back. BuildCmdHeaderLine turns the choices into the header or gives nothing,
// WriteCommandFile writes the file that fits the mode, and LoadCommSettings reads line one again,
// with 1 for all four settings when it is not usable. UseBps gives the range of allowed speeds
// from Meltsys.ini. The log path in the header comes from the global work folder, so tests change
// that folder to provoke a refusal.
class CommSettingsTest : public TransferFixture {};

TEST_F(CommSettingsTest, SavedSettingsComeFromLineOne)
{
    SavedCommSettings d = LoadCommSettings();
    EXPECT_EQ(d.terminal, "1");
    EXPECT_EQ(d.port, 1);
    EXPECT_EQ(d.speed, 1);
    EXPECT_EQ(d.duplex, 1);

    env.write("TEMP/COMMAND1.CMD", "+7,2,3,0,X.LOG\r\n/99-00/;x\r\n");
    SavedCommSettings s = LoadCommSettings();
    EXPECT_EQ(s.terminal, "+7");
    EXPECT_EQ(s.port, 2);
    EXPECT_EQ(s.speed, 3);
    EXPECT_EQ(s.duplex, 0);

    // A line 1 that is no whole header reads as a missing file.
    for (const char* bad : {"garbage", "1,2", "1,5,3,0,X.LOG", "1,2,9,0,X.LOG", "1,2,3,x,X.LOG", ""}) {
        // The second line stays valid throughout, so the defaults can only come from line one. One
        // bad field is enough: port 5, speed 9 or duplex x discards the good fields too.
        env.write("TEMP/COMMAND1.CMD", std::string(bad) + "\r\n/99-00/;x\r\n");
        SavedCommSettings b = LoadCommSettings();
        EXPECT_EQ(b.terminal, "1") << bad;
        EXPECT_EQ(b.port, 1) << bad;
        EXPECT_EQ(b.speed, 1) << bad;
        EXPECT_EQ(b.duplex, 1) << bad;
    }
}

TEST_F(CommSettingsTest, UseBpsRange)
{
    struct Case {
        const char* value;  // nullptr: no key
        int low, high;
    };
    // The first digit is the low end and the last the high end, so "24" gives 2 to 4 and a single
    // "3" gives 3 to 3.
    const Case cases[] = {{"05", 0, 5}, {"24", 2, 4}, {nullptr, 0, 0}, {"x", 0, 0}, {"3", 3, 3}};
    for (const Case& c : cases) {
        write("Meltsys.ini", c.value ? std::string("[MELTRIN]\nusebps=") + c.value + "\n" : "[MELTRIN]\n");
        BpsRange r = UseBps();
        EXPECT_EQ(r.low, c.low) << (c.value ? c.value : "none");
        EXPECT_EQ(r.high, c.high) << (c.value ? c.value : "none");
    }
}

TEST_F(CommSettingsTest, TerminalValueOfTheHeaderLine)
{
    struct Case {
        const char* text;
        const char* terminal;  // nullptr: OK acts as Cancel
    };
    // Only the leading number is kept, so "12AB" gives 12. Zero and values as far out as 40000 of
    // either sign are refused, while -3 passes.
    const Case cases[] = {{"007", "7"},     {"+7", "7"},   {"-3", "-3"},   {"12AB", "12"},     {"1 2", "1"},
                          {"ABC", nullptr}, {"", nullptr}, {"0", nullptr}, {"40000", nullptr}, {"-40000", nullptr}};
    const std::string log = globals().CommWorkDir + "MELTRIN.LOG";
    for (const Case& c : cases) {
        // The port choice counts from 0 and the file from 1, so choice 1 is written as 2. Speed
        // and duplex go out unchanged.
        auto h = BuildCmdHeaderLine({c.text, 1, 3, 0});
        if (c.terminal)
            EXPECT_EQ(h.value_or("<none>"), std::string(c.terminal) + ",2,3,0," + log) << c.text;
        else
            EXPECT_FALSE(h) << c.text;
    }
    EXPECT_EQ(BuildCmdHeaderLine({"1", std::nullopt, std::nullopt, std::nullopt}).value_or(""), "1,3,6,2," + log);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(CommSettingsTest, WorkFolderThatTheCommandFileCannotCarry)
{
    // A comma splits the header's fields, a semicolon splits code from path, and a carriage return
    // ends the line.
    for (const char* bad : {"C:\\K,AV\\TEMP\\", "C:\\K;AV\\", "C:\\K\rAV\\"}) {
        globals().CommWorkDir = bad;
        boxes.answer(ui::vbOK);
        EXPECT_FALSE(BuildCmdHeaderLine({"1", 0, 0, 0})) << bad;
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].style, ui::vbExclamation);
        boxes.clear();
    }
    // This folder has none of those characters and is refused for its length, 254 before the log
    // name is added.
    globals().CommWorkDir = "C:\\" + std::string(250, 'a') + "\\";
    boxes.answer(ui::vbOK);
    EXPECT_FALSE(BuildCmdHeaderLine({"1", 0, 0, 0}));
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

}  // namespace

namespace {

TEST_F(CommSettingsTest, OkWritesTheFileForTheMode)
{
    setItems({item("Department", 1)});
    int count = 0;
    const CommChoice choice{"7", 1, 3, 0};
    const std::string header = "7,2,3,0," + P() + "TEMP\\MELTRIN.LOG\r\n";
    env.write("TEMP/COMMAND2.CMD", "x");
    ASSERT_TRUE(WriteCommandFile(choice, {0, false, true, 2, 6}, count));
    EXPECT_EQ(count, 0);  // settings only leaves the count
    EXPECT_EQ(read("TEMP\\COMMAND1.CMD"), header);
    EXPECT_FALSE(has("TEMP\\COMMAND2.CMD"));

    // With the third value false only header and status line are written, although Department is
    // selected.
    ASSERT_TRUE(WriteCommandFile(choice, {50, false, false, 2, 6}, count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(read("TEMP\\COMMAND1.CMD"), header + "/99-00/;" + P() + "TEMP\\status\r\n");

    EXPECT_FALSE(WriteCommandFile(choice, {51, true, true, 2, 6}, count));  // no Image.dat
    // A refused terminal value stops even the settings-only mode before it writes anything.
    EXPECT_FALSE(WriteCommandFile({"ABC", 1, 3, 0}, {0, false, true, 2, 6}, count));
    EXPECT_EQ(read("TEMP\\COMMAND1.CMD"), "<missing>");  // the logo writer had cleared it
}

}  // namespace
