// Small text helpers shared by every program: blank trimming, ASCII case,
// line splitting, the first field of a CSV line and a case-blind name hash.
// Bytes from 0x80 up are left as they are (the texts are Windows-1252).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Blanks (" ") only: tabs and line ends are part of the text.
std::string trimBlanks(std::string_view s);
std::string ltrimBlanks(std::string_view s);
std::string rtrimBlanks(std::string_view s);
// The same trims as views into s, for parsers that must not copy.
std::string_view trimBlanksView(std::string_view s);

// ASCII letters only; other bytes unchanged.
char lowerAscii(char c);
std::string lowerAscii(std::string_view s);

// Two rules for the lines of a text live here, because the files differ.
// splitLines lets a lone CR end a line too: command files and the lists the
// programs hand each other may come with CR alone, and a CR-only command
// file must still transfer. forEachInputLine reads as Line Input reads the
// register's data and report files, where a CR without an LF after it is
// part of a line's text.

// Lines of a text: CR LF, a lone LF and a lone CR each end a line. A last
// line without an end is kept; an end at the very end adds no empty line.
std::vector<std::string> splitLines(std::string_view bytes);

// What becomes of a CR at the very end of a text, with no LF after it.
enum class FinalCr {
    Kept,     // a lone CR like any other: it stays in the last line
    Dropped,  // it ends the last line, as it would before an LF
};

// Calls f with each line of a text as Line Input reads a file, as views into
// bytes: CR LF or a lone LF ends a line, a lone CR stays inside the line. A
// last line without an end is kept; an end at the very end adds no empty
// line; finalCr decides a CR at the very end.
template <class F> void forEachInputLine(std::string_view bytes, FinalCr finalCr, F&& f)
{
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t lf = bytes.find('\n', start);
        const bool last = lf == std::string_view::npos;
        std::size_t end = last ? bytes.size() : lf;
        if (end > start && bytes[end - 1] == '\r' && (!last || finalCr == FinalCr::Dropped))
            --end;
        f(bytes.substr(start, end - start));
        if (last)
            break;
        start = lf + 1;
    }
}
// The same lines, collected.
std::vector<std::string_view> inputLines(std::string_view bytes, FinalCr finalCr);

// The first field of a comma-separated line: up to the first "," outside
// double quotes (each quote toggles), quotes kept; the whole line when there
// is none.
std::string_view firstCsvField(std::string_view line);

// FNV-1a (32 bits) of the name with ASCII letters folded to lower case, so
// names that differ only in case hash alike.
std::uint32_t nameHash(std::string_view name);

}  // namespace kv
