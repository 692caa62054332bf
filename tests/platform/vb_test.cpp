/*
 * Holds the number conversions, rounding, format pictures, currency styles and line or text
 * helpers of the two headers to exact results. Most tests are a table of inputs with the wanted
 * result and a loop that runs the call on each row, with the input added to the message so that a
 * failing row can be told from the others. The same input often appears under several functions,
 * because their rules differ: halves go to even in the conversions but away from zero in the
 * format pictures. The tests share no state, and only the WIN.INI test sets up an environment.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kv/text.h"
#include "kv/vb.h"
#include "plat/testing.h"

namespace {

TEST(VbVal, LeadingNumberRules)
{
    // Only the longest number at the start counts, after blanks and tabs. An exponent is not part
    // of it, so "1e3" gives 1, and a blank after the sign ends it, so "- 5" gives 0. "&HFFFF" is
    // 65535 here, where cint makes it -1.
    struct Case {
        const char* text;
        double want;
    } cases[] = {
        {"  &H1F", 31},  {"&hff", 255}, {"&HFFFF", 65535},
        {"&HZ", 0},      {"12AB", 12},  {"1 2", 1},
        {" -.5x", -0.5}, {"+7", 7},     {"007", 7},
        {"1.2.3", 1.2},  {"", 0},       {"abc", 0},
        {"-", 0},        {".", 0},      {"1e3", 1},
        {"- 5", 0},      {"\t 42", 42}, {"123456789012", 123456789012.0},
    };
    for (auto& c : cases)
        EXPECT_EQ(vb::val(c.text), c.want) << '[' << c.text << ']';
    // -0.0 compares equal to 0, so only the sign bit can show that "-0" comes back as plain zero.
    EXPECT_FALSE(std::signbit(vb::val("-0")));
}

TEST(VbVal, ExponentFormForChartValues)
{
    // An exponent counts only when it has digits: "7e+" falls back to 7. The &H form is not known
    // here, so "&H10" gives 0, as does a value too small for a double.
    struct Case {
        const char* text;
        double want;
    } cases[] = {
        {" 1.5e3x", 1500}, {"-2E-2", -0.02}, {"7e", 7},     {"7e+", 7},
        {"&H10", 0},       {"12 kg", 12},    {"1e-400", 0}, {"x1", 0},
    };
    for (auto& c : cases)
        EXPECT_DOUBLE_EQ(vb::valExp(c.text), c.want) << '[' << c.text << ']';
    // A value too large for a double stops at the largest finite one and does not become infinity.
    EXPECT_EQ(vb::valExp("1e999"), std::numeric_limits<double>::max());
}

TEST(VbRound, HalvesToEven)
{
    // A tie goes to the even last digit, and negative digits round left of the point: 1250 at -2
    // lies between 1200 and 1300 and gives 1200. The double nearest 1.015 is slightly below it,
    // yet it must count as a tie and give 1.02.
    struct Case {
        double x;
        int digits;
        double want;
    } cases[] = {
        {2.5, 0, 2},      {3.5, 0, 4},      {-2.5, 0, -2},   {-3.5, 0, -4},    {2.4999, 0, 2},   {2.5001, 0, 3},
        {0.125, 2, 0.12}, {0.375, 2, 0.38}, {1.005, 2, 1.0}, {1.015, 2, 1.02}, {1250, -2, 1200},
    };
    for (auto& c : cases)
        EXPECT_DOUBLE_EQ(vb::roundHalfEven(c.x, c.digits), c.want) << c.x << " @" << c.digits;
}

TEST(VbCint, NumbersAndTexts)
{
    EXPECT_EQ(*vb::cint(2.5), 2);
    EXPECT_EQ(*vb::cint(3.5), 4);
    EXPECT_EQ(*vb::cint(-2.5), -2);
    EXPECT_EQ(*vb::cint(-32768.5), -32768);  // the even neighbour is in range
    // The range applies to the rounded value: 32767.5 goes to the even 32768, one past the top.
    EXPECT_EQ(vb::cint(32767.5).error(), vb::Error::Overflow);
    EXPECT_EQ(vb::cint(-32769.0).error(), vb::Error::Overflow);
    // NaN has no integer value and is reported as an overflow, not as a type mismatch.
    EXPECT_EQ(vb::cint(std::nan("")).error(), vb::Error::Overflow);

    // Unlike val, the whole text must be a number, with blanks allowed around it. Hex and octal
    // are read as 16 bits, so &H8000 is -32768 and &H10000 overflows; a sign before the & is a
    // mismatch.
    struct Case {
        const char* text;
        int want;
        vb::Error err;
    } cases[] = {
        {" 7 ", 7, {}},
        {"+7", 7, {}},
        {"-3", -3, {}},
        {"2.5", 2, {}},
        {"1.5e1", 15, {}},
        {"&H1F", 31, {}},
        {"&HFFFF", -1, {}},
        {"&O17", 15, {}},
        {"&H8000", -32768, {}},
        {"12AB", 0, vb::Error::TypeMismatch},
        {"", 0, vb::Error::TypeMismatch},
        {"ABC", 0, vb::Error::TypeMismatch},
        {"1 2", 0, vb::Error::TypeMismatch},
        {"1e", 0, vb::Error::TypeMismatch},
        {"&H", 0, vb::Error::TypeMismatch},
        {"&HG", 0, vb::Error::TypeMismatch},
        {"-&H1", 0, vb::Error::TypeMismatch},
        {"inf", 0, vb::Error::TypeMismatch},
        {"32768", 0, vb::Error::Overflow},
        {"&H10000", 0, vb::Error::Overflow},
        {"1e999", 0, vb::Error::Overflow},
    };
    for (auto& c : cases) {
        auto r = vb::cint(c.text);
        // A row with {} expects success. This works only while the errors used in the table differ
        // from the value-initialised Error.
        if (c.err == vb::Error{}) {
            // ASSERT, not EXPECT: the next line dereferences the result, which needs a value.
            ASSERT_TRUE(r.has_value()) << '[' << c.text << ']';
            EXPECT_EQ(*r, c.want) << '[' << c.text << ']';
        } else {
            ASSERT_FALSE(r.has_value()) << '[' << c.text << ']';
            EXPECT_EQ(r.error(), c.err) << '[' << c.text << ']';
        }
    }
}

TEST(VbClng, RangeAndHex)
{
    EXPECT_EQ(*vb::clng(2147483647.4), 2147483647);
    // The tie goes to the even 2147483648, which no longer fits, while .4 above rounds down to the
    // limit.
    EXPECT_EQ(vb::clng(2147483647.5).error(), vb::Error::Overflow);
    EXPECT_EQ(*vb::clng("40000"), 40000);
    // Hex is read as 32 bits here, so all bits set is -1 and &H10000, too large for cint, is
    // 65536.
    EXPECT_EQ(*vb::clng("&HFFFFFFFF"), -1);
    EXPECT_EQ(*vb::clng("&H10000"), 65536);
    EXPECT_EQ(vb::clng("&H100000000").error(), vb::Error::Overflow);
    EXPECT_EQ(vb::clng("x").error(), vb::Error::TypeMismatch);
}

TEST(VbFormat, Pictures)
{
    // Sections are positive;negative;zero, and the zero section also takes values that round to
    // zero, such as 0.001 under "0". An empty negative section falls back to the first with a
    // minus. Halves go away from zero on the decimal digits, so 2.5 gives 3 and 1.005 gives 1.01.
    // A # shows no digit for a leading zero, and a comma after the last digit place divides by
    // 1000: 1234567 becomes 1,235.
    struct Case {
        double v;
        const char* pattern;
        const char* want;
    } cases[] = {
        {5, "+000;-000", "+005"},
        {-5, "+000;-000", "-005"},
        {0, "+000;-000", "+000"},
        {-0.4, "+000;-000", "+000"},  // rounds to zero: no sign
        {12, "0000", "0012"},
        {0, "0000", "0000"},
        {7, "000", "007"},
        {123456, "000", "123456"},
        {0.5, "##.##", ".5"},
        {8.25, "##.##", "8.25"},
        {8, "##.##", "8."},
        {0, "##.##", "."},
        {2.5, "0", "3"},
        {3.5, "0", "4"},
        {-2.5, "0", "-3"},
        {0.5, "0", "1"},
        {1.005, "0.00", "1.01"},
        {5, "0.00", "5.00"},
        {-5, "0.00", "-5.00"},
        {12.5, ".00", "12.50"},
        {0, "#", ""},
        {42, "#########0", "42"},
        {0, "#########0", "0"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {999.999, "#,##0.00", "1,000.00"},
        {1234567, "#,##0,", "1,235"},
        {0.256, "0.0%", "25.6%"},
        {1234, "00-00", "12-34"},
        {5, "$0", "$5"},
        {-5, "$0", "-$5"},
        {5, "\"n=\"0", "n=5"},
        {5, "\\#0", "#5"},
        {5, "0 kg", "5 kg"},
        {5, "#0#", "05"},
        {0, "0;-0;\"zero\"", "zero"},
        {-3, "0;;\"z\"", "-3"},
        {0.001, "0;-0;zero", "zero"},
        {1e20, "0", "100000000000000000000"},
        {0.1 + 0.2, "0.000000000000000000", "0.300000000000000000"},
        {1.5, "", "1.5"},
        {1e20, "", "1E+20"},
        {-0.00001, "", "-1E-05"},
        {3.14159, "Fixed", "3.14"},
        {1234.5, "standard", "1,234.50"},
        {0.5, "Percent", "50.00%"},
    };
    for (auto& c : cases)
        EXPECT_EQ(vb::format(c.v, c.pattern), c.want) << c.v << " / " << c.pattern;
}

TEST(VbFormat, TextsNumericOrNot)
{
    // A text is formatted only if all of it is a number; otherwise it comes back unchanged, as
    // "12AB" does. "&HFF" counts as 255.
    EXPECT_EQ(vb::format(std::string_view("abc"), "000"), "abc");
    EXPECT_EQ(vb::format(std::string_view(""), "000"), "");
    EXPECT_EQ(vb::format(std::string_view("12AB"), "000"), "12AB");
    EXPECT_EQ(vb::format(std::string_view(" 7 "), "000"), "007");
    EXPECT_EQ(vb::format(std::string_view("-5"), "+000;-000"), "-005");
    EXPECT_EQ(vb::format(std::string_view("&HFF"), "0000"), "0255");
}

TEST(VbFormat, CurrencyStyles)
{
    vb::CurrencyStyle us;
    EXPECT_EQ(vb::formatCurrency(1234567.891, us), "$1,234,567.89");
    EXPECT_EQ(vb::formatCurrency(-15, us), "($15.00)");
    EXPECT_EQ(vb::formatCurrency(0.005, us), "$0.01");
    // The sign is decided after rounding, so an amount that becomes zero gets no parentheses.
    EXPECT_EQ(vb::formatCurrency(-0.004, us), "$0.00");
    // The values are decimals, symbol, positive layout, negative layout, decimal sign and group
    // sign. Layouts 3 and 8 put the symbol last after a blank; 1 and 5 below put it last without
    // one.
    vb::CurrencyStyle eu{3, "EUR", 3, 8, ",", "."};
    EXPECT_EQ(vb::formatCurrency(1234.5, eu), "1.234,500 EUR");
    EXPECT_EQ(vb::formatCurrency(-1234.5, eu), "-1.234,500 EUR");
    vb::CurrencyStyle none{0, "Y", 1, 5, ".", ","};
    EXPECT_EQ(vb::formatCurrency(2.5, none), "3Y");
    // Rounding carries into a fourth digit, so the group sign must be placed after rounding.
    EXPECT_EQ(vb::formatCurrency(-999.6, none), "-1,000Y");
}

TEST(VbFormat, CurrencyFollowsWinIni)
{
    plat::testing::ScopedEnv env;
    EXPECT_EQ(vb::format(1234567.891, "Currency"), "$1,234,567.89");
    // The style must be read again on each use: the call above already ran with the defaults. The
    // file names no separators, so those stay at "," and ".".
    env.setSetting("Windows", "Folder", env.path() + "/win");
    env.write("win/WIN.INI", "[intl]\r\niCurrDigits=1\r\nsCurrency=kr\r\niCurrency=3\r\niNegCurr=8\r\n");
    EXPECT_EQ(vb::format(-1234.56, "Currency"), "-1,234.6 kr");
}

// The two line rules side by side: Line Input (CR LF or LF ends a line, a
// lone CR stays) with either rule for a CR at the very end, and splitLines
// (a lone CR ends a line too).
TEST(KvText, LineRules)
{
    using V = std::vector<std::string>;
    // A final line end opens no further line. "a\r\r" shows the three rules apart: Kept leaves
    // both CRs, Dropped removes just the last, and splitLines ends a line at each.
    struct Case {
        const char* text;
        V kept, dropped, split;
    };
    const Case cases[] = {
        {"", {}, {}, {}},
        {"a", {"a"}, {"a"}, {"a"}},
        {"a\r\nb\nc", {"a", "b", "c"}, {"a", "b", "c"}, {"a", "b", "c"}},
        {"a\r\n", {"a"}, {"a"}, {"a"}},
        {"a\n\n", {"a", ""}, {"a", ""}, {"a", ""}},
        {"\r\n\r\n", {"", ""}, {"", ""}, {"", ""}},
        {"a\rb\r\nc", {"a\rb", "c"}, {"a\rb", "c"}, {"a", "b", "c"}},
        {"a\r\r\n", {"a\r"}, {"a\r"}, {"a", ""}},
        {"a\nb\r", {"a", "b\r"}, {"a", "b"}, {"a", "b"}},
        {"\r", {"\r"}, {""}, {""}},
        {"a\r\r", {"a\r\r"}, {"a\r"}, {"a", ""}},
    };
    for (const Case& c : cases) {
        // The views are copied into strings so that they compare with the table; PrintToString
        // makes CR and LF visible in a failure.
        auto strings = [](const std::vector<std::string_view>& views) { return V(views.begin(), views.end()); };
        EXPECT_EQ(strings(kv::inputLines(c.text, kv::FinalCr::Kept)), c.kept) << testing::PrintToString(c.text);
        EXPECT_EQ(strings(kv::inputLines(c.text, kv::FinalCr::Dropped)), c.dropped) << testing::PrintToString(c.text);
        EXPECT_EQ(kv::splitLines(c.text), c.split) << testing::PrintToString(c.text);
    }
}

TEST(VbText, MinorUnitsHexTrimSlices)
{
    EXPECT_EQ(vb::formatMinorUnits(12345, 2), "123.45");
    EXPECT_EQ(vb::formatMinorUnits(-5, 2), "-0.05");
    EXPECT_EQ(vb::formatMinorUnits(7, 2), "0.07");
    EXPECT_EQ(vb::formatMinorUnits(42, 0), "42");
    EXPECT_EQ(vb::formatMinorUnits(0, 3), "0.000");
    // The smallest 64-bit value has no positive counterpart in its type, so negating it first
    // would overflow.
    EXPECT_EQ(vb::formatMinorUnits(std::numeric_limits<std::int64_t>::min(), 2), "-92233720368547758.08");

    EXPECT_EQ(vb::hex(255), "FF");
    EXPECT_EQ(vb::hex(0), "0");
    // A negative number shows as 32 bits, while a positive one may use more than eight digits.
    EXPECT_EQ(vb::hex(-1), "FFFFFFFF");
    EXPECT_EQ(vb::hex(0x123456789A), "123456789A");
    // hexOf rounds halves to even first: 254.5 becomes 254, which is FE.
    EXPECT_EQ(*vb::hexOf(254.5), "FE");
    EXPECT_EQ(vb::hexOf(3e10).error(), vb::Error::Overflow);

    // Only spaces are trimmed; tabs stay, even at the ends.
    EXPECT_EQ(kv::trimBlanks(" \ta b \t "), "\ta b \t");
    EXPECT_EQ(kv::ltrimBlanks("  x "), "x ");
    EXPECT_EQ(kv::rtrimBlanks("  x "), "  x");
    EXPECT_EQ(kv::trimBlanks("   "), "");

    // Quotes stay in the field, a comma inside them does not end it, and an unclosed quote takes
    // the rest of the line.
    EXPECT_EQ(kv::firstCsvField("0001,\"A,B\",3"), "0001");
    EXPECT_EQ(kv::firstCsvField("\"A,B\",3"), "\"A,B\"");
    EXPECT_EQ(kv::firstCsvField("\"open,quote"), "\"open,quote");
    EXPECT_EQ(kv::firstCsvField("no comma"), "no comma");
    EXPECT_EQ(kv::firstCsvField(",x"), "");

    EXPECT_EQ(vb::mid("Function CASH", 10), "CASH");
    EXPECT_EQ(vb::mid("abc", 2, 1), "b");
    EXPECT_EQ(vb::mid("abc", 4), "");
    // Positions count from 1, and a start of 0 is taken as 1 without shortening the length.
    EXPECT_EQ(vb::mid("abc", 0, 2), "ab");
    EXPECT_EQ(vb::left("abc", 5), "abc");
    EXPECT_EQ(vb::right("abc", 2), "bc");
    EXPECT_EQ(vb::right("abc", 9), "abc");

    EXPECT_EQ(vb::monthAbbrev(12), "Dec");
    EXPECT_EQ(vb::monthAbbrev(0), "");
    EXPECT_EQ(vb::monthAbbrev(13), "");
}

}  // namespace
