// Serial ports over termios, non-blocking throughout.
#include "plat/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "plat/settings.h"

namespace plat {

// Returns the termios constant, or 0 for a rate not listed. B0 means hang up, so 0 can't be
// mistaken for a usable speed.
std::uint32_t serialSpeedFor(std::uint32_t rate)
{
    switch (rate) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return 0;
    }
}

SerialPort::SerialPort() = default;

SerialPort::SerialPort(SerialPort&& o) noexcept { *this = std::move(o); }

// The old port is closed first, while its fd and lines are still here to be released. Afterwards o
// holds no fd, so its destructor does nothing.
SerialPort& SerialPort::operator=(SerialPort&& o) noexcept
{
    if (this != &o) {
        close();
        fd_ = std::move(o.fd_);
        n_ = std::exchange(o.n_, 0);
        locked_ = std::exchange(o.locked_, false);
        half_ = o.half_;
        lastError_ = o.lastError_;
        lines_ = std::move(o.lines_);
        // Only unread bytes are copied, each to the same index: with bufPos_ 3 and bufLen_ 5,
        // bytes 3 and 4 move over.
        for (int i = o.bufPos_; i < o.bufLen_; ++i)
            buf_[i] = o.buf_[i];
        bufPos_ = std::exchange(o.bufPos_, 0);
        bufLen_ = std::exchange(o.bufLen_, 0);
    }
    return *this;
}

SerialPort::~SerialPort() { close(); }

int openSerialDevice(const std::string& path, int flags);  // serialmap.cpp

Result<SerialPort> SerialPort::open(int n)
{
    const SerialMapping map = serialMapping(n);
    if (n < 1 || map.device.empty())
        return fail(kFileNotFound);
    // Without O_NONBLOCK, opening a real port could wait for carrier. O_NOCTTY keeps the port from
    // becoming our controlling terminal.
    Fd fd(openSerialDevice(map.device, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
        // A device node with nothing behind it (an unplugged or absent port).
        if (errno == ENXIO || errno == ENODEV)
            return fail(kFileNotFound);
        // EBUSY: another program holds it exclusively (TIOCEXCL) -> 32.
        return fail(codeFromErrno(errno));
    }
    // flock also keeps out root, whom TIOCEXCL does not stop. Held by
    // another program: busy, not a lack of rights.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return fail(kSharingViolation);
    SerialPort p;
    p.fd_ = std::move(fd);
    p.n_ = n;
    p.locked_ = true;
    p.lines_ = ModemLines::make(modemLinesFor(n));
    (void)::ioctl(p.fd_.get(), TIOCEXCL);  // not a terminal: configure() reports it
    (void)::tcflush(p.fd_.get(), TCIOFLUSH);
    // Opening a tty can raise DTR and RTS, so both are lowered here. This needs lines_, which must
    // be made first.
    p.setDtr(false);
    p.setRts(false);
    return p;
}

// Takes ownership of fd but leaves its flags and settings as they are. locked_ is not set, so
// close() will neither drop the lines nor touch locks.
SerialPort SerialPort::adopt(int fd, const ModemLinesConfig& cfg)
{
    SerialPort p;
    p.fd_.reset(fd);
    p.lines_ = ModemLines::make(cfg);
    return p;
}

// Lines and locks are released while the fd is still open, and lines_ goes last because setDtr()
// and setRts() work through it. A second call returns at once.
void SerialPort::close(bool dropLines)
{
    if (!fd_)
        return;
    if (locked_) {
        // Closing a port drops its lines, as the hardware does on hang-up.
        if (dropLines) {
            setDtr(false);
            setRts(false);
        }
        (void)::ioctl(fd_.get(), TIOCNXCL);
        (void)::flock(fd_.get(), LOCK_UN);
    }
    fd_.reset();
    locked_ = false;
    bufPos_ = bufLen_ = 0;
    lines_.reset();
}

// Changes the settings in t without touching a port; t should hold the port's current settings. An
// unsupported rate returns false with t unchanged.
bool makeLineSettings(std::uint32_t rate, termios& t)
{
    speed_t speed = serialSpeedFor(rate);
    if (speed == 0)
        return false;
    ::cfmakeraw(&t);
    // cfmakeraw() picks eight data bits without parity, so seven bits, odd parity and one stop bit
    // must be set after it. CLOCAL makes the port ignore the loss of carrier.
    t.c_cflag &= ~tcflag_t(CSIZE | CSTOPB | CRTSCTS);
    t.c_cflag |= CS7 | PARENB | PARODD | CLOCAL | CREAD;
    // A parity error reads as 0x00, which then fails the frame's checksum.
    t.c_iflag &= ~tcflag_t(IGNPAR | PARMRK | ISTRIP | IXON | IXOFF | IXANY);
    t.c_iflag |= INPCK;
    // With both at zero a read never waits for data and may return 0, which readByte() takes as
    // nothing yet.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return ::cfsetispeed(&t, speed) == 0 && ::cfsetospeed(&t, speed) == 0;
}

namespace {

// Unix98 pty slaves live on majors 136-143.
bool isPtySlave(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    unsigned m = major(st.st_rdev);
    return m >= 136 && m <= 143;
}

// A pty always runs CS8 without parity enabling, whatever is asked. Debian's
// tcsetattr reads the settings back and reports EINVAL when nothing but those
// bits was to change (a reopened pty still holds the last settings). The
// line took everything else we asked for when the rest reads back as sent.
bool ptyKeptTheRest(int fd, const termios& asked)
{
    if (!isPtySlave(fd))
        return false;
    termios now{};
    if (::tcgetattr(fd, &now) != 0)
        return false;
    // Asked for CS7, PARENB and PARODD, a pty may read back CS8 and PARODD. That passes: only the
    // size and PARENB may differ, while PARODD must still match.
    const tcflag_t adjusted = CSIZE | PARENB;
    return (now.c_cflag & CSIZE) == CS8 && (now.c_cflag & PARENB) == 0 &&
           (now.c_cflag & ~adjusted) == (asked.c_cflag & ~adjusted) && now.c_iflag == asked.c_iflag &&
           now.c_oflag == asked.c_oflag && now.c_lflag == asked.c_lflag && now.c_cc[VMIN] == asked.c_cc[VMIN] &&
           now.c_cc[VTIME] == asked.c_cc[VTIME] && ::cfgetispeed(&now) == ::cfgetispeed(&asked) &&
           ::cfgetospeed(&now) == ::cfgetospeed(&asked);
}

}  // namespace

// Starts from the current settings, so bits not chosen here are kept. A device that is no terminal
// fails at tcgetattr(). TCSANOW applies the change without waiting for output to drain.
Result<void> SerialPort::configure(std::uint32_t rate)
{
    if (!fd_)
        return fail(kInvalidParameter);
    if (serialSpeedFor(rate) == 0)
        return fail(kInvalidParameter);
    termios t{};
    if (::tcgetattr(fd_.get(), &t) != 0)
        return fail(codeFromErrno(errno));
    if (!makeLineSettings(rate, t))
        return fail(kInvalidParameter);
    if (::tcsetattr(fd_.get(), TCSANOW, &t) != 0) {
        // Saved first, since the calls in ptyKeptTheRest() can overwrite errno.
        int e = errno;
        if (e != EINVAL || !ptyKeptTheRest(fd_.get(), t))
            return fail(codeFromErrno(e));
    }
    return {};
}

// HUPCL makes the kernel lower the modem lines when the last descriptor on the port is closed.
Result<void> SerialPort::setHangupOnClose(bool on)
{
    if (!fd_)
        return fail(kInvalidParameter);
    termios t{};
    if (::tcgetattr(fd_.get(), &t) != 0)
        return fail(codeFromErrno(errno));
    if (on)
        t.c_cflag |= HUPCL;
    else
        t.c_cflag &= ~tcflag_t(HUPCL);
    if (::tcsetattr(fd_.get(), TCSANOW, &t) != 0)
        return fail(codeFromErrno(errno));
    return {};
}

// Hands out buffered bytes before it reads again. A read of 5 bytes returns the first and leaves
// bufPos_ 1 and bufLen_ 5, so the next four calls need no system call. kReadNone means try later;
// kReadError leaves its code in lastError_.
int SerialPort::readByte()
{
    if (bufPos_ < bufLen_)
        return buf_[bufPos_++];
    if (!fd_) {
        lastError_ = kInvalidParameter;
        return kReadError;
    }
    ssize_t r = ::read(fd_.get(), buf_, sizeof buf_);
    if (r > 0) {
        bufPos_ = 1;
        bufLen_ = int(r);
        return buf_[0];
    }
    bufPos_ = bufLen_ = 0;
    if (r == 0 || errno == EAGAIN || errno == EINTR)
        return kReadNone;
    lastError_ = codeFromErrno(errno);
    return kReadError;
}

bool SerialPort::waitReadable(int ms)
{
    // poll() can't see bytes already taken into buf_, so these must be checked first.
    if (bufPos_ < bufLen_)
        return true;
    // Says readable so that the caller goes on to readByte() and gets the error there.
    if (!fd_)
        return true;
    pollfd p{fd_.get(), POLLIN, 0};
    // A negative timeout would make poll() wait without end, so it becomes 0. Errors and hang-ups
    // also count as readable.
    int r = ::poll(&p, 1, ms < 0 ? 0 : ms);
    return r > 0;
}

// Returns 1 when the byte was taken, 0 when the same byte should be tried again, and -1 on an
// error, with the code in lastError_.
int SerialPort::writeByte(std::uint8_t b)
{
    if (!fd_) {
        lastError_ = kInvalidParameter;
        return -1;
    }
    ssize_t r = ::write(fd_.get(), &b, 1);
    if (r == 1)
        return 1;
    if (r == 0 || errno == EAGAIN || errno == EINTR)
        return 0;
    lastError_ = codeFromErrno(errno);
    return -1;
}

// Polls the output queue instead of calling tcdrain(), which would give keepGoing no chance to
// stop the wait. keepGoing is asked only while bytes are pending; without one the wait has no
// limit.
SerialPort::DrainResult SerialPort::drain(const std::function<bool()>& keepGoing)
{
    if (!fd_) {
        lastError_ = kInvalidParameter;
        return DrainResult::Error;
    }
    for (;;) {
        int pending = 0;
        if (::ioctl(fd_.get(), TIOCOUTQ, &pending) != 0) {
            lastError_ = codeFromErrno(errno);
            return DrainResult::Error;
        }
        if (pending <= 0)
            return DrainResult::Empty;
        if (keepGoing && !keepGoing())
            return DrainResult::Stopped;
        // One million nanoseconds, or 1 ms; a signal that cuts the sleep short only brings the
        // next check forward.
        timespec ts{0, 1000000};
        ::nanosleep(&ts, nullptr);
    }
}

Result<void> SerialPort::purge(bool rx, bool tx)
{
    if (!fd_)
        return fail(kInvalidParameter);
    // tcflush() empties the kernel's queue only, so bytes already read into buf_ must be dropped
    // here.
    if (rx)
        bufPos_ = bufLen_ = 0;
    // With neither flag set q is -1, and the call succeeds without flushing.
    int q = rx && tx ? TCIOFLUSH : rx ? TCIFLUSH : tx ? TCOFLUSH : -1;
    if (q >= 0 && ::tcflush(fd_.get(), q) != 0)
        return fail(codeFromErrno(errno));
    return {};
}

// A closed port has no lines_, so this does nothing then; setRts() works alike, and modemStatus()
// gives 0.
void SerialPort::setDtr(bool on)
{
    if (lines_)
        lines_->setDtr(fd_.get(), on);
}

void SerialPort::setRts(bool on)
{
    if (lines_)
        lines_->setRts(fd_.get(), on);
}

std::uint32_t SerialPort::modemStatus() { return lines_ ? lines_->status(fd_.get(), half_) : 0; }

// ---- Pty ----

Result<Pty> Pty::create()
{
    int m = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m < 0)
        return fail(codeFromErrno(errno));
    char name[128];
    if (::grantpt(m) != 0 || ::unlockpt(m) != 0 || ::ptsname_r(m, name, sizeof name) != 0) {
        // Kept before close(), which may change errno.
        int e = errno;
        ::close(m);
        return fail(codeFromErrno(e));
    }
    (void)::fcntl(m, F_SETFD, FD_CLOEXEC);
    (void)::fcntl(m, F_SETFL, ::fcntl(m, F_GETFL) | O_NONBLOCK);
    // Raw on the slave side; the settings stay while we hold the master.
    int s = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (s < 0) {
        int e = errno;
        ::close(m);
        return fail(codeFromErrno(e));
    }
    // Best effort: if raw mode can't be set, the pty is still returned.
    termios t{};
    if (::tcgetattr(s, &t) == 0) {
        ::cfmakeraw(&t);
        (void)::tcsetattr(s, TCSANOW, &t);
    }
    ::close(s);
    // From here p owns the master; the failure paths above had to close it by hand.
    Pty p;
    p.master_ = m;
    p.slave_ = name;
    return p;
}

// The source is left with -1, so its destructor won't close the master that moved here.
Pty::Pty(Pty&& o) noexcept : master_(std::exchange(o.master_, -1)), slave_(std::move(o.slave_)) {}

Pty& Pty::operator=(Pty&& o) noexcept
{
    if (this != &o) {
        close();
        master_ = std::exchange(o.master_, -1);
        slave_ = std::move(o.slave_);
    }
    return *this;
}

Pty::~Pty() { close(); }

// Resetting to -1 makes a repeated close harmless. slave_ keeps its name.
void Pty::close()
{
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
}

}  // namespace plat
