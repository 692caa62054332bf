/*
 * Stacks its checks so that a failing read reports one message: requiredInt calls required first
 * and converts only a value that is there, and nullopt tells the caller that the user has already
 * been told. Writing works alike, with writePadded shaping the value and leaving the report to
 * write.
 */
#include "program/meltrin_ini.h"

#include "kv/vb.h"

namespace comm {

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
    // The cut handles values longer than the field, the resize shorter ones: with width 4, "12"
    // becomes "12  " and "123456" becomes "1234".
    std::string v(value.substr(0, width));
    v.resize(width, ' ');
    return write(section, key, v, title);
}

}  // namespace comm
