// ecrsim against a small hand-driven engine side on its pty.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "frame.h"
#include "plat/serial.h"
#include "plat/testing.h"
#include "script.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int c : b)
        s += char(c);
    return s;
}

// "E>R 06 ; ACK" lines of the trace, without times and line changes.
std::vector<std::string> traceUnits(const std::string& path)
{
    std::vector<std::string> out;
    std::istringstream in(plat::testing::readAll(path));
    for (std::string l; std::getline(in, l);) {
        auto sp = l.find(' ');
        std::string rest = l.substr(sp + 1);
        if (rest.find("LINES") == std::string::npos)
            out.push_back(rest);
    }
    return out;
}

class EcrsimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mem = env.path() + "/mem";
        fs::create_directories(mem);
        for (auto& e : fs::directory_iterator(std::getenv("ECR_FIXTURES")))
            if (e.is_regular_file() && e.path().extension() != ".md")
                fs::copy_file(e.path(), mem + "/" + e.path().filename().string());
    }
    void TearDown() override { stop(); }

    void start(const std::string& script = {}, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {std::getenv("ECRSIM"), "--memory", mem, "--tick-ms", "20", "--trace",
                                         env.path() + "/trace"};
        if (!script.empty())
            args.insert(args.end(), {"--script", env.write("script", script)});
        args.insert(args.end(), extra.begin(), extra.end());
        int pipefd[2];
        ASSERT_EQ(::pipe(pipefd), 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
        posix_spawn_file_actions_addclose(&fa, pipefd[0]);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&fa);
        ::close(pipefd[1]);
        out = ::fdopen(pipefd[0], "r");
        char line[512] = {};
        ASSERT_TRUE(std::fgets(line, sizeof line, out));
        std::istringstream words(line);
        std::string w1, w2, w3;
        words >> w1 >> w2 >> slave >> w3 >> lines;
        ASSERT_EQ(w1 + w2 + w3, "ecrsimptylines") << line;
        env.setSetting("Serial", "COM1", slave);
        env.setSetting("ModemLines", "COM1", "file:" + lines);
        auto p = plat::SerialPort::open(1);
        ASSERT_TRUE(p);
        port = std::move(*p);
        ASSERT_TRUE(port.configure(19200));
        port.setDtr(true);
    }

    int stop()
    {
        port.close();
        if (pid <= 0)
            return -1;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = 0;
        if (out)
            std::fclose(out);
        out = nullptr;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }

    void put(const std::string& s)
    {
        for (char c : s)
            while (port.writeByte(static_cast<std::uint8_t>(c)) == 0)
                std::this_thread::sleep_for(1ms);
    }
    // One unit from the register: a control byte, or a frame up to its CR.
    std::string get(int ms = 2000)
    {
        std::string s;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            if (!port.waitReadable(5))
                continue;
            int b = port.readByte();
            if (b < 0)
                continue;
            s += char(b);
            if (s[0] != ecrsim::STX || b == ecrsim::CR)
                return s;
        }
        return s;
    }
    // One unit to the register and its answer.
    std::string exchange(const std::string& s, int ms = 2000)
    {
        put(s);
        return get(ms);
    }
    // ACKs the register's frames in turn: each after its digit begins with `head` and has the sum `sum`.
    void ackFrames(const std::vector<std::pair<std::string, std::string>>& want)
    {
        for (auto& [head, sum] : want) {
            std::string f = exchange(bytes({6}));
            EXPECT_EQ(f.substr(1, head.size()), head);
            EXPECT_EQ(f.substr(f.size() - 3, 2), sum);
        }
    }
    std::string frame(int d, const std::string& payload) { return ecrsim::buildFrame(d, payload); }
    void call() { put(bytes({4, 4, 4}) + "000001" + bytes({5})); }
    // Call, command frame, hand-over: the register's ENQ answered with ACK.
    void commandIn(const std::string& cmd)
    {
        call();
        ASSERT_EQ(get(), bytes({6}));
        ASSERT_EQ(exchange(frame(0, cmd)), bytes({6}));
    }
    // The register stores a line's data once it has taken the closing EOT,
    // in its own time: waits for `want` in its memory file, with a generous
    // bound against a hang only.
    std::string storedAfterEot(const std::string& file, const std::string& want)
    {
        std::string got;
        const auto until = std::chrono::steady_clock::now() + 20s;
        do {
            got = plat::testing::readAll(mem + "/" + file);
            if (got == want)
                break;
            std::this_thread::sleep_for(10ms);
        } while (std::chrono::steady_clock::now() < until);
        return got;
    }
    std::string payloadOf(const std::string& f) { return f.size() >= 5 ? f.substr(2, f.size() - 5) : ""; }

    plat::testing::ScopedEnv env;
    std::string mem, slave, lines;
    pid_t pid = 0;
    std::FILE* out = nullptr;
    plat::SerialPort port;
};

TEST(EcrsimFrame, SumAndCodes)
{
    EXPECT_EQ(ecrsim::buildFrame(0, "AB"), bytes({2, '0', 'A', 'B', '4', 'D', 13}));
    EXPECT_EQ(ecrsim::frameSum('0', "/99-00/"), "73");
    EXPECT_EQ(ecrsim::commandCode("/1x-00/"), 1);
    EXPECT_EQ(ecrsim::commandCode("/ff-00/"), 0);
    EXPECT_EQ(ecrsim::commandCode("/F0-00/"), 0xF0);
    EXPECT_EQ(ecrsim::mirror(0x01), 0x80);
    EXPECT_EQ(ecrsim::mirror(0xC2), 0x43);
}

TEST(EcrsimScript, GoodAndBadRules)
{
    ecrsim::Script s;
    std::string err;
    ASSERT_TRUE(s.parse("# faults\n@2 send 1 hangup\ncall ignore\r\nframe 3 nak 2\nstatus model RQ-K515\n\n", &err))
        << err;
    ASSERT_EQ(s.rules().size(), 4u);
    EXPECT_EQ(s.match("send", 1, 2).size(), 1u);
    EXPECT_EQ(s.match("send", 1, 1).size(), 0u);
    EXPECT_EQ(s.match("frame", 3, 7).size(), 1u);
    EXPECT_EQ(s.match("status", -1, 1)[0]->arg, "RQ-K515");
    for (const char* bad : {"call", "calls ignore", "send eot", "call bogus", "cmd nak x", "start dsr 2",
                            "@0 call ignore", "call ignore now"}) {
        ecrsim::Script b;
        EXPECT_FALSE(b.parse(bad, &err)) << bad;
    }
}

TEST_F(EcrsimTest, StatusExchangeOnTheWire)
{
    start();
    EXPECT_EQ(exchange(bytes({4, 4, 4, 0x30, 0x30, 0x30, 0x30, 0x30, 0x31, 5})), bytes({6}));
    EXPECT_EQ(exchange(bytes({2, 0x30, 0x2F, 0x39, 0x39, 0x2D, 0x30, 0x30, 0x2F, 0x37, 0x33, 0x0D})), bytes({6}));
    EXPECT_EQ(exchange(bytes({4})), bytes({5}));
    put(bytes({6}));
    EXPECT_EQ(get(), bytes({2,    0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x31, 0x30, 0x31, 0x35, 0x32, 0x35,
                            0x31, 0x32, 0x44, 0x34, 0x42, 0x33, 0x35, 0x33, 0x31, 0x33, 0x37, 0x32, 0x30,
                            0x32, 0x30, 0x32, 0x30, 0x32, 0x30, 0x32, 0x30, 0x37, 0x35, 0x0D}));
    EXPECT_EQ(exchange(bytes({6})), bytes({4}));
    EXPECT_EQ(stop(), 0);
    std::vector<std::string> golden = {
        "E>R 04 04 04 30 30 30 30 30 31 05 ; CALL 000001",
        "R>E 06 ; ACK",
        "E>R 02 30 2F 39 39 2D 30 30 2F 37 33 0D ; F0 /99-00/ sum 73 ok",
        "R>E 06 ; ACK",
        "E>R 04 ; EOT",
        "R>E 05 ; ENQ",
        "E>R 06 ; ACK",
        "R>E 02 30 30 30 30 30 30 31 30 31 35 32 35 31 32 44 34 42 33 35 33 31 33 37 32 30 32 30 32 30 32 30 32 "
        "30 37 35 0D ; F0 0000010152512D4B3531372020202020 sum 75 ok",
        "E>R 06 ; ACK",
        "R>E 04 ; EOT",
    };
    EXPECT_EQ(traceUnits(env.path() + "/trace"), golden);
}

// The engine writes a call a byte at a time; a busy machine may space those
// writes widely. Waiting for a call, the register joins them by what they are.
TEST_F(EcrsimTest, ACallWrittenSlowlyIsStillOneCall)
{
    start();
    const std::string slowCall = bytes({4, 4, 4, 4}) + "000001" + bytes({5});  // a stray EOT, then the call
    for (char c : slowCall) {
        put(std::string(1, c));
        std::this_thread::sleep_for(60ms);
    }
    EXPECT_EQ(get(), bytes({6}));
    EXPECT_EQ(stop(), 0);
    std::vector<std::string> want = {"E>R 04 ; EOT", "E>R 04 04 04 30 30 30 30 30 31 05 ; CALL 000001", "R>E 06 ; ACK"};
    EXPECT_EQ(traceUnits(env.path() + "/trace"), want);
}

// A lone EOT while no call is under way is still taken when nothing follows.
TEST_F(EcrsimTest, ALoneEotAtTheEndIsTraced)
{
    start();
    put(bytes({4}));
    EXPECT_EQ(get(300), "");  // no answer to it
    EXPECT_EQ(stop(), 0);
    std::vector<std::string> want = {"E>R 04 ; EOT"};
    EXPECT_EQ(traceUnits(env.path() + "/trace"), want);
}

TEST_F(EcrsimTest, SendsGenerationsInsideOneReceive)
{
    start();
    commandIn("/21-00/01///B000/");
    ASSERT_EQ(exchange(bytes({4})), bytes({5}));
    std::vector<std::pair<std::string, std::string>> want = {{"0/HDR1/0100000A0000000001010D00040C", "C4"},
                                                             {"100000201", "E9"}};
    ackFrames(want);
    EXPECT_EQ(exchange(bytes({6})), bytes({4}));

    // the next line of the pass calls with ENQ alone
    ASSERT_EQ(exchange(bytes({5})), bytes({6}));
    ASSERT_EQ(exchange(frame(0, "/20-00/11///B000/")), bytes({6}));
    ASSERT_EQ(exchange(bytes({4})), bytes({5}));
    want = {{"0/HDR1/110001F400000001010325000030", "D7"},
            {"100000201000001", "93"},
            {"2/HDR1/110001F400000002010325000030", "D4"},
            {"300000101000003", "F0"}};
    ackFrames(want);
    EXPECT_EQ(exchange(bytes({6})), bytes({4}));

    // an unknown file: EOT after the first ACK
    commandIn("/21-00/77///B000/");
    ASSERT_EQ(exchange(bytes({4})), bytes({5}));
    EXPECT_EQ(exchange(bytes({6})), bytes({4}));
}

// The payloads the register sends for one receive line, up to its EOT.
TEST_F(EcrsimTest, RecordRangeFiltersEachGeneration)
{
    start();
    auto receive = [&](const std::string& cmd, bool first) {
        if (first) {
            commandIn(cmd);
        } else {
            EXPECT_EQ(exchange(bytes({5})), bytes({6}));
            EXPECT_EQ(exchange(frame(0, cmd)), bytes({6}));
        }
        EXPECT_EQ(exchange(bytes({4})), bytes({5}));
        std::vector<std::string> payloads;
        for (int i = 0; i < 20; ++i) {
            std::string f = exchange(bytes({6}));
            if (f == bytes({4}) || f.empty())
                break;
            payloads.push_back(payloadOf(f));
        }
        return payloads;
    };
    auto recordsOf = [](const std::vector<std::string>& payloads) {
        std::string codes;
        for (auto& p : payloads)
            if (p.rfind("/HDR1/", 0) != 0)
                codes += p.substr(0, 8) + ":" + (p.size() > 8 ? p.substr(8, 6) : "") + " ";
        return codes;
    };
    // PLU codes are three bytes: 000002 and 000003 are in 2-3, 000001 is not
    auto p = receive("/21-00/11//2-3/", true);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(recordsOf(p), "00000101:000002 00000101:000003 ");
    // the department file: only 02; a range without records leaves an empty last frame
    p = receive("/21-00/01//02-02/", false);
    EXPECT_EQ(recordsOf(p), "00000101:021000 ");
    p = receive("/20-00/01//30-40/", false);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].substr(0, 8), "/HDR1/01");
    EXPECT_EQ(p[1], "00000001");
    stop();

    // no range, or a field that is no range: every record
    start();
    p = receive("/21-00/01//x-2/", true);
    EXPECT_EQ(recordsOf(p), "00000201:011000 ");
}

TEST_F(EcrsimTest, DeleteListThenUpsert)
{
    start();
    commandIn("/10-02/");
    std::string zeros(150, '0');
    ASSERT_EQ(exchange(frame(1, "/HDR1/0100000A0000000101010D" + std::string(156, '0'))), bytes({6}));
    ASSERT_EQ(exchange(frame(2, "000001010210000017100000000900000000")), bytes({6}));
    EXPECT_EQ(exchange(bytes({4}), 200), "");
    const std::string afterDelete = "011000001710000000090000000000001250464F4F442020202020202020\n";
    EXPECT_EQ(storedAfterEot("01.dat", afterDelete), afterDelete);

    commandIn("/10-00/");
    ASSERT_EQ(exchange(frame(1, "/HDR1/0100000A0000000001010D00040C" + zeros)), bytes({6}));
    // a data frame whose length does not fit the record size is refused
    ASSERT_EQ(exchange(frame(2, "0000010101")), bytes({0x15}));
    put(frame(2, "000001010110000017100000000900000000000012504652455348"
                 "20464F4F442020"));
    ASSERT_EQ(get(), bytes({6}));
    put(frame(2, "000001010110000017100000000900000000000012504652455348"
                 "20464F4F442020"));  // a repetition: ACK only
    ASSERT_EQ(get(), bytes({6}));
    EXPECT_EQ(exchange(bytes({4}), 200), "");
    const std::string afterUpsert = "011000001710000000090000000000001250465245534820464F4F442020\n";
    EXPECT_EQ(storedAfterEot("01.dat", afterUpsert), afterUpsert);
}

TEST_F(EcrsimTest, FramesFromTheEngineAreCheckedAndStored)
{
    start();
    commandIn("/40-00/");
    std::string good = frame(1, "a");  // payload of one byte: refused
    EXPECT_EQ(exchange(good), bytes({0x15}));
    std::string bad = frame(1, "bb");
    bad[4] = 'X';
    EXPECT_EQ(exchange(bad), bytes({0x15}));
    EXPECT_EQ(exchange(frame(3, "bb")), bytes({0x15}));  // neither expected nor previous digit
    EXPECT_EQ(exchange(frame(1, "bb")), bytes({6}));
    EXPECT_EQ(exchange(frame(2, "ccc")), bytes({6}));
    EXPECT_EQ(exchange(bytes({4}), 200), "");
    EXPECT_EQ(storedAfterEot("text40.txt", "bb\nccc\n"), "bb\nccc\n");
}

TEST_F(EcrsimTest, LogoRowsBecomeAPicture)
{
    start();
    commandIn("/60-00/");
    ASSERT_EQ(exchange(frame(1, "00041B360002")), bytes({6}));
    // top row: first byte 0x01 mirrored -> the leftmost dot; bottom row empty
    ASSERT_EQ(exchange(frame(2, "0072"
                                "01" +
                                    std::string(142, '0'))),
              bytes({6}));
    ASSERT_EQ(exchange(frame(3, "0072" + std::string(144, '0'))), bytes({6}));
    EXPECT_EQ(exchange(bytes({4}), 200), "");
    const std::string picture = "P1\n576 2\n1" + std::string(575, '0') + "\n" + std::string(576, '0') + "\n";
    EXPECT_EQ(storedAfterEot("logo.pbm", picture), picture);
}

struct FaultCase {
    const char* script;
    const char* what;
};

TEST_F(EcrsimTest, ScriptedFaults)
{
    start("call terminal 000002\n@2 cmd nak 2\n@3 handover eot\n@4 send 0 badsum\n@4 header short\n"
          "@5 status model RQ-K515\n@6 send 1 eot\n");
    call();  // not its terminal: silence
    EXPECT_EQ(get(300), "");
    ASSERT_EQ(exchange(bytes({4, 4, 4}) + "000002" + bytes({5})), bytes({6}));
    ASSERT_EQ(exchange(frame(0, "/93-00/")), bytes({6}));  // command 1

    ASSERT_EQ(exchange(bytes({5})), bytes({6}));              // ENQ alone after a full call
    EXPECT_EQ(exchange(frame(0, "/93-00/")), bytes({0x15}));  // command 2: two NAKs
    EXPECT_EQ(exchange(frame(0, "/93-00/")), bytes({0x15}));
    EXPECT_EQ(exchange(frame(0, "/93-00/")), bytes({6}));

    ASSERT_EQ(exchange(bytes({5})), bytes({6}));
    ASSERT_EQ(exchange(frame(0, "/99-00/")), bytes({6}));  // command 3: EOT for ENQ
    EXPECT_EQ(exchange(bytes({4})), bytes({4}));

    ASSERT_EQ(exchange(bytes({5})), bytes({6}));
    // command 4: short header, sent first with a bad sum
    ASSERT_EQ(exchange(frame(0, "/21-00/01///B000/")), bytes({6}));
    ASSERT_EQ(exchange(bytes({4})), bytes({5}));
    std::string f = exchange(bytes({6}));
    EXPECT_EQ(payloadOf(f).size(), 56u);
    EXPECT_NE(f.substr(f.size() - 3, 2), ecrsim::frameSum('0', payloadOf(f)));
    f = exchange(bytes({0x15}));
    EXPECT_EQ(f, frame(0, payloadOf(f)));
    exchange(bytes({6}));
    EXPECT_EQ(exchange(bytes({6})), bytes({4}));

    ASSERT_EQ(exchange(bytes({5})), bytes({6}));
    ASSERT_EQ(exchange(frame(0, "/99-00/")), bytes({6}));  // command 5: another model
    ASSERT_EQ(exchange(bytes({4})), bytes({5}));
    EXPECT_EQ(payloadOf(exchange(bytes({6}))), "00000101" + ecrsim::toHex(std::string("RQ-K515     ")));
    EXPECT_EQ(exchange(bytes({6})), bytes({4}));

    ASSERT_EQ(exchange(bytes({5})), bytes({6}));
    ASSERT_EQ(exchange(frame(0, "/21-00/01///B000/")), bytes({6}));  // command 6: EOT after the header
    ASSERT_EQ(exchange(bytes({4})), bytes({5}));
    EXPECT_EQ(payloadOf(exchange(bytes({6}))).substr(0, 6), "/HDR1/");
    EXPECT_EQ(exchange(bytes({6})), bytes({4}));
    EXPECT_EQ(stop(), 0);
}

TEST_F(EcrsimTest, StartLinesAndAClosedPortReturnToIdle)
{
    start("start dsr 0\n", {"--duplex", "half"});
    EXPECT_EQ(port.modemStatus(), plat::kMsCtsOn);
    EXPECT_EQ(plat::testing::readAll(lines), "DSR=0 CTS=1 DCD=0 DTR=1 RTS=0\n");
    call();
    ASSERT_EQ(get(), bytes({6}));
    // the engine goes away mid-command and comes back
    port.close();
    std::this_thread::sleep_for(100ms);
    auto p = plat::SerialPort::open(1);
    ASSERT_TRUE(p);
    port = std::move(*p);
    port.setDtr(true);
    EXPECT_EQ(exchange(bytes({5}), 300), "");  // no full call since the line came up
    call();
    EXPECT_EQ(get(), bytes({6}));
}

// The carrier (DCD) and request-to-send (RTS) changes and the register's
// frames, in the order the simulator traced them: "DCD1", "RTS0", "FRAME".
std::vector<std::string> lineEvents(const std::string& trace)
{
    std::vector<std::string> out;
    std::istringstream in(plat::testing::readAll(trace));
    char dcd = '?', rts = '?';
    for (std::string l; std::getline(in, l);) {
        auto note = l.find("; ");
        auto at = [&](const char* key) {
            auto k = l.find(key, note);
            return k == std::string::npos ? '?' : l[k + std::strlen(key)];
        };
        if (l.find(" R>E ; LINES") != std::string::npos) {
            if (char v = at("DCD="); v != dcd)
                out.push_back(std::string("DCD") + (dcd = v));
        } else if (l.find(" E>R ; LINES") != std::string::npos) {
            if (char v = at("RTS="); v != rts)
                out.push_back(std::string("RTS") + (rts = v));
        } else if (l.find(" R>E 02 ") != std::string::npos) {
            out.push_back("FRAME");
        }
    }
    return out;
}

TEST_F(EcrsimTest, JournalFramesFollowTheCarrierHandshake)
{
    std::string rec(42, 'x');
    std::ofstream(mem + "/journal.txt") << "0S" << rec << "\n0E" << rec << "\n";
    start("start journal\n", {"--duplex", "half"});
    // Waits (10 s at most, against a hang) for the carrier to come on; it
    // stays on until we raise RTS and take the frame.
    auto waitDcdOn = [&] {
        for (int i = 0; i < 10000; ++i) {
            if (port.modemStatus() & plat::kMsRlsdOn)
                return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    };
    // The carrier goes off once the frame is out and stays off while our
    // RTS is up, so the test sees it before letting go.
    auto waitDcdOff = [&] {
        for (int i = 0; i < 10000; ++i) {
            if (!(port.modemStatus() & plat::kMsRlsdOn))
                return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    };
    for (const char* kind : {"S", "E"}) {
        ASSERT_TRUE(waitDcdOn()) << kind;
        port.setRts(true);
        std::string f = get(10000);
        EXPECT_EQ(payloadOf(f), std::string("0") + kind + rec);
        EXPECT_TRUE(waitDcdOff()) << kind;
        port.setRts(false);
    }
    // After "E" it waits for the line to go down and up; nothing more to send.
    port.setDtr(false);
    std::this_thread::sleep_for(50ms);
    port.setDtr(true);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(stop(), 0);
    // Per frame: carrier on, our RTS on, the frame, carrier off and our RTS
    // off in either order; the next carrier only after our RTS went off.
    auto ev = lineEvents(env.path() + "/trace");
    std::string seq;
    for (auto& e : ev)
        seq += e + " ";
    const std::vector<std::string> a = {"DCD1", "RTS1", "FRAME", "DCD0", "RTS0"};
    const std::vector<std::string> b = {"DCD1", "RTS1", "FRAME", "RTS0", "DCD0"};
    std::size_t at = 0;
    while (at < ev.size() && ev[at] != "DCD1")
        ++at;  // the starting state
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_LE(at + 5, ev.size()) << seq;
        std::vector<std::string> got(ev.begin() + long(at), ev.begin() + long(at + 5));
        EXPECT_TRUE(got == a || got == b) << "frame " << frame << ": " << seq;
        at += 5;
    }
    EXPECT_EQ(at, ev.size()) << "no carrier after the last frame: " << seq;
}

}  // namespace
