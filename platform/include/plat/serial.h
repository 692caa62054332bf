// Serial ports COM1..COM4 over termios. [Serial] COM<n> in platform.ini names
// the device; [ModemLines] COM<n> says where the modem lines come from (see
// plat/modemlines.h). Everything here is non-blocking; nothing throws.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "plat/error.h"
#include "plat/fd.h"
#include "plat/modemlines.h"

struct termios;

namespace plat {

constexpr Code kInvalidParameter = 87;  // a rate the port cannot take

class SerialPort {
public:
    static constexpr int kReadNone = -1;   // readByte(): nothing there
    static constexpr int kReadError = -2;  // readByte(): failure, see lastError()

    SerialPort();
    SerialPort(SerialPort&& o) noexcept;
    SerialPort& operator=(SerialPort&& o) noexcept;
    ~SerialPort();  // closes
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // COM n: O_RDWR|O_NOCTTY|O_NONBLOCK, exclusive (TIOCEXCL + flock), both
    // queues flushed, DTR and RTS low. Unmapped -> 2; held by someone -> 5.
    // A device that is not a terminal opens; configure() then fails.
    static Result<SerialPort> open(int n);
    // Wraps a port handed over by another process, leaving its settings alone.
    // Lines: ioctl (falling back to fixed), or cfg.
    static SerialPort adopt(int fd, const ModemLinesConfig& cfg = {});

    // Clears the exclusive mode, unlocks and closes. Safe to repeat.
    // dropLines false leaves DTR and RTS as they are (a line another
    // process still carries); the default drops them, as a hang-up does.
    void close(bool dropLines = true);
    bool isOpen() const { return fd_.valid(); }
    int fd() const { return fd_.get(); }
    int number() const { return n_; }

    // 7 data bits, odd parity, 1 stop bit, parity checked (a bad byte reads
    // as 0x00), raw, no flow control, reads return at once. 87 for a rate the
    // table lacks; tcgetattr/tcsetattr failure -> its code (not a terminal: 31).
    Result<void> configure(std::uint32_t rate);
    // HUPCL: whether the last close of the device lowers the modem lines.
    // configure() keeps the choice. Not a terminal: its code.
    Result<void> setHangupOnClose(bool on);

    // A byte (0..255), kReadNone or kReadError. Reads up to 256 bytes ahead.
    int readByte();
    // The bytes already read ahead (count of them), taken without touching
    // the device; skipReadAhead(n) consumes the first n of them.
    const std::uint8_t* readAhead(int& count) const
    {
        count = bufLen_ - bufPos_;
        return buf_ + bufPos_;
    }
    void skipReadAhead(int n) { bufPos_ = n < 0 ? bufPos_ : n > bufLen_ - bufPos_ ? bufLen_ : bufPos_ + n; }
    // True when a byte can be read (or a failure reported) within ms.
    bool waitReadable(int ms);
    // 1 written, 0 not taken (queue full), -1 failure (see lastError()).
    int writeByte(std::uint8_t b);

    enum class DrainResult { Empty, Stopped, Error };
    // Waits, polling every 1 ms, until the output queue is empty, while
    // keepGoing() holds (a null function means always).
    DrainResult drain(const std::function<bool()>& keepGoing = {});
    // Drops pending input (also the read-ahead) and/or output.
    Result<void> purge(bool rx, bool tx);

    void setDtr(bool on);  // errors ignored
    void setRts(bool on);
    // kMsCtsOn | kMsDsrOn | kMsRlsdOn
    std::uint32_t modemStatus();
    // Fixed lines report DCD only in full duplex.
    void setHalfDuplex(bool half) { half_ = half; }

    Code lastError() const { return lastError_; }

private:
    Fd fd_;
    int n_ = 0;
    bool locked_ = false;
    bool half_ = false;
    Code lastError_ = 0;
    std::unique_ptr<ModemLines> lines_;
    std::uint8_t buf_[256];
    int bufPos_ = 0, bufLen_ = 0;
};

// termios speed for a rate in bit/s; 0 when there is none.
std::uint32_t serialSpeedFor(std::uint32_t rate);
// The line settings configure() applies, made from t (as read from the port).
// False for a rate the table lacks. A Linux pty keeps 8 bits and no parity
// whatever is asked; real ports take them.
bool makeLineSettings(std::uint32_t rate, ::termios& t);

// A pseudo-terminal pair for simulators and tests: we keep the master, the
// slave is set raw and left for another party to open by its path.
class Pty {
public:
    static Result<Pty> create();
    Pty() = default;
    Pty(Pty&& o) noexcept;
    Pty& operator=(Pty&& o) noexcept;
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    int master() const { return master_; }
    const std::string& slavePath() const { return slave_; }
    void close();

private:
    int master_ = -1;
    std::string slave_;
};

}  // namespace plat
