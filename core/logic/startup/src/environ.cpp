#include <string>

#include "kavora/runtime.h"
#include "kavora/startup.h"
#include "msgbox/msgbox.h"
#include "plat/ini.h"
#include "plat/path.h"

namespace kavora {

namespace {

// The program folder without its closing "\" ("C:\" gives "C:"), so that the
// keys written below never carry a doubled separator.
std::string folderNoSlash()
{
    std::string dir = globals().ProgramDir;
    if (!dir.empty() && dir.back() == '\\')
        dir.pop_back();
    return dir;
}

std::string readBackFolder(const std::string& file, std::string_view key, const std::string& def)
{
    auto v = iniValue(file, "SYSTEM INFO", key, kIniBufLong);
    if (!v)
        return def;
    return plat::appendSlash(*v);
}

}  // namespace

void ChangeToProgramFolder()
{
    const std::string& dir = globals().ProgramDir;
    if (dir.size() >= 2 && dir[1] == ':')
        (void)plat::changeDrive(dir[0]);
    (void)plat::setCurrentDirectory(dir);
}

void EnvironCheck(std::string_view programFolder)
{
    AppState& s = appState();
    s.TemplateToggle = s.Template1Loaded = s.Template2Loaded = s.TaxFormLoaded = 0;

    Globals& g = globals();
    g.ProgramDir = plat::appendSlash(programFolder);
    ChangeToProgramFolder();

    // Decipher the definition files; only the switch is written, data_id
    // keeps what the file holds. The result is not used.
    (void)RequestCipher("/r");

    if (auto id = iniValue(g.ProgramDir + "kavora.ini", "SYSTEM INFO", "MACHINE_ID", kIniBufLong)) {
        g.MachineName = *id;
    } else {
        g.MachineName.clear();
        ui::msgBox("Nothing KAVORA.ini", ui::vbOKOnly, "Environ Check");
    }

    g.IniDir = g.ProgramDir;
    const std::string base = folderNoSlash();
    SwapIniValue(g.IniDir + "Meltsys.ini", "MELTRIN", "dirname", base + "\\Communicator");
    const std::string kavrsys = g.ProgramDir + "Kavrsys.ini";
    SwapIniValue(kavrsys, "SYSTEM INFO", "INIDIR", base + "\\");
    SwapIniValue(kavrsys, "SYSTEM INFO", "VCDIR", base + "\\KAVORA01");
    SwapIniValue(kavrsys, "SYSTEM INFO", "WORKDIR", base + "\\DATA");
    SwapIniValue(kavrsys, "SYSTEM INFO", "MTWORKDIR", base + "\\TEMP");

    const std::string readBack = g.ProgramDir + "KAVRSYS.INI";
    g.IniDir = readBackFolder(readBack, "INIDIR", g.ProgramDir);
    g.FileInfoIniPath = g.IniDir + "KAVORA.INI";
    g.VcDir = readBackFolder(readBack, "VCDIR", g.ProgramDir);
    g.WorkDir = readBackFolder(readBack, "WORKDIR", g.ProgramDir);
    g.CommWorkDir = readBackFolder(readBack, "MTWORKDIR", g.ProgramDir);

    auto allRam = iniValue(g.IniDir + "Meltsys.ini", "ALLRAM", "filename1", kIniBufLong);
    g.AllRamFileName = allRam ? *allRam : "all";

    g.PcDataExt = ".lnk";
    g.ItemSuffix = " Item";
    deriveFolderPaths();

    g.CurrencyDivisor = 1;
    g.CurrencyDigits = 1;
    // Through the system's profile call, which answers like a US system when
    // WIN.INI lacks the key.
    std::string digits(kIniBufLong, '\0');
    digits.resize(plat::GetProfileString("intl", "iCurrDigits", "NULL", digits.data(), kIniBufLong));
    if (!isMissing(digits)) {
        std::int32_t d = intValue(digits);
        // The divisor is a 16-bit number on the register side: 10^4 is the
        // most it can hold.
        if (d > 4 || d < 0) {
            logLine("iCurrDigits " + std::to_string(d) + " out of range; using " + (d > 4 ? "4" : "0"));
            d = d > 4 ? 4 : 0;
        }
        g.CurrencyDigits = d;
        for (std::int32_t k = 1; k <= d; ++k)
            g.CurrencyDivisor *= 10;
    }
    g.DecimalPoint = ".";
    s.transfer.NewDataMode = false;
    DeleteTempFiles();
}

}  // namespace kavora
