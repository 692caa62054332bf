/*
 * Checks a command file's form without driving a line. The header must have five or six
 * comma-separated fields; the lines after it are then taken in order, and the first one that is
 * malformed or whose code is not FF ends the run. kOk therefore means that every line after the
 * header carried FF, or that there was none.
 */
#include "command_runner.h"

#include <cctype>
#include <string>
#include <vector>

#include "plat/fs.h"
#include "results/results.h"

namespace engine {

namespace {

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto lf = text.find('\n', pos);
        std::string line = text.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        if (lf == std::string::npos)
            break;
        pos = lf + 1;
    }
    return lines;
}

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

int ProvisionalCommandRunner::run(std::string_view path)
{
    auto text = plat::readFile(path);
    if (!text)
        return kCommandFileOpen;
    auto lines = splitLines(*text);
    if (lines.empty())
        return kCommandFileOpen;
    // Commas behind a TAB do not count as header fields.
    std::string header = lines[0].substr(0, lines[0].find('\t'));
    std::size_t fields = 1;
    for (char c : header)
        fields += c == ',';
    if (fields != 5 && fields != 6)
        return kCommandFileFormat;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        std::size_t semis = 0;
        for (char c : line)
            semis += c == ';';
        if (line.empty() || semis > 1)
            return kCommandFileFormat;
        // The length test comes first because it guards the two index reads. Either letter case is
        // accepted, so "1ff" passes.
        bool ff = line.size() >= 3 && isHex(line[1]) && isHex(line[2]) && std::toupper(line[1]) == 'F' &&
                  std::toupper(line[2]) == 'F';
        // Stopping here means that a malformed line further down is not reported.
        if (!ff)
            return kPortOpen;
    }
    return kOk;
}

}  // namespace engine
