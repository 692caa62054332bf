// Stack report blocks and the Mode "File" form.
#include "card_fixture.h"

using namespace kavora;

namespace {

class Stack : public CardFixture {
protected:
    // The card has one field, kept in stk.lnk as fixed-length records, and block=2 picks the
    // second record. Range type 07 gets 03,3,3, which makes its From and To three characters wide.
    // Code 01 has no such entry and takes just its two characters in the block.
    void blockCard(std::string_view fileBytes)
    {
        write("Ctrldata1.ini", "[Stack_Report]\nnum=1\nkey1=Item,stk,1,0,P,2,0,99\nblock=2\n"
                               "[Stack_Range Type]\n07=03,3,3\n");
        writeRaw("stk.lnk", fileBytes);
        openDefs("Stack_Report", "Stack_Report 1");
    }
    // Column 1 carries the row number and doubles as the end mark: the list stops at the row with
    // "NULL" there. Because this overwrites an old mark, a test has to set "NULL" again in the row
    // after its last item.
    void item(int row, const char* code, const char* from, const char* to)
    {
        auto& t = cardData().RecordData;
        t.set(1, row, std::to_string(row));
        t.set(2, row, code);
        t.set(3, row, from);
        t.set(4, row, to);
    }
};

const std::string kEmpty20 = "FFFFFFFFFFFFFFFFFF\r\n";

TEST_F(Stack, BlockWrittenInPlaceAndReadBack)
{
    const std::string other = "0102FFFFFFFFFFFFFFFF\r\n";
    // The neighbours hold other bytes than the empty middle record, so a write at a wrong offset
    // or of a wrong length would show.
    blockCard(other.substr(0, 18) + "\r\n" + kEmpty20 + other.substr(0, 18) + "\r\n");
    ASSERT_TRUE(LoadStackReport(cardData()));
    EXPECT_EQ(cardData().StackRecordLength, 20);
    EXPECT_EQ(cell(1, 1), "NULL");
    item(1, "01", "000000", "000000");
    item(2, "07", "5", "120");
    cardData().RecordData.set(1, 3, "NULL");
    EXPECT_TRUE(StackBlockHasRoom(cardData()) == false);  // 12 + 32 >= 20
    SaveStackReport(cardData());
    // The middle record is 01, then F3 07 005 120 (F and the width, the code, both limits padded
    // to three). That makes 12 characters, and F fills up the 18 before CR LF.
    EXPECT_EQ(read("stk.lnk"), other.substr(0, 18) + "\r\n" + "01F307005120FFFFFF\r\n" + other.substr(0, 18) + "\r\n");

    ASSERT_TRUE(LoadStackReport(cardData()));
    EXPECT_EQ(cell(2, 1), "01");
    // The block stores nothing but the code for 01, so its limits come back as zeros.
    EXPECT_EQ(cell(3, 1), "000000");
    EXPECT_EQ(cell(2, 2), "07");
    EXPECT_EQ(cell(3, 2), "000005");
    EXPECT_EQ(cell(4, 2), "000120");
    EXPECT_EQ(cell(1, 3), "NULL");
    EXPECT_EQ(cardData().LoadedRecordCount, 2);
}

TEST_F(Stack, OverflowIsRefusedAndTheFileKept)
{
    const std::string file = kEmpty20 + kEmpty20;
    blockCard(file);
    ASSERT_TRUE(LoadStackReport(cardData()));
    item(1, "07", "5", "120");  // 10 characters
    item(2, "01", "0", "0");
    item(3, "02", "0", "0");
    item(4, "03", "0", "0");  // 16: fits with no filler
    cardData().RecordData.set(1, 5, "NULL");
    SaveStackReport(cardData());
    // Record 2 starts at offset (2 - 1) * 20 = 20. The four rows take 10 + 2 + 2 + 2 = 16
    // characters.
    EXPECT_EQ(read("stk.lnk").substr(20, 20), "F307005120010203FF\r\n");
    item(5, "04", "0", "0");  // 18 > 16
    cardData().RecordData.set(1, 6, "NULL");
    const std::string before = read("stk.lnk");
    boxes.answer(ui::vbOK);
    SaveStackReport(cardData());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "BIG");
    EXPECT_EQ(boxes.boxes()[0].caption, "SAVE");
    EXPECT_EQ(cardData().SaveState, 1);
    EXPECT_EQ(read("stk.lnk"), before);
}

TEST_F(Stack, RoomNeedsThirtyTwoSpare)
{
    blockCard(std::string(62, 'F') + "\r\n");
    ASSERT_TRUE(LoadStackReport(cardData()));
    EXPECT_EQ(cardData().StackRecordLength, 64);
    for (int r = 1; r <= 15; ++r)
        item(r, "01", "0", "0");
    cardData().RecordData.set(1, 16, "NULL");
    EXPECT_TRUE(StackBlockHasRoom(cardData()));  // 30 + 32 < 64
    item(16, "01", "0", "0");
    cardData().RecordData.set(1, 17, "NULL");
    EXPECT_FALSE(StackBlockHasRoom(cardData()));  // 32 + 32 >= 64
}

TEST_F(Stack, CorruptWidthStopsTheBlock)
{
    // After 01 the reader meets F and then X where the width digit belongs. It keeps the row
    // already read and ends the list there, and the load still succeeds.
    blockCard(kEmpty20 + "01FX07005120FFFFFF\r\n");
    ASSERT_TRUE(LoadStackReport(cardData()));
    EXPECT_EQ(cell(2, 1), "01");
    EXPECT_EQ(cell(1, 2), "NULL");
}

TEST_F(Stack, MissingBlockFileIsNotCreated)
{
    blockCard(kEmpty20 + kEmpty20);
    ASSERT_TRUE(LoadStackReport(cardData()));
    // Deleting the file after the load means that it is the save that finds nothing to write into.
    ASSERT_TRUE(plat::deleteFile(winPath("stk.lnk")));
    boxes.answer(ui::vbOK);
    SaveStackReport(cardData());
    EXPECT_EQ(boxes.boxes().at(0).text, "WRITE");
    EXPECT_EQ(cardData().SaveState, 1);
    EXPECT_FALSE(plat::exists(winPath("flstk01.lnk")));
}

TEST_F(Stack, FileModeWritesFiveFieldLinesOrTheEmptyLine)
{
    write("Ctrldata1.ini", "[SR]\nMode=File\nnum=5\nkey1=No,sr,1,0,P,2,0,99\nkey2=Code,sr,2,0,P,2,0,99\n"
                           "key3=Key,sr,3,0,P,2,0,99\nkey4=From,sr,4,0,P,6,0,999999\nkey5=To,sr,5,0,P,6,0,999999\n"
                           "[Stack_Range Type]\n07=02,4,2\n");
    writeRaw("sr.lnk", "NULL,FF,FF,FFFFFF,FFFFFF\r\n");
    openDefs("SR", "Stack_Report F");
    ASSERT_TRUE(LoadCardData(cardData()));
    ASSERT_TRUE(LoadStackReport(cardData()));
    EXPECT_EQ(cardData().MaxRecordCount, 70);
    EXPECT_TRUE(StackBlockHasRoom(cardData()));
    SaveStackReport(cardData());
    EXPECT_EQ(read("sr.lnk"), "NULL,FF,FF,FFFFFF,FFFFFF\r\n");
    auto& t = cardData().RecordData;
    t.set(1, 1, "x");
    t.set(3, 1, "07");
    t.set(4, 1, "12345F");
    t.set(5, 1, "F0F099");
    t.set(1, 2, "NULL");
    SaveStackReport(cardData());
    // The row number x becomes 01, and the code 02 comes from the entry 02,4,2 of type 07. From
    // keeps its last four characters, 345F, with F turned into 0 and zeros added on the right:
    // 345000. To keeps its last two, 99, which gives 990000.
    EXPECT_EQ(read("sr.lnk"), "01,02,07,345000,990000\r\n");
}

}  // namespace
