// Bytes as upper-case hexadecimal text, for readable expectations.
#pragma once

#include <string>
#include <string_view>

namespace scramble_test {

inline std::string hex(std::string_view b)
{
    static const char* d = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : b) {
        out.push_back(d[c >> 4]);
        out.push_back(d[c & 15]);
    }
    return out;
}

}  // namespace scramble_test
