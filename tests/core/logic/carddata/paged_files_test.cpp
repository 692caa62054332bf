// Paged PLU and record files: the first window, scrolling, whole records, code lists.
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "paging_fixture.h"
#include "plat/posfile.h"

using namespace kavora;

namespace {

TEST_F(Paging, FirstLoadWindowAndCodes)
{
    pluFile(250);
    ASSERT_TRUE(LoadRecords(cardData(), 0, 101, 100));
    auto& c = cardData();
    EXPECT_EQ(cell(2, 1), "000101");
    EXPECT_EQ(cell(2, 100), "000200");
    EXPECT_EQ(cell(1, 101), "NULL");
    EXPECT_EQ(c.PluRecordCount, 250);
    EXPECT_EQ(pluCode(cardData(), 250), "0250");
    EXPECT_EQ(c.RecordData.lastRow(), 301);

    ASSERT_TRUE(LoadRecords(cardData(), 1, 201, 100));
    EXPECT_EQ(c.PluRecordOffset, 50);
    EXPECT_EQ(cell(1, 51), "NULL");
    EXPECT_EQ(cell(2, 50), "000250");

    pluFile(400);
    ASSERT_TRUE(LoadRecords(cardData(), 0, 1, 500));
    EXPECT_EQ(c.PluRecordOffset, 300);
    EXPECT_EQ(cell(1, 301), "NULL");
}

TEST_F(Paging, ScrollMovesOneRecordWithinTheFile)
{
    pluFile(250);
    ASSERT_TRUE(LoadRecords(cardData(), 0, 101, 100));
    ASSERT_TRUE(LoadRecords(cardData(), 2, 0, 1));
    EXPECT_EQ(cardData().PluRecordNo, 102);
    EXPECT_EQ(cell(2, 1), "000102");
    EXPECT_EQ(cell(2, 100), "000201");
    ASSERT_TRUE(LoadRecords(cardData(), 2, 0, -1));
    EXPECT_EQ(cell(2, 1), "000101");
    ASSERT_TRUE(LoadRecords(cardData(), 1, 151, 100));
    EXPECT_FALSE(LoadRecords(cardData(), 2, 0, 1));
    ASSERT_TRUE(LoadRecords(cardData(), 1, 1, 100));
    EXPECT_FALSE(LoadRecords(cardData(), 2, 0, -1));
    EXPECT_FALSE(LoadRecords(cardData(), 2, 0, 3));
}

TEST_F(Paging, OddLengthFileIsNotOpened)
{
    // the second: two bytes short, yet its CR LF shows no record lacks only its line end;
    // then line ends of other systems: LF, CR, and one record ending in LF LF
    for (const char* bytes :
         {"0001,000001\r\n0002,00002\r\n0003,000003\r\n", "0001,000001\r\n0002,0002\r\n0003,000003\r\n",
          "0001,000001\n0002,000002\n0003,000003\n", "0001,000001\r0002,000002\r0003,000003\r",
          "0001,000001\r\n0002,000002\n\n0003,000003\r\n", "0001,000001\n0002,000002"}) {
        pluFile(3);
        writeRaw("pludata.lnk", bytes);
        boxes.clear();
        boxes.answer(ui::vbOK);
        EXPECT_FALSE(LoadRecords(cardData(), 0, 1, 100)) << bytes;
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "LENGTH");
        EXPECT_EQ(boxes.boxes()[0].caption, "SAVE");
    }
}

TEST_F(Paging, LastRecordWithoutLineEndIsRead)
{
    pluFile(2);
    writeRaw("pludata.lnk", "0001,000001\r\n0002,000002");
    ASSERT_TRUE(LoadRecords(cardData(), 0, 1, 100));
    EXPECT_EQ(cardData().PluRecordCount, 2);
    EXPECT_EQ(cell(2, 2), "000002");
}

TEST_F(Paging, NoFileGroupOpensNothing)
{
    boxes.answerRestWith(ui::vbOK);
    WritePluRecords(cardData(), "#x", 1, 1, 6);
    WriteRecords(cardData(), "^x", 1, 1, 6);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Paging, RecordSetKeepsTwelveCharacterCodes)
{
    write("Ctrldata1.ini", "[Emp]\nReadWrite=1\nnum=2\nkey1=Code,emp,1,0,X,6,0,0\nkey2=N,emp,2,0,P,2,0,99\n");
    writeRaw("emp.lnk", "AB  ,01\r\nCD  ,02\r\n");
    openDefs("Emp", "Emp");
    ASSERT_TRUE(LoadRecordPage(cardData(), 0, 1, 100));
    EXPECT_EQ(cardData().RecordFileCount, 2);
    EXPECT_EQ(cardData().RecordKeyLength, 2);
    std::string code = "CD";
    std::int32_t record = 0;
    ASSERT_EQ(FindRecord(cardData(), code, 0, record), 0);
    EXPECT_EQ(record, 2);
    code = "BB";
    ASSERT_EQ(FindRecord(cardData(), code, 1, record), 0);
    EXPECT_EQ(code, "CD          ");
}

// A first load takes the code list from its last whole walk only while the
// file is provably the one walked: a rewrite in place that keeps the size and
// puts the modification time back is read anew.
TEST_F(Paging, CodeListIsWalkedAgainAfterAnyChangeOfTheFile)
{
    pluFile(250);
    const std::string native = env.path() + "/pludata.lnk";
    // The code list is only kept for a file whose last change lies further
    // back than a time stamp step; wait for that (bounded against a hang).
    auto settled = [&] {
        auto f = plat::PosFile::openRead(winPath("pludata.lnk"));
        if (!f)
            return false;
        auto id = f->identity();
        return id && plat::identityIsSettled(*id);
    };
    for (int i = 0; i < 100 && !settled(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(settled());

    auto& c = cardData();
    ASSERT_TRUE(LoadRecords(cardData(), 0, 101, 100));  // walks the file and keeps its codes
    ASSERT_TRUE(LoadRecords(cardData(), 0, 201, 100));  // the same file: its window is read, the codes taken
    EXPECT_EQ(cell(2, 1), "000201");
    EXPECT_EQ(cell(2, 50), "000250");
    EXPECT_EQ(cell(1, 51), "NULL");
    EXPECT_EQ(c.PluRecordCount, 250);
    EXPECT_EQ(pluCode(cardData(), 1), "0001");
    EXPECT_EQ(pluCode(cardData(), 250), "0250");

    struct stat before {};
    ASSERT_EQ(::stat(native.c_str(), &before), 0);
    {
        std::fstream f(native, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(249 * 13);
        f.write("9999", 4);
    }
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, native.c_str(), times, 0), 0);
    ASSERT_TRUE(LoadRecords(cardData(), 0, 1, 100));
    EXPECT_EQ(pluCode(cardData(), 250), "9999");
    EXPECT_EQ(pluCode(cardData(), 249), "0249");
}

}  // namespace
