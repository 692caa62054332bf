/*
 * Drives the dialling window's logic and the DialOff hang-up against fakes, and checks which modem
 * commands, pauses and messages come out. A TelePhone test loads the settings, activates the
 * window with a number, then polls while the step stays Wait. The fake link and sleeper append to
 * one shared log, so the order of sends and pauses can be compared as a list of strings. Both also
 * advance one shared clock, so time-outs of many seconds pass without real waiting. Messages go to
 * a separate recorder, and DialOff needs no polling because one call runs from opening the port to
 * closing it.
 */
#include <gtest/gtest.h>

#include "dial/dial_off.h"
#include "dial/telephone_model.h"
#include "dial_support/dial_fakes.h"

using namespace comm;
using namespace comm::testing;

namespace {

// Members are built in declaration order, whatever the initialiser list says: clock and log must
// stay above link and sleeper, which keep references to them, and model must stay last because it
// is given the others.
struct Rig {
    explicit Rig(std::string ini)
        : profile(std::move(ini)), link(clock, log), sleeper(clock, log), model(profile, msg, link, sleeper, clock)
    {
        // A fixed process id makes the "SetMMPidShm 4242" log entry predictable.
        model.processId = [] { return 4242; };
        // Logging the callback puts the moment of connection in sequence with the link calls.
        model.connected = [this] { log.push_back("CommSts modal"); };
    }
    // Dial, then poll until the window closes (at most `maxPolls`), as the
    // view's 500 ms timer does.
    TelePhoneModel::Step run(std::string_view number = " 0123 ", int maxPolls = 200)
    {
        model.load();
        auto s = model.activate(number, "c:\\cmd.tmp");
        // The bound turns a wait that never ends into a returned Wait, which fails the caller's
        // Close check instead of hanging the test.
        for (int i = 0; s == TelePhoneModel::Step::Wait && i < maxPolls; ++i) {
            // Together with the 200 ms that the fake ChkConnect adds, one round costs 700 ms of
            // fake time.
            clock.now += 500;
            s = model.poll();
        }
        return s;
    }
    FakeClock clock;
    std::vector<std::string> log;
    MemProfile profile;
    RecordMessages msg;
    FakeLink link;
    FakeSleeper sleeper;
    TelePhoneModel model;
};

const std::string kIni = "[Modem Information]\r\nInitCommand=ATZ\r\n[Dial Setting Information]\r\nDialSetting=0\r\n";

TEST(TelePhone, DialsInitPauseToneThenConnects)
{
    Rig r(kIni);
    // Two silent polls, then 0 for a connection. Once this queue is empty the fake answers -1, so
    // a test that sets no results sees endless silence.
    r.link.chkResults = {-1, -1, 0};
    EXPECT_EQ(r.run(), TelePhoneModel::Step::Close);
    // The blanks around " 0123 " are gone from the dial command, and no CloseComm follows the
    // connection: the port stays open for the session.
    const std::vector<std::string> want = {
        "OpenComm c:\\cmd.tmp", "SendModem ATZ\r", "sleep 5000", "SendModem ATDT0123\r", "ChkConnect",
        "ChkConnect",           "ChkConnect",      "SetHcomShm", "SetMMPidShm 4242",     "CommSts modal"};
    EXPECT_EQ(r.log, want);
    EXPECT_TRUE(r.msg.boxes.empty());
    EXPECT_EQ(r.model.status, "Dialing... - 0123");
    // A later activation (after a message box, say) dials nothing.
    r.log.clear();
    EXPECT_EQ(r.model.activate("0123", "c:\\cmd.tmp"), TelePhoneModel::Step::Nothing);
    EXPECT_TRUE(r.log.empty());
}

TEST(TelePhone, DialMethodAndInitCommandVariants)
{
    // "00" dials by tone just as a missing DialSetting does, and an InitCommand of blanks counts
    // as none because the profile trims values.
    struct Case {
        std::string ini, dialCommand;
        bool initSent;
    } cases[] = {
        {"[Dial Setting Information]\r\nDialSetting=1\r\n", "SendModem ATDP0123\r", false},
        {"[Dial Setting Information]\r\nDialSetting=2\r\n", "SendModem ATDP0123\r", false},
        {"[Dial Setting Information]\r\nDialSetting=00\r\n", "SendModem ATDT0123\r", false},
        {"[Modem Information]\r\nInitCommand=   \r\n", "SendModem ATDT0123\r", false},
        {"[Modem Information]\r\nInitCommand=ATZ\r\n", "SendModem ATDT0123\r", true},
    };
    for (const auto& c : cases) {
        Rig r(c.ini);
        r.link.chkResults = {0};
        r.run();
        ASSERT_GE(r.log.size(), 3u) << c.ini;
        // Entry 0 is OpenComm, so checking starts after it; the optional init command shifts the
        // later entries by one.
        std::size_t at = 1;
        if (c.initSent) {
            EXPECT_EQ(r.log[at++], "SendModem ATZ\r") << c.ini;
        }
        EXPECT_EQ(r.log[at++], "sleep 5000") << c.ini;  // the pause comes also without an init command
        EXPECT_EQ(r.log[at], c.dialCommand) << c.ini;
    }
}

TEST(TelePhone, TimeOutEndsWaitWithHangUp)
{
    // PollLimit = floor(TimeOut / 500); NO CARRIER and the like (still -1 from
    // ChkConnect's view, or no CONNECT) do not end the wait.
    struct Case {
        const char* timeOut;
        int limit, polls;
    } cases[] = {{"30000", 60, 43}, {"1200", 2, 2}, {"0", 0, 1}, {"1999", 3, 3}};
    // With 700 ms a round, 42 polls reach 29400 ms and the 43rd reaches 30100, past 30000. That is
    // why elapsed time ends the wait well before the limit of 60 polls.
    for (const auto& c : cases) {
        Rig r(std::string("[Dialing Information]\r\nTimeOut=") + c.timeOut + "\r\n");
        EXPECT_EQ(r.run(), TelePhoneModel::Step::Close);
        EXPECT_EQ(r.model.pollLimit, c.limit) << c.timeOut;
        EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "ChkConnect"), c.polls) << c.timeOut;
        // Guards the size() - 2 index below, which would wrap around on a shorter log.
        ASSERT_GE(r.log.size(), 2u);
        EXPECT_EQ(r.log[r.log.size() - 2], "SendModem ATH0\r") << c.timeOut;  // default EndCommand
        EXPECT_EQ(r.log.back(), "CloseComm");
        EXPECT_EQ(r.msg.numbers(), std::vector<int>{114});
    }
}

TEST(TelePhone, PollLimitEndsWaitWhenClockStands)
{
    // Elapsed time that never grows (the old midnight fault) still ends by count.
    Rig r("[Dialing Information]\r\nTimeOut=1200\r\n");
    r.model.load();
    ASSERT_EQ(r.model.activate("1", "p"), TelePhoneModel::Step::Wait);
    int polls = 0;
    TelePhoneModel::Step s = TelePhoneModel::Step::Wait;
    while (s == TelePhoneModel::Step::Wait && polls < 10) {
        r.clock.now -= 200;  // undo ChkConnect's cost
        s = r.model.poll();
        ++polls;
    }
    // The limit is 1200 / 500 = 2, and the wait ends on the poll that exceeds it, the third.
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(r.msg.numbers(), std::vector<int>{114});
}

TEST(TelePhone, FailuresOnTheWay)
{
    // A failed open leaves nothing to close. A failed init or dial send closes the port without a
    // hang-up, while an error during the wait sends ATH0 first. In "dial fails" the 0 answers ATZ
    // and the 5 answers the dial command.
    struct Case {
        const char* name;
        std::int32_t open;
        std::deque<std::int32_t> send, chk;
        std::vector<std::string> tail;
        int message;
    } cases[] = {
        {"open fails", 71, {}, {}, {"OpenComm c:\\cmd.tmp"}, 112},
        {"init fails", 0, {75}, {}, {"SendModem ATZ\r", "CloseComm"}, 180},
        {"dial fails", 0, {0, 5}, {}, {"SendModem ATDT0123\r", "CloseComm"}, 180},
        {"port fails", 0, {}, {-1, 80}, {"ChkConnect", "SendModem ATH0\r", "CloseComm"}, 180},
    };
    for (auto& c : cases) {
        Rig r(kIni);
        r.link.openResult = c.open;
        r.link.sendResults = c.send;
        r.link.chkResults = c.chk;
        EXPECT_EQ(r.run(), TelePhoneModel::Step::Close) << c.name;
        ASSERT_GE(r.log.size(), c.tail.size()) << c.name;
        // Compares the end of the log, which also proves that nothing was called after the
        // expected last step.
        EXPECT_EQ(std::vector<std::string>(r.log.end() - c.tail.size(), r.log.end()), c.tail) << c.name;
        EXPECT_EQ(r.msg.numbers(), std::vector<int>{c.message}) << c.name;
    }
}

TEST(TelePhone, ControlCharacterInNumberIsRefusedBeforeThePortOpens)
{
    Rig r(kIni);
    EXPECT_EQ(r.run("0123\r\nATH"), TelePhoneModel::Step::Close);
    EXPECT_TRUE(r.log.empty());
    ASSERT_EQ(r.msg.boxes.size(), 1u);
    // This refusal carries its own text under number 0, unlike the numbered messages of the other
    // failures.
    EXPECT_EQ(r.msg.boxes[0].number, 0);
    EXPECT_EQ(r.msg.boxes[0].extra, "The telephone number contains a control character.");
}

TEST(TelePhone, CancelAndCloseBoxHangUpOnlyWhileWaiting)
{
    for (int closeBox = 0; closeBox < 2; ++closeBox) {
        Rig r(kIni);
        r.model.load();
        ASSERT_EQ(r.model.activate("5", "p"), TelePhoneModel::Step::Wait);
        // Drops the opening and dialling entries, so what follows is the hang-up alone.
        r.log.clear();
        closeBox ? r.model.closeBox() : r.model.cancel();
        EXPECT_EQ(r.log, (std::vector<std::string>{"SendModem ATH0\r", "CloseComm"}));
        r.log.clear();
        r.model.cancel();  // nothing is open any more
        EXPECT_TRUE(r.log.empty());
        EXPECT_TRUE(r.msg.boxes.empty());
    }
}

TEST(TelePhone, EmptyKeysStopLoadingButTheWindowStillDials)
{
    // Loading stops at TimeOut: time-out 0, so the first silent poll ends it;
    // the dial method and hang-up were never read: ATDP and an empty hang-up.
    Rig r("[Dialing Information]\r\nTimeOut=\r\n");
    EXPECT_EQ(r.run("7"), TelePhoneModel::Step::Close);
    EXPECT_EQ(r.msg.numbers(), (std::vector<int>{101, 114}));
    EXPECT_NE(std::find(r.log.begin(), r.log.end(), "SendModem ATDP7\r"), r.log.end());
    // The entry before the final CloseComm: the unread hang-up command goes out as empty text,
    // without even a carriage return.
    EXPECT_EQ(r.log[r.log.size() - 2], "SendModem ");

    // A value that is not a number takes another route than an empty one: a box with text instead
    // of message 101.
    Rig bad("[Dialing Information]\r\nTimeOut=abc\r\n");
    bad.model.load();
    ASSERT_EQ(bad.msg.boxes.size(), 1u);
    EXPECT_EQ(bad.msg.boxes[0], (Box{0, "Dialing", "Type mismatch"}));
}

TEST(DialOff, HangsUpAndReportsOnlyWhatHappened)
{
    // Without an EndCommand key the hang-up is ATH here, not the window's ATH0. The mode change
    // text is sent without a carriage return, with the wait both before and after it. An empty
    // command ends the run with 101 and closes the port without hanging up.
    struct Case {
        const char* name;
        std::string ini;
        bool header;
        std::int32_t open;
        std::deque<std::int32_t> send;
        std::vector<std::string> calls;
        std::vector<int> messages;
    } cases[] = {
        {"plain", "", true, 0, {}, {"OpenComm c:\\cmd.tmp", "SendModem ATH\r", "CloseComm"}, {166}},
        {"no header", "", false, 0, {}, {}, {}},
        {"open fails", "", true, 71, {}, {"OpenComm c:\\cmd.tmp"}, {112}},
        {"write fails", "", true, 0, {75}, {"OpenComm c:\\cmd.tmp", "SendModem ATH\r", "CloseComm"}, {180}},
        {"empty end",
         "[Modem Information]\r\nEndCommand=\r\n",
         true,
         0,
         {},
         {"OpenComm c:\\cmd.tmp", "CloseComm"},
         {101}},
        {"mode change",
         "[Modem Information]\r\nModeChangeFlag=1\r\nModeChangeCommand=+++\r\nModeChangeWait=1000\r\n",
         true,
         0,
         {},
         {"OpenComm c:\\cmd.tmp", "sleep 1000", "SendModem +++", "sleep 1000", "SendModem ATH\r", "CloseComm"},
         {166}},
        {"mode change default wait",
         "[Modem Information]\r\nModeChangeFlag=1\r\nModeChangeCommand=+++\r\n",
         true,
         0,
         {},
         {"OpenComm c:\\cmd.tmp", "sleep 2000", "SendModem +++", "sleep 2000", "SendModem ATH\r", "CloseComm"},
         {166}},
        {"mode change empty",
         "[Modem Information]\r\nModeChangeFlag=1\r\n",
         true,
         0,
         {},
         {"OpenComm c:\\cmd.tmp", "CloseComm"},
         {101}},
        {"flag other",
         "[Modem Information]\r\nModeChangeFlag=2\r\nModeChangeCommand=+++\r\n",
         true,
         0,
         {},
         {"OpenComm c:\\cmd.tmp", "SendModem ATH\r", "CloseComm"},
         {166}},
    };
    for (auto& c : cases) {
        FakeClock clock;
        std::vector<std::string> log;
        MemProfile ini(c.ini);
        RecordMessages msg;
        FakeLink link(clock, log);
        FakeSleeper sleeper(clock, log);
        link.openResult = c.open;
        // The first result goes to the first send, so in "write fails" the 75 answers ATH itself.
        link.sendResults = c.send;
        DialOff(
            ini, msg, link, sleeper, [&] { return c.header; }, "c:\\cmd.tmp", "MELTRIN - Untitled");
        // The whole log is compared, so an extra call fails the case as surely as a missing one.
        EXPECT_EQ(log, c.calls) << c.name;
        EXPECT_EQ(msg.numbers(), c.messages) << c.name;
    }
}

}  // namespace
