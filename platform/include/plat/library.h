// Loading a shared library by absolute path and binding its exports by name
// (LoadLibrary / GetProcAddress). A bare name is refused so that the system's
// search path never decides which file is loaded.
#pragma once

#include <string>
#include <string_view>

#include "plat/error.h"

namespace plat {

constexpr Code kModNotFound = 126;   // library missing or not loadable
constexpr Code kProcNotFound = 127;  // export missing

class Library {
public:
    // Windows-form ("C:\x\lib.so", "\x\lib.so") or native ("/x/lib.so")
    // absolute path; RTLD_NOW | RTLD_LOCAL. Never throws.
    static Result<Library> open(std::string_view path);

    Library(Library&&) noexcept;
    Library& operator=(Library&&) noexcept;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library();  // unloads

    Result<void*> symbol(std::string_view name) const;
    // The dlerror() text of the last failed open() in this thread, for logs.
    static std::string lastError();

private:
    Library() = default;
    void* handle_ = nullptr;
};

}  // namespace plat
