/*
 * Reads typed values from INI files and fills a MachineInfo from them. The number readers go
 * through iniText, so a missing key and an out-of-range number both come back as nullopt.
 * readMachineInfoFile then either stops, for a size, or uses a default, for an optional value.
 */
#include "logo/machineinfo.h"

#include <cmath>
#include <limits>

#include "plat/ini.h"
#include "kv/vb.h"

namespace logo {

std::optional<std::string> iniText(std::string_view file, std::string_view section, std::string_view key,
                                   std::uint32_t bufSize)
{
    // NULL is passed as the default, so a missing key comes back as a text that the next test
    // recognises.
    std::string v = plat::profileString(section, key, "NULL", bufSize, file);
    if (plat::ini::absent(v))
        return std::nullopt;
    return v;
}

std::optional<std::int16_t> iniInt16(std::string_view file, std::string_view section, std::string_view key,
                                     std::uint32_t bufSize)
{
    auto t = iniText(file, section, key, bufSize);
    if (!t)
        return std::nullopt;
    auto n = vb::cint(vb::val(*t));
    if (!n)
        return std::nullopt;
    return *n;
}

std::optional<std::int32_t> iniInt32(std::string_view file, std::string_view section, std::string_view key,
                                     std::uint32_t bufSize)
{
    auto t = iniText(file, section, key, bufSize);
    if (!t)
        return std::nullopt;
    auto n = vb::clng(vb::val(*t));
    if (!n)
        return std::nullopt;
    return *n;
}

std::optional<float> iniFloat(std::string_view file, std::string_view section, std::string_view key,
                              std::uint32_t bufSize)
{
    auto t = iniText(file, section, key, bufSize);
    if (!t)
        return std::nullopt;
    double d = vb::val(*t);
    // Checked before the cast, because converting a double beyond the float range is undefined.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(d);
}

std::int64_t rowBytes(std::int64_t totalWidth)
{
    // Width 100 gives 12.5, rounded to 12 and already a multiple of 4. Width 108 gives 13.5,
    // rounded to 14 and raised to 16.
    auto w = static_cast<std::int64_t>(vb::roundHalfEven(static_cast<double>(totalWidth) / 8.0));
    if (w % 4 != 0)
        w += 4 - ((w % 4) + 4) % 4;
    // The double remainder maps negative values to 0 to 3 as well, so they too are raised: -3
    // becomes 0.
    return w;
}

// No limit is applied here; the result can be zero or negative, so test it with dataSizeUsable
// before using it as a length.
std::int64_t DataSize(std::int64_t totalWidth, std::int64_t totalHeight) { return rowBytes(totalWidth) * totalHeight; }

bool readMachineInfoFile(MachineInfo& info, std::string_view path)
{
    info.MachineInfoPath = std::string(path);
    // The presence of the key decides, not its value.
    info.InfoRecordPresent = iniText(path, "MACHINE INFO", "INFODATA", kIniBufLong).has_value();
    auto tw = iniInt32(path, "IMAGE LOGO", "TOTALWIDTH", kIniBufLong);
    if (!tw)
        return false;
    info.TotalWidth = *tw;
    auto th = iniInt32(path, "IMAGE LOGO", "TOTALHEIGHT", kIniBufLong);
    if (!th)
        return false;
    info.TotalHeight = *th;
    // Set as soon as both totals are known, so it is already the new machine's value if DATAWIDTH
    // or DATAHEIGHT then stops the reading.
    info.DataSize = DataSize(info.TotalWidth, info.TotalHeight);
    auto dw = iniInt16(path, "IMAGE LOGO", "DATAWIDTH", kIniBufLong);
    if (!dw)
        return false;
    info.DataWidth = *dw;
    auto dh = iniInt16(path, "IMAGE LOGO", "DATAHEIGHT", kIniBufLong);
    if (!dh)
        return false;
    info.DataHeight = *dh;
    // From here on nothing can fail: an absent or out-of-range value becomes 0 here and 30 for the
    // limit.
    info.LeftDummyLen = iniInt16(path, "IMAGE LOGO", "LEFTDMYLEN", kIniBufLong).value_or(0);
    info.DutyLimit = iniFloat(path, "PerLimit", "Limit", kIniBufLong).value_or(30.0f);
    return true;
}

bool ReadMachineInfo(MachineInfo& info, std::string_view programDir, std::string_view fileName)
{
    std::string path(programDir);
    path += fileName;
    return readMachineInfoFile(info, path);
}

std::string GetMachineInfoFilePath(std::string_view glyphexIni, int n)
{
    auto v = iniText(glyphexIni, "SECTION", "MachineInfo" + std::to_string(n));
    return v ? *v : std::string("B990P.ini");
}

}  // namespace logo
