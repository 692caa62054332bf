// The logo maker's logic: machine files and the machine list, numbers,
// layouts, work files and the job driver over scripted windows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <fstream>

#include "logo/datafile.h"
#include "logo/glyphex.h"
#include "logo/job.h"
#include "logo/layout.h"
#include "logo/numbers.h"
#include "logo/workfiles.h"
#include "msgbox/msgbox.h"
#include "plat/folderset.h"
#include "plat/fs.h"
#include "plat/ini.h"
#include "plat/wildcard.h"
#include "plat/path.h"
#include "plat/settings.h"
#include "plat/testing.h"

using namespace logo;

namespace {

// A complete machine file for 360 by 120 dots. Total and data sizes are equal here, so its
// DataSize is 48 bytes a row times 120 rows, 5760. ReadMachineInfoStopsAndKeeps reads it first, so
// that values kept from it can be told from those a later, shorter file brings.
const char* kK517V =
    "[SECTION]\r\nMachineName=RQ-K517V\r\nImageLogoNum=1\r\n[MACHINE INFO]\r\nINFODATA=1\r\n"
    "[IMAGE LOGO]\r\nTOTALWIDTH=360\r\nTOTALHEIGHT=120\r\nDATAWIDTH=360\r\nDATAHEIGHT=120\r\nLEFTDMYLEN=0\r\n"
    "[PerLimit]\r\nLimit=30\r\n";
// Here the data size is half the total size in both directions. MachineListTable cuts the machine
// name out by its exact text and its length of 20 characters, so a change to the name must be made
// there too.
const char* kM880V = "[SECTION]\r\nMachineName=TW-M880V\r\nImageLogoNum=2\r\n"
                     "[IMAGE LOGO]\r\nTOTALWIDTH=576\r\nTOTALHEIGHT=144\r\nDATAWIDTH=288\r\nDATAHEIGHT=72\r\n"
                     "[PerLimit]\r\nLimit=25\r\n";

// Gives a test its own folder and a reset glyphex() state. That state is global, so two of these
// must not be alive at once: the second would redirect ProgramDir under the first. Tests that need
// several keep each one in its own block or loop pass.
struct Scratch {
    plat::testing::ScopedEnv env;
    Scratch()
    {
        // The reset runs before ProgramDir is set, so it cannot undo the new folder. The env
        // member is already built when this body starts, which makes winPath() usable here.
        resetGlyphex();
        glyphex().ProgramDir = plat::appendSlash(env.winPath());
    }
    // Windows form with a closing slash, so tests append a file name directly, as in P() +
    // "A.ini".
    std::string P() const { return glyphex().ProgramDir; }
    // Takes a path relative to the scratch folder with forward slashes, unlike the Windows paths
    // built from P().
    void write(const std::string& rel, const std::string& bytes) { env.write(rel, bytes); }
};

// A logo data file whose data byte at record r (0-based in the file), offset i is a
// function of both, so every byte tells where it came from.
std::string dataFile(int blocks)
{
    // A block is 4096 bytes: 60 records of 68 bytes, each a 4-byte head and 64 data bytes. That
    // fills 4080 bytes; the heads and the last 16 bytes stay zero, so a copy that takes them in by
    // mistake shows up as zeros.
    std::string f(static_cast<std::size_t>(blocks) * 4096, '\0');
    // Neighbouring records start 3 apart, so a shift by one record changes the bytes. Block 1,
    // record 0, offset 0 lands at 4096 + 4 = 4100 and holds 60 * 3 = 180; larger values wrap in
    // the char.
    for (int b = 0; b < blocks; ++b)
        for (int r = 0; r < 60; ++r)
            for (int i = 0; i < 64; ++i)
                f[b * 4096 + r * 68 + 4 + i] = static_cast<char>((b * 60 + r) * 3 + i);
    return f;
}
// Builds expected output by joining only the 64 data bytes of each record. Block and records count
// from 1 here but from 0 in dataFile: block 2, record 1 starts at offset 4100, the byte with value
// 180. A first above last gives an empty string.
std::string recordsOf(const std::string& f, int block, int first, int last)  // 1-based records
{
    std::string s;
    for (int r = first; r <= last; ++r)
        s += f.substr(static_cast<std::size_t>(block - 1) * 4096 + (r - 1) * 68 + 4, 64);
    return s;
}

}  // namespace

TEST(LogoNumbers, DataSizeAndRowBytes)
{
    // A row is whole bytes of 8 dots, brought up to a multiple of four: 360 dots are 45 bytes, so
    // 48. Width 36 is the telling case: its 4.5 bytes give 4, not 8, so half a byte does not push
    // the row to the next multiple. Zero and negative widths give 0.
    struct {
        int width;
        std::int64_t row;
    } rows[] = {{360, 48}, {20, 4}, {36, 4}, {44, 8}, {8, 4}, {576, 72}, {0, 0}, {-8, 0}};
    for (auto r : rows)
        EXPECT_EQ(rowBytes(r.width), r.row) << r.width;
    EXPECT_EQ(DataSize(360, 120), 5760);
    // The widest row is 268435456 bytes, and the product of about 5.8e17 fits only in 64 bits. The
    // LL suffix keeps the expected side from overflowing as well.
    EXPECT_EQ(DataSize(2147483647, 2147483647), 268435456LL * 2147483647);  // no wrap
    // Both ends of the usable range: an empty picture and one byte over 4 MiB are refused.
    EXPECT_FALSE(dataSizeUsable(0));
    EXPECT_FALSE(dataSizeUsable(4 * 1024 * 1024 + 1));
    EXPECT_TRUE(dataSizeUsable(5760));
}

TEST(LogoNumbers, FormatPercentAndShortest)
{
    // The digits are fixed at three, so 7 keeps its zeros. Rounding can carry into the whole part,
    // as 9.9996 does to 10.000, and 0.0005 goes up to 0.001 rather than vanishing.
    struct {
        float v;
        const char* text;
    } cases[] = {{12.3456f, "12.346%"}, {7.0f, "7.000%"},    {9.9996f, "10.000%"},    {0.0005f, "0.001%"},
                 {100.0f, "100.000%"},  {2.0005f, "2.001%"}, {28.333334f, "28.333%"}, {10.5f, "10.500%"}};
    for (auto c : cases)
        EXPECT_EQ(FormatPercent(c.v, 3), c.text) << c.v;
    // Unlike FormatPercent, this form drops needless zeros. ConvertResultText shows the limit this
    // way, so one message can hold both "31.000%" and "30%".
    EXPECT_EQ(shortestText(30.0f), "30");
    EXPECT_EQ(shortestText(12.5f), "12.5");
}

TEST(LogoNumbers, WarningAndFailure)
{
    EXPECT_FALSE(warningDue(30.0f, 30.0f, 0));  // equal to the limit: no warning
    EXPECT_TRUE(warningDue(30.5f, 30.0f, 0));
    EXPECT_TRUE(warningDue(100.0f, 30.0f, 0));
    // A non-zero third argument makes the warning due by itself, even at 1 percent against a limit
    // of 30.
    EXPECT_TRUE(warningDue(1.0f, 30.0f, 1));
    // Exactly 100 percent is still a valid, fully black result; only values above it mean failure.
    EXPECT_FALSE(conversionFailed(100.0f));
    EXPECT_TRUE(conversionFailed(100.5f));
    EXPECT_TRUE(conversionFailed(200.0f));
}

TEST(LogoNumbers, ConvertResultText)
{
    Scratch s;
    // mes4, mes5 and mes6 are quoted so that their closing blanks survive the ini reading. The
    // message depends on them: "too high " is followed directly by "[at 31.000%]".
    s.write("Mes_Text.ini",
            "[Image Dialog]\r\nmes4=\"The print duty is too high \"\r\nmes5=\"at \"\r\nmes6=\"The limit is \"\r\n"
            "mes7=Use a picture with less black.\r\nmes8=The picture is larger than the logo and was cut.\r\n"
            "mes9=Use a smaller picture.\r\n");
    // The arguments are the duty, the cut flag and the limit. Each part appears only when its own
    // condition holds, duty before cut, and lines end in a bare carriage return. The second call
    // is below the limit and therefore shows the cut text alone.
    EXPECT_EQ(ConvertResultText(31.0f, 0, 30.0f),
              "The print duty is too high [at 31.000%]\rThe limit is 30%\rUse a picture with less black.\r");
    EXPECT_EQ(ConvertResultText(10.5f, 2, 30.0f),
              "The picture is larger than the logo and was cut.\rUse a smaller picture.\r");
    EXPECT_EQ(ConvertResultText(40.0f, 1, 12.5f),
              "The print duty is too high [at 40.000%]\rThe limit is 12.5%\rUse a picture with less black.\r"
              "The picture is larger than the logo and was cut.\rUse a smaller picture.\r");
}

TEST(LogoLayout, ImageWindow)
{
    Screen s;
    // Sizes are in twips, 15 to a pixel: the box is 360 * 15 + 60 = 5460 by 120 * 15 + 60 = 1860,
    // and the window is 150 wider than the box. A second label width of 0 means there is no
    // warning line, so the buttons sit right below the first label, at 2100 + 240 = 2340.
    auto l = LayoutImageWindow(360, 120, s, 975, 375, 2000, 240, 0, 240);
    EXPECT_EQ(l.boxWidth, 5460);
    EXPECT_EQ(l.boxHeight, 1860);
    EXPECT_EQ(l.width, 5610);
    EXPECT_EQ(l.height, 3195);
    // Half of what the window leaves free on the screen: (768 * 15 - 3195) / 2.
    EXPECT_EQ(l.top, 4162.5);
    // This matches (1024 * 15 - 5400) / 2, which centres the picture's own width and not the 5610
    // of the window.
    EXPECT_EQ(l.left, 4980);
    EXPECT_EQ(l.buttonTop, 2340);
    EXPECT_EQ(l.label1Top, 2100);
    EXPECT_EQ(l.label1Left, 120);
    EXPECT_EQ(l.label2Top, 2340);
    EXPECT_EQ(l.button0Left, 120);
    // The second button follows the first after a gap of 240: 120 + 975 + 240.
    EXPECT_EQ(l.button1Left, 1335);
    // Taller than the screen: top 150.
    EXPECT_EQ(LayoutImageWindow(360, 800, s, 975, 375, 0, 0, 0, 0).top, 150);
}

TEST(LogoLayout, ImageWindowWarningLine)
{
    // The warning line stays inside the window and above the buttons.
    struct Case {
        double label1Width, label2Width;
        double label2Left, width;
    };
    // The line is centred under Label1 at 120 + (2000 - 1000) / 2 = 620, but never left of 120.
    // The window must hold it with 120 on both sides: 6000 needs 6240, and 5400 needs 5640, just
    // 30 more than the normal 5610.
    const Case cases[] = {
        {2000, 1000, 620, 5610},  // narrower than Label1: centred under it
        {1000, 3000, 120, 5610},  // wider than Label1: no negative left
        {1000, 6000, 120, 6240},  // wider than the window: the window widens
        {1000, 5400, 120, 5640},  // just too wide
    };
    Screen s;
    for (const Case& c : cases) {
        auto l = LayoutImageWindow(360, 120, s, 975, 375, c.label1Width, 240, c.label2Width, 240);
        EXPECT_EQ(l.label2Left, c.label2Left) << c.label2Width;
        EXPECT_EQ(l.width, c.width) << c.label2Width;
        EXPECT_GE(l.label2Left, 0) << c.label2Width;
        EXPECT_LE(l.label2Left + c.label2Width, l.width) << c.label2Width;
        EXPECT_EQ(l.label2Top, 2340);
        // The line takes 240 for its height and 120 as a gap, so buttons and window height both
        // move by 360 from the layout without a warning.
        EXPECT_EQ(l.buttonTop, 2700) << c.label2Width;  // below the line
        EXPECT_EQ(l.height, 3195 + 360) << c.label2Width;
        // The top is worked out from the grown height, so the window stays centred vertically.
        EXPECT_EQ(l.top, (768 * 15 - l.height) / 2);
    }
}

TEST(LogoLayout, ImageMsgBox)
{
    Screen s;
    ImageMsgBoxInput in;
    in.width = 4000;
    // Only the caption is measured in characters; label widths are given in twips.
    in.aveCharWidth = 6;  // c = 120 twips a character
    // All lines empty, no caption: buttons right under the top.
    auto empty = LayoutImageMsgBox(in, s);
    EXPECT_EQ(empty.height, 840 + 375);
    EXPECT_EQ(empty.buttonTop, (720 - 375) / 2.0);
    // The pair of buttons with its gap is 2190 wide and is centred as one group: 905 for the first
    // button, 2120 for the second.
    EXPECT_EQ(empty.button0Left, (4000 - (975 + 975 + 240)) / 2.0);
    EXPECT_EQ(empty.button1Left, empty.button0Left + 975 + 240);
    EXPECT_TRUE(empty.button1Visible);
    // Only line 1: the height follows it.
    ImageMsgBoxInput one = in;
    // A line needs both its filled flag and its width set; the layout does not see the text
    // itself.
    one.labelFilled[0] = true;
    one.labelWidth[0] = 3000;
    auto l1 = LayoutImageMsgBox(one, s);
    // One line adds 120 + 240 = 360 to the empty box's 1215, and the buttons move down by the same
    // 360, from 172.5 to 532.5.
    EXPECT_EQ(l1.height, 120 + 240 + 840 + 375);
    EXPECT_EQ(l1.buttonTop, 360 + 172.5);
    EXPECT_EQ(l1.labelLeft, (4000 - 3000 - 100) / 2.0);
    // Lines wider than the box: width mw + 340, labels at 120.
    ImageMsgBoxInput wide = one;
    // The given width of 4000 is only a minimum: 5000 + 340 exceeds it, so the box grows.
    wide.labelWidth[0] = 5000;
    auto lw = LayoutImageMsgBox(wide, s);
    EXPECT_EQ(lw.width, 5340);
    EXPECT_EQ(lw.labelLeft, 120);
    // A caption longer than the lines: cw + 340.
    ImageMsgBoxInput cap = one;
    // The caption now sets the width, while the label is still centred by its own 3000: (5140 -
    // 3000 - 100) / 2 = 1020.
    cap.captionChars = 40;  // 4800 twips
    auto lc = LayoutImageMsgBox(cap, s);
    EXPECT_EQ(lc.width, 4800 + 340);
    EXPECT_EQ(lc.labelLeft, (5140 - 3000 - 100) / 2.0);
    // A notice box: one centred OK.
    ImageMsgBoxInput notice = one;
    notice.notice = true;
    auto ln = LayoutImageMsgBox(notice, s);
    EXPECT_FALSE(ln.button1Visible);
    EXPECT_EQ(ln.button0Left, (4000 - 975) / 2.0);
    EXPECT_EQ(ln.top, (768 * 15 - ln.height) / 2);
    EXPECT_EQ(ln.left, (1024 * 15 - 4000) / 2.0);
}

TEST(LogoMachines, ReadMachineInfoStopsAndKeeps)
{
    Scratch s;
    s.write("A.ini", kK517V);
    s.write("B.ini", "[IMAGE LOGO]\r\nTOTALWIDTH=20\r\n");
    // DATAWIDTH is the first bad value here, so reading gets past both totals and stops there.
    s.write("C.ini", "[SECTION]\r\nImageLogoNum=99999\r\n[IMAGE LOGO]\r\nTOTALWIDTH=20\r\nTOTALHEIGHT=3\r\n"
                     "DATAWIDTH=99999\r\nDATAHEIGHT=6\r\n");
    s.write("N.ini", "[IMAGE LOGO]\r\nTOTALWIDTH=NULL\r\nTOTALHEIGHT=3\r\n");
    // One object is reused for all four files on purpose: what an incomplete file leaves untouched
    // can only be seen when an earlier file has filled it.
    MachineInfo m;
    ASSERT_TRUE(ReadMachineInfo(m, s.P(), "A.ini"));
    EXPECT_TRUE(m.InfoRecordPresent);
    EXPECT_EQ(m.DataSize, 5760);
    EXPECT_EQ(m.DutyLimit, 30.0f);
    EXPECT_EQ(m.MachineInfoPath, s.P() + "A.ini");
    EXPECT_FALSE(ReadMachineInfo(m, s.P(), "B.ini"));  // stops after TOTALWIDTH
    // Cleared even though the read failed, so this flag does not carry over from the previous
    // machine as the sizes do.
    EXPECT_FALSE(m.InfoRecordPresent);
    EXPECT_EQ(m.TotalWidth, 20);
    EXPECT_EQ(m.TotalHeight, 120);  // the previous machine's
    EXPECT_EQ(m.DataWidth, 360);
    EXPECT_FALSE(ReadMachineInfo(m, s.P(), "C.ini"));  // DATAWIDTH out of range counts as absent
    EXPECT_EQ(m.TotalHeight, 3);
    EXPECT_EQ(m.DataWidth, 360);
    EXPECT_FALSE(ReadMachineInfo(m, s.P(), "N.ini"));  // "NULL" is absent
    // The 20 comes from the files before; "NULL" is neither stored nor read as 0.
    EXPECT_EQ(m.TotalWidth, 20);
    // ImageLogoNum=99999 is absent: one logo image.
    s.write("glyphex.ini", "[SECTION]\r\nMachineInfo1=C.ini\r\n");
    // Reached through glyphex.ini: machine 1 names C.ini, and its unusable count falls back to
    // one.
    EXPECT_EQ(imageLogoNumOf(1), 1);
}

TEST(LogoMachines, MachineListTable)
{
    // selected is a list index from 0, while info is the machine number from 1 whose file was
    // read, so they differ by one. Defaults of 0, 7 and -5 fall back to the first machine, but -1
    // is kept: no selection, and info 0. With no NUM, or with a machine that lacks its name,
    // nothing is selected and info stays empty.
    struct Case {
        const char* name;
        const char* section;  // glyphex.ini [SECTION] lines
        bool m880vNamed;
        std::vector<std::string> list;
        int selected;
        std::optional<int> info;
    } cases[] = {
        {"shipped",
         "NUM=2\r\nMachineInfo1=K.ini\r\nMachineInfo2=M.ini\r\nDefaultMachineNumber=1\r\n",
         true,
         {"RQ-K517V", "TW-M880V"},
         0,
         1},
        {"default 2",
         "NUM=2\r\nMachineInfo1=K.ini\r\nMachineInfo2=M.ini\r\nDefaultMachineNumber=2\r\n",
         true,
         {"RQ-K517V", "TW-M880V"},
         1,
         2},
        {"default 0",
         "NUM=2\r\nMachineInfo1=K.ini\r\nMachineInfo2=M.ini\r\nDefaultMachineNumber=0\r\n",
         true,
         {"RQ-K517V", "TW-M880V"},
         0,
         1},
        {"default 7",
         "NUM=2\r\nMachineInfo1=K.ini\r\nMachineInfo2=M.ini\r\nDefaultMachineNumber=7\r\n",
         true,
         {"RQ-K517V", "TW-M880V"},
         0,
         1},
        {"default -1",
         "NUM=2\r\nMachineInfo1=K.ini\r\nMachineInfo2=M.ini\r\nDefaultMachineNumber=-1\r\n",
         true,
         {"RQ-K517V", "TW-M880V"},
         -1,
         0},
        {"default -5",
         "NUM=2\r\nMachineInfo1=K.ini\r\nMachineInfo2=M.ini\r\nDefaultMachineNumber=-5\r\n",
         true,
         {"RQ-K517V", "TW-M880V"},
         0,
         1},
        {"no default", "NUM=2\r\nMachineInfo1=K.ini\r\nMachineInfo2=M.ini\r\n", true, {"RQ-K517V", "TW-M880V"}, 0, 1},
        {"no NUM", "MachineInfo1=K.ini\r\nMachineInfo2=M.ini\r\n", true, {}, -1, std::nullopt},
        {"second without MachineName",
         "NUM=2\r\nMachineInfo1=K.ini\r\nMachineInfo2=M.ini\r\n",
         false,
         {"RQ-K517V"},
         -1,
         std::nullopt},
    };
    for (const auto& c : cases) {
        Scratch s;
        s.write("K.ini", kK517V);
        std::string m = kM880V;
        // Taking the name out leaves an empty line in the section. The list then ends before this
        // machine, and the fallback to the first one does not happen.
        if (!c.m880vNamed)
            m.replace(m.find("MachineName=TW-M880V"), 20, "");
        s.write("M.ini", m);
        s.write("glyphex.ini", std::string("[SECTION]\r\n") + c.section + "[RESULT]\r\nmeltrin=false\r\n");
        auto l = ReadMachineList();
        EXPECT_EQ(l.names, c.list) << c.name;
        EXPECT_EQ(l.selectIndex, c.selected) << c.name;
        EXPECT_EQ(l.infoFor, c.info) << c.name;
    }
    Scratch s;
    s.write("glyphex.ini", "[SECTION]\r\nMachineInfo1=K.ini\r\nMachineInfo2=NULL\r\n");
    // K.ini does not exist in this folder: the lookup returns the configured name without needing
    // the file. An entry of "NULL" and the number 0 both give the default name.
    EXPECT_EQ(GetMachineInfoFilePath(1), "K.ini");
    EXPECT_EQ(GetMachineInfoFilePath(2), "B990P.ini");
    EXPECT_EQ(GetMachineInfoFilePath(0), "B990P.ini");
}

TEST(LogoMachines, ModeWordsEntriesAndChoices)
{
    EXPECT_EQ(modeOf(modeWordOf(" ChildSendUncndMT ")), Mode::ChildSendUncndMT);
    EXPECT_EQ(modeOf(modeWordOf("childsenduncndmt")), Mode::StandAlone);
    EXPECT_EQ(modeOf(modeWordOf("\tChildSendUncnd")), Mode::StandAlone);  // spaces only are trimmed
    // These words are prefixes of one another, so they must be compared whole; a prefix match
    // would confuse the three modes.
    EXPECT_EQ(modeOf("ChildSendUncndMTbyDF"), Mode::ChildSendUncndMTbyDF);
    EXPECT_EQ(modeOf("ChildSendUncnd"), Mode::ChildSendUncnd);

    Scratch s;  // no Mes_Text.ini: the built-in entry texts
    EntryTexts none = SlotCaptions();
    auto two = entryList(none, 2);
    // Two images give two send entries followed by two conversion entries.
    ASSERT_EQ(two.size(), 4u);
    EXPECT_EQ(two[1], "Send Image LOGO [From PCX,BMP file To ECR]");
    auto c = resolveChoice(two[1], none);  // the three send texts are equal: image 1
    ASSERT_TRUE(c);
    EXPECT_EQ(c->job, kJobSend);
    EXPECT_EQ(c->slot, 1);
    // An empty choice matches nothing, even when no texts were loaded.
    EXPECT_FALSE(resolveChoice("", none));

    s.write("Mes_Text.ini", "[Load/Save]\r\nSendImageFile=S\r\nSendImageFile1=S1\r\nSendImageFile2=S2\r\n"
                            "SaveImageFileHard=C\r\nSaveImageFileHard1=C1\r\nSaveImageFileHard2=C2\r\n");
    EntryTexts t = SlotCaptions();
    // The unnumbered texts serve a machine with one image, the numbered ones a machine with two.
    EXPECT_EQ(entryList(t, 1), (std::vector<std::string>{"S", "C"}));
    EXPECT_EQ(entryList(t, 2), (std::vector<std::string>{"S1", "S2", "C1", "C2"}));
    struct {
        const char* choice;
        int job, slot;
    } choices[] = {{"S", kJobSend, 1},    {"S1", kJobSend, 1},    {"S2", kJobSend, 2},
                   {"C", kJobConvert, 1}, {"C1", kJobConvert, 1}, {"C2", kJobConvert, 2}};
    for (auto ch : choices) {
        auto r = resolveChoice(ch.choice, t);
        ASSERT_TRUE(r) << ch.choice;
        EXPECT_EQ(r->job, ch.job) << ch.choice;
        EXPECT_EQ(r->slot, ch.slot) << ch.choice;
    }
    EXPECT_FALSE(resolveChoice("s1", t));  // exact comparison
    // The arguments are box type, slot and number of images. Types 10 and 1 belong to sending, 20
    // and 2 to conversion. The unnumbered text needs both slot 1 and a single image, so slot 2
    // gets "C2" even when the count is 1.
    EXPECT_EQ(imageBoxCaption(10, 1, 1), "S");
    EXPECT_EQ(imageBoxCaption(10, 1, 2), "S1");
    EXPECT_EQ(imageBoxCaption(1, 2, 2), "S2");
    EXPECT_EQ(imageBoxCaption(20, 1, 1), "C");
    EXPECT_EQ(imageBoxCaption(2, 2, 1), "C2");
}

TEST(LogoWorkFiles, DeleteSendWorkFilesSets)
{
    // Numbered files are deleted upwards from $01 until one is missing, so $05 after a gap stays
    // and so does $02 without a $01. After $09 comes the two-digit $10, which is why $010 is never
    // reached. The $$$ files go regardless of the count, in either case of the name.
    struct Case {
        const char* name;
        std::vector<std::string> present, survive;
    } cases[] = {
        {"$01-$03, $05 beyond the gap", {"VESTRO.$01", "VESTRO.$02", "VESTRO.$03", "VESTRO.$05"}, {"VESTRO.$05"}},
        {"$09 then $10",
         {"VESTRO.$01", "VESTRO.$02", "VESTRO.$03", "VESTRO.$04", "VESTRO.$05", "VESTRO.$06", "VESTRO.$07",
          "VESTRO.$08", "VESTRO.$09", "VESTRO.$10", "VESTRO.$11", "VESTRO.$010"},
         {"VESTRO.$010"}},
        {"MELTRIN.$$$ only", {"MELTRIN.$$$"}, {}},
        {"no $01", {"VESTRO.$02", "VESTRO.$$$", "meltrin.$$$"}, {"VESTRO.$02"}},
    };
    for (const auto& c : cases) {
        Scratch s;
        for (const auto& f : c.present)
            s.write(f, "x");
        DeleteSendWorkFiles(s.P());
        for (const auto& f : c.present) {
            bool survives = std::find(c.survive.begin(), c.survive.end(), f) != c.survive.end();
            EXPECT_EQ(plat::exists(s.P() + f), survives) << c.name << ": " << f;
        }
    }
}

TEST(LogoWorkFiles, FindNewestBmp)
{
    Scratch s;
    // Sets explicit times, because files written moments apart would not have a dependable order.
    // It works on the real path, not the Windows form.
    auto at = [&](const std::string& rel, long sec) {
        std::string p = s.env.path() + "/logo/" + rel;
        struct timespec ts[2] = {{sec, 0}, {sec, 0}};
        ::utimensat(AT_FDCWD, p.c_str(), ts, 0);
    };
    const std::string folder = s.P() + "logo\\";
    s.write("logo/c.pcx", "x");
    EXPECT_EQ(FindNewestBmp(folder), "");
    s.write("logo/a.bmp", "x");
    s.write("logo/b.BMP", "x");
    at("a.bmp", 36000);
    at("b.BMP", 39600);
    at("c.pcx", 43200);
    // The .pcx file is newer than both but does not count, and the extension may be in capitals.
    EXPECT_EQ(FindNewestBmp(folder), folder + "b.BMP");
    at("a.bmp", 39600);  // equal times: the name listed last
    EXPECT_EQ(FindNewestBmp(folder), folder + "b.BMP");
    s.write("logo/C2.bmp", "x");
    at("C2.bmp", 39600);
    // At equal times the last name wins in an order that ignores case: a, b, C2. In plain byte
    // order C2 would come first and b.BMP would still win.
    EXPECT_EQ(FindNewestBmp(folder), folder + "C2.bmp");
    EXPECT_TRUE(IsPictureFile("x.BMP"));
    // Mixed case in the extension is refused.
    EXPECT_FALSE(IsPictureFile("x.Bmp"));
}

TEST(LogoWorkFiles, MakeImageWorkTable)
{
    const std::string two = dataFile(2);
    // A size of 5760 is 90 records of 64 bytes: 60 from the first block and 30 from the second.
    // With INFODATA the first record is skipped, so the same 90 run to record 31. A size of 1000
    // is 15 records and 40 bytes of the next.
    struct Case {
        const char* name;
        bool info;
        std::int64_t size;
        std::string expected;
    } cases[] = {
        {"360 x 120, no INFODATA", false, 5760, recordsOf(two, 1, 1, 60) + recordsOf(two, 2, 1, 30)},
        {"360 x 120, INFODATA", true, 5760, recordsOf(two, 1, 2, 60) + recordsOf(two, 2, 1, 31)},
        {"DataSize 1000", false, 1000, recordsOf(two, 1, 1, 15) + recordsOf(two, 1, 16, 16).substr(0, 40)},
        {"two blocks, DataSize 12000", false, 12000, recordsOf(two, 1, 1, 60) + recordsOf(two, 2, 1, 60)},
        {"DataSize 0", false, 0, ""},
        {"DataSize above 4 MiB", false, 5 * 1024 * 1024, ""},
    };
    for (const auto& c : cases) {
        Scratch s;
        s.write("Image.cnv", two);
        MachineInfo m;
        m.InfoRecordPresent = c.info;
        m.DataSize = c.size;
        MakeImageWork(s.P(), s.P() + "Image.cnv", m);
        auto w = plat::readFile(s.P() + "Image.wrk");
        // The work file must exist even when the size is unusable; it is then empty.
        ASSERT_TRUE(w) << c.name;
        EXPECT_EQ(w->size(), c.expected.size()) << c.name;
        // Compared inside EXPECT_TRUE so that a mismatch does not print kilobytes of raw bytes.
        EXPECT_TRUE(*w == c.expected) << c.name;
    }
    // Confirms the premise of the 12000 case: two blocks hold only 7680 data bytes, so the copy
    // ends with the input.
    EXPECT_EQ(recordsOf(two, 1, 1, 60).size() + recordsOf(two, 2, 1, 60).size(), 7680u);
}

namespace {

// The windows of a job, answered from a script; the conversion window
// "converts" by writing Image.cnv as the library would.
struct FakeViews : JobViews {
    // Boxes, windows and locks share one log, so a test can check their order relative to each
    // other.
    std::vector<std::string> log;
    // Answers are used from the front; once a queue is empty, further questions are answered with
    // a cancel.
    std::deque<bool> boxAnswers, windowAnswers;
    bool showImageMsgBox(int type) override
    {
        log.push_back("box " + std::to_string(type));
        bool a = boxAnswers.empty() ? false : boxAnswers.front();
        if (!boxAnswers.empty())
            boxAnswers.pop_front();
        // The answer goes out both ways, as the return value and in the global state, so the two
        // cannot disagree.
        glyphex().Confirmed = a;
        return a;
    }
    bool showImageWindow(int type) override
    {
        // The two files are written whatever the answer is. They differ in size and letter, so a
        // test can tell which one was saved.
        log.push_back("window " + std::to_string(type));
        (void)plat::writeFileAtomic(glyphex().ProgramDir + "Image.cnv", std::string(8192, 'L'));
        (void)plat::writeFileAtomic(glyphex().ProgramDir + "Image.wrk", std::string(5760, 'W'));
        bool a = windowAnswers.empty() ? false : windowAnswers.front();
        if (!windowAnswers.empty())
            windowAnswers.pop_front();
        glyphex().Confirmed = a;
        return a;
    }
    void lockMainWindow(bool lock) override { log.push_back(lock ? "lock" : "unlock"); }
};

}  // namespace

TEST(LogoJob, ConversionJob)
{
    Scratch s;
    s.write("Mes_Text.ini", "[Common Dialog]\r\nmes2=Save the logo data file\r\nmes3=Choose a picture\r\n");
    // The placeholder file makes the OUT folder exist before the job saves into it.
    s.write("OUT/.keep", "");
    glyphex().LogoJob = kJobConvert;
    glyphex().LogoSlot = 1;
    FakeViews v;
    v.boxAnswers = {true};
    v.windowAnswers = {true};
    ui::ScriptedFileDialogs d;
    // Answers are taken in the order the dialogs open: first the picture, then the save target.
    d.answer(s.P() + "pic.bmp").answer(s.P() + "OUT\\X.fd");
    RunLogoJob(v, d);
    // A conversion does not lock the main window, unlike the send job below.
    EXPECT_EQ(v.log, (std::vector<std::string>{"box 20", "window 5"}));
    ASSERT_EQ(d.requests().size(), 2u);
    EXPECT_FALSE(d.requests()[0].save);
    EXPECT_EQ(d.requests()[0].filter, kPictureFilter);
    EXPECT_EQ(d.requests()[0].flags, 0x1000);
    EXPECT_EQ(d.requests()[0].initialDir, s.P());
    EXPECT_EQ(d.requests()[0].caption, "Choose a picture");
    EXPECT_TRUE(d.requests()[1].save);
    EXPECT_EQ(d.requests()[1].filter, kDataFileFilter);
    EXPECT_EQ(d.requests()[1].fileName, "*.fd");
    EXPECT_EQ(d.requests()[1].flags, 2);
    EXPECT_EQ(d.requests()[1].caption, "Save the logo data file");
    // 8192 times 'L' shows that the saved file is Image.cnv and not the work file.
    EXPECT_EQ(*plat::readFile(s.P() + "OUT\\X.fd"), std::string(8192, 'L'));
    // A conversion removes both working files once the result is saved; a send in MT mode keeps
    // them.
    EXPECT_FALSE(plat::exists(s.P() + "Image.cnv"));
    EXPECT_FALSE(plat::exists(s.P() + "Image.wrk"));
}

TEST(LogoJob, CancelledSteps)
{
    {  // Cancel at box 20: notice box 2, nothing shown or written.
        Scratch s;
        glyphex().LogoJob = kJobConvert;
        FakeViews v;
        // The first answer refuses the question, the second closes the notice that follows.
        v.boxAnswers = {false, true};
        ui::ScriptedFileDialogs d;
        RunLogoJob(v, d);
        EXPECT_EQ(v.log, (std::vector<std::string>{"box 20", "box 2"}));
        EXPECT_TRUE(d.requests().empty());
    }
    {  // A cancelled save dialog: no file.
        Scratch s;
        glyphex().LogoJob = kJobConvert;
        FakeViews v;
        v.boxAnswers = {true};
        v.windowAnswers = {true};
        ui::ScriptedFileDialogs d;
        // An empty path stands for a cancelled dialog.
        d.answer(s.P() + "pic.bmp").answer("");
        RunLogoJob(v, d);
        EXPECT_EQ(d.requests().size(), 2u);
        EXPECT_EQ(plat::findFiles(s.P() + "*.fd")->size(), 0u);
    }
    {  // Send refused at box 10: notice 1, no dialog, no lock.
        Scratch s;
        glyphex().LogoJob = kJobSend;
        glyphex().LogoSlot = 1;
        FakeViews v;
        v.boxAnswers = {false, true};
        ui::ScriptedFileDialogs d;
        RunLogoJob(v, d);
        EXPECT_EQ(v.log, (std::vector<std::string>{"box 10", "box 1"}));
    }
}

TEST(LogoJob, HandOverInMtMode)
{
    Scratch s;
    s.write("glyphex.ini", "[RESULT]\r\nmeltrin=false\r\n");
    // A leftover of an earlier send, which must be gone after this one.
    s.write("VESTRO.$01", "x");
    glyphex().ModeWord = "ChildSendUncndMT";
    glyphex().LogoJob = kJobSend;
    glyphex().LogoSlot = 1;
    FakeViews v;
    v.boxAnswers = {true};
    v.windowAnswers = {true};
    ui::ScriptedFileDialogs d;
    d.answer(s.P() + "logo\\shoplogo.bmp");
    RunLogoJob(v, d);
    EXPECT_EQ(d.requests().at(0).initialDir, s.P() + "logo");
    // The lock spans only the conversion window and is released before the job ends.
    EXPECT_EQ(v.log, (std::vector<std::string>{"box 10", "lock", "window 4", "unlock"}));
    // The hand-over is signalled through the ini file: the value written as false above must now
    // read true.
    EXPECT_EQ(plat::profileString("RESULT", "meltrin", "", 150, s.P() + "glyphex.ini"), "true");
    EXPECT_FALSE(plat::exists(s.P() + "VESTRO.$$$"));
    EXPECT_FALSE(plat::exists(s.P() + "VESTRO.$01"));
    EXPECT_TRUE(plat::exists(s.P() + "Image.cnv"));
    EXPECT_TRUE(plat::exists(s.P() + "Image.wrk"));
    // Still busy after the hand-over, in contrast to the failed start in the next test.
    EXPECT_TRUE(glyphex().SendBusy);
}

TEST(LogoJob, VestroMissingShowsTheBoxAndFreesCancel)
{
    Scratch s;
    glyphex().LogoJob = kJobSend;
    glyphex().LogoSlot = 1;
    FakeViews v;
    v.boxAnswers = {true};
    v.windowAnswers = {true};
    ui::ScriptedFileDialogs d;
    d.answer(s.P() + "pic.bmp");
    // Installed before the job runs, because the error box appears during RunLogoJob and needs its
    // answer ready.
    ui::ScriptedMessageBoxes boxes;
    boxes.answer(ui::vbOK);
    RunLogoJob(v, d);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Shell regist NG!");
    EXPECT_EQ(boxes.boxes()[0].caption, "Can't start Exe");
    EXPECT_EQ(boxes.boxes()[0].style, 17);
    // A failed start must clear the flag, otherwise the program would go on as if a send were
    // under way.
    EXPECT_FALSE(glyphex().SendBusy);
    EXPECT_FALSE(plat::exists(s.P() + "VESTRO.$$$"));
}

namespace {

// The installation's files by name, each with its size and a hash of its
// bytes; the scratch's own settings and runtime folders are not part of it.
std::map<std::string, std::string> treeOf(const std::string& root)
{
    std::map<std::string, std::string> t;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        // The first two checks compare prefixes of the relative path, so they cover the folders
        // and their contents, and also any other name that begins the same way.
        const std::string rel = std::filesystem::relative(e.path(), root).string();
        if (rel.rfind("run", 0) == 0 || rel.rfind("windows", 0) == 0 || rel == "platform.ini")
            continue;
        // Folders enter the map with a fixed text, so a stray empty folder also changes the
        // result.
        const std::string bytes = e.is_directory() ? "/" : plat::testing::readAll(e.path().string());
        t[rel] = std::to_string(bytes.size()) + " " + std::to_string(std::hash<std::string>{}(bytes));
    }
    return t;
}

}  // namespace

// The texts of an enciphered set are read without a plain file ever standing
// in the installation folder: a start killed at any of its steps leaves the
// folder as kavora left it, and the next start shows the shipped texts.
TEST(LogoTexts, KilledTextReadLeavesTheInstallationAsItWas)
{
    Scratch s;
    const std::string install = std::getenv("KV_INSTALL_DIR");
    namespace fs = std::filesystem;
    for (const char* f : {"libscramble.so", "scramble.key", "scramble.ini"})
        fs::copy_file(install + "/" + f, s.env.path() + "/" + f);
    fs::copy(install + "/INI", s.env.path() + "/INI", fs::copy_options::recursive);
    // Taken after the copies, so it describes the complete installation before any text is read.
    const auto before = treeOf(s.env.path());

    bool finished = false;
    int kills = 0;
    // Each pass is killed one file step later than the last, until a run finishes before its step
    // is reached. Nothing is cleaned up between passes, so each start also has to cope with what
    // the killed ones left. The bound of 50 stops a run that never finishes.
    for (int step = 1; !finished && step < 50; ++step) {
        const auto end = plat::testing::runKilledAtFileStep(
            step, [] { return LoadTexts() && GetMesText("Load/Save", "SendImageFile") != "NULL"; });
        ASSERT_NE(end, plat::testing::StepEnd::Failed) << "step " << step;
        if (end == plat::testing::StepEnd::Killed)
            ++kills;
        else
            finished = true;
        // Checked after the finished run as well as after each kill.
        ASSERT_EQ(treeOf(s.env.path()), before) << "step " << step;
    }
    EXPECT_TRUE(finished);
    // Guards against an empty success: without real kills the comparisons above would prove
    // nothing.
    EXPECT_GE(kills, 3);

    // The next start: the shipped texts, and nothing of the killed starts
    // left in the runtime folder.
    ASSERT_TRUE(LoadTexts());
    EXPECT_EQ(GetMesText("Load/Save", "SendImageFile"), "Send a logo picture to the register");
    EXPECT_EQ(treeOf(s.env.path()), before);
    auto runtime = plat::userRuntimeDir();
    ASSERT_TRUE(runtime.has_value());
    // The runtime folder is left out of treeOf, so leftovers there need this separate search.
    for (const auto& e : fs::directory_iterator(*runtime))
        EXPECT_EQ(e.path().filename().string().find("glyphex-texts"), std::string::npos) << e.path();
}
