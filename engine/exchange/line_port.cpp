#include "exchange/line_port.h"

#include <chrono>

#include "plat/modemlines.h"
#include "results/results.h"

namespace engine {

int SerialLinePort::readByte()
{
    int b = port_.readByte();
    if (b == plat::SerialPort::kReadNone)
        return kNone;
    if (b == plat::SerialPort::kReadError)
        return kError;
    return b;
}

std::uint32_t SerialLinePort::modemStatus()
{
    using namespace std::chrono;
    std::int64_t now = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    if (now - statusAtUs_ >= 1000) {
        status_ = port_.modemStatus();
        statusAtUs_ = now;
    }
    return status_;
}

bool SerialLinePort::drain(const std::function<bool()>& keepGoing)
{
    drainError_ = 0;
    auto r = port_.drain(keepGoing);
    if (r == plat::SerialPort::DrainResult::Error) {
        drainError_ = port_.lastError() ? port_.lastError() : plat::kGenFailure;
        return false;
    }
    return r == plat::SerialPort::DrainResult::Empty;
}

OpenedPort openSerialPort(int portNumber, std::uint32_t rate)
{
    auto p = plat::SerialPort::open(portNumber);
    if (!p)
        return {kPortOpen, nullptr};
    auto c = p->configure(rate);
    // A rate the device cannot take keeps its current rate; anything else
    // means the device has none of the settings we need.
    if (!c && c.error() != plat::kInvalidParameter)
        return {kPortParameters, nullptr};
    return {0, std::make_unique<SerialLinePort>(std::move(*p))};
}

std::unique_ptr<LinePort> adoptSerialPort(int fd, int portNumber)
{
    if (fd < 0)
        return nullptr;
    // The lines are those configured for the COM port the header names,
    // as when the engine opens the port itself.
    return std::make_unique<SerialLinePort>(plat::SerialPort::adopt(fd, plat::modemLinesFor(portNumber)));
}

}  // namespace engine
