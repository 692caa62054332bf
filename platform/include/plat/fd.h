// Holders of an open file descriptor and of a memory mapping: closed (or
// unmapped) when the holder goes, moved, never copied. Every class of the
// platform that keeps a descriptor or a mapping holds one of these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace plat {

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) noexcept : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const noexcept { return fd_; }
    bool valid() const noexcept { return fd_ >= 0; }
    explicit operator bool() const noexcept { return valid(); }
    int release() noexcept { return std::exchange(fd_, -1); }
    // Closes the descriptor held, then holds `fd`.
    void reset(int fd = -1) noexcept;

    // Up to n bytes (an interrupted read is retried): the count, 0 at the
    // end of the file, -1 on an error (errno kept).
    long read(void* buf, std::size_t n) const;
    // The size of a regular file; nothing for anything else or on an error.
    std::optional<std::uint64_t> regularFileSize() const;

private:
    int fd_ = -1;
};

class Mapping {
public:
    Mapping() = default;
    Mapping(void* addr, std::size_t size) noexcept : addr_(addr), size_(size) {}
    ~Mapping() { reset(); }
    Mapping(Mapping&& other) noexcept : addr_(std::exchange(other.addr_, nullptr)), size_(std::exchange(other.size_, 0))
    {
    }
    Mapping& operator=(Mapping&& other) noexcept
    {
        if (this != &other) {
            reset();
            addr_ = std::exchange(other.addr_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    void* get() const noexcept { return addr_; }
    std::size_t size() const noexcept { return size_; }
    bool valid() const noexcept { return addr_ != nullptr; }
    void reset() noexcept;  // unmaps

private:
    void* addr_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace plat
