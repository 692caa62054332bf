/*
 * Splits the command tail, manages the temporary command file and builds the header line of
 * generated command files. The two Make...CmdFile functions first delete the old temporary file,
 * then get a header from MakeCmdHeaderLine and write the new one through writeCmdTmp. The path is
 * worked out anew by CmdTmpPath on each use, so writing, running and deleting agree as long as the
 * settings do not change. Small helpers for timeouts and entry fields complete the set.
 */
#include "program/shared_procs.h"

#include <cstdio>
#include <cstdlib>

#include "kv/text.h"
#include "kv/vb.h"
#include "link/cmdfile.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/private_file.h"
#include "plat/settings.h"

namespace comm {

namespace {

bool isSwitch(std::string_view t) { return t == "/f" || t == "/F" || t == "/p" || t == "/P"; }

}  // namespace

// Strips one switch per round, from the start if there is one, else from the end. "/p C:\a.cmd /f"
// loses "/p", then "/f", and leaves the path "C:\a.cmd" with both flags set. Each round shortens
// the string, so the loop ends.
TailSwitches parseTail(std::string_view tail)
{
    TailSwitches r;
    std::string s = trimBlanks(tail);
    for (;;) {
        // A switch must stand alone or be set off by a blank; "/foo" remains part of the path.
        if (s.size() >= 2 && isSwitch(std::string_view(s).substr(0, 2)) && (s.size() == 2 || s[2] == ' ')) {
            r.errorFile = true;
            r.textConv = r.textConv || s[1] == 'p' || s[1] == 'P';
            s = trimBlanks(std::string_view(s).substr(2));
        } else if (s.size() >= 3 && isSwitch(std::string_view(s).substr(s.size() - 2)) && s[s.size() - 3] == ' ') {
            r.errorFile = true;
            r.textConv = r.textConv || s.back() == 'p' || s.back() == 'P';
            s = trimBlanks(std::string_view(s).substr(0, s.size() - 2));
        } else {
            break;
        }
    }
    r.path = s;
    return r;
}

std::string toEnginePath(std::string_view path)
{
    if (!path.empty() && path[0] == '/')
        return plat::toWindows(path);
    std::string p(path);
    for (char& c : p)
        if (c == '/')
            c = '\\';
    return p;
}

// The setting wins over the runtime folder. An empty result means there is no place for the file:
// writeCmdTmp then fails and deleteCmdTmp does nothing.
std::string CmdTmpPath()
{
    std::string v = plat::settings().value("Communicator", "CommandTempFile");
    if (!v.empty())
        return v;
    auto dir = plat::userRuntimeDir();
    if (!dir)
        return {};
    return plat::toWindows(*dir + "/cmd.tmp");
}

bool writeCmdTmp(std::string_view bytes, std::string* reason)
{
    std::string path = CmdTmpPath();
    if (path.empty()) {
        if (reason)
            *reason = "No private folder for the temporary command file.";
        std::fprintf(stderr, "communicator: no private runtime folder for the command file\n");
        return false;
    }
    auto r = plat::writePrivateFile(path, bytes);
    if (!r) {
        std::fprintf(stderr, "communicator: cannot write %s (system error %u)\n", path.c_str(), unsigned(r.error()));
        if (reason)
            *reason = "Path/File access error";
        return false;
    }
    return true;
}

void deleteCmdTmp()
{
    std::string path = CmdTmpPath();
    if (!path.empty())
        (void)plat::deleteFile(path);
}

int tableLoadTimeoutMs()
{
    std::string v = plat::settings().value("Communicator", "TableLoadTimeout");
    int n = v.empty() ? 15000 : std::atoi(v.c_str());
    // Text that is no number comes out of atoi as 0 and so takes the default, as negative values
    // do.
    return n > 0 ? n : 15000;
}

bool ReadSerialSettings(MeltrinIni& ini, SerialSettings& out, std::string_view title)
{
    const char* sec = "Serial Port Information";
    // Must stay in the same order as keys below; the two arrays are matched by index.
    int* outs[3] = {&out.duplex, &out.port, &out.speed};
    const char* keys[3] = {"DuplexTypeIdx", "ComPortIdx", "DataRateIdx"};
    for (int i = 0; i < 3; ++i) {
        auto v = ini.requiredInt(sec, keys[i], "1", title);
        if (!v)
            return false;
        *outs[i] = *v;
    }
    return true;
}

bool SaveLogFilePath(MeltrinIni& ini, std::string_view path, std::string_view title)
{
    return ini.writePadded("Wizard comm Information", "LogFilePath", path, 256, title);
}

std::optional<std::string> MakeCmdHeaderLine(MeltrinIni& ini, const CommState& st, std::string_view terminal,
                                             std::string_view title, bool* serialOk)
{
    if (serialOk)
        *serialOk = false;
    std::string log = ini.read("Wizard comm Information", "LogFilePath", "", 256);
    if (log.empty())
        return std::nullopt;
    // Separators or control characters would shift the header's fields or
    // add a command line.
    if (log.find_first_of(",;") != std::string::npos || hasControlChar(log))
        return std::nullopt;
    // Only a path relative to the program folder is resolved and stored.
    if (log.rfind("..\\", 0) == 0 || log.rfind("../", 0) == 0) {
        // The leading "..\" is dropped, not followed upwards: with the program folder "C:\MT",
        // "..\log.txt" becomes "C:\MT\log.txt". The stored result no longer begins with dots, so
        // this happens once.
        log = st.programFolder + "\\" + log.substr(3);
        if (!SaveLogFilePath(ini, log, title))
            return std::nullopt;
    }
    // A failed read does not stop the header; unread values stay 0. The caller decides through
    // serialOk: MakeEROffCmdFile refuses such a header, MakeHeaderOnlyCmdFile accepts it.
    SerialSettings s;
    bool ok = ReadSerialSettings(ini, s, title);
    if (serialOk)
        *serialOk = ok;
    cmdfile::CommandHeader h;
    h.TerminalId = std::string(terminal);
    // The stored index counts from 0 and the header's port from 1, so index 1 is written as port
    // 2.
    h.port = s.port + 1;
    h.speedIndex = s.speed;
    h.mode = s.duplex;
    h.logPath = log;
    return cmdfile::FormatCommandHeader(h);
}

bool MakeEROffCmdFile(MeltrinIni& ini, const CommState& st, std::string_view title)
{
    // Deleted first, so that a failure further down leaves no earlier command file behind to be
    // run by mistake.
    deleteCmdTmp();
    bool serialOk = false;
    auto header = MakeCmdHeaderLine(ini, st, "000000", title, &serialOk);
    if (!header || !serialOk) {
        ini.messenger().show(101, title);
        return false;
    }
    auto cmd = ini.required("CmdFile Data Information", "ER-OFF(PC)", "/FF-00/", title, 256);
    if (!cmd)
        return false;
    std::string reason;
    if (!writeCmdTmp(*header + "\r\n" + *cmd + "\r\n", &reason)) {
        ini.messenger().runtimeError(reason, title);
        return false;
    }
    return true;
}

bool MakeHeaderOnlyCmdFile(MeltrinIni& ini, const CommState& st, std::string_view title)
{
    deleteCmdTmp();
    auto header = MakeCmdHeaderLine(ini, st, "000001", title);
    if (!header) {
        ini.messenger().show(101, title);
        return false;
    }
    std::string reason;
    if (!writeCmdTmp(*header + "\r\n", &reason)) {
        ini.messenger().runtimeError(reason, title);
        return false;
    }
    return true;
}

// A result of 0 swallows the key. Enter is handled before allowAll, so it moves on in both modes.
int FilterDigitKey(int key, bool allowAll, bool* tab)
{
    if (tab)
        *tab = false;
    if (key == 13) {
        if (tab)
            *tab = true;
        return 0;
    }
    if (allowAll || key == 8 || (key >= '0' && key <= '9'))
        return key;
    return 0;
}

std::string PadWithZeros(std::string_view text, int n)
{
    // A negative n counts as 0 and gives an empty picture.
    return vb::format(text, std::string(std::size_t(n > 0 ? n : 0), '0'));
}

}  // namespace comm
