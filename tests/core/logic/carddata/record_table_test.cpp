// The record table: cells, counts, key searches, changed fields.
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "kv/text.h"
#include "kv/vb.h"
#include "plat/path.h"
#include "records_fixture.h"

using namespace kavora;

namespace {

// Checks the record table by itself, then the counts, key searches and change tests that work on a
// card's tables. The first tests use a RecordTable of their own; the later ones set up cardData(),
// from INI and data files or by hand. A cell is addressed by column and then row, and the numbers
// given to recreate are the last valid indexes, not sizes.
TEST_F(Records, CellsAreBoundsCheckedAndPadded)
{
    RecordTable t;
    t.recreate(2, 3);
    // 90 characters are cut to the cell width of 84; shorter values are padded with blanks.
    EXPECT_TRUE(t.set(2, 3, std::string(90, 'x')));
    EXPECT_EQ(t.cell(2, 3), std::string(84, 'x'));
    EXPECT_EQ(t.cell(0, 0).size(), 84u);
    EXPECT_FALSE(t.set(3, 0, "a"));
    EXPECT_FALSE(t.set(0, 4, "a"));
    EXPECT_FALSE(t.set(-1, 0, "a"));
    EXPECT_EQ(t.cell(3, 0), "");
}

// A table made again is blank, whether it keeps its size (another shape of
// the same cells, which reuses the buffer) or not.
TEST_F(Records, RecreatedTableIsBlank)
{
    RecordTable t;
    t.recreate(3, 4);
    t.set(1, 1, "a");
    t.set(3, 4, "z");
    const auto blank = [&t] {
        for (std::int32_t r = 0; r <= t.lastRow(); ++r)
            for (std::int32_t c = 0; c <= t.lastColumn(); ++c)
                if (t.cell(c, r) != std::string(84, ' '))
                    return false;
        return true;
    };
    t.recreate(4, 3);  // the same 20 cells, laid out otherwise
    EXPECT_TRUE(blank());
    t.set(4, 3, "b");
    t.recreate(4, 3);
    EXPECT_TRUE(blank());
    t.set(0, 0, "c");
    t.recreate(6, 6);
    EXPECT_TRUE(blank());
    // The copy is recreated at its own size, 49 cells, so the same-size case is tried on a copied
    // table too.
    RecordTable copy = t;
    copy.set(6, 6, "d");
    copy.recreate(6, 6);
    EXPECT_TRUE(copy.cell(6, 6) == std::string(84, ' '));
}

TEST_F(Records, CountsByKind)
{
    auto& c = cardData();
    UpdateRecordCount(cardData(), 0);
    EXPECT_EQ(c.LoadedRecordCount, 0);
    UpdateRecordCount(cardData(), 5);
    UpdateRecordCount(cardData(), 3);
    // The loaded count does not go down: 3 after 5 leaves 5.
    EXPECT_EQ(c.LoadedRecordCount, 5);
    c.PluRecordCount = 40000;  // beyond 16 bits
    c.RecordFileCount = 7;
    c.DataKind = 10;
    EXPECT_EQ(GetRecordCount(cardData()), 5);
    c.DataKind = 14;
    EXPECT_EQ(GetRecordCount(cardData()), 40000);
    c.DataKind = 2;
    EXPECT_EQ(GetRecordCount(cardData()), 7);
    c.MaxRecordCount = 7;
    // Full means the count has reached the maximum, here 7 of 7.
    EXPECT_TRUE(IsTableFull(cardData()));
}

TEST_F(Records, KeySearches)
{
    write("Ctrldata1.ini", "[K]\nnum=2\nkey1=Code,k,1,0,H,2,0,255\nkey2=N,k,2,0,P,3,0,999\n");
    write("DispPgm1.ini", "[K]\nnum=2\nkey1=T,0,0,Title,1,1,0,0,0\nkey2=Code,1,0,Text,1,2,0,0,0\n");
    writeRaw("k.lnk", "0A,007\r\nFF,012\r\n");
    openDefs("K", "K");
    ASSERT_TRUE(LoadCardData(cardData()));
    ASSERT_TRUE(LoadDispDefs(cardData(), "K"));
    // The type code decides the comparison: H reads FF as 255, P reads 007 as 7, while X finds no
    // 7.
    EXPECT_EQ(MatchKeyInColumn(cardData(), "255", 1, "H"), 2);
    EXPECT_EQ(MatchKeyInColumn(cardData(), "7", 2, "P"), 1);
    EXPECT_EQ(MatchKeyInColumn(cardData(), "7", 2, "X"), 0);
    EXPECT_EQ(FindTableRecordByKey(cardData(), "FF"), 2);
    EXPECT_EQ(GotoRecordByKey(cardData(), "10"), 0);  // compares texts and decimal values only
    // Unlike GotoRecordByKey, this one also finds hex 0A by its value 10.
    EXPECT_EQ(LocateRecordByKey(cardData(), "10"), 1);
    cardData().RecordData.set(2, 3, "NULL");
    EXPECT_EQ(GetFieldByDefName(cardData(), 1, 3), "-1");
}

TEST_F(Records, CodedTextsCompareBeforeTheirFirstNul)
{
    write("Ctrldata1.ini", "[X]\nnum=1\nkey1=T,x,1,0,X,3,0,0\n");
    openDefs("X", "X");
    cardData().RecordData.recreate(1, 2);
    cardData().FieldMap[0].LastColumn = 1;
    cardData().CurrentRecordIndex = 1;
    cardData().RecordData.set(1, 1, "\"414200\"");
    // The codes 41 42 00 end at the 00, so 4142 is the same text and 4143 is a change.
    EXPECT_EQ(IsCodedTextFieldChanged(cardData(), "\"4142\"", 0), 0);
    EXPECT_EQ(IsCodedTextFieldChanged(cardData(), "\"4143\"", 0), 1);
    EXPECT_EQ(IsTextFieldChanged(cardData(), "\"414200\"", 0), 0);
    // The quoted cell counts as the number 0, so 0 is no change.
    EXPECT_EQ(IsNumberFieldChanged(cardData(), "0", 0), 0);
}

}  // namespace
