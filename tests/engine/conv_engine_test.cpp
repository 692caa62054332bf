// The format language and the run: each case loads a one-record field table
// whose closing piece is the whole expression, then converts one input.
#include <gtest/gtest.h>

#include "conv/hexdigits.h"
#include "conv_fixture.h"

using convtest::Rec;
using convtest::Scratch;

namespace {

constexpr int kId = 0x30;

struct Case {
    const char* expr;
    int dir;
    int textConv;
    std::string input;
    std::string output;
    int result;
};

int run(Scratch& s, const std::string& expr, int dir, const std::string& input, std::string* out, int id = kId)
{
    EXPECT_EQ(s.loadField({Rec{static_cast<unsigned>(id), {}, {{80, expr}}}}), 0) << expr;
    return s.convert(id, dir, input, out);
}

TEST(ConvLanguage, CasesTable)
{
    const std::string lf = "\r\n";
    const Case cases[] = {
        // groups and their endings
        {"9999X(N1+C)", 0, 1, "1A2B", "1A" + lf + "2B" + lf, 0},
        {"9999*(N1+C)", 0, 1, "1A2B", "", 12},
        {"9999X(N1+C)", 0, 1, "1A2", "1A" + lf, 0},
        {"0X(N1+C)", 0, 1, "0102", "01" + lf + "02" + lf, 0},  // count 0 runs to the end
        {"2*(N1)+C", 0, 1, "0102", "01,02" + lf, 0},
        {"9999X(N1+C)", 1, 1, "01\r\n\r\n02\r\n", "01", 0},  // an empty line ends the input
        {"9999X(N1+C)", 1, 1, "01\n02\n", "0102", 0},
        {"N1+C", 1, 1, "01\r\n02\r\n", "01", 0},  // no group: the first line alone
        {"9999X(N1+C)", 0, 1, "", "", 0},
        {"9999X(N1+C)", 1, 1, "", "", 0},
        // N, S, D
        {"N2+C", 0, 1, "1A2B", "1A2B" + lf, 0},
        {"N2+C", 1, 1, "1A2B\r\n", "1A2B", 0},
        {"D3+N1+C", 1, 1, "1A\r\n", "0000001A", 0},
        {"D3+N1+C", 0, 1, "0000001A", "1A" + lf, 0},
        {"S2+C", 0, 1, "123A", "+123" + lf, 0},
        {"S2+C", 0, 1, "1230", "+123" + lf, 0},
        {"S2+C", 0, 1, "123D", "-123" + lf, 0},
        {"S2+C", 1, 1, "-123\r\n", "123D", 0},
        {"S2+C", 1, 1, "+123\r\n", "1230", 0},
        {"S2+C", 1, 1, "?123\r\n", "123D", 0},
        // bit groups
        {"B(3210)+C", 0, 1, "0C", "<" + lf, 0},
        {"B(3210)+C", 1, 1, "<\r\n", "0C", 0},
        {"B(0)+C", 0, 1, "01", "1" + lf, 0},
        {"B(7,6)+C", 0, 1, "C0", "1,1" + lf, 0},
        {"B(7,6)+N1+C", 0, 1, "C0AB", "1,1,AB" + lf, 0},
        {"B(7,6)+N1+C", 1, 1, "1,1,AB\r\n", "C0AB", 0},
        {"B(7654,3210)+C", 0, 1, "A5", ":,5" + lf, 0},
        {"B(7654,3210)+C", 1, 1, ":,5\r\n", "A5", 0},
        {"B(76,54,32,10)+C", 0, 1, "E4", "3,2,1,0" + lf, 0},
        // T both ways, as hex and through the code tables
        {"T2+C", 0, 1, "4142", "\"4142\"" + lf, 0},
        {"T2+C", 1, 1, "\"4142\"\r\n", "4142", 0},
        {"T2+C", 0, 0, "4142", "\"AB\"" + lf, 0},
        {"T2+C", 1, 0, "\"AB\"\r\n", "4142", 0},
        {"T2+C", 0, 0, "0D0A", "\"\xFA\xFA\"" + lf, 0},  // the tables are not inverses
        {"T1+C", 1, 0, "\"\xFA\"\r\n", "0A", 0},
        {"T1+C", 0, 0, "EA", "\"\xFC\"" + lf, 0},
        {"T2+C", 1, 1, "\"41\"\r\n", "", 12},  // a short hex text is refused, never padded with NULs
        // case and refusals
        {"n1+c", 0, 1, "1A", "1A" + lf, 0},
        {"N1+Q", 0, 1, "1A", "<none>", 13},
        {"9999X(N1+C", 0, 1, "1A", "<none>", 15},
        {")N1+C(", 0, 1, "1A", "<none>", 13},  // balanced counts, but nothing to run
        {"S0+C", 0, 1, "1A", "<none>", 13},
        {"B(9)+C", 0, 1, "1A", "<none>", 13},
        {"9999X()", 0, 1, "1A", "<none>", 13},
        {"", 0, 1, "1A", "<none>", 13},
        {"N1+", 0, 1, "1A", "<none>", 13},
        {"9999X(C)", 0, 1, "1A", "<none>", 13},
        {"N1+X", 0, 1, "1A", "<none>", 13},
        {"N40000+C", 0, 1, "1A", "<none>", 13},
    };
    Scratch s;
    for (const Case& c : cases) {
        s.setIni(c.textConv, 0);
        std::string out;
        const int r = run(s, c.expr, c.dir, c.input, &out);
        EXPECT_EQ(r, c.result) << c.expr << " dir " << c.dir << " input " << c.input;
        EXPECT_EQ(out, c.output) << c.expr << " dir " << c.dir << " input " << c.input;
    }
}

TEST(ConvLanguage, ExpressionLengthAndNodeLimits)
{
    Scratch s;
    // Ids from 256 on take every piece: 80 pieces of 24 characters, then a closing
    // piece padded to the length wanted.
    auto load = [&](std::size_t total) {
        Rec r{0x500, {}, {}};
        for (int k = 0; k < 80; ++k)
            r.pieces[k] = "N000001+N000001+N000001+";
        r.pieces[80] = "N" + std::string(total - 1920 - 4, '0') + "1+C";
        ASSERT_EQ(s.loadField({r}), 0);
    };
    std::string out;
    load(1999);
    EXPECT_EQ(s.convert(0x500, 0, std::string(600, '1'), &out), 0);
    load(2000);
    EXPECT_EQ(s.convert(0x500, 0, std::string(600, '1'), &out), 13);

    // 257 nodes, spread over the pieces of a record that takes them all
    Rec many{0x501, {}, {}};
    for (int k = 0; k < 80; ++k)
        many.pieces[k] = "N1+N1+N1+";
    many.pieces[80] = "N1+N1+N1+N1+N1+N1+N1+N1+N1+N1+N1+N1+N1+N1+N1+N1+C";
    ASSERT_EQ(s.loadField({many}), 0);
    EXPECT_EQ(s.convert(0x501, 0, std::string(600, '1'), &out), 13);
    many.pieces[80] = "N1+N1+N1+N1+N1+N1+N1+N1+N1+N1+N1+N1+N1+N1+N1+C";  // 256
    ASSERT_EQ(s.loadField({many}), 0);
    EXPECT_EQ(s.convert(0x501, 0, std::string(600, '1'), &out), 0);

    // Nested groups: 254 fit the repeat stack beside the outer frame, 255 do not.
    for (int groups : {234, 254, 255}) {
        Rec deep{0x502, {}, {}};
        for (int k = 0; k < 78; ++k)
            deep.pieces[k] = k < groups - 234 ? "1*(1*(1*(1*(" : "1*(1*(1*(";
        deep.pieces[78] = "N1+C" + std::string(static_cast<std::size_t>(groups / 2), ')');
        deep.pieces[79] = std::string(static_cast<std::size_t>(groups - groups / 2), ')');
        ASSERT_EQ(s.loadField({deep}), 0);
        EXPECT_EQ(s.convert(0x502, 0, "1A", &out), groups < 255 ? 0 : 13) << groups;
        EXPECT_EQ(out, groups < 255 ? "1A\r\n" : "<none>") << groups;
    }
}

// Long register forms cross the 65535-character input buffer and the output
// flushes; the round trip must be exact.
TEST(ConvRun, RefillsAcrossTheBuffer)
{
    Scratch s;
    std::string reg;
    for (int i = 0; i < 7000; ++i) {
        char buf[11];
        std::snprintf(buf, sizeof buf, "%010d", i * 7919);
        reg += buf;
    }
    std::string text, back;
    ASSERT_EQ(run(s, "9999X(N5+C)", 0, reg, &text), 0);
    EXPECT_EQ(text.size(), 7000u * 12);
    EXPECT_EQ(text.substr(0, 12), "0000000000\r\n");
    ASSERT_EQ(s.convert(kId, 1, text, &back), 0);
    EXPECT_EQ(back, reg);
}

TEST(ConvRun, FieldTableChoiceByDescriptor)
{
    Scratch s;
    ASSERT_EQ(s.loadField({Rec{0x05, {{0, 2}, {1, 1}}, {{0, "9999X(N2+"}, {1, "N1+"}, {80, "C)"}}},
                           Rec{0x05, {{0, 2}, {1, 2}}, {{0, "9999X(N2+"}, {1, "T2+"}, {80, "C)"}}}}),
              0);
    std::string out;
    s.eng.FdsRecord.fill(0);
    s.eng.FdsRecord[9] = 2;
    s.eng.FdsRecord[10] = 2;
    EXPECT_EQ(s.convert(5, 0, "12344142", &out), 0);
    EXPECT_EQ(out, "1234,\"4142\"\r\n");
    s.eng.FdsRecord[10] = 0;  // field 1 absent: the first record fits and gives no piece 1
    EXPECT_EQ(s.convert(5, 0, "1234", &out), 0);
    EXPECT_EQ(out, "1234\r\n");
    s.eng.FdsRecord[9] = 3;  // no record fits: nothing is created
    EXPECT_EQ(s.convert(5, 0, "1234", &out), 14);
    EXPECT_EQ(out, "<none>");
    EXPECT_EQ(s.convert(6, 0, "1234", &out), 14);
}

TEST(ConvRun, MissingFilesGiveTheirSideNumber)
{
    Scratch s;
    ASSERT_EQ(s.loadField({Rec{kId, {}, {{80, "9999X(N1+C)"}}}}), 0);
    s.eng.DataId = kId;
    s.eng.TextFormFile = s.env.winPath() + "\\absent.txt";
    s.eng.RegisterFormFile = s.env.winPath() + "\\absent.reg";
    EXPECT_EQ(s.eng.ConvertToRegisterForm(), 4);
    EXPECT_EQ(s.eng.ConvertToTextForm(), 5);
    s.eng.RegisterFormFile = s.env.winPath() + "\\nofolder\\x.reg";
    s.env.write("absent.txt", "01\r\n");
    EXPECT_EQ(s.eng.ConvertToRegisterForm(), 5);
}

// Grouped records: the first record of a group carries the group's count in
// digits 56..59 and goes as digits, the others as text.
TEST(ConvRun, GroupedRecordsOfId160)
{
    Scratch s;
    ASSERT_EQ(s.loadField({Rec{0xA0, {{0, 30}}, {{0, "9999X(T30+"}, {80, "C)"}}}}), 0);
    s.eng.FdsRecord.fill(0);
    s.eng.FdsRecord[9] = 0x1E;
    const std::string a = std::string(56, '1') + "0200", b = std::string(60, '2'), c = std::string(56, '3') + "0100";
    s.eng.ResetGroupState();
    std::string out;
    ASSERT_EQ(s.convert(0xA0, 0, a + b + c, &out), 0);
    EXPECT_EQ(out, a + "\r\n\"" + b + "\"\r\n" + c + "\r\n");
    EXPECT_EQ(s.eng.GroupState, 0);
}

TEST(HexDigits, Routines)
{
    char buf[8] = {};
    engine::FormatHex(255, buf, 4);
    EXPECT_EQ(std::string(buf, 4), "00FF");
    engine::FormatHex(4096, buf, 2);
    EXPECT_EQ(std::string(buf, 2), "00");
    engine::FormatDecimal(72, buf, 4);
    EXPECT_EQ(std::string(buf, 4), "0072");
    std::uint32_t v = 0;
    EXPECT_EQ(engine::ParseHex("1F", &v, 2), 0);
    EXPECT_EQ(v, 31u);
    EXPECT_EQ(engine::ParseHex("1g", &v, 2), 11);
    EXPECT_EQ(engine::ParseHex("1f", &v, 2), 11);
    const std::uint8_t ab[] = {0xAB};
    EXPECT_EQ(engine::BytesToDigits(ab, buf, 1), 1);
    EXPECT_EQ(std::string(buf, 2), ":;");
    engine::BytesToHex(ab, buf, 1);
    EXPECT_EQ(std::string(buf, 2), "AB");
    EXPECT_EQ(engine::HexDigitValue('b'), 11);
    EXPECT_EQ(engine::HexDigitValue('7'), 7);
    EXPECT_EQ(engine::HexDigitValue('G'), 0);
    std::uint8_t bytes[2];
    engine::HexToBytes("A50F", bytes, 2);
    EXPECT_EQ(bytes[0], 0xA5);
    EXPECT_EQ(bytes[1], 0x0F);
}

}  // namespace
