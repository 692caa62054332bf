// Fixed lookups about the register's programming items and sales reports.
// Keys are exact, case-sensitive strings; each table keeps its own name forms
// ("LinkPLU" / "Link PLU", "MixMatch" / "Mix&Match", ...). The operations
// gated on the model read globals().MachineName. A key a table does not hold
// draws an OK box captioned "Environ Check" where noted, then an empty result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavora {

constexpr std::string_view kProgrammingModel = "RQ-K517V";

// --- programming items ---
std::int32_t GetFilePageKind(std::string_view item);                      // 2 for "Function", else 1
std::string GetFilePageName(std::string_view item, std::int32_t page);    // gated; box + ""
std::int32_t GetFileKind(std::string_view item);                          // 1 or 2
std::string GetSaveFileName(std::string_view item, std::int32_t fileNo);  // box + ""
bool HasSaveFile(std::string_view item);                                  // WorkDir & base & ".lnk" exists
std::string GetFileName2No(std::string_view base);                        // gated; box + ""
std::int32_t IsFlRecordFile(std::string_view item);                       // 1 / 0
std::string GetSubFileNames(std::string_view item);
std::string GetFirstItemCode(std::string_view item);  // gated, silent
std::string GetFlFileName(std::string_view item);
std::string GetFlHeaderRecord(std::string_view item);
std::string GetFlDefaultRecord(std::string_view item);
std::string GetCommandCode(std::string_view kind, std::string_view operation);
std::string GetFunctionKeyText(std::int32_t code);  // gated, silent
std::int32_t GetMiscidex();                         // reads CurrentCardName; box + 0

// Every item name the save-file table knows (for checks of the shipped data).
std::vector<std::string_view> knownItems();

// --- option menus of the card windows ---
// What Option menus show, from IniDir & "KAVORA.INI" [FILE3 INFO] SIZE and
// IniDir & "Meltsys.INI" [MELTRIN] hidemode; each window applies it to its
// own menus.
struct OptionMenuStates {
    bool pluText = false;    // the PLU text size entry: enabled and visible
    bool settings = true;    // the Settings entry: enabled and visible
    bool optionMenu = true;  // the whole Option menu: enabled and visible
};
OptionMenuStates ReadOptionMenuStates();

// --- sales reports (answer for RQ-K516U, RQ-K716U and TW-M880V only) ---
std::int32_t GetSalesFileNum();
std::string GetSalesFileName(std::int32_t index);
std::int32_t PadSalesCode(std::string_view kind, std::string& code);
std::string GetSalesMTcutFld(std::string_view kind);
bool IsDeleteRecord(std::string_view kind, std::string_view recordNo);
// The sales window's check boxes that CheckOffItem unticks for the kind
// (box + empty list when the model or kind has none).
std::vector<std::string_view> CheckOffItem(std::string_view kind);
// Caption of the sales date label from "MM_DD_YYYY": the locale's abbreviated
// month, ". ", day, " ", year.
std::string SalesDateCaption(std::string_view strSalesDate);
// Caption of the sales time label from "HH_MM": hour, ":", minutes.
std::string SalesTimeCaption(std::string_view strSalesTime);

template <class Label> void SetSalesDateCaption(Label& label, std::string_view strSalesDate)
{
    label.setCaption(SalesDateCaption(strSalesDate));
}
template <class Label> void SetSalesTimeCaption(Label& label, std::string_view strSalesTime)
{
    label.setCaption(SalesTimeCaption(strSalesTime));
}

}  // namespace kavora
