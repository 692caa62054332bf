// The line and link protocol on an in-memory line with a scripted register.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "link_pipe.h"
#include "plat/testing.h"
#include "results/results.h"
#include "exchange/cells_if.h"
#include "exchange/line.h"
#include "exchange/protocol.h"

using namespace engine;
using namespace pipetest;

namespace {

// Each member is built from the ones above it: cells and wire share the one manual clock, the line
// takes the cells and an opener for the wire, and the link takes the line. Keep that order when
// adding members. A tick is 10 ms here, so a wait of 300 ticks shows up as 3000 ms on the clock.
struct Proto : ::testing::Test {
    ManualClock clock;
    ClockCells cells{clock, 10};
    std::shared_ptr<Wire> wire = std::make_shared<Wire>(clock);
    Line line{cells, opener(wire)};
    Link link{line};

    // Brings the line up in full duplex (mode 1) on COM1 at index 2.
    void up(int mode = 1) { ASSERT_EQ(line.ConnectLine(mode, 2, 1, 0), 0); }
    // An index past the end gives a marker text, so a transmission that never happened fails as a
    // readable mismatch instead of reading outside the vector.
    std::string sent(std::size_t i) const { return i < wire->sent.size() ? wire->sent[i] : "<none>"; }
};

// The literal is split because a hex escape takes every hex digit that follows it: joined up, the
// digits of 000001 would become part of the last \x04.
const std::string kCall = "\x04\x04\x04"
                          "000001\x05";

TEST(FrameSum, NegatedSumOfDigitAndPayload)
{
    // The sum covers the digit and the payload but not the STX: 0x30 + 0x41 + 0x42 = 0xB3, and its
    // negation in one byte is 0x4D, sent as the two characters 4D before the CR.
    EXPECT_EQ(frame(0, "AB"), std::string("\x02"
                                          "0AB4D\r"));
    std::string f = frame(3, "/99-00/");
    EXPECT_TRUE(CheckFrameSum(reinterpret_cast<const std::uint8_t*>(f.data()), int(f.size())));
    // Index 4 is the second 9 of the payload (STX, digit and slash come before the first).
    // Flipping its low bit makes it 8, which moves the sum by one and must be noticed.
    f[4] ^= 1;
    EXPECT_FALSE(CheckFrameSum(reinterpret_cast<const std::uint8_t*>(f.data()), int(f.size())));
}

TEST(MapLink, StatusWordsToResults)
{
    // From 0x0100 up the high byte picks the result, which is why 0x1000 and 0x10FF agree. Below
    // that the low byte counts: 1, 2 and 3 give 37, 38 and 50.
    struct {
        std::uint16_t s;
        int r;
    } cases[] = {{0x0100, 40}, {0x0400, 33}, {0x0500, 34}, {0x1000, 36}, {0x10FF, 36}, {0x1100, 50},
                 {0x1105, 50}, {0x0003, 50}, {0x0002, 38}, {0x0001, 37}, {0x0234, 31}, {0x0345, 32}};
    for (auto c : cases)
        EXPECT_EQ(MapLinkResult(c.s), c.r) << std::hex << c.s;
}

TEST_F(Proto, LineUpRaisesDtrAndRtsAndPublishesState)
{
    up();
    EXPECT_TRUE(wire->dtr);
    EXPECT_TRUE(wire->rts);
    EXPECT_EQ(cells.GetLineState(), 0);
    EXPECT_EQ(cells.timerPortHandle(), 42);
    EXPECT_EQ(cells.lineUpPosts(), 1);
    // Same settings: nothing to do; other settings: 41.
    EXPECT_EQ(line.ConnectLine(1, 2, 1, 1), 0);
    // ConnectLine returns a raw outcome, so ConnectResult is needed to get 41. The open count
    // after it shows that neither repeated call opened the port again.
    EXPECT_EQ(ConnectResult(line.ConnectLine(1, 3, 1, 1)), 41);
    EXPECT_EQ(wire->opens, 1);
}

TEST_F(Proto, PortAndSpeedOutsideTheTableOpenNothing)
{
    // The third argument is the port and the second the speed index: port 5, index 6 and port 0
    // are each refused. The 70 comes straight from ConnectLine, without ConnectResult.
    EXPECT_EQ(line.ConnectLine(1, 2, 5, 0), 70);
    EXPECT_EQ(line.ConnectLine(1, 6, 1, 0), 70);
    EXPECT_EQ(line.ConnectLine(1, 2, 0, 0), 70);
    EXPECT_EQ(wire->opens, 0);
}

TEST_F(Proto, NoDsrGivesUpAfter300TicksWithDtrDown)
{
    // CTS and carrier are on, so the missing DSR is the only thing that can hold up the
    // connection.
    wire->lines = plat::kMsCtsOn | plat::kMsRlsdOn;
    std::int64_t t0 = clock.nowMs();
    EXPECT_EQ(ConnectResult(line.ConnectLine(1, 2, 1, 0)), 35);
    // 300 ticks of 10 ms are 3000 ms. The upper bound leaves 1100 ms for the steps around the
    // wait.
    EXPECT_GE(clock.nowMs() - t0, 300 * 10);
    EXPECT_LT(clock.nowMs() - t0, 300 * 10 + 1100);
    EXPECT_FALSE(wire->dtr);
    // 256 is 0x0100, the status word that MapLinkResult turns into 40, so later sends and receives
    // find the line marked as lost.
    EXPECT_EQ(cells.GetLineState(), 256);
}

TEST_F(Proto, BreakDuringDsrWaitIsReported)
{
    wire->lines = 0;
    // 1500 ms lies halfway through the 3000 ms wait for DSR, so the result must be the break's 36
    // and not the 35 of a wait that ran out.
    cells.scheduleBreak(1500, 0x1000);
    EXPECT_EQ(ConnectResult(line.ConnectLine(1, 2, 1, 0)), 36);
}

TEST_F(Proto, CallIsRepeatedThreeTimesThenEot)
{
    up();
    // With no script nothing ever answers, so the call uses up its three attempts and then gives
    // the line back with an EOT.
    EXPECT_EQ(link.CallResult(false, "000001"), 38);
    ASSERT_EQ(wire->sent.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sent(i), kCall);
    EXPECT_EQ(sent(3), kEot);
    // The gap between two calls is ten ticks, 100 ms, give or take 5 ms.
    EXPECT_NEAR(double(wire->sentAt[1] - wire->sentAt[0]), 100.0, 5.0);
}

TEST_F(Proto, CallAckedStartsDigitsAtZeroAndTheEleventhFrameWrapsToZero)
{
    up();
    // The outer list has one entry for each transmission, and the entry holds the replies that
    // transmission sets off.
    wire->script = {{{kAck}}};
    ASSERT_EQ(link.CallResult(false, "000001"), 0);
    for (int i = 0; i < 11; ++i) {
        wire->script.push_back({{kAck}});
        ASSERT_EQ(link.SendFrameResult("AB"), 0);
    }
    // The call itself is sent[0], so frame number i sits at sent[i + 1]: sent[10] carries digit 9
    // and sent[11] is back at 0.
    EXPECT_EQ(sent(1), frame(0, "AB"));
    EXPECT_EQ(sent(10), frame(9, "AB"));
    EXPECT_EQ(sent(11), frame(0, "AB"));
    // ENQ alone is the whole second call.
    wire->script.push_back({{kAck}});
    EXPECT_EQ(link.CallResult(true, "000001"), 0);
    EXPECT_EQ(wire->sent.back(), kEnq);
}

TEST_F(Proto, SendFrameOutcomes)
{
    // Repetitions must keep the digit of the first attempt, so frames are counted by comparing
    // them whole with digit 4. The closing EOT therefore never counts as a frame.
    struct Case {
        const char* name;
        std::vector<std::vector<Reply>> script;
        int result;
        int sends;  // frames sent
        bool eotAfter;
    } cases[] = {
        {"ack", {{{kAck}}}, 0, 1, false},
        {"nak three times", {{{kNak}}, {{kNak}}, {{kNak}}}, 38, 3, true},
        {"silence", {}, 38, 3, true},
        {"eot", {{{kEot}}}, 37, 1, false},
        {"nak then ack, frame and enq ignored", {{{kNak}}, {{frame(0, "zz")}, {kEnq}, {kAck}}}, 0, 2, false},
    };
    for (const auto& c : cases) {
        wire->sent.clear();
        wire->rx.clear();
        wire->script = std::deque<std::vector<Reply>>(c.script.begin(), c.script.end());
        // An acknowledged frame moves the digit on, so it is put back to 4 before each case;
        // otherwise the comparison below would match nothing.
        link.SendSequence = 4;
        up();
        EXPECT_EQ(link.SendFrameResult("HELLO"), c.result) << c.name;
        int frames = 0;
        for (const auto& s : wire->sent)
            frames += s == frame(4, "HELLO");
        EXPECT_EQ(frames, c.sends) << c.name;
        EXPECT_EQ(!wire->sent.empty() && wire->sent.back() == kEot, c.eotAfter) << c.name;
    }
}

// Every case runs twice: byte by byte, and with the bytes already here taken
// in one go from the port's read-ahead; both must answer alike.
TEST_F(Proto, ReceiveFrameAnswersAndAcceptance)
{
    up();
    // STX, digit, two sum characters and CR add 5 bytes to the payload, so 1000 becomes 1005, 1001
    // becomes 1006 and 1005 becomes 1010.
    std::string full = std::string(1000, 'F');  // a 1005-byte frame: the buffer exactly
    std::string frame1010 = frame(0, std::string(1005, 'A'));
    std::string frame1006 = frame(0, std::string(1001, 'A'));
    // These five bytes are STX, the digit, P, 1 and the first sum character, so the EOT added in
    // the table arrives in the middle of the sum.
    std::string cut = frame(1, "P1").substr(0, 5);
    struct Case {
        const char* name;
        std::vector<std::string> incoming;  // one per answer byte the engine sends
        // ReceiveFrame sends its answer first and reads afterwards, so the list starts with an ACK
        // before anything has come in. Two good frames and an EOT thus make three ACKs, and the
        // EOT itself gets no answer. A refused frame shows up as a NAK at the start of the next
        // wait, within the same call.
        std::vector<std::string> answers;   // what the engine sent, in order
        std::vector<std::string> accepted;
        int lastStatus;
    } cases[] = {
        {"good frames then eot", {frame(0, "P0"), frame(1, "P1"), kEot}, {kAck, kAck, kAck}, {"P0", "P1"}, 1},
        {"bad sum then its repetition", {frame(0, "P0", false), frame(0, "P0"), kEot}, {kAck, kNak, kAck}, {"P0"}, 1},
        {"repetition of the accepted frame is acked once",
         {frame(0, "P0"), frame(0, "P0"), frame(1, "P1"), kEot},
         {kAck, kAck, kAck, kAck},
         {"P0", "P1"},
         1},
        {"wrong digit does not move the expected one",
         {frame(0, "P0"), frame(2, "P2"), frame(1, "P1"), kEot},
         {kAck, kAck, kNak, kAck},
         {"P0", "P1"},
         1},
        {"frame filling the buffer exactly", {frame(0, full), kEot}, {kAck, kAck}, {full}, 1},
        {"1010-byte frame refused", {frame1010, frame(0, "P0"), kEot}, {kAck, kNak, kAck}, {"P0"}, 1},
        {"one byte over the buffer refused", {frame1006, frame(0, "P0"), kEot}, {kAck, kNak, kAck}, {"P0"}, 1},
        {"the next STX ends an overflow", {frame1010 + frame(0, "P0"), "", kEot}, {kAck, kNak, kAck}, {"P0"}, 1},
        {"one-byte payload refused", {frame(0, "P"), frame(0, "PP"), kEot}, {kAck, kNak, kAck}, {"PP"}, 1},
        {"enq before a frame repeats the answer", {kEnq, frame(0, "P0"), kEot}, {kAck, kAck, kAck}, {"P0"}, 1},
        {"noise, ack and nak before the frame in one burst",
         {"xy" + kAck + "z" + kNak + frame(0, "P0"), kEot},
         {kAck, kAck},
         {"P0"},
         1},
        {"a frame cut by the next STX", {frame(0, "P0").substr(0, 4) + frame(0, "P1"), kEot}, {kAck, kAck}, {"P1"}, 1},
        {"eot inside a frame ends the receive", {frame(0, "P0"), cut + kEot + "0\r"}, {kAck, kAck}, {"P0"}, 1},
        {"silence", {}, {kAck}, {}, 2},
    };
    for (bool burst : {false, true}) {
        wire->readAhead = burst;
        wire->aheadTaken = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (burst ? " (read-ahead)" : " (byte by byte)"));
            wire->sent.clear();
            wire->rx.clear();
            wire->script.clear();
            for (const auto& in : c.incoming)
                wire->script.push_back({{in}});
            // The link object is shared by all cases, so the receive state goes back to the start
            // of a transfer: first frame still to come, digit 0 expected, no frame seen. Without
            // this a case would judge its frames by the digit the previous one reached.
            link.FirstFrameExpected = true;
            link.ExpectedSequence = 0;
            link.FrameSeen = false;
            std::vector<std::string> got;
            int st;
            std::string payload;
            // A status of 0 means one accepted payload. The loop ends on 1 for an EOT or 2 for
            // silence.
            while ((st = link.ReceiveFrame(payload)) == 0)
                got.push_back(payload);
            EXPECT_EQ(st, c.lastStatus);
            EXPECT_EQ(got, c.accepted);
            EXPECT_EQ(wire->sent, c.answers);
        }
        // The long frames went through the read-ahead in pieces, not byte by byte.
        if (burst)
            EXPECT_GT(wire->aheadTaken, 3000);
        else
            EXPECT_EQ(wire->aheadTaken, 0);
    }
}

// The modem port handed over by the process named in the cells.
struct TakeOver : ::testing::Test {
    plat::testing::ScopedEnv env;
    ManualClock clock;
    ClockCells cells{clock, 10};
    std::shared_ptr<Wire> wire = std::make_shared<Wire>(clock);
    // The third argument is what lets this line adopt a port handed over by another process; the
    // line in Proto is built without it.
    Line line{cells, opener(wire), adopter(wire)};
    HandOver handOver;

    void SetUp() override
    {
        ASSERT_NE(handOver.self, 0u);
        // With this flag set ConnectLine is expected to take the port described in the cells, and
        // the open count stays 0 in both tests below.
        cells.SetManageFlag(1, 1);
    }
};

TEST_F(TakeOver, MatchingTagIsUsedAndGoesWithThePort)
{
    const auto me = static_cast<std::uint32_t>(::getpid());
    int readEnd = handOver.give(7);
    ASSERT_GE(readEnd, 0);
    // The handle value and the owner's process id together must match what was given, here tag 7
    // from this very process.
    cells.setModemPort(7, me);
    ASSERT_EQ(line.ConnectLine(1, 2, 1, 0), 0);
    EXPECT_EQ(wire->opens, 0);
    ASSERT_EQ(wire->adopted.size(), 1u);
    struct stat got {
    }, want{};
    // Descriptor numbers say nothing about identity once a descriptor has been passed on. Both
    // ends of a pipe share one inode, so equal inode numbers prove that the adopted port is the
    // pipe given above.
    ASSERT_EQ(::fstat(wire->adopted[0], &got), 0);
    ASSERT_EQ(::fstat(readEnd, &want), 0);
    EXPECT_EQ(got.st_ino, want.st_ino);
    EXPECT_EQ(cells.timerPortHandle(), wire->adopted[0]);
    // The read end sees its writer gone only when the last copy of the write end is closed. It
    // must still be open here, and EndOfPass has to close the only copy left.
    EXPECT_FALSE(HandOver::writerGone(readEnd));
    line.EndOfPass();
    EXPECT_TRUE(HandOver::writerGone(readEnd));
}

TEST_F(TakeOver, OtherTagIs76AndAnEndedOwnerIs74)
{
    const auto me = static_cast<std::uint32_t>(::getpid());
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit so that it neither runs exit handlers nor flushes output
    // buffers copied from the test process.
    if (child == 0)
        ::_exit(0);
    // Until it is waited for, an ended child keeps its process id as a zombie. Reaping it makes
    // the id one that no longer names a process.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const auto ended = static_cast<std::uint32_t>(child);

    ASSERT_GE(handOver.give(7), 0);
    // A live owner whose tag does not match gives 76. An owner that has ended, or the id 0, gives
    // 74 even though the handle value 7 is the right one.
    const struct {
        const char* name;
        std::uint32_t owner;
        std::int32_t handle;
        int result;
    } cases[] = {
        {"other handle value", me, 8, 76},
        {"a live process that handed nothing", static_cast<std::uint32_t>(::getppid()), 7, 76},
        {"owner ended", ended, 7, 74},
        {"no owner written", 0, 7, 74},
    };
    for (const auto& c : cases) {
        cells.setModemPort(c.handle, c.owner);
        EXPECT_EQ(line.ConnectLine(1, 2, 1, 0), c.result) << c.name;
        EXPECT_FALSE(line.portOpen()) << c.name;
    }
    // The refused attempts must not use up the port that was given, or the last connection could
    // not succeed.
    EXPECT_TRUE(wire->adopted.empty());
    EXPECT_EQ(wire->opens, 0);
    // The right tag still finds it afterwards.
    cells.setModemPort(7, me);
    EXPECT_EQ(line.ConnectLine(1, 2, 1, 0), 0);
}

TEST_F(Proto, EnqAfterAFrameIsIgnored)
{
    up();
    // Unlike an ENQ before any frame, which makes the receiver repeat its answer, this one comes
    // after P0 was accepted and must be passed over until the EOT. Hence two transmissions in
    // total, one ACK for each ReceiveFrame call.
    wire->script = {{{frame(0, "P0")}}, {{kEnq}, {kEot, 50}}};
    link.FirstFrameExpected = true;
    link.FrameSeen = false;
    std::string p;
    ASSERT_EQ(link.ReceiveFrame(p), 0);
    EXPECT_EQ(link.ReceiveFrame(p), 1);
    EXPECT_EQ(wire->sent.size(), 2u);
}

TEST_F(Proto, ReceiveFrameResultMapsEotAndSilence)
{
    up();
    bool end = false;
    std::string p;
    wire->script = {{{kEot}}};
    link.DataFrameSeen = false;
    // An EOT before any data frame is an error, 21. After a data frame the same EOT is the regular
    // end: result 0 with the end flag set.
    EXPECT_EQ(link.ReceiveFrameResult(end, p), 21);
    wire->script = {{{frame(0, "P0")}}, {{kEot}}};
    link.FirstFrameExpected = true;
    ASSERT_EQ(link.ReceiveFrameResult(end, p), 0);
    EXPECT_EQ(link.ReceiveFrameResult(end, p), 0);
    EXPECT_TRUE(end);
    std::int64_t t0 = clock.nowMs();
    EXPECT_EQ(link.ReceiveFrameResult(end, p), 39);
    // Silence is given up after no less than 70 ticks, 700 ms.
    EXPECT_GE(clock.nowMs() - t0, 700);
}

TEST_F(Proto, OpenReceiveWaitsForEnq)
{
    up();
    // The ACK in front of the ENQ must be skipped, not taken as a failure.
    wire->script = {{{kAck}, {kEnq}}};
    EXPECT_EQ(link.OpenReceiveResult(), 0);
    EXPECT_TRUE(link.FirstFrameExpected);
    wire->script = {{{kEot}}};
    EXPECT_EQ(link.OpenReceiveResult(), 37);
    wire->sent.clear();
    wire->script.clear();
    EXPECT_EQ(link.OpenReceiveResult(), 38);
    // Silence is answered with four EOTs before 38 is reported; the constructor call makes a
    // vector of four equal strings.
    EXPECT_EQ(wire->sent, std::vector<std::string>(4, kEot));
}

TEST_F(Proto, SendBytesHandShakes)
{
    const std::uint8_t bytes[] = {'a', 'b'};
    // CTS off: 70 ticks, then 34.
    up();
    // Only CTS is missing, so the 34 below cannot come from DSR or carrier.
    wire->lines = plat::kMsDsrOn | plat::kMsRlsdOn;
    std::int64_t t0 = clock.nowMs();
    EXPECT_EQ(MapLinkResult(std::uint16_t(line.SendBytes(bytes, 2))), 34);
    EXPECT_GE(clock.nowMs() - t0, 700);
    // Carrier stays on before a half-duplex send: 50 ticks, then 33.
    line.EndOfPass();
    wire->lines = plat::kMsDsrOn | plat::kMsCtsOn | plat::kMsRlsdOn;
    // The line was released first because ConnectLine answers changed settings on a line that is
    // already up with 41.
    up(0);
    EXPECT_EQ(MapLinkResult(std::uint16_t(line.SendBytes(bytes, 2))), 33);
    // Half duplex with carrier off: RTS up while sending, down afterwards.
    wire->lines = plat::kMsDsrOn | plat::kMsCtsOn;
    EXPECT_EQ(line.SendBytes(bytes, 2), 0);
    EXPECT_FALSE(wire->rts);
    EXPECT_EQ(cells.GetRtsState(), 0);
    // A failed write is a port status, result 50.
    wire->failWritesAfter = wire->written + 1;
    // The write limit lies one byte beyond what has been written so far, so this two-byte send
    // cannot be completed.
    EXPECT_EQ(MapLinkResult(std::uint16_t(line.SendBytes(bytes, 2))), 50);
}

// DSR gone in the middle of a transmission: the writer waits for it as long
// as the line set-up would, then the run ends as a lost line. A break ends the
// wait at once, and DSR back in time lets the bytes go.
TEST_F(Proto, SendBytesWaitsForDsrAsLongAsTheSetUp)
{
    const std::uint8_t bytes[] = {'a', 'b', 'c'};
    struct Case {
        const char* name;
        int backAtMs;    // DSR on again this long after it went (-1 never)
        long breakAtMs;  // break request then (-1 none)
        int result;
    } cases[] = {
        {"never back", -1, -1, 40},
        {"break while away", -1, 500, 36},
        {"back in time", 2500, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own clock, cells, wire and line, because a lost line or a pending
        // break would otherwise carry over into the next one.
        ManualClock clk;
        ClockCells cl{clk, 10};
        auto w = std::make_shared<Wire>(clk);
        Line ln{cl, opener(w)};
        ASSERT_EQ(ln.ConnectLine(1, 2, 1, 0), 0);
        std::int64_t awayAt = -1, origin = 0;
        // This hook changes the line from inside SendBytes. The test on awayAt makes DSR drop once
        // only, at the first status query after one byte was written.
        w->onStatus = [&] {
            // The first byte goes out, then DSR drops.
            if (w->written == 1 && awayAt < 0) {
                awayAt = clk.nowMs();
                w->lines = plat::kMsCtsOn | plat::kMsRlsdOn;
                if (c.breakAtMs >= 0)
                    cl.scheduleBreak(awayAt - origin + c.breakAtMs, 0x1000);
            }
            if (awayAt >= 0 && c.backAtMs >= 0 && clk.nowMs() - awayAt >= c.backAtMs)
                w->lines = plat::kMsDsrOn | plat::kMsCtsOn | plat::kMsRlsdOn;
        };
        cl.resetOrigin();
        // Break times are counted from the origin of the cells, so the origin is noted right after
        // the reset. A drop 20 ms later with a break at 500 is scheduled for 520.
        origin = clk.nowMs();
        const int st = ln.SendBytes(bytes, 3);
        EXPECT_EQ(st ? MapLinkResult(std::uint16_t(st)) : 0, c.result);
        // Without this check a run in which DSR never dropped could still pass the case that ends
        // with 0.
        ASSERT_GE(awayAt, 0);
        if (c.result == 40) {
            EXPECT_GE(clk.nowMs() - awayAt, kLineWaitTicks * 10);
            EXPECT_LT(clk.nowMs() - awayAt, kLineWaitTicks * 10 + 1000);
            EXPECT_EQ(cl.GetLineState(), 256);
            // Whatever follows does not wait again.
            std::int64_t t = clk.nowMs();
            // The line state is already 256, so the next send fails at once and the manual clock
            // does not move.
            EXPECT_EQ(MapLinkResult(std::uint16_t(ln.SendBytes(bytes, 1))), 40);
            EXPECT_EQ(clk.nowMs(), t);
        } else if (c.result == 36) {
            EXPECT_LT(clk.nowMs() - awayAt, 1000);
        } else {
            EXPECT_EQ(w->written, 3);
        }
    }
}

TEST_F(Proto, LineStateWrittenByAnotherPartyEndsWaits)
{
    up();
    // The state is written 50 ms from now so that it lands while the receive is waiting. The two
    // sends further down find their state already set when they start.
    cells.scheduleLineState(clock.nowMs() + 50, 0x0234);
    std::string p;
    bool end;
    link.FirstFrameExpected = true;
    EXPECT_EQ(link.ReceiveFrameResult(end, p), 31);
    cells.SetLineState(0x0345);
    EXPECT_EQ(link.SendFrameResult("AB"), 32);
    cells.SetLineState(256);
    EXPECT_EQ(link.SendFrameResult("AB"), 40);
}

TEST_F(Proto, BreakEndsAReceiveWithEot)
{
    up();
    // This is the same value that scheduleBreak is given elsewhere, set before the receive begins;
    // it comes back as 36.
    cells.SetManageFlag(0, 0x1000);
    bool end;
    std::string p;
    EXPECT_EQ(link.ReceiveFrameResult(end, p), 36);
    wire->flush();  // written before the break was seen
    ASSERT_FALSE(wire->sent.empty());
    EXPECT_EQ(wire->sent.back(), kEot);
}

TEST_F(Proto, JournalFramesNeedNoAnswer)
{
    up();
    // Carrier on, a frame, a bad frame; carrier drops after each.
    wire->queue(frame(0, "0S" + std::string(42, '1')), 1);
    bool end = false;
    std::string p;
    wire->lines = plat::kMsDsrOn | plat::kMsCtsOn | plat::kMsRlsdOn;
    // The carrier must drop within 10 ticks of the CR: it does not here.
    EXPECT_EQ(link.JournalFrameResult(end, p), 33);
    wire->queue(frame(0, "0S" + std::string(42, '1'), false), 1);
    // Carrier goes off at the first status query after the last byte was read, which keeps within
    // the 10 ticks. With carrier left on, the result would be 33 as above.
    wire->onStatus = [&] {
        if (wire->rx.empty())
            wire->lines = plat::kMsDsrOn | plat::kMsCtsOn;  // carrier off once the frame is read
    };
    EXPECT_EQ(link.JournalFrameResult(end, p), 0);
    // The frame carried a wrong sum and is still returned with result 0. 2 + 42 characters went in
    // and 44 come out, but they start with 2030 and not with the 0S that was sent.
    EXPECT_EQ(p.size(), 44u);
    EXPECT_EQ(p.substr(0, 4), "2030");  // " 0" as digits: kind "0"
    EXPECT_TRUE(wire->sent.empty() || wire->sent.back() != kAck);
}

}  // namespace
