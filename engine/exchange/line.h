// The serial line: opening or taking over the port, bringing the line up
// and down, the hand-shake lines and the byte writer.
#pragma once

#include <cstdint>
#include <memory>

#include "link/cmdfile.h"
#include "exchange/cells_if.h"
#include "exchange/line_port.h"

namespace engine {

struct EngineSpeed {
    std::uint32_t rate;
    std::uint32_t capability;
};
extern const EngineSpeed EngineSpeedTable[cmdfile::kSpeedCount];

// Status words of the line (high byte), see MapLinkResult.
constexpr std::uint16_t kStatusLineDown = 0x0100;
constexpr std::uint16_t kStatusCarrier = 0x0400;
constexpr std::uint16_t kStatusCts = 0x0500;
constexpr std::uint16_t kStatusPortBase = 0x1100;  // | the system code's low byte
// Ticks of timer 3 the line may stay without DSR: at the set-up and while sending.
constexpr int kLineWaitTicks = 300;

class Line {
public:
    explicit Line(LinkCells& cells, PortOpener opener = openSerialPort, PortAdopter adopter = adoptSerialPort);
    ~Line();

    // 0, 70, 71 or 72.
    int OpenLinePort(int speedIndex, int portNumber);
    // 0, 1 (up with other settings), 2 (no DSR), a break value or 70..77.
    int ConnectLine(int mode, int speedIndex, int portNumber, int lineIndex);
    int SendBytes(const std::uint8_t* bytes, int count);
    int DisconnectLine();
    // LowerRts, DisconnectLine, close the port, 1000 ms: the end of a pass.
    void EndOfPass();
    bool portOpen() const { return port_ != nullptr; }
    void closePort();

    void SetDtr();
    void ClearDtr();
    int IsDsrOn();
    int IsRlsdOn();
    int IsCtsOn();
    void PauseMilliseconds(int n) { cells_.clock().sleepMs(n); }
    void PauseTenths(int n) { cells_.clock().sleepMs(100 * n); }

    // A non-zero break request or line state, else 0.
    int breakValue() { return cells_.GetManageFlag(0) & 0xFFFF; }
    LinkCells& cells() { return cells_; }
    LinePort* port() { return port_.get(); }
    bool halfDuplex() const { return halfDuplex_; }

private:
    LinkCells& cells_;
    PortOpener opener_;
    PortAdopter adopter_;
    std::unique_ptr<LinePort> port_;
    int mode_ = -1, speed_ = -1, portNumber_ = -1;
    bool halfDuplex_ = false;
};

}  // namespace engine
