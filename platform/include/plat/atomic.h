// Replacing a file as a whole: write a hidden temporary beside the target,
// fsync, rename over it. A crash leaves either the old or the new file.
#pragma once

#include <string>
#include <string_view>

#include "plat/error.h"
#include "plat/fd.h"

namespace plat {

class AtomicFileWriter {  // temporary ".<name>.<pid>.<n>.tmp" beside the target
public:
    static Result<AtomicFileWriter> create(std::string_view windowsPath);  // read-only target -> 5
    static Result<AtomicFileWriter> createNative(std::string_view nativePath);
    AtomicFileWriter(AtomicFileWriter&&) noexcept;
    AtomicFileWriter& operator=(AtomicFileWriter&&) noexcept;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();  // abandons (removes the temporary) unless committed

    Result<void> write(std::string_view bytes);
    Result<void> commit();  // fsync + rename over the target (existing case variant reused)
    void abandon();
    int fd() const;
    const std::string& target() const { return target_; }  // native
    const std::string& tempPath() const { return temp_; }  // native

private:
    AtomicFileWriter() = default;
    Fd fd_;
    std::string target_, temp_;
    unsigned mode_ = 0;
    bool done_ = false;
};

}  // namespace plat
