/*
 * Reads and writes ini values on top of the platform's profile calls, with a sentinel default that
 * tells an absent key from a stored one. Plain lookups turn that sentinel into an empty optional.
 * Lookups over several files walk an ordered list, built from a definition set or given by the
 * caller, and stop at the first file that has the key.
 */
#include "kavora/runtime.h"

#include <string>

#include "plat/ini.h"

namespace kavora {

// The test looks at the first four characters only, so "NULL" and "NULLABLE" both count as
// missing, and so does a key stored with no value.
bool isMissing(std::string_view value) { return value.empty() || value.substr(0, 4) == "NULL"; }

std::string readIni(std::string_view file, std::string_view section, std::string_view key, std::uint32_t size)
{
    return plat::profileString(section, key, "NULL", size, file);
}

std::optional<std::string> iniValue(std::string_view file, std::string_view section, std::string_view key,
                                    std::uint32_t size)
{
    std::string v = readIni(file, section, key, size);
    if (isMissing(v))
        return std::nullopt;
    return v;
}

bool SwapIniValue(std::string_view file, std::string_view section, std::string_view key, std::string_view value)
{
    return plat::WritePrivateProfileString(std::string(section).c_str(), std::string(key).c_str(),
                                           std::string(value).c_str(), std::string(file).c_str());
}

bool SwapIniValues(std::string_view file, std::string_view section,
                   const std::vector<std::pair<std::string, std::string>>& values)
{
    // The whole list is set inside one update of the file, in the order given.
    return plat::ini::update(file, [&](plat::ini::Updater& u) {
        for (const auto& [key, value] : values)
            u.set(section, key, value);
    });
}

std::vector<std::string> definitionFiles(DefSet set)
{
    const std::string& dir = globals().IniDir;
    // The folder is joined without a separator, so IniDir must already end in one. With firstPlain
    // the unnumbered file is searched before 1 to 3.
    auto four = [&](const char* stem, bool firstPlain) {
        std::vector<std::string> out;
        if (firstPlain)
            out.push_back(dir + stem + ".ini");
        for (int n = 1; n <= 3; ++n)
            out.push_back(dir + stem + std::to_string(n) + ".ini");
        return out;
    };
    switch (set) {
    case DefSet::Ctrldata: return four("Ctrldata", true);
    case DefSet::BitTbl: return four("BitTbl", true);
    case DefSet::DispPgm: return four("DispPgm", false);
    case DefSet::DispSrv: return four("DispSrv", false);
    case DefSet::PgmText: return four("PGM_Text", true);
    }
    return {};
}

std::optional<NumberedHit> findNumbered(const std::vector<std::string>& files, std::string_view section,
                                        std::string_view key, std::uint32_t size)
{
    // The index in the hit is the position in the list, not the number in the file name: index 0
    // is Ctrldata.ini for Ctrldata but DispPgm1.ini for DispPgm.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (auto v = iniValue(files[i], section, key, size))
            return NumberedHit{std::move(*v), i, files[i]};
    }
    return std::nullopt;
}

std::optional<NumberedHit> findNumbered(DefSet set, std::string_view section, std::string_view key, std::uint32_t size)
{
    return findNumbered(definitionFiles(set), section, key, size);
}

}  // namespace kavora
