#include "program/comm_sts_run.h"

#include "link/cmdfile.h"
#include "plat/filegroup.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "program/shared_procs.h"

namespace comm {

namespace {
const char* kSec = "Communication Status Information";
constexpr std::size_t kMaxCmdBytes = 32000;
// "The command file is not in the right form."
constexpr int kCmdFileNotInForm = 1;
// The engine ended (or never ran) without leaving its result.
constexpr int kEngineEndedWithoutResult = 108;
}  // namespace

bool CommStsRun::load()
{
    closeOnActivate_ = trimBlanks(st_.g_CmdFilePath).empty();
    if (!LoadCommStsScreen())
        closeOnActivate_ = true;
    transferStarted_ = false;
    if (h_.busy)
        h_.busy(true);
    return !closeOnActivate_;
}

bool CommStsRun::CheckCmdFile(std::string& firstField)
{
    std::string path = trimBlanks(st_.g_CmdFilePath);
    if (path.empty()) {
        ini_.messenger().runtimeError("Bad file name or number", caption);
        return false;
    }
    if (hasControlChar(path)) {
        ini_.messenger().show(8, caption);
        return false;
    }
    auto bytes = plat::readFile(path);
    if (!bytes) {
        ini_.messenger().runtimeError(bytes.error() == plat::kPathNotFound ? "Path not found" : "File not found",
                                      caption);
        return false;
    }
    if (bytes->size() > kMaxCmdBytes)
        ini_.messenger().show(105, caption);
    std::string_view s(*bytes);
    std::size_t i = s.find_first_not_of(' ');
    if (i == std::string_view::npos)
        i = s.size();
    std::string f;
    if (i < s.size() && s[i] == '"') {
        auto e = s.find('"', i + 1);
        f = std::string(s.substr(i + 1, e == std::string_view::npos ? std::string_view::npos : e - i - 1));
    } else {
        auto e = s.find_first_of(",\r\n", i);
        f = std::string(s.substr(i, e == std::string_view::npos ? std::string_view::npos : e - i));
    }
    firstField = f;
    if (trimBlanks(f).empty()) {
        // An empty file or one without a terminal number: said as such, so
        // that an unattended caller gets a result it can tell.
        ini_.messenger().show(kCmdFileNotInForm, caption);
        return false;
    }
    return true;
}

bool CommStsRun::LoadCommStsScreen()
{
    StatusTexts = {};
    StatusTexts[0] = "Now Communicating...";
    StatusTexts[1] = "Quit Communication";
    StatusTexts[2] = "Abort End Communication";
    StatusTexts[3] = "Normal End Communication";
    auto title = ini_.required(kSec, "Title", "Communication Status", caption, 256);
    if (!title)
        return false;
    caption = *title;
    auto line = ini_.required(kSec, "MsgLine01", "Terminal No.  =  ", caption, 256);
    if (!line)
        return false;
    std::string first;
    if (!CheckCmdFile(first))
        return false;
    termLabel = *line + first;
    auto n = cintOf(first);
    if (!n) {
        ini_.messenger().show(kCmdFileNotInForm, caption);
        return false;
    }
    hidden_ = *n == 0;
    auto cnt = ini_.requiredInt(kSec, "CommMsgCnt", "4", caption, 256);
    if (!cnt)
        return false;
    int count = *cnt > 10 ? 10 : *cnt;
    for (int i = 1; i <= count; ++i) {
        std::string v = ini_.read(kSec, "CommMsg" + twoDigits(i), "", 256);
        if (!v.empty())
            StatusTexts[std::size_t(i - 1)] = v;
    }
    status = StatusTexts[0];
    auto b = ini_.required(kSec, "ButtonName01", "Cancel", caption, 256);
    if (!b)
        return false;
    button = *b;
    return true;
}

void CommStsRun::activate(std::uint32_t windowId)
{
    if (closeOnActivate_) {
        closeOnActivate_ = false;
        if (h_.close)
            h_.close();
        return;
    }
    if (transferStarted_)
        return;
    transferStarted_ = true;
    // A cancelled run may still be ending in the engine: its result must not
    // be read as ours.
    int polls = tableLoadTimeoutMs() / 100;
    while (link_.GetReturnCode() == -1 && polls-- > 0) {
        sleeper_.sleep(100);
        if (reported_)
            return;
    }
    link_.SetHwndShm(0, windowId);
    std::int32_t r = link_.SetCmdfnmShm(toEnginePath(trimBlanks(st_.g_CmdFilePath)), st_.g_ModemMode);
    if (r != 0) {
        finish(r <= 100 ? r : 108, 2);
        return;
    }
    if (h_.setTimer)
        h_.setTimer(true);
}

void CommStsRun::finish(int message, int statusIndex)
{
    // An engine that ended without a result may have been placing received
    // files: the group in its folder (ours) is finished before we report.
    if (message == kEngineEndedWithoutResult)
        (void)plat::rollFileGroup(st_.inFolder(cmdfile::kReceivedGroupIntent));
    reported_ = true;
    reportedNumber_ = message;
    if (h_.setTimer)
        h_.setTimer(false);
    if (st_.g_ModemMode == 1) {
        link_.CloseComm();
        sleeper_.sleep(1000);
    }
    status = StatusTexts[std::size_t(statusIndex)];
    if (h_.statusChanged)
        h_.statusChanged(status);
    // The engine adds ".CMD" to a name without one: say which file it missed,
    // or "plu" beside a saved "plu" reads as a riddle.
    std::string extra;
    if (message == cmdfile::kHeaderOpen)
        extra =
            "\r" + cmdfile::ResolveCommandPath(toEnginePath(trimBlanks(st_.g_CmdFilePath)), plat::currentDirectory());
    ini_.messenger().show(message, caption, extra);
    if (h_.restoreMainWindow)
        h_.restoreMainWindow();
    if (h_.busy)
        h_.busy(false);
    if (h_.close)
        h_.close();
}

void CommStsRun::tick()
{
    if (reported_)
        return;
    std::int32_t r = link_.GetReturnCode();
    if (r == -1)
        return;
    if (r == 0)
        finish(151, 3);
    else
        finish(r <= 100 ? r : 108, 2);
}

void CommStsRun::cancel()
{
    // A window whose load failed has reported already; nothing was started.
    if (reported_ || !transferStarted_) {
        if (h_.close && !reported_)
            h_.close();
        return;
    }
    reported_ = true;
    reportedNumber_ = 113;
    if (h_.setTimer)
        h_.setTimer(false);
    link_.SetCtrlBreak();
    if (st_.g_ModemMode == 1) {
        link_.CloseComm();
        sleeper_.sleep(1000);
    }
    ini_.messenger().show(113, caption);
    if (h_.busy)
        h_.busy(false);
    if (h_.close)
        h_.close();
}

}  // namespace comm
