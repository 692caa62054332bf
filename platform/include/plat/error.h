// Windows system error codes as the programs expect them, and their mapping
// from POSIX errno and to the BASIC run-time error numbers.
#pragma once

#include <cstdint>

#include "kv/expected.h"

namespace plat {

using Code = std::uint32_t;  // never 0 for a failure

constexpr Code kFileNotFound = 2;
constexpr Code kPathNotFound = 3;
constexpr Code kAccessDenied = 5;
constexpr Code kGenFailure = 31;
constexpr Code kSharingViolation = 32;
constexpr Code kBadNetPath = 53;
constexpr Code kFileExists = 80;
constexpr Code kDiskFull = 112;
constexpr Code kInvalidName = 123;
constexpr Code kDirNotEmpty = 145;
constexpr Code kAlreadyExists = 183;

// ENOENT->2, EACCES/EPERM/EROFS->5, EBUSY/ETXTBSY->32, EEXIST->80,
// ENOSPC/EDQUOT->112, ENAMETOOLONG/EINVAL->123, ENOTEMPTY->145, ENOTDIR->3,
// anything else (and 0) -> 31.
Code codeFromErrno(int err);

// BASIC run-time error for a file failure: 53 file not found, 76 path not
// found, 75 path/file access error, 70 permission denied, 58 file exists,
// 61 disk full, 52 bad file name.
int vbErrorFor(Code c);

template <class T> using Result = kv::Expected<T, Code>;

inline kv::Unexpected<Code> fail(Code c) { return kv::Unexpected<Code>{c}; }

}  // namespace plat
