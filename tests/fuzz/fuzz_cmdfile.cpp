// Fuzzing command files through the engine's run handler, in-process: the
// header, the three passes, the work names and the conversion for sending;
// there is no port (every set-up answers "cannot be opened" at once). The
// scratch folder holds the PC files of the ecr fixtures. Oracles: the result
// is one the engine gives, and no work file of the run stays behind.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "conv/conversion.h"
#include "conv/convtables.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "fuzz_scratch.h"
#include "plat/testing.h"
#include "plat/wildcard.h"
#include "results/results.h"
#include "exchange/cells_if.h"
#include "exchange/commandrun.h"

namespace {

plat::testing::ScopedEnv* g_env = nullptr;
engine::ManualClock* g_clock = nullptr;
engine::ClockCells* g_cells = nullptr;
engine::Transfer* g_transfer = nullptr;
std::string g_root;  // Windows form, ends with "\"
std::set<std::string> g_seeded;

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "oracle failed: %s\n", what);
        std::abort();
    }
}

// Names that could leave the scratch folder (another drive, a parent) are
// not run: the engine writes its log and reads its copies where the command
// file says. A rooted name stays on drive C, which is the scratch folder.
bool staysInside(std::string_view text)
{
    return text.find('\0') == std::string_view::npos && text.find("..") == std::string_view::npos &&
           text.find(':') == std::string_view::npos;
}

std::set<std::string> filesNow()
{
    std::set<std::string> names;
    if (auto found = plat::findFiles(g_root + "*"))
        names.insert(found->begin(), found->end());
    return names;
}

// The header's fifth field, the log file the run writes wherever it is and
// whatever it is called; "" when the header has fewer fields.
std::string_view logField(std::string_view text)
{
    const std::string_view first = text.substr(0, text.find_first_of("\r\n"));
    std::size_t at = 0;
    for (int field = 0; field < 4; ++field) {
        at = first.find(',', at);
        if (at == std::string_view::npos)
            return {};
        ++at;
    }
    return first.substr(at);
}

bool knownResult(int r)
{
    return (r >= 0 && r <= 7) || (r >= 12 && r <= 15) || (r >= 21 && r <= 23) || (r >= 31 && r <= 41) || r == 49 ||
           r == 50 || (r >= 55 && r <= 66) || (r >= 70 && r <= 77);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_env = makeFuzzScratch();
    const char* inst = std::getenv("KV_INSTALL_DIR");
    const char* src = std::getenv("KV_SOURCE_DIR");
    if (!inst || !src) {
        std::fprintf(stderr, "fuzz_cmdfile: KV_INSTALL_DIR and KV_SOURCE_DIR are needed\n");
        std::abort();
    }
    // The tables are read once, before drive C moves into the scratch folder.
    if (engine::LoadConversionTables(plat::toWindows(std::string(inst) + "/Communicator")).result != 0) {
        std::fprintf(stderr, "fuzz_cmdfile: the conversion tables do not load\n");
        std::abort();
    }
    // Drive C is the scratch folder, so that "\NAME" stays inside it too.
    g_env->setSetting("Drives", "C", g_env->path());
    g_root = "C:\\";
    g_env->write("MELTRIN.INI", "[Meltrin Etc]\r\nTextConv=1\r\n[Serial Port Information]\r\nPLUTextIdx=0\r\n");
    const std::string pc = std::string(src) + "/tests/fixtures/ecr/pc/";
    for (const char* f : {"deptdata.DAT", "deptdata.FDS", "Deptdatadel.dat", "Deptdatadel.fds", "pludata.DAT",
                          "pludata.002", "pludata.003", "pludata.FDS"})
        g_env->write(f, plat::testing::readAll(pc + f));
    // A stem of 15 characters: its work names outgrow a short string.
    g_env->write("abcdefghijklmno.DAT", plat::testing::readAll(pc + "deptdata.DAT"));
    g_env->write("abcdefghijklmno.FDS", plat::testing::readAll(pc + "deptdata.FDS"));
    if (!plat::setCurrentDirectory(g_root))
        std::abort();
    engine::ConversionEngine& conv = engine::ConversionEngine::instance();
    conv.setStartFolder(g_root);
    g_clock = new engine::ManualClock();
    g_cells = new engine::ClockCells(*g_clock, 100);
    g_transfer = new engine::Transfer(*g_cells, conv, [](int, std::uint32_t) {
        return engine::OpenedPort{engine::kPortOpen, nullptr};
    });
    g_transfer->consoleFd = -1;
    g_seeded = filesNow();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 8192));
    // A log named like a work file ("$…", "#…") would read as one left behind.
    if (!staysInside(text) || logField(text).find_first_of("$#") != std::string_view::npos)
        return -1;
    g_env->write("F.CMD", text);
    int r = g_transfer->RunCommandFile("F.CMD");
    check(knownResult(r), "a result the engine gives");
    check(plat::currentDirectory() == "C:\\" || plat::currentDirectory() == "C:", "the start folder again");
    for (const std::string& name : filesNow()) {
        if (g_seeded.count(name))
            continue;
        std::string_view last = std::string_view(name).substr(name.find_last_of('\\') + 1);
        check(last.empty() || (last[0] != '$' && last[0] != '#') || last.find_first_of("*?") != std::string_view::npos,
              "no work file left");
        (void)plat::deleteFile(name);
    }
    return 0;
}
