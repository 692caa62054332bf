// Code page 1252 at the text edges.
#include <string>

#include <gtest/gtest.h>

#include "plat/ansi.h"

namespace {

using namespace plat::ansi;

TEST(AnsiTest, EveryByteRoundTrips)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    std::u16string u16 = toUtf16(all);
    ASSERT_EQ(u16.size(), 256u);  // one character per byte
    bool lossy = true;
    EXPECT_EQ(fromUtf16(u16, &lossy), all);
    EXPECT_FALSE(lossy);
    lossy = true;
    EXPECT_EQ(fromUtf8(toUtf8(all), &lossy), all);
    EXPECT_FALSE(lossy);
}

TEST(AnsiTest, TheSpecialRowAndUndefinedBytes)
{
    EXPECT_EQ(toUtf8("\x80\x81\x8d\xe9\x9f"), "\xe2\x82\xac\xc2\x81\xc2\x8d\xc3\xa9\xc5\xb8");
    EXPECT_EQ(toUtf16("\x80\x8a\x8f\x90\x99\x9d\xa0\xff"),
              (std::u16string{0x20AC, 0x0160, 0x008F, 0x0090, 0x2122, 0x009D, 0x00A0, 0x00FF}));
}

TEST(AnsiTest, OutsideThePageBecomesQuestionMarks)
{
    struct Case {
        std::string utf8, cp1252;
        bool lossy;
    } cases[] = {
        {"A\xce\xa9\xe2\x82\xac", "A?\x80", true},  // Omega is not in the page
        {"\xf0\x9f\x98\x80!", "?!", true},          // one character, one '?'
        {"\xc3\xa9t\xc3\xa9", "\xe9t\xe9", false},
        {"a\xc3", "a?", true},        // cut short
        {"\xe2\x82x", "?x", true},    // broken sequence
        {"\xc0\xaf", "?", true},      // overlong "/"
        {"\xed\xa0\x80", "?", true},  // encoded surrogate
        {"\x9f", "?", true},          // stray continuation byte
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        bool lossy = !c.lossy;
        EXPECT_EQ(fromUtf8(c.utf8, &lossy), c.cp1252);
        EXPECT_EQ(lossy, c.lossy);
    }
    bool lossy = false;
    EXPECT_EQ(fromUtf16(u"x\xD83D\xDE00y\xDC00", &lossy), "x?y?");  // a pair, then a lone surrogate
    EXPECT_TRUE(lossy);
}

}  // namespace
