/*
 * Looks up the program's display texts in INI files by section and key, and shows the message
 * boxes built from them. The plain message lookup tries the INI file first, then a small built-in
 * table, and yields the literal text "NULL" when neither has the key. The numbered lookups turn a
 * group number into a section name and that "NULL" into an empty string, while the title and
 * caption lookups put a usable text in its place. The document and save-question helpers take
 * their texts from the numbered lookups.
 */
#include "kavora/docbox.h"
#include "kavora/mssage.h"

#include <string>

#include "docopen/docopen.h"
#include "kavora/runtime.h"
#include "msgbox/msgbox.h"
#include "plat/ansi.h"
#include "plat/path.h"

namespace kavora {

std::string mesTextPath() { return globals().IniDir + "Mes_Text.ini"; }

namespace {
// Texts of keys that came after the first Mes_Text.ini: an older or
// dealer-edited file without them must not give an empty box, a box without
// its title, or a bare path. They are the texts the program ships.
struct BuiltInText {
    std::string_view section, key, text;
};
constexpr BuiltInText kBuiltInTexts[] = {
    {"Communication Wait Dialog", "mes9", "The communication program ended without a result."},
    {"Warning Message", "mes220", "No program could open the help page. Open this file with a web browser:"},
    {"Warning Title", "mes220", "Help"},
    {"Warning Message", "mes221", "No program could show the report files. Open this folder with a file manager:"},
    {"Warning Title", "mes221", "Report Files"},
    {"Warning Message", "mes275", "These items could not be read from the data saved on this PC:"},
    {"Warning Title", "mes275", "Saved Data"},
};

// An empty result means the table has no such entry; section and key must match exactly, including
// case. The view points at a string literal, so it stays valid.
std::string_view builtInText(std::string_view section, std::string_view key)
{
    for (const BuiltInText& t : kBuiltInTexts)
        if (t.section == section && t.key == key)
            return t.text;
    return {};
}
}  // namespace

std::string GetMesText(std::string_view section, std::string_view key)
{
    std::string v = readIni(mesTextPath(), section, key, kIniBuf);
    if (!isMissing(v))
        return v;
    const std::string_view builtIn = builtInText(section, key);
    // Callers compare with this exact text to detect a missing entry, so it must stay in step with
    // the tests in numbered, WindowTitleText and ButtonCaptionText.
    return builtIn.empty() ? std::string("NULL") : std::string(builtIn);
}

std::string_view messageGroupSection(std::int32_t group)
{
    switch (group) {
    case 0: return "Warning Message";
    case 1: return "Warning Title";
    case 10: return "About Dialog";
    case 20: return "Character Pad";
    case 30: return "Message Dialog";
    case 40: return "PLU Input Dialog";
    case 50: return "Print Dialog";
    case 60: return "Image Dialog";
    case 70: return "Common Dialog";
    case 80: return "Image Confirm Dialog";
    case 90: return "Communication Wait Dialog";
    default: return {};
    }
}

namespace {
// With prefix "mes", group 0 and number 220 read key "mes220" of section "Warning Message"; an
// unknown group gives an empty string without a file read.
std::string numbered(std::string_view prefix, std::int32_t group, std::int32_t number)
{
    std::string_view section = messageGroupSection(group);
    if (section.empty())
        return {};
    std::string v = GetMesText(section, std::string(prefix) + std::to_string(number));
    return v == "NULL" ? std::string() : v;
}
}  // namespace

std::string GetMessageText(std::int32_t group, std::int32_t number) { return numbered("mes", group, number); }

std::string GetSubMessageText(std::int32_t group, std::int32_t number) { return numbered("sub_mes", group, number); }

std::string GetPgmText(std::string_view section, std::string_view key)
{
    if (auto hit = findNumbered(DefSet::PgmText, section, key, kIniBuf))
        return hit->value;
    return "NULL";
}

std::string GetToolTipText(std::string_view key) { return GetMesText("ToolTip", key); }

std::string GetFileFilter(std::string_view key)
{
    // Filters need the long buffer: kIniBuf would cut them at 149 characters.
    if (auto v = iniValue(globals().IniDir + "Mes_text.ini", "Filter", key, kIniBufLong))
        return *v;
    return std::string(kDefaultFileFilter);
}

std::string WindowTitleText()
{
    // The whole argument must be "/s"; with anything added to it the ordinary title is used.
    const char* key = globals().CommandLineArg == "/s" ? "SalesTitle" : "Title";
    std::string t = GetMesText("Window Title", key);
    return t == "NULL" ? std::string("Setwright") : t;
}

std::string ButtonCaptionText(std::string_view key, std::string_view currentCaption)
{
    std::string t = GetMesText("Command Button", key);
    return t == "NULL" ? std::string(currentCaption) : t;
}

void OpenDocumentOrName(std::string_view windowsPath, std::int32_t message)
{
    if (ui::openDocument(windowsPath))
        return;
    // The file as the user finds it in his file manager (the box shows cp1252).
    const auto native = plat::toNative(windowsPath);
    const std::string file = native ? plat::ansi::fromUtf8(*native) : std::string(windowsPath);
    std::string text = GetMessageText(0, message);
    // Without a message text the box starts with the path itself, not with an empty line.
    if (!text.empty())
        text += "\r\n";
    ui::msgBox(text + file, ui::vbOKOnly + ui::vbExclamation, GetMessageText(1, message));
}

void OpenHelpDocument(std::string_view windowsPath) { OpenDocumentOrName(windowsPath, 220); }

// Yes (6) gives 0 and No (7) gives 1; Cancel and every other result give 2.
std::int32_t AskSaveChanges(std::string_view caption)
{
    // Yes/No/Cancel (3) + question icon (32), first button default.
    int r = ui::msgBox(GetMessageText(0, 8), 3 + 32, caption);
    if (r == 6)
        return 0;
    if (r == 7)
        return 1;
    return 2;
}

}  // namespace kavora
