/*
 * Reads command files and takes their lines apart. Bytes are cut into lines, the first line
 * becomes a CommandHeader, and ParseCommandLine turns a command line into its fields, code and
 * check value. Both parsers rely on SplitFields, so a TAB ends the useful text in either kind of
 * line. The path helpers work purely on strings in Windows form and never touch the disk.
 */
#include "link/cmdfile.h"

#include "plat/fs.h"
#include "results/results.h"

namespace engine {

int SplitFields(char separator, std::string_view text, std::vector<std::string>* fields)
{
    if (fields)
        fields->clear();
    // A TAB or LF in first place means no fields at all, which callers must tell apart from one
    // empty field.
    auto stop = text.find_first_of("\t\n");
    if (stop == 0)
        return 0;
    if (stop != std::string_view::npos)
        text = text.substr(0, stop);
    if (text.empty())
        return 0;
    int count = 1;
    std::size_t start = 0;
    // The loop runs one step past the last character so that the final field is stored too. Empty
    // fields count: "a;;b" gives 3 and "a;" gives 2, the last one empty.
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

int CommandCode(std::string_view line)
{
    int code = 0;
    // The first character is skipped and at most two digits are read: "x1F" gives 31, "x1G" gives
    // 1, and a line without a digit there gives 0. Lowercase letters end the number.
    for (std::size_t i = 1; i < 3 && i < line.size(); ++i) {
        char c = line[i];
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            break;
        code = code * 16 + v;
    }
    return code;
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
    // The bound is tested before each multiplication, so the value stays at or below 999999999 and
    // fits the int. Later digits are ignored: "1234567890" gives 123456789.
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 100000000)
        v = v * 10 + (s[i++] - '0');
    return static_cast<int>(neg ? -v : v);
}

// CR LF, LF and a bare CR each end a line, as in the INI files: a file saved
// with CR-only line ends must not read as one long header line.
std::vector<std::string> ReadCommandLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        auto end = bytes.find_first_of("\r\n", pos);
        lines.emplace_back(bytes.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
        if (end == std::string_view::npos)
            break;
        pos = end + 1;
        // Skipping the LF of a CR LF pair keeps it from producing an extra empty line. Two real
        // line ends in a row still give an empty line.
        if (bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n')
            ++pos;
    }
    return lines;
}

int ParseCommandHeader(std::string_view line, CommandHeader& header)
{
    std::vector<std::string> f;
    int n = SplitFields(',', line, &f);
    if (n != 5 && n != 6)
        return kCommandFileFormat;
    // This test must come before the padding, where a longer id would make the unsigned
    // subtraction wrap around. "123" is padded to "000123".
    if (f[0].size() > kMaxTerminalId)
        return kCommandFileFormat;
    header.TerminalId = std::string(kMaxTerminalId - f[0].size(), '0') + f[0];
    header.port = AtoI(f[1]);
    header.speedIndex = AtoI(f[2]);
    header.mode = AtoI(f[3]);
    header.logPath = f[4];
    // A dot anywhere in the path, a directory name included, keeps the extension from being added.
    // The length limit below applies to the result, so 252 characters without a dot are refused.
    if (header.logPath.find('.') == std::string::npos)
        header.logPath += ".LOG";
    if (header.logPath.size() > kMaxLogPath)
        return kCommandFileFormat;
    header.EngineWorkDir = n == 6 ? f[5] : std::string();
    return kOk;
}

int ReadCommandHeader(std::string_view windowsPath, CommandHeader& header)
{
    auto text = plat::readFile(windowsPath);
    if (!text || text->empty())
        return kCommandFileOpen;
    auto lines = ReadCommandLines(*text);
    if (lines.empty())
        return kCommandFileOpen;
    return ParseCommandHeader(lines[0], header);
}

CommandLine ParseCommandLine(std::string_view line)
{
    CommandLine c;
    std::vector<std::string> f;
    c.fields = SplitFields(';', line, &f);
    // On this early return the code stays 0 and both strings stay empty. A field that is merely
    // too long is caught further down, after code and strings have been set.
    if (c.fields == 0 || c.fields > 2) {
        c.check = kCommandFileFormat;
        return c;
    }
    c.CommandField = f[0];
    if (c.fields == 2)
        c.FileStem = f[1];
    c.code = CommandCode(c.CommandField);
    if (c.CommandField.size() > kMaxCommandField || c.FileStem.size() > kMaxFileStem)
        c.check = kCommandFileFormat;
    return c;
}

std::string LastComponent(std::string_view stem)
{
    auto pos = stem.find_last_of("\\/");
    std::string_view last = pos == std::string_view::npos ? stem : stem.substr(pos + 1);
    // A drive prefix is cut only when no slash was found: "C:job" gives "job".
    if (last.size() >= 2 && last[1] == ':' && pos == std::string_view::npos)
        last = last.substr(2);
    return std::string(last);
}

std::string ResolveCommandPath(std::string_view path, std::string_view currentDirectory)
{
    std::string out(currentDirectory);
    bool drive = path.size() >= 2 && path[1] == ':';
    std::string p(drive ? path.substr(2) : path);
    for (char& ch : p)
        if (ch == '/')
            ch = '\\';
    // A path from the root replaces the current directory but, without a drive of its own, borrows
    // the first two characters of that directory as the drive.
    if (!p.empty() && p[0] == '\\') {
        if (drive)
            out = std::string(path.substr(0, 2)) + p;
        else
            out = out.substr(0, 2) + p;
    } else {
        // Only leading "..\" steps are resolved. With "C:\a\b", "..\x" gives "C:\a\x"; at the root
        // the backslash is kept, so further steps stay at "C:\".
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
    // The search for a dot starts at the last backslash, so "C:\v1.2\job" still gets ".CMD".
    auto last = out.find_last_of('\\');
    if (out.find('.', last == std::string::npos ? 0 : last) == std::string::npos)
        out += ".CMD";
    return out;
}

}  // namespace engine
