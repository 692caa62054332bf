// The command-file header codec: one table of header lines through parse,
// the port check and format, and the path rule both roads share.
#include <gtest/gtest.h>

#include <string>

#include "link/cmdfile.h"

using namespace cmdfile;

TEST(CommandFileHeader, ParseCheckFormat)
{
    struct Case {
        const char* line;
        Stop stop;
        int parsed;
        int port;       // on success
        int portCheck;  // CheckPortSettings of the parsed fields
        const char* formatted;
    };
    const std::string longLog(252, 'L');  // + ".LOG" is one past the limit
    const Case cases[] = {
        // good: five and six fields, short terminal ids filled, ".LOG" added
        {"000001,2,1,0,C:\\LOG\\RUN.LOG", Stop::TabOrLf, kHeaderOk, 2, kPortOk, "000001,2,1,0,C:\\LOG\\RUN.LOG"},
        {"7,4,5,1,RUN,C:\\WORK", Stop::TabOrLf, kHeaderOk, 4, kPortOk, "000007,4,5,1,RUN.LOG,C:\\WORK"},
        {"1,1,0,0,A.LOG\tjunk", Stop::TabOrLf, kHeaderOk, 1, kPortOk, "000001,1,0,0,A.LOG"},
        // a blank ends the line on the modem road only
        {"1,1,0,0,MY LOG", Stop::TabOrLf, kHeaderOk, 1, kPortOk, "000001,1,0,0,MY LOG.LOG"},
        {"1,1,0,0,MY LOG", Stop::TabLfOrBlank, kHeaderOk, 1, kPortOk, "000001,1,0,0,MY.LOG"},
        {"1,1,0 ,0,L", Stop::TabLfOrBlank, kHeaderFormat, 0, 0, nullptr},
        // short and long
        {"1,1,0,L", Stop::TabOrLf, kHeaderFormat, 0, 0, nullptr},
        {"", Stop::TabOrLf, kHeaderFormat, 0, 0, nullptr},
        {"1,1,0,0,L,W,X", Stop::TabOrLf, kHeaderFormat, 0, 0, nullptr},
        {"1234567,1,0,0,L", Stop::TabOrLf, kHeaderFormat, 0, 0, nullptr},
        // bad port, bad speed: the header reads, the port check refuses
        {"1,0,0,0,L.LOG", Stop::TabOrLf, kHeaderOk, 0, kPortSettings, "000001,0,0,0,L.LOG"},
        {"1,5,0,0,L.LOG", Stop::TabOrLf, kHeaderOk, 5, kPortSettings, "000001,5,0,0,L.LOG"},
        {"1,x,0,0,L.LOG", Stop::TabOrLf, kHeaderOk, 0, kPortSettings, "000001,0,0,0,L.LOG"},
        {"1,1,6,0,L.LOG", Stop::TabOrLf, kHeaderOk, 1, kPortSettings, "000001,1,6,0,L.LOG"},
        {"1,1,-1,0,L.LOG", Stop::TabOrLf, kHeaderOk, 1, kPortSettings, "000001,1,-1,0,L.LOG"},
    };
    for (const Case& c : cases) {
        CommandHeader h;
        ASSERT_EQ(ParseCommandHeader(c.line, h, c.stop), c.parsed) << c.line;
        if (c.parsed != kHeaderOk)
            continue;
        EXPECT_EQ(h.port, c.port) << c.line;
        EXPECT_EQ(CheckPortSettings(h.port, h.speedIndex), c.portCheck) << c.line;
        EXPECT_EQ(FormatCommandHeader(h), c.formatted) << c.line;
        // What format writes parses back to the same header.
        CommandHeader again;
        ASSERT_EQ(ParseCommandHeader(FormatCommandHeader(h), again), kHeaderOk) << c.line;
        EXPECT_EQ(FormatCommandHeader(again), c.formatted) << c.line;
    }
    CommandHeader h;
    EXPECT_EQ(ParseCommandHeader("1,1,1,1," + longLog, h), kHeaderFormat);
    EXPECT_EQ(ParseCommandHeader("1,1,1,1," + longLog.substr(1), h), kHeaderOk);
}

TEST(CommandFileHeader, PathGetsCmdOnlyWhenItsLastComponentHasNoDot)
{
    const struct {
        const char *path, *cwd, *out;
    } cases[] = {
        {"RUN", "C:\\WORK", "C:\\WORK\\RUN.CMD"},
        {"RUN.TXT", "C:\\WORK", "C:\\WORK\\RUN.TXT"},
        {"C:\\my.dir\\RUN", "D:\\", "C:\\my.dir\\RUN.CMD"},
        {"..\\my.dir\\RUN", "C:\\WORK\\SUB", "C:\\WORK\\my.dir\\RUN.CMD"},
        {"\\X\\RUN.", "D:\\A", "D:\\X\\RUN."},
        {"run", "C:\\my.dir", "C:\\my.dir\\run.CMD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveCommandPath(c.path, c.cwd), c.out) << c.path << " in " << c.cwd;
}
