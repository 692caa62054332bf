/*
 * Answers questions about the register's programming items from constant tables: page names,
 * save-file names, file numbers, command codes and function key texts. An item name leads through
 * findItem to its row in kItems, and the save name found there can in turn be the key for
 * GetFileName2No. Nothing is cached or changed here; the outside inputs are the model and card
 * name in globals() and, for HasSaveFile, the disk. Lookups that fail either draw a box through
 * environBox or msgBox, or return an empty text quietly.
 */
#include <string>

#include "kavora/kavoraini.h"
#include "kavora/runtime.h"
#include "msgbox/msgbox.h"
#include "plat/fs.h"

namespace kavora {

namespace {

// One row serves two tables, page names and save-file names, and an empty cell means the item is
// absent from that table. This is why "Training Clerk_No." has a page name but no save name, while
// "Training_Clerk_No." has the reverse. The item must be unique, since findItem stops at the first
// match.
struct ItemRow {
    std::string_view item;
    std::string_view page1;  // empty: not in the page table
    std::string_view save1;  // empty: not in the save-file table
    std::string_view save2;
};

// clang-format off
constexpr ItemRow kItems[] = {
    {"ALLRAM", "", "all", ""},
    {"SRV", "SRV", "msrvtbl", ""},
    {"PGM2secret", "Secret", "secret", ""},
    {"GT", "GT", "mgttbl", ""},
    {"Z_Counter", "Z_Counter", "mztbl", ""},
    {"Training_Mode", "Training_Mode", "mtrctbl", "mtrntbl"},
    {"Training_Clerk_No.", "", "mtrctbl", ""},
    {"Training Clerk_No.", "Training Clerk_No.", "", ""},
    {"Training_Text", "", "mtrntbl", ""},
    {"Training Text", "Training Text", "", ""},
    {"Domestic_Currency", "Domestic_Currency", "mdometbl", ""},
    {"Mode Secret Code", "", "mmsectbl", ""},
    {"Department", "Department", "deptdata", ""},
    {"PLU", "PLU", "pludata", ""},
    {"LinkPLU", "LinkPLU", "lpludata", ""},
    {"SetPLU", "SetPLU", "spludata", ""},
    {"Clerk", "Clerk", "CsrData", "CsrSal"},
    {"Cashier", "Cashier", "Csrprst", "CsrSal2"},
    {"COMBO MEAL", "", "combo", ""},
    {"Condiment", "", "fl140101", ""},
    {"PLU Menu", "", "plumenu", ""},
    {"MixMatch", "Mix&Match", "mixmatch", ""},
    {"Recipe", "", "fl160101", ""},
    {"Ingredient", "", "ingrdent", ""},
    {"Scale", "", "flb40101", ""},
    {"Server", "", "server", ""},
    {"Manager", "", "fl5a0101", ""},
    {"Employee", "", "employee", ""},
    {"Location", "", "location", ""},
    {"LOGO_Text", "LOGO_Text", "mlgxtbl", ""},
    {"LOGO_Image", "LOGO_Image", "mlgitbl", ""},
    {"LOGO_Image2", "", "mlgi2tbl", ""},
    {"Function", "Function_Text", "FuncText", "Mfnctbl"},
    {"Function Text", "", "fla20101", ""},
    {"Function Preset", "", "mfnctbl", ""},
    {"Descriptor Text", "", "fla60101", ""},
    {"Message_Text", "Message_Text", "message", ""},
    {"Dept Group Text", "", "fla30101", ""},
    {"PLU Group Text", "", "fla40101", ""},
    {"Hourly Group Text", "", "fla50101", ""},
    {"Optional", "", "mopttbl", ""},
    {"Optional_Preset", "Optional", "mopttbl", ""},
    {"Bill No", "", "mbillno", ""},
    {"Default Menu Level", "", "mdefmenu", ""},
    {"Available GLU Code", "", "mavaiglu", ""},
    {"GLU/Drive Thru", "", "mglutbl", ""},
    {"Job Secret Code", "", "mjsectbl", ""},
    {"StackReport", "Stack_Report", "stackrpt", ""},
    {"Slip_Text", "Slip_Text", "sliptxt", ""},
    {"EuroPreset", "EuroPreset", "europst", ""},
    {"Doughnut Exempt", "Doughnut Exempt", "mtaxqtbl", ""},
    {"TAX", "TAX Table", "mtaxtbl", ""},
    {"RAMTAX", "RAMTAX", "mtaxtbl", ""},
    {"Time_Preset", "Time_Preset", "mtimtbl", ""},
    {"Auto_Key", "Auto_Key", "mauttbl", ""},
    {"CAT", "CAT", "mcattbl", ""},
    {"Dept_Max", "Dept_Max", "DeptMaxN", ""},
    {"E.J./PLU_data_Type", "E.J./PLU_data_Type", "EjPluTyp", ""},
    {"status", "", "status", ""},
    {"MaxNum", "", "MaxNum", ""},
    {"XTrans", "", "Trans", "FuncText"},
    {"XClerk", "", "Clerk", "CsrSal"},
    {"XHourly", "", "Hourly", ""},
    {"XDept", "", "Dept", ""},
    {"XPlu", "", "Plu", ""},
    {"XDailyN", "", "DailyN", ""},
};

// The keys are save-file names, not item names. "Clerk" here is the base of item "XClerk"; item
// "Clerk" has the base "CsrData". Both give 51, so a number cannot be turned back into one base.
struct FileNo { std::string_view base, number; };
constexpr FileNo kFileNumbers[] = {
    {"deptdata", "01"}, {"pludata", "11"}, {"CsrData", "51"}, {"CsrSal", "52"},
    {"FuncText", "A4"}, {"Mfnctbl", "D8"}, {"mlgxtbl", "D2"}, {"mlgitbl", "E0"},
    {"mtaxtbl", "D7"}, {"mtimtbl", "D0"}, {"mopttbl", "D1"}, {"mauttbl", "D4"},
    {"mgttbl", "C4"}, {"stackrpt", "D3"}, {"mztbl", "C8"}, {"mtrctbl", "C9"},
    {"mtrntbl", "CA"}, {"mdometbl", "CB"}, {"MaxNum", "F4"}, {"status", "99"},
    {"Trans", "21"}, {"Clerk", "51"}, {"Hourly", "61"}, {"Dept", "01"},
    {"Plu", "11"}, {"DailyN", "71"},
};

// Kind and operation form the key together. "FILE" has "upload1" and "upload2" but no plain
// "upload", which therefore yields an empty code.
struct Command { std::string_view kind, op, code; };
constexpr Command kCommands[] = {
    {"ALLRAM", "upload", "/50-00/"}, {"ALLRAM", "dwload", "/40-00/"},
    {"FILE", "upload1", "/21-00/"}, {"FILE", "upload2", "/20-00/"},
    {"FILE", "dwload", "/10-00/"}, {"FILE", "delrec", "/10-02/"},
    {"FILE", "status", "/99-00/"},
};

// The suffixes start with a space so that they can be appended directly to a name.
struct KeyText { std::int32_t code; std::string_view suffix; };
constexpr KeyText kFunctionKeys[] = {
    {1, " (-)1"}, {2, " %1"}, {3, " %2"}, {21, " RA"}, {22, " PO"}, {23, " CASH"},
    {24, " CHECK1"}, {25, " CHECK2"}, {26, " Credit1"}, {27, " Credit2"}, {28, " Exchange"},
};

// The card names equal "Function" followed by a suffix from kFunctionKeys, as in "Function" and "
// RA". Keep the two spellings in step when changing either table.
struct CardIndex { std::string_view card; std::int32_t index; };
constexpr CardIndex kMiscIndex[] = {
    {"Function (-)1", 2}, {"Function %1", 3}, {"Function %2", 4}, {"Function RA", 5},
    {"Function PO", 6}, {"Function Exchange", 7}, {"Function CASH", 8},
    {"Function CHECK1", 9}, {"Function CHECK2", 10}, {"Function Credit1", 11},
    {"Function Credit2", 12},
};
// clang-format on

const ItemRow* findItem(std::string_view item)
{
    // An empty name is refused before the search, so it could not match even a row with a blank
    // item.
    if (item.empty())
        return nullptr;
    for (const ItemRow& r : kItems)
        if (r.item == item)
            return &r;
    return nullptr;
}

// The model is read from globals() on every call, so a changed MachineName takes effect at once.
bool modelIsProgramming() { return globals().MachineName == kProgrammingModel; }

void environBox(const std::string& text) { ui::msgBox(text, 0, "Environ Check"); }

}  // namespace

std::int32_t GetFilePageKind(std::string_view item) { return item == "Function" ? 2 : 1; }

// Page 2 exists for "Function" alone; its page 1 is "Function_Text" from the table. A wrong model,
// another page number and an item without a page name all end in the same box.
std::string GetFilePageName(std::string_view item, std::int32_t page)
{
    if (modelIsProgramming()) {
        if (page == 2 && item == "Function")
            return "Function";
        if (page == 1)
            if (const ItemRow* r = findItem(item); r && !r->page1.empty())
                return std::string(r->page1);
    }
    environBox("GetFilePageName --" + std::string(item) + "-- is NG");
    return {};
}

// This list is kept by hand and does not follow from save2: "Clerk" and "Cashier" have a second
// save name and still count as kind 1.
std::int32_t GetFileKind(std::string_view item)
{
    return (item == "Function" || item == "Training_Mode" || item == "XClerk" || item == "XTrans") ? 2 : 1;
}

// Works for any model. File numbers other than 1 and 2 are treated like a missing name, as is an
// empty cell: "PLU" with 1 gives "pludata", with 2 the box and an empty text.
std::string GetSaveFileName(std::string_view item, std::int32_t fileNo)
{
    if (const ItemRow* r = findItem(item)) {
        std::string_view base = fileNo == 1 ? r->save1 : fileNo == 2 ? r->save2 : std::string_view();
        if (!base.empty())
            return std::string(base);
    }
    environBox("GetSaveFileName --" + std::string(item) + "-- is NG");
    return {};
}

bool HasSaveFile(std::string_view item)
{
    // Returning here keeps an empty name from drawing the box; an unknown name still draws it
    // inside GetSaveFileName.
    if (item.empty())
        return false;
    std::string base = GetSaveFileName(item, 1);
    // An unknown item has no save file: a stray WorkDir\.lnk must not count.
    if (base.empty())
        return false;
    return plat::exists(globals().WorkDir + base + ".lnk");
}

std::string GetFileName2No(std::string_view base)
{
    // The model is checked first and has its own message, so the user can tell a wrong machine
    // setting from an unknown base.
    if (!modelIsProgramming()) {
        environBox("MACHINE_ID is NG in KAVORA.ini");
        return {};
    }
    for (const FileNo& f : kFileNumbers)
        if (f.base == base)
            return std::string(f.number);
    environBox("GetFileName2No --" + std::string(base) + "-- is NG");
    return {};
}

// The names in the list are keys of the record-file table in records.cpp, so they can be passed to
// GetFlFileName and its companions after splitting at the commas.
std::string GetSubFileNames(std::string_view item)
{
    return item == "Employee" ? "Employee Sales,Employee Working1,Employee Working2" : "";
}

std::string GetFirstItemCode(std::string_view item)
{
    if (!modelIsProgramming())
        return {};
    if (item == "Department" || item == "PLU")
        return "B000";
    if (item == "Cashier")
        return "9000";
    return {};
}

std::string GetCommandCode(std::string_view kind, std::string_view operation)
{
    for (const Command& c : kCommands)
        if (c.kind == kind && c.op == operation)
            return std::string(c.code);
    return {};
}

std::string GetFunctionKeyText(std::int32_t code)
{
    if (!modelIsProgramming())
        return {};
    for (const KeyText& k : kFunctionKeys)
        if (k.code == code)
            return std::string(k.suffix);
    // A code without an entry, such as 4, gets this general suffix; the empty text is kept for
    // other models.
    return " Item";
}

std::int32_t GetMiscidex()
{
    if (modelIsProgramming()) {
        const std::string card = globals().CurrentCardName;
        for (const CardIndex& c : kMiscIndex)
            if (c.card == card)
                return c.index;
    }
    // Reached both for another model and for a card that is not listed. The table's indices start
    // at 2, so 0 cannot be mistaken for a hit.
    ui::msgBox("Illegal function code", 0, "At GetMiscidex in Kavoraini");
    return 0;
}

// Names come in table order, whichever columns their rows fill. The views point at string literals
// and stay valid after the call.
std::vector<std::string_view> knownItems()
{
    std::vector<std::string_view> out;
    for (const ItemRow& r : kItems)
        if (!r.item.empty())
            out.push_back(r.item);
    return out;
}

}  // namespace kavora
