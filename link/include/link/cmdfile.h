// The command file's header line, shared by every program that reads or
// writes it: the engine, the modem port of the link library and the
// communication program. Also the named results of opening the port and of
// handing it over, which both roads leave in the same places.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cmdfile {

// The engine's intent for the received files it is placing as a group, in
// its own folder: the communication program rolls it forward after an engine
// that ended without a result, and the engine at its next run.
inline constexpr const char* kReceivedGroupIntent = "MeltrnRs.grp";

constexpr std::size_t kMaxTerminalId = 6;
constexpr std::size_t kMaxLogPath = 255;

// Outcome of reading a header.
enum HeaderResult : std::int32_t {
    kHeaderOk = 0,
    kHeaderFormat = 1,  // not 5 or 6 fields, a terminal id or log path too long
    kHeaderOpen = 2,    // no file, or no first line
};

// Opening the serial port and taking it over from the communication program.
enum PortResult : std::int32_t {
    kPortOk = 0,
    kPortSettings = 70,    // port or speed index out of range
    kPortOpen = 71,        // the port cannot be opened
    kPortParameters = 72,  // the line settings are refused
    kShareOwnProcess = 74,
    kShareTimerProcess = 75,
    kShareDuplicate = 76,
    kShareModemOwnProcess = 77,
};

// COM1..COM4, and the six entries of a speed table.
constexpr int kFirstPort = 1;
constexpr int kLastPort = 4;
constexpr int kSpeedCount = 6;
// kPortOk, or kPortSettings when the port or speed index is out of range.
PortResult CheckPortSettings(int port, int speedIndex);

struct CommandHeader {
    std::string TerminalId;  // exactly 6 characters once parsed
    int port = 0;
    int speedIndex = 0;
    int mode = 0;
    std::string logPath;
    std::string EngineWorkDir;  // empty: no sixth field
};

// Where a field list ends besides a TAB or LF: the modem port's reader also
// stops at a blank.
enum class Stop { TabOrLf, TabLfOrBlank };

// Splits at `separator` up to the stop. Returns the field count (0 for an
// empty text or one that stops at once).
int SplitFields(char separator, std::string_view text, std::vector<std::string>* fields = nullptr,
                Stop stop = Stop::TabOrLf);

// atoi: leading white space, optional sign, digits; anything else 0.
int AtoI(std::string_view s);

// kHeaderOk or kHeaderFormat. The terminal id is filled with leading zeros
// to 6 characters and ".LOG" is added to a log path without ".".
int ParseCommandHeader(std::string_view line, CommandHeader& header, Stop stop = Stop::TabOrLf);
// "terminal,port,speed,mode,log" and ",workdir" when there is one.
std::string FormatCommandHeader(const CommandHeader& header);

// Made absolute against the current directory (Windows form, "..\" climbs);
// ".CMD" is appended when the last component has no ".".
std::string ResolveCommandPath(std::string_view path, std::string_view currentDirectory);

}  // namespace cmdfile
