// Program-wide state of the logo maker, its texts, mode words, the machine
// list and the entry texts of the main window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logo/machineinfo.h"

namespace logo {

constexpr int kJobSend = 1002;
constexpr int kJobConvert = 2100;

enum class Mode { StandAlone, ChildSendUncnd, ChildSendUncndMT, ChildSendUncndMTbyDF };

struct GlyphexState {
    std::string ModeWord;
    std::string ProgramDir;  // with a trailing "\"
    int LogoJob = 0;
    int LogoSlot = 0;
    bool SendBusy = false;
    bool CancelRequested = false;
    bool SavedCancelEnabled = false;
    int MainWindowReady = 0;
    std::string HelpFileName;
    int ImageLogoNum = 0;
    MachineInfo Machine;  // MachineInfoPath, sizes, DutyLimit
    std::string PicturePath;
    std::string HandOverPath;
    int WindowType = 0;
    bool Confirmed = false;
};

GlyphexState& glyphex();
void resetGlyphex();  // back to the start values (tests run Main more than once)

// ProgramDir = programFolder with a trailing "\".
void SetWorkDir();
std::string glyphexIni();  // ProgramDir & "glyphex.ini"

// ModeWord trimmed of spaces only, compared case-sensitively.
std::string modeWordOf(std::string_view tail);
Mode modeOf(std::string_view modeWord);
inline Mode mode() { return modeOf(glyphex().ModeWord); }
inline bool mtMode()
{
    Mode m = mode();
    return m == Mode::ChildSendUncndMT || m == Mode::ChildSendUncndMTbyDF;
}

// The texts of Mes_Text.ini in ProgramDir. kavora's exit leaves its
// definition set enciphered, Mes_Text.ini included: when none of the set's
// plain files is there, LoadTexts deciphers the set through the cipher
// library, keeps the texts in memory and enciphers the set again, so the set
// stays as it was found. True when the texts are held so; false when they are
// read from the plain file (or are missing).
bool LoadTexts();
// Mes_Text.ini in ProgramDir. GetMesText answers "NULL" when absent;
// GetMessageText an empty text (kinds 0, 1, 10, 30, 60, 70, 80, no other).
std::string GetMesText(std::string_view section, std::string_view key);
std::string GetMessageText(int kind, int n);
inline bool isNull(const std::string& t) { return t == "NULL"; }
std::string windowTitle();  // [Window Title] Title, "EMBLEMOR" when absent

// The six entry texts of the main window.
struct EntryTexts {
    std::string send, convert, send1, convert1, send2, convert2;
};
EntryTexts SlotCaptions();
// The entry list for a machine with that many logo images.
std::vector<std::string> entryList(const EntryTexts& t, int imageLogoNum);
struct Choice {
    int job = 0, slot = 0;
};
// The exact comparison of OK; nullopt when the choice matches no entry.
std::optional<Choice> resolveChoice(std::string_view choice, const EntryTexts& t);
// Caption of the image message box of that type for the slot.
std::string imageBoxCaption(int type, int logoSlot, int imageLogoNum);

// The machine list of glyphex.ini.
struct MachineList {
    std::vector<std::string> names;
    int selectIndex = -1;        // the list's selection (-1: none)
    std::optional<int> infoFor;  // machine number whose information is read at start
};
MachineList ReadMachineList();
// glyphex.ini "MachineInfo" & n.
std::string GetMachineInfoFilePath(int n);
// [SECTION] ImageLogoNum of machine n, 1 when absent.
int imageLogoNumOf(int n);

// glyphex.ini [RESULT] meltrin.
bool writeMeltrin(bool value);

}  // namespace logo
