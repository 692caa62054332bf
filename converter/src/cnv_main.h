// Start of the converter: command line, directories, the table list and the
// dispatch to a copy or a converter.
#pragma once

#include <string>
#include <string_view>

#include "kv/expected.h"

namespace quastran {

struct CommandLine {
    int SendMode = 0;  // 0 receive ("/r"), 1 send ("/s")
    std::string IniPath;
    std::string TableName;
};

// Character positions of the command tail: 1-2 the switch, from 4 through
// the first lower-case ".ini" the INI path, the table name from the second
// character after it (from character 5 when there is no ".ini").
CommandLine ParseConvertCommandLine(std::string_view tail);

struct Directories {
    std::string WorkDir;      // PC side, ends with "\"
    std::string CommWorkDir;  // register side, ends with "\"
};

// [SYSTEM INFO] WORKDIR and MTWORKDIR of the INI file; the program folder
// where a value is missing, empty or begins with "NULL". A value that fills
// the read buffer is refused (the error names the key).
kv::Expected<Directories, std::string> ReadConvertDirectories(const std::string& iniPath,
                                                              const std::string& programFolder);

enum class Action { Copy, Convert, Nothing };

struct TableEntry {
    const char* name;  // compared exactly
    const char* base;
    Action receive, send;
};

// nullptr for a table name that is not known.
const TableEntry* FindTable(std::string_view name);

// One run: converts or copies the table; failures go to stderr as one line
// "QUASTRAN: <table>: <reason>". Nothing on stdout.
void RunConversion(const CommandLine& cl, const Directories& dirs);

// Main's body; always 0.
int QuastranMain(std::string_view tail, const std::string& programFolder);

}  // namespace quastran
