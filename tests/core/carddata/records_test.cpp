// Record table, whole-table files, card load and store, function texts.
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "card_fixture.h"
#include "kv/text.h"
#include "plat/path.h"
#include "kv/vb.h"

using namespace kavora;

namespace {

// The caret group has no file column of its own: the load fills it with the record number, so
// Preset No. sits in card column 1, while columns 1 and 2 of mtimtbl land in card columns 2 and 3.
constexpr const char* kTimePreset = "[Time_Preset]\nReadWrite=0\nnum=3\nkey1=Preset No.,^mtimtbl,1,0,P,2,1,99\n"
                                    "key2=Start,mtimtbl,1,0,P,4,0,2359\nkey3=End,mtimtbl,2,0,P,4,0,2359\n";

class Records : public CardFixture {
protected:
    // Puts the same name in both lists, so an item's index in TransferFileList follows the order
    // of the calls.
    void transferItem(const char* name)
    {
        TransferFileItem item;
        item.Name = name;
        transferLists().ModelFileList.push_back(item);
        transferLists().TransferFileList.push_back(item);
    }
};

TEST_F(Records, CellsAreBoundsCheckedAndPadded)
{
    RecordTable t;
    // Both arguments are highest indices, not counts: cell (2, 3) is valid, and so are column 0
    // and row 0. A cell holds 84 characters, so the 90 given are cut; outside the bounds a set
    // returns false and a read gives an empty text.
    t.recreate(2, 3);
    EXPECT_TRUE(t.set(2, 3, std::string(90, 'x')));
    EXPECT_EQ(t.cell(2, 3), std::string(84, 'x'));
    EXPECT_EQ(t.cell(0, 0).size(), 84u);
    EXPECT_FALSE(t.set(3, 0, "a"));
    EXPECT_FALSE(t.set(0, 4, "a"));
    EXPECT_FALSE(t.set(-1, 0, "a"));
    EXPECT_EQ(t.cell(3, 0), "");
}

TEST_F(Records, CountsByKind)
{
    auto& c = cardData();
    UpdateRecordCount(0);
    EXPECT_EQ(c.LoadedRecordCount, 0);
    UpdateRecordCount(5);
    // The count only grows: 3 after 5 leaves 5.
    UpdateRecordCount(3);
    EXPECT_EQ(c.LoadedRecordCount, 5);
    c.PluRecordCount = 40000;  // beyond 16 bits
    c.RecordFileCount = 7;
    // DataKind picks the counter that GetRecordCount returns: 10 the loaded records, 14 the PLU
    // records, 2 the record files. IsTableFull then compares the picked count with the maximum,
    // here 7 of 7.
    c.DataKind = 10;
    EXPECT_EQ(GetRecordCount(), 5);
    c.DataKind = 14;
    EXPECT_EQ(GetRecordCount(), 40000);
    c.DataKind = 2;
    EXPECT_EQ(GetRecordCount(), 7);
    c.MaxRecordCount = 7;
    EXPECT_TRUE(IsTableFull());
}

TEST_F(Records, WholeTableRoundTripMarksTheTransferItem)
{
    write("Ctrldata1.ini", kTimePreset);
    writeRaw("DATA/mtimtbl.lnk", "0800,1200\r\n0830,1230\r\n0900,1300\r\n");
    // WorkDir must point at DATA before the load, because both the load and the later store find
    // mtimtbl.lnk through it.
    globals().WorkDir = winPath("DATA\\");
    transferItem("Department");
    transferItem("Time_Preset");
    openDefs("Time_Preset", "Time_Preset");
    ASSERT_TRUE(LoadCardData());
    EXPECT_EQ(cell(1, 1), "01");
    EXPECT_EQ(cell(1, 3), "03");
    // The row after the last record is marked "NULL"; with three records that is row 4.
    EXPECT_EQ(cell(1, 4), "NULL");
    EXPECT_EQ(cardData().FieldMap[0].LastColumn, 1);
    EXPECT_EQ(cardData().FieldMap[1].LastColumn, 3);
    EXPECT_EQ(cardData().ColumnAttributes[2], 4);
    cardData().CurrentRecordIndex = 2;
    StoreFieldValue("1330", FindFieldIndex("End"));
    StoreCardData();
    // The preset number from column 1 is not written back; the file keeps its two columns, and the
    // untouched lines stay as they were.
    EXPECT_EQ(read("DATA/mtimtbl.lnk"), "0800,1200\r\n0830,1330\r\n0900,1300\r\n");
    // The store marks the item that belongs to mtimtbl and leaves Department alone.
    EXPECT_EQ(transferLists().TransferFileList[1].Selected, 1);
    EXPECT_EQ(transferLists().TransferFileList[0].Selected, 0);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Records, MarkFileForTransferIgnoresLetterCase)
{
    transferItem("Time_Preset");
    // The argument is the name of the data file, not of the item; mtimtbl leads to the item
    // Time_Preset.
    MarkFileForTransfer("MTIMTBL");
    EXPECT_EQ(transferLists().TransferFileList[0].Selected, 1);
}

TEST_F(Records, MissingGroupIsNeitherReportedNorCreated)
{
    // Field B belongs to grpB, which gets no file here. The load must still succeed on grpA alone,
    // and the store must create grpB under neither its plain nor its numbered name.
    write("Ctrldata1.ini", "[Two]\nnum=2\nkey1=A,grpA,1,0,P,2,0,99\nkey2=B,grpB,1,0,P,2,0,99\n");
    writeRaw("grpA.lnk", "01\r\n02\r\n");
    openDefs("Two", "Two");
    ASSERT_TRUE(LoadCardData());
    EXPECT_TRUE(boxes.boxes().empty());
    cardData().CurrentRecordIndex = 1;
    StoreFieldValue("07", 0);
    StoreCardData();
    EXPECT_EQ(read("grpA.lnk"), "07\r\n02\r\n");
    EXPECT_FALSE(plat::exists(winPath("grpB.lnk")));
    EXPECT_FALSE(plat::exists(winPath("flgrpB01.lnk")));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Records, TableBeyondThreeHundredRecordsIsRefusedUntouched)
{
    write("Ctrldata1.ini", kTimePreset);
    std::string big;
    // One record more than the 300 allowed, so this is the smallest table that is refused.
    for (int i = 0; i < 301; ++i)
        big += "0800,1200\r\n";
    writeRaw("mtimtbl.lnk", big);
    openDefs("Time_Preset", "Time_Preset");
    // The answer is queued before the load, which shows its box while it runs. MANY and SAVE are
    // the texts the fixture writes to Mes_Text.ini.
    boxes.answer(ui::vbOK);
    EXPECT_FALSE(LoadCardData());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "MANY");
    EXPECT_EQ(boxes.boxes()[0].caption, "SAVE");
    EXPECT_EQ(read("mtimtbl.lnk"), big);
}

TEST_F(Records, FirstLineShapeAndDefaults)
{
    write("Ctrldata1.ini", "[D]\nnum=3\nkey1=A,g,1,0,PS,7,0,9\nkey2=B,g,2,0,X,3,0,0\nkey3=C,g,3,0,P,4,0,9\n"
                           "[E]\nnum=2\nkey1=A,e,1,0,P,2,0,9\nkey2=T,e,2,0,X,12,0,0\n");
    openDefs("D", "D");
    cardData().RecordData.recreate(5, 2);
    std::int32_t n = 0;
    double L = 0;
    // 17 is the length of the line with its CR LF: 2 + 1 + 5 + 1 + 6 + 2. The three fields are
    // split at the commas, and the coded text keeps its quotes.
    ReadFirstLine("01,+0000,\"4142\"\r\n", 17, 1, n, L);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(L, 17);
    EXPECT_EQ(cell(3, 1), "\"4142\"");
    // The defaults go to row 0 and follow kind and width: PS of 7 is a sign and six zeros, X of 3
    // is two digits per character in quotes, P of 4 is four zeros.
    EXPECT_EQ(BuildDefaultRow("g", 0), 3);
    EXPECT_EQ(cell(1, 0), "+000000");
    EXPECT_EQ(cell(2, 0), "\"000000\"");
    EXPECT_EQ(cell(3, 0), "0000");

    // The record count is estimated from the size: the first line takes 17 + 2 = 19 bytes, the
    // file 19 + 171 = 190, and 190 / 19 gives 10 although there are only two lines.
    writeRaw("est.lnk", std::string(17, 'a') + "\r\n" + std::string(171, 'b'));
    std::string name = "est";
    EXPECT_EQ(ProbeDataFile(name, n), 10);

    // An empty file is no failure: the card opens with one record.
    writeRaw("e.lnk", "");
    openDefs("E", "E");
    ASSERT_TRUE(LoadCardData());
    EXPECT_EQ(cardData().RecordsLoaded, 1);
    EXPECT_EQ(cardData().ColumnAttributes[2], 26);  // 2 x 12 + 2, not 12
    EXPECT_EQ(cardData().ColumnAttributes[1], 2);
}

TEST_F(Records, NumberedCopiesAreAllRewritten)
{
    write("Ctrldata1.ini", "[N]\nnum=1\nkey1=A,nn,1,0,P,2,0,99\n");
    for (const char* f : {"nn01.lnk", "flnn01.lnk", "flnn02.lnk", "flnn03.lnk"})
        writeRaw(f, "05\r\n");
    openDefs("N", "N");
    ASSERT_TRUE(LoadCardData());
    // Four files were written but the count is 3, as many as there are flnn copies; the edit must
    // reach each of those.
    EXPECT_EQ(cardData().FieldTable[0].GroupFileCount, 3);
    cardData().CurrentRecordIndex = 1;
    StoreFieldValue("09", 0);
    StoreCardData();
    for (const char* f : {"flnn01.lnk", "flnn02.lnk", "flnn03.lnk"})
        EXPECT_EQ(read(f), "09\r\n") << f;
}

TEST_F(Records, KeySearches)
{
    write("Ctrldata1.ini", "[K]\nnum=2\nkey1=Code,k,1,0,H,2,0,255\nkey2=N,k,2,0,P,3,0,999\n");
    write("DispPgm1.ini", "[K]\nnum=2\nkey1=T,0,0,Title,1,1,0,0,0\nkey2=Code,1,0,Text,1,2,0,0,0\n");
    writeRaw("k.lnk", "0A,007\r\nFF,012\r\n");
    openDefs("K", "K");
    ASSERT_TRUE(LoadCardData());
    ASSERT_TRUE(LoadDispDefs("K"));
    // The key is decimal and the cell is read by the kind given: FF as H is 255, 007 as P is 7.
    // Kind X finds no match for 7 in 007, and 0 means not found.
    EXPECT_EQ(MatchKeyInColumn("255", 1, "H"), 2);
    EXPECT_EQ(MatchKeyInColumn("7", 2, "P"), 1);
    EXPECT_EQ(MatchKeyInColumn("7", 2, "X"), 0);
    EXPECT_EQ(FindTableRecordByKey("FF"), 2);
    EXPECT_EQ(GotoRecordByKey("10"), 0);  // compares texts and decimal values only
    // Unlike GotoRecordByKey, this search finds the hexadecimal cell 0A for the key 10.
    EXPECT_EQ(LocateRecordByKey("10"), 1);
    // Field index 1 is N in column 2, but the mark is set there in row 3, past the two records; a
    // "NULL" cell reads as "-1".
    cardData().RecordData.set(2, 3, "NULL");
    EXPECT_EQ(GetFieldByDefName(1, 3), "-1");
}

TEST_F(Records, CodedTextsCompareBeforeTheirFirstNul)
{
    write("Ctrldata1.ini", "[X]\nnum=1\nkey1=T,x,1,0,X,3,0,0\n");
    openDefs("X", "X");
    cardData().RecordData.recreate(1, 2);
    // No data file is loaded here, so the test itself sets the column mapping and the current
    // record that the comparisons rely on.
    cardData().FieldMap[0].LastColumn = 1;
    cardData().CurrentRecordIndex = 1;
    cardData().RecordData.set(1, 1, "\"414200\"");
    // The stored 414200 ends at its 00 byte, which leaves 4142, so the text counts as unchanged;
    // 4143 differs before that byte.
    EXPECT_EQ(IsCodedTextFieldChanged("\"4142\"", 0), 0);
    EXPECT_EQ(IsCodedTextFieldChanged("\"4143\"", 0), 1);
    EXPECT_EQ(IsTextFieldChanged("\"414200\"", 0), 0);
    EXPECT_EQ(IsNumberFieldChanged("0", 0), 0);
}

TEST_F(Records, FunctionTextsMoveOnlyToRowsThatExist)
{
    write("Ctrldata1.ini", "[Function]\nnum=3\nkey1=T,FuncText,1,0,X,12,0,0\nkey2=K,Mfnctbl,1,12,P,2,0,99\n"
                           "key3=L,FuncText,2,5,X,12,0,0\n[FunctionF]\nMode=File\n");
    openDefs("Function", "Function Item");
    auto& c = cardData();
    c.RecordData.recreate(4, 20);
    c.FunctionTextLines.assign(385, std::string(84, ' '));
    c.FunctionTextRow = 4;
    c.RecordData.set(2, 4, "\"CASH\"");
    std::int32_t i = 0, dir = 0;
    EXPECT_EQ(FindFunctionItem(i, dir), 0);
    EXPECT_EQ(kv::rtrimBlanks(c.FunctionTextLines[4]), "\"CASH\"");
    c.FunctionTextLines[4] = std::string(84, ' ');
    // With a direction of -1 the text is not copied out, so the line just blanked stays blank.
    dir = -1;
    FindFunctionItem(i, dir);
    EXPECT_EQ(kv::rtrimBlanks(c.FunctionTextLines[4]), "");
    i = 1;
    dir = 0;
    FindFunctionItem(i, dir);
    EXPECT_EQ(kv::rtrimBlanks(c.FunctionTextLines[12]), "\"CASH\"");

    // File mode: the key is looked up in the pairs
    c.CurrentFileCode = "FunctionF";
    c.FunctionTextPairs.recreate(4, 384);
    c.FunctionTextPairs.set(1, 1, "NULL");
    // Column 3 holds the keys. Only row 5 carries the key 5, behind four rows that do not match,
    // so the row has to be found by searching; "NULL" in row 6 ends the list.
    for (int r = 1; r <= 5; ++r)
        c.FunctionTextPairs.set(3, r, r == 5 ? "5" : "x");
    c.FunctionTextPairs.set(3, 6, "NULL");
    c.FieldMap[0].LastColumn = 2;
    c.RecordData.set(2, 1, " text ");
    i = 2;  // LinkKey 5, column 2 of FuncText
    // On a match the call returns 1, moves the text of record 1 to column 2 of the matching pair
    // without its outer blanks, and makes record 1 current.
    EXPECT_EQ(FindFunctionItem(i, dir), 1);
    EXPECT_EQ(c.FunctionTextPairs.rtrimmed(2, 5), "text");
    EXPECT_EQ(c.CurrentRecordIndex, 1);
    c.FunctionTextPairs.set(3, 5, "6");  // key absent: nothing moves
    // Set to 3 so that a failed search that still reset the record to 1 would show.
    c.CurrentRecordIndex = 3;
    EXPECT_EQ(FindFunctionItem(i, dir), 0);
    EXPECT_EQ(c.CurrentRecordIndex, 3);
}

}  // namespace

namespace {

// What stands under a data file's name and cannot be read: the box names the
// file and says why, the card is not loaded and nothing there is changed.
TEST_F(Records, UnreadableOrOversizedDataFileIsRefusedByName)
{
    write("Ctrldata1.ini", kTimePreset);
    const std::string native = env.path() + "/mtimtbl.lnk";
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* text;  // "" = the many-records box
    };
    const Case cases[] = {
        {"folder", [&] { std::filesystem::create_directories(native); }, "not a regular file"},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(native.c_str(), 0600), 0); }, "not a regular file"},
        {"link loop", [&] { std::filesystem::create_symlink("mtimtbl.lnk", native); }, "a link that leads to itself"},
        // far beyond 300 records, refused by its size without being read
        {"200 MB",
         [&] {
             // resize_file needs an existing file, so a short one is written first and then
             // stretched.
             writeRaw("mtimtbl.lnk", "0800,1200\r\n");
             std::filesystem::resize_file(native, 200ull << 20);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left; remove_all takes a folder, a fifo or a link alike
        // and does not follow the link.
        std::filesystem::remove_all(native);
        // A failed ASSERT inside make leaves only that lambda, not the test.
        c.make();
        // The file system was changed behind the path layer, so paths remembered from the previous
        // case must be dropped before the card is opened.
        plat::clearPathCache();
        openDefs("Time_Preset", "Time_Preset");
        boxes.clear();
        boxes.answer(ui::vbOK);
        EXPECT_FALSE(LoadCardData());
        ASSERT_EQ(boxes.boxes().size(), 1u);
        if (*c.text) {
            EXPECT_EQ(boxes.boxes()[0].text, "READ\r\n" + kavora::workPath("mtimtbl.lnk") + ": " + c.text);
        } else {
            EXPECT_EQ(boxes.boxes()[0].text, "MANY");
            EXPECT_EQ(std::filesystem::file_size(native), 200ull << 20);
        }
        EXPECT_EQ(boxes.boxes()[0].caption, "SAVE");
    }
    std::filesystem::remove_all(native);
}

}  // namespace

namespace {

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
    // The codes run 01, 00, 23 while the key file runs 01, 02, 23. The second lines differ, so
    // pairing by line number would show the text of 02 in record 2.
    const std::string functions = "01,00000500\r\n00,00000000\r\n23,00000000\r\n";
    writeRaw("DATA/Mfnctbl.lnk", functions);
    writeRaw("DATA/FuncText.bck", keys);
    writeRaw("DATA/FuncText.lnk", texts);
    globals().WorkDir = winPath("DATA\\");
    globals().MachineName = "RQ-K517V";

    openDefs("Function", "Function CASH");
    ASSERT_TRUE(LoadCardData());
    // Mfnctbl in columns 1-2, the key file in 3, the texts in 4
    EXPECT_EQ(GetRecordCount(), 3);
    EXPECT_EQ(cell(3, 1), "01");
    EXPECT_EQ(cell(4, 1), "\"282D29\"");
    EXPECT_EQ(cell(4, 2), "\"202020202020202020202020\"");  // key 00 has no text: blanks
    EXPECT_EQ(cell(3, 3), "23");
    EXPECT_EQ(cell(4, 3), "\"43415348\"");
    EXPECT_EQ(cell(1, 4), "NULL");
    EXPECT_EQ(cell(4, 4), "NULL");
    EXPECT_EQ(FunctionKeyCodeOf(3), 23);
    // Row 4 lies past the last record and has no code, hence -1; a name that leads to no record
    // gives 0.
    EXPECT_EQ(FunctionKeyCodeOf(4), -1);
    EXPECT_EQ(FunctionKeyRecordOf("Function (-)1"), 1);
    EXPECT_EQ(FunctionKeyRecordOf("Function %1"), 0);
    // the key's own card opens on the record of its key
    EXPECT_EQ(cardData().CurrentRecordIndex, 3);
    const std::int32_t text = FindFieldIndex("Function Text");
    EXPECT_EQ(GetFieldByDefName(text, cardData().CurrentRecordIndex), "\"43415348\"");

    // Code 02 appears in no record of this card, yet its line has to survive the store, and the
    // blanks shown for code 00 must not reach the text file.
    StoreCardData();
    EXPECT_EQ(read("DATA/FuncText.bck"), keys);
    EXPECT_EQ(read("DATA/FuncText.lnk"), texts);
    EXPECT_EQ(read("DATA/Mfnctbl.lnk"), functions);
    // Goes to the current record, 3, whose code 23 leads to the third text line. The new text is
    // written as given, without blanks up to the field's 12 characters.
    StoreFieldValue("\"4341534831\"", text);
    StoreCardData();
    EXPECT_EQ(read("DATA/FuncText.lnk"), "\"282D29\"\r\n\"2531\"\r\n\"4341534831\"\r\n");
    EXPECT_EQ(read("DATA/FuncText.bck"), keys);
    EXPECT_TRUE(boxes.boxes().empty());

    // The texts card shows the lines as they lie: the code beside its text.
    openDefs("Function_Text", "Function_Text");
    ASSERT_TRUE(LoadCardData());
    EXPECT_FALSE(cardData().FunctionTextsKeyed);
    EXPECT_EQ(cell(1, 2), "02");
    EXPECT_EQ(cell(2, 2), "\"2531\"");
    EXPECT_EQ(cell(1, 4), "NULL");
    StoreCardData();
    EXPECT_EQ(read("DATA/FuncText.bck"), keys);
    EXPECT_EQ(read("DATA/FuncText.lnk"), "\"282D29\"\r\n\"2531\"\r\n\"4341534831\"\r\n");
}

}  // namespace
