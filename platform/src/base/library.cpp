/*
 * Loads shared libraries by absolute path and looks up symbols in them. A Library owns one dlopen
 * handle, passes it on when moved and closes it when destroyed, so a symbol must not be used after
 * its Library is gone. Text about a failed open is kept per thread for lastError; a failed symbol
 * lookup leaves that text alone.
 */
#include "plat/library.h"

#include <dlfcn.h>

#include "plat/path.h"

namespace plat {

namespace {
thread_local std::string g_lastError;

bool isAbsolute(std::string_view p)
{
    if (!p.empty() && (p[0] == '/' || p[0] == '\\'))
        return true;
    return p.size() >= 3 && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':' &&
           (p[2] == '\\' || p[2] == '/');
}
}  // namespace

Result<Library> Library::open(std::string_view path)
{
    if (!isAbsolute(path)) {
        g_lastError = "not an absolute path";
        return fail(kModNotFound);
    }
    std::string native;
    if (path[0] == '/') {
        native = std::string(path);  // native already
    } else {
        auto r = toNative(path, PathMode::Existing);
        if (!r) {
            g_lastError = "library not found";
            return fail(kModNotFound);
        }
        native = *r;
    }
    // Drops any older error, so the text read after a failure belongs to this dlopen.
    dlerror();
    void* h = ::dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = dlerror();
        g_lastError = e ? e : "dlopen failed";
        return fail(kModNotFound);
    }
    Library lib;
    lib.handle_ = h;
    return lib;
}

Library::Library(Library&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }

Library& Library::operator=(Library&& o) noexcept
{
    if (this != &o) {
        if (handle_)
            ::dlclose(handle_);
        // The source must lose its handle, or both objects would close it.
        handle_ = o.handle_;
        o.handle_ = nullptr;
    }
    return *this;
}

Library::~Library()
{
    if (handle_)
        ::dlclose(handle_);
}

Result<void*> Library::symbol(std::string_view name) const
{
    if (!handle_)
        return fail(kProcNotFound);
    std::string n(name);
    dlerror();
    void* p = ::dlsym(handle_, n.c_str());
    // A symbol whose address is null counts as not found too.
    if (!p || dlerror())
        return fail(kProcNotFound);
    return p;
}

std::string Library::lastError() { return g_lastError; }

}  // namespace plat
