// Code page 1252, the programs' text encoding at every file edge. Every byte
// maps to one character and back (the five undefined bytes to U+0081 etc.).
#pragma once

#include <string>
#include <string_view>

namespace plat::ansi {

std::u16string toUtf16(std::string_view cp1252);
std::string toUtf8(std::string_view cp1252);
// Characters outside the code page (and malformed input) become '?'; *lossy
// is then set true (it is set false otherwise).
std::string fromUtf16(std::u16string_view s, bool* lossy = nullptr);
std::string fromUtf8(std::string_view s, bool* lossy = nullptr);

}  // namespace plat::ansi
