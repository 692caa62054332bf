// Card load and store: a whole round trip, the transfer item, keyed function texts.
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "kv/text.h"
#include "kv/vb.h"
#include "plat/path.h"
#include "records_fixture.h"

using namespace kavora;

namespace {

TEST_F(Records, WholeTableRoundTripMarksTheTransferItem)
{
    write("Ctrldata1.ini", kTimePreset);
    writeRaw("DATA/mtimtbl.lnk", "0800,1200\r\n0830,1230\r\n0900,1300\r\n");
    globals().WorkDir = winPath("DATA\\");
    transferItem("Department");
    transferItem("Time_Preset");
    openDefs("Time_Preset", "Time_Preset");
    ASSERT_TRUE(LoadCardData(cardData()));
    EXPECT_EQ(cell(1, 1), "01");
    EXPECT_EQ(cell(1, 3), "03");
    EXPECT_EQ(cell(1, 4), "NULL");
    EXPECT_EQ(cardData().FieldMap[0].LastColumn, 1);
    EXPECT_EQ(cardData().FieldMap[1].LastColumn, 3);
    EXPECT_EQ(cardData().ColumnAttributes[2], 4);
    cardData().CurrentRecordIndex = 2;
    StoreFieldValue(cardData(), "1330", FindFieldIndex(cardData(), "End"));
    StoreCardData(cardData());
    EXPECT_EQ(read("DATA/mtimtbl.lnk"), "0800,1200\r\n0830,1330\r\n0900,1300\r\n");
    EXPECT_EQ(transferLists().TransferFileList[1].Selected, 1);
    EXPECT_EQ(transferLists().TransferFileList[0].Selected, 0);
    EXPECT_TRUE(boxes.boxes().empty());
}

// The store writes the card it is handed: a copy edited after the shared
// card was emptied still goes to its files whole.
TEST_F(Records, StoreWritesTheCardItIsGiven)
{
    write("Ctrldata1.ini", kTimePreset);
    writeRaw("DATA/mtimtbl.lnk", "0800,1200\r\n0830,1230\r\n0900,1300\r\n");
    globals().WorkDir = winPath("DATA\\");
    transferItem("Time_Preset");
    openDefs("Time_Preset", "Time_Preset");
    ASSERT_TRUE(LoadCardData(cardData()));
    CardData card = cardData();
    resetCardData();
    card.RecordData.set(3, 2, "1330");
    StoreCardData(card);
    EXPECT_EQ(read("DATA/mtimtbl.lnk"), "0800,1200\r\n0830,1330\r\n0900,1300\r\n");
    EXPECT_TRUE(cardData().FieldMap.empty());
    EXPECT_EQ(transferLists().TransferFileList[0].Selected, 1);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Records, MarkFileForTransferIgnoresLetterCase)
{
    transferItem("Time_Preset");
    MarkFileForTransfer("MTIMTBL");
    EXPECT_EQ(transferLists().TransferFileList[0].Selected, 1);
}

// The function-key cards take their records from the key file (Mfnctbl) and
// show in each the text whose code, in the key file "FuncText.bck" beside
// the texts, is the record's key code: never the text of the same line
// number. A store writes both text files back in their own order, byte for
// byte when nothing changed.
TEST_F(Records, FunctionKeysShowTheTextOfTheirOwnCode)
{
    write("Ctrldata1.ini", "[Function]\nReadWrite=0\nnum=4\nkey1=Function Code,Mfnctbl,1,0,P,2,0,99\n"
                           "key2=Amount Limit,Mfnctbl,2,0,PC,8,0,99999999\n"
                           "key3=Function No.,FuncText.bck,1,0,P,2,1,99\nkey4=Function Text,FuncText,1,0,X,12,0,0\n"
                           "[Function_Text]\nReadWrite=0\nnum=2\nkey1=Function No.,FuncText.bck,1,0,P,2,1,99\n"
                           "key2=Function Text,FuncText,1,0,X,12,0,0\n");
    const std::string keys = "01\r\n02\r\n23\r\n", texts = "\"282D29\"\r\n\"2531\"\r\n\"43415348\"\r\n";
    const std::string functions = "01,00000500\r\n00,00000000\r\n23,00000000\r\n";
    writeRaw("DATA/Mfnctbl.lnk", functions);
    writeRaw("DATA/FuncText.bck", keys);
    writeRaw("DATA/FuncText.lnk", texts);
    globals().WorkDir = winPath("DATA\\");
    globals().MachineName = "RQ-K517V";

    openDefs("Function", "Function CASH");
    ASSERT_TRUE(LoadCardData(cardData()));
    // Mfnctbl in columns 1-2, the key file in 3, the texts in 4
    EXPECT_EQ(GetRecordCount(cardData()), 3);
    EXPECT_EQ(cell(3, 1), "01");
    EXPECT_EQ(cell(4, 1), "\"282D29\"");
    EXPECT_EQ(cell(4, 2), "\"202020202020202020202020\"");  // key 00 has no text: blanks
    EXPECT_EQ(cell(3, 3), "23");
    EXPECT_EQ(cell(4, 3), "\"43415348\"");
    EXPECT_EQ(cell(1, 4), "NULL");
    EXPECT_EQ(cell(4, 4), "NULL");
    EXPECT_EQ(FunctionKeyCodeOf(cardData(), 3), 23);
    EXPECT_EQ(FunctionKeyCodeOf(cardData(), 4), -1);
    EXPECT_EQ(FunctionKeyRecordOf(cardData(), "Function (-)1"), 1);
    EXPECT_EQ(FunctionKeyRecordOf(cardData(), "Function %1"), 0);
    // the key's own card opens on the record of its key
    EXPECT_EQ(cardData().CurrentRecordIndex, 3);
    const std::int32_t text = FindFieldIndex(cardData(), "Function Text");
    EXPECT_EQ(GetFieldByDefName(cardData(), text, cardData().CurrentRecordIndex), "\"43415348\"");

    StoreCardData(cardData());
    EXPECT_EQ(read("DATA/FuncText.bck"), keys);
    EXPECT_EQ(read("DATA/FuncText.lnk"), texts);
    EXPECT_EQ(read("DATA/Mfnctbl.lnk"), functions);
    StoreFieldValue(cardData(), "\"4341534831\"", text);
    StoreCardData(cardData());
    EXPECT_EQ(read("DATA/FuncText.lnk"), "\"282D29\"\r\n\"2531\"\r\n\"4341534831\"\r\n");
    EXPECT_EQ(read("DATA/FuncText.bck"), keys);
    EXPECT_TRUE(boxes.boxes().empty());

    // The texts card shows the lines as they lie: the code beside its text.
    openDefs("Function_Text", "Function_Text");
    ASSERT_TRUE(LoadCardData(cardData()));
    EXPECT_FALSE(cardData().FunctionTextsKeyed);
    EXPECT_EQ(cell(1, 2), "02");
    EXPECT_EQ(cell(2, 2), "\"2531\"");
    EXPECT_EQ(cell(1, 4), "NULL");
    StoreCardData(cardData());
    EXPECT_EQ(read("DATA/FuncText.bck"), keys);
    EXPECT_EQ(read("DATA/FuncText.lnk"), "\"282D29\"\r\n\"2531\"\r\n\"4341534831\"\r\n");
}

}  // namespace
