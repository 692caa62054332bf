/*
 * Line owns the serial port and brings it through a pass: ConnectLine opens it or takes it over
 * and waits for DSR, SendBytes writes under the hand-shake lines, and EndOfPass lowers the lines
 * and closes it. The cells carry the state shared with the rest of the engine: line state 0 means
 * up, flag 0 is a break request, and timer 2 bounds the waits. SendBytes gives up on a non-zero
 * line state, so ConnectLine has to succeed first. DisconnectLine marks the line down but keeps
 * the port open, and the next ConnectLine reuses it.
 */
#include "exchange/line.h"

#include "plat/handoff.h"
#include "plat/process.h"
#include "results/results.h"

namespace engine {

// The row number is the speed index, so the order must stay: index 2 opens the port at 9600.
const EngineSpeed EngineSpeedTable[cmdfile::kSpeedCount] = {{38400, 0x4000}, {19200, 0x2000}, {9600, 0x0800},
                                                            {4800, 0x0200},  {2400, 0x0100},  {1200, 0x0040}};

Line::Line(LinkCells& cells, PortOpener opener, PortAdopter adopter)
    : cells_(cells), opener_(std::move(opener)), adopter_(std::move(adopter))
{
    // RTS is requested through the cells, also at times when no port is open; the request is then
    // dropped.
    cells_.setRtsPort([this](bool raise) {
        if (port_)
            port_->setRts(raise);
    });
}

Line::~Line()
{
    // The callback captures this object, so it is removed before the object goes.
    cells_.setRtsPort({});
    closePort();
}

void Line::closePort() { port_.reset(); }

int Line::OpenLinePort(int speedIndex, int portNumber)
{
    if (int r = cmdfile::CheckPortSettings(portNumber, speedIndex))
        return r;
    OpenedPort p = opener_(portNumber, EngineSpeedTable[speedIndex].rate);
    // An opener that reports 0 without a port counts as a failed open, so a result of 0 here means
    // port_ is set.
    if (p.status != 0 || !p.port)
        return p.status ? p.status : kPortOpen;
    port_ = std::move(p.port);
    // The timer stand-in ignores the handle; it gets our own descriptor number.
    cells_.SetTimerPortHandle(port_->handle());
    return 0;
}

int Line::ConnectLine(int mode, int speedIndex, int portNumber, int lineIndex)
{
    (void)lineIndex;
    // A line that is up is not touched: the same three settings give 0, any difference gives 1.
    if (cells_.GetLineState() == 0)
        return mode == mode_ && speedIndex == speed_ && portNumber == portNumber_ ? 0 : 1;
    mode_ = mode;
    speed_ = speedIndex;
    portNumber_ = portNumber;
    bool opened = false;
    // The port is opened (or taken over) once per pass; a later set-up reuses it.
    if (!port_) {
        // With this flag set the port comes from the process whose id is in the cells, not from
        // the opener.
        if (cells_.GetManageFlag(1)) {
            // The port is only taken from a process that still runs: a copy
            // left behind by one that has ended is not used.
            std::uint32_t owner = cells_.GetManageWnd(kCellModemOwnerPid);
            auto ownerProcess = plat::openProcess(owner);
            if (!ownerProcess || ownerProcess->exitCode() != plat::kStillActive)
                return kShareOwnProcess;
            int fd = plat::takeHandedOver(owner, static_cast<std::uint32_t>(cells_.GetModemPortHandle()));
            if (fd < 0)
                return kShareDuplicate;
            port_ = adopter_(fd, portNumber);
            if (!port_)
                return kShareDuplicate;
            cells_.SetTimerPortHandle(fd);
        } else {
            int r = OpenLinePort(speedIndex, portNumber);
            if (r)
                return r;
        }
        opened = true;
    }
    // Set on each set-up, because a port kept from an earlier one may have run in the other mode.
    port_->setHalfDuplex(mode == 0);
    // The timer starts before the pause, so the second given to a fresh port is part of the DSR
    // wait.
    cells_.StartTimer(2, kLineWaitTicks);
    if (opened)
        PauseMilliseconds(1000);
    SetDtr();
    while (!IsDsrOn()) {
        int br = breakValue();
        // Either ending leaves DTR off and the line state down, but the port stays open for
        // another try. A break takes precedence over the timeout's 2.
        if (br || !cells_.TimerRunning(2)) {
            ClearDtr();
            cells_.SetLineState(kStatusLineDown);
            return br ? br : 2;
        }
        PauseMilliseconds(1);
    }
    cells_.StartTimer(1, 300);
    cells_.SetLineMode(mode);
    // In full duplex RTS goes up here and SendBytes leaves it alone; in half duplex SendBytes
    // raises and lowers it around each transmission.
    if (mode != 0)
        cells_.RaiseRts();
    cells_.SetLineState(0);
    cells_.PostLineUp();
    halfDuplex_ = mode == 0;
    return 0;
}

int Line::SendBytes(const std::uint8_t* bytes, int count)
{
    if (!port_)
        return kStatusPortBase | 6;  // no port: an invalid handle
    std::int32_t ls;
    if (halfDuplex_) {
        cells_.StartTimer(2, 50);
        if ((ls = cells_.GetLineState()))
            return ls;
        // The other end must have dropped its carrier before RTS goes up, or both ends would send
        // at once.
        while (IsRlsdOn()) {
            if (!cells_.TimerRunning(2))
                return kStatusCarrier;
            if (int br = breakValue())
                return br;
            if ((ls = cells_.GetLineState()))
                return ls;
            PauseMilliseconds(1);
        }
        cells_.RaiseRts();
        PauseMilliseconds(1);
    }
    if ((ls = cells_.GetLineState()))
        return ls;
    // CTS gets its full wait from the first byte on.
    cells_.StartTimer(2, 70);
    int i = 0;
    bool lineAway = false;  // waiting for DSR (and the carrier in full duplex)
    while (i < count) {
        // One sample serves all three tests, so they judge the same moment.
        std::uint32_t st = port_->modemStatus();
        bool dsr = st & plat::kMsDsrOn, dcd = st & plat::kMsRlsdOn, cts = st & plat::kMsCtsOn;
        bool wrote = false;
        // Half duplex does not ask for carrier here, since the loop above waited for it to go
        // away.
        if (dsr && (halfDuplex_ || dcd)) {
            if (lineAway) {
                lineAway = false;
                cells_.StartTimer(2, 70);  // CTS gets its full wait again
            }
            if (cts) {
                // Restarted for each byte while CTS is on, so the 70 ticks measure one unbroken
                // absence of CTS and not the whole block.
                cells_.StartTimer(2, 70);
                int w = port_->writeByte(bytes[i]);
                if (w < 0)
                    return kStatusPortBase | (port_->lastError() & 0xFF);
                if (w == 0) {
                    PauseMilliseconds(1);
                    continue;  // the same byte again
                }
                ++i;
                wrote = true;
            } else if (!cells_.TimerRunning(2)) {
                if (halfDuplex_)
                    cells_.LowerRts();
                return kStatusCts;
            }
        } else if (!lineAway) {
            // The register's end has gone: wait for it no longer than the
            // line set-up does, so an unattended run cannot hang here.
            lineAway = true;
            cells_.StartTimer(2, kLineWaitTicks);
        } else if (!cells_.TimerRunning(2)) {
            if (halfDuplex_)
                cells_.LowerRts();
            cells_.SetLineState(kStatusLineDown);
            return kStatusLineDown;
        }
        if (int br = breakValue())
            return br;
        // After the last byte the line state is left to the drain below, which tests it too.
        if (i < count && (ls = cells_.GetLineState()))
            return ls;
        if (!wrote)
            PauseMilliseconds(1);
    }
    // The bytes are on the wire before any answer is timed.
    std::int32_t stop = 0;
    // A false return from the callback stops the drain, and stop keeps the reason. If the drain
    // fails with stop still 0, the port itself failed and its error code is reported.
    bool empty = port_->drain([&] {
        if ((stop = breakValue()))
            return false;
        return (stop = cells_.GetLineState()) == 0;
    });
    if (!empty) {
        if (stop)
            return stop;
        return kStatusPortBase | (port_->lastError() & 0xFF);
    }
    if (halfDuplex_) {
        PauseMilliseconds(100);
        cells_.LowerRts();
    }
    return 0;
}

int Line::DisconnectLine()
{
    PauseMilliseconds(100);
    ClearDtr();
    // This equals kStatusLineDown; being non-zero, it makes the next ConnectLine run the full
    // set-up.
    cells_.SetLineState(256);
    return 0;
}

void Line::EndOfPass()
{
    // RTS and DTR are lowered first because both need the open port.
    cells_.LowerRts();
    DisconnectLine();
    closePort();
    PauseMilliseconds(1000);
}

void Line::SetDtr()
{
    if (port_)
        port_->setDtr(true);
}

void Line::ClearDtr()
{
    if (port_)
        port_->setDtr(false);
}

int Line::IsDsrOn() { return port_ && (port_->modemStatus() & plat::kMsDsrOn) ? 1 : 0; }
int Line::IsRlsdOn() { return port_ && (port_->modemStatus() & plat::kMsRlsdOn) ? 1 : 0; }
int Line::IsCtsOn() { return port_ && (port_->modemStatus() & plat::kMsCtsOn) ? 1 : 0; }

}  // namespace engine
