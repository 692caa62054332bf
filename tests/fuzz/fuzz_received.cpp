// Fuzzing what the register sends, through the conversion tables: the table
// converter's receive road of every table (copy or convert), and the engine's
// conversion of received files into text form (a data file under its
// descriptor, the descriptor itself, a status and a journal). The first byte
// picks the road. Oracles: the engine gives one of its results, and no
// writer's temporary stays behind.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cnv_main.h"
#include "conv/conversion.h"
#include "conv/convtables.h"
#include "conv/hexdigits.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "fuzz_scratch.h"
#include "plat/testing.h"
#include "plat/wildcard.h"

namespace {

// Made once by LLVMFuzzerInitialize and shared by both roads. makeFuzzScratch deletes it at exit,
// so nothing here may free it.
plat::testing::ScopedEnv* g_env = nullptr;
std::string g_pc, g_ecr, g_eng;  // Windows form, each ends with "\"

// The fuzz input picks a table by its index here, so reordering the list changes what a saved
// input tests. Each name must be one that FindTable knows, or converterRoad aborts.
const char* const kTables[] = {"Optional_Preset",
                               "Z_Counter",
                               "Training_Mode",
                               "Domestic_Currency",
                               "Time_Preset",
                               "Auto_Key",
                               "Department",
                               "PLU",
                               "Clerk",
                               "Cashier",
                               "LOGO_Text",
                               "Function",
                               "RAMTAX",
                               "TAX",
                               "GT",
                               "Dept_Max",
                               "E.J./PLU_data_Type",
                               "Message_Text",
                               "Slip_Text",
                               "EuroPreset",
                               "StackReport",
                               "LinkPLU",
                               "SetPLU",
                               "MixMatch",
                               "SRV",
                               "PGM2secret",
                               "MaxNum"};

// Aborting makes the fuzzer stop and keep the input, where a mere message would let the run go on.
void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "oracle failed: %s\n", what);
        std::abort();
    }
}

// Must run before emptyFolder, which would delete the very files it looks for. A name counts when
// it starts with a dot, ends in ".tmp" and has something between, as in ".a.tmp"; ".tmp" alone
// does not.
void noTemporaries(const std::string& folder)
{
    if (auto found = plat::findFiles(folder + "*"))
        for (const std::string& name : *found) {
            // With no backslash in the name, npos + 1 wraps to 0 and the whole name is taken.
            std::string last = name.substr(name.find_last_of('\\') + 1);
            check(!(last.size() > 4 && last[0] == '.' && last.substr(last.size() - 4) == ".tmp"), "no temporary left");
        }
}

// Spares MELTRIN.INI, which is written once at start-up and has to last for the inputs that
// follow. The comparison takes the 12 characters with the leading backslash and is case-sensitive.
// A failed delete is ignored.
void emptyFolder(const std::string& folder)
{
    if (auto found = plat::findFiles(folder + "*"))
        for (const std::string& name : *found)
            if (name.size() < 12 || name.substr(name.size() - 12) != "\\MELTRIN.INI")
                (void)plat::deleteFile(name);
}

void converterRoad(FuzzedDataProvider& in)
{
    // The upper bound is inclusive, hence the - 1.
    const char* table = kTables[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kTables) - 1)];
    const quastran::TableEntry* t = quastran::FindTable(table);
    check(t != nullptr, "every listed table is known");
    std::string main = in.ConsumeRandomLengthString(8192);
    std::string second = in.ConsumeRandomLengthString(4096);
    g_env->write(std::string("ecr/") + t->base + ".dat", main);
    g_env->write("ecr/FuncText.dat", second);
    g_env->write("ecr/mtrctbl.dat", second);
    // The link file is there for only some inputs, so the conversion runs both with and without
    // one.
    if (in.ConsumeBool())
        g_env->write(std::string("pc/") + t->base + ".lnk", in.ConsumeRandomLengthString(256));
    quastran::CommandLine cl;
    cl.SendMode = 0;
    cl.TableName = table;
    // The result is not judged, since refusing broken bytes is a fair outcome. What counts is that
    // the call returns and leaves no temporary.
    quastran::RunConversion(cl, {g_pc, g_ecr});
    noTemporaries(g_pc);
    emptyFolder(g_pc);
    emptyFolder(g_ecr);
}

// Accepts 0 to 5 and 12 to 15; a negative result or one from 6 to 11 fails the oracle.
bool knownResult(int r) { return (r >= 0 && r <= 5) || (r >= 12 && r <= 15); }

void engineRoad(FuzzedDataProvider& in)
{
    engine::ConversionEngine& conv = engine::ConversionEngine::instance();
    // The engine is one object for the whole process. Group state and descriptor are cleared
    // first, so that an input behaves the same alone as after thousands of others.
    conv.ResetGroupState();
    const int kind = in.ConsumeIntegralInRange(0, 3);
    conv.FdsRecord.fill(0);
    if (kind == 0) {
        // A data file under a descriptor: the descriptor's hex digits first.
        std::string fds = in.ConsumeRandomLengthString(2 * int(conv.FdsRecord.size()));
        // Fills up with '0' to two digits for each descriptor byte, so HexToBytes has enough
        // characters however short the string was. The characters before that are arbitrary and
        // need not be hex digits.
        fds.resize(2 * conv.FdsRecord.size(), '0');
        engine::HexToBytes(fds.data(), conv.FdsRecord.data(), int(conv.FdsRecord.size()));
        // The first byte wins unless it is zero: 05 07 gives 5, 00 07 gives 7, and 00 00 gives 0.
        conv.DataId = conv.FdsRecord[0] != 0 ? conv.FdsRecord[0] : conv.FdsRecord[1];
    } else {
        conv.DataId = kind == 1 ? 256 : kind == 2 ? 768 : 1024;
    }
    // Takes all that is left of the input, so it has to come after the other reads.
    g_env->write("eng/$#R.DAT", in.ConsumeRemainingBytesAsString());
    conv.RegisterFormFile = g_eng + "$#R.DAT";
    conv.TextFormFile = g_eng + "#R.DAT";
    int r = conv.ConvertToTextForm();
    check(knownResult(r), "a result the conversion gives");
    noTemporaries(g_eng);
    emptyFolder(g_eng);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_env = makeFuzzScratch();
    const char* inst = std::getenv("KV_INSTALL_DIR");
    if (!inst) {
        std::fprintf(stderr, "fuzz_received: KV_INSTALL_DIR is needed\n");
        std::abort();
    }
    g_env->write("pc/.keep", "");
    g_env->write("ecr/.keep", "");
    g_env->write("eng/MELTRIN.INI", "[Meltrin Etc]\r\nTextConv=1\r\n[Serial Port Information]\r\nPLUTextIdx=0\r\n");
    const std::string root = g_env->winPath() + "\\";
    g_pc = root + "pc\\";
    g_ecr = root + "ecr\\";
    g_eng = root + "eng\\";
    // Stops at once when the tables do not load, because the inputs would then exercise next to
    // nothing of the conversion.
    if (engine::LoadConversionTables(plat::toWindows(std::string(inst) + "/Communicator")).result != 0) {
        std::fprintf(stderr, "fuzz_received: the conversion tables do not load\n");
        std::abort();
    }
    engine::ConversionEngine::instance().setStartFolder(g_eng);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The provider takes numbers and flags from the end of the data and strings from the front.
    // The last byte therefore picks the road: odd goes to the converter, even to the engine. Empty
    // input reads as false and runs the engine on an empty file.
    FuzzedDataProvider in(data, size);
    if (in.ConsumeBool())
        converterRoad(in);
    else
        engineRoad(in);
    return 0;
}
