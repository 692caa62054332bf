// The run globals the transfer windows share, as references: the windows
// read and write the program's own globals through them, tests their own.
#pragma once

#include <cstdint>
#include <string>

#include "transfer/driver.h"
#include "transfer/openform.h"

namespace kavora {

// Being references, the members must all be bound when the struct is made and cannot be bound
// anew. A copy still reaches the same globals, which must outlive it. It is filled by position, so
// the order of the members is part of its use.
struct TransferRunRefs {
    std::int32_t& ProcMode;
    std::int32_t& DataOrigin;
    bool& TransferOK;
    bool& CommOK;
    bool& CommDone;
    bool& EditorStarted;
    bool& NewDataMode;
    bool& InitialStatusDone;
    bool& DlgResult;
    bool& FilesFromPC;
    bool& LogoTransfer;
    bool& CommFailed;
    bool& CommRunning;
    std::string& TransferKind;
    std::int32_t& ConvertingFlag;
    bool& CmdAutoOK;
    std::int32_t& OpenFormChoice;
    bool& SkipSendQuestion;
    std::int32_t& LogoIsHeader;
    // This count and PluRecChecked go into neither of the two bundles below; code that needs them
    // takes them from here.
    std::int32_t& CmdFileCount;
    bool& PluRecChecked;

    // Filled by position: swapping two neighbours of the same type would still compile and
    // silently cross two flags. The const covers the references, not the globals behind them.
    DriverFlags driver() const
    {
        return {ProcMode,  TransferOK,  CommOK,       CommDone,   EditorStarted, NewDataMode,  InitialStatusDone,
                DlgResult, FilesFromPC, LogoTransfer, CommFailed, CommRunning,   TransferKind, ConvertingFlag};
    }
    // The order differs from driver(): DataOrigin comes second, CommDone stands before TransferOK
    // and CommRunning before CommFailed. A list copied from there would mix up flags without an
    // error.
    OpenFormFlags openForm() const
    {
        return {ProcMode,    DataOrigin, CommDone,     TransferOK, EditorStarted,  NewDataMode,      InitialStatusDone,
                CommRunning, CommFailed, LogoTransfer, CmdAutoOK,  OpenFormChoice, SkipSendQuestion, LogoIsHeader};
    }
};

// Values behind a TransferRunRefs (tests, and the program until its own
// globals hold them).
struct TransferRunValues {
    std::int32_t ProcMode = 0, DataOrigin = 0, ConvertingFlag = 0, OpenFormChoice = 0, LogoIsHeader = 0,
                 CmdFileCount = 0;
    // CmdAutoOK is the one flag that starts out true.
    bool TransferOK = false, CommOK = false, CommDone = false, EditorStarted = false, NewDataMode = false,
         InitialStatusDone = false, DlgResult = false, FilesFromPC = false, LogoTransfer = false, CommFailed = false,
         CommRunning = false, CmdAutoOK = true, SkipSendQuestion = false, PluRecChecked = false;
    std::string TransferKind;

    // The references lead to this object's own members, so it must outlive them, and a copy of the
    // values needs its own refs(). The list must keep the member order of TransferRunRefs; a new
    // member there needs its value here at the same place.
    TransferRunRefs refs()
    {
        return {ProcMode,     DataOrigin,        TransferOK,     CommOK,      CommDone,       EditorStarted,
                NewDataMode,  InitialStatusDone, DlgResult,      FilesFromPC, LogoTransfer,   CommFailed,
                CommRunning,  TransferKind,      ConvertingFlag, CmdAutoOK,   OpenFormChoice, SkipSendQuestion,
                LogoIsHeader, CmdFileCount,      PluRecChecked};
    }
};

}  // namespace kavora
