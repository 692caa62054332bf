// Where a loaded module (program or shared library) lives.
#pragma once

#include <string>

namespace plat {

// Native folder of the file that holds `address` (a function of the
// module), without a trailing "/"; "" when unknown.
std::string moduleFolderOf(const void* address);

}  // namespace plat
