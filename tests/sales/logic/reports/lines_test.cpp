// Line operations of the report conversion, one table per operation.
#include <gtest/gtest.h>

#include "sales/lines.h"
#include "sales_fixture.h"

using namespace sales;

// The second argument lists 1-based field numbers: cutting "2,3" from "a,b,c,d" leaves "a,d". An
// empty list or a 0 matches no field, so the line comes back unchanged, and cutting all four
// leaves an empty string.
TEST(SalesLines, CutFieldsKeepsTheUnlistedFields)
{
    struct Case {
        const char* line;
        const char* cut;
        const char* out;
    };
    const Case cases[] = {
        {"a,b,c,d", "2,3", "a,d"},
        {"a,b,c,d", "", "a,b,c,d"},
        {"a,b,c,d", "0", "a,b,c,d"},
        {"a,b,c,d", "1", "b,c,d"},
        {"a,b,c,d", "1,2,3,4", ""},
        {"01,0001,0000,\"4A4F\"", "1,3", "0001,\"4A4F\""},
        // a quoted comma belongs to its field
        {"12,\"FISH,CHIPS\",+1,+2", "3", "12,\"FISH,CHIPS\",+2"},
        // a trailing "," is an empty last field: one comma goes
        {"a,b,", "1", "b,"},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutFields(c.line, c.cut), c.out) << c.line << " / " << c.cut;
}

TEST(SalesLines, CutFieldsAccumulatesAndStopsAfter998Fields)
{
    // The three-argument form appends to out instead of replacing it. The trailing comma of each
    // line survives the cut, so "01,+1,+2," adds "+1,+2," and the next call can continue straight
    // after it.
    std::string out = "0001,JOHN,";
    CutFields("01,+1,+2,", out, "1");
    CutFields("02,+3,+4,", out, "1");
    EXPECT_EQ(out, "0001,JOHN,+1,+2,+3,+4,");

    // Each field holds its own number, so the tail of the result shows which field was the last
    // one kept: 998 of the 1000.
    std::string line;
    for (int i = 1; i <= 1000; ++i)
        line += (i > 1 ? "," : "") + std::to_string(i);
    std::string cut = CutFields(line, "");
    EXPECT_EQ(cut.substr(cut.size() - 8), ",997,998");
}

TEST(SalesLines, GetNextFieldWalksTheFields)
{
    // The position is 1-based and carried from call to call. After "ab" it is 4, where "c" starts;
    // after "c" it is 6, one past the five characters, which still owes the empty last field. Only
    // then does it become 0, the end mark.
    std::size_t pos = 1;
    std::string f;
    GetNextField("ab,c,", pos, f);
    EXPECT_EQ(f, "ab");
    EXPECT_EQ(pos, 4u);
    GetNextField("ab,c,", pos, f);
    EXPECT_EQ(f, "c");
    EXPECT_EQ(pos, 6u);
    GetNextField("ab,c,", pos, f);
    EXPECT_EQ(f, "");
    EXPECT_EQ(pos, 0u);
}

class SalesQuotedText : public SalesFixture {};

TEST_F(SalesQuotedText, ConvertsOnlyAWholeQuotedRunOfHexPairs)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"0001,\"4A4F484E\"", "0001,JOHN"},
        {"0001,\"4A4F484E\",\"4D\"", "0001,JOHN,\"4D\""},  // the first only
        {"0001,\"4A4F", "0001,\"4A4F"},                    // one quote
        {",\"********\"", ",\"********\""},                // the filler stays
        {"5,\"4A4\"", "5,\"4A4\""},                        // odd length
        {"5,\"4G\"", "5,\"4G\""},                          // not hex
        {"05,\"4D454154000000000000\",+1", "05,MEAT,+1"},  // cut at NUL
        {"12,\"464953482C4348495053\",+1", "12,\"FISH,CHIPS\",+1"},
        {"1,\"41224220\"", "1,\"A\"\"B \""},  // a quote doubled
        {"1,\"\"\"41\"", "1,\"\"\"41\""},     // already converted text
        {"no quotes", "no quotes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertQuotedText(c.in), c.out) << c.in;
}

TEST(SalesLines, ReorderMovesOneField)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // With up to eight fields the last but one moves to the end; with nine, field 7 moves behind 8
    // and 9. One or two fields stay as they are.
    const Case cases[] = {
        {"1", "1"},
        {"1,2", "1,2"},
        {"1,2,3", "1,3,2"},
        {"1,T,A,B", "1,T,B,A"},
        {"1,2,3,4,5,6,7", "1,2,3,4,5,7,6"},
        {"1,2,3,4,5,6,7,8", "1,2,3,4,5,6,8,7"},
        {"1,2,3,4,5,6,7,8,9", "1,2,3,4,5,6,8,9,7"},
        {"12,\"FISH,CHIPS\",+1,+2", "12,\"FISH,CHIPS\",+2,+1"},
        {",a,b", ",a,b"},  // the search starts at the second character
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReorderSalesFields(c.in), c.out) << c.in;
}

TEST(SalesLines, FileLinesEndAtLfOrCrLf)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(splitFileLines("a\r\nb\nc"), (V{"a", "b", "c"}));
    EXPECT_EQ(splitFileLines("a\r\n"), (V{"a"}));
    EXPECT_EQ(splitFileLines("a\rb\r\n"), (V{"a\rb"}));
    EXPECT_EQ(splitFileLines("\r\n\r\n"), (V{"", ""}));
    EXPECT_TRUE(splitFileLines("").empty());
}

TEST(SalesLines, InputReaderReadsAsTheInputStatement)
{
    // A record is a count of values, not a line: six values run over the line end, where the comma
    // after 09 adds no empty value, and the next read resumes at 00.
    InputReader in("03, 07 ,\"1,5\" ,\"a\"\"b\"\r\n09,\r\n05,00");
    std::vector<std::string> v;
    ASSERT_TRUE(in.readRecord(6, v));
    EXPECT_EQ(v, (std::vector<std::string>{"03", "07", "1,5", "a\"b", "09", "05"}));
    ASSERT_TRUE(in.readRecord(1, v));
    EXPECT_EQ(v[0], "00");
    EXPECT_TRUE(in.atEnd());
    EXPECT_FALSE(in.readRecord(1, v));

    InputReader shortRecord("03,07,15,09\r\n");
    EXPECT_FALSE(shortRecord.readRecord(5, v));
}
