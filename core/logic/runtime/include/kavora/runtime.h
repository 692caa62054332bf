// Globals of kavora's main module and the INI reading rule every reader uses.
// Texts are cp1252 bytes throughout; folders are Windows-form and end in "\".
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kavora/services.h"
#include "kv/text.h"

namespace kavora {

struct Globals {
    std::string CommandLineArg;  // trimmed, lower-cased command line
    std::string ProgramDir;
    std::string IniDir;
    std::string VcDir;
    std::string WorkDir;
    std::string CommWorkDir;
    std::string MachineName;      // empty when kavora.ini names none
    std::string FileInfoIniPath;  // IniDir & "KAVORA.INI"
    std::string AllRamFileName = "all";
    std::string SalesReportDir;
    std::string PcDataExt = ".lnk";
    std::string FdsLnkPath;
    std::string ItemSuffix = " Item";
    std::int32_t CurrencyDigits = 1;
    std::int32_t CurrencyDivisor = 1;
    std::string DecimalPoint = ".";
    std::int32_t TaxRateSignLen = 1;
    std::string TaxRateSignPlus = "0";
    std::string TaxRateSignMinus = "1";
    std::string CardFontName = "Arial";
    std::int32_t CardFontSize = 8;
    bool CardFontBold = true;
    bool CardFontItalic = false;
    std::string PrintFontName = "Arial";
    std::int32_t PrintFontSize = 9;
    bool PrintFontBold = true;
    bool PrintFontItalic = false;
    std::int32_t DataOrigin = 0;  // 3 after a completed transfer step
    bool PluRecChecked = false;   // PLU-record choice of the file-selection window
    // Card navigation: the card on screen ("StartForm", "TAX Table" or a card
    // name without leading blanks), the one before it, and the visited cards
    // (most recent first, separated by "]").
    std::string CurrentCardName;
    std::string PrevCardName;
    std::string CardHistory;
};

Globals& globals();

// Point every folder global at one folder (tests and tools): ProgramDir,
// IniDir, VcDir, WorkDir, CommWorkDir and the paths derived from them.
void setAllFolders(std::string_view windowsFolder);
// Recompute FileInfoIniPath, SalesReportDir and FdsLnkPath from the folders.
void deriveFolderPaths();

// Small start-up steps that need no window.
// [Tax_Rate Sign] SignLen, SignPlus, SignMinus: each key from the first of
// Ctrldata.ini, Ctrldata1.ini .. Ctrldata3.ini that holds it; else 1, "0", "1".
void LoadTaxRateSign();
// Card font Arial 8 bold, print font Arial 9 bold.
void SetDefaultCardFont();
// Deletes the work files: WorkDir *.lnk and *.bck, and *.dat, *.fds and
// CsrSal.* in the fixed temp folder under ProgramDir. Errors are ignored.
void DeleteTempFiles();
// First character of the Windows folder ("" when there is none).
std::string GetWindowsDrive();

// Buffer sizes of the INI reads: ordinary values, start-up keys / filters /
// scramble.ini / "PM" keys, and the list of all keys of a section.
constexpr std::uint32_t kIniBuf = 150;
constexpr std::uint32_t kIniBufLong = 1100;
constexpr std::uint32_t kIniBufKeys = 10000;

// A value is missing when the read returned nothing or starts with "NULL"
// (upper case only: "null" is a text).
bool isMissing(std::string_view value);

// The raw read: [section] key of file with the default "NULL"; at most
// size - 1 characters come back.
std::string readIni(std::string_view file, std::string_view section, std::string_view key,
                    std::uint32_t size = kIniBuf);
// The same, but nullopt when the value is missing.
std::optional<std::string> iniValue(std::string_view file, std::string_view section, std::string_view key,
                                    std::uint32_t size = kIniBuf);
// Writes one key (WritePrivateProfileString); false when the write failed.
bool SwapIniValue(std::string_view file, std::string_view section, std::string_view key, std::string_view value);
// Several keys of one section in one commit: the file gets all of them or,
// on failure (false), none.
bool SwapIniValues(std::string_view file, std::string_view section,
                   const std::vector<std::pair<std::string, std::string>>& values);

// The numbered definition sets, searched in this order, key by key.
enum class DefSet { Ctrldata, BitTbl, DispPgm, DispSrv, PgmText };
// IniDir-based paths of the set's files, in search order.
std::vector<std::string> definitionFiles(DefSet set);

struct NumberedHit {
    std::string value;
    std::size_t fileIndex = 0;  // which file of the set supplied it
    std::string file;
};
// The first file of the set that holds [section] key (not missing).
std::optional<NumberedHit> findNumbered(DefSet set, std::string_view section, std::string_view key,
                                        std::uint32_t size = kIniBuf);
std::optional<NumberedHit> findNumbered(const std::vector<std::string>& files, std::string_view section,
                                        std::string_view key, std::uint32_t size = kIniBuf);

// Numeric value of a text: leading blanks skipped, the longest leading
// decimal number (sign, decimal point) or "&H" hexadecimal; 0 when none.
double numericValue(std::string_view text);
// Round half to even into 32 bits (clamped at the range ends).
std::int32_t roundToInt(double v);
// numericValue then roundToInt: the "leading number" of an INI value.
std::int32_t intValue(std::string_view text);
// A count read from a file ("num", "filenum", "NUM"): its leading number,
// kept within 0..32767 (the register's 16-bit range) so that a damaged file
// cannot make a reader loop or allocate without end; a cut count is logged.
std::int32_t countValue(std::string_view text, std::string_view what);

// Diagnostic lines (faults absorbed on purpose): to services().logSink,
// stderr while none is set.
void logLine(std::string_view line);

// ASCII helpers on cp1252 bytes (one copy, in kv/text.h).
using kv::lowerAscii;
using kv::ltrimBlanks;
using kv::trimBlanks;

}  // namespace kavora
