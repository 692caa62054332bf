// The byte and hand-shake services of one serial line, so that the protocol
// can run on a real port or on an in-memory pipe in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "plat/error.h"
#include "plat/serial.h"

namespace engine {

class LinePort {
public:
    static constexpr int kNone = -1;
    static constexpr int kError = -2;

    virtual ~LinePort() = default;
    virtual int readByte() = 0;             // 0..255, kNone, kError
    virtual bool waitReadable(int ms) = 0;  // at most ms
    // Bytes already taken from the device and not yet read (none by default),
    // so a reader can go through a burst without a call per byte;
    // consumeReadAhead(n) drops the first n.
    virtual const std::uint8_t* readAhead(int& count)
    {
        count = 0;
        return nullptr;
    }
    virtual void consumeReadAhead(int) {}
    virtual int writeByte(std::uint8_t b) = 0;  // 1 written, 0 not taken, -1 failure
    // Until the output has left; false when keepGoing() stopped it or it failed.
    virtual bool drain(const std::function<bool()>& keepGoing) = 0;
    virtual void setDtr(bool on) = 0;
    virtual void setRts(bool on) = 0;
    virtual std::uint32_t modemStatus() = 0;  // plat::kMsCtsOn | kMsDsrOn | kMsRlsdOn
    virtual void setHalfDuplex(bool) {}
    virtual plat::Code lastError() const = 0;
    virtual int handle() const { return -1; }
};

class SerialLinePort : public LinePort {
public:
    explicit SerialLinePort(plat::SerialPort port) : port_(std::move(port)) {}
    int readByte() override;
    bool waitReadable(int ms) override { return port_.waitReadable(ms); }
    const std::uint8_t* readAhead(int& count) override { return port_.readAhead(count); }
    void consumeReadAhead(int n) override { port_.skipReadAhead(n); }
    int writeByte(std::uint8_t b) override { return port_.writeByte(b); }
    bool drain(const std::function<bool()>& keepGoing) override;
    void setDtr(bool on) override { port_.setDtr(on); }
    void setRts(bool on) override { port_.setRts(on); }
    // The lines are sampled at most once a millisecond: far finer than any
    // wait of the protocol, and cheap enough to ask before every byte.
    std::uint32_t modemStatus() override;
    void setHalfDuplex(bool half) override { port_.setHalfDuplex(half); }
    plat::Code lastError() const override { return drainError_ ? drainError_ : port_.lastError(); }
    int handle() const override { return port_.fd(); }
    plat::SerialPort& port() { return port_; }

private:
    plat::SerialPort port_;
    plat::Code drainError_ = 0;
    std::uint32_t status_ = 0;
    std::int64_t statusAtUs_ = -1000000;
};

// Opens COM n at a rate: 0 with the port, or a port result (71, 72).
struct OpenedPort {
    int status = 0;
    std::unique_ptr<LinePort> port;
};
using PortOpener = std::function<OpenedPort(int portNumber, std::uint32_t rate)>;
// Wraps a handed-over descriptor of COM portNumber; null when it cannot.
using PortAdopter = std::function<std::unique_ptr<LinePort>(int fd, int portNumber)>;

OpenedPort openSerialPort(int portNumber, std::uint32_t rate);
std::unique_ptr<LinePort> adoptSerialPort(int fd, int portNumber);

}  // namespace engine
