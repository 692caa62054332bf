/*
 * Implements LinkCells twice. SharedCells works straight on the shared objects and holds no cell
 * values of its own, while ClockCells keeps the cells in members and works its timers out from a
 * Clock. In ClockCells, writes scheduled ahead wait in one list and take effect only when the line
 * state or a manage flag is read, so a value can sit overdue until somebody asks. Their times
 * count from the origin set by the constructor or resetOrigin(), which leaves waiting entries in
 * the list.
 */
#include "exchange/cells_if.h"

#include <chrono>
#include <thread>

#include "link/cells.h"
#include "plat/winmsg.h"

namespace engine {

std::int64_t SteadyClock::nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::sleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// --- SharedCells ---------------------------------------------------------

int SharedCells::StartTimer(int n, std::int32_t count) { return o_.StartTimer(n, count); }
int SharedCells::TimerRunning(int n) { return o_.TimerRunning(n); }
std::int32_t SharedCells::GetLineState() { return o_.GetLineState(); }
void SharedCells::SetLineState(std::int32_t value) { o_.SetLineState(value); }
std::int32_t SharedCells::GetRtsState() { return o_.GetRtsState(); }
void SharedCells::RaiseRts() { o_.RaiseRts(); }
void SharedCells::LowerRts() { o_.LowerRts(); }
void SharedCells::setRtsPort(std::function<void(bool)> port) { o_.setRtsPort(std::move(port)); }
std::int32_t SharedCells::GetManageFlag(int which) { return o_.GetManageFlag(which); }
void SharedCells::SetManageFlag(int which, std::int32_t value) { o_.SetManageFlag(which, value); }
void SharedCells::SetLineMode(std::int32_t mode) { o_.SetLineMode(mode); }
std::int32_t SharedCells::GetModemPortHandle() { return o_.GetModemPortHandle(); }
std::uint32_t SharedCells::GetManageWnd(int cell) { return o_.GetManageWnd(cell); }
void SharedCells::SetTimerPortHandle(std::int32_t handle)
{
    o_.writeS32(kv::link::kManage, kv::link::kTimerPortHandle, handle);
}
void SharedCells::SetReturnCell(std::int32_t busy, std::int32_t code) { o_.SetReturnCell(busy, code); }
void SharedCells::PostLineUp() { plat::postMessage(o_.GetManageWnd(kCellTimerWnd), kv::link::UM_LINEUP); }

// --- ClockCells ----------------------------------------------------------

ClockCells::ClockCells(Clock& clock, int tickMs) : clock_(clock), tick_(tickMs > 0 ? tickMs : 1)
{
    origin_ = clock_.nowMs();
}

void ClockCells::resetOrigin() { origin_ = clock_.nowMs(); }

void ClockCells::scheduleBreak(std::int64_t atMs, std::uint16_t value) { pending_.push_back({atMs, true, value}); }

void ClockCells::scheduleLineState(std::int64_t atMs, std::int32_t value) { pending_.push_back({atMs, false, value}); }

// Entries run in the order they were scheduled, not by time, so when two for the same cell fall
// due in one read the later scheduled one stays. Due is inclusive: with the origin at 5000, an
// entry at 200 applies to a read at 5200.
void ClockCells::applyDue()
{
    if (pending_.empty())
        return;
    std::int64_t t = clock_.nowMs() - origin_;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->at <= t) {
            if (it->isBreak)
                break_ = static_cast<std::uint16_t>(it->value);
            else
                lineState_ = it->value;
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

int ClockCells::StartTimer(int n, std::int32_t count)
{
    if (n < 0 || n > 2)
        return -1;
    start_[n] = clock_.nowMs();
    count_[n] = count;
    return 0;
}

int ClockCells::TimerRunning(int n)
{
    if (n < 0 || n > 2)
        return -1;
    // With a tick of 100, a count of 5 started at 1000 gives 1 up to 1499 and 0 from 1500. A count
    // of zero has run out at once.
    return clock_.nowMs() < start_[n] + count_[n] * tick_ ? 1 : 0;
}

std::int32_t ClockCells::GetLineState()
{
    // The watcher goes first, so a scheduled write that is due overrides what it set. It must not
    // read the line state or a flag itself, as that would call it again without end.
    if (watcher_)
        watcher_();
    applyDue();
    return lineState_;
}

void ClockCells::SetLineState(std::int32_t value) { lineState_ = value; }

void ClockCells::RaiseRts()
{
    if (rtsPort_)
        rtsPort_(true);
    rts_ = 1;
}

void ClockCells::LowerRts()
{
    if (rtsPort_)
        rtsPort_(false);
    rts_ = 0;
}

std::int32_t ClockCells::GetManageFlag(int which)
{
    if (watcher_)
        watcher_();
    applyDue();
    if (which == 0)
        return break_;
    if (which == 1)
        return useModem_;
    return -1;
}

void ClockCells::SetManageFlag(int which, std::int32_t value)
{
    // This flag keeps 16 bits, so 65536 is stored as 0; an index other than 0 and 1 is ignored.
    if (which == 0)
        break_ = static_cast<std::uint16_t>(value);
    else if (which == 1)
        useModem_ = value;
}

std::uint32_t ClockCells::GetManageWnd(int cell)
{
    if (cell == kCellModemOwnerPid)
        return modemOwner_;
    return 0;
}

}  // namespace engine
