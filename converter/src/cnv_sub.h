// Line and field operations of the converter. A record is one line of fields
// separated by "," (no quote handling); positions are 1-based and run to 998.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quastran {

constexpr int kMaxField = 998;
constexpr std::size_t kMaxJoin = 100;
constexpr std::size_t kSplitLines = 100;

using Lines = std::vector<std::string>;
using SplitArray = std::array<std::string, kSplitLines>;

// The field starting at `pos`; pos moves past the next comma, or becomes 0
// when the field was the last one.
void NextCommaField(std::string_view line, std::size_t& pos, std::string& field);

// Fields at the listed positions go to `picked`, the others to `rest` (each
// appended with ","; one trailing "," is removed from each at the end).
void SplitFieldsByIndex(std::string_view line, std::string& rest, std::string& picked, std::string_view indexList);

// Builds `result` position by position: at listed positions the next field of
// `insert`, elsewhere the next field of `base`.
void MergeFieldsByIndex(std::string_view base, std::string& result, std::string_view insert,
                        std::string_view indexList);

// The first `count` lines (at most 100) joined with ",".
void JoinLines(const Lines& lines, std::string& result, std::size_t count);

// Splits `line` into lines, a new one starting at each listed position (not
// 1). At most 99 lines are filled; a field that would start the hundredth
// stops the split and count reports 100.
void SplitLineToLines(std::string_view line, SplitArray& lines, std::size_t& count, std::string_view indexList);

// Deletes the file (Windows path, any case) when one of that name exists.
void DeleteIfExists(const std::string& path);

// Each line followed by CR LF.
std::string JoinTextLines(const Lines& lines);

}  // namespace quastran

namespace quastran {
// A number as a 64-bit whole number (halves to even), held inside the range.
long long toWhole(double v);
}  // namespace quastran
