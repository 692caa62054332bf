// MELTRIN.INI as the windows read it: values with defaults into fixed
// buffers, a present-but-empty value counts as missing (message 101), a
// failed write is message 106. Numbers go through CInt: a value that is not
// a number is a run-time error (message 0).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/dial_env.h"
#include "program/messenger.h"

namespace comm {

// The profile API on MELTRIN.INI (plat/ini.h rules).
using MeltrinProfile = IniProfile;

class MeltrinIni {
public:
    MeltrinIni(Profile& p, Messenger& m) : p_(p), m_(m) {}

    std::string read(std::string_view section, std::string_view key, std::string_view def, std::uint32_t size = 128,
                     bool* got = nullptr)
    {
        return p_.read(section, key, def, size, got);
    }
    // Empty -> message 101 with `title`, nullopt.
    std::optional<std::string> required(std::string_view section, std::string_view key, std::string_view def,
                                        std::string_view title, std::uint32_t size = 128);
    // Required and a 16-bit number; not a number -> message 0 ("Type mismatch").
    std::optional<int> requiredInt(std::string_view section, std::string_view key, std::string_view def,
                                   std::string_view title, std::uint32_t size = 128);
    // Failure -> message 106 with `title`.
    bool write(std::string_view section, std::string_view key, std::string_view value, std::string_view title);
    // Written left-justified in a blank-filled field of `width` characters.
    bool writePadded(std::string_view section, std::string_view key, std::string_view value, std::size_t width,
                     std::string_view title);

    Profile& profile() { return p_; }
    Messenger& messenger() { return m_; }

private:
    Profile& p_;
    Messenger& m_;
};

// CInt of a settings value; nullopt when it is not a number or overflows.
std::optional<int> cintOf(std::string_view s);

}  // namespace comm
