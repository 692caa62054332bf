// OK of the transfer's settings dialog: the shared header line, then the
// command file writer the step calls for.
#include "transfer/cmdfiles.h"

namespace transfer {

using namespace kavora;

bool WriteCommandFile(const CommChoice& choice, const CmdFileContext& c, std::int32_t& cmdFileCount)
{
    const std::optional<std::string> header = BuildCmdHeaderLine(choice);
    if (!header)
        return false;
    int count = cmdFileCount;
    bool ok = false;
    if (c.procMode == kProcReceive)
        ok = MakeReceiveCmdFile(*header, c.initialStatusDone, c.procMode, count);
    else if (c.procMode == kProcSend)
        ok = c.logoTransfer ? MakeLogoCmdFile(*header, c.logoIsHeader, count)
                            : MakeSendCmdFile(*header, c.openFormChoice, count);
    else
        ok = MakeSettingsCmdFile(*header);
    cmdFileCount = count;
    return ok;
}

}  // namespace transfer
