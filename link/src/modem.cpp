// The modem port exports. The port is opened from the header line of a
// command file with this library's own speed table; the dialler then writes
// modem commands and watches the answer for the connect text.
#include "modem.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "mt_dll_state.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/serial.h"

namespace kv::link {
namespace {

// Index -> bit/s. Indexes 4 and 5 are slower than the engine's own table.
constexpr std::array<std::uint32_t, 6> kModemSpeedTable = {38400, 19200, 9600, 4800, 1200, 300};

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

// Absolute Windows-form path from the current directory, "..\" climbing,
// ".CMD" added when the result has no "." at all.
bool resolveCommandPath(std::string_view in, std::string& out)
{
    std::string path(in);
    for (char& c : path)
        if (c == '/')
            c = '\\';
    out = plat::currentDirectory();
    bool hasDrive = path.size() >= 2 && path[1] == ':';
    std::string p = hasDrive ? path.substr(2) : path;
    if (!p.empty() && p[0] == '\\') {
        out = hasDrive ? path : out.substr(0, 2) + path;
    } else {
        while (p.rfind("..\\", 0) == 0) {
            p.erase(0, 3);
            auto cut = out.find_last_of('\\');
            if (cut != std::string::npos && cut > 2)
                out.resize(cut);
            else if (cut != std::string::npos)
                out.resize(cut + 1);
        }
        if (out.empty() || out.back() != '\\')
            out += '\\';
        out += p;
    }
    if (out.find('.') == std::string::npos)
        out += ".CMD";
    return out.size() <= 256;
}

// Splits at the separator; a TAB, line feed or blank ends the line. The
// number of fields, or 0 when the line ends at its first character.
int splitFields(char sep, std::string_view text, std::vector<std::string>& fields)
{
    fields.clear();
    if (text.empty())
        return 0;
    fields.emplace_back();
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == sep) {
            fields.emplace_back();
            continue;
        }
        if (c == '\t' || c == '\n' || c == ' ')
            return i == 0 ? 0 : static_cast<int>(fields.size());
        fields.back() += c;
    }
    return static_cast<int>(fields.size());
}

// 0 with port and speed index, 1 malformed header, 2 no file or no first line.
int readCommandHeader(const std::string& path, int& port, int& speed)
{
    auto bytes = plat::readFile(path);
    if (!bytes || bytes->empty())
        return 2;
    // The first line ends at CR LF, LF or a bare CR; at most 249 characters.
    std::string line = bytes->substr(0, bytes->find_first_of("\r\n"));
    if (line.size() > 249)
        line.resize(249);
    std::vector<std::string> f;
    int n = splitFields(',', line, f);
    if (n != 5 && n != 6)
        return 1;
    if (f[0].size() > 6)
        return 1;
    port = std::atoi(f[1].c_str());
    speed = std::atoi(f[2].c_str());
    return 0;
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
        return 2;
    int port = 0, speed = 0;
    if (int r = readCommandHeader(path, port, speed); r != 0)
        return r;
    if (speed < 0 || speed > 5 || port < 1 || port > 4)
        return 70;
    auto opened = plat::SerialPort::open(port);
    if (!opened)
        return 71;
    plat::SerialPort& p = modemPort();
    p = std::move(*opened);
    if (!p.configure(kModemSpeedTable[static_cast<std::size_t>(speed)])) {
        forgetPort();
        return 72;
    }
    // Closing our copy after the engine took the port over must not hang up.
    if (!p.setHangupOnClose(false)) {
        forgetPort();
        return 72;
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
