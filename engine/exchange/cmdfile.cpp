#include "exchange/cmdfile.h"

#include "kv/text.h"

#include "results/results.h"

namespace engine {

int CommandCode(std::string_view line)
{
    int code = 0;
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

// CR LF, LF and a bare CR each end a line, as in the INI files: a file saved
// with CR-only line ends must not read as one long header line.
std::vector<std::string> ReadCommandLines(std::string_view bytes) { return kv::splitLines(bytes); }

CommandLine ParseCommandLine(std::string_view line)
{
    CommandLine c;
    std::vector<std::string> f;
    c.fields = SplitFields(';', line, &f);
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
    if (last.size() >= 2 && last[1] == ':' && pos == std::string_view::npos)
        last = last.substr(2);
    return std::string(last);
}

}  // namespace engine
