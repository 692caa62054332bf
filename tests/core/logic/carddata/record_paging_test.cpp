// Blocks and pages, the code search and the paged writers.
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "paging_fixture.h"
#include "plat/posfile.h"

using namespace kavora;

namespace {

// Checks how a record number maps to blocks and pages, how a code is searched for, and what
// storing a loaded window does to pludata.lnk. The tests write the file and its definitions and
// then call LoadRecords, which has to come before the search, the paging and the store, as these
// work from what it leaves in the card. The search covers the whole file, not just the loaded
// window.
TEST_F(Paging, BlocksAndPages)
{
    struct Case {
        int record, slot, block;
    };
    // Blocks hold 10000 records and both numbers start at 1: 10001 is one past a full block, so
    // slot 1 of block 2.
    for (Case k : {Case{1, 1, 1}, Case{10000, 10000, 1}, Case{10001, 1, 2}, Case{50000, 10000, 5}}) {
        std::int32_t s = 0, b = 0;
        RecordToPageRow(k.record, s, b);
        EXPECT_EQ(s, k.slot) << k.record;
        EXPECT_EQ(b, k.block) << k.record;
    }
    pluFile(250);
    ASSERT_TRUE(LoadRecords(cardData(), 0, 1, 100));
    cardData().PluPageNo = 2;
    GotoPluPage(cardData());
    // Pages hold 200 records, so page 2 starts at 201 and is cut off at the last record, 250.
    EXPECT_EQ(cardData().PluPageFirst, 201);
    EXPECT_EQ(cardData().PluPageLast, 250);
    EXPECT_EQ(cardData().PluPageToCode, "0250");
}

TEST_F(Paging, SearchModes)
{
    pluFile(3, 10);
    ASSERT_TRUE(LoadRecords(cardData(), 0, 1, 100));
    struct Case {
        const char* code;
        int mode;
        int result;
        int record;
        const char* out;
    };
    // Mode 0 wants the exact code, 1 takes the next and -1 the previous. Past the ends, 0005 with
    // -1 settles for the first record and 0040 with 1 for the last, while 0040 with -1 fails.
    for (Case k : {Case{"0020", 0, 0, 2, "0020"}, Case{"0025", 0, -1, 0, "0025"}, Case{"0025", 1, 0, 3, "0030"},
                   Case{"0025", -1, 0, 2, "0020"}, Case{"0005", -1, 0, 1, "0010"}, Case{"0040", 1, 0, 3, "0030"},
                   Case{"0040", -1, -1, 0, "0040"}}) {
        std::string code = k.code;
        std::int32_t record = 0;
        EXPECT_EQ(FindPluRecord(cardData(), code, k.mode, record), k.result) << k.code << " " << k.mode;
        EXPECT_EQ(record, k.record) << k.code << " " << k.mode;
        EXPECT_EQ(code, k.out) << k.code << " " << k.mode;
    }
}

TEST_F(Paging, PreviousCodeAcrossABlockEdge)
{
    // records 10000 and 10001 hold codes 0100 and 0102
    write("Ctrldata1.ini", "[PLU]\nReadWrite=4\nnum=1\nkey1=Code,pludata,1,0,P,4,1,9999\n");
    std::string bytes;
    for (int i = 1; i <= 10001; ++i)
        bytes += i < 10000 ? "0001\r\n" : (i == 10000 ? "0100\r\n" : "0102\r\n");
    writeRaw("pludata.lnk", bytes);
    openDefs("PLU", "PLU Item");
    ASSERT_TRUE(LoadRecords(cardData(), 0, 1, 1));
    std::string code = "0101";
    std::int32_t record = 0;
    // Record 10000 is the last slot of block 1, so the step back from 10001 changes blocks.
    ASSERT_EQ(FindPluRecord(cardData(), code, -1, record), 0);
    EXPECT_EQ(record, 10000);
    EXPECT_EQ(code, "0100");
}

TEST_F(Paging, WriterPutsTheWindowBackInPlace)
{
    pluFile(5);
    ASSERT_TRUE(LoadRecords(cardData(), 0, 2, 2));
    // The window starts at record 2, so row 2 is record 3.
    cardData().RecordData.set(2, 2, "000033");
    StoreCardData(cardData());
    EXPECT_EQ(read("pludata.lnk"), "0001,000001\r\n0002,000002\r\n0003,000033\r\n0004,000004\r\n0005,000005\r\n");
    // a value of the wrong width is refused: nothing written
    cardData().RecordData.set(2, 2, "33");
    boxes.answer(ui::vbOK);
    StoreCardData(cardData());
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(read("pludata.lnk"), "0001,000001\r\n0002,000002\r\n0003,000033\r\n0004,000004\r\n0005,000005\r\n");
}

TEST_F(Paging, EmptyWindowPastTheEndWritesNothing)
{
    pluFile(3);
    // Without the last CR LF, even a write that only ended the line would show.
    writeRaw("pludata.lnk", "0001,000001\r\n0002,000002\r\n0003,000003");
    ASSERT_TRUE(LoadRecords(cardData(), 0, 10, 100));
    EXPECT_EQ(cardData().PluRecordOffset, 0);
    StoreCardData(cardData());
    EXPECT_EQ(read("pludata.lnk"), "0001,000001\r\n0002,000002\r\n0003,000003");
}

}  // namespace
