/*
 * Turns the ticked report choice into the command file of a sales upload. SetUploadItems marks the
 * kinds to fetch, and CreateSalesCmdFile then writes a header line and the lines salesCmdLines
 * builds from the marked kinds. X1 and X2 of a kind share one request, so their ranges are first
 * merged into one that covers both; cutting each report back to its own codes is left to the
 * conversion after the upload.
 */
#include "sales/cmdline.h"

#include "kavora/kavoraini.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"
#include "kv/text.h"
#include "kv/vb.h"
#include "msgbox/msgbox.h"
#include "plat/wildcard.h"
#include "sales/lines.h"

namespace sales {

namespace {

bool isSalesModel(std::string_view m) { return m == "RQ-K516U" || m == "RQ-K716U" || m == "TW-M880V"; }

std::string padded(std::string_view kind, std::string_view text)
{
    std::string code = kv::trimBlanks(text);
    // PadSalesCode works in place on the trimmed copy, so the codes held in the choice stay as
    // typed.
    kavora::PadSalesCode(kind, code);
    return code;
}

std::string joinRange(std::string_view kind, std::string_view from, std::string_view to)
{
    return padded(kind, from) + "-" + padded(kind, to);
}

// "/" asks for the whole kind, and one side set to All is enough for it. Otherwise the smaller
// from and the larger to are taken: X1 10-20 with X2 50-60 requests 10-60, including codes neither
// report wants.
std::string negotiate(std::string_view kind, const RangeGroup& x1, const RangeGroup& x2)
{
    if (x1.option == RangeOption::All)
        return "/";
    if (x1.option == RangeOption::Range) {
        if (x2.option == RangeOption::All)
            return "/";
        if (x2.option == RangeOption::Range) {
            // The texts are compared by value because they are not padded yet; "9" has to count as
            // less than "10".
            std::string_view from = vb::val(x2.from) < vb::val(x1.from) ? x2.from : x1.from;
            std::string_view to = vb::val(x2.to) >= vb::val(x1.to) ? x2.to : x1.to;
            return joinRange(kind, from, to);
        }
        return joinRange(kind, x1.from, x1.to);
    }
    if (x2.option == RangeOption::All)
        return "/";
    // Reached when X1 is off, and relies on X2 being the side that is on, as its codes are used
    // without a further test.
    return joinRange(kind, x2.from, x2.to);
}

}  // namespace

std::string SalesRangeNego(std::string_view item, const SalesChoice& choice)
{
    const std::string& model = kavora::globals().MachineName;
    if (item == "XDept")
        return negotiate(item, choice.x1Dept, choice.x2Dept);
    if (item == "XPlu") {
        if (model == "RQ-K716U" || model == "TW-M880V")
            return negotiate(item, choice.x1Plu, choice.x2Plu);
        if (model == "RQ-K516U")
            return choice.x1Plu.option == RangeOption::All ? std::string("/")
                                                           : joinRange(item, choice.x1Plu.from, choice.x1Plu.to);
        ui::msgBox("SalesRangeNego--is NG", ui::vbOKOnly, "Environ Check");
        return {};
    }
    // Kinds without a code range are requested whole.
    return "/";
}

std::string GetSalesFileNo(std::string_view base)
{
    if (!isSalesModel(kavora::globals().MachineName))
        return kavora::GetFileName2No(base);
    static constexpr std::pair<std::string_view, std::string_view> kNumbers[] = {
        {"mtimtbl", "DF"}, {"Trans", "21"}, {"FuncText", "A4"}, {"Clerk", "51"}, {"CsrSal", "52"},
        {"Hourly", "61"},  {"Dept", "01"},  {"Plu", "11"},      {"DailyN", "71"}};
    for (auto [name, no] : kNumbers)
        if (name == base)
            return std::string(no);
    return {};
}

std::string MakeSalesCmdLine(std::string_view item, std::string_view code, int n, int procMode,
                             const SalesChoice& choice)
{
    std::string base = kavora::GetSaveFileName(item, n);
    std::string range = SalesRangeNego(item, choice);
    std::string f1, f2;
    if (procMode == kavora::kProcReceive) {
        f1 = GetSalesFileNo(base) + "/";
        f2 = kavora::GetFirstItemCode(item) + "/";
    } else if (procMode == kavora::kProcSend) {
        f1 = f2 = "/";
    }
    // With kProcSend and the range "/", "/21-00/" grows to "/21-00/////", and the loop below
    // brings it back to "/21-00/". It leaves one slash at the end and does not touch double
    // slashes further inside.
    std::string text = std::string(code) + f1 + "/" + range + f2;
    while (text.size() >= 2 && text.compare(text.size() - 2, 2, "//") == 0)
        text.pop_back();
    return text + ";" + kavora::globals().CommWorkDir + base;
}

std::vector<std::string> salesCmdLines(const std::vector<kavora::TransferFileItem>& list, int procMode,
                                       const SalesChoice& choice)
{
    auto subNames = [](const std::string& s) {
        std::vector<std::string> names;
        if (s.empty())
            return names;
        std::size_t start = 0;
        for (;;) {
            std::size_t comma = s.find(',', start);
            names.push_back(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        return names;
    };
    // The lines are counted beforehand because the last one carries "/20-00/" where the others
    // carry "/21-00/". This sum must follow the same rules as the loops below, or no line or the
    // wrong one is marked as last.
    int total = 0;
    for (const auto& e : list)
        if (e.Selected == 1)
            total += e.FileCount + static_cast<int>(subNames(e.SubNames).size());
    int last = total + 2;
    std::vector<std::string> lines;
    int count = 0;
    bool first = true;
    for (const auto& e : list) {
        if (e.Selected != 1)
            continue;
        // The two leading lines are added with the first selected kind, so a list with nothing
        // selected yields no lines at all.
        if (first) {
            lines.push_back("/99-00/;" + kavora::globals().CommWorkDir + "status");
            lines.push_back(MakeSalesCmdLine("Time_Preset", "/21-00/", 1, procMode, choice));
            count += 2;
            first = false;
        }
        for (int n = 1; n <= e.FileCount; ++n) {
            ++count;
            lines.push_back(MakeSalesCmdLine(e.Name, count == last ? "/20-00/" : "/21-00/", n, procMode, choice));
        }
        for (const auto& name : subNames(e.SubNames)) {
            ++count;
            lines.push_back(MakeSalesCmdLine(name, count == last ? "/20-00/" : "/21-00/", 1, procMode, choice));
        }
    }
    return lines;
}

bool SetUploadItems(std::vector<kavora::TransferFileItem>& list, SalesChoice& choice)
{
    const std::string& m = kavora::globals().MachineName;
    bool both = m == "RQ-K716U" || m == "TW-M880V";
    if (!both && m != "RQ-K516U")
        return false;
    // The positions follow the order of the sales file list. Boxes the RQ-K516U lacks are ignored
    // even when they are ticked.
    const bool wanted[6] = {choice.ticked("chkX1Transaction") || choice.ticked("chkX2Transaction"),
                            choice.ticked("chkX1Clerk") || (both && choice.ticked("chkX2Clerk")),
                            choice.ticked("chkX1Hourly"),
                            choice.ticked("chkX1Dept") || choice.ticked("chkX2Dept"),
                            choice.ticked("chkX1PLU") || (both && choice.ticked("chkX2PLU")),
                            both && choice.ticked("chkX2DailyNet")};
    bool any = false;
    for (std::size_t i = 0; i < list.size() && i < 6; ++i) {
        if (wanted[i] && !list[i].Name.empty()) {
            // Kinds are only switched on here, so a mark left from an earlier run stays unless the
            // caller clears it.
            list[i].Selected = 1;
            any = true;
        }
    }
    return any;
}

bool CreateSalesCmdFile(std::string_view headerLine, const std::vector<kavora::TransferFileItem>& list, int procMode,
                        const SalesChoice& choice, std::int32_t& cmdFileCount)
{
    // File names are appended directly, so the folder has to end in a separator. Old command files
    // and the old log go before the new file is written, so neither can be taken for this run's.
    const std::string& cw = kavora::globals().CommWorkDir;
    (void)plat::deleteFiles(cw + "*.CMD");
    KillIfExists(cw + "MELTRIN.LOG");
    // The wait window runs COMMAND1.CMD up to this count.
    cmdFileCount = 1;
    std::vector<std::string> lines{std::string(headerLine)};
    for (auto& l : salesCmdLines(list, procMode, choice))
        lines.push_back(std::move(l));
    return writeLines(cw + "COMMAND1.CMD", lines).has_value();
}

}  // namespace sales
