// The shared objects' initial layout and the engine-side cell operations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "link/cells.h"
#include "plat/testing.h"

using namespace kv::link;

namespace {

// Exercises the shared cells through the engine-side operations, then compares the raw bytes or
// 32-bit values they leave behind. Before each test the fixture sets a namespace built from the
// test's name, opens the objects and initialises them, so a body starts from the initial layout.
// Some tests open a second SharedObjects on the same names. The last test uses no fixture, because
// it needs objects that were never opened.
class Cells : public ::testing::Test {
protected:
    plat::testing::ScopedEnv env;
    SharedObjects objects;
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        ::setenv("KAVORA_IPC_NAMESPACE", (std::string("cells-") + info->name()).c_str(), 1);
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs on objects that
        // did not open.
        ASSERT_EQ(objects.open(SharedObjects::Mode::CreateOrOpen, -1, -11), 0);
        ASSERT_TRUE(objects.initialise(debugFlagFrom(0x1FFFF)));
    }
    std::string bytes(int i, std::size_t off, std::size_t len)
    {
        // The caller keeps off + len inside the object, since the size passed to the callback is
        // ignored.
        std::string s;
        objects.read(
            i, [&](const std::uint8_t* p, std::size_t) { s.assign(reinterpret_cast<const char*>(p + off), len); });
        return s;
    }
};

TEST_F(Cells, InitialContents)
{
    std::string block = bytes(kManage, 0, 800);
    std::string expected(800, '\0');
    expected.replace(20, 8, std::string(8, '\xFF'));
    expected[288] = 1;
    expected.replace(396, 4, std::string(4, '\xFF'));  // 0x1FFFF -> low 16 bits sign-extended
    EXPECT_EQ(block, expected);
    EXPECT_EQ(objects.GetLineState(), 256);
    // 256 is 0x100, stored low byte first as 00 01 00 00. The explicit length keeps the zero
    // bytes, which would otherwise end the string at once.
    EXPECT_EQ(bytes(kLineState, 0, 4), std::string("\x00\x01\x00\x00", 4));
    for (int i : {1, 2, 3, 5, 6, 7, 8})
        EXPECT_EQ(objects.readS32(i, 0, -99), 0) << i;
    EXPECT_EQ(objects.GetReturnCell(), std::make_pair(0, 0));
    EXPECT_EQ(debugFlagFrom(0x10000), 0);
    EXPECT_EQ(debugFlagFrom(2), 2);

    // A second opener by name sees the same cells.
    SharedObjects engine;
    ASSERT_EQ(engine.open(SharedObjects::Mode::OpenOnly, -11, -21), 0);
    EXPECT_EQ(engine.GetLineState(), 256);
}

TEST_F(Cells, OpenOnlyReportsTheFirstMissingObject)
{
    plat::NamedMapping::unlink(kMappingNames[3]);
    SharedObjects engine;
    // The third argument is the base for mappings: -21 less index 3 gives -24.
    EXPECT_EQ(engine.open(SharedObjects::Mode::OpenOnly, -11, -21), -24);
    plat::NamedMutex::unlink(kMutexNames[0]);
    // Mapping 3 is still gone, yet the result is now the mutex base, -11 less index 0, so mutexes
    // are tried before mappings.
    EXPECT_EQ(engine.open(SharedObjects::Mode::OpenOnly, -11, -21), -11);
}

TEST_F(Cells, BreakRequestIsSixteenBits)
{
    objects.write(kManage, [](std::uint8_t* p, std::size_t) {
        p[283] = 0x11;
        p[286] = 0xAA;
        p[287] = 0xBB;
    });
    objects.SetManageFlag(0, 0x1000);
    // 0x1000 lands low byte first in bytes 284 and 285. The marks at 283, 286 and 287 must
    // survive, and a 32-bit write at 284 would wipe the last two.
    EXPECT_EQ(bytes(kManage, 283, 5), std::string("\x11\x00\x10\xAA\xBB", 5));
    EXPECT_EQ(objects.GetManageFlag(0), 0x1000);
    objects.SetManageFlag(0, 0);
    EXPECT_EQ(bytes(kManage, 283, 5), std::string("\x11\x00\x00\xAA\xBB", 5));
    objects.SetManageFlag(1, 1);
    EXPECT_EQ(objects.GetManageFlag(1), 1);
    EXPECT_EQ(objects.GetManageFlag(2), -1);
    objects.SetManageFlag(2, 5);  // writes nothing
    // Byte 288 is 1 from initialisation; flag 1 is the cell at 292.
    EXPECT_EQ(bytes(kManage, 288, 8), std::string("\x01\x00\x00\x00\x01\x00\x00\x00", 8));
}

TEST_F(Cells, TimerStartAndExpiry)
{
    EXPECT_EQ(objects.StartTimer(3, 1), -1);
    EXPECT_EQ(objects.StartTimer(-1, 1), -1);
    EXPECT_EQ(objects.TimerRunning(3), -1);

    objects.writeS32(kTimeoutCell1 + 2, 0, 1);  // an old expiry
    ASSERT_EQ(objects.StartTimer(2, 5), 0);
    EXPECT_EQ(objects.readS32(kTimeoutCell1 + 2, 0), 0);  // flag cleared with the new count
    EXPECT_EQ(objects.readS32(kTimerCell1 + 2, 0), 5);
    EXPECT_EQ(objects.TimerRunning(2), 1);

    // The timer counted the old wait to 0, the engine restarted, then the
    // timer's late flag write lands: the new wait still runs.
    objects.writeS32(kTimeoutCell1 + 2, 0, 1);
    // The count, still 5, decides; the expiry flag alone does not end the wait.
    EXPECT_EQ(objects.TimerRunning(2), 1);
    objects.writeS32(kTimerCell1 + 2, 0, 0);
    EXPECT_EQ(objects.TimerRunning(2), 0);
}

TEST_F(Cells, OtherCells)
{
    std::vector<bool> port;
    objects.setRtsPort([&](bool raise) {
        EXPECT_EQ(objects.GetRtsState(), raise ? 0 : 1);  // the port goes first
        port.push_back(raise);
    });
    objects.RaiseRts();
    EXPECT_EQ(objects.GetRtsState(), 1);
    objects.LowerRts();
    EXPECT_EQ(objects.GetRtsState(), 0);
    EXPECT_EQ(port, (std::vector<bool>{true, false}));

    objects.SetLineState(0);
    EXPECT_EQ(objects.GetLineState(), 0);
    objects.SetLineMode(0);
    EXPECT_EQ(objects.readS32(kManage, kLineMode), 0);
    objects.SetReturnCell(-1, 0);
    EXPECT_EQ(objects.GetReturnCell(), std::make_pair(-1, 0));
    objects.writeS32(kManage, kTimerWnd, 0x1234);
    EXPECT_EQ(objects.GetManageWnd(2), 0x1234u);
    EXPECT_EQ(objects.GetManageWnd(200), 0u);
    EXPECT_EQ(objects.GetModemPortHandle(), -1);
}

TEST(CellsClosed, NoAccessWithoutObjects)
{
    SharedObjects none;
    EXPECT_FALSE(none.writeS32(kManage, 0, 1));
    // The second value tells closed objects from a live cell that reads {0, 0}.
    EXPECT_EQ(none.GetReturnCell(), std::make_pair(0, kEngineUnreachable));
    EXPECT_EQ(none.mutexFd(0), 0);
    EXPECT_EQ(none.mappingFd(9), 0);
}

}  // namespace
