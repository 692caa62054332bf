// LINKING.INI list links, companion records, FDS.lnk counts and the line
// count of a received data file.
#include "card_fixture.h"
#include "internal.h"
#include "kavora/linking.h"
#include "kv/text.h"

#include <fstream>

using namespace kavora;

namespace {

// Runs the link code against small files on disk: companion records put in and taken out by key,
// the room check, the counts in FDS.lnk and the list tied to another field. Each FDS.lnk record is
// built from the five fields that vary; the fixture writes three of them beside the INI files, and
// the tests change a file or DataOrigin and look at the outcome. The last tests count lines, in
// text fed in pieces and in a file that changes.
std::string fdsRecord(const char* f1, const char* f5, const char* f8, const char* f9, const char* f11)
{
    return std::string(f1) + ",00,00,00," + f5 + ",0064,0000," + f8 + "," + f9 + ",0000," + f11 +
           ",0000,00,00,0000,0000,0000\r\n";
}

class Linking : public CardFixture {
protected:
    Linking()
    {
        // CheckData and ChengeData are key numbers in Ctrldata1.ini, here Price and Mode; 2=1
        // sends the second list entry to the first.
        write("LINKING.INI", "[PLU]\nDataType=1\nCheckData=2\nChengeData=3\n2=1\n"
                             "[grp]\nDataType=3\nFileNum=1\nFile1=0012\nFile1RecNum=2\nFile1Rec1=A\nFile1Rec2=B\n");
        write("Ctrldata1.ini", "[PLU]\nnum=3\nkey1=Code,pludata,1,0,P,4,0,9999\nkey2=Price,pludata,2,0,PC,6,0,9\n"
                               "key3=Mode,pludata,3,0,B,1,0,1\n");
        openDefs("PLU", "PLU Item");
        // Field 9 of record 0012 names 0011, which ties its count to that of 0011.
        writeRaw("FDS.lnk", fdsRecord("0011", "02", "0064", "0000", "0003") +
                                fdsRecord("0012", "02", "0064", "0011", "0004") +
                                fdsRecord("0013", "02", "0064", "0000", "0005"));
    }
};

TEST_F(Linking, FdsRecordsAreSeventyFourBytes)
{
    // 42 bytes, the 4 of field 11 and 28 more with the CR LF; the offsets used on FDS.lnk below
    // rest on this.
    EXPECT_EQ(fdsRecord("0011", "02", "0064", "0000", "0003").size(), 74u);
}

TEST_F(Linking, CompanionRecordsGoInOrderAndAway)
{
    writeRaw("0012.lnk", "10,x\r\n20,y\r\n30,z\r\n");
    cardData().LinkSection = "grp";
    std::int32_t limit = 0, count = 0;
    ReadLinkDataType(cardData(), "grp", limit, count);
    EXPECT_TRUE(cardData().LinkDeleteMode);
    ASSERT_TRUE(RewriteLinkedFiles(cardData(), 25));
    // Key 25 goes in by its number, between 20 and 30; as text, 0025 would come before 10. A stays
    // ahead of B.
    EXPECT_EQ(read("0012.lnk"), "10,x\r\n20,y\r\n0025,A\r\n0025,B\r\n30,z\r\n");
    ASSERT_TRUE(DeleteLinkedRecords(cardData(), 25));
    EXPECT_EQ(read("0012.lnk"), "10,x\r\n20,y\r\n30,z\r\n");
}

TEST_F(Linking, RoomCheckAgainstTheCapacity)
{
    cardData().LinkSection = "grp";
    std::string lines;
    // 98 lines and the two records of grp make 100, the hex 0064 that FDS.lnk allows; one line
    // more makes 101 and is refused.
    for (int i = 0; i < 98; ++i)
        lines += "01,x\r\n";
    writeRaw("0012.lnk", lines);
    EXPECT_TRUE(CollectLinkedFiles(cardData()));
    writeRaw("0012.lnk", lines + "01,x\r\n");
    EXPECT_FALSE(CollectLinkedFiles(cardData()));
    // DataOrigin 3 lets the same 101 pass.
    globals().DataOrigin = 3;
    EXPECT_TRUE(CollectLinkedFiles(cardData()));
}

TEST_F(Linking, RecordCountRewritesOnlyFieldEleven)
{
    const std::string before = read("FDS.lnk");
    UpdateRecordInFile("11", 500);
    const std::string after = read("FDS.lnk");
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::size_t rec = i / 74, at = i % 74;
        // File 11 is found in field 1 of the first record and in field 9 of the second, so both
        // take the count; the third must not change.
        const bool counted = (rec == 0 || rec == 1) && at >= 42 && at < 46;
        if (!counted) {
            EXPECT_EQ(after[i], before[i]) << i;
        }
    }
    // 500 is hex 01F4; four digits keep the record at 74 bytes.
    EXPECT_EQ(after.substr(42, 4), "01F4");
    EXPECT_EQ(after.substr(74 + 42, 4), "01F4");
    std::int32_t limit = 0, count = 0;
    ReadLinkDataType(cardData(), "13", limit, count);
    EXPECT_EQ(limit, 100);
    EXPECT_EQ(count, 5);

    globals().DataOrigin = 3;
    UpdateRecordInFile("13", 1);
    EXPECT_EQ(read("FDS.lnk"), after);
}

TEST_F(Linking, MissingFdsIsNotCreated)
{
    ASSERT_TRUE(plat::deleteFile(winPath("FDS.lnk")));
    UpdateRecordInFile("11", 1);
    // Starting at 7 shows that the limit is set to 0 and not just left alone.
    std::int32_t limit = 7, count = 7;
    ReadLinkDataType(cardData(), "11", limit, count);
    EXPECT_EQ(limit, 0);
    EXPECT_FALSE(plat::exists(winPath("FDS.lnk")));
}

TEST_F(Linking, ListLinkMovesTheChangedList)
{
    struct Control : LinkControl {
        std::string t;
        std::int32_t index = 0;
        std::string tag() const override { return t; }
        std::int32_t listIndex() const override { return index; }
        void setListIndex(std::int32_t i) override { index = i; }
    };
    struct Form : LinkForm {
        std::vector<Control*> controls;
        std::int32_t controlCount() const override { return std::int32_t(controls.size()); }
        LinkControl* control(std::int32_t i) override { return controls[std::size_t(i)]; }
    };
    Control zero{}, price{}, mode{}, code{};
    zero.t = "Price";  // index 0 is never looked at
    price.t = "Price";
    mode.t = "Mode";
    code.t = "Code";
    mode.index = 1;
    Form form;
    form.controls = {&zero, &code, &price, &mode};
    CheckLinkDataType(cardData(), "PLU", form, price);
    // List indexes start at 0 and the INI entries at 1: index 1 looks up key 2, finds 1 and
    // becomes index 0.
    EXPECT_EQ(mode.index, 0);
    mode.index = 2;  // no key "3": left alone
    CheckLinkDataType(cardData(), "PLU", form, price);
    EXPECT_EQ(mode.index, 2);
    mode.index = 1;
    CheckLinkDataType(cardData(), "PLU", form, code);  // another box
    EXPECT_EQ(mode.index, 1);
}

}  // namespace

namespace {

// The count agrees with kv::splitLines for every line end, fed whole, a byte
// at a time (a CR LF split between two pieces) and in uneven pieces.
TEST(LineCount, AgreesWithTheLineSplit)
{
    const std::string texts[] = {"",     "a\r\nb\r\n", "a\nb\n",          "a\rb\r",     "a\r\nb", "a",
                                 "\r\n", "\n\n\r\r",   "a\r\rb\n\r\n\rc", "a\r\n\nb\r", "\r",     "x\r\n\r\n"};
    for (const std::string& t : texts) {
        // The expected count comes from kv::splitLines, so both must treat an unfinished last line
        // alike.
        const auto want = std::int64_t(kv::splitLines(t).size());
        detail::LineCounter whole, bytes, uneven;
        whole.feed(t);
        for (char ch : t)
            bytes.feed(std::string_view(&ch, 1));
        // Pieces of 1, 2, 3 and more bytes; substr cuts the last one off at the end of the text.
        for (std::size_t at = 0, n = 1; at < t.size(); at += n, ++n)
            uneven.feed(std::string_view(t).substr(at, n));
        EXPECT_EQ(whole.count(), want) << testing::PrintToString(t);
        EXPECT_EQ(bytes.count(), want) << testing::PrintToString(t);
        EXPECT_EQ(uneven.count(), want) << testing::PrintToString(t);
    }
}

// A file's count follows every change of it: a rewrite of ours and a change
// made behind our back; a file that cannot be read counts 0.
TEST_F(Linking, DataFileCountFollowsChanges)
{
    writeRaw("pludata.lnk", "1\r\n2\r\n3\r\n");
    const std::string path = winPath("pludata.lnk");
    EXPECT_EQ(detail::dataFileLineCount(path), 3);
    EXPECT_EQ(detail::dataFileLineCount(path), 3);
    ASSERT_TRUE(plat::writeFileAtomic(path, "1\r\n2\r\n"));
    EXPECT_EQ(detail::dataFileLineCount(path), 2);
    {
        // Appended with a plain stream; the final 4 has no line end and still counts, giving 4
        // lines.
        std::ofstream out(env.path() + "/pludata.lnk", std::ios::binary | std::ios::app);
        out << "3\r\n4";
    }
    EXPECT_EQ(detail::dataFileLineCount(path), 4);
    EXPECT_EQ(detail::dataFileLineCount(winPath("none.lnk")), 0);
}

}  // namespace
