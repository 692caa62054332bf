// Line and field operations, the command-line parse and the converters over
// lines (the file handling is covered by the golden runs).
#include <gtest/gtest.h>

#include "cnv_main.h"
#include "converters.h"
#include "kv/text.h"

using namespace quastran;

namespace {

// Positions count from 1, and NextCommaField sets pos to 0 once it has taken the last field. The
// loop tests at the end because even an empty line has one empty field.
std::vector<std::string> walk(std::string_view line)
{
    std::vector<std::string> out;
    std::size_t pos = 1;
    std::string f;
    do {
        NextCommaField(line, pos, f);
        out.push_back(f);
    } while (pos != 0);
    return out;
}

// Builds n consecutive numbers, so a field's text tells its place: fieldsOf(3, 2) gives "2,3,4".
std::string fieldsOf(int n, int from = 1)
{
    std::string s;
    for (int i = from; i < from + n; ++i)
        s += (s.empty() ? "" : ",") + std::to_string(i);
    return s;
}

Lines split(std::string_view line, std::string_view list)
{
    SplitArray a;
    std::size_t count = 0;
    SplitLineToLines(line, a, count, list);
    // Only the first count entries of the fixed array were filled by the split.
    return Lines(a.begin(), a.begin() + static_cast<long>(count));
}

}  // namespace

TEST(LineOps, NextCommaField)
{
    EXPECT_EQ(walk("a,,c"), (std::vector<std::string>{"a", "", "c"}));
    EXPECT_EQ(walk(""), (std::vector<std::string>{""}));
    EXPECT_EQ(walk("a,"), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(walk("\"x,y\",z"), (std::vector<std::string>{"\"x", "y\"", "z"}));  // no quote handling
}

// Split moves the listed fields, numbered from 1, into picked and leaves the others in rest. The
// list must ascend: with "3,1,2" field 3 is picked, but 1 and 2 have already gone by and stay in
// rest.
TEST(LineOps, SplitAndMergeFieldsByIndex)
{
    struct Case {
        const char* line;
        const char* list;
        const char* rest;
        const char* picked;
    };
    const Case cases[] = {
        {"a,b,c", "1", "b,c", "a"},
        {"a,b,c,d", "2,4", "a,c", "b,d"},
        {"a,b,c,d", "3,1,2", "a,b,d", "c"},  // out of order: fewer picked
        {"a", "1", "", "a"},
        {"", "1", "", ""},
    };
    for (const auto& c : cases) {
        std::string rest, picked;
        SplitFieldsByIndex(c.line, rest, picked, c.list);
        EXPECT_EQ(rest, c.rest) << c.line << " / " << c.list;
        EXPECT_EQ(picked, c.picked) << c.line << " / " << c.list;
    }
    // Fields past 998 are ignored.
    std::string rest, picked;
    SplitFieldsByIndex(fieldsOf(1000), rest, picked, "1");
    // Field 1 is picked and 999 and 1000 are dropped, which leaves fields 2 to 998, 997 in all.
    EXPECT_EQ(rest, fieldsOf(997, 2));

    struct Merge {
        const char* base;
        const char* insert;
        const char* list;
        const char* result;
    };
    // The list gives positions in the result, not in the base: x,y at 2,4 turns a,b into a,x,b,y.
    // An empty base still counts as one empty field, hence the trailing comma in "x,".
    const Merge merges[] = {
        {"a,b", "x", "1", "x,a,b"},
        {"a,b", "x,y", "2,4", "a,x,b,y"},
        {"a,b", "", "1", ",a,b"},
        {"", "x", "1", "x,"},
    };
    for (const auto& m : merges) {
        std::string result;
        MergeFieldsByIndex(m.base, result, m.insert, m.list);
        EXPECT_EQ(result, m.result) << m.base << " + " << m.insert;
    }
}

TEST(LineOps, JoinAndSplitLines)
{
    std::string joined;
    JoinLines({"a", "", "c"}, joined, 3);
    EXPECT_EQ(joined, "a,,c");
    Lines many(101, "x");
    joined.clear();
    JoinLines(many, joined, 101);
    // 100 characters and 99 commas; the 101st line is left out without an error.
    EXPECT_EQ(joined.size(), 199u);  // 100 lines at most

    // The list names the fields that begin a new line, so 6 and 7 stay together. Numbers past the
    // end of the line are ignored, and a listed 1 does not put an empty line in front.
    EXPECT_EQ(split("1,2,3,4,5,6,7", "2,3,4,5,6"), (Lines{"1", "2", "3", "4", "5", "6,7"}));
    EXPECT_EQ(split("1,2,3", "2,3,4,5,6"), (Lines{"1", "2", "3"}));
    EXPECT_EQ(split("1,2,3", "1,3"), (Lines{"1,2", "3"}));
    // A field that would start the hundredth line stops the split.
    std::string list = fieldsOf(120, 2);
    // Every field from 2 on begins a line. Fields 1 to 99 fill the first 99 lines; field 100 stops
    // the split, yet the hundredth line is still counted, empty.
    Lines l = split(fieldsOf(120), list);
    ASSERT_EQ(l.size(), 100u);
    EXPECT_EQ(l[98], "99");
    EXPECT_EQ(l[99], "");
}

// CR LF, a lone LF and a lone CR each end a line, and a final line end adds no empty line after
// it. JoinTextLines ends every line, the last included, so {"a", ""} survives a round trip.
TEST(LineOps, TextLines)
{
    EXPECT_EQ(kv::splitLines("a\r\nb\nc\rd"), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(kv::splitLines("a\r\n\r\n"), (Lines{"a", ""}));
    EXPECT_EQ(kv::splitLines(""), Lines{});
    EXPECT_EQ(JoinTextLines({"a", ""}), "a\r\n\r\n");
}

// The path starts at offset 3 and runs through the first lower-case ".ini"; the table name starts
// one character after it. In "/r C:\\K\\KAVRSYS.INI PLU" no ".ini" is found, so the path is empty
// and the table name starts at offset 4, with the colon. The switch is case-sensitive too: "/S"
// leaves the mode at 0.
TEST(CommandLine, CharacterPositions)
{
    struct Case {
        const char* tail;
        int mode;
        const char* ini;
        const char* table;
    };
    const Case cases[] = {
        {"/r C:\\K\\Kavrsys.ini PLU", 0, "C:\\K\\Kavrsys.ini", "PLU"},
        {"/s C:\\K\\Kavrsys.ini Message_Text", 1, "C:\\K\\Kavrsys.ini", "Message_Text"},
        {"/r C:\\My Dir\\Kavrsys.ini E.J./PLU_data_Type", 0, "C:\\My Dir\\Kavrsys.ini", "E.J./PLU_data_Type"},
        {"/r C:\\K\\KAVRSYS.INI PLU", 0, "", ":\\K\\KAVRSYS.INI PLU"},
        {"/S C:\\K\\Kavrsys.ini PLU", 0, "C:\\K\\Kavrsys.ini", "PLU"},
        {"/r C:\\a.ini\\Kavrsys.ini PLU", 0, "C:\\a.ini", "Kavrsys.ini PLU"},
        {"", 0, "", ""},
        {"/r", 0, "", ""},
        {"/r x", 0, "", ""},
        {"/s", 1, "", ""},
    };
    for (const auto& c : cases) {
        CommandLine cl = ParseConvertCommandLine(c.tail);
        EXPECT_EQ(cl.SendMode, c.mode) << c.tail;
        EXPECT_EQ(cl.IniPath, c.ini) << c.tail;
        EXPECT_EQ(cl.TableName, c.table) << c.tail;
    }
    EXPECT_TRUE(FindTable("E.J./PLU_data_Type"));
    EXPECT_FALSE(FindTable("plu"));
}

TEST(Receive, LineRules)
{
    // The first field goes from hexadecimal to decimal with at least two digits: 0A becomes 10, FF
    // becomes 255 and 05 stays 05.
    EXPECT_EQ(*ConvertClerkFromMt({"0A,ABC", "FF,X", "05,Y"}), (Lines{"10,ABC", "255,X", "05,Y"}));
    // Lines past 256 are dropped, whereas the joined conversion below refuses its 101st line
    // outright, since JoinLines would otherwise lose it.
    EXPECT_EQ(ConvertClerkFromMt(Lines(257, "01,a"))->size(), 256u);
    EXPECT_EQ(*ConvertTrainingFromMt({"0A"}), Lines{"10"});
    EXPECT_EQ(*ConvertTrainingFromMt({"05,x"}), Lines{"05"});
    EXPECT_FALSE(ConvertTrainingFromMt({}));
    EXPECT_EQ(*ConvertJoinedFromMt({"a", "", "c"}), Lines{"a,,c"});
    EXPECT_EQ(ConvertJoinedFromMt(Lines(100, "x"))->size(), 1u);
    EXPECT_FALSE(ConvertJoinedFromMt(Lines(101, "x")));

    // Line numbers are padded to two digits but not cut to them, so the last one is 100.
    Lines msg = *ConvertMessageFromMt(Lines(100, "t"));
    EXPECT_EQ(msg[0], "01,t");
    EXPECT_EQ(msg[99], "100,t");

    // The first field is replaced by the line number, and a short list is filled with zero rows up
    // to 15. Three lines get rows 4 to 15 added; twenty lines stay twenty. One line without a
    // comma fails the whole list.
    Lines plu = *ConvertPluListFromMt({"x,a", "y,b", "z,c"});
    ASSERT_EQ(plu.size(), 15u);
    EXPECT_EQ(plu[2], "03,c");
    EXPECT_EQ(plu[3], "04,000000,000000,000000,000000,000000,000000");
    EXPECT_EQ(plu[14], "15,000000,000000,000000,000000,000000,000000");
    EXPECT_EQ(ConvertPluListFromMt(Lines(20, "9,a"))->size(), 20u);
    EXPECT_FALSE(ConvertPluListFromMt({"x,a", "nocomma"}));

    // A line without a comma gets an empty rest, which keeps keys and rest matched by index.
    auto keys = *KeyColumnFile({"K1,a,b", "K2"});
    EXPECT_EQ(keys.keys, (Lines{"K1", "K2"}));
    EXPECT_EQ(keys.rest, (Lines{"a,b", ""}));
}

// A plain code gives a row with 00 in the second field and zero amounts. F6 is followed by a code
// and two three-byte amounts, so 00,00,50 and 00,01,00 become 000050 and 000100. F3 and F4 take
// two-byte amounts, F2 takes none, and 60 after F4 is reported as 61. FF ends the list; if nothing
// precedes it, the NULL row stands for an empty report.
TEST(Receive, StackReport)
{
    struct Case {
        const char* line;
        Lines items;
    };
    const Case cases[] = {
        {"10,F6,20,00,00,50,00,01,00,FF,FF", {"01,00,10,000000,000000", "02,01,20,000050,000100"}},
        {"F4,60,00,10,00,20", {"01,01,61,000010,000020"}},
        {"F3,24,01,02,03,04", {"01,01,24,000102,000304"}},
        {"F2,20,13", {"01,01,20", "02,00,13,000000,000000"}},
        {"FF,10", {"NULL,FF,FF,FFFFFF,FFFFFF"}},
        {"", {"NULL,FF,FF,FFFFFF,FFFFFF"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(*ConvertStackReportFromMt({c.line}), c.items) << c.line;
    EXPECT_FALSE(ConvertStackReportFromMt({"F6,20,00,00"}));  // groups run past the end
    EXPECT_FALSE(ConvertStackReportFromMt({}));
    std::string codes;
    // 101 codes are refused. Each takes three characters, so substr(300) leaves just the last
    // "10,"; its one row shows that the trailing comma is not what fails.
    for (int i = 0; i < 101; ++i)
        codes += "10,";
    EXPECT_FALSE(ConvertStackReportFromMt({codes}));
    EXPECT_EQ(ConvertStackReportFromMt({codes.substr(300)})->size(), 1u);
}

TEST(Send, LineRules)
{
    // The reverse of the receive side: decimal to two hexadecimal digits. Only the low byte is
    // kept, so 256 becomes 00.
    EXPECT_EQ(*ConvertClerkToMt({"10,A", "255,B", "256,C"}), (Lines{"0A,A", "FF,B", "00,C"}));
    EXPECT_EQ(ConvertClerkToMt(Lines(257, "1,a"))->size(), 256u);
    EXPECT_EQ(*ConvertTrainingToMt({"10"}), Lines{"0A"});
    EXPECT_EQ(*ConvertSplitToMt({"a,b,c,d,e,f,g"}, kLogoSplit), (Lines{"a", "b", "c", "d", "e", "f,g"}));
    EXPECT_EQ(*ConvertSplitToMt({"a,b,c"}, kLogoSplit), (Lines{"a", "b", "c"}));
    EXPECT_EQ(ConvertSplitToMt({fieldsOf(10)}, kSlipSplit)->size(), 8u);
    // Only the text up to the first comma is removed; later commas belong to the message.
    EXPECT_EQ(*ConvertMessageToMt({"01,Hello, you", "02"}), (Lines{"Hello, you", ""}));
    // A row with 0 in its second field is left out, while a row with no third field fails the
    // whole list.
    EXPECT_EQ(*ConvertPluListToMt({"01,0,x", "02,5,y"}), Lines{"02,5,y"});
    EXPECT_FALSE(ConvertPluListToMt({"01,0,x", "03,1"}));
    // The first field is replaced by the signed, zero-padded sum of the next two: 5 and -8 give
    // -3, 7 and 3 give +10. Further fields are carried along.
    EXPECT_EQ(*ConvertGtToMt({"X,5,-8", "Y,7,3,z"}), (Lines{"-0000000000003,5,-8", "+0000000000010,7,3,z"}));
    // Keys are paired with lines by position. Spare keys go unused, but a line without a key fails
    // the conversion.
    EXPECT_EQ(*ConvertFunctionToMt({"a,b", "c"}, {"K1", "K2", "K3"}), (Lines{"K1,a,b", "K2,c"}));
    EXPECT_FALSE(ConvertFunctionToMt({"a", "b"}, {"K1"}));
}

TEST(Send, StackReport)
{
    // Pads with FF to a fixed length. Each expected line comes to 71 two-digit entries, for
    // example 8 and 63, which with 70 commas makes the 212 characters checked below.
    auto line = [](std::string head, int pad) {
        for (int i = 0; i < pad; ++i)
            head += ",FF";
        return Lines{head};
    };
    struct Case {
        Lines in;
        Lines out;
    };
    // Code 20 keeps its F6 group when the amounts ascend, 50 to 100, but shrinks to the bare code
    // for 100 to 50. Code 61 goes out as 60 after F4 and keeps its amounts even as 9 and 1. Code
    // 24 is sent without its amounts. In the last case the NULL row, the 02 row, code 99 and the
    // short row are all skipped, leaving only 82.
    const Case cases[] = {
        {{"01,01,20,000050,000100"}, line("F6,20,00,00,50,00,01,00", 63)},
        {{"01,01,20,000100,000050"}, line("20", 70)},
        {{}, line("FF", 70)},
        {{"01,00,10,000000,000000", "02,01,20,000050,000100"}, line("10,F6,20,00,00,50,00,01,00", 62)},
        {{"01,01,29,0,5"}, line("F6,29,00,00,00,00,00,05", 63)},
        {{"01,01,24,0,5"}, line("24", 70)},
        {{"01,01,80,12,3456"}, line("F4,80,00,12,34,56", 65)},
        {{"01,01,61,9,1"}, line("F4,60,00,09,00,01", 65)},
        {{"NULL,FF,FF,FFFFFF,FFFFFF", "01,02,10", "01,00,99", "1", "01,00,82"}, line("82", 70)},
    };
    for (const auto& c : cases) {
        Lines out = *ConvertStackReportToMt(c.in);
        EXPECT_EQ(out, c.out) << (c.in.empty() ? "" : c.in[0]);
        EXPECT_GE(out[0].size(), 212u);
    }
}
