// What the dialogs of the modem road, the settings windows and the wizard
// need from the rest of the program, as small interfaces: the settings file,
// the message routine, the modem exports, a blocking pause and a monotonic
// clock. The program binds them to the real services; tests bind fakes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kv/text.h"

namespace comm {

// MELTRIN.INI with the profile API's rules.
struct Profile {
    virtual ~Profile() = default;
    // The value as a read into a `size`-byte buffer returns it, cut at its
    // first NUL; `got` is false when the read returned no character (a key
    // present with an empty value, or a missing key with an empty default).
    virtual std::string read(std::string_view section, std::string_view key, std::string_view def, std::uint32_t size,
                             bool* got = nullptr) = 0;
    virtual bool write(std::string_view section, std::string_view key, std::string_view value) = 0;
    // Several keys of one section as one commit: afterwards the file holds
    // all of them or none (a settings window's OK never leaves half its values).
    virtual bool writeAll(std::string_view section, const std::vector<std::pair<std::string, std::string>>& values) = 0;
};

// The profile API on one file (Windows form path).
class IniProfile : public Profile {
public:
    explicit IniProfile(std::string path) : path_(std::move(path)) {}
    std::string read(std::string_view section, std::string_view key, std::string_view def, std::uint32_t size,
                     bool* got = nullptr) override;
    bool write(std::string_view section, std::string_view key, std::string_view value) override;
    bool writeAll(std::string_view section, const std::vector<std::pair<std::string, std::string>>& values) override;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The program's one reporting routine: message `number` of the catalogue
// (0 = the extra text alone) with `title` as the box title.
struct Messages {
    virtual ~Messages() = default;
    virtual void show(int number, std::string_view title, std::string_view extra = {}) = 0;
};

// The MELTRIN.INI values a window cannot do without, read for that window
// into buffers of `size` bytes: a read that returns no character is message
// 101 with the window's title, read at that moment (the title is often the
// first such value), and the target keeps what it held.
class MeltrinRequired {
public:
    MeltrinRequired(Profile& ini, Messages& msg, const std::string& title, std::uint32_t size)
        : ini_(ini), msg_(msg), title_(title), size_(size)
    {
    }
    bool operator()(std::string_view section, std::string_view key, std::string_view def, std::string& into);

private:
    Profile& ini_;
    Messages& msg_;
    const std::string& title_;
    std::uint32_t size_;
};

// The modem exports of the link library.
struct ModemLink {
    virtual ~ModemLink() = default;
    virtual std::int32_t OpenComm(const std::string& cmdFilePath) = 0;
    virtual std::int32_t SendModem(const std::string& text) = 0;
    virtual std::int32_t ChkConnect() = 0;
    virtual std::int32_t CloseComm() = 0;
    virtual std::int32_t SetHcomShm() = 0;
    virtual std::int32_t SetMMPidShm(std::int32_t pid) = 0;
};

// A blocking pause (the program keeps painting but holds user input back).
struct Sleeper {
    virtual ~Sleeper() = default;
    virtual void sleep(int ms) = 0;
};

// Milliseconds of a monotonic clock.
struct Clock {
    virtual ~Clock() = default;
    virtual std::int64_t nowMs() = 0;
};
Clock& steadyClock();

// Helpers shared by the windows.
std::string twoDigits(int n);                                 // 3 -> "03"
std::string padRight(std::string_view s, std::size_t width);  // cut or blank-fill to width
using kv::trimBlanks;                                         // leading and trailing blanks
// A whole decimal number (surrounding blanks allowed) in [lo, hi]; false otherwise.
bool parseInt(std::string_view s, std::int64_t lo, std::int64_t hi, std::int64_t& out);
bool hasControlChar(std::string_view s);  // < 32 or 127

}  // namespace comm

#include "kv/vb.h"

namespace comm {
// The runtime's text of a conversion error ("Type mismatch", "Overflow").
std::string vbErrorText(vb::Error e);
}  // namespace comm
