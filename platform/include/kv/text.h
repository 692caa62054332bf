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

// Lines of a text: CR LF, a lone LF and a lone CR each end a line. A last
// line without an end is kept; an end at the very end adds no empty line.
std::vector<std::string> splitLines(std::string_view bytes);

// The first field of a comma-separated line: up to the first "," outside
// double quotes (each quote toggles), quotes kept; the whole line when there
// is none.
std::string_view firstCsvField(std::string_view line);

// FNV-1a (32 bits) of the name with ASCII letters folded to lower case, so
// names that differ only in case hash alike.
std::uint32_t nameHash(std::string_view name);

}  // namespace kv
