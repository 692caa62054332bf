// Working routines of the transfer driver: table conversions through the
// converter, record lists, dropping items without PC data and deciphering
// requests. The work-file housekeeping it shares with the sales windows
// lives in kavora/workfiles.h.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kavora/workfiles.h"
#include "plat/posfile.h"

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

// The PC data files of the selected items as they are before the saved set
// is deciphered over them (nothing for a missing one): a file the decipher
// did not write keeps its identity.
using PcDataIdentities = std::map<std::string, std::optional<plat::FileIdentity>>;
PcDataIdentities PcDataFileIdentities();
// After the CUR set was deciphered: every selected item whose file the
// saved set holds (under any kind of entry) but that the decipher did not
// write (damaged, not enciphered, a folder in its place) is unselected;
// their Titles, in list order. An item the set does not hold is left to
// DropMissingFiles.
std::vector<std::string> DropUnreadableSavedItems(const PcDataIdentities& before);
// One box naming them: [Warning Message] mes275 and the Titles, title
// [Warning Title] mes275.
void ShowUnreadableSavedItems(const std::vector<std::string>& titles);

// scramble.ini [option] switch "/d" with data_id MRS or CUR, then the cipher
// library. CUR answers whether the data set was deciphered.
void RunScrambleMRS();
bool RunScrambleCUR();

}  // namespace transfer
