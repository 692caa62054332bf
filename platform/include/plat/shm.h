// Named shared memory in the per-user IPC namespace: the stand-in for
// file mappings backed by the paging file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "plat/error.h"
#include "plat/fd.h"

namespace plat {

// The namespace: $KAVORA_IPC_NAMESPACE when it matches [A-Za-z0-9._-]{1,64}
// (and is not "." or ".."), else "default".
std::string ipcNamespace();

// Native folder ipc/<ns>/ under userRuntimeDir() with its obj/, wnd/ and
// win/ sub-folders, created 0700 and checked (folder, not a symlink, ours,
// 0700). A failed check is an error and a line on stderr.
Result<std::string> ipcFolder();

// Object names are plain file names: [A-Za-z0-9._-], 1 to 100 characters.
bool validObjectName(std::string_view name);

class NamedMapping {
public:
    // Returns the existing object when the name exists; a new one is
    // zero-filled and gets `size` bytes for its life.
    static Result<NamedMapping> createOrOpen(std::string_view name, std::size_t size);
    // Fails (2) when the name does not exist.
    static Result<NamedMapping> open(std::string_view name);
    // Removes the name; open handles and views stay valid.
    static Result<void> unlink(std::string_view name);

    NamedMapping() = default;

    bool valid() const { return map_.valid(); }
    std::uint8_t* data() const { return static_cast<std::uint8_t*>(map_.get()); }
    std::size_t size() const { return map_.size(); }
    int fd() const { return fd_.get(); }  // >= 3, close-on-exec
    // Writes through the shared view are visible at once; kept as the place
    // where a flush would go.
    void flush() {}
    void close();

private:
    // Maps the whole of a freshly opened object file, closing it on failure;
    // `emptyError` when the file has no size.
    static Result<NamedMapping> adopt(Result<int> opened, Code emptyError);

    Fd fd_;
    Mapping map_;
};

namespace ipc_detail {
// obj/<name>, fd moved to >= 3, close-on-exec. createObject returns the
// existing object, or makes a new one of `size` bytes (0600), runs `init` on
// it and only then makes the name visible.
Result<int> openObject(std::string_view name);
Result<int> createObject(std::string_view name, std::size_t size, const std::function<bool(int fd)>& init);
Result<void> unlinkObject(std::string_view name);
int moveAboveStdio(int fd);
}  // namespace ipc_detail

}  // namespace plat
