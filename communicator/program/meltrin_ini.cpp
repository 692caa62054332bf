#include "program/meltrin_ini.h"

#include <vector>

#include "kv/vb.h"
#include "plat/ini.h"

namespace comm {

std::string MeltrinProfile::read(std::string_view section, std::string_view key, std::string_view def,
                                 std::uint32_t size, bool* got)
{
    std::vector<char> buf(size ? size : 1, '\0');
    const std::string s(section), k(key), d(def);
    const std::uint32_t n = plat::GetPrivateProfileString(s.c_str(), k.c_str(), d.c_str(), buf.data(),
                                                          static_cast<std::uint32_t>(buf.size()), path_.c_str());
    if (got)
        *got = n > 0;
    std::string out(buf.data(), n);
    auto nul = out.find('\0');
    if (nul != std::string::npos)
        out.resize(nul);
    return out;
}

bool MeltrinProfile::write(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string s(section), k(key), v(value);
    return plat::WritePrivateProfileString(s.c_str(), k.c_str(), v.c_str(), path_.c_str());
}

std::optional<int> cintOf(std::string_view s)
{
    auto r = vb::cint(s);
    if (!r)
        return std::nullopt;
    return int(*r);
}

std::optional<std::string> MeltrinIni::required(std::string_view section, std::string_view key, std::string_view def,
                                                std::string_view title, std::uint32_t size)
{
    std::string v = p_.read(section, key, def, size);
    if (v.empty()) {
        m_.show(101, title);
        return std::nullopt;
    }
    return v;
}

std::optional<int> MeltrinIni::requiredInt(std::string_view section, std::string_view key, std::string_view def,
                                           std::string_view title, std::uint32_t size)
{
    auto v = required(section, key, def, title, size);
    if (!v)
        return std::nullopt;
    auto n = cintOf(*v);
    if (!n) {
        m_.runtimeError("Type mismatch", title);
        return std::nullopt;
    }
    return n;
}

bool MeltrinIni::write(std::string_view section, std::string_view key, std::string_view value, std::string_view title)
{
    if (p_.write(section, key, value))
        return true;
    m_.show(106, title);
    return false;
}

bool MeltrinIni::writePadded(std::string_view section, std::string_view key, std::string_view value, std::size_t width,
                             std::string_view title)
{
    std::string v(value.substr(0, width));
    v.resize(width, ' ');
    return write(section, key, v, title);
}

}  // namespace comm
