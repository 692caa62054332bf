// platcli: a small command-line front to the platform layer, for checking its
// behaviour by hand and from script tests. Each area registers its commands
// from its own source file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platcli {

using Args = std::vector<std::string>;  // the words after the command name
using Command = std::function<int(const Args&)>;

struct Register {
    Register(const char* name, const char* usage, Command fn);
};

// "-" on the command line stands for a null name or value.
inline bool isNull(const std::string& s) { return s == "-"; }

// Prints "returned=<n> value=[<bytes>]" with NUL bytes shown as "\0".
void printReturned(std::uint32_t n, std::string_view bytes);
// Prints "error=<code>" and gives the exit status 1.
int fail(std::uint32_t code);
// Prints "usage: ..." for the command and gives the exit status 2.
int usage(const char* name);

}  // namespace platcli
