/*
 * Drives the modem from ini settings and reports the outcome as message numbers. DialOff opens the
 * port, reads the hang-up command, has PrepareForCommClose send the optional mode change, then
 * sends the hang-up and closes the port. PrepareDialOn touches no modem: it turns the editor text
 * into a command file through the caller's writer.
 */
#include "dial/dial_off.h"

namespace comm {

namespace {
constexpr const char* kModem = "Modem Information";
}

std::int32_t PrepareForCommClose(Profile& ini, ModemLink& link, Sleeper& sleeper)
{
    bool got = false;
    const std::string flag = ini.read(kModem, "ModeChangeFlag", "0", 128, &got);
    auto f = vb::clng(flag);
    // Exactly 1 asks for the mode change. Any other value, or one that does not convert, returns 0
    // with the port still open for the hang-up.
    if (!f || *f != 1)
        return 0;
    const std::string command = ini.read(kModem, "ModeChangeCommand", "", 128, &got);
    if (!got) {
        link.CloseComm();
        return 101;
    }
    const std::string waitText = ini.read(kModem, "ModeChangeWait", "2000", 128, &got);
    auto wait = vb::cint(waitText);
    if (!got || !wait) {
        link.CloseComm();
        return 101;
    }
    // A negative wait counts as 0. The same wait is used before and after the command, so 2000 is
    // slept twice.
    const int w = *wait > 0 ? *wait : 0;
    sleeper.sleep(w);
    link.SendModem(command);
    sleeper.sleep(w);
    return 0;
}

DialOnResult PrepareDialOn(std::string_view editorTextCp1252, const std::string& tempPath,
                           const std::function<bool(std::string_view, std::string*)>& write)
{
    DialOnResult r;
    if (trimBlanks(editorTextCp1252).empty())
        return r;
    // An empty path skips the writer, leaving `reason` empty for the general text below.
    if (tempPath.empty() || !write(editorTextCp1252, &r.reason)) {
        if (r.reason.empty())
            r.reason = "The temporary command file cannot be written.";
        return r;
    }
    r.cmdFilePath = tempPath;
    return r;
}

int DialOff(Profile& ini, Messages& msg, ModemLink& link, Sleeper& sleeper,
            const std::function<bool()>& makeHeaderOnlyCmdFile, const std::string& tempPath, std::string_view title)
{
    if (!makeHeaderOnlyCmdFile())
        return 0;
    // Nothing can be hung up on a port that did not open.
    if (link.OpenComm(tempPath) != 0) {
        msg.show(112, title);
        return 112;
    }
    bool got = false;
    const std::string end = ini.read(kModem, "EndCommand", "ATH", 128, &got);
    if (!got) {
        link.CloseComm();
        msg.show(101, title);
        return 101;
    }
    const std::int32_t r = PrepareForCommClose(ini, link, sleeper);
    // PrepareForCommClose has already closed the port when it returns non-zero.
    if (r != 0) {
        msg.show(r, title);
        return r;
    }
    // The carriage return ends the modem command: the default goes out as "ATH" plus "\r".
    if (link.SendModem(end + "\r") != 0) {
        link.CloseComm();
        msg.show(180, title);
        return 180;
    }
    link.CloseComm();
    msg.show(166, title);
    return 166;
}

}  // namespace comm
