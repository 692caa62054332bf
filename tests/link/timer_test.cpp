// The timer program stand-in, driven through the engine-side cell operations.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "child.h"
#include "link/cells.h"
#include "plat/testing.h"
#include "plat/winmsg.h"

using namespace kv::link;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Ticks, not wall time: timer 1 runs a long count beside the timer under
// test, and each tick takes it down before the others, so the ticks that
// passed while a count ran are the fall of timer 1's count. A late tick may
// be followed closely by the next one, so a wall-clock minimum would measure
// the machine's load, not the stand-in.
namespace {

constexpr std::int32_t kLongCount = 1000000;

std::int32_t referenceCount(SharedObjects& cells) { return cells.readS32(kTimerCell1, 0); }

// Starts timer 3 (index 2) with `count` ticks and waits for its expiry;
// returns the ticks counted meanwhile, or -1 when it never expired (a
// generous bound against a hang, not a measure).
int ticksUntilExpiry(SharedObjects& cells, std::int32_t count)
{
    const std::int32_t before = referenceCount(cells);
    cells.StartTimer(2, count);
    const auto limit = Clock::now() + 30s;
    while (cells.TimerRunning(2) == 1) {
        if (Clock::now() > limit)
            return -1;
        std::this_thread::yield();
    }
    return before - referenceCount(cells);
}

}  // namespace

TEST(TimerStandIn, CountsDownAndNeverExpiresEarly)
{
    plat::testing::ScopedEnv env;
    ::setenv("KAVORA_IPC_NAMESPACE", "tm-stand-in", 1);
    SharedObjects cells;
    ASSERT_EQ(cells.open(SharedObjects::Mode::CreateOrOpen, -1, -11), 0);
    ASSERT_TRUE(cells.initialise(0));
    ::setenv("MELTRNTM_TICK_MS", "10", 1);
    Child timer({std::string(std::getenv("KV_INSTALL_DIR")) + "/Communicator/MeltrnTm"});
    for (int i = 0; i < 600 && cells.GetManageWnd(2) == 0; ++i)
        std::this_thread::sleep_for(50ms);
    const plat::WindowId wnd = cells.GetManageWnd(2);
    ASSERT_NE(wnd, 0u);

    EXPECT_EQ(cells.StartTimer(3, 1), -1);

    ASSERT_EQ(cells.StartTimer(0, kLongCount), 0);
    // The tick that takes a new count down first may have passed timer 1
    // just before the start: a count of n is seen to last n - 1 ticks at least.
    const int five = ticksUntilExpiry(cells, 5);
    ASSERT_NE(five, -1) << "a 5-tick count never expired";
    EXPECT_GE(five, 4);

    // Restarting right after an expiry must never see the old expiry: a
    // 2-tick count always outlives at least one tick.
    int early = 0;
    for (int cycle = 0; cycle < 1000; ++cycle) {
        const int ticks = ticksUntilExpiry(cells, 2);
        ASSERT_NE(ticks, -1) << "a 2-tick count never expired (cycle " << cycle << ")";
        if (ticks < 1)
            ++early;
    }
    EXPECT_EQ(early, 0);
    EXPECT_EQ(cells.TimerRunning(0), 1);   // the long count still runs
    EXPECT_EQ(cells.GetLineState(), 256);  // never written by the stand-in

    ASSERT_TRUE(plat::postMessage(wnd, UM_TIMERSTART));
    ASSERT_TRUE(plat::postMessage(wnd, WM_DESTROY));
    EXPECT_EQ(timer.wait(), 0);
}
