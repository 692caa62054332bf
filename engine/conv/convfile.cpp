/*
 * Reads files through one block buffer and writes them through an atomic writer. The read methods
 * draw on the same block, which fill() replaces once pos_ reaches len_; end of file and read
 * errors are remembered until the next open(). In text mode get() folds CR LF into LF, and write()
 * turns each LF back into CR LF. Output must be created, written and then committed, since
 * commit() drops the writer and later writes return false.
 */
#include "conv/convfile.h"

#include "plat/atomic.h"
#include "plat/fs.h"

namespace engine {

namespace {
constexpr std::size_t kReadBlock = 65536;
}

InFile::~InFile() { close(); }

bool InFile::open(std::string_view path, Mode mode)
{
    close();
    auto fd = plat::openRead(path);
    if (!fd)
        return false;
    fd_ = std::move(*fd);
    mode_ = mode;
    error_ = eof_ = false;
    pos_ = len_ = 0;
    if (!buf_)
        buf_ = std::make_unique<char[]>(kReadBlock);
    return true;
}

void InFile::close() { fd_.reset(); }

bool InFile::fill()
{
    if (!fd_ || eof_ || error_)
        return false;
    long n = fd_.read(buf_.get(), kReadBlock);
    if (n > 0) {
        pos_ = 0;
        len_ = static_cast<std::size_t>(n);
        return true;
    }
    if (n == 0)
        eof_ = true;
    else
        error_ = true;
    return false;
}

inline int InFile::rawGet()
{
    if (pos_ >= len_ && !fill())
        return -1;
    return static_cast<unsigned char>(buf_[pos_++]);
}

int InFile::get()
{
    int c = rawGet();
    if (c == '\r' && mode_ == Mode::Text) {
        // The CR may be the last byte of the block, so the next block is fetched before looking
        // for its LF. The CR is already in `c`, so overwriting the buffer loses nothing; at the
        // end of the file it is returned as it is.
        if (pos_ >= len_)
            fill();
        if (pos_ < len_ && buf_[pos_] == '\n') {
            ++pos_;
            return '\n';
        }
    }
    return c;
}

std::size_t InFile::readLine(char* dest, std::size_t max)
{
    std::size_t n = 0;
    while (n < max) {
        // Fast path: copy straight out of the block while no CR or LF shows up.
        if (pos_ < len_) {
            char c = buf_[pos_];
            if (c != '\r' && c != '\n') {
                dest[n++] = c;
                ++pos_;
                continue;
            }
        }
        // Reached at a CR, an LF or a used-up block. get() refills and folds the line end, so a CR
        // without an LF is stored as data.
        int c = get();
        if (c < 0)
            break;
        dest[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    return n;
}

std::size_t InFile::readUntilLf(char* dest, std::size_t max, bool* sawLf)
{
    *sawLf = false;
    std::size_t n = 0;
    while (n < max) {
        int c = get();
        if (c < 0)
            break;
        if (c == '\n') {
            *sawLf = true;
            break;
        }
        dest[n++] = static_cast<char>(c);
    }
    return n;
}

OutFile::OutFile() = default;

OutFile::~OutFile() = default;

bool OutFile::create(std::string_view path)
{
    auto w = plat::AtomicFileWriter::create(path);
    if (!w)
        return false;
    writer_ = std::make_unique<plat::AtomicFileWriter>(std::move(*w));
    return true;
}

bool OutFile::write(const char* data, std::size_t n)
{
    if (!writer_)
        return false;
    staging_.clear();
    // Leaves room for about one LF in eight bytes; with more of them the string just grows.
    staging_.reserve(n + n / 8 + 16);
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (data[i] == '\n') {
            staging_.append(data + start, i - start);
            staging_.append("\r\n", 2);
            start = i + 1;
        }
    }
    staging_.append(data + start, n - start);
    return static_cast<bool>(writer_->write(staging_));
}

bool OutFile::commit()
{
    if (!writer_)
        return false;
    bool ok = static_cast<bool>(writer_->commit());
    // Dropped even when the commit failed, so a second commit() returns false.
    writer_.reset();
    return ok;
}

}  // namespace engine
