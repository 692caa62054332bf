// The modem road over a scripted modem: the dialling logic drives the link
// library's real modem exports on a pseudo-terminal, and the bytes the modem
// receives are checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "dial/dial_off.h"
#include "dial/telephone_model.h"
#include "dial_support/dial_fakes.h"
#include "modemsim.h"
#include "plat/path.h"
#include "plat/serial.h"
#include "plat/testing.h"
#include "program/link_api.h"

using namespace comm;
using namespace comm::testing;

namespace {

using Rules = std::vector<modemsim::Rule>;

struct RealSleeper : Sleeper {
    void sleep(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};
// The 5000 ms pause is shown once with real time; elsewhere it is skipped.
struct SkipSleeper : Sleeper {
    void sleep(int ms) override { slept += ms; }
    int slept = 0;
};

struct Road {
    explicit Road(std::vector<modemsim::Rule> rules, std::string ini = {}) : profile(std::move(ini))
    {
        EXPECT_TRUE(sim.start(std::move(rules)));
        env.setSetting("Serial", "COM1", sim.slavePath());
        env.write("W/cmd.tmp", "000001,1,2,1,C:\\W\\M.LOG\r\n/99-00/;C:\\W\\status\r\n");
        cmdFile = plat::toWindows(env.path() + "/W/cmd.tmp");
        const char* inst = std::getenv("KV_INSTALL_DIR");
        link = makeMtDllLink(plat::toWindows(std::string(inst ? inst : ".") + "/Communicator"));
    }
    // Dials `number` and waits (real 500 ms polls) until the window closes.
    void dial(std::string_view number, Sleeper& sleeper)
    {
        TelePhoneModel m(profile, msg, *link, sleeper, steadyClock());
        m.processId = [] { return 1; };
        m.connected = [&] { connected = true; };
        m.load();
        auto s = m.activate(number, cmdFile);
        while (s == TelePhoneModel::Step::Wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            s = m.poll();
        }
    }
    bool portFree()
    {
        auto p = plat::SerialPort::open(1);
        return p.has_value();
    }
    plat::testing::ScopedEnv env;
    modemsim::ModemSim sim;
    MemProfile profile;
    RecordMessages msg;
    std::unique_ptr<LinkApi> link;
    std::string cmdFile;
    bool connected = false;
};

// What the modem has read once `expected` arrived (or 10 s passed, against
// a hang); with nothing expected, after a short pause.
std::string settle(const modemsim::ModemSim& sim, std::string_view expected = {})
{
    if (expected.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return sim.received();
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sim.received().find(expected) == std::string::npos && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return sim.received();
}

// Waits (10 s at most) until the modem has taken `n` commands.
std::vector<modemsim::Command> commandsOnceThere(const modemsim::ModemSim& sim, std::size_t n)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sim.commands().size() < n && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return sim.commands();
}

// Gaps measured between read stamps can come out short by a scheduling
// delay on a busy machine; a pause the program keeps must measure at least
// half its length.
constexpr std::int64_t atLeastHalf(std::int64_t ms) { return ms / 2; }

const char* kModemIni = "[Modem Information]\r\nInitCommand=ATZ\r\n[Dial Setting Information]\r\nDialSetting=0\r\n";

TEST(ModemRoad, InitPauseToneDialAndLineSettings)
{
    Road r(Rules{{"ATD", ""}, {"*", "OK"}}, kModemIni);
    RealSleeper sleeper;
    r.profile.doc.set("Dialing Information", "TimeOut", "600");
    r.dial(" 0123 ", sleeper);
    const auto cmds = commandsOnceThere(r.sim, 2);
    ASSERT_GE(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].text, "ATZ");
    EXPECT_EQ(cmds[1].text, "ATDT0123");
    EXPECT_GE(cmds[1].ms - cmds[0].ms, atLeastHalf(5000));  // the blocking pause
    const std::string all = settle(r.sim, "ATZ\rATDT0123\r");
    EXPECT_NE(all.find("ATZ\rATDT0123\r"), std::string::npos);
    const auto chunks = r.sim.chunks();
    ASSERT_FALSE(chunks.empty());
    const termios t = chunks.back().line;  // as the port had set it
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    // A Linux pty keeps CS8 and clears PARENB whatever is set; the odd
    // parity flag and the stop bits survive.
    EXPECT_TRUE(t.c_cflag & PARODD);
    EXPECT_FALSE(t.c_cflag & CSTOPB);
}

TEST(ModemRoad, TimeOutHangsUpWithDefaultEndCommand)
{
    // Silence and NO CARRIER alike: only the time-out ends the wait.
    for (const char* answer : {"", "NO CARRIER"}) {
        Road r(Rules{{"ATD", answer}, {"*", "OK"}}, kModemIni);
        r.profile.doc.set("Dialing Information", "TimeOut", "1200");
        SkipSleeper sleeper;
        r.dial("0123", sleeper);
        // A command is recorded after its bytes: wait for the command itself.
        const auto cmds = commandsOnceThere(r.sim, 3);
        ASSERT_EQ(cmds.size(), 3u) << answer;
        EXPECT_EQ(cmds[1].text, "ATDT0123");
        EXPECT_EQ(cmds[2].text, "ATH0");
        // The 1.2 s time-out, not the 5 s pause or longer, ends the wait.
        EXPECT_GE(cmds[2].ms - cmds[1].ms, atLeastHalf(1200)) << answer;
        EXPECT_LT(cmds[2].ms - cmds[1].ms, 4900) << answer;
        EXPECT_EQ(r.msg.numbers(), std::vector<int>{114});
        EXPECT_TRUE(r.portFree()) << answer;
        EXPECT_EQ(sleeper.slept, 5000);
    }
}

TEST(ModemRoad, DialMethodsOnTheLine)
{
    struct Case {
        const char* setting;
        const char* dial;
    } cases[] = {{"1", "ATDP0123"}, {"2", "ATDP0123"}, {"00", "ATDT0123"}};
    for (const auto& c : cases) {
        Road r(Rules{{"ATD", "CONNECT 9600"}, {"*", "OK"}}, kModemIni);
        r.profile.doc.set("Dial Setting Information", "DialSetting", c.setting);
        SkipSleeper sleeper;
        r.dial("0123", sleeper);
        const auto cmds = commandsOnceThere(r.sim, 2);
        ASSERT_EQ(cmds.size(), 2u);
        EXPECT_EQ(cmds[1].text, c.dial);
        EXPECT_TRUE(r.connected);
        r.link->CloseComm();
    }
}

TEST(ModemRoad, ControlCharacterNumberSendsNothing)
{
    Road r(Rules{{"*", "OK"}}, kModemIni);
    SkipSleeper sleeper;
    r.dial("0123\r\nATH", sleeper);
    EXPECT_EQ(settle(r.sim), "");
    ASSERT_EQ(r.msg.boxes.size(), 1u);
    EXPECT_EQ(r.msg.boxes[0].extra, "The telephone number contains a control character.");
    EXPECT_TRUE(r.portFree());
}

TEST(ModemRoad, DialOffHangsUpWithOptionalEscape)
{
    {
        Road r(Rules{{"*", "OK"}});
        SkipSleeper sleeper;
        EXPECT_EQ(DialOff(
                      r.profile, r.msg, *r.link, sleeper, [] { return true; }, r.cmdFile, "M"),
                  166);
        EXPECT_EQ(settle(r.sim, "ATH\r"), "ATH\r");
        EXPECT_TRUE(r.portFree());
    }
    {
        Road r(Rules{{"*", "OK"}}, "[Modem Information]\r\nModeChangeFlag=1\r\nModeChangeCommand=+++\r\n"
                                   "ModeChangeWait=1000\r\n");
        RealSleeper sleeper;
        EXPECT_EQ(DialOff(
                      r.profile, r.msg, *r.link, sleeper, [] { return true; }, r.cmdFile, "M"),
                  166);
        // However the bytes were split into reads: the escape, its guard, the hang-up.
        EXPECT_EQ(settle(r.sim, "+++ATH\r"), "+++ATH\r");
        const auto cmds = commandsOnceThere(r.sim, 2);
        ASSERT_EQ(cmds.size(), 2u);
        EXPECT_EQ(cmds[0].text, "+++");  // recognised as the escape, answered OK
        EXPECT_EQ(cmds[1].text, "ATH");
        EXPECT_GE(cmds[1].ms - cmds[0].ms, atLeastHalf(1000));
    }
    {
        Road r(Rules{{"*", "OK"}});
        r.env.setSetting("Serial", "COM1", r.env.path() + "/no-such-device");
        SkipSleeper sleeper;
        EXPECT_EQ(DialOff(
                      r.profile, r.msg, *r.link, sleeper, [] { return true; }, r.cmdFile, "M"),
                  112);
        EXPECT_EQ(r.msg.numbers(), std::vector<int>{112});
        EXPECT_EQ(settle(r.sim), "");
    }
}

// Reads `fd` until `text` has come (10 s at most, against a hang).
std::string readUntil(int fd, std::string_view text)
{
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        char buf[256];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

int openRaw(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    if (fd >= 0 && ::tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
}

// Connected and relaying: "+++" sent a byte at a time after the guard
// silence is still the escape; ATH0 in command mode then drops the carrier
// and ends the relay, so the register hears nothing more.
TEST(ModemSim, EscapeThenHangUpEndsTheRelay)
{
    auto reg = plat::Pty::create();
    ASSERT_TRUE(reg);
    modemsim::ModemSim sim;
    ASSERT_TRUE(sim.start(Rules{{"ATD", "CONNECT 9600"}, {"*", "OK"}}, 300));
    sim.setRelay(reg->slavePath());
    const int fd = openRaw(sim.slavePath());
    ASSERT_GE(fd, 0);
    auto say = [&](std::string_view s) { ASSERT_EQ(::write(fd, s.data(), s.size()), ssize_t(s.size())); };

    say("ATDT1\r");
    EXPECT_NE(readUntil(fd, "CONNECT 9600\r\n").find("CONNECT 9600"), std::string::npos);
    say("data");
    EXPECT_EQ(readUntil(reg->master(), "data"), "data");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the guard before the escape
    for (int i = 0; i < 3; ++i)
        say("+");
    EXPECT_NE(readUntil(fd, "OK\r\n").find("OK"), std::string::npos);
    EXPECT_TRUE(sim.connected());
    say("ATH0\r");
    EXPECT_NE(readUntil(fd, "OK\r\n").find("OK"), std::string::npos);
    EXPECT_FALSE(sim.connected());
    say("AT\r");
    readUntil(fd, "OK\r\n");
    std::vector<std::string> texts;
    for (const auto& c : commandsOnceThere(sim, 4))
        texts.push_back(c.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"ATDT1", "+++", "ATH0", "AT"}));
    // The relay's end is closed: the register's side reads no byte, only the hang-up.
    pollfd p{reg->master(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1);
    char b[64];
    EXPECT_LE(::read(reg->master(), b, sizeof b), 0) << "the register heard more after the hang-up";
    ::close(fd);
}

}  // namespace
