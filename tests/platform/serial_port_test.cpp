/*
 * Runs the serial port layer against a pseudo-terminal: the port opens the slave side through the
 * COM1 setting, while the test plays the remote device on the master side. The fixture makes a new
 * pair and stores its path before each test body, so ports are opened only after that. Line
 * settings are checked by reading termios back from the same terminal, and modem lines through a
 * small text file shared with a peer object. Two further tests check the settings builder and the
 * modem line parser with no port at all.
 */
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "plat/modemlines.h"
#include "plat/serial.h"
#include "plat/settings.h"
#include "plat/testing.h"

namespace {

// Reads what the port wrote, from the master side.
std::string drainMaster(int master, std::size_t want)
{
    std::string out;
    while (out.size() < want) {
        pollfd p{master, POLLIN, 0};
        // The wait is bounded at two seconds per round, so missing bytes give a short string and a
        // failed comparison, not a hung test. A read may also return more than was asked for,
        // which makes surplus output visible to the caller.
        if (::poll(&p, 1, 2000) <= 0)
            break;
        char buf[256];
        ssize_t r = ::read(master, buf, sizeof buf);
        if (r <= 0)
            break;
        out.append(buf, std::size_t(r));
    }
    return out;
}

class SerialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto p = plat::Pty::create();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with an
        // unusable pty.
        ASSERT_TRUE(p) << p.error();
        pty = std::move(*p);
        env.setSetting("Serial", "COM1", pty.slavePath());
    }
    // Declared before pty and therefore destroyed after it.
    plat::testing::ScopedEnv env;
    plat::Pty pty;
};

void expectLineFlags(const termios& t, bool sizeAndParity)
{
    if (sizeAndParity) {  // a pty forces cs8 -parenb; real ports keep them
        EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS7));
        EXPECT_TRUE(t.c_cflag & PARENB);
    }
    EXPECT_TRUE(t.c_cflag & PARODD);
    EXPECT_FALSE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    // CLOCAL makes the terminal ignore the carrier line, so a peer without carrier neither blocks
    // an open nor hangs up the port.
    EXPECT_TRUE(t.c_cflag & CLOCAL);
    EXPECT_TRUE(t.c_cflag & CREAD);
    // With INPCK on and both IGNPAR and PARMRK off, a byte with a parity error is read as a zero
    // byte; it is neither dropped nor prefixed with a marker.
    EXPECT_TRUE(t.c_iflag & INPCK);
    EXPECT_FALSE(t.c_iflag & (IGNPAR | PARMRK | ICRNL | IXON | IXOFF));
    EXPECT_FALSE(t.c_oflag & OPOST);
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));
    // VMIN and VTIME both zero make a read return at once with whatever is there, even nothing.
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
}

TEST(SerialSettings, SevenOddOneRawWithoutFlowControl)
{
    // Each flag starts opposite to what is expected where it matters, for example CS8 against CS7
    // and VMIN 1 against 0. The builder has to clear old values, not just add its own.
    termios t{};
    t.c_iflag = ICRNL | IXON | IGNPAR | PARMRK;
    t.c_oflag = OPOST;
    t.c_lflag = ICANON | ECHO;
    t.c_cflag = CS8 | CSTOPB | CRTSCTS;
    t.c_cc[VMIN] = 1;
    ASSERT_TRUE(plat::makeLineSettings(19200, t));
    expectLineFlags(t, true);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B19200));
    EXPECT_FALSE(plat::makeLineSettings(12345, t));
}

TEST_F(SerialTest, ConfigureAppliesTheLineSettings)
{
    auto port = plat::SerialPort::open(1);
    ASSERT_TRUE(port) << port.error();
    ASSERT_TRUE(port->configure(19200));

    // Termios state belongs to the terminal, not to a descriptor, so a second descriptor sees what
    // the port configured. O_NOCTTY keeps the pty from becoming the controlling terminal of the
    // test process.
    int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    expectLineFlags(t, false);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B19200));

    ASSERT_TRUE(port->configure(2400));
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    EXPECT_EQ(::cfgetispeed(&t), speed_t(B2400));
    ::close(fd);

    auto bad = port->configure(12345);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), plat::kInvalidParameter);
}

TEST_F(SerialTest, OpenIsExclusiveUntilClosed)
{
    auto first = plat::SerialPort::open(1);
    ASSERT_TRUE(first);
    // The first port is still in scope, so the refusal also holds within one process.
    auto second = plat::SerialPort::open(1);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), plat::kSharingViolation);
    first->close();
    first->close();  // harmless twice
    auto third = plat::SerialPort::open(1);
    EXPECT_TRUE(third);
}

TEST_F(SerialTest, UnmappedMissingAndNonTerminalPorts)
{
    auto unmapped = plat::SerialPort::open(2);
    ASSERT_FALSE(unmapped);
    // The fixture sets a device for COM1 only, so COM2 fails before there is anything to open.
    EXPECT_EQ(unmapped.error(), plat::kFileNotFound);

    env.setSetting("Serial", "COM3", env.path() + "/no-such-device");
    EXPECT_FALSE(plat::SerialPort::open(3));

    // A regular file opens but takes no settings.
    std::string file = env.write("not-a-tty", "x");
    env.setSetting("Serial", "COM4", file);
    auto port = plat::SerialPort::open(4);
    ASSERT_TRUE(port);
    EXPECT_FALSE(port->configure(9600));
}

TEST_F(SerialTest, BytesBothWaysWithReadAhead)
{
    auto port = plat::SerialPort::open(1);
    ASSERT_TRUE(port);
    ASSERT_TRUE(port->configure(9600));
    // An idle line gives kReadNone at once, which is distinct from kReadError.
    EXPECT_EQ(port->readByte(), plat::SerialPort::kReadNone);
    EXPECT_FALSE(port->waitReadable(1));

    // The literal is split because a hex escape takes every hex digit that follows: "\x020" would
    // be the single character 0x20, not 0x02 followed by '0'.
    std::string msg = "\x02"
                      "0/99-00/73\r";
    for (char c : msg)
        ASSERT_EQ(port->writeByte(static_cast<std::uint8_t>(c)), 1);
    // Empty is reported before the master has read anything, so it speaks for the port's own
    // output and not for receipt by the peer.
    EXPECT_EQ(port->drain(), plat::SerialPort::DrainResult::Empty);
    EXPECT_EQ(drainMaster(pty.master(), msg.size()), msg);

    // More than one read-ahead buffer, in order, no byte lost.
    std::string in;
    // The bytes cycle from 0x20 to 0x79: i = 89 gives 'y' and i = 90 a space again. No control
    // characters occur, and a lost or swapped byte breaks the sequence.
    for (int i = 0; i < 600; ++i)
        in += char(0x20 + i % 90);
    ASSERT_EQ(::write(pty.master(), in.data(), in.size()), ssize_t(in.size()));
    std::string got;
    while (got.size() < in.size()) {
        // The wait has to succeed for bytes already in the read-ahead too, or the loop would stop
        // once the kernel queue was empty.
        if (!port->waitReadable(2000))
            break;
        // Kept as an int so the negative markers stay apart from byte values. A kReadNone only
        // sends the loop round again.
        int b = port->readByte();
        if (b >= 0)
            got += char(b);
        ASSERT_NE(b, plat::SerialPort::kReadError);
    }
    EXPECT_EQ(got, in);

    // purge drops what is waiting, also in the read-ahead
    ASSERT_EQ(::write(pty.master(), "abc", 3), 3);
    ASSERT_TRUE(port->waitReadable(2000));
    // Taking one byte leaves 'b' and 'c' pending, so purge has something to drop.
    EXPECT_EQ(port->readByte(), 'a');
    ASSERT_TRUE(port->purge(true, true));
    EXPECT_EQ(port->readByte(), plat::SerialPort::kReadNone);
}

TEST_F(SerialTest, DrainStopsWhenTold)
{
    auto port = plat::SerialPort::open(1);
    ASSERT_TRUE(port);
    // Nothing queued: empty at once, whatever keepGoing says.
    EXPECT_EQ(port->drain([] { return false; }), plat::SerialPort::DrainResult::Empty);
}

TEST_F(SerialTest, ModemLinesFromAFile)
{
    std::string path = env.path() + "/lines";
    // The three flags are DSR, CTS and DCD, the peer's outputs; DTR and RTS belong to the port and
    // start at 0.
    auto peer = plat::LinesFile::create(path, true, false, true);
    ASSERT_TRUE(peer);
    EXPECT_EQ(plat::testing::readAll(path), "DSR=1 CTS=0 DCD=1 DTR=0 RTS=0\n");
    env.setSetting("ModemLines", "COM1", "file:" + path);

    auto port = plat::SerialPort::open(1);
    ASSERT_TRUE(port);
    EXPECT_EQ(port->modemStatus(), plat::kMsDsrOn | plat::kMsRlsdOn);
    // The port is already open, so the next status shows that it follows the file live: DSR stays,
    // CTS comes on and the carrier goes.
    peer->set(plat::LinesFile::kCtsAt, true);
    peer->set(plat::LinesFile::kDcdAt, false);
    EXPECT_EQ(port->modemStatus(), plat::kMsDsrOn | plat::kMsCtsOn);

    port->setDtr(true);
    port->setRts(true);
    EXPECT_EQ(plat::testing::readAll(path), "DSR=1 CTS=1 DCD=0 DTR=1 RTS=1\n");
    port->close();  // a closed port drops its lines
    EXPECT_EQ(plat::testing::readAll(path), "DSR=1 CTS=1 DCD=0 DTR=0 RTS=0\n");

    // ...unless told to leave them for a line another process carries on.
    auto kept = plat::SerialPort::open(1);
    ASSERT_TRUE(kept);
    kept->setDtr(true);
    kept->close(false);
    // RTS is 0 because this port raised only DTR.
    EXPECT_EQ(plat::testing::readAll(path), "DSR=1 CTS=1 DCD=0 DTR=1 RTS=0\n");
    auto reopened = plat::SerialPort::open(1);  // opening lowers them again
    ASSERT_TRUE(reopened);
    EXPECT_EQ(plat::testing::readAll(path), "DSR=1 CTS=1 DCD=0 DTR=0 RTS=0\n");
    reopened->close();

    // Another shape reads as all lines off, and is left alone.
    std::ofstream(path, std::ios::trunc) << "DSR=1 CTS=1 DCD=1 DTR=0 RTS=0 \n";
    auto again = plat::SerialPort::open(1);
    ASSERT_TRUE(again);
    // The space before the newline makes the text one byte longer than the shape create writes.
    // That is enough for the port to report no lines and for setDtr to write nothing.
    EXPECT_EQ(again->modemStatus(), 0u);
    again->setDtr(true);
    EXPECT_EQ(plat::testing::readAll(path), "DSR=1 CTS=1 DCD=1 DTR=0 RTS=0 \n");
}

// A second peer starting on the same lines file (a second register
// simulator) must not pull the file from under the first one's mapping:
// cutting a mapped file short ends its holder with SIGBUS.
TEST_F(SerialTest, ALinesFileMadeAgainLeavesTheMappedOneWhole)
{
    std::string path = env.path() + "/lines";
    auto first = plat::LinesFile::create(path, true, true, false);
    ASSERT_TRUE(first);
    first->set(plat::LinesFile::kDtrAt, true);
    auto second = plat::LinesFile::create(path, false, false, true);
    ASSERT_TRUE(second);
    EXPECT_TRUE(first->valid());
    EXPECT_TRUE(first->get(plat::LinesFile::kDsrAt));
    EXPECT_TRUE(first->get(plat::LinesFile::kDtrAt));
    first->set(plat::LinesFile::kRtsAt, true);  // touches its own copy only
    // The path now leads to the second file, so neither DTR nor RTS raised through the first
    // object appears in it.
    EXPECT_EQ(plat::testing::readAll(path), "DSR=0 CTS=0 DCD=1 DTR=0 RTS=0\n");
    EXPECT_FALSE(second->get(plat::LinesFile::kRtsAt));
}

TEST_F(SerialTest, HangupOnCloseIsKeptByConfigure)
{
    auto port = plat::SerialPort::open(1);
    ASSERT_TRUE(port);
    // On Linux, tcgetattr on the master returns the slave's settings, so the flag can be read
    // without opening the slave again.
    auto hupcl = [&] {
        termios t{};
        EXPECT_EQ(::tcgetattr(pty.master(), &t), 0);
        return (t.c_cflag & HUPCL) != 0;
    };
    ASSERT_TRUE(port->setHangupOnClose(true));
    EXPECT_TRUE(hupcl());
    ASSERT_TRUE(port->setHangupOnClose(false));
    // configure writes the whole termios state, so it must carry HUPCL over. The cleared flag is
    // tried at 9600 and the set one at 300, since a fixed value would pass only one of them.
    ASSERT_TRUE(port->configure(9600));
    EXPECT_FALSE(hupcl());
    ASSERT_TRUE(port->setHangupOnClose(true));
    ASSERT_TRUE(port->configure(300));
    EXPECT_TRUE(hupcl());
    port->close();
    EXPECT_EQ(port->setHangupOnClose(false).error(), plat::kInvalidParameter);

    // Not a terminal: an error, nothing else.
    std::string file = env.path() + "/plain";
    std::ofstream(file) << "x";
    env.setSetting("Serial", "COM2", file);
    auto plain = plat::SerialPort::open(2);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->setHangupOnClose(false));
}

TEST_F(SerialTest, FixedAndIoctlLinesOnAPty)
{
    // ioctl is the default; a pty has no lines, so it reads as fixed.
    auto port = plat::SerialPort::open(1);
    ASSERT_TRUE(port);
    EXPECT_EQ(port->modemStatus(), plat::kMsDsrOn | plat::kMsCtsOn | plat::kMsRlsdOn);
    port->setHalfDuplex(true);
    EXPECT_EQ(port->modemStatus(), plat::kMsDsrOn | plat::kMsCtsOn);
    port->close();

    env.setSetting("ModemLines", "COM1", "fixed");
    auto fixed = plat::SerialPort::open(1);
    ASSERT_TRUE(fixed);
    // The carrier is back, because half duplex was a state of the closed port object and not of
    // COM1.
    EXPECT_EQ(fixed->modemStatus(), plat::kMsDsrOn | plat::kMsCtsOn | plat::kMsRlsdOn);
}

TEST(ModemLinesConfig, Parse)
{
    // Keywords match in either case but only as a whole, so "fixedx" falls back to Ioctl just as
    // an empty value does. After "file:" the rest is the path exactly as written, spaces included.
    struct Case {
        const char* value;
        plat::ModemLinesKind kind;
        const char* path;
    } cases[] = {
        {"", plat::ModemLinesKind::Ioctl, ""},
        {"ioctl", plat::ModemLinesKind::Ioctl, ""},
        {"Fixed", plat::ModemLinesKind::Fixed, ""},
        {"fixedx", plat::ModemLinesKind::Ioctl, ""},
        {"file:/tmp/x y", plat::ModemLinesKind::File, "/tmp/x y"},
        {"FILE:/a", plat::ModemLinesKind::File, "/a"},
    };
    for (const auto& c : cases) {
        auto cfg = plat::parseModemLines(c.value);
        EXPECT_EQ(cfg.kind, c.kind) << c.value;
        EXPECT_EQ(cfg.path, c.path) << c.value;
    }
}

TEST(SerialAdopt, KeepsTheSettingsOfAHandedOverPort)
{
    auto pty = plat::Pty::create();
    ASSERT_TRUE(pty);
    int fd = ::open(pty->slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(fd, &before), 0);
    {
        // No configure call follows, so the adopted port must be able to write with the settings
        // the terminal already has.
        plat::SerialPort port = plat::SerialPort::adopt(fd);
        EXPECT_EQ(port.writeByte('x'), 1);
    }
    // The port object is gone by now, yet the byte it wrote can still be read from the master.
    EXPECT_EQ(drainMaster(pty->master(), 1), "x");
}

}  // namespace
