// The PLU text size layouts over a KAVORA.INI: what the dialog lays out for
// a SIZE/SELECT pair, and the file's bytes after OK.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include <string>
#include <vector>

#include "home/plusize.h"
#include "plat/ini.h"
#include "plat/testing.h"

namespace {

// Each test gets its own scratch folder with one KAVORA.INI. put() writes it and returns the path
// the dialog code takes, while bytes() reads it back from disk.
class PluSize : public ::testing::Test {
protected:
    void SetUp() override { plat::ini::clearCache(); }
    // May be called repeatedly in one test, each call replacing the file. The cache is cleared
    // after the write, or the next read could still answer from the previous case's text.
    std::string put(const std::string& bytes)
    {
        native_ = env.write("kavora.ini", bytes);
        plat::ini::clearCache();
        return env.winPath() + "\\KAVORA.INI";
    }
    // Reads the file itself rather than asking the ini layer, so order, comments and line ends are
    // compared as well.
    std::string bytes() const { return plat::testing::readAll(native_); }
    plat::testing::ScopedEnv env;
    std::string native_;
};

// An entry may be empty, as after the last comma of "12,16,", and a comma inside quotes does not
// split. SELECT counts from 0; a value outside the list, a word or a missing key selects 0, and
// "2abc" is read as 2.
TEST_F(PluSize, LayoutFromSizeAndSelect)
{
    struct Case {
        const char* file3;
        std::vector<std::string> entries;
        int selected;
        // The tops start at 240 and stand 295 apart. Without entries there is still one.
        std::vector<int> tops;
    } cases[] = {
        {"SIZE=16,24,32\r\nSELECT=1\r\n", {"16", "24", "32"}, 1, {240, 535, 830}},
        {"SIZE=16,24,32\r\nSELECT=7\r\n", {"16", "24", "32"}, 0, {240, 535, 830}},
        {"SIZE=16,24,32\r\nSELECT=x\r\n", {"16", "24", "32"}, 0, {240, 535, 830}},
        {"SIZE=16,24,32\r\nSELECT=-1\r\n", {"16", "24", "32"}, 0, {240, 535, 830}},
        {"SIZE=16,24,32\r\nSELECT=1.5\r\n", {"16", "24", "32"}, 2, {240, 535, 830}},  // halves to even
        {"SIZE=16,24,32\r\nSELECT=0.5\r\n", {"16", "24", "32"}, 0, {240, 535, 830}},
        {"SIZE=16,24,32\r\nSELECT=2abc\r\n", {"16", "24", "32"}, 2, {240, 535, 830}},
        {"SIZE=16,24,32\r\n", {"16", "24", "32"}, 0, {240, 535, 830}},
        {"SIZE=12,16,\r\nSELECT=2\r\n", {"12", "16", ""}, 2, {240, 535, 830}},
        {"SIZE=\"12,16\",8\r\n", {"\"12,16\"", "8"}, 0, {240, 535}},
        {"SIZE=12\r\nSELECT=0\r\n", {"12"}, 0, {240}},
        {"SELECT=1\r\n", {}, 0, {240}},  // no layout: the designed button alone
        {"SIZE=NULL\r\n", {}, 0, {240}},
    };
    for (const Case& c : cases) {
        const std::string f = put(std::string("[FILE3 INFO]\r\n") + c.file3);
        const home::PluSizeLayout l = home::BuildSizeButtons(f);
        EXPECT_EQ(l.SizeEntries, c.entries) << c.file3;
        EXPECT_EQ(l.Selected, c.selected) << c.file3;
        std::vector<int> tops(l.ButtonTops.begin(), l.ButtonTops.end());
        EXPECT_EQ(tops, c.tops) << c.file3;
        // Counts buttons, not entries, so an empty layout still has the height of one button:
        // frame 240 + 295 = 535, buttons at 40 + 535 + 40 = 615, window 615 + 375 + 445 = 1435.
        const int k = int(c.tops.size());
        EXPECT_EQ(l.FrameTop, 40);
        EXPECT_EQ(l.FrameHeight, 240 + 295 * k) << c.file3;
        EXPECT_EQ(l.ButtonsTop, 40 + 240 + 295 * k + 40) << c.file3;
        EXPECT_EQ(l.OuterHeight, l.ButtonsTop + 375 + 445) << c.file3;
    }
    // The designed example: frame 1125, buttons 1205, window 2025.
    const auto l = home::BuildSizeButtons(put("[FILE3 INFO]\r\nSIZE=16,24,32\r\nSELECT=1\r\n"));
    EXPECT_EQ(l.FrameHeight, 1125);
    EXPECT_EQ(l.ButtonsTop, 1205);
    EXPECT_EQ(l.OuterHeight, 2025);
}

// The part of the file in front of [FILE3 INFO], with old values under the keys that OK may
// replace and others that must stay. A case that copies nothing expects it back unchanged.
const std::string kHead =
    "; layouts\r\n[FILE INFO]\r\nNUM=2\r\nI1=old,0,0,12,\r\nI2=x\r\n"
    "[FILE2 INFO]\r\nold=1,12,12,\r\nI1-1=old,0,0,12,\r\nI1-2=old2\r\nI1-3=keep\r\npludata=1,12,12,\r\n";

// For ITEM=1 and the name 16, I16-1 goes to I1 in [FILE INFO] and to I1-1 in [FILE2 INFO], and
// I16-2 goes to I1-2. Copying ends at the first missing number, so I16-4 is left out when there is
// no I16-3. I16-SIZE goes to the key that FILE names. A key that is not there yet is added at the
// end of its section, as I2-1 is in the last case.
TEST_F(PluSize, OkCopiesTheLayoutInOneCommit)
{
    struct Case {
        const char* what;
        std::string file3;
        int index;
        // The text of the chosen size as the dialog lists it, quotes included. It is empty when no
        // layout is offered.
        std::optional<std::string> name;
        std::string expectedHead;  // the file before [FILE3 INFO] after OK
        std::string expectedSelect;
    } cases[] = {
        {"entries 1, 2 and 4: only 1 and 2 copied; the third keeps its old value",
         "SIZE=12,16\r\nSELECT=0\r\nFILE=pludata\r\nITEM=1\r\nI16-1=pludata,0,0,16,\r\nI16-2=p2\r\nI16-4=p4\r\n"
         "I16-SIZE=1,16,16,\r\n",
         1, "16",
         "; layouts\r\n[FILE INFO]\r\nNUM=2\r\nI1=pludata,0,0,16,\r\nI2=x\r\n"
         "[FILE2 INFO]\r\nold=1,12,12,\r\nI1-1=pludata,0,0,16,\r\nI1-2=p2\r\nI1-3=keep\r\npludata=1,16,16,\r\n",
         "1"},
        {"no FILE: no size key written, nothing else of [FILE2 INFO] changes",
         "SIZE=12,16\r\nITEM=1\r\nI16-1=n1\r\nI16-SIZE=1,16,16,\r\n", 1, "16",
         "; layouts\r\n[FILE INFO]\r\nNUM=2\r\nI1=n1\r\nI2=x\r\n"
         "[FILE2 INFO]\r\nold=1,12,12,\r\nI1-1=n1\r\nI1-2=old2\r\nI1-3=keep\r\npludata=1,12,12,\r\n",
         "1"},
        {"no I<name>-1 and no I<name>-SIZE: SELECT alone", "SIZE=12,16\r\nFILE=pludata\r\nITEM=1\r\nI16-2=n2\r\n", 1,
         "16", kHead, "1"},
        {"no layout offered: SELECT=0 alone", "FILE=pludata\r\nITEM=1\r\nI-1=n\r\n", 0, std::nullopt, kHead, "0"},
        {"quoted name: keys built by plain concatenation",
         "SIZE=\"12,16\",8\r\nFILE=pludata\r\nITEM=2\r\nI\"12,16\"-1=q\r\n", 0, "\"12,16\"",
         "; layouts\r\n[FILE INFO]\r\nNUM=2\r\nI1=old,0,0,12,\r\nI2=q\r\n"
         "[FILE2 INFO]\r\nold=1,12,12,\r\nI1-1=old,0,0,12,\r\nI1-2=old2\r\nI1-3=keep\r\npludata=1,12,12,\r\nI2-1=q\r\n",
         "0"},
    };
    for (const Case& c : cases) {
        const std::string f = put(kHead + "[FILE3 INFO]\r\n" + c.file3);
        ASSERT_TRUE(home::StorePluTextSize(f, c.index, c.name)) << c.what;
        std::string file3 = c.file3;
        // Works out the expected section: an existing SELECT is changed in its place, a missing
        // one comes last. Appending to the string is enough because [FILE3 INFO] is the last
        // section of the file.
        const auto at = file3.find("SELECT=");
        if (at != std::string::npos)
            file3.replace(at, file3.find("\r\n", at) - at, "SELECT=" + c.expectedSelect);
        else
            file3 += "SELECT=" + c.expectedSelect + "\r\n";
        // Compares the whole file, so a lost comment or a changed neighbour key fails the case
        // too.
        EXPECT_EQ(bytes(), c.expectedHead + "[FILE3 INFO]\r\n" + file3) << c.what;
    }
}

// I16-1 is present, so a store that went through would change I1, I1-1 and SELECT. The bytes would
// then show even a half-finished write.
TEST_F(PluSize, UnwritableFileStaysWhole)
{
    const std::string f = put(kHead + "[FILE3 INFO]\r\nSIZE=16\r\nFILE=pludata\r\nITEM=1\r\nI16-1=n\r\n");
    const std::string before = bytes();
    ::chmod(native_.c_str(), 0444);
    EXPECT_FALSE(home::StorePluTextSize(f, 0, "16"));
    EXPECT_EQ(bytes(), before);
    ::chmod(native_.c_str(), 0644);
}

}  // namespace
