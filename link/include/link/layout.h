// The shared communication objects of the link library, the engine and the
// timer program: names, sizes, the control-block layout and the private
// message numbers (namespace kv::link: a global "link" would clash with
// POSIX link()). Integers are little-endian and always read and written
// byte by byte, never through packed structs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kv::link {

constexpr int kObjectCount = 10;

// Index order: the order of creation, of GetMutex/GetMapFile and of closing.
constexpr std::array<std::string_view, kObjectCount> kMutexNames = {
    "MeltrnManageMutex", "MeltrnTimerMutex1", "MeltrnTimerMutex2", "MeltrnTimerMutex3", "MeltrnLinSttMutex",
    "MeltrnTmOutMutex1", "MeltrnTmOutMutex2", "MeltrnTmOutMutex3", "MeltrnRtsSttMutex", "MeltrnReturnMutex"};
constexpr std::array<std::string_view, kObjectCount> kMappingNames = {
    "MeltrnManageObject", "MeltrnTimerObject1", "MeltrnTimerObject2", "MeltrnTimerObject3", "MeltrnLinSttObject",
    "MeltrnTmOutObject1", "MeltrnTmOutObject2", "MeltrnTmOutObject3", "MeltrnRtsSttObject", "MeltrnReturnObject"};
constexpr std::array<std::size_t, kObjectCount> kMappingSizes = {800, 4, 4, 4, 4, 4, 4, 4, 4, 8};

// Object indexes.
constexpr int kManage = 0;
constexpr int kTimerCell1 = 1;  // timers 1..3 at 1..3
constexpr int kLineState = 4;
constexpr int kTimeoutCell1 = 5;  // flags 1..3 at 5..7
constexpr int kRtsState = 8;
constexpr int kReturn = 9;

constexpr std::int32_t kLineDown = 256;  // LineStateCell initial value

// Control block (ManageBlock) offsets.
constexpr std::size_t kCallerWnd = 0;
constexpr std::size_t kEngineWnd = 4;
constexpr std::size_t kTimerWnd = 8;
constexpr std::size_t kTimerPortHandle = 20;
constexpr std::size_t kModemPortHandle = 24;
constexpr std::size_t kCmdFilePath = 28;
constexpr std::size_t kCmdFilePathSize = 256;  // 28..283, zero-terminated
constexpr std::size_t kBreakRequest = 284;     // u16
constexpr std::size_t kLineMode = 288;
constexpr std::size_t kUseModemHandle = 292;
constexpr std::size_t kModemOwnerPid = 304;
constexpr std::size_t kEnginePid = 308;
constexpr std::size_t kTimerPid = 312;
constexpr std::size_t kDebugFlag = 396;    // s32
constexpr std::size_t kManageCells = 200;  // 32-bit cells of the block

constexpr std::uint16_t kBreakValue = 0x1000;

// ReturnCell.
constexpr std::size_t kReturnBusy = 0;
constexpr std::size_t kReturnCode = 4;

// Private messages (WM_USER + n) and the two standard ones used.
constexpr std::uint32_t UM_RUNCMDFILE = 3024;
constexpr std::uint32_t UM_CNVLOADRESULT = 3026;
constexpr std::uint32_t UM_LINEUP = 3034;
constexpr std::uint32_t UM_TIMERSTART = 3035;
constexpr std::uint32_t UM_TIMEREND = 3036;
constexpr std::uint32_t UM_CNVDATALOAD = 3044;
constexpr std::uint32_t UM_DEBUGMSG = 3114;
constexpr std::uint32_t WM_DESTROY = 0x0002;
constexpr std::uint32_t WM_CLOSE = 0x0010;

// The general failure number callers already map: the engine cannot be reached.
constexpr std::int32_t kEngineUnreachable = 108;

inline std::uint32_t getU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline std::int32_t getS32(const std::uint8_t* p) { return static_cast<std::int32_t>(getU32(p)); }
inline std::uint16_t getU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline void putU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void putS32(std::uint8_t* p, std::int32_t v) { putU32(p, static_cast<std::uint32_t>(v)); }
inline void putU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// The InitMT argument as stored in DebugFlag: its low 16 bits, sign-extended.
constexpr std::int32_t debugFlagFrom(std::int32_t arg) { return static_cast<std::int16_t>(arg & 0xFFFF); }

}  // namespace kv::link
