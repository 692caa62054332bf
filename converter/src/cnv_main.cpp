#include "cnv_main.h"

#include <array>
#include <cstdio>
#include <functional>

#include "converters.h"
#include "kv/text.h"
#include "kv/vb.h"
#include "plat/fs.h"
#include "plat/ini.h"
#include "plat/path.h"

namespace quastran {

namespace {

constexpr std::uint32_t kDirBuffer = 1024;

// The one table list. Receive converts register side -> PC side.
constexpr std::array<TableEntry, 27> kTables = {{
    {"Optional_Preset", "mopttbl", Action::Copy, Action::Copy},
    {"Z_Counter", "mztbl", Action::Copy, Action::Copy},
    {"Training_Mode", "mtrntbl", Action::Convert, Action::Convert},
    {"Domestic_Currency", "mdometbl", Action::Copy, Action::Copy},
    {"Time_Preset", "mtimtbl", Action::Copy, Action::Copy},
    {"Auto_Key", "mauttbl", Action::Copy, Action::Copy},
    {"Department", "Deptdata", Action::Copy, Action::Copy},
    {"PLU", "pludata", Action::Copy, Action::Copy},
    {"Clerk", "csrdata", Action::Convert, Action::Convert},
    {"Cashier", "csrprst", Action::Copy, Action::Copy},
    {"LOGO_Text", "mlgxtbl", Action::Convert, Action::Convert},
    {"Function", "mfnctbl", Action::Convert, Action::Convert},
    {"RAMTAX", "mtaxtbl", Action::Copy, Action::Copy},
    // The tax card's own item: the same register file, so one choice
    // receives, opens the card and sends.
    {"TAX", "mtaxtbl", Action::Copy, Action::Copy},
    {"GT", "mgttbl", Action::Copy, Action::Convert},
    {"Dept_Max", "DeptMaxN", Action::Copy, Action::Copy},
    {"E.J./PLU_data_Type", "EjPluTyp", Action::Copy, Action::Copy},
    {"Message_Text", "message", Action::Convert, Action::Convert},
    {"Slip_Text", "sliptxt", Action::Convert, Action::Convert},
    {"EuroPreset", "europst", Action::Copy, Action::Copy},
    {"StackReport", "stackrpt", Action::Convert, Action::Convert},
    {"LinkPLU", "lpludata", Action::Convert, Action::Convert},
    {"SetPLU", "spludata", Action::Convert, Action::Convert},
    {"MixMatch", "mixmatch", Action::Copy, Action::Copy},
    {"SRV", "msrvtbl", Action::Copy, Action::Copy},
    {"PGM2secret", "secret", Action::Copy, Action::Copy},
    {"MaxNum", "MaxNum", Action::Copy, Action::Nothing},
}};

class Run {
public:
    Run(const CommandLine& cl, const Directories& d) : cl_(cl), d_(d) {}

    void report(const std::string& why) const
    {
        std::fprintf(stderr, "QUASTRAN: %s: %s\n", cl_.TableName.c_str(), why.c_str());
    }

    bool send() const { return cl_.SendMode == 1; }
    std::string pc(const std::string& base) const { return d_.WorkDir + base + ".lnk"; }
    std::string ecr(const std::string& base) const { return d_.CommWorkDir + base + ".dat"; }
    std::string source(const std::string& base) const { return send() ? pc(base) : ecr(base); }
    std::string target(const std::string& base) const { return send() ? ecr(base) : pc(base); }

    // The destination goes first, so a failed copy leaves none.
    void CopyTableFile(const std::string& base) const
    {
        const std::string dst = target(base);
        DeleteIfExists(dst);
        if (auto r = plat::copyFile(source(base), dst, true); !r)
            report("cannot copy " + base + " (error " + std::to_string(r.error()) + ")");
    }

    bool read(const std::string& path, Lines& lines) const
    {
        auto bytes = plat::readFile(path);
        if (!bytes) {
            report("cannot read " + leaf(path) + " (error " + std::to_string(bytes.error()) + ")");
            return false;
        }
        lines = kv::splitLines(*bytes);
        return true;
    }

    bool write(const std::string& path, const Lines& lines) const
    {
        if (auto r = plat::writeFileAtomic(path, JoinTextLines(lines)); !r) {
            report("cannot write " + leaf(path) + " (error " + std::to_string(r.error()) + ")");
            return false;
        }
        return true;
    }

    // One input file to one output file through a line converter.
    void convert(const std::string& base, const std::function<Conv<Lines>(const Lines&)>& fn) const
    {
        const std::string dst = target(base);
        DeleteIfExists(dst);
        Lines in;
        if (!read(source(base), in))
            return;
        auto out = fn(in);
        if (!out) {
            report(out.error());
            return;
        }
        write(dst, *out);
    }

    void functionText() const
    {
        if (!send()) {
            const std::string lnk = pc("FuncText"), bck = d_.WorkDir + "FuncText.bck";
            DeleteIfExists(lnk);
            DeleteIfExists(bck);
            Lines in;
            if (!read(ecr("FuncText"), in))
                return;
            auto cols = KeyColumnFile(in);
            if (!cols) {
                report(cols.error());
                return;
            }
            if (write(lnk, cols->rest) && !write(bck, cols->keys))
                DeleteIfExists(lnk);
        } else {
            const std::string dst = ecr("FuncText");
            DeleteIfExists(dst);
            Lines rest, keys;
            if (!read(pc("FuncText"), rest) || !read(d_.WorkDir + "FuncText.bck", keys))
                return;
            auto out = ConvertFunctionToMt(rest, keys);
            if (!out) {
                report(out.error());
                return;
            }
            write(dst, *out);
        }
    }

    void convertTable(std::string_view name) const
    {
        const bool s = send();
        if (name == "Clerk")
            convert("csrdata", s ? ConvertClerkToMt : ConvertClerkFromMt);
        else if (name == "LOGO_Text")
            convert("mlgxtbl", s ? splitter(kLogoSplit) : ConvertJoinedFromMt);
        else if (name == "Slip_Text")
            convert("sliptxt", s ? splitter(kSlipSplit) : ConvertJoinedFromMt);
        else if (name == "Message_Text")
            convert("message", s ? ConvertMessageToMt : ConvertMessageFromMt);
        else if (name == "StackReport")
            convert("stackrpt", s ? ConvertStackReportToMt : ConvertStackReportFromMt);
        else if (name == "LinkPLU")
            convert("lpludata", s ? ConvertPluListToMt : ConvertPluListFromMt);
        else if (name == "SetPLU")
            convert("spludata", s ? ConvertPluListToMt : ConvertPluListFromMt);
        else if (name == "GT")
            convert("mgttbl", ConvertGtToMt);
        else if (name == "Function") {
            functionText();
            CopyTableFile("mfnctbl");  // also after a failed conversion
        } else if (name == "Training_Mode") {
            convert("mtrctbl", s ? ConvertTrainingToMt : ConvertTrainingFromMt);
            CopyTableFile("mtrntbl");
        }
    }

private:
    static std::function<Conv<Lines>(const Lines&)> splitter(std::string_view list)
    {
        return [list](const Lines& in) { return ConvertSplitToMt(in, list); };
    }
    static std::string leaf(const std::string& path)
    {
        auto k = path.find_last_of("\\/");
        return k == std::string::npos ? path : path.substr(k + 1);
    }

    const CommandLine& cl_;
    const Directories& d_;
};

}  // namespace

CommandLine ParseConvertCommandLine(std::string_view tail)
{
    CommandLine cl;
    const std::string sw = vb::mid(tail, 1, 2);
    if (sw == "/r")
        cl.SendMode = 0;
    else if (sw == "/s")
        cl.SendMode = 1;
    // Searching from character 4 (1-based), so index 3.
    std::size_t at = tail.size() > 3 ? tail.find(".ini", 3) : std::string_view::npos;
    if (at != std::string_view::npos) {
        std::size_t p = at + 1;  // 1-based position of "."
        cl.IniPath = vb::mid(tail, 4, p + 4 - 4);
        cl.TableName = vb::mid(tail, p + 5);
    } else {
        cl.TableName = vb::mid(tail, 5);
    }
    return cl;
}

kv::Expected<Directories, std::string> ReadConvertDirectories(const std::string& iniPath,
                                                              const std::string& programFolder)
{
    const std::string def = plat::appendSlash(programFolder);
    Directories d{def, def};
    if (iniPath.empty())
        return d;
    for (auto [key, out] : {std::pair{"WORKDIR", &d.WorkDir}, std::pair{"MTWORKDIR", &d.CommWorkDir}}) {
        std::array<char, kDirBuffer> buf{};
        std::uint32_t n =
            plat::GetPrivateProfileString("SYSTEM INFO", key, "NULL", buf.data(), kDirBuffer, iniPath.c_str());
        if (n >= kDirBuffer - 1)
            return kv::Unexpected<std::string>{std::string(key) + " is too long"};
        std::string v(buf.data(), n);
        if (!plat::ini::absent(v))
            *out = plat::appendSlash(v);
    }
    return d;
}

const TableEntry* FindTable(std::string_view name)
{
    for (const auto& t : kTables)
        if (name == t.name)
            return &t;
    return nullptr;
}

void RunConversion(const CommandLine& cl, const Directories& dirs)
{
    const TableEntry* t = FindTable(cl.TableName);
    if (!t)
        return;
    Run run(cl, dirs);
    switch (cl.SendMode == 1 ? t->send : t->receive) {
    case Action::Copy: run.CopyTableFile(t->base); break;
    case Action::Convert: run.convertTable(t->name); break;
    case Action::Nothing: break;
    }
}

int QuastranMain(std::string_view tail, const std::string& programFolder)
{
    CommandLine cl = ParseConvertCommandLine(tail);
    if (!FindTable(cl.TableName)) {
        // Nothing is converted, and a misspelt name must not pass for success.
        if (cl.TableName.empty())
            std::fputs("QUASTRAN: no table name\n", stderr);
        else
            std::fprintf(stderr, "QUASTRAN: %s: unknown table name\n", cl.TableName.c_str());
        return 0;
    }
    auto dirs = ReadConvertDirectories(cl.IniPath, programFolder);
    if (!dirs) {
        std::fprintf(stderr, "QUASTRAN: %s: %s\n", cl.TableName.c_str(), dirs.error().c_str());
        return 0;
    }
    RunConversion(cl, *dirs);
    return 0;
}

}  // namespace quastran
