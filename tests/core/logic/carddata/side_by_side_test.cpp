// Two cards open side by side: a PLU card (paged, DataKind 4) and a whole-table
// card (DataKind 0) loaded into their own CardData, in either order. Each keeps
// its own definitions and records, and an edit stored on one leaves the other's
// cells and data file as they were. Neither reaches the program's open card.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kavora/carddata.h"
#include "kavora/runtime.h"
#include "msgbox/msgbox.h"
#include "plat/ini.h"
#include "plat/testing.h"

using namespace kavora;

namespace {

constexpr const char* kPluRecords = "0001,000100\r\n0002,000200\r\n0003,000300\r\n";
constexpr const char* kTimeRecords = "0800,1200\r\n0830,1230\r\n0900,1300\r\n";

// Every part of a card the test compares, in a form that prints when it differs.
std::vector<std::string> fieldsOf(const CardData& c)
{
    std::vector<std::string> out;
    for (const FieldDef& f : c.FieldTable)
        out.push_back(f.Name + "|" + f.ColumnName + "|" + std::to_string(f.Column) + "|" + f.TypeCode + "|" +
                      std::to_string(f.Width) + "|" + std::to_string(f.GroupFileCount));
    return out;
}

std::vector<std::string> fieldMapOf(const CardData& c)
{
    std::vector<std::string> out;
    for (const FieldMapRow& g : c.FieldMap)
        out.push_back(g.Name + "|" + std::to_string(g.LastColumn) + "|" + std::to_string(g.RecordLength) + "|" +
                      std::to_string(g.FileFieldCount));
    return out;
}

std::vector<std::string> cellsOf(const CardData& c)
{
    std::vector<std::string> out;
    for (std::int32_t row = 0; row <= c.RecordData.lastRow(); ++row)
        for (std::int32_t col = 0; col <= c.RecordData.lastColumn(); ++col)
            out.push_back(c.RecordData.cell(col, row));
    return out;
}

struct Snapshot {
    std::vector<std::string> fields, fieldMap, cells;
    std::int32_t dataKind = -1;
};

Snapshot snapshotOf(const CardData& c) { return {fieldsOf(c), fieldMapOf(c), cellsOf(c), c.DataKind}; }

void expectUnchanged(const CardData& c, const Snapshot& before, const char* which)
{
    SCOPED_TRACE(which);
    EXPECT_EQ(fieldsOf(c), before.fields);
    EXPECT_EQ(fieldMapOf(c), before.fieldMap);
    EXPECT_EQ(c.DataKind, before.dataKind);
    EXPECT_TRUE(cellsOf(c) == before.cells) << "the record table changed";
}

// The installation in a scratch folder: the definitions of both cards and
// their data files. Nothing process-wide is reset: each card is the test's own.
class SideBySide : public ::testing::TestWithParam<bool> {
protected:
    SideBySide()
    {
        setAllFolders(env.winPath());
        globals().CurrentCardName.clear();
        env.write("Ctrldata1.ini", "[PLU]\r\nReadWrite=4\r\nnum=2\r\nkey1=Code,pludata,1,0,P,4,1,9999\r\n"
                                   "key2=Price,pludata,2,0,PC,6,0,999999\r\n"
                                   "[Time_Preset]\r\nReadWrite=0\r\nnum=3\r\nkey1=Preset No.,^mtimtbl,1,0,P,2,1,99\r\n"
                                   "key2=Start,mtimtbl,1,0,P,4,0,2359\r\nkey3=End,mtimtbl,2,0,P,4,0,2359\r\n");
        env.write("pludata.lnk", kPluRecords);
        env.write("mtimtbl.lnk", kTimeRecords);
        plat::ini::clearCache();
    }

    // The definitions and the records of a card, in the editor's order.
    static void openDefs(CardData& c, const char* fileCode, const char* cardName)
    {
        c.CurrentFileCode = fileCode;
        c.DataKind = GetCtrlReadWrite(fileCode, cardName);
        ASSERT_TRUE(LoadCtrlData(c, fileCode));
        c.FieldMapCount = GetFieldMapCount(c);
        InitFieldMap(c);
    }
    static void loadPlu(CardData& c)
    {
        openDefs(c, "PLU", "PLU Item");
        ASSERT_TRUE(LoadRecords(c, 0, 1, 3));  // the whole file in the window
    }
    static void loadTable(CardData& c)
    {
        openDefs(c, "Time_Preset", "Time_Preset");
        ASSERT_TRUE(LoadCardData(c));
    }

    std::string read(const char* name) { return plat::testing::readAll(env.path() + "/" + name); }

    plat::testing::ScopedEnv env;
    ui::ScriptedMessageBoxes boxes;
};

TEST_P(SideBySide, EachCardKeepsItsOwnTablesAndFiles)
{
    const bool pluFirst = GetParam();
    CardData plu, table;
    Snapshot first;
    if (pluFirst) {
        ASSERT_NO_FATAL_FAILURE(loadPlu(plu));
        first = snapshotOf(plu);
        ASSERT_NO_FATAL_FAILURE(loadTable(table));
    } else {
        ASSERT_NO_FATAL_FAILURE(loadTable(table));
        first = snapshotOf(table);
        ASSERT_NO_FATAL_FAILURE(loadPlu(plu));
    }
    // The card loaded first is as its own load left it.
    expectUnchanged(pluFirst ? plu : table, first, "the card loaded first");

    // Each holds its own definitions and records.
    EXPECT_EQ(plu.DataKind, 4);
    EXPECT_EQ(table.DataKind, 0);
    EXPECT_EQ(fieldsOf(plu), (std::vector<std::string>{"Code|pludata|1|P|4|0", "Price|pludata|2|PC|6|0"}));
    EXPECT_EQ(fieldsOf(table), (std::vector<std::string>{"Preset No.|^mtimtbl|1|P|2|0", "Start|mtimtbl|1|P|4|0",
                                                         "End|mtimtbl|2|P|4|0"}));
    ASSERT_EQ(plu.FieldMap.size(), 1u);
    EXPECT_EQ(plu.FieldMap[0].Name, "pludata");
    EXPECT_EQ(plu.FieldMap[0].RecordLength, 13);
    ASSERT_EQ(table.FieldMap.size(), 2u);
    EXPECT_EQ(table.FieldMap[0].Name, "^mtimtbl");
    EXPECT_EQ(table.FieldMap[1].Name, "mtimtbl");
    EXPECT_EQ(table.FieldMap[1].LastColumn, 3);
    EXPECT_EQ(plu.PluRecordCount, 3);
    EXPECT_EQ(plu.RecordData.rtrimmed(1, 3), "0003");
    EXPECT_EQ(plu.RecordData.rtrimmed(2, 2), "000200");
    EXPECT_EQ(table.RecordData.rtrimmed(1, 3), "03");
    EXPECT_EQ(table.RecordData.rtrimmed(3, 2), "1230");
    EXPECT_EQ(table.RecordData.rtrimmed(2, 4), "NULL");

    // An edit stored on the PLU card leaves the table card and its file alone.
    const Snapshot tableBefore = snapshotOf(table);
    plu.CurrentRecordIndex = 2;
    StoreFieldValue(plu, "000250", FindFieldIndex(plu, "Price"));
    StoreCardData(plu);
    EXPECT_EQ(read("pludata.lnk"), "0001,000100\r\n0002,000250\r\n0003,000300\r\n");
    EXPECT_EQ(read("mtimtbl.lnk"), kTimeRecords);
    expectUnchanged(table, tableBefore, "the table card after the PLU card's store");

    // And the other way round.
    const Snapshot pluBefore = snapshotOf(plu);
    const std::string pluFile = read("pludata.lnk");
    table.CurrentRecordIndex = 2;
    StoreFieldValue(table, "1330", FindFieldIndex(table, "End"));
    StoreCardData(table);
    EXPECT_EQ(read("mtimtbl.lnk"), "0800,1200\r\n0830,1330\r\n0900,1300\r\n");
    EXPECT_EQ(read("pludata.lnk"), pluFile);
    expectUnchanged(plu, pluBefore, "the PLU card after the table card's store");

    // The program's open card was never touched.
    EXPECT_TRUE(cardData().FieldTable.empty());
    EXPECT_TRUE(cardData().FieldMap.empty());
    EXPECT_TRUE(cardData().RecordData.empty());
    EXPECT_TRUE(boxes.boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(BothOrders, SideBySide, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("PluFirst") : std::string("TableFirst");
                         });

}  // namespace
