// The converter's file access: Windows-style names resolved by the platform
// (case-insensitive), "rt" reads that drop the CR of a CR LF pair, "rb" reads
// that keep every byte, and outputs that write every LF as CR LF.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "plat/fd.h"

namespace plat {
class AtomicFileWriter;
}

namespace engine {

class InFile {
public:
    enum class Mode { Text, Binary };
    InFile() = default;
    ~InFile();
    InFile(const InFile&) = delete;
    InFile& operator=(const InFile&) = delete;

    bool open(std::string_view path, Mode mode);
    void close();
    bool isOpen() const { return fd_.valid(); }
    bool error() const { return error_; }

    // Next character, or -1 at the end of the file or on a read error.
    int get();
    // Like fgets: at most `max` characters, up to and including an LF.
    std::size_t readLine(char* dest, std::size_t max);
    // Characters up to an LF (consumed, not stored), at most `max` of them;
    // `sawLf` tells whether the LF was found.
    std::size_t readUntilLf(char* dest, std::size_t max, bool* sawLf);

private:
    int rawGet();
    bool fill();

    plat::Fd fd_;
    Mode mode_ = Mode::Text;
    bool error_ = false, eof_ = false;
    std::size_t pos_ = 0, len_ = 0;
    std::unique_ptr<char[]> buf_;
};

class OutFile {
public:
    OutFile();
    ~OutFile();  // an uncommitted file is left out
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    // Creates (or empties) the file; written through a temporary renamed into place.
    bool create(std::string_view path);
    bool write(const char* data, std::size_t n);  // LF -> CR LF
    bool commit();
    bool isOpen() const { return writer_ != nullptr; }

private:
    std::unique_ptr<plat::AtomicFileWriter> writer_;
    std::string staging_;
};

}  // namespace engine
