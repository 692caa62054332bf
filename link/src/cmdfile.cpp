#include "link/cmdfile.h"

namespace cmdfile {

PortResult CheckPortSettings(int port, int speedIndex)
{
    if (speedIndex < 0 || speedIndex >= kSpeedCount || port < kFirstPort || port > kLastPort)
        return kPortSettings;
    return kPortOk;
}

int SplitFields(char separator, std::string_view text, std::vector<std::string>* fields, Stop stop)
{
    if (fields)
        fields->clear();
    auto end = text.find_first_of(stop == Stop::TabOrLf ? std::string_view("\t\n") : std::string_view("\t\n "));
    if (end == 0)
        return 0;
    if (end != std::string_view::npos)
        text = text.substr(0, end);
    if (text.empty())
        return 0;
    int count = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            if (fields)
                fields->emplace_back(text.substr(start, i - start));
            if (i < text.size())
                ++count;
            start = i + 1;
        }
    }
    return count;
}

int AtoI(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
        ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        neg = s[i++] == '-';
    long long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 100000000)
        v = v * 10 + (s[i++] - '0');
    return static_cast<int>(neg ? -v : v);
}

int ParseCommandHeader(std::string_view line, CommandHeader& header, Stop stop)
{
    std::vector<std::string> f;
    int n = SplitFields(',', line, &f, stop);
    if (n != 5 && n != 6)
        return kHeaderFormat;
    if (f[0].size() > kMaxTerminalId)
        return kHeaderFormat;
    header.TerminalId = std::string(kMaxTerminalId - f[0].size(), '0') + f[0];
    header.port = AtoI(f[1]);
    header.speedIndex = AtoI(f[2]);
    header.mode = AtoI(f[3]);
    header.logPath = f[4];
    if (header.logPath.find('.') == std::string::npos)
        header.logPath += ".LOG";
    if (header.logPath.size() > kMaxLogPath)
        return kHeaderFormat;
    header.EngineWorkDir = n == 6 ? f[5] : std::string();
    return kHeaderOk;
}

std::string FormatCommandHeader(const CommandHeader& header)
{
    std::string line = header.TerminalId + "," + std::to_string(header.port) + "," + std::to_string(header.speedIndex) +
                       "," + std::to_string(header.mode) + "," + header.logPath;
    if (!header.EngineWorkDir.empty())
        line += "," + header.EngineWorkDir;
    return line;
}

std::string ResolveCommandPath(std::string_view path, std::string_view currentDirectory)
{
    std::string out(currentDirectory);
    bool drive = path.size() >= 2 && path[1] == ':';
    std::string p(drive ? path.substr(2) : path);
    for (char& ch : p)
        if (ch == '/')
            ch = '\\';
    if (!p.empty() && p[0] == '\\') {
        if (drive)
            out = std::string(path.substr(0, 2)) + p;
        else
            out = out.substr(0, 2) + p;
    } else {
        while (p.rfind("..\\", 0) == 0) {
            p.erase(0, 3);
            auto cut = out.find_last_of('\\');
            if (cut != std::string::npos && cut > 2)
                out.erase(cut);
            else if (cut != std::string::npos)
                out.erase(cut + 1);
        }
        if (out.empty() || out.back() != '\\')
            out += '\\';
        out += p;
    }
    // Only the last component decides: "C:\my.dir\RUN" is RUN.CMD.
    auto last = out.find_last_of('\\');
    if (out.find('.', last == std::string::npos ? 0 : last) == std::string::npos)
        out += ".CMD";
    return out;
}

}  // namespace cmdfile
