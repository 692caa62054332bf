// The modem port exports of libmt_dll.so against a pseudo-terminal peer.
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "plat/library.h"
#include "plat/path.h"
#include "plat/serial.h"
#include "plat/testing.h"

namespace {

using Fn0 = std::int32_t (*)();
using FnS = std::int32_t (*)(const char*);

// State shared by the whole suite. Members are destroyed in reverse order, so the library goes
// before the lines file, the pty and the environment its settings point to.
struct Modem {
    std::unique_ptr<plat::testing::ScopedEnv> env;
    plat::Pty pty;
    std::optional<plat::LinesFile> lines;
    std::optional<plat::Library> lib;
    FnS OpenComm = nullptr, SendModem = nullptr;
    Fn0 ChkConnect = nullptr, CloseComm = nullptr;
};

// Valid only between SetUpTestSuite and TearDownTestSuite; the helpers below use it without a
// check.
Modem* g = nullptr;

// Collects what the library has sent to the peer. It waits up to waitMs for the first bytes, then
// ends after 100 ms of silence, or at once on end of file or a read error. A waitMs of 0 takes
// only what is already there.
std::string drainMaster(int waitMs)
{
    std::string got;
    pollfd p{g->pty.master(), POLLIN, 0};
    while (::poll(&p, 1, waitMs) > 0) {
        char buf[256];
        ssize_t n = ::read(g->pty.master(), buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, std::size_t(n));
        waitMs = 100;
    }
    return got;
}

// A failed ASSERT returns from this helper only, so the calling test runs on, marked as failed.
void toPeer(const std::string& s) { ASSERT_EQ(::write(g->pty.master(), s.data(), s.size()), ssize_t(s.size())); }

class ModemExports : public ::testing::Test {
protected:
    // Settings go in before any export is called, since the library reads them on first use. An
    // ASSERT that fails here leaves g partly filled, which the teardown has to cope with.
    static void SetUpTestSuite()
    {
        g = new Modem;
        g->env = std::make_unique<plat::testing::ScopedEnv>();
        auto pty = plat::Pty::create();
        ASSERT_TRUE(pty);
        g->pty = std::move(*pty);
        // The library reads the settings on its first use, after this.
        g->env->setSetting("Serial", "COM1", g->pty.slavePath());
        // A port that is configured but cannot be opened; OpenCommResults expects 71 for it.
        g->env->setSetting("Serial", "COM2", g->env->path() + "/no-such-device");
        auto lines = plat::LinesFile::create(g->env->path() + "/lines", true, true, true);
        ASSERT_TRUE(lines);
        g->lines.emplace(std::move(*lines));
        g->env->setSetting("ModemLines", "COM1", "file:" + g->lines->path());
        // KV_INSTALL_DIR must be set, as a std::string cannot be built from a null pointer.
        auto lib = plat::Library::open(std::string(std::getenv("KV_INSTALL_DIR")) + "/Communicator/libmt_dll.so");
        ASSERT_TRUE(lib) << plat::Library::lastError();
        g->lib.emplace(std::move(*lib));
        // The casts are unchecked: Fn0 and FnS must match the signatures the library exports.
        g->OpenComm = reinterpret_cast<FnS>(*g->lib->symbol("OpenComm"));
        g->SendModem = reinterpret_cast<FnS>(*g->lib->symbol("SendModem"));
        g->ChkConnect = reinterpret_cast<Fn0>(*g->lib->symbol("ChkConnect"));
        g->CloseComm = reinterpret_cast<Fn0>(*g->lib->symbol("CloseComm"));
    }
    static void TearDownTestSuite()
    {
        // CloseComm is null when the setup stopped early. The port is closed while the library and
        // the pty still exist.
        if (g && g->CloseComm)
            g->CloseComm();
        delete g;
        g = nullptr;
    }
    // Writes a command file with the given header and one body line, and returns its path in the
    // Windows form that OpenComm is given.
    std::string cmd(const std::string& name, const std::string& header)
    {
        return plat::toWindows(g->env->write(name, header + "\r\n/FF-00/\r\n"));
    }
};

// Result 1 is a header that does not parse, 70 a field value out of range, 71 a device that will
// not open and 2 a missing command file. DialConversation opens with 5 in the third field, so the
// 6 here lies just past an accepted value.
TEST_F(ModemExports, OpenCommResults)
{
    struct Case {
        const char* header;
        int result;
    } cases[] = {
        {"000001, 1,2,0,M.LOG", 1},   // a blank ends the line early
        {"000001,1,2,0", 1},          // four fields
        {"000001,5,2,0\r,M.LOG", 1},  // a bare CR ends the line: four fields
        {"0000001,1,2,0,M.LOG", 1},   // terminal too long
        {"000001,5,2,0,M.LOG", 70},  {"000001,1,6,0,M.LOG", 70}, {"000001,2,2,0,M.LOG", 71},  // device missing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(g->OpenComm(cmd("H.CMD", c.header).c_str()), c.result) << c.header;
    }
    EXPECT_EQ(g->OpenComm(plat::toWindows(g->env->path() + "/NOFILE.CMD").c_str()), 2);
}

// The steps build on each other: one open port carries the dial, the silent line, the answer, the
// overlong answer and the close.
TEST_F(ModemExports, DialConversation)
{
    ASSERT_EQ(g->OpenComm(cmd("M.CMD", "000001,1,5,0,M.LOG").c_str()), 0);
    termios t{};
    // On Linux the master reads the terminal settings of the slave side, so these are the ones
    // OpenComm made.
    ASSERT_EQ(::tcgetattr(g->pty.master(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B300));
    // A pty keeps neither the character size nor parity enabling (Linux
    // forces CS8 and clears PARENB); the odd-parity choice shows.
    EXPECT_NE(t.c_cflag & PARODD, 0u);
    EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(t.c_cflag & HUPCL, 0u);
    // With echo on, the peer's own text would come back to the master and spoil the drainMaster
    // comparisons.
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON), 0u);
    EXPECT_TRUE(g->lines->get(plat::LinesFile::kDtrAt));

    // Input pending before the command is thrown away.
    toPeer("OK\r\n");
    // Gives the bytes time to arrive, so that SendModem has something to throw away.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(g->SendModem("ATDT123\r"), 0);
    EXPECT_EQ(drainMaster(1000), "ATDT123\r");

    auto t0 = std::chrono::steady_clock::now();
    // With no answer from the peer, ChkConnect must wait a while and then report -1. The upper
    // limit is wide to allow for a slow machine.
    EXPECT_EQ(g->ChkConnect(), -1);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(ms, 150);
    EXPECT_LT(ms, 5000);

    toPeer("\r\nCONNECT 9600\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(g->ChkConnect(), 0);
    (void)drainMaster(0);

    g->SendModem("");  // drops what is left of the answer
    // 255 bytes with no CONNECT among them give 80, not the -1 of a silent line.
    toPeer(std::string(255, 'x'));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(g->ChkConnect(), 80);

    EXPECT_EQ(g->CloseComm(), 0);
    // Closing does not hang up a line the engine may still carry.
    EXPECT_TRUE(g->lines->get(plat::LinesFile::kDtrAt));
    // Closing a port that is already closed still counts as success.
    EXPECT_EQ(g->CloseComm(), 0);
    // After the close both calls must fail, and the empty drain below shows that no byte of ATH
    // reached the peer.
    EXPECT_NE(g->SendModem("ATH\r"), 0);
    EXPECT_NE(g->ChkConnect(), 0);
    EXPECT_EQ(drainMaster(200), "");
}

}  // namespace
