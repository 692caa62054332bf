// Command files: the header line, the command lines and their fields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

constexpr std::size_t kMaxTerminalId = 6;
constexpr std::size_t kMaxLogPath = 255;
constexpr std::size_t kMaxFileStem = 255;
constexpr std::size_t kMaxCommandField = 1001;  // one frame's payload

struct CommandHeader {
    std::string TerminalId;  // exactly 6 characters
    int port = 0;
    int speedIndex = 0;
    int mode = 0;
    std::string logPath;
    std::string EngineWorkDir;
};

// Splits at `separator`; a TAB or LF ends the text. Returns the field count
// (0 for an empty text or one that ends at once).
int SplitFields(char separator, std::string_view text, std::vector<std::string>* fields = nullptr);

// Characters 2 and 3 as uppercase hex, stopping at the first other character.
int CommandCode(std::string_view line);

// atoi: leading blanks, optional sign, digits; anything else 0.
int AtoI(std::string_view s);

// Whole lines (a CR before the LF dropped); a last line without LF counts.
std::vector<std::string> ReadCommandLines(std::string_view bytes);

// 0, 1 (format) or 2 (cannot be opened, no first line).
int ReadCommandHeader(std::string_view windowsPath, CommandHeader& header);
int ParseCommandHeader(std::string_view line, CommandHeader& header);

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

// Made absolute against the current directory (Windows form); ".CMD" is
// appended when the last component has no ".".
std::string ResolveCommandPath(std::string_view path, std::string_view currentDirectory);

}  // namespace engine
