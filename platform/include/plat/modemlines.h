// Modem lines (CTS, DSR, DCD in; DTR, RTS out) of a serial port. Real ports
// use the ioctls; ptys and tests use fixed lines or a small shared file that
// a peer (the register simulator) writes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "plat/error.h"
#include "plat/fd.h"

namespace plat {

// Bits of modemStatus(), as the Windows comm API reports them.
constexpr std::uint32_t kMsCtsOn = 0x10;
constexpr std::uint32_t kMsDsrOn = 0x20;
constexpr std::uint32_t kMsRlsdOn = 0x80;  // DCD

enum class ModemLinesKind { Ioctl, Fixed, File };

struct ModemLinesConfig {
    ModemLinesKind kind = ModemLinesKind::Ioctl;
    std::string path;  // native path of the lines file (File only)
};

// Parses a [ModemLines] value: "ioctl" (also empty), "fixed", "file:<path>".
// Anything else reads as ioctl.
ModemLinesConfig parseModemLines(std::string_view value);
// platform.ini [ModemLines] COM<n>; ioctl when [Serial] COM<n> is not set
// (the port stands for a device found on the machine).
ModemLinesConfig modemLinesFor(int n);

// The lines file: exactly "DSR=1 CTS=1 DCD=0 DTR=0 RTS=0\n" (30 bytes), shared
// by mapping. The peer owns the digits at offsets 4, 10, 16 (DSR, CTS, DCD);
// the port owns 22, 28 (DTR, RTS). Any other shape reads as all lines off.
class LinesFile {
public:
    static constexpr std::size_t kSize = 30;
    static constexpr std::size_t kDsrAt = 4, kCtsAt = 10, kDcdAt = 16, kDtrAt = 22, kRtsAt = 28;

    // Creates (or replaces, by renaming a new file into place: a process that
    // has the old one mapped keeps it whole) the file with the given peer
    // lines, DTR and RTS 0.
    static Result<LinesFile> create(const std::string& path, bool dsr, bool cts, bool dcd);
    // Maps an existing file. A file of another shape still opens (lines read off).
    static Result<LinesFile> open(const std::string& path);

    LinesFile() = default;

    bool valid() const;                 // mapped and of the right shape
    bool get(std::size_t at) const;     // digit at the offset is '1' (false when invalid)
    void set(std::size_t at, bool on);  // no-op when invalid
    const std::string& path() const { return path_; }

private:
    std::string path_;
    Mapping map_;
};

// What a port uses for its lines.
class ModemLines {
public:
    virtual ~ModemLines() = default;
    // CTS/DSR/RLSD bits. halfDuplex matters only to fixed lines (DCD off).
    virtual std::uint32_t status(int fd, bool halfDuplex) = 0;
    virtual void setDtr(int fd, bool on) = 0;
    virtual void setRts(int fd, bool on) = 0;

    static std::unique_ptr<ModemLines> make(const ModemLinesConfig& cfg);
};

}  // namespace plat
