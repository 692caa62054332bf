// Display texts, widths, list comparisons and insert positions of card fields.
#include <gtest/gtest.h>

#include "card_fixture.h"
#include "cards/values.h"
#include "kavora/carddata.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "win_currency.h"

using kavora::cardData;
using kavora::globals;

namespace {

// The fields cover one type code each, apart from the last two, Lock and Ctl, which are a pair of
// type P. FieldTable counts from 0 and RecordData columns from 1, so index 7 is column 8, type B.
class Values : public CardFixture {
protected:
    Values()
    {
        // The expected money texts need the dollar settings and this divisor together: a stored
        // 1500 divided by 100 is shown as $15.00.
        EXPECT_TRUE(kvtest::useDollarCurrency());
        globals().CurrencyDivisor = 100;
        write("Ctrldata1.ini",
              "[F]\nnum=10\nkey1=P,g,1,0,P,4,0,9999\nkey2=PSC,g,2,0,PSC,8,-9999999,9999999\n"
              "key3=PC,g,3,0,PC,8,0,99999999\nkey4=PD,g,4,0,PD2,6,0,99999\nkey5=PF,g,5,0,PF2,4,-50,50\n"
              "key6=H,g,6,0,H,4,0,65535\nkey7=X,g,7,0,X,10,0,0\nkey8=B,g,8,0,B,1,0,9\n"
              "key9=Lock,g,9,0,P,2,0,99,Ctl\nkey10=Ctl,g,10,0,P,2,0,99\n");
        openDefs("F", "F");
        auto& c = cardData();
        c.FieldMap[0].LastColumn = 10;
        c.ColumnAttributes = {0, 4, 9, 8, 6, 4, 4, 10, 1, 2, 2};
        c.RecordData.recreate(10, 3);
        // Row 0 is filled as well, so a test sees a real value only in the cells it sets itself.
        for (int col = 1; col <= 10; ++col)
            for (int r = 0; r <= 3; ++r)
                c.RecordData.set(col, r, "NULL");
        c.OptionList = {{5, "g", "0", "Preset"}, {5, "g", "1", "Open price"}, {5, "g", "2", "Inhibit"}};
        c.OptionCount = 3;
        // FirstOption and OptionTotal mark the slice of OptionList that belongs to column 8, here
        // entries 0 to 2. Without them the stored code 1 could not be turned into "Open price".
        c.FieldTable[7].FirstOption = 0;
        c.FieldTable[7].OptionTotal = 3;
        c.CurrentRecordIndex = 1;
    }
    std::string shown(int column, std::string_view stored, std::string_view field)
    {
        // The cell is written by column but read back by field name, so both arguments must mean
        // the same field; otherwise the text of an untouched cell comes back.
        cardData().RecordData.set(column, 1, stored);
        return cards::FormatFieldForDisplay(kavora::cardData(), field, 1);
    }
};

TEST_F(Values, DisplayTextByTypeCode)
{
    // The less obvious rows: a negative P is shown as one blank; a five-digit PF carries its sign
    // in the first digit, so 10825 is -8.25; 0012 in PD gives 12.00 while 000510 gives 5.10; X
    // turns pairs of hex digits into characters and keeps trailing blanks; a B code without an
    // option gives "NULL".
    struct Case {
        int column;
        const char* field;
        const char* stored;
        const char* shown;
    } cases[] = {
        {1, "P", "0012", "12"},
        {1, "P", "-5", " "},
        {1, "P", "0000", "0"},
        {2, "PSC", "-00001500", "-$15.00"},
        {2, "PSC", "+00001500", "$15.00"},
        {3, "PC", "00001250", "$12.50"},
        {4, "PD", "000510", "5.10"},
        {4, "PD", "0012", "12.00"},
        {5, "PF", "00825", "8.25"},
        {5, "PF", "10825", "-8.25"},
        {5, "PF", "00000", "0.00"},
        {5, "PF", "00050", "0.50"},
        {6, "H", "00FF", "255"},
        {7, "X", "\"41422020\"", "AB  "},
        {8, "B", "1", "Open price"},
        {8, "B", "7", "NULL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(c.column, c.stored, c.field), c.shown) << c.field << " " << c.stored;
}

TEST_F(Values, WidthsAndMaxLengths)
{
    auto& c = cardData();
    c.RecordData.set(7, 1, "\"4142434445\"");
    c.RecordData.set(1, 1, "0012");
    EXPECT_EQ(cards::GetFieldTextWidth(kavora::cardData(), "PC", 1), 11);       // $999,999.99
    EXPECT_EQ(cards::GetFieldTextWidth(kavora::cardData(), "PSC", 1), 1 + 13);  // + and $9,999,999.99 (nine digits)
    EXPECT_EQ(cards::GetFieldTextWidth(kavora::cardData(), "PD", 1), 7);
    EXPECT_EQ(cards::GetFieldTextWidth(kavora::cardData(), "X", 1), 10);
    EXPECT_EQ(cards::GetFieldTextWidth(kavora::cardData(), "H", 1), 4);
    EXPECT_EQ(cards::GetFieldTextWidth(kavora::cardData(), "P", 1), 4);
    // FieldMaxLength takes the FieldTable index and not the column, so 5 is field H in column 6.
    EXPECT_EQ(cards::FieldMaxLength(kavora::cardData(), 5), 8);  // H: twice
    EXPECT_EQ(cards::FieldMaxLength(kavora::cardData(), 6), 5);  // X: 10 / 2
    // Only the stored cell changes between the X checks, so the limit follows its digits without
    // the quotes. Halves go to the even neighbour: 4.5 becomes 4 and 5.5 becomes 6, where ordinary
    // rounding up would give 5 for the first.
    c.RecordData.set(7, 1, "\"414243444\"");
    EXPECT_EQ(cards::FieldMaxLength(kavora::cardData(), 6), 4);  // 9 / 2 = 4.5 -> 4
    c.RecordData.set(7, 1, "\"41424344454\"");
    EXPECT_EQ(cards::FieldMaxLength(kavora::cardData(), 6), 6);             // 11 / 2 = 5.5 -> 6
    EXPECT_EQ(cards::FieldMaxLength(kavora::cardData(), 7), std::nullopt);  // B
    EXPECT_EQ(cards::FieldMaxLength(kavora::cardData(), 4), std::nullopt);  // PF
}

TEST_F(Values, ComboComparison)
{
    auto& c = cardData();
    // P texts are compared by numeric value, so "5" equals "05". For B the stored code is matched
    // with the caption's option, a caption without an option counts as changed, and a "NULL" cell
    // counts as unchanged whatever is shown.
    struct Case {
        int field, column;
        const char* cell;
        const char* text;
        int changed;
    } cases[] = {
        {0, 1, "5", "05", 0},      {0, 1, "5", "6", 1},          {0, 1, "abc", "0", 0},  // two texts of value 0
        {0, 1, "abc", "abd", 0},   {0, 1, "12", "12", 0},        {7, 8, "1", "Open price", 0},
        {7, 8, "1", "Inhibit", 1}, {7, 8, "NULL", "Inhibit", 0}, {7, 8, "1", "No such", 1},
    };
    for (const auto& k : cases) {
        c.RecordData.set(k.column, 1, k.cell);
        EXPECT_EQ(cards::IsComboChanged(kavora::cardData(), k.text, k.field), k.changed) << k.cell << " / " << k.text;
    }
}

TEST_F(Values, ControllingField)
{
    auto& c = cardData();
    // The result 1 means off, and a field without a controlling field gives it too.
    EXPECT_EQ(cards::IsControllingFieldOff(kavora::cardData(), 0), 1);  // none
    c.FieldTable[8].ControlField = "Ctl";
    c.RecordData.set(10, 1, "0");
    EXPECT_EQ(cards::IsControllingFieldOff(kavora::cardData(), 8), 1);
    c.RecordData.set(10, 1, "3");
    EXPECT_EQ(cards::IsControllingFieldOff(kavora::cardData(), 8), 0);
    c.FieldTable[8].ControlField = "Missing";
    // The answer and the title file must be in place before the call, because the unknown name
    // brings up a message box captioned from that file.
    boxes.answer(ui::vbOK);
    write("Mes_Text.ini", "[Window Title]\nTitle=Kavora\n");
    EXPECT_EQ(cards::IsControllingFieldOff(kavora::cardData(), 8), 1);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Missing : not defined");
    EXPECT_EQ(boxes.boxes()[0].caption, "Kavora");
}

TEST_F(Values, InsertPositions)
{
    const std::vector<std::string> list{"10", "20", "30"};
    // Positions count from 1. A number already in the list gives -1, and one above the last gives
    // the size plus one, so 31 goes to 4.
    EXPECT_EQ(cards::ListInsertPosition(list, 20), -1);
    EXPECT_EQ(cards::ListInsertPosition(list, 5), 1);
    EXPECT_EQ(cards::ListInsertPosition(list, 25), 3);
    EXPECT_EQ(cards::ListInsertPosition(list, 31), 4);
    EXPECT_EQ(cards::ListInsertPosition({}, 7), 1);

    auto& c = cardData();
    // Codes lie end to end, four characters apiece. Record r starts at (kBlockSlots + r) * 4,
    // which skips the whole first block and slot 0 of the second.
    c.PluCodeList.assign(static_cast<std::size_t>(kavora::kPluBlocks) * kavora::kBlockSlots * 4, ' ');
    const char* codes[] = {"0010", "0020", "0030"};
    for (int r = 1; r <= 3; ++r)
        std::copy(codes[r - 1], codes[r - 1] + 4, c.PluCodeList.begin() + (kavora::kBlockSlots + r) * 4);
    c.PluRecordCount = 3;
    // Stops the test if the layout built above is not the one pluCode reads, since the positions
    // below would then mean nothing.
    ASSERT_EQ(kavora::pluCode(cardData(), 1), "0010");
    bool exists = false;
    EXPECT_EQ(cards::PluInsertPosition(kavora::cardData(), 25, exists), 3);
    EXPECT_FALSE(exists);
    EXPECT_EQ(cards::PluInsertPosition(kavora::cardData(), 5, exists), 1);
    EXPECT_EQ(cards::PluInsertPosition(kavora::cardData(), 40, exists), 4);
    // For a code already present only the flag is checked; the returned position is left open.
    cards::PluInsertPosition(kavora::cardData(), 20, exists);
    EXPECT_TRUE(exists);
}

TEST(CardNames, FileCodeAndFirstWord)
{
    EXPECT_EQ(cards::fileCodeOf("PLU Item"), "PLU");
    EXPECT_EQ(cards::fileCodeOf("Stack_Report List"), "Stack_Report");
    EXPECT_EQ(cards::fileCodeOf("Time_Preset"), "Time_Preset");
    // The first word here has 51 characters, and a word that long gives an empty code instead of a
    // shortened one.
    EXPECT_EQ(cards::fileCodeOf(std::string(50, 'A') + "B C"), "");
    EXPECT_EQ(cards::firstWordOf("Function List"), "Function");
}

}  // namespace
