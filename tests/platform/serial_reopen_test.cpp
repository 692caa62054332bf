// A pty keeps its settings between opens while someone holds its slave (a
// simulator does). The kernel never keeps 7 bits and parity enabling there,
// so a second open asks only for what the line refuses; that must still
// succeed, and the rest must really be in place.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "plat/serial.h"
#include "plat/testing.h"

namespace {

TEST(SerialReopen, SameSettingsOnAHeldPtyConfigureAgain)
{
    plat::testing::ScopedEnv env;
    auto pty = plat::Pty::create();
    ASSERT_TRUE(pty) << pty.error();
    env.setSetting("Serial", "COM1", pty->slavePath());
    const int keeper = ::open(pty->slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(keeper, 0);

    for (int round = 0; round < 3; ++round) {
        auto port = plat::SerialPort::open(1);
        ASSERT_TRUE(port) << "round " << round << ": " << port.error();
        auto r = port->configure(9600);
        ASSERT_TRUE(r) << "round " << round << ": " << r.error();
        // The same settings on the same descriptor once more.
        ASSERT_TRUE(port->configure(9600)) << "round " << round;
        ASSERT_TRUE(port->setHangupOnClose(false)) << "round " << round;
        port->close();
    }
    termios t{};
    ASSERT_EQ(::tcgetattr(keeper, &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B9600));
    EXPECT_TRUE(t.c_cflag & PARODD);
    EXPECT_FALSE(t.c_cflag & HUPCL);
    EXPECT_TRUE(t.c_iflag & INPCK);
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));

    // A change of speed after the repeat still takes.
    auto port = plat::SerialPort::open(1);
    ASSERT_TRUE(port);
    ASSERT_TRUE(port->configure(300));
    ASSERT_EQ(::tcgetattr(keeper, &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B300));
    port->close();
    ::close(keeper);
}

}  // namespace
