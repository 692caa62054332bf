// defcheck [--dir D] [--dump-cards]
// Loads the INI set in D (default: the current folder) the way kavora does at
// start-up and prints "File [Section] key: problem" on stderr for every key a
// reader misses or would cut, every box the card and transfer lists raise,
// and every item page that names no card. Exit 0 when the set is sound.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "kavora/cardlist.h"
#include "kavora/codetable.h"
#include "kavora/filelist.h"
#include "kavora/kavoraini.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "plat/init.h"
#include "plat/path.h"
#include "ui/msgbox/msgbox.h"

namespace {

using namespace kavora;

int g_faults = 0;

void fault(std::string_view file, std::string_view section, std::string_view key, std::string_view problem)
{
    ++g_faults;
    std::fprintf(stderr, "%.*s [%.*s] %.*s: %.*s\n", int(file.size()), file.data(), int(section.size()),
                 section.data(), int(key.size()), key.data(), int(problem.size()), problem.data());
}

// The value as kavora reads it, or a fault when it is missing or longer than
// the reader's buffer keeps.
std::optional<std::string> need(std::string_view file, std::string_view section, std::string_view key,
                                std::uint32_t size = kIniBuf)
{
    std::string v = readIni(globals().IniDir + std::string(file), section, key, kIniBufKeys);
    if (isMissing(v)) {
        fault(file, section, key, "missing");
        return std::nullopt;
    }
    if (v.size() > size - 1) {
        fault(file, section, key,
              "too long (" + std::to_string(v.size()) + " characters, at most " + std::to_string(size - 1) + ")");
        return std::nullopt;
    }
    return v;
}

void needAll(std::string_view file, std::string_view section, std::initializer_list<std::string_view> keys,
             std::uint32_t size = kIniBuf)
{
    for (std::string_view k : keys)
        need(file, section, k, size);
}

void needNumbered(std::string_view file, std::string_view section, std::string_view prefix,
                  std::initializer_list<int> numbers)
{
    for (int n : numbers)
        need(file, section, std::string(prefix) + std::to_string(n));
}

void checkStartupFiles()
{
    // kavora.ini
    need("kavora.ini", "SYSTEM INFO", "MACHINE_ID", kIniBufLong);
    if (auto num = need("kavora.ini", "FILE INFO", "NUM", kIniBufLong)) {
        for (int i = 1; i <= intValue(*num); ++i)
            if (auto v = need("kavora.ini", "FILE INFO", "I" + std::to_string(i), kIniBufLong)) {
                std::string name = v->substr(0, v->find(','));
                need("kavora.ini", "FILE2 INFO", name, kIniBufLong);
            }
    }
    needAll("kavora.ini", "FILE3 INFO", {"SIZE"}, kIniBufLong);
    needAll("kavora.ini", "SalesSetting",
            {"X1Trans", "X1Clerk", "X1Hourly", "X1Dept", "X1Plu", "X2Trans", "X2Clerk", "X2DailyN", "X2Dept",
             "X2Plu", "TAB", "FraQty"});
    // Kavrsys.ini and Meltsys.ini
    needAll("Kavrsys.ini", "SYSTEM INFO", {"INIDIR", "VCDIR", "WORKDIR", "MTWORKDIR"}, kIniBufLong);
    needAll("Meltsys.ini", "MELTRIN", {"dirname", "convexename", "exename", "usebps"}, kIniBufLong);
    needAll("Meltsys.ini", "ALLRAM", {"filename1"}, kIniBufLong);
    if (auto num = need("Meltsys.ini", "FILE", "filenum", kIniBufLong)) {
        for (int n = 1; n <= intValue(*num); ++n) {
            need("Meltsys.ini", "FILE", "file" + std::to_string(n), kIniBufLong);
            need("Meltsys.ini", "FILE", "file" + std::to_string(n) + "maxnum", kIniBufLong);
            need("Mes_Text.ini", "Select File Dialog", "file" + std::to_string(n), kIniBufLong);
        }
    }
}

void checkMessages()
{
    const char* f = "Mes_Text.ini";
    needAll(f, "Window Title", {"Title", "SalesTitle"});
    needNumbered(f, "Warning Message", "mes", {4, 5, 6, 7, 8, 10, 11, 12, 13, 15, 16, 17, 19, 20, 21, 29, 31, 38, 107});
    needNumbered(f, "Warning Title", "mes", {3, 4, 5, 6, 8, 10, 11, 14, 16, 21, 103});
    needAll(f, "Save tmpfile Dialog", {"msg", "title"});
    needAll(f, "Command Button", {"Apply", "Next", "Prev", "Home", "Exit", "OK", "Cancel", "Tax-Nego"});
    needAll(f, "MENU",
            {"EditItem", "EditCut", "EditCopy", "EditPast", "EditCreate", "EditDelete", "EditStackAdd",
             "EditSatckDelete", "EditCharacter", "OptionItem", "OptionSettings", "OptionPLUText", "OptionFonts",
             "HelpItem", "HelpContents", "HelpSearch", "HelpAbout"});
    needNumbered(f, "About Dialog", "mes", {1, 2, 3});
    needNumbered(f, "Message Dialog", "mes", {1, 2});
    needNumbered(f, "Print Dialog", "mes", {2});
}

void checkCodeTable()
{
    const char* f = "Code.ini";
    auto num = need(f, "XCHG CODE", "num");
    if (!num)
        return;
    for (int i = 1; i <= intValue(*num); ++i) {
        const std::string key = "C" + std::to_string(i);
        auto v = need(f, "XCHG CODE", key);
        if (!v)
            continue;
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (;;) {
            std::size_t c = v->find(',', from);
            fields.push_back(v->substr(from, c == std::string::npos ? std::string::npos : c - from));
            if (c == std::string::npos)
                break;
            from = c + 1;
        }
        if (fields.size() != 5) {
            fault(f, "XCHG CODE", key, "needs five fields");
            continue;
        }
        const int ecr = intValue(fields[0]), pc = intValue(fields[4]);
        if (ecr < 0 || ecr > 255 || pc < 0 || pc > 255)
            fault(f, "XCHG CODE", key, "codes must lie in 0-255");
        else if (pc == 0)
            fault(f, "XCHG CODE", key, "PC code 0 is reserved for padding");
    }
}

void checkCardLists(bool dump)
{
    const CardLists& c = cardLists();
    need("DispSrv1.ini", "SRV", "num");
    need("DispPgm1.ini", "PGM", "num");
    for (std::int32_t k = 0; k < c.CardTotal; ++k) {
        const CardEntry& e = c.CardList[static_cast<std::size_t>(k)];
        if (dump)
            std::printf("%s|%s|%d\n", e.GroupKey.c_str(), e.CardName.c_str(), e.SubCard);
        if (e.Title.empty())
            fault("Mes_Text.ini", k < c.CardGroup1Count ? "SRV" : "PGM", e.GroupKey,
                  "missing (title of \"" + trimBlanks(e.CardName) + "\")");
    }
}

// Items whose data travel with another item's card (their page names no card).
const std::set<std::string> kDataOnlyItems = {"RAMTAX"};

void checkItems(ui::ScriptedMessageBoxes& boxes, std::size_t boxesBefore)
{
    const auto& items = transferLists().ModelFileList;
    // the save files of every item must be known as well
    for (const TransferFileItem& item : items)
        for (std::int32_t f = 1; f <= item.FileCount; ++f)
            GetSaveFileName(item.Name, f);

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
        if (kDataOnlyItems.count(item.Name))
            continue;
        std::size_t from = 0;
        for (std::int32_t p = 0; p < item.PageKind; ++p) {
            std::size_t tab = item.PageNames.find('\t', from);
            std::string page = item.PageNames.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
            from = tab == std::string::npos ? item.PageNames.size() : tab + 1;
            if (page.empty())
                continue;   // already reported through its box
            bool found = false;
            for (std::int32_t k = 0; k < c.CardTotal && !found; ++k)
                found = c.CardList[static_cast<std::size_t>(k)].CardName == page;
            if (!found)
                fault("Meltsys.ini", "FILE", "file" + std::to_string(n + 1),
                      "page \"" + page + "\" of item \"" + item.Name + "\" names no card");
        }
    }
}

int usage()
{
    std::fprintf(stderr, "usage: defcheck [--dir FOLDER] [--dump-cards]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    plat::init(argc, argv);
    std::string dir = ".";
    bool dump = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc)
            dir = argv[++i];
        else if (std::strcmp(argv[i], "--dump-cards") == 0)
            dump = true;
        else
            return usage();
    }
    char resolved[4096];
    if (!realpath(dir.c_str(), resolved)) {
        std::fprintf(stderr, "defcheck: no folder %s\n", dir.c_str());
        return 2;
    }
    setAllFolders(plat::toWindows(resolved));
    globals().MachineName = iniValue(globals().ProgramDir + "kavora.ini", "SYSTEM INFO", "MACHINE_ID", kIniBufLong)
                                .value_or(std::string());

    ui::ScriptedMessageBoxes boxes(ui::ScriptedMessageBoxes::Unscripted::Record);
    boxes.answerRestWith(ui::vbOK);

    checkStartupFiles();
    checkMessages();
    checkCodeTable();

    // the start-up's shared tables, in kavora's order
    const std::size_t boxesBefore = boxes.boxes().size();
    LoadXchgCodeTable();
    LoadCardList();
    LoadCardTitles();
    BuildSelectFileList();
    checkCardLists(dump);
    checkItems(boxes, boxesBefore);

    if (g_faults != 0) {
        std::fprintf(stderr, "defcheck: %d problem(s) in %s\n", g_faults, resolved);
        return 1;
    }
    return 0;
}
