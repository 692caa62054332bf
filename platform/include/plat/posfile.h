// Reading a file by byte position, and patching bytes of a file without
// truncating it (the patched copy replaces the file atomically).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "plat/error.h"
#include "plat/fd.h"

namespace plat {

// What tells one state of a file from another: a file replaced through a
// rename has another inode, one written in place another time (or size).
struct FileIdentity {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedNs = 0, changedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

// True when any later change of the file must give it another identity: its
// last change (the ctime, which no caller can set) lies further back than
// the coarsest file time step, so a write now cannot share its time stamp.
bool identityIsSettled(const FileIdentity& id);

// How many changes this process has made to files through this layer
// (committed replacements, which also carry writeAt, copies, moves and
// deletions), counted before each takes effect. Unchanged since a read, and
// the file's identity unchanged too, nothing of ours has touched the file.
std::uint64_t localWriteCount();

class PosFile {
public:
    static Result<PosFile> openRead(std::string_view windowsPath);

    std::uint64_t length() const { return length_; }
    // Up to n bytes from offset (0-based); fewer at the end of the file.
    Result<std::string> readAt(std::uint64_t offset, std::size_t n) const;
    // The same into `out`, whose storage is used again: a reader walking a
    // file in chunks allocates once. On failure `out` is left empty.
    Result<void> readInto(std::uint64_t offset, std::size_t n, std::string& out) const;
    // The open file's identity as it is now.
    Result<FileIdentity> identity() const;

private:
    PosFile(Fd fd, std::uint64_t length) : fd_(std::move(fd)), length_(length) {}
    Fd fd_;
    std::uint64_t length_ = 0;
};

// Writes bytes at offset (0-based) of an existing file: every other byte stays,
// the file grows when the bytes reach past its end. Missing file -> 2.
Result<void> writeAt(std::string_view windowsPath, std::uint64_t offset, std::string_view bytes);

}  // namespace plat
