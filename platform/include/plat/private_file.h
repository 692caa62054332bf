// A file only this user may read, created afresh: whatever stood at the
// path (a planted file or link) is removed first and never written through.
#pragma once

#include <string>
#include <string_view>

#include "plat/error.h"

namespace plat {

// Unlinks the path, then creates it O_EXCL|O_NOFOLLOW with mode 0600 and
// writes the bytes. Windows-form or native absolute path.
Result<void> writePrivateFile(std::string_view path, std::string_view bytes);

// A folder only this user may enter (0700), made afresh inside the per-user
// runtime folder as "<prefix>.<pid>" and removed with all it holds when the
// holder ends. Folders of the same prefix whose process is gone (killed
// before it could remove its own) are removed when a new one is made.
class PrivateTempFolder {
public:
    static Result<PrivateTempFolder> create(std::string_view prefix);
    PrivateTempFolder(PrivateTempFolder&&) noexcept;
    PrivateTempFolder& operator=(PrivateTempFolder&&) = delete;
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;
    ~PrivateTempFolder();

    const std::string& native() const { return native_; }
    std::string windows() const;  // with its final "\"

private:
    PrivateTempFolder() = default;
    std::string native_;
};

}  // namespace plat
