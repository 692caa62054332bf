// File operations on Windows-form paths (mapped through toNative; names are
// case-insensitive).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "plat/error.h"
#include "plat/fd.h"

namespace plat {

bool exists(std::string_view path);  // file or folder
bool isFolder(std::string_view path);
Result<std::uint64_t> fileLength(std::string_view path);
// Last modification time of a file or folder in nanoseconds since 1970 (UTC).
Result<std::int64_t> fileTime(std::string_view path);
Result<void> deleteFile(std::string_view path);
Result<void> copyFile(std::string_view src, std::string_view dst, bool replace);  // temp + rename; onto itself -> 32
Result<void> moveFile(std::string_view src, std::string_view dst);                // target exists in any case -> 183
Result<void> makeFolder(std::string_view path);                               // one level; 183 exists, 3 parent missing
Result<void> removeFolder(std::string_view path);                             // empty only, else 145
Result<std::string> readFile(std::string_view path);                          // whole file, bytes
Result<void> writeFileAtomic(std::string_view path, std::string_view bytes);  // via AtomicFileWriter
Result<Fd> openRead(std::string_view path);  // case-insensitive; a regular file only (else 5), never blocks

// Why a file cannot be read as a plain file, for a message that says so.
enum class FileProblem { None, Missing, NotRegular, NoPermission, LinkLoop };
FileProblem readProblem(std::string_view path);

}  // namespace plat
