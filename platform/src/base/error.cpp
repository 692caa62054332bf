/*
 * Two lookups that can run one after the other: an errno becomes a Code, and a Code becomes a
 * run-time error number, so ENOSPC gives kDiskFull and then 61.
 */
#include "plat/error.h"

#include <cerrno>

namespace plat {

// Call it only after a failure: 0 has no case and would come back as kGenFailure.
Code codeFromErrno(int err)
{
    switch (err) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kAccessDenied;
    case EBUSY:
    case ETXTBSY: return kSharingViolation;
    case EEXIST: return kFileExists;
    case ENOSPC:
    case EDQUOT: return kDiskFull;
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP: return kInvalidName;
    case ENOTEMPTY: return kDirNotEmpty;
    case EMFILE:
    case ENFILE: return 4;  // too many open files
    case ENOMEM: return 8;  // not enough memory
    case EXDEV: return 17;  // not the same device
    default: return kGenFailure;
    }
}

int vbErrorFor(Code c)
{
    switch (c) {
    case kFileNotFound: return 53;
    case kPathNotFound: return 76;
    case kSharingViolation: return 70;
    case kFileExists:
    case kAlreadyExists: return 58;
    case kDiskFull: return 61;
    case kInvalidName:
    case kBadNetPath: return 52;
    case kAccessDenied:
    // Codes without a case, such as kDirNotEmpty, share 75 with kAccessDenied.
    default: return 75;
    }
}

}  // namespace plat
