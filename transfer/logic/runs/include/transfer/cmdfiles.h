// The command files of a programming exchange, written into CommWorkDir as
// COMMAND1.CMD (cp1252, CR LF), and the delete lists of records removed on
// the PC since the last receive.
#pragma once

#include "kavora/commsettings.h"
#include "kavora/startup.h"

#include <string>
#include <string_view>

namespace transfer {

using kavora::kProcReceive;
using kavora::kProcSend;
using kavora::kProcSettings;

// One file line: code, the field part for `procMode`, ";", CommWorkDir and
// the base name of file n of the item.
std::string MakeFileCmdLine(std::string_view item, std::string_view code, int n, int procMode);
// "/10-02/;" & CommWorkDir & fl name & "del".
std::string MakeDelRecCmdLine(std::string_view file);
// Writes fl name & "del.dat"/".fds" of `file` from the record list and the
// PC data file of `item`; true when at least one record is to be deleted.
bool MakeDeleteRecordFile(std::string_view item, std::string_view file);

// The four writers. Each but the settings-only one sets cmdFileCount to 1.
bool MakeReceiveCmdFile(const std::string& header, bool initialStatusDone, int procMode, int& cmdFileCount);
bool MakeSendCmdFile(const std::string& header, int openFormChoice, int& cmdFileCount);
bool MakeLogoCmdFile(const std::string& header, int logoIsHeader, int& cmdFileCount);
bool MakeSettingsCmdFile(const std::string& header);

}  // namespace transfer

namespace transfer {

// What the settings dialog's OK needs besides its controls.
struct CmdFileContext {
    std::int32_t procMode = kProcSettings;
    bool logoTransfer = false;
    bool initialStatusDone = false;
    std::int32_t openFormChoice = 0;
    std::int32_t logoIsHeader = 6;
};
// OK of the settings dialog: the header line, then the writer ProcMode calls
// for. The result is DlgResult; cmdFileCount is set by the writers.
bool WriteCommandFile(const kavora::CommChoice& choice, const CmdFileContext& context, std::int32_t& cmdFileCount);

}  // namespace transfer
