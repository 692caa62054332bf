// Key filter, checks on leaving, normalised texts and stored forms.
#include "card_fixture.h"
#include "kavora/inputchk.h"
#include "plat/ini.h"
#include "plat/path.h"
#include "win_currency.h"

using namespace kavora;

namespace {

// Tests the edit-box checks without a real window: filtering keys while typing, checking and
// normalising a text when its box is left, and building the fixed-width stored form. Inputchk
// defines the fields, and leave() runs one text through ValidateEditText in a FakeBox. That one
// function does both jobs: with its flag true it filters the key, which it may set to 0, and with
// false it checks the text. On leaving, 10 means accepted, 0 refused with a message, and -1 is the
// result for a plain text field.
struct FakeBox : EditBox {
    std::string value, name, selection;
    // Counts calls instead of keeping a state, so a test can tell how often the box was selected
    // or focused.
    int selected = 0, focused = 0;
    std::string text() const override { return value; }
    // Gives what remains once a typed key replaces the selection. A selection must occur in value,
    // since erase throws when find returns npos.
    std::string unselectedText() const override
    {
        std::string t = value;
        if (!selection.empty())
            t.erase(t.find(selection), selection.size());
        return t;
    }
    void setText(std::string_view t) override { value = t; }
    std::string tag() const override { return name; }
    void selectAll() override { ++selected; }
    void setFocus() override { ++focused; }
};

// Sets up fields of the various type codes and the tables the checks depend on.
class Inputchk : public CardFixture {
protected:
    Inputchk()
    {
        EXPECT_TRUE(kvtest::useDollarCurrency());
        // Amounts are held in the smallest unit, so a stored 1250 is shown as $12.50.
        globals().CurrencyDivisor = 100;
        // Limits are whole numbers in the field's smallest step: 99999 with PD2 means 999.99, and
        // -50 to 50 with PF1 means -5.0 to 5.0. HourMinute=T makes field T a time, and PM-A lets
        // the letter A stand for the prefix 10 with numbers from 1 to 500.
        write("Ctrldata1.ini",
              "[F]\nnum=12\nkey1=P,g,1,0,P,4,0,9999\nkey2=H,g,2,0,H,4,0,65535\nkey3=PD,g,3,0,PD2,6,0,99999\n"
              "key4=PF,g,4,0,PF1,4,-50,50\nkey5=PSC,g,5,0,PSC,8,-9999999,9999999\nkey6=PS,g,6,0,PS,4,-999,999\n"
              "key7=X,g,7,0,X,10,0,0\nkey8=PM,g,8,0,PM,6,0,999\nkey9=B,g,9,0,B,1,0,1\nkey10=PC,g,10,0,PC,6,0,999999\n"
              "key11=Q,g,11,0,QQ,2,0,9\nkey12=T,g,12,0,P,4,0,2359\nPM=A\nPM-A=10,1,500\nHourMinute=T\n");
        openDefs("F", "F");
        auto& c = cardData();
        c.FieldMap[0].LastColumn = 12;
        // Widths of the stored columns, counted from 1 with index 0 unused. They have to follow
        // the order of key1 to key12 above.
        c.ColumnAttributes = {0, 4, 4, 6, 4, 8, 4, 10, 6, 1, 6, 2, 4};
        LoadCtrlDataPages(cardData());
    }
    // Leaves a box of field `tag` holding `text`: result and the box's text.
    std::pair<std::int32_t, std::string> leave(const char* tag, const char* text)
    {
        FakeBox b;
        b.name = tag;
        b.value = text;
        // The key plays no part when a box is left, but the parameter is a reference and needs a
        // variable.
        std::int32_t key = 0;
        // The index goes straight into the table, so tag must name a field defined in the fixture.
        const std::string& type = cardData().FieldTable[std::size_t(FindFieldIndex(cardData(), tag))].TypeCode;
        const std::int32_t r = ValidateEditText(cardData(), b, type, false, key);
        return {r, b.value};
    }
};

// Accepted texts are rewritten in the field's display form, while refused ones stay as typed so
// that the user can correct them. An empty P box becomes 0, but an empty H box is refused as no
// number. T refuses 2599 because its minutes are above 59.
TEST_F(Inputchk, LeavingABox)
{
    struct Case {
        const char* tag;
        const char* text;
        std::int32_t result;
        const char* after;
        const char* box;
    };
    for (Case k :
         {Case{"P", "", 10, "0", nullptr}, Case{"H", "", 0, "", "NUM"}, Case{"PD", "5.123", 0, "5.123", "RANGE"},
          Case{"PD", "5", 10, "5.00", nullptr}, Case{"PD", "5.1", 10, "5.10", nullptr},
          Case{"PF", "-.5", 10, "-0.5", nullptr}, Case{"PSC", "-1250", 10, "-$12.50", nullptr},
          Case{"PSC", "$12.50", 10, "$12.50", nullptr}, Case{"PM", "a12", 10, "a12", nullptr},
          Case{"PM", "A5000", 0, "A5000", "RANGE"}, Case{"PM", "A1B", 0, "A1B", "RANGE"},
          Case{"P", "12345", 0, "12345", "RANGE"}, Case{"X", "abc", -1, "abc", nullptr},
          // a Mes_Text.ini without the texts that name what is allowed keeps its words
          Case{"T", "2599", 0, "2599", "RANGE"}, Case{"PC", "1.234", 0, "1.234", "RANGE"},
          // an amount box left as shown (regional currency form) passes as its number
          Case{"PC", "$3.00", 10, "$3.00", nullptr}, Case{"PC", "$1,234.00", 10, "$1,234.00", nullptr},
          Case{"PC", "($3.00)", 10, "$3.00", nullptr}, Case{"PC", "$3.0x", 0, "$3.0x", "NUM"},
          Case{"PC", "$", 0, "$", "NUM"}, Case{"PC", "(-$3.00)", 0, "(-$3.00)", "NUM"}, Case{"PC", "", 0, "", "NUM"}}) {
        // Each case starts without boxes, so the expected count of one or none speaks for this
        // case alone.
        boxes.clear();
        if (k.box)
            boxes.answer(ui::vbOK);
        auto [r, after] = leave(k.tag, k.text);
        EXPECT_EQ(r, k.result) << k.tag << " " << k.text;
        EXPECT_EQ(after, k.after) << k.tag << " " << k.text;
        ASSERT_EQ(boxes.boxes().size(), k.box ? 1u : 0u) << k.tag << " " << k.text;
        if (k.box) {
            EXPECT_EQ(boxes.boxes()[0].text, k.box);
            EXPECT_EQ(boxes.boxes()[0].caption, "CHECK");
        }
    }
}

// Every refusal names what the field takes, in the form its box shows.
TEST_F(Inputchk, RefusalsSayWhatIsAllowed)
{
    // The messages are nested: a range text is filled in first and then becomes %1 of mes230 or
    // mes231. For PF and -5.1, mes235 gives "a number from -5.0 to 5.0, at most 1 decimals", which
    // mes230 wraps.
    write("Mes_Text.ini", "[Warning Message]\nmes31=RANGE\nmes38=NUM\n"
                          "mes230=The value is not accepted. Type %1.\nmes231=The value is not a number. Type %1.\n"
                          "mes232=a number from %1 to %2\nmes233=an amount from %1 to %2, at most %3 decimals\n"
                          "mes234=an amount from %1 to %2, without decimals\n"
                          "mes235=a number from %1 to %2, at most %3 decimals\n"
                          "mes236=a time from %1 to %2 (minutes 00-59)\nmes237=a code: %1\nmes238=%1 to %2\n"
                          "mes239=%1, or %2\n[Warning Title]\nmes21=CHECK\n");
    const std::string no = "The value is not accepted. Type ", nan = "The value is not a number. Type ";
    // Two P fields with different wording: the one named by HourMinute gets the time text. 1260
    // lies below 2359 and is still refused for its minutes.
    const std::string number = "a number from 0 to 9999.", time = "a time from 0000 to 2359 (minutes 00-59).";
    // The maximum 999999 is shown as $9,999.99. The text 1234567 is over it as cents, and "10000."
    // is over it as 1000000 cents because of its point.
    const std::string amount = "an amount from $0.00 to $9,999.99, at most 2 decimals.";
    const std::string signedAmount = "an amount from -$99,999.99 to $99,999.99, at most 2 decimals.";
    const std::string decimal = "a number from 0.00 to 999.99, at most 2 decimals.";
    struct Case {
        const char* tag;
        const char* text;
        std::string shown;    // the box's text when accepted
        std::string refusal;  // the box's text when refused
    };
    // type code x {in range, below, above, too many decimals, not a number, typed point}
    for (const Case& k :
         {Case{"P", "12", "12", ""}, Case{"P", "-1", "", no + number}, Case{"P", "12345", "", no + number},
          Case{"P", "x", "", nan + number}, Case{"H", "70000", "", no + "a number from 0 to 65535."},
          Case{"H", "", "", nan + "a number from 0 to 65535."},
          Case{"PS", "-1000", "", no + "a number from -999 to 999."}, Case{"T", "1259", "1259", ""},
          Case{"T", "2599", "", no + time}, Case{"T", "1260", "", no + time}, Case{"PD", "5.1", "5.10", ""},
          Case{"PD", "1000", "", no + decimal}, Case{"PD", "5.123", "", no + decimal},
          Case{"PD", "x", "", nan + decimal},
          Case{"PF", "-5.1", "", no + "a number from -5.0 to 5.0, at most 1 decimals."},
          Case{"PM", "A5000", "", no + "a code: A1 to A500, or 0 to 999."},
          Case{"PM", "1000", "", no + "a code: A1 to A500, or 0 to 999."},
          // amounts: digits are the smallest unit, a typed point marks currency units
          Case{"PC", "1", "$0.01", ""}, Case{"PC", "150", "$1.50", ""}, Case{"PC", "1.5", "$1.50", ""},
          Case{"PC", "1.", "$1.00", ""}, Case{"PC", ".5", "$0.50", ""}, Case{"PC", "1.10", "$1.10", ""},
          Case{"PC", "$1,234.50", "$1,234.50", ""}, Case{"PC", "1.234", "", no + amount},
          Case{"PC", "1234567", "", no + amount}, Case{"PC", "10000.", "", no + amount},
          Case{"PC", "x", "", nan + amount}, Case{"PC", "1.5.", "", nan + amount}, Case{"PSC", "-1.5", "-$1.50", ""},
          Case{"PSC", "", "$0.00", ""}, Case{"PSC", "-100000.00", "", no + signedAmount},
          Case{"PSC", "2.001", "", no + signedAmount}, Case{"PSC", "1x", "", nan + signedAmount}}) {
        boxes.clear();
        if (!k.refusal.empty())
            boxes.answer(ui::vbOK);
        auto [r, after] = leave(k.tag, k.text);
        EXPECT_EQ(r, k.refusal.empty() ? 10 : 0) << k.tag << " " << k.text;
        // A refusal must leave the typed text untouched.
        EXPECT_EQ(after, k.refusal.empty() ? k.shown : std::string(k.text)) << k.tag << " " << k.text;
        ASSERT_EQ(boxes.boxes().size(), k.refusal.empty() ? 0u : 1u) << k.tag << " " << k.text;
        if (!k.refusal.empty()) {
            EXPECT_EQ(boxes.boxes()[0].text, k.refusal);
            EXPECT_EQ(boxes.boxes()[0].caption, "CHECK");
        }
    }
    // Gives the bounds alone, without the sentence about decimals.
    EXPECT_EQ(AllowedRangeText(cardData(), cardData().FieldTable[std::size_t(FindFieldIndex(cardData(), "PC"))]),
              "$0.00 to $9,999.99");

    // Only the leading texts in Mes_Text.ini: the program's own words fill in what is allowed.
    write("Mes_Text.ini", "[Warning Message]\nmes230=No: %1.\n");
    // Dropping the cache makes the next lookup read the shortened file.
    plat::ini::clearCache();
    // The frame comes from mes230 in the file and the time text from the program. mes231 is
    // missing altogether, and its built-in replacement names no allowed values.
    EXPECT_EQ(RefusalText(cardData(), Refusal::NotAccepted, "T"), "No: a time from 0000 to 2359 (minutes 00-59).");
    EXPECT_EQ(RefusalText(cardData(), Refusal::NotANumber, "T"), "The value is not a number.");
}

// A currency without decimals takes no decimal point but the shown form's zeros.
TEST_F(Inputchk, WholeUnitCurrency)
{
    // iCurrDigits=0 is what makes the currency whole. The rest of the test rests on this file,
    // hence the assertion.
    ASSERT_TRUE(plat::writeFileAtomic(plat::appendSlash(plat::GetWindowsDirectory()) + "WIN.INI",
                                      "[intl]\r\niCurrDigits=0\r\nsCurrency=$\r\niCurrency=0\r\niNegCurr=1\r\n"
                                      "sThousand=,\r\n"));
    plat::ini::clearCache();
    // The divisor has to match the currency without decimals: 150 now means $150 and no longer
    // $1.50.
    globals().CurrencyDivisor = 1;
    EXPECT_EQ(leave("PC", "150"), (std::pair<std::int32_t, std::string>{10, "$150"}));
    // Even a bare trailing point is refused, as a value out of range and not as a bad number.
    for (const char* typed : {"1.", "1.5"}) {
        boxes.clear();
        boxes.answer(ui::vbOK);
        EXPECT_EQ(leave("PC", typed).first, 0) << typed;
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "RANGE");
    }
    EXPECT_EQ(AllowedValueText(cardData(), cardData().FieldTable[std::size_t(FindFieldIndex(cardData(), "PC"))]),
              "an amount from $0 to $999,999, without decimals");
    // Two regional decimals over a divisor of 1: the shown "$12.00" still reads as 12.
    kvtest::useDollarCurrency();
    // Only zeros follow the point, so nothing is lost and 12 is padded to the column width of 6.
    // The 12.50 below would lose its half unit and so has no stored form.
    EXPECT_EQ(*formatForStore(cardData(), "$12.00", FindFieldIndex(cardData(), "PC")), "000012");
    EXPECT_FALSE(formatForStore(cardData(), "12.50", FindFieldIndex(cardData(), "PC")).has_value());
}

// The result is 0 whether a key passes or not; a swallowed key is recognised by having been set to
// 0.
TEST_F(Inputchk, KeyFilterAndEnter)
{
    struct Case {
        const char* type;
        char key;
        bool passes;
    };
    // An amount box takes the currency's decimal point, once.
    for (Case k : {Case{"P", 'a', false}, Case{"P", '7', true}, Case{"PS", '-', true}, Case{"PC", '.', true},
                   Case{"PSC", '.', true}, Case{"PC", ',', false}, Case{"PS", '.', false}, Case{"H", '.', false},
                   Case{"PD2", '.', true}, Case{"PD2", '-', false}, Case{"PF1", '+', true}, Case{"PM", 'a', true},
                   Case{"PM", 'b', false}, Case{"B", 'z', true}}) {
        // A fresh, empty box for each key, so that an earlier decimal point cannot influence the
        // result.
        FakeBox b;
        std::int32_t key = k.key;
        EXPECT_EQ(ValidateEditText(cardData(), b, k.type, true, key), 0);
        EXPECT_EQ(key != 0, k.passes) << k.type << " " << k.key;
    }
    // A second point is swallowed; one in the selection the key replaces is not counted.
    for (auto [text, selected, passes] :
         {std::tuple{"1.5", "", false}, std::tuple{"$1.50", "$1.50", true}, std::tuple{"15", "", true}}) {
        FakeBox b;
        b.value = text;
        // With "$1.50" fully selected nothing remains of the old text, so the new point is the
        // first one. Without a selection the point in "1.5" counts.
        b.selection = selected;
        std::int32_t key = '.';
        ValidateEditText(cardData(), b, "PC", true, key);
        EXPECT_EQ(key != 0, passes) << text;
    }
    FakeBox b;
    b.name = "PD";
    b.value = "5";
    // Enter runs the same normalising as leaving, selects the text and is then consumed.
    std::int32_t key = 13;
    EXPECT_EQ(ValidateEditText(cardData(), b, "PD2", true, key), 0);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(b.value, "5.00");
    EXPECT_EQ(b.selected, 1);
    // A text that fails is also consumed on Enter, here without a message, and the focus is set to
    // the box.
    b.value = "x";
    key = 13;
    EXPECT_EQ(ValidateEditText2(cardData(), b, "PD2", true, key), 0);  // silent: no box
    EXPECT_EQ(key, 0);
    // The counter runs on from the first Enter, so 2 covers both calls.
    EXPECT_EQ(b.focused, 2);
}

// LastFocusName holds the text the box had on entry. Each call exchanges it with the box's text
// and selects the result, so a second call brings the typed text back.
TEST_F(Inputchk, EscapeSwapsEntryAndTypedText)
{
    FakeBox b;
    LastFocusName() = "entry";
    b.value = "typed";
    SelectAllText(b);
    EXPECT_EQ(b.value, "entry");
    SelectAllText(b);
    EXPECT_EQ(b.value, "typed");
    EXPECT_EQ(b.selected, 2);
}

// Stored forms fill the column width exactly. PS and PSC begin with + or -, while PF marks a
// negative value with a leading 1: -2.5 is 25 tenths and becomes 1025. H is written in
// hexadecimal, 255 giving 00FF. X is quoted hexadecimal, so a width of 10 holds four characters;
// AB is filled with blanks (20) and ABCDE loses its E. A123 becomes prefix 10 and 0123. The
// unknown type QQ gives an empty text, which still counts as a value.
TEST_F(Inputchk, StoredForms)
{
    struct Case {
        const char* field;
        const char* text;
        const char* stored;
    };
    for (Case k : {Case{"P", "12", "0012"},
                   Case{"P", "", "0000"},
                   Case{"PS", "-5", "-005"},
                   Case{"PS", "5", "+005"},
                   Case{"PSC", "$12.50", "+0001250"},
                   Case{"PSC", "-$12.50", "-0001250"},
                   Case{"PSC", "1250", "+0001250"},
                   Case{"PSC", "-1.5", "-0000150"},
                   Case{"PC", "1.5", "000150"},
                   Case{"PC", "1.", "000100"},
                   Case{"PC", "$1,234.50", "123450"},
                   Case{"PC", "1", "000001"},
                   Case{"PD", "5.1", "000510"},
                   Case{"PD", "", "000000"},
                   Case{"PF", "-2.5", "1025"},
                   Case{"H", "255", "00FF"},
                   Case{"X", "AB", "\"41422020\""},
                   Case{"X", "ABCDE", "\"41424344\""},
                   Case{"PM", "A123", "100123"},
                   Case{"B", "On", "On"},
                   Case{"Q", "1", ""}}) {
        auto v = formatForStore(cardData(), k.text, FindFieldIndex(cardData(), k.field));
        // Must stop the test on failure, since the next line reads the value.
        ASSERT_TRUE(v.has_value()) << k.field << " " << k.text;
        EXPECT_EQ(*v, k.stored) << k.field << " " << k.text;
    }
    // No stored form of the column's width: reported, the caller keeps the cell.
    EXPECT_FALSE(formatForStore(cardData(), "12345", FindFieldIndex(cardData(), "P")).has_value());
    EXPECT_FALSE(formatForStore(cardData(), "abc", FindFieldIndex(cardData(), "P")).has_value());
    EXPECT_FALSE(
        formatForStore(cardData(), "1.234", FindFieldIndex(cardData(), "PC")).has_value());  // never a wrong amount
    // This variant reports a value without a stored form as an empty text instead of an empty
    // optional.
    EXPECT_EQ(FormatFieldForStore(cardData(), "-1", FindFieldIndex(cardData(), "H")), "");

    std::string shown = "100123";
    // Rewrites its argument in place: the leading 10 turns back into A and the zeros in front of
    // 123 go. A code without a prefix is shown as a plain number.
    PmCodeToText(cardData(), shown);
    EXPECT_EQ(shown, "A123");
    shown = "000000";
    PmCodeToText(cardData(), shown);
    EXPECT_EQ(shown, "0");
}

// Ties the two halves together: a text accepted on leaving must be readable by the storing side
// and fill its column. "-.5" is shown as -0.5, for instance, and then stored in four characters.
TEST_F(Inputchk, CheckedTextsStoreAtTheirWidth)
{
    // what the check on leaving produces is what the stored form reads
    for (auto [tag, text] : {std::pair{"PD", "7"}, std::pair{"PF", "-.5"}, std::pair{"PSC", "-1250"},
                             std::pair{"P", ""}, std::pair{"PC", "300"}}) {
        auto [r, shown] = leave(tag, text);
        ASSERT_EQ(r, 10) << tag;
        auto stored = formatForStore(cardData(), shown, FindFieldIndex(cardData(), tag));
        ASSERT_TRUE(stored) << tag;
        // Field indexes start at 0 and column widths at 1, hence the + 1.
        EXPECT_EQ(stored->size(),
                  std::size_t(cardData().ColumnAttributes[std::size_t(FindFieldIndex(cardData(), tag) + 1)]))
            << tag;
    }
    // 300 is shown as $3.00 and must come back as 300 cents, neither 3 nor 30000.
    EXPECT_EQ(*formatForStore(cardData(), leave("PC", "300").second, FindFieldIndex(cardData(), "PC")), "000300");
    // Eleven characters pass here although the column is narrower, because a plain text is not
    // checked for length. A name that is no field is refused.
    EXPECT_TRUE(ValidateFieldValue(cardData(), "X", "ABCDEFGHIJK"));
    EXPECT_FALSE(ValidateFieldValue(cardData(), "nofield", "1"));
}

}  // namespace
