// Whole-table files: missing groups, too many records, numbered copies.
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "kv/text.h"
#include "kv/vb.h"
#include "plat/path.h"
#include "records_fixture.h"

using namespace kavora;

namespace {

TEST_F(Records, MissingGroupIsNeitherReportedNorCreated)
{
    write("Ctrldata1.ini", "[Two]\nnum=2\nkey1=A,grpA,1,0,P,2,0,99\nkey2=B,grpB,1,0,P,2,0,99\n");
    writeRaw("grpA.lnk", "01\r\n02\r\n");
    openDefs("Two", "Two");
    ASSERT_TRUE(LoadCardData(cardData()));
    EXPECT_TRUE(boxes.boxes().empty());
    cardData().CurrentRecordIndex = 1;
    // Field 0 is A, which lives in grpA. Field B has no file behind it, so the save must change
    // the first line of grpA.lnk and leave both possible names for grpB absent.
    StoreFieldValue(cardData(), "07", 0);
    StoreCardData(cardData());
    EXPECT_EQ(read("grpA.lnk"), "07\r\n02\r\n");
    EXPECT_FALSE(plat::exists(winPath("grpB.lnk")));
    EXPECT_FALSE(plat::exists(winPath("flgrpB01.lnk")));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Records, TableBeyondThreeHundredRecordsIsRefusedUntouched)
{
    write("Ctrldata1.ini", kTimePreset);
    std::string big;
    // 301 lines are one more than the limit, so the load itself returns false after its box and
    // the file keeps its bytes.
    for (int i = 0; i < 301; ++i)
        big += "0800,1200\r\n";
    writeRaw("mtimtbl.lnk", big);
    openDefs("Time_Preset", "Time_Preset");
    boxes.answer(ui::vbOK);
    EXPECT_FALSE(LoadCardData(cardData()));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "MANY");
    EXPECT_EQ(boxes.boxes()[0].caption, "SAVE");
    EXPECT_EQ(read("mtimtbl.lnk"), big);
}

TEST_F(Records, NumberedCopiesAreAllRewritten)
{
    write("Ctrldata1.ini", "[N]\nnum=1\nkey1=A,nn,1,0,P,2,0,99\n");
    for (const char* f : {"nn01.lnk", "flnn01.lnk", "flnn02.lnk", "flnn03.lnk"})
        writeRaw(f, "05\r\n");
    openDefs("N", "N");
    ASSERT_TRUE(LoadCardData(cardData()));
    // Four files exist, but the count is 3: nn01.lnk is not counted beside the three fl copies.
    // The group is loaded once, and the save then has to bring each fl copy to the same new value.
    EXPECT_EQ(cardData().FieldTable[0].GroupFileCount, 3);
    cardData().CurrentRecordIndex = 1;
    StoreFieldValue(cardData(), "09", 0);
    StoreCardData(cardData());
    for (const char* f : {"flnn01.lnk", "flnn02.lnk", "flnn03.lnk"})
        EXPECT_EQ(read(f), "09\r\n") << f;
}

}  // namespace
