// A file only this user may read, created afresh: whatever stood at the
// path (a planted file or link) is removed first and never written through.
#pragma once

#include <string_view>

#include "plat/error.h"

namespace plat {

// Unlinks the path, then creates it O_EXCL|O_NOFOLLOW with mode 0600 and
// writes the bytes. Windows-form or native absolute path.
Result<void> writePrivateFile(std::string_view path, std::string_view bytes);

}  // namespace plat
