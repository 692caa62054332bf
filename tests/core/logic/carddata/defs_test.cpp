// Field, display and option definitions and the card texts.
#include "card_fixture.h"

using namespace kavora;

namespace {

// Checks how the ini definition files become the field table, display items and option list held
// in cardData(). A typical test writes files through the fixture, runs a loader and reads that
// shared state back. A loader that refuses its input shows a message box, so the test queues an
// answer in boxes before the call and inspects the recorded box afterwards. Order matters where
// tables refer to each other: options are sorted before the fields' option ranges are refreshed,
// and card texts are applied after the display items and options are in place.
class Defs : public CardFixture {};

// num promises two lines, but key2 stops after its second part. The load fails and names that line
// by its number, while the entry already read from key1 stays in the table.
TEST_F(Defs, FaultyFieldLineRaisesTheDefinitionBoxAndKeepsOnlyStoredEntries)
{
    write("Ctrldata1.ini", "[Time_Preset]\nnum=2\nkey1=Time1,mtimtbl,1,0,P,4,0,2359\nkey2=Time2\n");
    // The answer has to be queued first, because the box is raised inside the load call.
    boxes.answer(ui::vbOK);
    EXPECT_FALSE(LoadCtrlData(cardData(), "Time_Preset"));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "DEF\r\n LINE 2 NG");
    EXPECT_EQ(boxes.boxes()[0].caption, "ERR");
    EXPECT_EQ(boxes.boxes()[0].style, ui::vbOKOnly);
    EXPECT_EQ(cardData().FieldCount, 1);  // no empty entries for later walks
}

// Same rule as for field lines, with other words: the text starts with DISP instead of DEF and the
// caption is NG instead of ERR. The title line before the broken one is kept, so the item count is
// 1 although num says 2.
TEST_F(Defs, FaultyDisplayLineUsesTheDisplayTextAndTheMessageTitle)
{
    write("DispPgm1.ini", "[Card]\nnum=2\nkey1=Title,0,0,Title,1,1,0,0,20\nkey2=A,1\n");
    boxes.answer(ui::vbOK);
    EXPECT_FALSE(LoadDispDefs(cardData(), "Card"));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "DISP\r\n LINE 2 NG");
    EXPECT_EQ(boxes.boxes()[0].caption, "NG");
    EXPECT_EQ(cardData().DisplayItemCount, 1);
}

// Pins the limit from both sides: a text field of width 42 is refused and one of width 41 is
// accepted.
TEST_F(Defs, TextWiderThanACellIsRefusedAtLoad)
{
    write("Ctrldata1.ini", "[PLU]\nnum=1\nkey1=Text,pludata,1,0,X,42,0,0\n");
    boxes.answer(ui::vbOK);
    EXPECT_FALSE(LoadCtrlData(cardData(), "PLU"));
    EXPECT_EQ(boxes.boxes().size(), 1u);
    // Only the width differs from the line refused above, so the earlier failure can have no other
    // cause. Writing the same file again also shows that the next load sees the new content.
    write("Ctrldata1.ini", "[PLU]\nnum=1\nkey1=Text,pludata,1,0,X,41,0,0\n");
    EXPECT_TRUE(LoadCtrlData(cardData(), "PLU"));
}

// A group names a data file: a path in its place is a faulty definition.
TEST_F(Defs, DataFileNameMustBePlain)
{
    // Covers a parent path, a subfolder, a drive prefix and the two bare dot names, with either
    // kind of slash.
    for (const char* group : {"..\\pludata", "sub/pludata", "C:pludata", "..", "."}) {
        // Boxes pile up across passes, so without this the count of 1 below would hold for the
        // first group alone.
        boxes.clear();
        write("Ctrldata1.ini", std::string("[PLU]\nnum=1\nkey1=Text,") + group + ",1,0,X,4,0,0\n");
        boxes.answer(ui::vbOK);
        EXPECT_FALSE(LoadCtrlData(cardData(), "PLU")) << group;
        ASSERT_EQ(boxes.boxes().size(), 1u) << group;
        EXPECT_EQ(boxes.boxes()[0].text, "DEF\r\n LINE 1 NG");
    }
    // A dot inside an otherwise plain name is allowed; only the names "." and ".." themselves are
    // refused.
    write("Ctrldata1.ini", "[PLU]\nnum=1\nkey1=Text,pludata.x,1,0,X,4,0,0\n");
    EXPECT_TRUE(LoadCtrlData(cardData(), "PLU"));
}

// Section A has a Fiscal key, so its lines carry nine parts with the control field in fifth place.
// Section B has none and its lines carry eight, the type code following the link key directly.
// Reading one layout as the other would shift type, width and limits by one part.
TEST_F(Defs, FieldLinesSplitAsWritten)
{
    write("Ctrldata.ini", "[A]\nnum=5\nkey1=Qty,PLU,3,,Lim,P,2,0,99\nkey2=N,PLU2,2.5,7,c,X,3,,\n"
                          "key4=M,PLU,4,0,,PD2,6,-1.5,1,2\nkey5=L,LU,1,0,,B,1,0,1\nFiscal=yes\n"
                          "[B]\nnum=1\nkey1=Qty,PLU,3,,P,2,0,99\n");
    ASSERT_TRUE(LoadCtrlData(cardData(), "A"));
    const auto& t = cardData().FieldTable;
    ASSERT_EQ(cardData().FieldCount, 4);  // key3 missing: skipped
    // The part between the third and fourth comma is empty, and an empty link key is stored as
    // "0".
    EXPECT_EQ(t[0].LinkKey, "0");
    EXPECT_EQ(t[0].ControlField, "Lim");
    EXPECT_EQ(t[0].TypeCode, "P");
    EXPECT_EQ(t[0].Width, 2);
    EXPECT_EQ(t[0].Maximum, 99);
    EXPECT_EQ(t[1].Column, 2);   // 2.5 rounds to the even neighbour
    EXPECT_EQ(t[1].Minimum, 0);  // two trailing commas
    EXPECT_EQ(t[1].Maximum, 0);
    EXPECT_EQ(t[2].Minimum, -1.5);
    EXPECT_EQ(t[2].Maximum, 1);  // "1,2": the rest of the line, read as a number
    // Entries close up over the missing key3, so key5 lands at index 3. A table index is therefore
    // not the key number minus one.
    EXPECT_EQ(t[3].Name, "L");
    // Each group is listed once, in order of first use, although PLU occurs in two lines. LU gets
    // its own entry even though its letters also occur inside "PLU,", so groups must be compared
    // as whole names.
    EXPECT_EQ(cardData().FieldMapNames, "PLU,PLU2,LU,");
    EXPECT_EQ(cardData().FieldMapCount, 3);

    ASSERT_TRUE(LoadCtrlData(cardData(), "B"));  // no "Fiscal": eight fields
    EXPECT_EQ(cardData().FieldTable[0].ControlField, "");
    EXPECT_EQ(cardData().FieldTable[0].TypeCode, "P");
    EXPECT_EQ(cardData().FieldTable[0].Maximum, 99);
}

// Two lookup rules meet here. Single keys such as ReadWrite or block are taken from the first file
// that has them, while the key lines come from the file that holds num, here Ctrldata2.ini.
// Changing one rule must not change the other.
TEST_F(Defs, KeysComeFromTheFirstFileThatHasThemButLinesFromTheFileOfNum)
{
    write("Ctrldata.ini", "[C]\nReadWrite=4\n");
    write("Ctrldata1.ini", "[C]\nReadWrite=1\nblock=5\nMode=file\n");
    write("Ctrldata2.ini", "[C]\nnum=1\nkey1=F,g,1,0,P,2,0,9\nblock=12\nMode=File\nPLUCodeCheck=ON\n");
    write("Ctrldata3.ini", "[C]\nkey2=G,g,2,0,P,2,0,9\n");
    ASSERT_TRUE(LoadCtrlData(cardData(), "C"));
    EXPECT_EQ(cardData().FieldCount, 1);
    // Ctrldata.ini comes first with ReadWrite=4, so the 1 in Ctrldata1.ini is not used. The
    // caption ending in " List" turns 4 into 14; the next check shows that the capital L matters.
    EXPECT_EQ(GetCtrlReadWrite("C", "C List"), 14);
    EXPECT_EQ(GetCtrlReadWrite("C", "C list"), 4);
    // A section that is in none of the files gives 0.
    EXPECT_EQ(GetCtrlReadWrite("Clerk", "Clerk"), 0);
    // The block text is padded to two digits, 5 becoming "05", while the number form stays 5. The
    // default for an unknown section is block 1 in both forms.
    EXPECT_EQ(GetCtrlBlock("C"), "05");
    EXPECT_EQ(GetCtrlBlockNumber("C"), 5);
    EXPECT_EQ(GetCtrlBlock("none"), "01");
    EXPECT_EQ(GetCtrlBlockNumber("none"), 1);
    EXPECT_TRUE(IsCtrlModeNotFile("C"));  // "file" in Ctrldata1 wins and is not "File"
    EXPECT_TRUE(IsPluCodeCheckOn("C"));
}

// Columns of several groups lie one after another, so a group's column is offset by the last
// column of the group before it.
TEST_F(Defs, FieldMapColumnsAndDataAvailability)
{
    write("Ctrldata.ini", "[T]\nnum=3\nkey1=A,g1,1,0,P,2,0,9\nkey2=B,g2,3,0,P,2,0,9\nkey3=C,g2,1,0,P,2,0,9\n");
    ASSERT_TRUE(LoadCtrlData(cardData(), "T"));
    // The map has to be set up from the loaded fields before LastColumn is filled in by hand.
    InitFieldMap(cardData());
    cardData().FieldMap[0].LastColumn = 7;
    // g1 ends at column 7, so column 3 of g2 is 7 + 3 = 10. The first group has no offset and an
    // unknown group gives -1.
    EXPECT_EQ(GetFieldColumn(cardData(), "g2", 3), 10);
    EXPECT_EQ(GetFieldColumn(cardData(), "g1", 1), 1);
    EXPECT_EQ(GetFieldColumn(cardData(), "nope", 1), -1);
    // Marks the group file of field B as absent. The last argument then selects the lookup: 1
    // takes the name as a field, 2 as a group. A name that is not found counts as available.
    cardData().FieldTable[1].GroupFileCount = 1;
    EXPECT_FALSE(IsFieldDataAvailable(cardData(), "B", 1));
    EXPECT_FALSE(IsFieldDataAvailable(cardData(), "g2", 2));
    EXPECT_TRUE(IsFieldDataAvailable(cardData(), "X", 1));
    EXPECT_TRUE(IsFieldDataAvailable(cardData(), "unknown", 2));
}

// Covers the prefix letters with their number limits first, then the stack range types that cut
// and pad a pair of range texts.
TEST_F(Defs, PrefixLettersAndStackRanges)
{
    write("Ctrldata1.ini", "[PLU]\nPM=A,B\nPM-A=x,100,199\n[Stack_Range Type]\n02=02,4,2\n01=01,0,3\n00=00,1,1\n"
                           "07=03,3,3\n09=03,-2,9\n");
    // LoadCtrlDataPages is given no section name; it works on the file code set here.
    cardData().CurrentFileCode = "PLU";
    LoadCtrlDataPages(cardData());
    const auto& p = cardData().PageLimitList;
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].Text, "x");
    EXPECT_EQ(p[0].Letter, "A");
    EXPECT_EQ(p[0].Minimum, 100);
    EXPECT_EQ(p[0].Maximum, 199);
    // B is listed under PM but has no PM-B line. It still gets an entry, with a maximum of 0.
    EXPECT_EQ(p[1].Letter, "B");
    EXPECT_EQ(p[1].Maximum, 0);

    struct Case {
        const char* key;
        const char* from;
        const char* to;
        const char* type;
        const char* wantFrom;
        const char* wantTo;
    };
    // The two numbers after the type say how many trailing characters of each text are kept. For
    // key 02, "12345F" keeps its last four, 345F, which becomes 345000, and "F0F099" keeps 99,
    // which becomes 990000. For key 01 a count of 0 fills the first text with F. Key 09 shows a
    // negative count giving zeros and a count of 9 taking the whole six characters.
    for (const Case& k :
         {Case{"02", "12345F", "F0F099", "02", "345000", "990000"},
          Case{"01", "123456", "123456", "01", "FFFFFF", "456000"}, Case{"00", "1", "2", "00", "FFFFFF", "FFFFFF"},
          Case{"09", "12", "123456", "03", "000000", "123456"}, Case{"zz", "12", "34", "FF", "12", "34"}}) {
        // Working copies, because the call rewrites both texts in place. For the undefined key zz
        // it returns type FF and leaves them as they were.
        std::string from = k.from, to = k.to;
        EXPECT_EQ(GetStackRangeDefs(k.key, 6, from, to), k.type) << k.key;
        EXPECT_EQ(from, k.wantFrom) << k.key;
        EXPECT_EQ(to, k.wantTo) << k.key;
    }
    std::int32_t w = 0;
    EXPECT_TRUE(GetStackRangeType("07", w));
    EXPECT_EQ(w, 3);
}

// DispPgm.ini without a number is not read for display items, unlike Ctrldata.ini for fields, so
// the item "Never" must not turn up. The search passes over missing numbers and stops at
// DispPgm3.ini.
TEST_F(Defs, DisplayItemsFromTheFirstNumberedFileWithNum)
{
    write("DispPgm.ini", "[Card]\nnum=1\nkey1=Never,0,0,Text,9,9,0,0,0\n");
    write("DispPgm3.ini", "[Card]\nnum=3\nkey1=Price,0,2,Text,3,2,4,40,0\nkey3=Code,1,0,TextNum,5,1,4,8,6\n");
    ASSERT_TRUE(LoadDispDefs(cardData(), "Card"));
    const auto& c = cardData();
    // num is 3 but key2 is missing, so two items remain and Code moves up to index 1.
    ASSERT_EQ(c.DisplayItemCount, 2);
    EXPECT_EQ(c.DisplayItems[0].FieldName, "Price");
    EXPECT_EQ(c.DisplayItems[0].CaptionSide, 2);
    EXPECT_EQ(c.DisplayItems[0].CellColumn, 3);
    EXPECT_EQ(c.DisplayItems[0].CellRow, 2);
    EXPECT_EQ(c.DisplayItems[0].SpaceAbove, 4);
    EXPECT_EQ(c.DisplayItems[0].SpaceLeft, 40);
    EXPECT_EQ(c.DisplayItems[1].WidthChars, 6);
    // The layout limits are the largest column and the largest row over all items, 5 from Code and
    // 2 from Price, and so need not come from the same item.
    EXPECT_EQ(c.LayoutMax1, 5);
    EXPECT_EQ(c.LayoutMax2, 2);
    EXPECT_EQ(FindKeyDisplayItem(cardData()), 1);

    // The width 40000 does not fit a signed 16-bit number, whose maximum is 32767, so the line is
    // refused instead of wrapping to a negative width.
    write("DispPgm1.ini", "[Big]\nnum=1\nkey1=A,0,0,Text,1,1,0,0,40000\n");
    boxes.answer(ui::vbOK);
    EXPECT_FALSE(LoadDispDefs(cardData(), "Big"));  // outside 16 bits
}

// The switches take their section from the global card name, not from an argument. A card without
// a section falls back to Apply on, Create/Delete off and the text "NULL" for the reference.
TEST_F(Defs, CardSwitches)
{
    write("DispPgm2.ini", "[PLU Item]\nApply=off\nCreate/Delete=on\nDelReferance=pludata\n");
    globals().CurrentCardName = "PLU Item";
    EXPECT_EQ(IsApplyOn(), 0);
    EXPECT_EQ(IsCreateDeleteOn(), 1);
    EXPECT_EQ(GetDelReference(), "pludata");
    globals().CurrentCardName = "Other";
    EXPECT_EQ(IsApplyOn(), 1);
    EXPECT_EQ(IsCreateDeleteOn(), 0);
    EXPECT_EQ(GetDelReference(), "NULL");
}

// Options belong to a field when group and list number match the field's group and column: list 1
// goes to Mode and list 5 to Other. Values are compared as text, so within list 1 the order is 10,
// 2, 9.
TEST_F(Defs, OptionsSortByListThenValueBytesAndAttach)
{
    write("Ctrldata1.ini", "[G]\nnum=2\nkey1=Mode,grp,1,0,B,2,0,99\nkey2=Other,grp,5,0,B,1,0,1\n");
    write("BitTbl.ini", "[grp]\nnum=5\nkey1=1,10,Ten\nkey2=1,9,Nine\nkey3=1,2,Two\nkey4=5,1,On\nkey5=5,0,Off\n");
    openDefs("G", "G");
    ASSERT_TRUE(LoadBitTable(cardData(), "G"));
    ASSERT_EQ(cardData().OptionCount, 5);
    // Sorting must come before the refresh, because each field stores only a first index and a
    // count, which describe its options only when those lie side by side.
    SortOptionsByList(cardData(), 5);
    RefreshOptionList(cardData(), 5);
    const auto& o = cardData().OptionList;
    std::vector<std::string> order;
    for (const auto& e : o)
        order.push_back(e.Caption);
    EXPECT_EQ(order, (std::vector<std::string>{"Ten", "Two", "Nine", "Off", "On"}));
    const FieldDef& mode = cardData().FieldTable[0];
    EXPECT_EQ(mode.FirstOption, 0);
    EXPECT_EQ(mode.OptionTotal, 3);
    // The caption is looked up by value within the field's own range: 9 gives Nine, and 7, which
    // list 1 does not hold, gives "NULL".
    EXPECT_EQ(GetOptionCaption(cardData(), mode.FirstOption, mode.OptionTotal, 9), "Nine");
    EXPECT_EQ(GetOptionCaption(cardData(), mode.FirstOption, mode.OptionTotal, 7), "NULL");
    EXPECT_EQ(cardData().FieldTable[1].FirstOption, 3);
    // Five options were loaded, yet the flag is false, so it does not tell whether there are
    // options.
    EXPECT_FALSE(cardData().BitTableFound);
}

// The result counts from the first entry of the range, not from the start of the list. Values are
// compared as numbers, so "08" matches 8.
TEST_F(Defs, FindOptionIndexIsRelativeToTheFirstEntry)
{
    auto& o = cardData().OptionList;
    o.clear();
    // The value 1 occurs twice, at indexes 5 and 7. A range starting at 4 must report the earlier
    // one, 5 - 4 = 1.
    for (const char* v : {"09", "08", "07", "06", "00", "01", "02", "01", " 7"})
        o.push_back(OptionEntry{0, "g", v, ""});
    struct Case {
        std::int32_t first, count, value, expected;
    } cases[] = {
        {4, 3, 1, 1},                  // entries 4-6 "00", "01", "02": "01" reads as 1
        {4, 3, 7, -1},                 // "07" lies before the range
        {4, 0, 0, -1},                 // no entries
        {4, -2, 0, -1}, {4, 4, 1, 1},  // the first equal one
        {5, 4, 7, 3},                  // " 7": Val skips the blank
        {7, 10, 9, -1},                // past the end of the list
        {-2, 4, 8, 3},                 // entries before the list are passed over
        {0, 1, 9, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindOptionIndex(cardData(), c.first, c.count, c.value), c.expected)
            << c.first << "," << c.count << "," << c.value;
}

TEST_F(Defs, LongOptionListsSortWithoutAFixedStack)
{
    auto& o = cardData().OptionList;
    // The product scatters 5000 entries over 97 list numbers, so the input is far from sorted and
    // each list number occurs about fifty times.
    for (int i = 0; i < 5000; ++i)
        o.push_back(OptionEntry{(i * 7919) % 97, "g", std::to_string(i), ""});
    SortOptionsByList(cardData(), 5000);
    EXPECT_TRUE(std::is_sorted(o.begin(), o.end(), [](auto& a, auto& b) { return a.ListNo < b.ListNo; }));
}

TEST_F(Defs, DisplaySectionNarrowsTheOptionLines)
{
    write("Ctrldata1.ini", "[G]\nnum=1\nkey1=Mode,PLU,5,0,B,1,0,9\n");
    write("BitTbl1.ini", "[PLU]\nnum=3\nkey1=5,0,Off\nkey2=5,1,On\nkey3=5,2,Maybe\n");
    write("DispPgm1.ini", "[G]\nPLU=2,3\n");
    openDefs("G", "G");
    ASSERT_TRUE(LoadBitTable(cardData(), "G"));
    EXPECT_EQ(cardData().OptionCount, 2);
    EXPECT_TRUE(cardData().BitTableFound);
    EXPECT_EQ(cardData().OptionList[0].Caption, "On");
}

// A plain keyN renames display item N and also the field of the same name; *keyN sets the caption
// of option N. Item and field must change together, or the item would no longer find its field.
TEST_F(Defs, CardTextsRenameItemsFieldsAndOptions)
{
    write("Ctrldata1.ini", "[G]\nnum=2\nkey1=Price,g,1,0,PC,6,0,999999\nkey2=Mode,g,2,0,B,1,0,9\n");
    write("DispPgm1.ini", "[G]\nnum=3\nkey1=Title,0,0,Title,1,1,0,0,20\nkey2=Price,0,1,Text,2,2,2,4,6\n"
                          "key3=Mode,0,1,DropDownList,2,3,2,4,8\n");
    write("BitTbl.ini", "[g]\nnum=3\nkey1=2,0,A\nkey2=2,1,B\nkey3=2,2,C\n");
    // Title and Key3 are there to be ignored, since key names are matched with their case. key9 is
    // listed but has no ninth item, so applying it must do nothing.
    write("PGM_Text1.ini", "[G]\nTitle=no\nkey1=Card title\nkey2=Unit Price\n*key3=Open\nkey9=beyond\nKey3=capital\n");
    openDefs("G", "G");
    ASSERT_TRUE(LoadBitTable(cardData(), "G"));
    SortOptionsByList(cardData(), cardData().OptionCount);
    RefreshOptionList(cardData(), cardData().OptionCount);
    ASSERT_TRUE(LoadDispDefs(cardData(), "G"));
    std::string list;
    EXPECT_EQ(GetTextKeyList(cardData(), "G", list), 4);
    EXPECT_EQ(list, "key1,key2,*key3,key9,");
    LoadPgmTextTable(cardData(), "G");
    ApplyPgmTexts(cardData());
    const auto& c = cardData();
    EXPECT_EQ(c.DisplayItems[0].FieldName, "Card title");
    EXPECT_EQ(c.DisplayItems[1].FieldName, "Unit Price");
    EXPECT_EQ(c.FieldTable[0].Name, "Unit Price");
    EXPECT_EQ(c.OptionList[2].Caption, "Open");  // no display range: *key3 is entry 2
    // From here on the field is found under its new name, so code running after the texts must not
    // look for "Price".
    EXPECT_EQ(FindFieldIndex(cardData(), "Unit Price"), 0);
}

// A label or item is unavailable when the field it stands for belongs to a group whose file is
// missing. Price is in the marked group g, Qty in h.
TEST_F(Defs, ControlFieldAvailability)
{
    write("Ctrldata1.ini", "[G]\nnum=2\nkey1=Price,g,1,0,PC,6,0,9\nkey2=Qty,h,1,0,P,2,0,9\n");
    write("DispPgm1.ini", "[G]\nnum=4\nkey1=T,0,0,Title,1,1,0,0,20\nkey2=Cap,0,0,Label,1,2,0,0,0\n"
                          "key3=Price,0,0,Text,2,2,0,0,0\nkey4=Qty,0,0,Text,1,3,0,0,0\n");
    openDefs("G", "G");
    ASSERT_TRUE(LoadDispDefs(cardData(), "G"));
    MarkGroupFileMissing(cardData(), "g");
    // No item has this name; the ending "Label" leads back to the field Price.
    EXPECT_FALSE(IsControlFieldAvailable(cardData(), "PriceLabel"));
    EXPECT_FALSE(IsControlFieldAvailable(cardData(), "Cap"));  // neighbour to the right is Price
    EXPECT_TRUE(IsControlFieldAvailable(cardData(), "T"));
    EXPECT_TRUE(IsControlFieldAvailable(cardData(), "Qty"));
}

// The first half fills three grid entries; the second reads font measures from a window that
// refuses the first size request.
TEST_F(Defs, GridCellNamesAndFontUnits)
{
    InitGridCellInfo(cardData(), 3);
    // The first name for a grid also forms its GridName, "Grid" plus the name. The second name for
    // the same number is only appended to the list.
    AddGridCellName(cardData(), 1, "a");
    AddGridCellName(cardData(), 1, "b");
    AddGridCellName(cardData(), 2, "c");
    AddGridCellName(cardData(), 3, "d");  // no free entry left but the last: nothing happens
    const auto& g = cardData().GridCellInfo;
    EXPECT_EQ(g[0].GridName, "Grida");
    EXPECT_EQ(g[0].GridNames, "a,b");
    EXPECT_EQ(g[1].GridNo, 2);
    EXPECT_EQ(g[2].GridNo, 0);

    struct Window : FontWindow {
        bool failFirst = true;
        std::string name;
        bool setFontName(std::string_view n) override
        {
            name = n;
            return true;
        }
        // Fails until a font name has been set, which forces GetFontMetrics to choose its
        // substitute font and try again.
        bool setFontSize(double) override { return !(failFirst && name.empty()); }
        bool setFontStyle(bool b, bool i) override { return b && !i; }
        bool fontSize(double& p) const override
        {
            p = 8.25;
            return true;
        }
        bool textMetrics(std::int32_t& h, std::int32_t& w) const override
        {
            h = 16;
            w = 7;
            return true;
        }
    } w;
    globals().CardFontSize = 9;
    ASSERT_TRUE(GetFontMetrics(cardData(), w));
    EXPECT_EQ(w.name, "MS Serif");
    // The size the window reports, 8.25, replaces the requested 9 and is stored as the whole
    // number 8.
    EXPECT_EQ(globals().CardFontSize, 8);
    EXPECT_EQ(cardData().CharHeight, 345);
    EXPECT_EQ(cardData().CharWidth, 140);
}

}  // namespace

namespace {

// A count that is no number, or below what the file allows, is as good as
// no count: the same box. A display count of 0 is a card without items.
TEST_F(Defs, NumThatIsNoCountIsRefusedAsMissing)
{
    struct Case {
        const char* file;
        const char* num;  // the line, "" = none
        const char* box;  // "" = defined, no box
    };
    const Case cases[] = {
        {"Ctrldata1.ini", "", "DEF\r\n Ctrldata1.ini"},
        {"Ctrldata1.ini", "num=-5\n", "DEF\r\n Ctrldata1.ini"},
        {"Ctrldata1.ini", "num=0\n", "DEF\r\n Ctrldata1.ini"},
        {"Ctrldata1.ini", "num=text\n", "DEF\r\n Ctrldata1.ini"},
        {"Ctrldata1.ini", "num=1\n", ""},
        {"DispPgm1.ini", "", "DISP\r\n DispPgm1.ini"},
        {"DispPgm1.ini", "num=-5\n", "DISP\r\n DispPgm1.ini"},
        {"DispPgm1.ini", "num=text\n", "DISP\r\n DispPgm1.ini"},
        {"DispPgm1.ini", "num=0\n", ""},
        {"DispPgm1.ini", "num=1\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.num);
        // The key line is the same for both files and num alone varies. It has too few parts for a
        // display line, yet num=1 passes, so this check judges the count and not the lines.
        write(c.file, std::string("[Card]\n") + c.num + "key1=A,grpA,1,0,P,2,0,99\n");
        cardData().DispMode = 2;
        boxes.clear();
        // An answer is queued only where a box is expected, and the other branch checks that none
        // was shown.
        if (*c.box)
            boxes.answer(ui::vbOK);
        const bool ctrl = std::string(c.file) == "Ctrldata1.ini";
        EXPECT_EQ(ctrl ? CtrlDataDefined("Card") : DispDefsDefined(cardData(), "Card"), !*c.box);
        if (*c.box) {
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, c.box);
        } else {
            EXPECT_TRUE(boxes.boxes().empty());
        }
    }
}

}  // namespace
