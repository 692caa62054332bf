#include "logo/glyphex.h"

#include <array>
#include <cstdint>

#include "plat/fs.h"
#include "plat/ini.h"
#include "plat/library.h"
#include "plat/path.h"
#include "plat/private_file.h"
#include "kv/text.h"
#include "kv/vb.h"

namespace logo {

GlyphexState& glyphex()
{
    static GlyphexState s;
    return s;
}

namespace {

// Mes_Text.ini as deciphered at the start, when the definition set was
// enciphered then; empty while the texts are read from the plain file.
std::optional<plat::ini::Document>& heldTexts()
{
    static std::optional<plat::ini::Document> d;
    return d;
}

// The definition set of the cipher library (fixed there).
constexpr std::array<const char*, 9> kDefinitionSet = {"bittbl.ini",   "code.ini",      "ctrldata1.ini",
                                                       "disppgm1.ini", "machine.ini",   "mes_text.ini",
                                                       "kavora.ini",   "pgm_text1.ini", "k517v.ini"};

}  // namespace

void resetGlyphex()
{
    glyphex() = GlyphexState{};
    heldTexts().reset();
}

bool LoadTexts()
{
    heldTexts().reset();
    const std::string p = glyphex().ProgramDir;
    // Plain or half plain: the texts are read from the file, and a set kavora
    // is working with is never touched.
    for (const char* name : kDefinitionSet)
        if (plat::exists(p + name))
            return false;
    const std::string scramble = p + "scramble.ini";
    if (!plat::exists(scramble))
        return false;
    // The enciphered texts where kavora's exit left them.
    const std::string encPath = plat::profileString("path", "INI_dec_path", "", 256, scramble);
    if (encPath.empty() || plat::ini::absent(encPath))
        return false;
    std::string folder = p;
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    auto enciphered = plat::readFile(folder + encPath + "mes_text.ini");
    if (!enciphered)
        return false;
    auto lib = plat::Library::open(p + "libscramble.so");
    if (!lib)
        return false;
    auto sym = lib->symbol("file2enc_dec");
    if (!sym)
        return false;
    auto file2encDec = reinterpret_cast<std::int32_t (*)()>(*sym);

    // Deciphered in a folder of this user's own, never in the installation
    // folder: a start cut short leaves the set there as kavora left it, and
    // the plain texts only where no one else can read them (removed by the
    // next start). The request there names that folder's copy alone.
    auto work = plat::PrivateTempFolder::create("glyphex-texts");
    if (!work)
        return false;
    const std::string w = work->windows();
    if (!plat::makeFolder(w + "INI") || !plat::writeFileAtomic(w + "INI\\mes_text.ini", *enciphered) ||
        !plat::writeFileAtomic(w + "scramble.ini", "[option]\r\nswitch=/r\r\ndata_id=CUR\r\n[path]\r\n"
                                                   "INI_enc_path=\\\r\nINI_dec_path=\\INI\\\r\n"))
        return false;
    const std::string before = plat::currentDirectory();
    auto enter = [](const std::string& dir) {
        if (dir.size() >= 2 && dir[1] == ':')
            (void)plat::changeDrive(dir[0]);
        (void)plat::setCurrentDirectory(dir);
    };
    enter(w);
    (void)file2encDec();
    enter(before);
    if (auto bytes = plat::readFile(w + "mes_text.ini"))
        heldTexts() = plat::ini::Document::parse(*bytes);
    return heldTexts().has_value();
}

void SetWorkDir() { glyphex().ProgramDir = plat::appendSlash(plat::programFolder()); }

std::string glyphexIni() { return glyphex().ProgramDir + "glyphex.ini"; }

std::string modeWordOf(std::string_view tail) { return kv::trimBlanks(tail); }

Mode modeOf(std::string_view w)
{
    if (w == "ChildSendUncnd")
        return Mode::ChildSendUncnd;
    if (w == "ChildSendUncndMT")
        return Mode::ChildSendUncndMT;
    if (w == "ChildSendUncndMTbyDF")
        return Mode::ChildSendUncndMTbyDF;
    return Mode::StandAlone;
}

std::string GetMesText(std::string_view section, std::string_view key)
{
    if (const auto& held = heldTexts()) {
        // The same answer a profile read into a 150-character buffer gives.
        auto v = held->get(section, key);
        std::string t = v ? std::string(v->substr(0, kIniBufShort - 1)) : std::string();
        return plat::ini::absent(t) ? std::string("NULL") : t;
    }
    auto v = iniText(glyphex().ProgramDir + "Mes_Text.ini", section, key);
    return v ? *v : std::string("NULL");
}

std::string GetMessageText(int kind, int n)
{
    const char* section = nullptr;
    switch (kind) {
    case 0: section = "Warning Message"; break;
    case 1: section = "Warning Title"; break;
    case 10: section = "About Dialog"; break;
    case 30: section = "Message Dialog"; break;
    case 60: section = "Image Dialog"; break;
    case 70: section = "Common Dialog"; break;
    case 80: section = "Image Confirm Dialog"; break;
    default: return {};
    }
    std::string t = GetMesText(section, "mes" + std::to_string(n));
    return isNull(t) ? std::string() : t;
}

std::string windowTitle()
{
    std::string t = GetMesText("Window Title", "Title");
    return isNull(t) ? std::string("EMBLEMOR") : t;
}

EntryTexts SlotCaptions()
{
    static const char* kSend = "Send Image LOGO [From PCX,BMP file To ECR]";
    static const char* kConvert = "Convert PCX,BMP file to DAT file on Hard Disk";
    auto get = [](const char* key, const char* def) {
        std::string t = GetMesText("Load/Save", key);
        return isNull(t) ? std::string(def) : t;
    };
    EntryTexts t;
    t.send = get("SendImageFile", kSend);
    t.convert = get("SaveImageFileHard", kConvert);
    t.send1 = get("SendImageFile1", kSend);
    t.convert1 = get("SaveImageFileHard1", kConvert);
    t.send2 = get("SendImageFile2", kSend);
    t.convert2 = get("SaveImageFileHard2", kConvert);
    return t;
}

std::vector<std::string> entryList(const EntryTexts& t, int imageLogoNum)
{
    if (imageLogoNum == 1)
        return {t.send, t.convert};
    return {t.send1, t.send2, t.convert1, t.convert2};
}

std::optional<Choice> resolveChoice(std::string_view c, const EntryTexts& t)
{
    if (c == t.send || c == t.send1 || c == t.send2)
        return Choice{kJobSend, (c != t.send && c != t.send1) ? 2 : 1};
    if (c == t.convert || c == t.convert1 || c == t.convert2)
        return Choice{kJobConvert, (c != t.convert && c != t.convert1) ? 2 : 1};
    return std::nullopt;
}

std::string imageBoxCaption(int type, int logoSlot, int imageLogoNum)
{
    const bool send = type == 10 || type == 1;
    const char* key = logoSlot != 1       ? (send ? "SendImageFile2" : "SaveImageFileHard2")
                      : imageLogoNum == 1 ? (send ? "SendImageFile" : "SaveImageFileHard")
                                          : (send ? "SendImageFile1" : "SaveImageFileHard1");
    std::string t = GetMesText("Load/Save", key);
    return isNull(t) ? std::string() : t;
}

std::string GetMachineInfoFilePath(int n) { return logo::GetMachineInfoFilePath(glyphexIni(), n); }

int imageLogoNumOf(int n)
{
    auto v = iniInt16(glyphex().ProgramDir + GetMachineInfoFilePath(n), "SECTION", "ImageLogoNum");
    return v ? *v : 1;
}

MachineList ReadMachineList()
{
    MachineList list;
    const std::string ini = glyphexIni();
    auto num = iniInt16(ini, "SECTION", "NUM");
    if (!num)
        return list;
    for (int i = 1; i <= *num; ++i) {
        auto name = iniText(glyphex().ProgramDir + GetMachineInfoFilePath(i), "SECTION", "MachineName");
        if (!name)
            return list;  // the list ends here; no machine is chosen
        list.names.push_back(*name);
    }
    int index = 0;
    if (auto def = iniInt16(ini, "SECTION", "DefaultMachineNumber")) {
        const int n = *def;
        index = n > 0 ? n - 1 : n;
        // A number the list cannot select falls back to the first machine;
        // -1 stays "no selection".
        if (index >= static_cast<int>(list.names.size()) || index < -1)
            index = 0;
    }
    list.selectIndex = index < static_cast<int>(list.names.size()) ? index : -1;
    list.infoFor = index + 1;
    return list;
}

bool writeMeltrin(bool value)
{
    return plat::WritePrivateProfileString("RESULT", "meltrin", value ? "true" : "false", glyphexIni().c_str());
}

}  // namespace logo
