// Serial ports COM1..COM4 over termios. [Serial] COM<n> in platform.ini names
// the device; an unset COM1..COM4 stands for a serial device found on the
// machine (serialMapping below). [ModemLines] COM<n> says where the modem
// lines of a set port come from (see plat/modemlines.h); a found one uses the
// ioctls. Everything here is non-blocking; nothing throws.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
    // queues flushed, DTR and RTS low. No device -> 2; held by another
    // program -> 32; not allowed -> 5.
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

// ---- Which device a COM port stands for ----

enum class SerialSource { None, Set, Found };

struct SerialMapping {
    int port = 0;
    std::string device;      // the native path opened; empty: none
    std::string kernelName;  // "ttyUSB1" for a by-id entry; empty otherwise
    SerialSource source = SerialSource::None;
};

constexpr int kMappedPorts = 4;  // COM1..COM4 take found devices

// A [Serial] COM<n> with a value wins. The unset COM1..COM4 take the serial
// devices present, in this order, skipping a device a set key names:
//   1. the /dev/serial/by-id entries that lead to a ttyUSB device, by name
//      (opened through the entry, so a re-plugged adapter keeps its number);
//   2. ttyACM0, ttyACM1, ...;
//   3. ttyS0, ttyS1, ... that answer (/sys/class/tty/ttyS<n>/type not 0).
// The tree is read from "/" unless $KAVORA_DEVICE_ROOT names another folder
// holding dev/ and sys/class/tty/ (tests use a fake one, or an empty one).
SerialMapping serialMapping(int n);
std::vector<SerialMapping> serialMappings();  // COM1..COM4
// "/dev/ttyUSB0", "/dev/serial/by-id/usb-X (ttyUSB0)"; "no device" when none.
std::string deviceText(const SerialMapping& m);
// The device's short name for a caption: "ttyUSB0", "ttyS0", "pts/3"; "" when none.
std::string deviceShortName(const SerialMapping& m);
// "COM1 = /dev/serial/by-id/usb-X (ttyUSB0), found", "COM2 = /dev/ttyS0, set
// in <settings file>", "COM3: no device set and none found". UTF-8.
std::string mappingText(const SerialMapping& m);

enum class PortTrouble { None, NotSet, NoDevice, PermissionDenied, InUse, NotSerial, Other };

struct PortCheck {
    SerialMapping mapping;
    PortTrouble trouble = PortTrouble::None;
    Code code = 0;  // the system's code behind Other
};

// Opens COM n and sets its line up as a transfer does, then lets it go: why
// a transfer could not open it.
PortCheck checkSerialPort(int n);
// "COM1 = /dev/ttyUSB0: no such device" (or "permission denied. Add your
// user ...", "in use by another program", "COM1: no device set and none
// found"), then on a second line "Settings: <settings file>, [Serial] COM1".
// UTF-8, lines joined by lineBreak.
std::string portCheckText(const PortCheck& c, std::string_view lineBreak = "\r\n");

// Tests: replaces the open(2) of serial devices (nullptr: the system's).
// Root opens a device whatever its mode; this is how tests see "not allowed".
using DeviceOpener = int (*)(const char* path, int flags);
void setDeviceOpenerForTests(DeviceOpener opener);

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
