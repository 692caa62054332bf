// Conversions of the tax card's fields by type code and column width.
#include "tax_fixture.h"

using namespace kavora;
using namespace home;

namespace {

// The tests below share this one card. Its last entry, P0, carries the type code QQ, which the
// conversions do not know, so it shows what happens to a type outside their list.
class TaxFields : public TaxFixture {
protected:
    TaxFields()
    {
        // One card with a field of each type the conversions tell apart.
        write("Ctrldata1.ini", "[T]\nnum=7\nkey1=P2,g,1,0,P,2,0,99\nkey2=PC5,g,2,0,PC,5,0,99999\n"
                               "key3=PD4,g,3,0,PD4,8,0,9999999\nkey4=PS,g,4,0,PS,4,-999,999\n"
                               "key5=PSC,g,5,0,PSC,6,-99999,99999\nkey6=PD2,g,6,0,PD2,6,0,99999\n"
                               "key7=P0,g,7,0,QQ,2,0,9\n");
        openDefs("T", "T");
        auto& c = cardData();
        c.FieldMap[0].LastColumn = 7;
        // Slot 0 belongs to the column before the fields. The other widths repeat the number after
        // the type code in each entry above (P2 has 2, PC5 has 5, PD4 has 8) and must be changed
        // together with them.
        c.ColumnAttributes = {1, 2, 5, 8, 4, 6, 6, 2};
        c.RecordData.recreate(8, 2);
        c.CurrentRecordIndex = 1;
    }
};

TEST_F(TaxFields, FormatTaxFieldText)
{
    struct Case {
        const char *field, *in, *out;
    };
    // A P2 value is filled with zeros to its width of 2, and PC5 drops the dollar sign and point
    // before filling to 5. PD4 fills the fraction to four places but does not cut a longer one. An
    // unknown type or field name returns the text unchanged.
    for (const Case& k : std::vector<Case>{{"P2", "5", "05"},
                                           {"PC5", "$12.50", "01250"},
                                           {"PD4", "6.0625", "6.0625"},
                                           {"PD4", "6.5", "6.5000"},
                                           {"PD4", "6", "6.0000"},
                                           {"PD4", "", "0.0000"},
                                           {"PD4", "6.06251", "6.06251"},
                                           {"PS", "-12", "-12"},
                                           {"PSC", "+1.00", "+1.00"},
                                           {"P0", "x7", "x7"},
                                           {"Unknown", "abc", "abc"}})
        EXPECT_EQ(FormatTaxFieldText(k.field, k.in), k.out) << k.field << " " << k.in;
}

TEST_F(TaxFields, ShownAndStoredForms)
{
    auto& c = cardData();
    c.RecordData.set(3, 1, "1000650");  // PD4 stored without a sign
    // The first digit is the sign and the rest are hundredths: 1650 splits into 1 and 650, shown
    // as -6.5 with the trailing zero dropped.
    c.RecordData.set(6, 1, "1650");
    c.RecordData.set(2, 1, "01250");
    EXPECT_EQ(GetFieldShowText("PC5", 1), "$12.50");
    EXPECT_EQ(GetRateShowText("PD2", 1), "-6.5");  // sign "1": negative
    c.RecordData.set(6, 1, "0650");
    EXPECT_EQ(GetRateShowText("PD2", 1), "6.5");
    c.RecordData.set(2, 1, "NULL");
    EXPECT_EQ(GetFieldShowText("PC5", 1), "-$0.01");  // "NULL" reads as -1

    struct Amount {
        const char* text;
        double value;
    };
    // Results are in cents. A point makes the text dollars, so 1.5 and 1. give 150 and 100, while
    // 150 without a point is already cents. Minus signs and parentheses do not make the result
    // negative.
    for (const Amount& a : std::vector<Amount>{{"$0.05", 5},
                                               {"", 0},
                                               {"($1.00)", 100},
                                               {"-1.00", 100},
                                               {"$1,600.00", 160000},
                                               {"1.5", 150},
                                               {"1.", 100},
                                               {"150", 150}})
        EXPECT_EQ(AmountTextToNumber(a.text), a.value) << a.text;

    const std::int32_t pd2 = FindFieldIndex(cardData(), "PD2");
    struct Rate {
        const char *in, *out;
    };
    // The stored form is a sign digit and five more digits, the width of 6. A fraction shorter
    // than two places is filled first, so 1.5 becomes 150 and then 000150.
    for (const Rate& r : std::vector<Rate>{
             {"-1.5", "100150"}, {"+1.5", "000150"}, {"1.5", "000150"}, {"0", "000000"}, {"12.345", "012345"}})
        EXPECT_EQ(RateTextToStored(r.in, pd2), r.out) << r.in;

    // The limit counts the column's digits plus the marks around them: PC5 has 5 digits, a dollar
    // sign and a point, which makes 7.
    EXPECT_EQ(GetFieldMaxLength("PC5", 1), 7);   // $999.99
    EXPECT_EQ(GetFieldMaxLength("PD4", 1), 9);   // 9999.9999
    EXPECT_EQ(GetFieldMaxLength("PSC", 1), 10);  // +$9,999.99
    EXPECT_EQ(MaxLengthByType(FindFieldIndex(cardData(), "P0")), -1);
}

TEST_F(TaxFields, BitValueByExactCaption)
{
    auto& c = cardData();
    c.OptionList = {{2, "g", "00", "Prohibited"}, {2, "g", "01", "% Tax"}, {2, "g", "02", "Tax table"}};
    // A hit returns the option's two-digit code. A miss returns a single "0", which differs from
    // "00", the real code of Prohibited. The last two calls miss although their caption is in the
    // list.
    EXPECT_EQ(GetBitValue(0, 3, "Tax table"), "02");
    EXPECT_EQ(GetBitValue(0, 3, "tax table"), "0");
    EXPECT_EQ(GetBitValue(0, 0, "Prohibited"), "0");
    EXPECT_EQ(GetBitValue(1, 2, "Prohibited"), "0");
}

}  // namespace
