// The text form of a logo data file: the picture's bytes as lines of
// uppercase hexadecimal digits.
#pragma once

#include <string>
#include <string_view>

namespace logo {

// 64 bytes a line, 128 uppercase hex digits and CR LF; a short last line is
// padded with "00" to full length. No bytes give "".
std::string ToHexLines(std::string_view bytes);

}  // namespace logo
