// defcheck [--dir D] [--dump-cards]
// Loads the INI set in D (default: the current folder) the way kavora does at
// start-up and prints "File [Section] key: problem" on stderr for every key a
// reader misses or would cut, every box the card and transfer lists raise,
// and every item page that names no card. Exit 0 when the set is sound.
#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kavora/carddata.h"
#include "kavora/cardlist.h"
#include "kavora/codetable.h"
#include "cards_layout.h"
#include "kavora/filelist.h"
#include "kavora/kavoraini.h"
#include "kavora/linking.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "msgbox/msgbox.h"
#include "plat/init.h"
#include "plat/path.h"

namespace {

using namespace kavora;

// Raised by fault() alone; main turns any count above zero into exit status 1.
int g_faults = 0;

// Reports and counts, but does not stop the run, so one call of the tool lists all the problems it
// reaches. The views need not end in a zero byte, which is why each is printed with its explicit
// length.
void fault(std::string_view file, std::string_view section, std::string_view key, std::string_view problem)
{
    ++g_faults;
    std::fprintf(stderr, "%.*s [%.*s] %.*s: %.*s\n", int(file.size()), file.data(), int(section.size()), section.data(),
                 int(key.size()), key.data(), int(problem.size()), problem.data());
}

// The value as kavora reads it, or a fault when it is missing or longer than
// the reader's buffer keeps.
std::optional<std::string> need(std::string_view file, std::string_view section, std::string_view key,
                                std::uint32_t size = kIniBuf)
{
    // Read with kIniBufKeys and not with `size`: through a buffer of `size` an overlong value
    // would arrive already cut and the length test below could not notice it.
    std::string v = readIni(globals().IniDir + std::string(file), section, key, kIniBufKeys);
    if (isMissing(v)) {
        fault(file, section, key, "missing");
        return std::nullopt;
    }
    // One place of the buffer belongs to the closing zero, so a buffer of 256 would keep 255
    // characters.
    if (v.size() > size - 1) {
        fault(file, section, key,
              "too long (" + std::to_string(v.size()) + " characters, at most " + std::to_string(size - 1) + ")");
        return std::nullopt;
    }
    return v;
}

// The values are dropped; need() is called for its faults. Each key is tested by itself, so one
// missing key does not hide the next.
void needAll(std::string_view file, std::string_view section, std::initializer_list<std::string_view> keys,
             std::uint32_t size = kIniBuf)
{
    for (std::string_view k : keys)
        need(file, section, k, size);
}

// Joins prefix and number without padding: "mes" and 4 ask for "mes4". The numbers are listed
// singly because the series have gaps.
void needNumbered(std::string_view file, std::string_view section, std::string_view prefix,
                  std::initializer_list<int> numbers)
{
    for (int n : numbers)
        need(file, section, std::string(prefix) + std::to_string(n));
}

// Covers the keys that are read by fixed name or by a count in the same file. It works on the INI
// files directly, so it needs the folders in globals() but none of the loaded tables.
void checkStartupFiles()
{
    // kavora.ini
    need("kavora.ini", "SYSTEM INFO", "MACHINE_ID", kIniBufLong);
    // NUM tells how many "I" keys follow, from I1 on. Without NUM the loop is skipped, and only
    // NUM itself is reported.
    if (auto num = need("kavora.ini", "FILE INFO", "NUM", kIniBufLong)) {
        for (int i = 1; i <= intValue(*num); ++i)
            if (auto v = need("kavora.ini", "FILE INFO", "I" + std::to_string(i), kIniBufLong)) {
                // The text before the first comma is itself a key of FILE2 INFO: a value "ABC,5"
                // makes "ABC" the next key to look up. A value without a comma is taken whole.
                std::string name = v->substr(0, v->find(','));
                need("kavora.ini", "FILE2 INFO", name, kIniBufLong);
            }
    }
    needAll("kavora.ini", "FILE3 INFO", {"SIZE"}, kIniBufLong);
    needAll("kavora.ini", "SalesSetting",
            {"X1Trans", "X1Clerk", "X1Hourly", "X1Dept", "X1Plu", "X2Trans", "X2Clerk", "X2DailyN", "X2Dept", "X2Plu",
             "TAB", "FraQty"});
    // Kavrsys.ini and Meltsys.ini
    needAll("Kavrsys.ini", "SYSTEM INFO", {"INIDIR", "VCDIR", "WORKDIR", "MTWORKDIR"}, kIniBufLong);
    needAll("Meltsys.ini", "MELTRIN", {"dirname", "convexename", "exename", "usebps"}, kIniBufLong);
    needAll("Meltsys.ini", "ALLRAM", {"filename1"}, kIniBufLong);
    // Each number up to filenum needs three entries: for 3 these are "file3" and "file3maxnum" in
    // Meltsys.ini and the caption "file3" in Mes_Text.ini.
    if (auto num = need("Meltsys.ini", "FILE", "filenum", kIniBufLong)) {
        for (int n = 1; n <= intValue(*num); ++n) {
            need("Meltsys.ini", "FILE", "file" + std::to_string(n), kIniBufLong);
            need("Meltsys.ini", "FILE", "file" + std::to_string(n) + "maxnum", kIniBufLong);
            need("Mes_Text.ini", "Select File Dialog", "file" + std::to_string(n), kIniBufLong);
        }
    }
}

// Mes_Text.ini, one function per area: each area lists the keys its windows
// read; keys several areas share are the core's.
void checkCoreMessages(const char* f)
{
    needAll(f, "Window Title", {"Title", "SalesTitle"});
    needNumbered(f, "Warning Message", "mes",
                 {1, 4, 5, 6, 7, 8, 10, 11, 12, 13, 15, 16, 17, 19, 20, 21, 29, 31, 38, 107});
    needNumbered(f, "Warning Title", "mes", {3, 4, 5, 6, 8, 10, 11, 14, 16, 21, 103});
    needAll(f, "Save tmpfile Dialog", {"msg", "title"});
    needAll(f, "Command Button", {"Apply", "Next", "Prev", "Home", "Exit", "OK", "Cancel", "Tax-Nego"});
    // Keys are looked up as spelled here, so names such as "EditPast" and "EditSatckDelete" have
    // to stay in step with the INI file, not with the dictionary.
    needAll(f, "MENU",
            {"EditItem", "EditCut", "EditCopy", "EditPast", "EditCreate", "EditDelete", "EditStackAdd",
             "EditSatckDelete", "EditCharacter", "OptionItem", "OptionSettings", "OptionPLUText", "OptionFonts",
             "HelpItem", "HelpContents", "HelpSearch", "HelpAbout"});
    needNumbered(f, "About Dialog", "mes", {1, 2, 3});
    needNumbered(f, "Message Dialog", "mes", {1, 2});
    needAll(f, "Print Dialog", {"mes1", "ng_mes", "ng_title"});
    needAll(f, "Communication Wait Dialog",
            {"CommLabel", "mes1", "mes2", "mes3", "mes4", "mes5", "sub_mes5", "mes6", "mes7", "mes8"});
    needAll(f, "Load/Save", {"Title"});
    needNumbered(f, "Image Dialog", "mes", {1});
    needNumbered(f, "Image Confirm Dialog", "mes", {1});
    // The help page that no program opens.
    need(f, "Warning Message", "mes220");
    need(f, "Warning Title", "mes220");
}

void checkCardMessages(const char* f)
{
    needNumbered(f, "Warning Message", "mes", {210, 23});
    needNumbered(f, "Warning Title", "mes", {13});
}

void checkHomeMessages(const char* f)
{
    needAll(f, "Home Card", {"Title"});
    needAll(f, "TaxTable", {"Calc-ng", "Rate-ng", "Amount-ng", "Table-ng", "Already-adj", "Table-ok"});
    needAll(f, "LoadFixTax", {"title", "Label1", "Label2"});
}

void checkPadPrintMessages(const char* f)
{
    needNumbered(f, "Print Dialog", "mes", {1, 2});
    needAll(f, "Print Dialog", {"ng_mes", "ng_title"});
    needNumbered(f, "Character Pad", "mes", {1, 2, 3});
    needAll(f, "PLU Text Size Setting", {"Title", "SizeFrame"});
}

// The pad's pictures: "SP" and three decimal digits (18 x 18) or "SP0" and
// two hexadecimal digits (16 x 16), each ".BMP", in the ranges kavora carries.
bool isPadPicture(std::string name)
{
    // The name is a copy, so it can be raised to upper case in place and the tests below need one
    // case only. The cast keeps negative char values away from toupper, which does not accept
    // them.
    for (char& c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // The form has a fixed length of nine: "SP", three digits, ".BMP". With the length settled,
    // the substr and compare positions below are always inside the string.
    if (name.size() != 9 || name.compare(0, 2, "SP") != 0 || name.compare(5, 4, ".BMP") != 0)
        return false;
    const std::string d = name.substr(2, 3);
    // Tests the characters of d from position `from` to the end with one of the C character
    // functions.
    auto is = [&](int (*f)(int), std::size_t from) {
        return std::all_of(d.begin() + long(from), d.end(),
                           [f](char c) { return f(static_cast<unsigned char>(c)) != 0; });
    };
    // A name can fit both forms, so a failed hexadecimal try goes on to the decimal one.
    // "SP010.BMP" is 16 in hexadecimal, which is refused, and then 10 in decimal, which lies in
    // 1-31. "SP05C.BMP" is accepted here at once, while "SP05A.BMP" is refused here and has no
    // decimal reading.
    if (d[0] == '0' && is(std::isxdigit, 1)) {
        const int n = std::stoi(d.substr(1), nullptr, 16);
        if (n == 0x5C || n >= 0x7E)
            return true;
    }
    if (!is(std::isdigit, 0))
        return false;
    // Three digits are certain at this point, so stoi can neither throw nor overflow. It reads
    // base 10 in spite of leading zeros: "012" is 12.
    const int n = std::stoi(d);
    return (n >= 1 && n <= 31) || (n >= 126 && n <= 165) || (n >= 176 && n <= 178) || (n >= 180 && n <= 219) ||
           (n >= 224 && n <= 239) || n == 253;
}

// Every PLU text size layout that SIZE offers has its first entry and its
// size entry, and OK has its target keys.
void checkPluTextSizes()
{
    const char* f = "kavora.ini";
    const std::string size = readIni(globals().IniDir + f, "FILE3 INFO", "SIZE", kIniBufLong);
    // No fault is raised here, because checkStartupFiles already asks for SIZE.
    if (isMissing(size))
        return;
    needAll(f, "FILE3 INFO", {"FILE", "ITEM"}, kIniBufLong);
    // SplitCsvLine moves pos along and hands out one name per call; the loop ends when it leaves
    // pos at 0. A name "2" asks for "I2-1" and "I2-SIZE".
    std::int32_t pos = 1;
    do {
        std::string name;
        SplitCsvLine(size, pos, name);
        need(f, "FILE3 INFO", "I" + name + "-1", kIniBufLong);
        need(f, "FILE3 INFO", "I" + name + "-SIZE", kIniBufLong);
    } while (pos != 0);
}

// The tax card's definitions it relies on by name, and the fixed-tax list
// (present in the source data folder only).
void checkHomeAndTaxCards(const std::string& dir)
{
    needNumbered("PGM_Text1.ini", "Tax Table", "Key", {1, 2, 3, 4, 5, 6, 7});

    // The tax card's logic knows the three calculation types by caption and value.
    const char* captions[] = {"Prohibited", "% Tax", "Tax table"};
    // The whole value has to match to the character. For k = 2 the wanted text is "2,01,% Tax":
    // the stored value is k - 1, the key number is k.
    for (int k = 1; k <= 3; ++k) {
        const std::string key = "key" + std::to_string(k);
        if (auto v = need("BitTbl.ini", "mtaxtbl", key)) {
            const std::string want = "2,0" + std::to_string(k - 1) + "," + captions[k - 1];
            if (*v != want)
                fault("BitTbl.ini", "mtaxtbl", key, "is \"" + *v + "\", the tax card needs \"" + want + "\"");
        }
    }

    // Display items of the tax card, in the order its store and change test walk them.
    const char* d = "DispPgm1.ini";
    // Compared as a complete list further down, so a missing, repeated or exchanged item fails in
    // the same way.
    const std::vector<std::string> order = {"Rate",      "Calc Type", "Cycle",      "Initial Tax",
                                            "Lower Tax", "Pitch",     "Break Point"};
    if (auto num = need(d, "TAX Table", "num")) {
        std::vector<std::string> seen;
        bool title = false;
        for (int i = 1; i <= intValue(*num); ++i) {
            auto v = need(d, "TAX Table", "key" + std::to_string(i));
            // need() has reported the gap already. If the lost item is one of the seven, the order
            // fault follows as well.
            if (!v)
                continue;
            // Splits at every comma and keeps empty fields. There is always at least one field, so
            // f[0] can be read even for an empty value; f[3] needs the size test below.
            std::vector<std::string> f;
            std::size_t at = 0;
            for (;;) {
                const std::size_t comma = v->find(',', at);
                f.push_back(v->substr(at, comma == std::string::npos ? std::string::npos : comma - at));
                if (comma == std::string::npos)
                    break;
                at = comma + 1;
            }
            if (f.size() > 3 && f[3] == "Title")
                title = title || f[0] == "Tax Table";
            // Items with other names are passed over, so they may stand between the seven without
            // disturbing the order.
            if (std::find(order.begin(), order.end(), f[0]) != order.end())
                seen.push_back(f[0]);
        }
        if (seen != order)
            fault(d, "TAX Table", "num",
                  "items must be Rate, Calc Type, Cycle, Initial Tax, Lower Tax, Pitch, "
                  "Break Point in this order");
        if (!title)
            fault(d, "TAX Table", "num", "no Title item \"Tax Table\"");
    }

    // The path is built from the folder as the system names it, with forward slashes, because it
    // goes straight to fopen and not through the INI reader. When the file cannot be opened both
    // counts are skipped without a fault.
    const std::string csv = dir + "/tax/fixed-tax-rates.csv";
    if (FILE* in = std::fopen(csv.c_str(), "rb")) {
        std::set<std::string> states;
        int entries = 0;
        char line[512];
        bool header = true;
        while (std::fgets(line, sizeof line, in)) {
            std::string l(line);
            // Both line ends are taken off, so a file with CR LF gives the same names and an empty
            // line is recognised as empty.
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r'))
                l.pop_back();
            if (l.empty())
                continue;
            // The first line that is not empty holds the column names and is not counted.
            if (header) {
                header = false;
                continue;
            }
            ++entries;
            // The state is the text between the first and second comma. In "x,Ohio,5" a is 1 and b
            // is 6, which leaves four characters from position 2. Without a first comma b stays
            // npos, so a + 1 is not formed from npos. A line with fewer than two commas counts as
            // an entry but adds no state.
            const std::size_t a = l.find(','), b = a == std::string::npos ? a : l.find(',', a + 1);
            if (b != std::string::npos)
                states.insert(l.substr(a + 1, b - a - 1));
        }
        std::fclose(in);
        // States are counted once each, through the set, while entries counts lines; a change to
        // the rate list has to be carried into both expected numbers.
        if (states.size() != 48)
            fault("tax/fixed-tax-rates.csv", "states", "count", std::to_string(states.size()) + " instead of 48");
        if (entries != 351)
            fault("tax/fixed-tax-rates.csv", "rates", "count", std::to_string(entries) + " instead of 351");
    }
}

// The transfer windows' texts.
void checkTransferMessages(const char* f)
{
    needNumbered(f, "Warning Message", "mes", {202, 203, 204});
    needNumbered(f, "Warning Title", "mes", {202, 203, 204});
    needAll(f, "Load/Save", {"ECRReceiveRSFile", "ECRSendRSFile"});
    needAll(f, "Command Button",
            {"NewEcrData", "UpdateEcrData", "MakeLogoData", "ECR2PC_BoR", "Set_COM", "FromECR", "FromPC"});
    needAll(f, "SECTION", {"MachienName"});
    // Three dialogs with the same two keys.
    for (const char* s : {"Send Choise Dialog", "Send Retry Dialog", "Choise Logo1or2"})
        needAll(f, s, {"msg", "title"});
    needNumbered(f, "Message Dialog", "mes", {7});
    needAll(f, "ToolTip", {"click"});
    needAll(f, "SelectFile", {"Label1", "Label2", "All-item", "No-item", "MSGNoFile", "TitleNoFile"});
    needAll(f, "Select File Dialog", {"Title", "PLURec"});
    needAll(f, "Communication Settings Dialog",
            {"Title", "TerminalNo", "ComPort", "Com1", "Com2", "DuplexType", "HalfDuplex", "FullDuplex", "BaudRate",
             "BPS1", "BPS2", "BPS3", "BPS4", "BPS5", "BPS6"});
    needAll(f, "Meltrin Settings", {"Title", "ExeName"});
    needAll(f, "LOGO Make", {"title", "make", "send", "label"});
    // Measured against the long buffer, unlike the other texts of this area, which are held to the
    // default size.
    needAll(f, "Filter", {"Meltrin"}, kIniBufLong);
}

void checkSalesMessages(const char* f)
{
    needAll(f, "Load/Save", {"SalesTitle", "ECRReceiveRSFile"});
    needAll(f, "Command Button", {"SalesFromECR", "SalesFromPC", "Set_COM2", "Prev"});
    needAll(f, "Sales", {"lblCaptureFrom",   "lblSelectItem", "fraX1",        "fraX2",          "chkX1Transaction",
                         "chkX2Transaction", "chkX1Clerk",    "chkX2Clerk",   "chkX1Hourly",    "chkX1Dept",
                         "chkX2Dept",        "chkX1PLU",      "chkX2PLU",     "chkX2DailyNet",  "optX1DeptAll",
                         "optX2DeptAll",     "optX1PLUAll",   "optX2PLUAll",  "optX1DeptRange", "optX2DeptRange",
                         "optX1PLURange",    "optX2PLURange", "ViewExistFile"});
    needAll(f, "SaveSales", {"MV-NGmsg", "MVtitle", "OWmsg", "OWtitle"});
    needAll(f, "ResultULSales", {"Trans", "Clerk", "Hourly", "Dept", "Plu", "DailyN"});
    needAll(f, "Communication Settings Dialog",
            {"frameTAB", "optTAB0", "optTAB1", "optTAB2", "optTAB3", "frameFractional", "optFractional0",
             "optFractional1"});
    needNumbered(f, "Warning Message", "mes", {1, 4});
    needNumbered(f, "Warning Title", "mes", {11});
}

// The windows that show a stored report set.
void checkSalesViewMessages(const char* f)
{
    needAll(f, "ResultULSales",
            {"title", "Captured", "Browsing", "DateOfReport", "Time", "ReportList", "TitleOfReport", "Range",
             "RangeAll", "Daily", "Term", "View"});
    needAll(f, "ViewSales",
            {"graph1",
             "graph2",
             "Label1",
             "StatusBarFirst",
             "sort-msg",
             "sort-title",
             "OverDate",
             "NextPage",
             "Top10otherName",
             "Top10Title",
             "GridCode",
             "GridText",
             "GridQuantity",
             "GridAmount",
             "GridFuncName",
             "GridFuncText",
             "GridHourly",
             "GridDeptCode",
             "GridYYMMDD",
             "GridClerkCustomerCounter",
             "GridClerkNet3Sales",
             "GridClerkCID",
             "GridClerkCACID",
             "GridClerkCheckChange",
             "GridClerkCommi1Sales",
             "GridClerkCommi2Sales",
             "GridClerkNonCommSales",
             "GridClerkNetSales"});
    needAll(f, "fncname", {"key1", "key2", "key3"});
    needAll(f, "ToolTip", {"choise-date"});
    needAll(f, "Sales", {"TreeRoot", "lblDateSelinPC", "lblViewSales"});
    needAll(f, "Command Button", {"View"});
    needAll(f, "ChoiceMachine", {"title", "880", "890", "msg"});
}

void checkLogoMessages(const char* f)
{
    needAll(f, "Load/Save",
            {"SaveImageTitle", "SendImageFile", "SendImageFile1", "SendImageFile2", "SaveImageFileHard",
             "SaveImageFileHard1", "SaveImageFileHard2"});
    needAll(f, "Command Button", {"Continue", "Send", "Save"});
    needAll(f, "MENU", {"FileItem", "FileExit"});
    needNumbered(f, "Message Dialog", "mes", {4});
    needNumbered(f, "Image Dialog", "mes", {2, 3, 4, 5, 6, 7, 8, 9, 10});
    needNumbered(f, "Common Dialog", "mes", {2, 3});
    needNumbered(f, "Image Confirm Dialog", "mes", {2, 3, 4, 10, 11});
}

// Passes the same file to each area. Areas list their keys independently, so a key used by two of
// them, such as "mes1" of Warning Message in the core and the sales windows, is reported twice
// when it is missing.
void checkMessages()
{
    const char* f = "Mes_Text.ini";
    checkCoreMessages(f);
    checkCardMessages(f);
    checkHomeMessages(f);
    checkPadPrintMessages(f);
    checkTransferMessages(f);
    checkSalesMessages(f);
    checkSalesViewMessages(f);
    checkLogoMessages(f);
}

void checkCodeTable()
{
    const char* f = "Code.ini";
    auto num = need(f, "XCHG CODE", "num");
    if (!num)
        return;
    // Entries run from C1 to C<num>. A missing one is reported by need() and the loop goes on with
    // the next.
    for (int i = 1; i <= intValue(*num); ++i) {
        const std::string key = "C" + std::to_string(i);
        auto v = need(f, "XCHG CODE", key);
        if (!v)
            continue;
        // Empty fields count too: "65,A,0,,65" gives five fields, the fourth of them empty.
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (;;) {
            std::size_t c = v->find(',', from);
            fields.push_back(v->substr(from, c == std::string::npos ? std::string::npos : c - from));
            if (c == std::string::npos)
                break;
            from = c + 1;
        }
        // From here on the indexes 0 to 4 are used without further tests, so an entry with another
        // field count must be left.
        if (fields.size() != 5) {
            fault(f, "XCHG CODE", key, "needs five fields");
            continue;
        }
        // The first field is the code on the ECR side and the last one the code on the PC side;
        // both have to fit a byte.
        const int ecr = intValue(fields[0]), pc = intValue(fields[4]);
        if (ecr < 0 || ecr > 255 || pc < 0 || pc > 255)
            fault(f, "XCHG CODE", key, "codes must lie in 0-255");
        else if (pc == 0)
            fault(f, "XCHG CODE", key, "PC code 0 is reserved for padding");
        // The third field says whether the entry has a picture, and only then does the fourth have
        // to name one. With 0 there the picture field may be empty.
        if (intValue(fields[2]) != 0 && !isPadPicture(fields[3]))
            fault(f, "XCHG CODE", key, "picture " + fields[3] + " is no pad picture");
    }
}

// Reads the lists that LoadCardList and LoadCardTitles fill, so it has to run after both. A title
// those loaders did not find shows up here as an empty Title.
void checkCardLists(bool dump)
{
    const CardLists& c = cardLists();
    need("DispSrv1.ini", "SRV", "num");
    need("DispPgm1.ini", "PGM", "num");
    for (std::int32_t k = 0; k < c.CardTotal; ++k) {
        const CardEntry& e = c.CardList[static_cast<std::size_t>(k)];
        // The dump goes to standard output and the faults to standard error, so the two can be
        // redirected separately.
        if (dump)
            std::printf("%s|%s|%d\n", e.GroupKey.c_str(), e.CardName.c_str(), e.SubCard);
        // The first CardGroup1Count cards have their titles in section SRV and the remaining ones
        // in PGM; the position in the list decides which section is named.
        if (e.Title.empty())
            fault("Mes_Text.ini", k < c.CardGroup1Count ? "SRV" : "PGM", e.GroupKey,
                  "missing (title of \"" + trimBlanks(e.CardName) + "\")");
    }
}

// Items whose data travel with another item's card (their page names no card).
const std::set<std::string> kDataOnlyItems = {"RAMTAX"};

// Turns the recorded boxes into faults, from position boxesBefore on: those of the table loading
// in main and those raised by the calls at the top of this function.
void checkItems(ui::ScriptedMessageBoxes& boxes, std::size_t boxesBefore)
{
    // The loop below drops what GetSaveFileName returns; it is there for the boxes the call may
    // raise. It must stay ahead of the loop over the boxes, or those would go unreported.
    const auto& items = transferLists().ModelFileList;
    // the save files of every item must be known as well
    for (const TransferFileItem& item : items)
        for (std::int32_t f = 1; f <= item.FileCount; ++f)
            GetSaveFileName(item.Name, f);

    // Finds the item a box speaks of by its name between double hyphens. The second item gives
    // "file2"; a text that names no item is filed under "filenum".
    auto keyOf = [&](const std::string& text) {
        for (std::size_t n = 0; n < items.size(); ++n)
            if (text.find("--" + items[n].Name + "--") != std::string::npos)
                return "file" + std::to_string(n + 1);
        return std::string("filenum");
    };
    for (std::size_t b = boxesBefore; b < boxes.boxes().size(); ++b) {
        const auto& box = boxes.boxes()[b];
        fault("Meltsys.ini", "FILE", keyOf(box.text), box.text + " (box \"" + box.caption + "\")");
    }

    const CardLists& c = cardLists();
    for (std::size_t n = 0; n < items.size(); ++n) {
        const TransferFileItem& item = items[n];
        // Without this exception the item would be reported below for a page that no card answers
        // to.
        if (kDataOnlyItems.count(item.Name))
            continue;
        for (const std::string& page : TransferPageNames(item)) {
            if (page.empty())
                continue;  // already reported through its box
            // The search stops at the first match, and names are compared as stored, without
            // trimming.
            bool found = false;
            for (std::int32_t k = 0; k < c.CardTotal && !found; ++k)
                found = c.CardList[static_cast<std::size_t>(k)].CardName == page;
            if (!found)
                fault("Meltsys.ini", "FILE", "file" + std::to_string(n + 1),
                      "page \"" + page + "\" of item \"" + item.Name + "\" names no card");
        }
    }
}

// The raw "key<i>" lines of a card section, from the Ctrldata file that has "num".
void checkFieldLines(const std::string& code)
{
    // Without a "num" there is nothing to walk, so the function leaves without a fault of its own.
    auto num = findNumbered(DefSet::Ctrldata, code, "num");
    if (!num)
        return;
    // Only the last part of the path goes into the messages. Without a separator find_last_of
    // gives npos, which plus 1 is 0, so the whole name is kept.
    const std::string file = num->file.substr(num->file.find_last_of("\\/") + 1);
    for (int i = 1; i <= intValue(num->value); ++i) {
        const std::string key = "key" + std::to_string(i);
        // Read from the very file in which "num" was found, so count and lines belong together.
        auto line = iniValue(num->file, code, key);
        if (!line)
            continue;
        std::vector<std::string> f;
        std::size_t from = 0;
        // Cuts off at most seven fields; what is left, further commas included, becomes the
        // eighth. "a,b,c,d,X,5,g,100,h" ends with f[7] = "100,h". When the commas run out early,
        // `from` is set to npos and no eighth field is added.
        for (int k = 0; k < 7; ++k) {
            std::size_t c = line->find(',', from);
            f.push_back(line->substr(from, c == std::string::npos ? std::string::npos : c - from));
            if (c == std::string::npos) {
                from = std::string::npos;
                break;
            }
            from = c + 1;
        }
        if (from != std::string::npos)
            f.push_back(line->substr(from));
        if (f.size() < 8)
            continue;  // reported through the definition box
        // The fields used below are f[1] column name, f[4] type, f[5] width and f[7], whose number
        // is the maximum. The size test above makes these indexes valid.
        const std::string& type = f[4];
        const int width = intValue(f[5]);
        const double maximum = numericValue(f[7]);
        // An X field is stored in 2 * width + 2 characters, the same sum collectLayouts uses.
        // Width 41 needs 84 and passes, width 42 needs 86 and is reported.
        if (type == "X" && 2 * width + 2 > 84)
            fault(file, code, key,
                  "X width " + std::to_string(width) + " needs " + std::to_string(2 * width + 2) + " > 84");
        const bool decimal = type == "P" || type == "PC" || type == "PS" || type == "PSC" || type.rfind("PD", 0) == 0 ||
                             type.rfind("PF", 0) == 0;
        // The limit is the first number with too many digits: at width 4 a P field may go up to
        // 9999. PS and PSC have one place less for digits, so the same width ends at 999.
        if (decimal && maximum >= std::pow(10.0, width - ((type == "PS" || type == "PSC") ? 1 : 0)))
            fault(file, code, key, "maximum does not fit width " + std::to_string(width));
        // Here the digits are hexadecimal: width 2 holds up to 255, and 256 is reported.
        if (type == "H" && maximum >= std::pow(16.0, width))
            fault(file, code, key, "maximum does not fit width " + std::to_string(width));
        const std::string& group = f[1];
        if (!group.empty() && std::string("^#[\\").find(group[0]) == std::string::npos && !isPlainDataFileName(group))
            fault(file, code, key, "data file name \"" + group + "\" is not a plain file name");
        // Looks for a save file of any known item that equals the column name, without regard to
        // case and with the part from the first dot cut off. Once one is found, the inner loop of
        // each remaining item ends at its first test.
        if (!group.empty() && std::string("^#[\\").find(group[0]) == std::string::npos) {
            bool known = false;
            for (std::string_view item : knownItems())
                for (std::int32_t n = 1; n <= GetFileKind(item) && !known; ++n)
                    known = lowerAscii(GetSaveFileName(item, n)) == lowerAscii(group.substr(0, group.find('.')));
            if (!known)
                fault(file, code, key, "column name \"" + group + "\" is no save file of an item");
        }
    }
}

// The stored layout of a data-file group: the width of every column as the
// card definitions give it, and where each came from.
struct ColumnWidth {
    std::int32_t width = 0;
    // Lets a width conflict name the place that set the width first.
    std::string origin;  // "card code / field name"
    // Kept for the messages and for recognising a "Pitch" column in checkRecordFixtures.
    std::string name;
};
// Filled card by card through collectLayouts and read by checkRecordFixtures, which therefore has
// to run after checkCards. The inner map keeps the columns in ascending order, which the building
// of the expected widths makes use of.
std::map<std::string, std::map<std::int32_t, ColumnWidth>> g_layouts;  // lower-case group -> column -> width

// A "Pitch" field stands for the 72 two-character slots of a tax table.
constexpr std::int32_t kPitchSlots = 72;

// The test for empty comes first, because group[0] of an empty view must not be read.
bool namesDataFile(std::string_view group)
{
    return !group.empty() && std::string_view("^#[\\").find(group[0]) == std::string_view::npos;
}

// The stored widths of the open card's data-file fields, as the writers put them.
void collectLayouts(const std::string& code)
{
    const CardData& c = cardData();
    for (std::int32_t i = 0; i < c.FieldCount; ++i) {
        const FieldDef& f = c.FieldTable[static_cast<std::size_t>(i)];
        if (!namesDataFile(f.ColumnName))
            continue;
        std::int32_t width = f.Width;
        // A text field of width 12 takes 26 characters in the file. Department and PLU take their
        // width from GetFileInfoWidth in place of the field definition; the doubling and the added
        // 2 are the same.
        if (f.TypeCode == "X")
            width = 2 * ((code == "Department" || code == "PLU") ? GetFileInfoWidth(cardData(), i) : f.Width) + 2;
        const std::string origin = code + " / " + f.Name;
        auto& columns = g_layouts[lowerAscii(f.ColumnName)];
        // The first card to name a column sets its width, and later ones are measured against it.
        // A conflict is reported but does not replace the stored width, so the reference stays the
        // same for the cards that follow. Repeating the same width changes nothing.
        auto [at, fresh] = columns.try_emplace(f.Column, ColumnWidth{width, origin, f.Name});
        if (!fresh && at->second.width != width)
            fault("Ctrldata1.ini", code, f.Name,
                  "column " + std::to_string(f.Column) + " of \"" + f.ColumnName + "\" is " + std::to_string(width) +
                      " characters wide here but " + std::to_string(at->second.width) + " in " + at->second.origin);
    }
}

// Each first line in `dir` (one "<group>.lnk" per data file, "<group>" itself
// for a group that names its own file such as "FuncText.bck") must have
// exactly the field count and widths of its group; every group needs one.
void checkRecordFixtures(const std::string& dir)
{
    std::set<std::string> seen;
    DIR* d = opendir(dir.c_str());
    if (!d) {
        fault(dir, "-", "-", "no such folder");
        // Leaving here also skips the last loop, which would otherwise report each group as having
        // no first line.
        return;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        // More than four characters are needed both for the substr and to leave a name in front of
        // the extension; a file called just ".lnk" is passed over.
        if (n.size() > 4 &&
            (lowerAscii(n.substr(n.size() - 4)) == ".lnk" || lowerAscii(n.substr(n.size() - 4)) == ".bck"))
            names.push_back(n);
    }
    closedir(d);
    // readdir gives no fixed order, so sorting keeps the output the same from run to run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // "Plu.lnk" stands for group "plu", while "FuncText.bck" keeps its extension and stands
        // for "functext.bck". Both are lowered, as the keys of g_layouts are.
        const bool ownName = lowerAscii(name.substr(name.size() - 4)) != ".lnk";
        const std::string group = lowerAscii(ownName ? name : name.substr(0, name.size() - 4));
        // Marked before the tests, so a file that fails one of them is not reported again as
        // absent by the last loop.
        seen.insert(group);
        auto layout = g_layouts.find(group);
        if (layout == g_layouts.end()) {
            fault(name, group, "-", "no card defines this data file");
            continue;
        }
        std::FILE* f = std::fopen((dir + "/" + name).c_str(), "rb");
        std::string bytes;
        // A file that cannot be opened leaves bytes empty and is then reported by the line-end
        // test.
        if (f) {
            char buf[4096];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                bytes.append(buf, n);
            std::fclose(f);
        }
        // The first CR LF must also be the last two bytes. This rules out a second line, a missing
        // line end and anything after it.
        const std::size_t end = bytes.find("\r\n");
        if (end == std::string::npos || end + 2 != bytes.size()) {
            fault(name, group, "-", "must hold exactly one line ending in CR LF");
            continue;
        }
        std::vector<std::string> fields;
        for (std::size_t from = 0;;) {
            const std::size_t comma = bytes.find(',', from);
            // The last field runs up to the CR, so the line end is not counted into its width.
            fields.push_back(bytes.substr(from, (comma == std::string::npos || comma > end ? end : comma) - from));
            if (comma == std::string::npos || comma > end)
                break;
            from = comma + 1;
        }
        // expected widths by field position (from 1)
        std::vector<std::int32_t> widths;
        std::vector<std::string> names_;
        // Puts each width at its column number less one and fills gaps with -1: columns 1 and 3
        // with widths 4 and 6 give 4, -1, 6. Columns ascend, so the vectors only grow and end with
        // the highest column.
        for (const auto& [column, w] : layout->second) {
            // Columns below 1 have no place in the line.
            if (column < 1)
                continue;
            if (std::size_t(column) > widths.size()) {
                widths.resize(std::size_t(column), -1);
                names_.resize(std::size_t(column));
            }
            widths[std::size_t(column - 1)] = w.width;
            names_[std::size_t(column - 1)] = w.name;
        }
        // Repeats the last width 71 times, which with the one already there makes kPitchSlots
        // fields. This works only with Pitch as the last column; copies in the middle would shift
        // the columns behind it.
        if (!names_.empty() && names_.back() == "Pitch")
            for (std::int32_t k = 1; k < kPitchSlots; ++k) {
                widths.push_back(widths.back());
                names_.push_back("Pitch");
            }
        // With a different count the positions no longer correspond, so comparing single widths
        // would only produce follow-up faults.
        if (fields.size() != widths.size()) {
            fault(name, group, "-",
                  std::to_string(fields.size()) + " fields, the definitions give " + std::to_string(widths.size()));
            continue;
        }
        for (std::size_t k = 0; k < fields.size(); ++k) {
            // A gap from the fill value -1: the file has a field here, but no card defines the
            // column.
            if (widths[k] < 0)
                fault(name, group, "field " + std::to_string(k + 1), "no field definition names this column");
            else if (std::int32_t(fields[k].size()) != widths[k])
                fault(name, group, "field " + std::to_string(k + 1) + " (" + names_[k] + ")",
                      "width " + std::to_string(fields[k].size()) + ", the definitions give " +
                          std::to_string(widths[k]));
        }
    }
    // The opposite direction: groups the cards define but for which the folder held no file.
    for (const auto& [group, columns] : g_layouts)
        if (!seen.count(group))
            fault(dir, group, "-", "no first line for this data file");
}

// Opens every card's definitions as the editor does, without windows.
void checkCards(ui::ScriptedMessageBoxes& boxes)
{
    const CardLists& lists = cardLists();
    std::set<std::string> codes;
    for (std::int32_t k = 0; k < lists.CardTotal; ++k) {
        const std::string card = trimBlanks(lists.CardList[static_cast<std::size_t>(k)].CardName);
        const std::string& groupKey = lists.CardList[static_cast<std::size_t>(k)].GroupKey;
        // The number is read from the fourth character of the group key on; 1000 or more marks a
        // heading. The length test comes first, so a short key counts as an ordinary card.
        if (card.empty() || (groupKey.size() > 3 && intValue(groupKey.substr(3)) >= 1000))
            continue;  // a group heading, not a card
        // The code is the card name up to its first blank, or the whole name without one. Several
        // cards can share a code, and the set makes sure the raw lines behind it are tested once.
        const std::string code = card.substr(0, card.find(' '));
        if (codes.insert(code).second)
            checkFieldLines(code);
        // Remembers how many boxes exist already, so that only those of this card are reported
        // under its name.
        const std::size_t before = boxes.boxes().size();
        // Each card starts from a cleared state. Mode, file code, card name and DataKind are then
        // set before the loaders run, in the same order as in loadCard.
        resetCardData();
        CardData& c = cardData();
        c.DispMode = kDispModeProgram;
        c.CurrentFileCode = code;
        globals().CurrentCardName = card;
        c.DataKind = GetCtrlReadWrite(code, card);
        bool ok = LoadCtrlData(cardData(), code);
        if (ok) {
            InitFieldMap(cardData());
            // Stands before the display definitions are loaded, so the widths of a card are
            // collected even when LoadDispDefs fails.
            collectLayouts(code);
            LoadBitTable(cardData(), card);
            SortOptionsByList(cardData(), c.OptionCount);
            RefreshOptionList(cardData(), c.OptionCount);
            ok = LoadDispDefs(cardData(), card);
        }
        if (ok) {
            LoadPgmTextTable(cardData(), card);
            ApplyPgmTexts(cardData());
        }
        // Comes before the test of ok, because a load that failed may have left its explanation in
        // these boxes.
        for (std::size_t b = before; b < boxes.boxes().size(); ++b)
            fault("DispPgm1.ini", card, "-", "box \"" + boxes.boxes()[b].text + "\"");
        if (!ok)
            continue;
        // In fields of type B, Column is taken as the number of the option list, and two such
        // fields of one card must not share it.
        std::set<std::int32_t> lists_;
        for (const FieldDef& f : c.FieldTable) {
            if (f.TypeCode == "B" && f.OptionTotal == 0)
                fault("BitTbl.ini", f.ColumnName, f.Name, "option field of card \"" + card + "\" has no options");
            if (f.TypeCode == "B" && !lists_.insert(f.Column).second)
                fault("Ctrldata1.ini", code, f.Name, "list number used twice");
        }
        // Times of day are whole numbers hhmm of fields the card has.
        if (auto times = findNumbered(DefSet::Ctrldata, code, "HourMinute")) {
            // The added comma lets the last name end like the others: "OPEN,CLOSE" becomes
            // "OPEN,CLOSE," and gives two names. Each turn removes one name with its comma, and
            // the loop ends when no comma is left.
            std::string rest = times->value + ",";
            for (std::size_t at; (at = rest.find(',')) != std::string::npos; rest.erase(0, at + 1)) {
                const std::string name = rest.substr(0, at);
                const std::int32_t i = FindFieldIndex(cardData(), name);
                if (i < 0)
                    fault("Ctrldata1.ini", code, "HourMinute", "names no field \"" + name + "\"");
                else if (c.FieldTable[static_cast<std::size_t>(i)].TypeCode != "P")
                    fault("Ctrldata1.ini", code, "HourMinute", "field \"" + name + "\" is not of type P");
            }
        }
        bool line1 = false;
        for (std::int32_t i = 0; i < c.DisplayItemCount; ++i) {
            const DisplayItem& d = c.DisplayItems[static_cast<std::size_t>(i)];
            line1 = line1 || d.FieldName == "Line1";
            // Items of these kinds need no field behind them; for other kinds the field name has
            // to be found in the card. "Bottun" is compared as spelled.
            static const std::set<std::string> own = {"Title", "Line", "Combo", "Label", "Bottun"};
            if (!own.count(d.Kind) && FindFieldIndex(cardData(), d.FieldName) < 0)
                fault("DispPgm1.ini", card, "key" + std::to_string(i + 1),
                      "item \"" + d.FieldName + "\" names no field");
        }
        // One item of that name anywhere on the card is enough.
        if (!line1)
            fault("DispPgm1.ini", card, "num", "no \"Line1\" item");
        // Works on the definitions loaded above, so it must run before the next card resets them.
        // It also changes the character size in the shared data, which is why it stands last.
        for (const auto& [key, problem] : defcheck::cardLayoutProblems(card))
            fault("DispPgm1.ini", card, key, problem);
    }
}

// Returns 2, as for a folder that does not exist, so a wrong call can be told from a set with
// problems, which gives 1.
int usage()
{
    std::fprintf(stderr, "usage: defcheck [--dir FOLDER] [--dump-cards] [--records FOLDER]\n"
                         "       defcheck [--dir FOLDER] --load CARD --work FOLDER\n");
    return 2;
}

// Opens one card on the data files of `work` by the editor's load road and
// prints its record table: "row: cell|cell|...", cells right-trimmed.
int loadCard(const std::string& card, const std::string& work, ui::ScriptedMessageBoxes& boxes)
{
    // The name has to equal a trimmed name of the card list in full; a file code alone does not
    // open a card.
    const CardLists& lists = cardLists();
    bool listed = false;
    for (std::int32_t k = 0; k < lists.CardTotal && !listed; ++k)
        listed = trimBlanks(lists.CardList[static_cast<std::size_t>(k)].CardName) == card;
    if (!listed) {
        std::fprintf(stderr, "defcheck: no card \"%s\" in the card list\n", card.c_str());
        return 1;
    }
    // Set before any load below, in the path form the loaders use and with its closing separator.
    globals().WorkDir = plat::appendSlash(plat::toWindows(work));
    const std::string code = card.substr(0, card.find(' '));
    const std::size_t before = boxes.boxes().size();
    resetCardData();
    CardData& c = cardData();
    c.DispMode = kDispModeProgram;
    c.CurrentFileCode = code;
    // The block for ordinary cards. The Stack_Report branch below replaces it with the one that
    // GetCtrlBlock names for the code.
    c.DataBlockSuffix = "01";
    globals().CurrentCardName = card;
    c.DataKind = GetCtrlReadWrite(code, card);
    bool ok = LoadCtrlData(cardData(), code);
    if (ok) {
        InitFieldMap(cardData());
        LoadBitTable(cardData(), card);
        SortOptionsByList(cardData(), c.OptionCount);
        RefreshOptionList(cardData(), c.OptionCount);
    }
    std::int32_t rows = 0;
    if (ok && card.find("Stack_Report") != std::string::npos) {
        c.DataBlockSuffix = GetCtrlBlock(code);
        // The stack report is loaded only when the card data were; otherwise ok is false and
        // nothing is printed as a table.
        ok = LoadCardData(cardData()) && LoadStackReport(cardData());
        rows = c.LoadedRecordCount;
    } else if (ok) {
        // Each kind of card has its own loader and its own count of rows: LoadedRecordCount for
        // tables, PluRecordOffset for the PLU kinds, RecordOffset for the rest. Loader and count
        // have to be changed together.
        switch (c.DataKind) {
        case kTableKind:
        case kTableListKind:
            ok = LoadCardData(cardData());
            rows = c.LoadedRecordCount;
            break;
        case kPluFileKind:
        case kPluRefFileKind:
        case kPluFileListKind:
        case kPluRefFileListKind:
            ok = LoadRecords(cardData(), 0, 1, kMaxWindowRows);
            rows = c.PluRecordOffset;
            break;
        default:
            ok = LoadRecordPage(cardData(), 0, 1, kMaxWindowRows);
            rows = c.RecordOffset;
            break;
        }
    }
    // Printed first, so that the reason appears ahead of the line saying that the card was not
    // opened.
    for (std::size_t b = before; b < boxes.boxes().size(); ++b)
        std::fprintf(stderr, "defcheck: box \"%s\" (\"%s\")\n", boxes.boxes()[b].text.c_str(),
                     boxes.boxes()[b].caption.c_str());
    if (!ok) {
        std::fprintf(stderr, "defcheck: card \"%s\" was not opened\n", card.c_str());
        return 1;
    }
    std::printf("%s: %d records, %d columns\n", card.c_str(), GetRecordCount(cardData()), c.RecordColumnCount);
    // Limited by the loader's count and by the last row the table really has. Rows and columns
    // both count from 1.
    for (std::int32_t r = 1; r <= rows && r <= c.RecordData.lastRow(); ++r) {
        std::printf("%d:", r);
        for (std::int32_t col = 1; col <= c.RecordColumnCount; ++col)
            std::printf("%s%s", col == 1 ? "" : "|", c.RecordData.rtrimmed(col, r).c_str());
        std::printf("\n");
    }
    // A box makes the result 1 even if the table could be printed, so a script notices a load that
    // raised one.
    return boxes.boxes().size() == before ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    plat::init(argc, argv);
    std::string dir = ".", records, load, work;
    bool dump = false;
    for (int i = 1; i < argc; ++i) {
        // The test for a following argument lets "--dir" at the very end fall through to usage().
        // The value is consumed by ++i and not looked at as an option.
        if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc)
            dir = argv[++i];
        else if (std::strcmp(argv[i], "--dump-cards") == 0)
            dump = true;
        else if (std::strcmp(argv[i], "--records") == 0 && i + 1 < argc)
            records = argv[++i];
        else if (std::strcmp(argv[i], "--load") == 0 && i + 1 < argc)
            load = argv[++i];
        else if (std::strcmp(argv[i], "--work") == 0 && i + 1 < argc)
            work = argv[++i];
        else
            return usage();
    }
    // --load and --work make sense only together. An empty value counts as not given.
    if (load.empty() != work.empty())
        return usage();
    char resolved[4096];
    if (!realpath(dir.c_str(), resolved)) {
        std::fprintf(stderr, "defcheck: no folder %s\n", dir.c_str());
        return 2;
    }
    // Must come before the first INI access, since need() builds its paths from globals().IniDir.
    setAllFolders(plat::toWindows(resolved));
    // A missing MACHINE_ID gives an empty name here without a message; in the full check,
    // checkStartupFiles reports it.
    globals().MachineName =
        iniValue(globals().ProgramDir + "kavora.ini", "SYSTEM INFO", "MACHINE_ID", kIniBufLong).value_or(std::string());

    // Has to exist before the loaders run. Boxes they raise are recorded and answered with OK, so
    // the tool never waits for a user and can report the texts afterwards.
    ui::ScriptedMessageBoxes boxes(ui::ScriptedMessageBoxes::Unscripted::Record);
    boxes.answerRestWith(ui::vbOK);

    // With --load the tool opens this one card and ends with its result; the checks below, and the
    // fault count, play no part.
    if (!load.empty()) {
        char workResolved[4096];
        if (!realpath(work.c_str(), workResolved)) {
            std::fprintf(stderr, "defcheck: no folder %s\n", work.c_str());
            return 2;
        }
        // The tables loadCard relies on, starting with the card list it searches. Titles are left
        // out, since the printed table does not show them.
        LoadXchgCodeTable();
        LoadCardList();
        LoadFileInfo();
        BuildSelectFileList();
        return loadCard(load, workResolved, boxes);
    }

    // These checks read the INI files by themselves, so they can run before the shared tables are
    // loaded and still report when a loader would stumble over the same gap.
    checkStartupFiles();
    checkMessages();
    checkHomeAndTaxCards(resolved);
    checkCodeTable();
    checkPluTextSizes();

    // the start-up's shared tables, in kavora's order
    const std::size_t boxesBefore = boxes.boxes().size();
    LoadXchgCodeTable();
    LoadCardList();
    LoadCardTitles();
    BuildSelectFileList();
    // Needs the list and the titles, both loaded just above.
    checkCardLists(dump);
    // Takes the boxes from boxesBefore on, so it follows the loaders whose boxes it reports and
    // precedes checkCards, which reports its own.
    checkItems(boxes, boxesBefore);
    LoadFileInfo();
    checkCards(boxes);
    // Possible only after checkCards, which collects the column widths the files are measured
    // against.
    if (!records.empty())
        checkRecordFixtures(records);

    if (g_faults != 0) {
        std::fprintf(stderr, "defcheck: %d problem(s) in %s\n", g_faults, resolved);
        return 1;
    }
    return 0;
}
