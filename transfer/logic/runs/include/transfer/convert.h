// Working routines of the transfer driver: table conversions through the
// converter, record lists, dropping items without PC data and deciphering
// requests. The work-file housekeeping it shares with the sales windows
// lives in kavora/workfiles.h.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "kavora/workfiles.h"

namespace transfer {

// Runs one command line and waits for its end; false when it could not be
// started (ShellAndWait in the program, a double in tests).
using CommandRunner = std::function<bool(std::string_view commandLine)>;
// Shows one progress line in the wait box.
using ProgressSink = std::function<void(const std::string& line)>;

// Every selected item of TransferFileList, then its sub-tables, through the
// converter: "/r" register form to PC form, "/s" back. False as soon as a
// converter run cannot be started.
bool ConvertReceivedFiles(const CommandRunner& run, const ProgressSink& progress);
bool ConvertSendFiles(const CommandRunner& run, const ProgressSink& progress);
// counter, three blanks, text.
std::string ProgressLineText(const std::string& text, long counter);

// Record lists (CommWorkDir & base & ".rec") of the selected record-file
// items, from their PC data files. An item whose PC data file is missing or
// unreadable loses its old list; the others go on.
void MakeRecFiles();
// The first field of every line of a PC data file, joined by ",", CR LF.
std::string RecordListOf(std::string_view fileBytes);
// Unselects the items whose PC data file is missing.
void DropMissingFiles();

// scramble.ini [option] switch "/d" with data_id MRS or CUR, then the cipher
// library. CUR answers whether the data set was deciphered.
void RunScrambleMRS();
bool RunScrambleCUR();

}  // namespace transfer
