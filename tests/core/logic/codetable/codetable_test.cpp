/*
 * Checks the exchange of characters between text and hex codes. LoadXchgCodeTable starts both
 * directions from the identity and then applies the entries of Code.ini, so it must run before a
 * conversion and again after the file changes.
 */
#include <string>
#include <vector>

#include "core_fixture.h"
#include "kavora/codetable.h"

using namespace kavora;

using CodeTableTest = CoreFixture;

TEST_F(CodeTableTest, IdentityWithoutEntries)
{
    write("Code.ini", "");
    LoadXchgCodeTable();
    EXPECT_EQ(TextToEcrHex("AB"), "4142");
    EXPECT_EQ(EcrHexToText("4142"), "AB");
    EXPECT_EQ(TextToEcrHex(std::string("\x05\xff", 2)), "05FF");
    EXPECT_EQ(EcrHexToText("414"), std::string("A\x04"));  // odd last digit read alone
    EXPECT_EQ(HexToText("4a4B"), "JK");
    EXPECT_EQ(codeTables().XchgCodeCount, 0);
}

TEST_F(CodeTableTest, EntriesMapOneWayEach)
{
    // The first number is the machine's code and the fifth the text character. C3 and C4 both name
    // 129, so 240 and 241 both read back as 81, while writing 81 gives the later one, F1.
    write("Code.ini", "[XCHG CODE]\nnum=4\nC1=128,0,0,,199\nC2=NULL\nC3=240,1,1,ARROW,129\nC4=241,1,1,UP,129\n");
    LoadXchgCodeTable();
    EXPECT_EQ(TextToEcrHex("\xC7"), "80");
    EXPECT_EQ(TextToEcrHex("\x80"), "80");  // the other table changed only at 199
    EXPECT_EQ(EcrHexToText("80"), "\xC7");
    EXPECT_EQ(TextToEcrHex("\x81"), "F1");  // a later entry overrides
    EXPECT_EQ(EcrHexToText("F0F1"), "\x81\x81");
    const auto& t = codeTables();
    ASSERT_EQ(t.XchgCodeCount, 4);
    EXPECT_EQ(t.XchgCodeTable[2].PictureName, "ARROW");
    EXPECT_EQ(t.XchgCodeTable[2].PictureFlag, 1);
    EXPECT_EQ(t.XchgCodeTable[1].EcrCode, 0);  // missing entry stays empty
}

TEST_F(CodeTableTest, BadEntriesAreSkippedAndLoggedOnce)
{
    std::vector<std::string> log;
    auto previous = std::exchange(kavora::services().logSink, [&](std::string_view l) { log.emplace_back(l); });
    // 300 and 256 do not fit in a byte and C2 has no fifth field, so just C4 takes effect.
    write("Code.ini", "[XCHG CODE]\nnum=4\nC1=300,0,0,,65\nC2=66,0,0,-1\nC3=67,0,0,,256\nC4=68,0,0,,69\n");
    LoadXchgCodeTable();
    // Put back before the checks, because an ASSERT that returns early would leave the sink
    // pointing at the local log.
    kavora::services().logSink = previous;
    EXPECT_EQ(TextToEcrHex("EA"), "4441");
    EXPECT_EQ(EcrHexToText("424344"), "BCE");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("3 entries"), std::string::npos);
    // a reload starts from the identity again
    write("Code.ini", "");
    LoadXchgCodeTable();
    EXPECT_EQ(TextToEcrHex("E"), "45");
}
