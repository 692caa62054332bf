// Command files, the log, frame layouts and the other command codes, run by
// RunCommandFile on an in-memory line with a fake register.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "conv/conversion.h"
#include "conv/convtables.h"
#include "link_pipe.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/testing.h"
#include "plat/wildcard.h"
#include "results/results.h"
#include "exchange/cmdfile.h"
#include "exchange/commandrun.h"
#include "exchange/translog.h"

using namespace engine;
using namespace pipetest;

namespace {

// Answers calls and frames with ACK, hands the line back with ENQ when it
// has frames to send, and sends them one per ACK, then EOT.
struct FakeRegister {
    // A call that carries any other number gets an empty reply list, which the wire treats as
    // silence, so a test sets this to "999999" to play a register that never answers.
    std::string terminal = "000001";
    std::vector<std::string> commands;  // command frames seen (payloads)
    std::vector<std::string> frames;    // every frame payload from the engine
    std::deque<std::string> toSend;     // payloads for the next hand-over
    // True from the ENQ that takes the line until the closing EOT. While it holds, an ACK from the
    // engine means "next frame", and an EOT does not start a second hand-over.
    bool sending = false;
    // Digit of the next frame to send. It starts again at 0 with every hand-over and goes back to
    // 0 after 9.
    int digit = 0;

    // Wire::flush calls this with one whole transmission, never an empty one, so unit[0] and
    // unit.back() are valid. With one payload queued the exchange runs: EOT from the engine, ENQ
    // back, ACK, frame 0, ACK, EOT.
    std::vector<Reply> operator()(const std::string& unit)
    {
        if (unit.size() >= 4 && unit.compare(0, 3, "\x04\x04\x04") == 0 && unit.back() == '\x05')
            return unit.substr(3, 6) == terminal ? std::vector<Reply>{{kAck}} : std::vector<Reply>{};
        // The short call carries no terminal number, so it is acknowledged whatever `terminal`
        // holds.
        if (unit == kEnq)
            return {{kAck}};
        if (unit[0] == '\x02' && unit.back() == '\r') {
            // Cuts off STX and the digit in front and two sum characters and CR behind, five in
            // all: a 12-byte unit leaves the 7 characters of "/30-00/". The sum itself is not
            // checked here.
            std::string payload = unit.substr(2, unit.size() - 5);
            // A command is a first frame (digit 0) that begins with '/'. A descriptor header
            // begins with '/' too, hence the test for "/HDR1"; it still lands in `frames`.
            if (unit[1] == '0' && payload.size() >= 3 && payload[0] == '/' && payload.compare(0, 5, "/HDR1") != 0)
                commands.push_back(payload);
            frames.push_back(payload);
            return {{kAck}};
        }
        if (unit == kEot && !toSend.empty() && !sending) {
            sending = true;
            digit = 0;
            return {{kEnq}};
        }
        if (unit == kAck && sending) {
            // The ACK for the last frame finds the queue empty and is answered with EOT. Payloads
            // are popped as they go out, so a test has to fill toSend again before each receiving
            // run.
            if (toSend.empty()) {
                sending = false;
                return {{kEot}};
            }
            std::string f = frame(digit, toSend.front());
            toSend.pop_front();
            digit = (digit + 1) % 10;
            return {{f}};
        }
        return {};
    }
};

struct Exec : ::testing::Test {
    plat::testing::ScopedEnv env;
    // Wire keeps a reference to this clock, so it must stay declared ahead of `wire`. `t` comes
    // last and is therefore destroyed first, while everything it was built on still exists.
    ManualClock clock;
    ClockCells cells{clock, 10};
    std::shared_ptr<Wire> wire = std::make_shared<Wire>(clock);
    std::shared_ptr<FakeRegister> reg = std::make_shared<FakeRegister>();
    // One instance serves the whole process, so whatever a test sets on it stays for the next one;
    // SetUp therefore gives it the new start folder each time.
    ConversionEngine& conv = ConversionEngine::instance();
    std::unique_ptr<Transfer> t;

    // Runs once for each suite built on this fixture, the derived ones included. The tables are
    // read from the Communicator folder below KV_INSTALL_DIR, which must be set in the
    // environment.
    static void SetUpTestSuite()
    {
        const char* inst = std::getenv("KV_INSTALL_DIR");
        ASSERT_NE(inst, nullptr);
        ASSERT_EQ(LoadConversionTables(plat::toWindows(std::string(inst) + "/Communicator")).result, 0);
    }

    void SetUp() override
    {
        env.write("MELTRIN.INI", "[Meltrin Etc]\r\nTextConv=1\r\n[Serial Port Information]\r\nPLUTextIdx=0\r\n");
        // Tests use bare names such as T or LOG.LOG, so the process has to stand in the same
        // scratch folder that file() and exists() look in.
        ASSERT_TRUE(plat::setCurrentDirectory(env.winPath()));
        conv.setStartFolder(env.winPath());
        // The callback shares ownership of the register, so later changes through `reg`, such as a
        // new terminal or more to send, reach the same object.
        wire->peer = [r = reg](const std::string& u) { return (*r)(u); };
        t = std::make_unique<Transfer>(cells, conv, opener(wire));
        // A test that builds its own Transfer has to set this again, since it belongs to the
        // object replaced.
        t->consoleFd = -1;
    }

    // Writes T.CMD afresh and runs it as "T", leaving the extension to the engine. The log, the
    // wire's record and the register's lists carry over from one run to the next, so a test that
    // runs twice clears what it wants to count.
    int run(const std::string& header, const std::vector<std::string>& lines)
    {
        std::string text = header + "\r\n";
        for (const auto& l : lines)
            text += l + "\r\n";
        env.write("T.CMD", text);
        return t->RunCommandFile("T");
    }
    std::string file(const std::string& name) { return plat::testing::readAll(env.path() + "/" + name); }
    bool exists(const std::string& name) { return plat::exists(env.winPath() + "\\" + name); }
    // Names in the scratch folder that begin with '$' or '#', the marks of the engine's work
    // files. A result such as jr.$$$ does not count, because only the first character is compared.
    std::vector<std::string> leftovers()
    {
        std::vector<std::string> left;
        for (const char* p : {"$*", "#*"})
            if (auto f = plat::findFiles(env.winPath() + "\\" + p))
                left.insert(left.end(), f->begin(), f->end());
        return left;
    }
};

// --- command files -----------------------------------------------------------

TEST(CommandFile, FieldsAndCodes)
{
    std::vector<std::string> f;
    EXPECT_EQ(SplitFields(';', ""), 0);
    // A tab ends the whole line, not just the field it stands in. Here nothing is left before it,
    // so there are 0 fields; in the next case ";more" is lost and 2 fields remain instead of 3.
    EXPECT_EQ(SplitFields(';', "\t/99-00/"), 0);
    EXPECT_EQ(SplitFields(';', "/99-00/;C:\\W\\x\tjunk;more", &f), 2);
    EXPECT_EQ(f[1], "C:\\W\\x");
    // Nothing between two separators still makes a field, so the count is 5 and f[1] is empty.
    EXPECT_EQ(SplitFields(',', "a,,b,c,d", &f), 5);
    EXPECT_EQ(f[1], "");
    // Upper-case hex digits after the slash are read up to the first other character: "/1x" gives
    // 1, "/A" gives 0xA, and "/ff" gives 0 because lower case does not count.
    struct {
        const char* line;
        int code;
    } codes[] = {{"/99-00/", 0x99}, {"/1x", 1}, {"/ff", 0}, {"/F0", 0xF0}, {"/", 0}, {"/FF-00/", 0xFF}, {"/A", 0xA}};
    for (auto c : codes)
        EXPECT_EQ(CommandCode(c.line), c.code) << c.line;
}

TEST(CommandFile, Header)
{
    // Five or six fields are accepted. The terminal number is filled with zeros to six digits, so
    // "12" becomes 000012 and an empty one 000000, while seven digits are refused. ".LOG" is added
    // when the log name has no extension.
    struct Case {
        const char* line;
        int result;
        const char* id;
        const char* log;
        const char* dir;
    } cases[] = {
        {"12,1,1,1,LOG", 0, "000012", "LOG.LOG", ""}, {",1,2,0,M.LOG,C:\\WORK", 0, "000000", "M.LOG", "C:\\WORK"},
        {"1234567,1,1,1,LOG", 1, "", "", ""},         {"1,1,1,LOG", 1, "", "", ""},
        {"1,1,1,1,LOG,W,X", 1, "", "", ""},
    };
    for (auto c : cases) {
        CommandHeader h;
        EXPECT_EQ(ParseCommandHeader(c.line, h), c.result) << c.line;
        if (c.result == 0) {
            EXPECT_EQ(h.TerminalId, c.id);
            EXPECT_EQ(h.logPath, c.log);
            EXPECT_EQ(h.EngineWorkDir, c.dir);
        }
    }
    CommandHeader h;
    // Numbers may have leading blanks and a sign and end at the first character that is not a
    // digit, so " +3x" is 3. Parsing does not check their range: -1 and 7 come through as they
    // are.
    EXPECT_EQ(ParseCommandHeader("1, +3x,-1,  7,L", h), 0);
    EXPECT_EQ(h.port, 3);
    EXPECT_EQ(h.speedIndex, -1);
    EXPECT_EQ(h.mode, 7);
    EXPECT_EQ(ParseCommandHeader("1,1,1,1," + std::string(252, 'L'), h), 1);  // + ".LOG" > 255
    // 251 characters and ".LOG" make exactly 255, the longest log path accepted.
    EXPECT_EQ(ParseCommandHeader("1,1,1,1," + std::string(251, 'L'), h), 0);
}

// CR LF, LF and a bare CR each end a line; the last line needs no end.
TEST(CommandFile, LineEnds)
{
    using L = std::vector<std::string>;
    // In the last case the first CR ends "H" and the CR LF after it ends an empty line. The empty
    // line has to be kept, as a command file that holds one is refused when the run reaches it.
    struct {
        const char* bytes;
        L lines;
    } cases[] = {
        {"H\r\n/99-00/;S\r\n", {"H", "/99-00/;S"}},
        {"H\n/99-00/;S\n", {"H", "/99-00/;S"}},
        {"H\r/99-00/;S\r", {"H", "/99-00/;S"}},
        {"H\r/99-00/\n/FF-00/\r\n/10-00/", {"H", "/99-00/", "/FF-00/", "/10-00/"}},
        {"H\r\r\n/99-00/", {"H", "", "/99-00/"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadCommandLines(c.bytes), c.lines) << c.bytes;
}

TEST(CommandFile, ResolveCommandPath)
{
    // A path without a drive takes the one of the current folder. "D:CMD1" has a drive but no
    // backslash, and resolves in the current folder with its D: dropped. The dot in "my.dir"
    // belongs to a folder, so ".CMD" is still added.
    struct {
        const char* path;
        const char* cwd;
        const char* out;
    } cases[] = {
        {"CMD1", "C:\\APP", "C:\\APP\\CMD1.CMD"},        {"..\\CMD1", "C:\\APP", "C:\\CMD1.CMD"},
        {"\\X\\CMD1.TXT", "C:\\APP", "C:\\X\\CMD1.TXT"}, {"D:\\X\\C", "C:\\APP", "D:\\X\\C.CMD"},
        {"D:CMD1", "C:\\APP", "C:\\APP\\CMD1.CMD"},      {"CMD1", "C:\\", "C:\\CMD1.CMD"},
        {"CMD1", "C:\\my.dir", "C:\\my.dir\\CMD1.CMD"},
    };
    for (auto c : cases)
        EXPECT_EQ(ResolveCommandPath(c.path, c.cwd), c.out) << c.path << " in " << c.cwd;
}

TEST_F(Exec, EndCommandWithTerminal12AndItsLog)
{
    reg->terminal = "000012";
    ASSERT_EQ(run("12,1,1,1,LOG", {"/30-00/"}), 0);
    ASSERT_GE(wire->sent.size(), 3u);
    // The literal is split because a hex escape takes every hex digit that follows: "\x04000012"
    // in one piece would be read as a single oversized character.
    EXPECT_EQ(wire->sent[0], std::string("\x04\x04\x04"
                                         "000012\x05"));
    EXPECT_EQ(wire->sent[1], frame(0, "/30-00/"));
    EXPECT_EQ(wire->sent[2], kEot);
    // Times come from the manual clock. The engine lets about half a second pass between the
    // command frame and its EOT, and the margin of 20 leaves room for the 5 ms the ACK takes.
    EXPECT_NEAR(double(wire->sentAt[2] - wire->sentAt[1]), 500, 20);
    std::string log = file("LOG.LOG");
    // The log opens with a five-digit counter and a newline, six characters. Each entry then holds
    // the result as two digits, the terminal and the command field.
    EXPECT_EQ(log.substr(0, 6), "00001\n");
    EXPECT_NE(log.find(",00,000012,/30-00/\n"), std::string::npos) << log;
    EXPECT_FALSE(wire->dtr);
    EXPECT_EQ(cells.GetLineState(), 256);
}

// A port handed over for a run is closed when the run ends, whether the run
// took it, opened its own port or never reached the line.
TEST_F(Exec, HandedPortNeverOutlivesTheRun)
{
    HandOver handOver;
    ASSERT_NE(handOver.self, 0u);
    // The fixture's Transfer has no adopter, so this one is built with it; without that no run
    // could take over the descriptor.
    t = std::make_unique<Transfer>(cells, conv, opener(wire), adopter(wire));
    t->consoleFd = -1;
    const auto me = static_cast<std::uint32_t>(::getpid());
    // The descriptor is adopted in the first row alone: the flag must ask for it and a command
    // must need the line. In the other three rows the run has to close a port it never used.
    const struct {
        const char* name;
        bool useModem;
        const char* command;  // none: no command file at all
        int result;
        std::size_t adopted;
    } cases[] = {
        {"taken over", true, "/30-00/", 0, 1},
        {"own port opened instead", false, "/30-00/", 0, 0},
        {"no line needed", true, "/FF-00/", 0, 0},
        {"no command file", true, nullptr, kCommandFileOpen, 0},
    };
    for (const auto& c : cases) {
        wire->adopted.clear();
        // The label 5 given to the pipe must be the port number set two lines below, together with
        // this process as the owner.
        int readEnd = handOver.give(5);
        ASSERT_GE(readEnd, 0);
        cells.setModemPort(5, me);
        cells.SetManageFlag(1, c.useModem ? 1 : 0);
        int r = c.command ? run("1,1,1,1,LOG", {c.command}) : t->RunCommandFile("MISSING");
        EXPECT_EQ(r, c.result) << c.name;
        EXPECT_EQ(wire->adopted.size(), c.adopted) << c.name;
        // The read end is non-blocking: read() returns 0 once all write ends are closed, and -1
        // while one is still open. `t` is alive at this point, so the port must have gone with the
        // run and not with the Transfer.
        EXPECT_TRUE(HandOver::writerGone(readEnd)) << c.name;
    }
    EXPECT_EQ(plat::closeHandedOver(), 0);
}

TEST_F(Exec, RefusedFilesSendNothing)
{
    // The header and the length of every stem are checked before the first line runs, so a
    // 256-character stem on line two keeps line one from being sent. A surplus ';' or an empty
    // line is noticed when its turn comes, after the good line before it has gone out.
    struct Case {
        const char* name;
        std::string header;
        std::vector<std::string> lines;
        int result;
        std::size_t sentCommands;
    } cases[] = {
        {"long terminal", "1234567,1,1,1,LOG", {"/30-00/"}, 1, 0},
        {"4 fields", "1,1,1,LOG", {"/30-00/"}, 1, 0},
        {"7 fields", "1,1,1,1,LOG,W,X", {"/30-00/"}, 1, 0},
        {"256-character stem", "1,1,1,1,LOG", {"/30-00/", "/10-00/;" + std::string(256, 's')}, 1, 0},
        {"two ';' after a good line", "1,1,1,1,LOG", {"/93-00/", "/30-00/;a;b"}, 1, 1},
        {"empty line", "1,1,1,1,LOG", {"/93-00/", ""}, 1, 1},
        {"only FF", "1,1,1,1,LOG", {"/FF-00/"}, 0, 0},
    };
    for (const auto& c : cases) {
        reg->commands.clear();
        wire->opens = 0;
        (void)plat::deleteFile("LOG.LOG");
        EXPECT_EQ(run(c.header, c.lines), c.result) << c.name;
        EXPECT_EQ(reg->commands.size(), c.sentCommands) << c.name;
        if (c.sentCommands == 0) {
            EXPECT_EQ(exists("LOG.LOG"), c.result == 0) << c.name;  // only executed lines are logged
            // A refusal up front, like a file that holds nothing but FF, must not even open the
            // port.
            EXPECT_EQ(wire->opens, 0) << c.name;
        }
    }
}

TEST_F(Exec, LongCommandFieldIsOneFrame)
{
    // "/93-00/" has 7 characters, so the field is 7 + 283 = 290 long. The name behind the ';' is
    // not part of what is sent.
    std::string field = "/93-00/" + std::string(283, 'x');
    ASSERT_EQ(field.size(), 290u);
    ASSERT_EQ(run("1,1,1,1,LOG", {field + ";" + std::string(9, 'n')}), 0);
    ASSERT_EQ(reg->commands.size(), 1u);
    EXPECT_EQ(reg->commands[0], field);
    EXPECT_EQ(run("1,1,1,1,LOG", {"/93-00/" + std::string(995, 'x')}), 1);  // over one frame
}

TEST_F(Exec, FullCallUntilAnotherCodeThenEnqAlone)
{
    reg->toSend = {"0000010152512D4B3531372020202020"};
    // The first line needs a full call, and so does the change from 99 to 93. The second 93
    // repeats the code before it and gets by with a bare ENQ, which makes two calls and one ENQ.
    ASSERT_EQ(run("1,1,1,1,LOG", {"/99-00/;st", "/93-00/", "/93-00/", "/FF-00/"}), 0);
    int calls = 0, enqs = 0;
    for (const auto& s : wire->sent) {
        // A full call is three EOTs, six digits and ENQ, 10 bytes. The length is what tells it
        // from the single EOT that ends a transmission.
        calls += s.size() == 10 && s[0] == '\x04';
        enqs += s == kEnq;
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(enqs, 1);
    // The first eight characters of the payload are split 4, 2 and 2 into the leading columns; the
    // remaining 24 become the quoted one.
    EXPECT_EQ(file("st.DAT"), "0000,01,01,\"52512D4B3531372020202020\"\r\n");
    EXPECT_TRUE(leftovers().empty());
}

// Names past a short string's own buffer: the work names are made from the
// work base itself. A status, a send and a receive of the department file.
TEST_F(Exec, FileNamesOfEveryLength)
{
    const std::string fix = std::string(std::getenv("KV_SOURCE_DIR")) + "/tests/fixtures/ecr/";
    auto line = [](const std::string& path) {
        std::string t = plat::testing::readAll(path);
        return t.substr(0, t.find_first_of("\r\n"));
    };
    const std::string fds = line(fix + "01.fds");
    std::string dat = plat::testing::readAll(fix + "01.dat");
    // The fixture is broken into lines, but a frame payload has to be one unbroken string.
    dat.erase(std::remove_if(dat.begin(), dat.end(), [](char c) { return c == '\r' || c == '\n'; }), dat.end());
    // libstdc++ keeps up to 15 characters inside the string object and puts longer ones on the
    // heap, so 15 and 16 lie on either side of that change. One prefix character on a name is
    // enough to cross it.
    for (std::size_t len : {1, 14, 15, 16, 64, 200}) {
        SCOPED_TRACE(len);
        // The different first letters keep the files of the three jobs apart even at length 1,
        // where the stems are just "s", "d" and "r".
        auto stem = [len](char first) { return first + std::string(len - 1, 'a'); };
        reg->toSend = {"0000010152512D4B3531372020202020"};
        ASSERT_EQ(run("1,1,1,1,LOG", {"/99-00/;" + stem('s')}), 0);
        EXPECT_EQ(file(stem('s') + ".DAT"), "0000,01,01,\"52512D4B3531372020202020\"\r\n");

        env.write(stem('d') + ".DAT", plat::testing::readAll(fix + "pc/deptdata.DAT"));
        env.write(stem('d') + ".FDS", plat::testing::readAll(fix + "pc/deptdata.FDS"));
        reg->frames.clear();
        ASSERT_EQ(run("1,1,1,1,LOG", {"/10-00/;" + stem('d')}), 0);
        // The command comes first, and the third frame is the one that must carry the department's
        // text in hex. The ASSERT guards the index that follows.
        ASSERT_GE(reg->frames.size(), 3u);
        EXPECT_NE(reg->frames[2].find("465245534820464F4F442020"), std::string::npos) << reg->frames[2];

        // Two frames for the receive: the descriptor under its "/HDR1/" tag, then the records
        // behind an eight-character head.
        reg->toSend = {"/HDR1/" + fds, "00000201" + dat};
        ASSERT_EQ(run("1,1,1,1,LOG", {"/21-00/01///B000/;" + stem('r')}), 0);
        EXPECT_NE(file(stem('r') + ".DAT").find("\"464F4F442020202020202020\""), std::string::npos);
        EXPECT_TRUE(exists(stem('r') + ".FDS"));
        EXPECT_TRUE(leftovers().empty());
    }
}

TEST_F(Exec, StemlessLineAfterAReceiveDoesNotReuseItsName)
{
    reg->toSend = {"0000010152512D4B3531372020202020"};
    // The second line receives a status but names no file. The stem "keep" of the line before must
    // not be used for it, and the work files still have to go.
    ASSERT_EQ(run("1,1,1,1,LOG", {"/93-00/;keep", "/99-00/"}), 0);
    EXPECT_FALSE(exists("keep.DAT"));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Exec, WorkFilesOfOtherRunsSurvive)
{
    // Both names begin with the characters that mark work files. Cleaning up by that first
    // character alone would delete them, so a run may remove no more than its own files.
    env.write("#keep.txt", "x");
    env.write("$other.DAT", "x");
    ASSERT_EQ(run("1,1,1,1,LOG", {"/30-00/;a"}), 0);
    EXPECT_TRUE(exists("#keep.txt"));
    EXPECT_TRUE(exists("$other.DAT"));
}

TEST_F(Exec, WorkFolderIsEnteredAndLeftAlsoAfterAFailure)
{
    // Nothing reads this file; it is written so that the folder w2 exists.
    env.write("w2/x", "");
    std::string before = plat::currentDirectory();
    reg->terminal = "999999";  // never answers
    EXPECT_EQ(run("1,1,1,1,LOG," + env.winPath() + "\\w2", {"/30-00/"}), 38);
    EXPECT_EQ(plat::currentDirectory(), before);
    // The log name is relative and resolves in the work folder, so the entry for the failed call
    // is in w2 and not in the folder the run started from.
    EXPECT_NE(file("w2/LOG.LOG").find(",38,000001,/30-00/"), std::string::npos);
    EXPECT_EQ(run("1,1,1,1,LOG," + env.winPath() + "\\missing", {"/30-00/"}), 1);
    EXPECT_EQ(plat::currentDirectory(), before);
}

// --- the log ------------------------------------------------------------------

TEST_F(Exec, LogCounterAndLimits)
{
    std::tm when{};
    // std::tm counts years from 1900 and months from 0, so 104 and 0 stand for January 2004.
    when.tm_year = 104;
    when.tm_mon = 0;
    when.tm_mday = 5;
    when.tm_hour = 9;
    when.tm_min = 30;
    EXPECT_EQ(WriteLogEntry("N.LOG", 0, "000001", "/99-00/", &when), 0);
    EXPECT_EQ(file("N.LOG"), "00001\n2004-01-05,09:30,00,000001,/99-00/\n");
    // The result being logged is handed back, here 38, unless writing the log itself goes wrong.
    // The counter at the head is raised with each entry.
    EXPECT_EQ(WriteLogEntry("N.LOG", 38, "000001", "/21-00/", &when), 38);
    EXPECT_EQ(file("N.LOG").substr(0, 6), "00002\n");

    // 1000 entries is the limit. 999 still goes up to 01000, and the next call returns kLogFull
    // and leaves the counter alone.
    env.write("F.LOG", "00999\n");
    EXPECT_EQ(WriteLogEntry("F.LOG", 0, "000001", "/30-00/", &when), 0);
    EXPECT_EQ(file("F.LOG"), "01000\n2004-01-05,09:30,00,000001,/30-00/\n");
    EXPECT_EQ(WriteLogEntry("F.LOG", 0, "000001", "/30-00/", &when), kLogFull);
    EXPECT_EQ(file("F.LOG").substr(0, 6), "01000\n");

    env.write("E.LOG", "");
    EXPECT_EQ(WriteLogEntry("E.LOG", 0, "000001", "/30-00/", &when), 0);
    EXPECT_EQ(file("E.LOG").substr(0, 6), "00001\n");

    const std::string ini = "[Meltrin Etc]\r\nTextConv=1\r\n";
    // A file that does not begin with a counter is not taken for a log: the call fails and the
    // contents stay byte for byte, which protects a file named in the header by mistake.
    env.write("OTHER.INI", ini);
    EXPECT_EQ(WriteLogEntry("OTHER.INI", 0, "000001", "/30-00/", &when), kLogFile);
    EXPECT_EQ(file("OTHER.INI"), ini);
}

TEST_F(Exec, FullLogEndsTheRunAfterTheLineRan)
{
    env.write("LOG.LOG", "00999\n");
    EXPECT_EQ(run("1,1,1,1,LOG", {"/93-00/", "/93-00/"}), kLogFull);
    EXPECT_EQ(reg->commands.size(), 2u);  // the second line was executed, then refused by the log
}

// --- frame layouts ------------------------------------------------------------

struct Layout : Exec {
    // Connects the line directly instead of running a command file, so the register sees data
    // frames with no command in front and the tests can count them from index 0.
    void SetUp() override
    {
        Exec::SetUp();
        ASSERT_EQ(t->line().ConnectLine(1, 1, 1, 0), 0);
        t->FdsRecord.fill(0);
    }
    std::vector<std::string> framesWithoutCommand() { return reg->frames; }
};

TEST_F(Layout, RecordFrames)
{
    std::string rec = std::string(24, 'A');
    // A head is four hex digits of position, two of record count and two that mark the last frame.
    // 0x28 is 40 records. 41 (0x29) fill a frame, which is then not marked last, and an empty
    // frame closes the transfer. With byte 9 at 0 the position counts records from 1, so the
    // second head says 1 + 41 = 42, or 002A.
    struct Case {
        int records;
        int byte9;
        std::vector<std::string> heads;
    } cases[] = {
        {40, 12, {"00002801"}},
        {41, 12, {"00002900", "00000001"}},
        {41, 0, {"00012900", "002A0001"}},
    };
    for (const auto& c : cases) {
        reg->frames.clear();
        t->FdsRecord.fill(0);
        t->FdsRecord[0] = 1;
        t->FdsRecord[9] = static_cast<std::uint8_t>(c.byte9);
        // Bytes 9 and 10 add up to the record size, 12 bytes or 24 hex characters in every case.
        // What changes is how the 12 is divided between them.
        t->FdsRecord[10] = static_cast<std::uint8_t>(12 - c.byte9);
        std::string data;
        for (int i = 0; i < c.records; ++i)
            data += rec;
        ASSERT_EQ(t->SendDataRecords(data), 0);
        ASSERT_EQ(reg->frames.size(), c.heads.size());
        std::size_t total = 0;
        for (std::size_t i = 0; i < c.heads.size(); ++i) {
            EXPECT_EQ(reg->frames[i].substr(0, 8), c.heads[i]);
            total += reg->frames[i].size() - 8;
        }
        EXPECT_EQ(total, data.size());
    }
}

TEST_F(Layout, BlockFrames)
{
    // 2000 hex characters are 1000 bytes, sent as 495 (01EF), 495 and 10 (000A). The head gives a
    // four-digit offset, a four-digit length and the last mark, so the offsets run 0, 495 (01EF)
    // and 990 (03DE), and a full frame is 10 + 990 = 1000 characters.
    std::string data(2000, '5');
    ASSERT_EQ(t->SendDataBlocks(data), 0);
    ASSERT_EQ(reg->frames.size(), 3u);
    EXPECT_EQ(reg->frames[0].substr(0, 10), "000001EF00");
    EXPECT_EQ(reg->frames[1].substr(0, 10), "01EF01EF00");
    EXPECT_EQ(reg->frames[2].substr(0, 10), "03DE000A01");
    EXPECT_EQ(reg->frames[0].size(), 1000u);
    EXPECT_EQ(reg->frames[2].size(), 30u);
    reg->frames.clear();
    // 990 characters are exactly one full block. It is not marked last, so a frame with length 0
    // has to follow and close the transfer.
    ASSERT_EQ(t->SendDataBlocks(std::string(990, '5')), 0);
    ASSERT_EQ(reg->frames.size(), 2u);
    EXPECT_EQ(reg->frames[1], "01EF000001");
}

TEST_F(Exec, DescriptorWithoutRoomForARecordIsRefusedBeforeTheHeader)
{
    // A record of 0 bytes could never fill a frame. One of 497 needs 994 hex characters, and with
    // the eight of the head that makes 1002, more than a frame takes.
    for (int size : {0, 497}) {
        std::string fds(178, '0');
        fds[1] = '1';  // data id 01
        char hex[12];
        std::snprintf(hex, sizeof hex, "%02X", size > 255 ? 255 : size);
        fds[18] = hex[0];
        fds[19] = hex[1];
        if (size > 255) {
            // One byte holds at most 255, so 497 is split into 255 (FF) and 242 (F2). Characters
            // 18 to 21 of the hex text are bytes 9 and 10 of the descriptor.
            std::snprintf(hex, sizeof hex, "%02X", size - 255);
            fds[20] = hex[0];
            fds[21] = hex[1];
        }
        env.write("$#x.FDS", fds);
        // The descriptor is looked up as '$', this base and ".FDS", which has to match the file
        // written above.
        t->names.base = "#x";
        std::string payload;
        EXPECT_EQ(t->LoadHeaderFrame(0, payload), kDescriptorFile) << size;
    }
}

// --- other codes ----------------------------------------------------------------

TEST_F(Exec, TextLinesGoOutOneFrameEach)
{
    env.write("t40.DAT", "a\r\nbb\r\nccc\r\ndd");
    ASSERT_EQ(run("1,1,1,1,LOG", {"/40-00/;t40"}), 0);
    // The command is the first frame, then one for each ended line without its CR LF. The closing
    // "dd" has no line end and is not among them.
    std::vector<std::string> want = {"/40-00/", "a", "bb", "ccc"};
    EXPECT_EQ(reg->frames, want);
    // A bare LF keeps its last character.
    reg->frames.clear();
    env.write("u40.DAT", "ab\nc\n");
    ASSERT_EQ(run("1,1,1,1,LOG", {"/40-00/;u40"}), 0);
    want = {"/40-00/", "ab", "c"};
    EXPECT_EQ(reg->frames, want);
    // A line too long for a frame: EOT and 4 before anything.
    reg->frames.clear();
    env.write("v40.DAT", "ok\r\n" + std::string(1002, 'x') + "\r\n");
    EXPECT_EQ(run("1,1,1,1,LOG", {"/40-00/;v40"}), kWorkFileCopy);
    // The "ok" line ahead of the long one is missing too: the length of all lines is checked
    // before the first is sent.
    want = {"/40-00/"};
    EXPECT_EQ(reg->frames, want);
    EXPECT_EQ(run("1,1,1,1,LOG", {"/40-00/;missing"}), kWorkFileCopy);
}

TEST_F(Exec, ReceivedTextLinesAndRawFile)
{
    // Each payload becomes one line of the file, with CR LF added by the engine.
    reg->toSend = {"first line", "second"};
    ASSERT_EQ(run("1,1,1,1,LOG", {"/50-00/;t50"}), 0);
    EXPECT_EQ(file("t50.DAT"), "first line\r\nsecond\r\n");
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Exec, FixedBlocksAndCommandOnly)
{
    // Each 62-byte line goes out as a 60-character frame, its CR LF left behind. With the command
    // that makes four frames.
    env.write("t92.DAT", std::string(60, '1') + "\r\n" + std::string(60, '2') + "\r\n" + std::string(60, '3') + "\r\n");
    ASSERT_EQ(run("1,1,1,1,LOG", {"/92-00/;t92"}), 0);
    ASSERT_EQ(reg->frames.size(), 4u);
    EXPECT_EQ(reg->frames[1], std::string(60, '1'));
    EXPECT_EQ(reg->frames[3], std::string(60, '3'));
    EXPECT_EQ(wire->sent.back(), kEot);
    reg->frames.clear();
    wire->sent.clear();
    ASSERT_EQ(run("1,1,1,1,LOG", {"/93-00/"}), 0);
    EXPECT_EQ(reg->frames, std::vector<std::string>{"/93-00/"});
    // A run that sends nothing after its command leaves out the closing EOT, unlike the block
    // transfer above. The record was cleared so that back() belongs to this run.
    EXPECT_NE(wire->sent.back(), kEot);
}

TEST_F(Exec, StatusOfAnotherModelIs23AfterWriting)
{
    // One byte differs from the status used in the other tests, 35 in place of 37, and that is
    // enough for kHeaderTag.
    reg->toSend = {"0000010152512D4B3531352020202020"};
    EXPECT_EQ(run("1,1,1,1,LOG", {"/99-00/;st"}), kHeaderTag);
    EXPECT_TRUE(leftovers().empty());
}

// The journal: the register raises carrier for each frame and drops it after.
struct Journal : Exec {
    // Complete frames with digit, sum and CR, unlike FakeRegister::toSend, which holds bare
    // payloads.
    std::deque<std::string> frames;
    std::int64_t dropAt = -1;
    void SetUp() override
    {
        Exec::SetUp();
        wire->lines = plat::kMsDsrOn | plat::kMsCtsOn;
        // Called whenever the engine reads the modem status, so this peer moves no faster than it
        // is polled. A frame starts when carrier is off, DTR is up and the last bytes have been
        // read; carrier falls at a later poll, once the frame is used up.
        wire->onStatus = [this] {
            bool dcd = wire->lines & plat::kMsRlsdOn;
            if (!dcd && wire->dtr && wire->rx.empty() && !frames.empty()) {
                wire->lines |= plat::kMsRlsdOn;
                wire->queue(frames.front(), 2);
                frames.pop_front();
            } else if (dcd && wire->rx.empty()) {
                wire->lines &= ~plat::kMsRlsdOn;
            }
        };
    }
    // Two leading characters, '0' and the kind, then 42 of content. The journal file keeps the 42,
    // which is the line length the tests expect.
    static std::string rec(char kind, char fill) { return std::string("0") + kind + std::string(42, fill); }
};

TEST_F(Journal, BlockThenBreakWhileWaiting)
{
    frames = {frame(0, rec('S', '1')), frame(1, rec('0', '2')), frame(2, rec('0', '3')), frame(3, rec('0', '4')),
              frame(4, rec('E', '5'))};
    // After the closing record the engine goes on waiting for another block. This break, 60
    // seconds on by the manual clock, is what ends the run, and it counts as success.
    cells.scheduleBreak(clock.nowMs() + 60000, 0x1000);
    ASSERT_EQ(run("1,1,1,1,LOG", {"/F0-00/;jr"}), 0);
    std::string text = file("jr.$$$");
    std::istringstream in(text);
    std::string l;
    int n = 0;
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        EXPECT_EQ(l.size(), 42u) << l;
        ++n;
    }
    // The opening and closing records are written as well as the three between them.
    EXPECT_EQ(n, 5) << text;
    EXPECT_TRUE(reg->frames.empty());  // no command frame, no call
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Journal, CloseBeforeOpenIs21)
{
    frames = {frame(0, rec('E', '5'))};
    EXPECT_EQ(run("1,1,1,1,LOG", {"/F0-00/;jr"}), kUnexpectedEot);
}

// The set-up fails while the register keeps DSR down: a port that cannot be
// opened ends the journal at once; other failures are tried again after a
// wait, which a cancel ends.
struct JournalSetUp : Journal {
    int setUps = 0;  // DTR raised by a set-up
    // Far out of reach, so DSR stays down for good unless a test lowers it. With 3, set-ups one
    // and two fail and the third finds DSR up.
    int dsrFrom = 1 << 30;
    bool lastDtr = false;
    void SetUp() override
    {
        Journal::SetUp();
        // The handler from Journal is kept and called after DSR has been set, so frames still flow
        // once a set-up succeeds.
        auto peer = wire->onStatus;
        wire->onStatus = [this, peer] {
            // Counts DTR going up, not DTR being up; otherwise each status read within one set-up
            // would add to the number.
            if (wire->dtr && !lastDtr)
                ++setUps;
            lastDtr = wire->dtr;
            if (setUps < dsrFrom)
                wire->lines &= ~plat::kMsDsrOn;
            else
                wire->lines |= plat::kMsDsrOn;
            peer();
        };
        // DTR goes down between set-ups, when only the flags are read.
        cells.setWatcher([this] {
            if (!wire->dtr)
                lastDtr = false;
        });
    }
};

TEST_F(JournalSetUp, PortThatCannotBeOpenedIs71)
{
    int opens = 0;
    t = std::make_unique<Transfer>(cells, conv, [&](int, std::uint32_t) {
        ++opens;
        return OpenedPort{kPortOpen, nullptr};
    });
    t->consoleFd = -1;
    EXPECT_EQ(run("1,1,1,1,LOG", {"/F0-00/;jr"}), kPortOpen);
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(JournalSetUp, RunsWhenTheRegisterAnswersAfterTwoFailures)
{
    dsrFrom = 3;
    frames = {frame(0, rec('S', '1')), frame(1, rec('0', '2')), frame(2, rec('E', '3'))};
    // Ten minutes instead of one, to leave time for the failed set-ups and the waits between them
    // before the break comes.
    cells.scheduleBreak(clock.nowMs() + 600000, 0x1000);
    ASSERT_EQ(run("1,1,1,1,LOG", {"/F0-00/;jr"}), 0);
    EXPECT_GE(setUps, 3);
    // The retries go on with the port already open; three set-ups do not mean three opens.
    EXPECT_EQ(wire->opens, 1);
    std::string text = file("jr.$$$");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
}

TEST_F(JournalSetUp, CancelDuringTheWaitEndsIt)
{
    // The cancel comes once the first set-up has failed and the line is down.
    cells.setWatcher([this] {
        if (!wire->dtr)
            lastDtr = false;
        // Replacing the watcher drops the one from SetUp, which is why its lastDtr reset is
        // repeated here. Waiting for DTR and RTS to be down places the cancel in the pause and not
        // inside the set-up.
        if (setUps == 1 && !wire->dtr && cells.GetRtsState() == 0)
            cells.SetManageFlag(0, 0x1000);
    });
    std::int64_t start = clock.nowMs();
    ASSERT_EQ(run("1,1,1,1,LOG", {"/F0-00/;jr"}), 0);
    EXPECT_EQ(setUps, 1);
    // A cancelled journal still leaves its result file behind, though no record ever arrived.
    EXPECT_TRUE(exists("jr.$$$"));
    // One set-up's DSR wait, the port's settling and the pass's end: not a second set-up.
    EXPECT_LT(clock.nowMs() - start, 2 * kLineWaitTicks * cells.tickMs() + 3000);
}

// --- logo ------------------------------------------------------------------------

std::string bmp(int w, int h, bool colour1White, const std::function<bool(int, int)>& dot)
{
    // BMP rows are padded to a multiple of 4 bytes: 100 dots need 13 bytes and take 4 * (99 / 32)
    // + 4 = 16.
    const int rowLen = 4 * ((w - 1) / 32) + 4;
    // 62 bytes come before the dots: 14 of file header, 40 of info header and two palette entries
    // of 4. The height may be negative, for the test of that case, so sizes use its absolute
    // value.
    std::string b(62 + rowLen * std::abs(h), '\0');
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, std::uint32_t(b.size()));
    put32(10, 62);
    put32(14, 40);
    put32(18, std::uint32_t(w));
    put32(22, std::uint32_t(h));
    b[26] = 1;
    b[28] = 1;
    put32(58, colour1White ? 0xFFFFFF : 0);  // palette entry 1
    for (int y = 0; y < std::abs(h); ++y)    // bottom row first
        for (int x = 0; x < w; ++x)
            if (dot(x, std::abs(h) - 1 - y) != colour1White)  // colour 1 where not a black dot
                b[62 + y * rowLen + x / 8] |= char(0x80 >> (x % 8));
    return b;
}

TEST(Logo, BmpLimitsAndPadding)
{
    LogoImage img;
    auto diag = [](int x, int y) { return x == y; };
    ASSERT_EQ(LoadLogoImage(bmp(100, 50, true, diag), img), 0);
    EXPECT_EQ(img.width, 100);
    EXPECT_EQ(img.height, 50);
    // Row 0 is the bottom row (y = 49): its dot at x = 49; nothing at x >= 100.
    EXPECT_EQ(img.rows[0][49 / 8], 0x80 >> (49 % 8));
    for (int r = 0; r < 50; ++r)
        for (int x = 100; x < kLogoWidth; ++x)
            EXPECT_FALSE(img.rows[r][x / 8] & (0x80 >> (x % 8))) << r << "," << x;
    // One dot over either limit returns 1, while a file that cannot be read as a picture returns
    // -1. A negative height belongs to the second group even though 240 rows would fit.
    EXPECT_EQ(LoadLogoImage(bmp(577, 10, true, diag), img), 1);
    EXPECT_EQ(LoadLogoImage(bmp(10, 241, true, diag), img), 1);
    EXPECT_EQ(LoadLogoImage(bmp(100, -240, true, diag), img), -1);
    EXPECT_EQ(LoadLogoImage("GIF89a" + std::string(200, '\0'), img), -1);
    std::string shortFile = bmp(100, 50, true, diag);
    shortFile.resize(shortFile.size() - 5);
    EXPECT_EQ(LoadLogoImage(shortFile, img), -1);
}

TEST(Logo, RunLengthRowsCrossRowEnds)
{
    const int w = 64, h = 3;  // 8 bytes a row
    std::string p(148, '\0');
    p[0] = 0x0A;
    p[3] = 1;
    // Width and height are stored as the last index, so 63 and 2 stand for 64 and 3.
    p[12] = char(w - 1);
    p[16] = char(h - 1);
    // 24 bytes: one run of 12 x 0x00 spanning rows 0 and 1, then 12 single 0xF0 bytes.
    p += char(0xC0 | 12);
    p += char(0x00);
    // A byte without the two top bits set stands for itself, so no count is needed. 0x0F is what
    // is stored; inverted it becomes the 0xF0 expected below.
    for (int i = 0; i < 12; ++i)
        p += char(0x0F);
    LogoImage img;
    ASSERT_EQ(LoadLogoImage(p, img), 0);
    // Picture row 0 (top) -> buffer row 2; inverted after decoding.
    EXPECT_EQ(img.rows[2][0], 0xFF);
    // The run of 12 fills the 8 bytes of the top row and the first 4 of the next. Byte 3 of the
    // middle row is therefore the last from the run and byte 4 the first single one.
    EXPECT_EQ(img.rows[1][3], 0xFF);
    EXPECT_EQ(img.rows[1][4], 0xF0);
    EXPECT_EQ(img.rows[0][7], 0xF0);
    EXPECT_EQ(img.rows[0][8], 0x00);  // beyond the width
}

TEST(Logo, RunLengthFileLoadsAsItsBmp)
{
    const std::string fix = std::string(std::getenv("KV_SOURCE_DIR")) + "/tests/fixtures/ecr/logo/";
    LogoImage a, b;
    ASSERT_EQ(LoadLogoImage(plat::testing::readAll(fix + "logo100x50.bmp"), a), 0);
    // The name ends in .bmp, but the loader is given nothing except the bytes, so the format has
    // to be told from the contents.
    ASSERT_EQ(LoadLogoImage(plat::testing::readAll(fix + "logo100x50pcx.bmp"), b), 0);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_TRUE(a.rows == b.rows);
}

TEST_F(Exec, LogoRowsTopFirst)
{
    env.write("lg.BMP", bmp(100, 50, true, [](int x, int y) { return y == 0 && x < 8; }));
    ASSERT_EQ(run("1,1,1,1,LOG", {"/60-00/;lg"}), 0);
    // The command, one frame with the size and one for each of the 50 rows.
    ASSERT_EQ(reg->frames.size(), 52u);
    // The first four digits count the bytes that follow, in decimal: 4 here, 72 in the row frames
    // with their 144 hex characters. The closing 0032 is the height in hex, 50.
    EXPECT_EQ(reg->frames[1], "00041B360032");
    EXPECT_EQ(reg->frames[2], "0072FF" + std::string(142, '0'));  // top row, mirrored: 0xFF stays
    // A row is sent at the full 72 bytes although the picture is 100 dots wide; the rest is zeros.
    EXPECT_EQ(reg->frames[3], "0072" + std::string(144, '0'));
    env.write("big.BMP", bmp(577, 10, true, [](int, int) { return false; }));
    reg->frames.clear();
    EXPECT_EQ(run("1,1,1,1,LOG", {"/60-00/;big"}), kLogoFile);
    // The command has already gone out when the picture is found too wide, so one frame is on
    // record and no size or row follows.
    EXPECT_EQ(reg->frames.size(), 1u);
}

}  // namespace
