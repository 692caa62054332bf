// A file the register sends, written in one go at the end through a temporary
// copy: a failed or cut-off transfer leaves the old file as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "plat/atomic.h"

namespace engine {

class ReceivedFile {
public:
    bool create(const std::string& path)
    {
        auto w = plat::AtomicFileWriter::create(path);
        if (!w)
            return false;
        writer_.emplace(std::move(*w));
        return true;
    }
    bool write(std::string_view bytes) { return writer_ && bool(writer_->write(bytes)); }
    bool commit()
    {
        if (!writer_)
            return false;
        bool ok = bool(writer_->commit());
        writer_.reset();
        return ok;
    }

private:
    std::optional<plat::AtomicFileWriter> writer_;
};

}  // namespace engine
