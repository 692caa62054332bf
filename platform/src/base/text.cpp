/*
 * Small text helpers that work on bytes: trimming, ASCII lowering, splitting into lines and
 * fields, and hashing a name. A blank is the space character alone, so tabs and line ends survive
 * trimming. Results that are views point into the caller's bytes, which must outlive them; results
 * that are strings are copies.
 */
#include "kv/text.h"

namespace kv {

std::string_view trimBlanksView(std::string_view s)
{
    const auto b = s.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return {};
    // For "  ab c " b is 2 and the last non-blank is at 5, so 5 - 2 + 1 = 4 characters remain: "ab
    // c".
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string trimBlanks(std::string_view s) { return std::string(trimBlanksView(s)); }

std::string ltrimBlanks(std::string_view s)
{
    const auto b = s.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

std::string rtrimBlanks(std::string_view s)
{
    const auto e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = lowerAscii(c);
    return out;
}

// CR, LF and CR LF each end one line, so "a\r\n\nb" gives "a", "" and "b". A line end at the very
// end adds no empty line.
std::vector<std::string> splitLines(std::string_view bytes)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", from);
        if (end == std::string_view::npos) {
            out.emplace_back(bytes.substr(from));
            break;
        }
        out.emplace_back(bytes.substr(from, end - from));
        from = end + 1;
        if (bytes[end] == '\r' && from < bytes.size() && bytes[from] == '\n')
            ++from;
    }
    return out;
}

std::vector<std::string_view> inputLines(std::string_view bytes, FinalCr finalCr)
{
    std::vector<std::string_view> out;
    forEachInputLine(bytes, finalCr, [&](std::string_view line) { out.push_back(line); });
    return out;
}

std::string_view firstCsvField(std::string_view line)
{
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A doubled quote flips the state twice and so changes nothing. The quotes stay in the
        // result.
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ',' && !quoted)
            return line.substr(0, i);
    }
    return line;
}

// FNV-1a over the lowered bytes, so "Ab" and "aB" hash alike.
std::uint32_t nameHash(std::string_view name)
{
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<unsigned char>(lowerAscii(c));
        h *= 16777619u;
    }
    return h;
}

}  // namespace kv
