// The modem port exports. The port is opened from the header line of a
// command file with this library's own speed table; the dialler then writes
// modem commands and watches the answer for the connect text.
#include "modem.h"

#include <array>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "link/cmdfile.h"
#include "mt_dll_state.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/serial.h"

namespace kv::link {
namespace {

// Index -> bit/s. Indexes 4 and 5 are slower than the engine's own table.
constexpr std::array<std::uint32_t, cmdfile::kSpeedCount> kModemSpeedTable = {38400, 19200, 9600, 4800, 1200, 300};

plat::SerialPort& modemPort()
{
    static plat::SerialPort port;
    return port;
}

void forgetPort()
{
    // The lines stay as they are: after a modem run the engine still holds
    // the line, and the dialler hangs up by command.
    modemPort().close(/*dropLines=*/false);
    state().modemPort = -1;
}

// The command file's path as the codec resolves it; longer than the
// library's path buffer is refused.
bool resolveCommandPath(std::string_view in, std::string& out)
{
    out = cmdfile::ResolveCommandPath(in, plat::currentDirectory());
    return out.size() <= 256;
}

// kHeaderOk with port and speed index, kHeaderFormat or kHeaderOpen.
int readCommandHeader(const std::string& path, int& port, int& speed)
{
    auto bytes = plat::readFile(path);
    if (!bytes || bytes->empty())
        return cmdfile::kHeaderOpen;
    // The first line ends at CR LF, LF or a bare CR; at most 249 characters.
    std::string line = bytes->substr(0, bytes->find_first_of("\r\n"));
    if (line.size() > 249)
        line.resize(249);
    // This road's reader also stops at a blank.
    cmdfile::CommandHeader h;
    if (int r = cmdfile::ParseCommandHeader(line, h, cmdfile::Stop::TabLfOrBlank))
        return r;
    port = h.port;
    speed = h.speedIndex;
    return cmdfile::kHeaderOk;
}

}  // namespace
}  // namespace kv::link

using namespace kv::link;

std::int32_t OpenComm(const char* cmdFilePath)
{
    // A port still held would otherwise stay busy with a stale handle.
    forgetPort();
    std::string path;
    if (!cmdFilePath || !resolveCommandPath(cmdFilePath, path))
        return cmdfile::kHeaderOpen;
    int port = 0, speed = 0;
    if (int r = readCommandHeader(path, port, speed); r != 0)
        return r;
    if (int r = cmdfile::CheckPortSettings(port, speed))
        return r;
    auto opened = plat::SerialPort::open(port);
    if (!opened)
        return cmdfile::kPortOpen;
    plat::SerialPort& p = modemPort();
    p = std::move(*opened);
    if (!p.configure(kModemSpeedTable[static_cast<std::size_t>(speed)])) {
        forgetPort();
        return cmdfile::kPortParameters;
    }
    // Closing our copy after the engine took the port over must not hang up.
    if (!p.setHangupOnClose(false)) {
        forgetPort();
        return cmdfile::kPortParameters;
    }
    // The modem listens only while DTR is on.
    p.setDtr(true);
    p.setRts(true);
    state().modemPort = p.fd();
    return 0;
}

std::int32_t SendModem(const char* text)
{
    plat::SerialPort& p = modemPort();
    if (!p.isOpen())
        return static_cast<std::int32_t>(plat::kInvalidParameter);
    if (auto r = p.purge(true, false); !r)
        return static_cast<std::int32_t>(r.error());
    std::string_view s = text ? std::string_view(text) : std::string_view();
    std::size_t written = 0;
    for (char c : s) {
        int w = p.writeByte(static_cast<std::uint8_t>(c));
        if (w < 0)
            return static_cast<std::int32_t>(p.lastError());
        if (w == 0)
            break;
        ++written;
    }
    return written == s.size() ? 0 : 75;
}

std::int32_t ChkConnect()
{
    plat::SerialPort& p = modemPort();
    if (!p.isOpen())
        return static_cast<std::int32_t>(plat::kInvalidParameter);
    std::string answer;
    int silence = 2;
    for (;;) {
        int c = p.readByte();
        if (c == plat::SerialPort::kReadError)
            return static_cast<std::int32_t>(p.lastError());
        if (c >= 0) {
            answer += static_cast<char>(c);
            if (answer.size() >= 255)
                return 80;
            if (answer.find("CONNECT") != std::string::npos || answer.find("connect") != std::string::npos)
                return 0;
            silence = 2;
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (--silence == 0)
            return -1;
    }
}

std::int32_t CloseComm()
{
    forgetPort();
    return 0;
}
