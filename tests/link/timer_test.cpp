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

TEST(TimerStandIn, CountsDownAndNeverExpiresEarly)
{
    plat::testing::ScopedEnv env;
    ::setenv("KAVORA_IPC_NAMESPACE", "tm-stand-in", 1);
    SharedObjects cells;
    ASSERT_EQ(cells.open(SharedObjects::Mode::CreateOrOpen, -1, -11), 0);
    ASSERT_TRUE(cells.initialise(0));
    ::setenv("MELTRNTM_TICK_MS", "10", 1);
    Child timer({std::string(std::getenv("KV_INSTALL_DIR")) + "/Communicator/MeltrnTm"});
    for (int i = 0; i < 100 && cells.GetManageWnd(2) == 0; ++i)
        std::this_thread::sleep_for(50ms);
    const plat::WindowId wnd = cells.GetManageWnd(2);
    ASSERT_NE(wnd, 0u);

    EXPECT_EQ(cells.StartTimer(3, 1), -1);

    ASSERT_EQ(cells.StartTimer(2, 5), 0);
    auto t0 = Clock::now();
    EXPECT_EQ(cells.TimerRunning(2), 1);
    while (cells.TimerRunning(2) == 1 && Clock::now() - t0 < 2s)
        std::this_thread::sleep_for(1ms);
    auto took = Clock::now() - t0;
    EXPECT_GE(took, 40ms);
    EXPECT_LE(took, 200ms);

    // Restarting right after an expiry must never see the old expiry: a
    // 2-tick wait lasts at least about one tick.
    int early = 0;
    for (int cycle = 0; cycle < 1000; ++cycle) {
        cells.StartTimer(2, 2);
        auto start = Clock::now();
        while (cells.TimerRunning(2) == 1)
            std::this_thread::yield();
        if (Clock::now() - start < 5ms)
            ++early;
    }
    EXPECT_EQ(early, 0);
    EXPECT_EQ(cells.GetLineState(), 256);  // never written by the stand-in

    ASSERT_TRUE(plat::postMessage(wnd, UM_TIMERSTART));
    ASSERT_TRUE(plat::postMessage(wnd, WM_DESTROY));
    EXPECT_EQ(timer.wait(), 0);
}
