#include "link/cells.h"

#include <cassert>

namespace kv::link {

namespace {
// Debug builds check the rule that no thread holds two of the ten.
thread_local int t_held = 0;
}  // namespace

int SharedObjects::open(Mode mode, int mutexFailBase, int mappingFailBase)
{
    for (int i = 0; i < kObjectCount; ++i) {
        if (mutexes_[i].valid())
            mutexes_[i].close();
        auto m = mode == Mode::CreateOrOpen ? plat::NamedMutex::createOrOpen(kMutexNames[i])
                                            : plat::NamedMutex::open(kMutexNames[i]);
        if (!m)
            return mutexFailBase - i;
        mutexes_[i] = std::move(*m);
    }
    for (int i = 0; i < kObjectCount; ++i) {
        if (mappings_[i].valid())
            mappings_[i].close();
        auto m = mode == Mode::CreateOrOpen ? plat::NamedMapping::createOrOpen(kMappingNames[i], kMappingSizes[i])
                                            : plat::NamedMapping::open(kMappingNames[i]);
        if (!m || m->size() < kMappingSizes[i])
            return mappingFailBase - i;
        mappings_[i] = std::move(*m);
    }
    return 0;
}

void SharedObjects::close()
{
    for (auto& m : mappings_)
        m.close();
    for (auto& m : mutexes_)
        m.close();
}

bool SharedObjects::complete() const
{
    for (int i = 0; i < kObjectCount; ++i)
        if (!mutexes_[i].valid() || !mappings_[i].valid())
            return false;
    return true;
}

int SharedObjects::mutexFd(int i) const
{
    return i >= 0 && i < kObjectCount && mutexes_[i].valid() ? mutexes_[i].fd() : 0;
}

int SharedObjects::mappingFd(int i) const
{
    return i >= 0 && i < kObjectCount && mappings_[i].valid() ? mappings_[i].fd() : 0;
}

bool SharedObjects::locked(int i, const std::function<void(plat::NamedMapping&)>& f)
{
    if (i < 0 || i >= kObjectCount || !mutexes_[i].valid() || !mappings_[i].valid())
        return false;
    assert(t_held == 0);
    if (!mutexes_[i].lock())
        return false;
    ++t_held;
    f(mappings_[i]);
    --t_held;
    mutexes_[i].unlock();
    return true;
}

bool SharedObjects::read(int i, const std::function<void(const std::uint8_t*, std::size_t)>& f)
{
    return locked(i, [&](plat::NamedMapping& m) { f(m.data(), m.size()); });
}

bool SharedObjects::write(int i, const std::function<void(std::uint8_t*, std::size_t)>& f)
{
    return locked(i, [&](plat::NamedMapping& m) {
        f(m.data(), m.size());
        m.flush();
    });
}

bool SharedObjects::initialise(std::int32_t debugFlag)
{
    bool ok = write(kManage, [&](std::uint8_t* p, std::size_t) {
        putU32(p + kCallerWnd, 0);
        putU32(p + kEngineWnd, 0);
        putU32(p + kTimerWnd, 0);
        putS32(p + kTimerPortHandle, -1);
        putS32(p + kModemPortHandle, -1);
        for (std::size_t k = 0; k < kCmdFilePathSize; ++k)
            p[kCmdFilePath + k] = 0;
        putU16(p + kBreakRequest, 0);
        putU32(p + kLineMode, 1);
        putU32(p + kUseModemHandle, 0);
        putU32(p + kModemOwnerPid, 0);
        putU32(p + kEnginePid, 0);
        putU32(p + kTimerPid, 0);
        putS32(p + kDebugFlag, debugFlag);
    });
    for (int i = 1; i < kObjectCount; ++i) {
        ok = write(i,
                   [&](std::uint8_t* p, std::size_t n) {
                       for (std::size_t k = 0; k < n; ++k)
                           p[k] = 0;
                       if (i == kLineState)
                           putS32(p, kLineDown);
                   }) &&
             ok;
    }
    return ok;
}

std::int32_t SharedObjects::readS32(int i, std::size_t offset, std::int32_t ifMissing)
{
    std::int32_t v = ifMissing;
    read(i, [&](const std::uint8_t* p, std::size_t n) {
        if (offset + 4 <= n)
            v = getS32(p + offset);
    });
    return v;
}

bool SharedObjects::writeS32(int i, std::size_t offset, std::int32_t value)
{
    return write(i, [&](std::uint8_t* p, std::size_t n) {
        if (offset + 4 <= n)
            putS32(p + offset, value);
    });
}

int SharedObjects::StartTimer(int n, std::int32_t count)
{
    if (n < 0 || n > 2)
        return -1;
    // Flag first: the flag is clear before the new count is visible.
    writeS32(kTimeoutCell1 + n, 0, 0);
    writeS32(kTimerCell1 + n, 0, count);
    return 0;
}

int SharedObjects::TimerRunning(int n)
{
    if (n < 0 || n > 2)
        return -1;
    if (readS32(kTimeoutCell1 + n, 0) == 0)
        return 1;
    // The flag may belong to the previous count if a restart landed between
    // the timer's count-down and its flag write.
    return readS32(kTimerCell1 + n, 0) > 0 ? 1 : 0;
}

std::int32_t SharedObjects::GetLineState() { return readS32(kLineState, 0, kLineDown); }
void SharedObjects::SetLineState(std::int32_t value) { writeS32(kLineState, 0, value); }
std::int32_t SharedObjects::GetRtsState() { return readS32(kRtsState, 0); }

void SharedObjects::RaiseRts()
{
    if (rtsPort_)
        rtsPort_(true);
    writeS32(kRtsState, 0, 1);
}

void SharedObjects::LowerRts()
{
    if (rtsPort_)
        rtsPort_(false);
    writeS32(kRtsState, 0, 0);
}

std::uint32_t SharedObjects::GetManageWnd(int i)
{
    if (i < 0 || i >= static_cast<int>(kManageCells))
        return 0;
    return static_cast<std::uint32_t>(readS32(kManage, 4 * static_cast<std::size_t>(i)));
}

std::int32_t SharedObjects::GetModemPortHandle() { return readS32(kManage, kModemPortHandle, -1); }

std::int32_t SharedObjects::GetManageFlag(int which)
{
    if (which == 0) {
        std::int32_t v = -1;
        read(kManage, [&](const std::uint8_t* p, std::size_t) { v = getU16(p + kBreakRequest); });
        return v;
    }
    if (which == 1)
        return readS32(kManage, kUseModemHandle, -1);
    return -1;
}

void SharedObjects::SetManageFlag(int which, std::int32_t value)
{
    if (which == 0)
        write(kManage,
              [&](std::uint8_t* p, std::size_t) { putU16(p + kBreakRequest, static_cast<std::uint16_t>(value)); });
    else if (which == 1)
        writeS32(kManage, kUseModemHandle, value);
}

void SharedObjects::SetLineMode(std::int32_t mode) { writeS32(kManage, kLineMode, mode); }

void SharedObjects::SetReturnCell(std::int32_t busy, std::int32_t code)
{
    write(kReturn, [&](std::uint8_t* p, std::size_t) {
        putS32(p + kReturnBusy, busy);
        putS32(p + kReturnCode, code);
    });
}

std::pair<std::int32_t, std::int32_t> SharedObjects::GetReturnCell()
{
    std::pair<std::int32_t, std::int32_t> v{0, kEngineUnreachable};
    read(kReturn, [&](const std::uint8_t* p, std::size_t) { v = {getS32(p + kReturnBusy), getS32(p + kReturnCode)}; });
    return v;
}

}  // namespace kv::link
