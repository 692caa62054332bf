// Command files: the command lines and their fields. The header line is
// read with the link library's codec, shared with the modem port and the
// communication program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "link/cmdfile.h"

namespace engine {

using cmdfile::AtoI;
using cmdfile::CommandHeader;
using cmdfile::kMaxLogPath;
using cmdfile::kMaxTerminalId;
using cmdfile::ParseCommandHeader;
using cmdfile::ResolveCommandPath;
using cmdfile::SplitFields;

constexpr std::size_t kMaxFileStem = 255;
constexpr std::size_t kMaxCommandField = 1001;  // one frame's payload

// Characters 2 and 3 as uppercase hex, stopping at the first other character.
int CommandCode(std::string_view line);

// Whole lines (a CR before the LF dropped); a last line without LF counts.
std::vector<std::string> ReadCommandLines(std::string_view bytes);

// One command line's parts: CommandField, FileStem ("" without ";"),
// field count, and 1 when it must not run.
struct CommandLine {
    int fields = 0;
    std::string CommandField;
    std::string FileStem;
    int code = 0;
    int check = 0;  // 0, or 1 for an empty line, two ";", or a field too long
};
CommandLine ParseCommandLine(std::string_view line);

// The last "\" component of a stem.
std::string LastComponent(std::string_view stem);

}  // namespace engine
