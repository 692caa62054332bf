// Procedures several windows share: the command tail, the serial settings
// and the header line of the command files this program writes, the
// private temporary command file, and small entry-field helpers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "program/meltrin_ini.h"

namespace comm {

// The tail after its switches: "/f" "/F" "/p" "/P" as blank-separated tokens
// at the start or the end, in any order and number; the rest, unchanged
// (trimmed), is the path.
struct TailSwitches {
    bool errorFile = false;  // any switch
    bool textConv = false;   // "/p" or "/P"
    std::string path;
};
TailSwitches parseTail(std::string_view tail);

// The path handed to the engine: Windows form; "/" becomes "\", a Linux
// absolute path goes through the drive map.
std::string toEnginePath(std::string_view path);

// The private temporary command file (platform setting [Communicator]
// CommandTempFile; default cmd.tmp in the per-user runtime folder).
std::string CmdTmpPath();
// Writes it afresh, mode 0600; false on failure (reason on stderr).
bool writeCmdTmp(std::string_view bytes, std::string* reason = nullptr);
void deleteCmdTmp();

// Start-up and run bounds (platform settings [Communicator], milliseconds).
int tableLoadTimeoutMs();

struct SerialSettings {
    int port = 0, duplex = 0, speed = 0;
};
// DuplexTypeIdx, ComPortIdx, DataRateIdx in that order, default "1"; the
// first empty value -> 101 and false (later outputs keep their values).
bool ReadSerialSettings(MeltrinIni& ini, SerialSettings& out, std::string_view title);
bool SaveLogFilePath(MeltrinIni& ini, std::string_view path, std::string_view title);
// The header line (terminal field, port + 1, speed, duplex, log path), or
// nullopt when the log path is empty, unusable (101, reported here) or
// could not be stored. `serialOk` tells whether the serial values were read.
std::optional<std::string> MakeCmdHeaderLine(MeltrinIni& ini, const CommState& st, std::string_view terminal,
                                             std::string_view title, bool* serialOk = nullptr);
// ER Off: header with terminal 000000, then [CmdFile Data Information]
// "ER-OFF(PC)". Writes the temporary command file.
bool MakeEROffCmdFile(MeltrinIni& ini, const CommState& st, std::string_view title);
// Header line only, terminal 000001 (the hang-up of a modem line).
bool MakeHeaderOnlyCmdFile(MeltrinIni& ini, const CommState& st, std::string_view title);

// Enter -> 0 and *tab = true; digit mode swallows all but Backspace and digits.
int FilterDigitKey(int key, bool allowAll, bool* tab = nullptr);
// The text as a number with n leading-zero digits (the "000" picture).
std::string PadWithZeros(std::string_view text, int n);

}  // namespace comm
