// Line operations on the register's comma-separated report files and the
// files read and written with them. Files are Windows-1252 bytes; a line ends
// at LF (a CR before it is dropped), a last line without an end counts, and
// lines are written with CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plat/error.h"

namespace sales {

// Lines of a file's bytes as Line Input reads them (kv::forEachInputLine); a
// CR at the very end stays in the last line.
std::vector<std::string> splitFileLines(std::string_view bytes);
// The lines of a file (Windows path, any case); an empty file has none.
plat::Result<std::vector<std::string>> readLines(std::string_view path);
// Writes the lines, each with CR LF, through a temporary copy.
// The lines joined, each ended with CR LF.
std::string joinLines(const std::vector<std::string>& lines);
plat::Result<void> writeLines(std::string_view path, const std::vector<std::string>& lines);

// Splits at "," outside double quotes (a quoted text may hold ","; "" inside
// quotes toggles twice and so stays inside). A line without quotes splits at
// every ",".
std::vector<std::string_view> splitFields(std::string_view line);

// Appends every field of line whose number (from 1) is not in the cut list,
// each followed by ",", then drops one trailing "," of output. An empty list
// or "0" keeps every field; at most 998 fields are looked at. output is not
// cleared first, so callers may accumulate.
void CutFields(std::string_view line, std::string& output, std::string_view cutList);
std::string CutFields(std::string_view line, std::string_view cutList);
// A field or cut-list entry read as a number, as vb::val reads it.
double fieldNumber(std::string_view text);

// field = the characters from position (1-based) to the next "," or the end;
// position becomes the index after that "," or 0 at the end.
void GetNextField(std::string_view text, std::size_t& position, std::string& field);

// The first quoted field of the line, when it holds an even run of
// hexadecimal digits, becomes the register text it encodes (through the
// register-to-PC code table), cut before a NUL; a text holding "," or a
// quote is written quoted with quotes doubled. Any other line is unchanged.
std::string ConvertQuotedText(std::string_view line);
// The same, appended to out.
void appendConvertedQuotedText(std::string_view line, std::string& out);
// Quotes a text for a CSV field when it holds "," or a double quote.
std::string quoteCsvText(std::string_view text);

// Moves one field to the end: the 7th of a line of eight or more fields, the
// last but one of a line of three to seven (the last two swap); lines of one
// or two fields are unchanged. Commas inside quotes are not counted.
std::string ReorderSalesFields(std::string_view line);
// The same, appended to out.
void appendReorderedSalesFields(std::string_view line, std::string& out);

// Deletes the file when it exists.
void KillIfExists(std::string_view path);

// Reads values the way a comma-separated input statement does: "," and line
// ends separate; leading blanks are skipped; a quoted value loses its quotes,
// may hold "," and "" stands for one quote; an unquoted value loses trailing
// blanks; a record may continue on the next line.
class InputReader {
public:
    explicit InputReader(std::string bytes);
    // The next value; false when the end of the file comes first.
    bool next(std::string& value);
    // n values; false (an error) when the file ends inside the record.
    bool readRecord(std::size_t n, std::vector<std::string>& values);
    bool atEnd();

private:
    std::string bytes_;
    std::size_t pos_ = 0;
};

}  // namespace sales
