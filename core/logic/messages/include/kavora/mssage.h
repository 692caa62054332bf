// Text lookups in Mes_Text.ini and the PGM_Text files, and the small message
// utilities built on them. No lookup fails visibly: a missing text reads
// "NULL" (or "" through the numbered lookups).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavora {

// IniDir & "Mes_Text.ini"
std::string mesTextPath();

// [section] key of Mes_Text.ini, or "NULL".
std::string GetMesText(std::string_view section, std::string_view key);
// Section of a message group (0 "Warning Message", 1 "Warning Title", ...);
// empty for a group that has none.
std::string_view messageGroupSection(std::int32_t group);
// "mes" & number in the group's section; "" for an unknown group or a missing text.
std::string GetMessageText(std::int32_t group, std::int32_t number);
// The same with "sub_mes" & number.
std::string GetSubMessageText(std::int32_t group, std::int32_t number);
// [section] key of PGM_Text.ini, PGM_Text1.ini .. PGM_Text3.ini; "NULL" when none has it.
std::string GetPgmText(std::string_view section, std::string_view key);
// [ToolTip] key, or "NULL".
std::string GetToolTipText(std::string_view key);
// [Filter] key (up to 1099 characters), or the default filter.
std::string GetFileFilter(std::string_view key);
constexpr std::string_view kDefaultFileFilter = "07QM File(*.rcv)|*.rcv";

// The caption a window gets from SetWindowTitle: [Window Title] "SalesTitle"
// when the command line is exactly "/s", else "Title"; "Setwright" when missing.
std::string WindowTitleText();
// The caption SetButtonCaption gives a button: [Command Button] key, or the
// button's current caption when the text is missing.
std::string ButtonCaptionText(std::string_view key, std::string_view currentCaption);

// SetWindowTitle / SetButtonCaption on anything with setCaption/caption.
template <class Form> void SetWindowTitle(Form& form) { form.setCaption(WindowTitleText()); }
template <class Control> void SetButtonCaption(Control& control, std::string_view key)
{
    control.setCaption(ButtonCaptionText(key, control.caption()));
}

// Opens a help page with the desktop's program for it. When none opens it
// (no browser, no file), a box names the file, so the user can open it
// himself: [Warning Message] mes220 and the file, title [Warning Title] mes220.
void OpenHelpDocument(std::string_view windowsPath);

// Save question: [Warning Message] mes8, Yes/No/Cancel, question icon, Yes
// default. 0 Yes, 1 No, 2 Cancel (also for a closed box).
std::int32_t AskSaveChanges(std::string_view caption);

// Left edge of the wait box's label: centred in the form.
inline std::int32_t dialogLabelLeft(std::int32_t formWidth, std::int32_t labelWidth)
{
    return (formWidth - labelWidth) / 2;
}

}  // namespace kavora
