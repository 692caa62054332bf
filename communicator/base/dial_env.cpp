/*
 * Implements the small services behind the dialogs: settings access on one INI file, the check for
 * required values, a monotonic clock, and text and number helpers. MeltrinRequired sits on top of
 * Profile::read() and turns its "nothing read" flag into a message. The number and text helpers
 * keep no state.
 */
#include "base/dial_env.h"

#include <charconv>
#include <chrono>
#include <utility>
#include <vector>

#include "plat/ini.h"

namespace comm {

std::string IniProfile::read(std::string_view section, std::string_view key, std::string_view def, std::uint32_t size,
                             bool* got)
{
    // At least one byte, for the terminator. A buffer of 4 returns at most 3 characters, so
    // "MELTRIN" would come back as "MEL".
    std::vector<char> buf(size ? size : 1, '\0');
    // A string_view need not end in NUL, which the C-style call requires.
    const std::string s(section), k(key), d(def);
    const std::uint32_t n = plat::GetPrivateProfileString(s.c_str(), k.c_str(), d.c_str(), buf.data(),
                                                          static_cast<std::uint32_t>(buf.size()), path_.c_str());
    // Decided before the cut at NUL below.
    if (got)
        *got = n > 0;
    std::string out(buf.data(), n);
    const auto nul = out.find('\0');
    if (nul != std::string::npos)
        out.resize(nul);
    return out;
}

bool IniProfile::write(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string s(section), k(key), v(value);
    return plat::WritePrivateProfileString(s.c_str(), k.c_str(), v.c_str(), path_.c_str());
}

bool IniProfile::writeAll(std::string_view section, const std::vector<std::pair<std::string, std::string>>& values)
{
    // One update call covers the whole list, rather than one file write for each key.
    return plat::ini::update(path_, [&](plat::ini::Updater& u) {
        for (const auto& [key, value] : values)
            u.set(section, key, value);
    });
}

bool MeltrinRequired::operator()(std::string_view section, std::string_view key, std::string_view def,
                                 std::string& into)
{
    bool got = false;
    std::string v = ini_.read(section, key, def, size_, &got);
    if (!got) {
        msg_.show(101, title_);
        return false;
    }
    // Reached only after a successful read, so a failure leaves the target alone.
    into = std::move(v);
    return true;
}

namespace {
struct SteadyClock : Clock {
    std::int64_t nowMs() override
    {
        using namespace std::chrono;
        // The starting point is arbitrary; only differences between two readings mean something.
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};
}  // namespace

Clock& steadyClock()
{
    static SteadyClock c;
    return c;
}

// Longer numbers pass unchanged: 123 stays "123".
std::string twoDigits(int n)
{
    std::string s = std::to_string(n);
    return s.size() < 2 ? "0" + s : s;
}

// With "abc", width 5 gives two trailing blanks and width 2 gives "ab".
std::string padRight(std::string_view s, std::size_t width)
{
    std::string out(s.substr(0, width));
    out.resize(width, ' ');
    return out;
}

bool parseInt(std::string_view s, std::int64_t lo, std::int64_t hi, std::int64_t& out)
{
    const std::string t = trimBlanks(s);
    if (t.empty())
        return false;
    std::size_t i = 0;
    // from_chars does not accept a leading plus.
    if (t[0] == '+')
        i = 1;
    std::int64_t v = 0;
    const char* b = t.data() + i;
    const char* e = t.data() + t.size();
    auto [p, ec] = std::from_chars(b, e, v);
    // Rejects overflow, leftovers as in "12a" and values outside the range; out is written only on
    // success.
    if (ec != std::errc() || p != e || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

bool hasControlChar(std::string_view s)
{
    // Unsigned, so that ANSI bytes from 128 up do not turn negative and count as below 32.
    for (unsigned char c : s)
        if (c < 32 || c == 127)
            return true;
    return false;
}

}  // namespace comm

namespace comm {
std::string vbErrorText(vb::Error e)
{
    switch (e) {
    case vb::Error::TypeMismatch: return "Type mismatch";
    case vb::Error::Overflow: return "Overflow";
    case vb::Error::InvalidCall: return "Invalid procedure call or argument";
    }
    // Covers error values without a case above.
    return "Application-defined or object-defined error";
}
}  // namespace comm
