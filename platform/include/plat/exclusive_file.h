// A file opened without sharing, as a Windows program opens its log: another
// opener is refused (not queued) while this one holds it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "plat/error.h"
#include "plat/fd.h"

namespace plat {

class ExclusiveFile {
public:
    enum class Mode { ReadWrite, CreateNew, Append };

    ExclusiveFile() = default;

    // `nativePath` is already resolved. Missing file -> 2 (ReadWrite, Append),
    // existing file -> 80 (CreateNew), held by another opener -> 32.
    static Result<ExclusiveFile> open(const std::string& nativePath, Mode mode);

    // Up to `size` bytes from `offset`; fewer at the end of the file.
    Result<std::string> readAt(std::uint64_t offset, std::size_t size) const;
    // The whole of `bytes` at `offset`, or at the end in Append mode.
    Result<void> writeAt(std::uint64_t offset, std::string_view bytes);
    Result<void> append(std::string_view bytes);

private:
    explicit ExclusiveFile(Fd fd) : fd_(std::move(fd)) {}
    Fd fd_;
};

}  // namespace plat
