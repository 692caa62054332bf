// INI profile reads: the per-process cache against parsing on every call, and
// the cold cost of the lookups that opening one card makes.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <fcntl.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kv/text.h"
#include "plat/fs.h"
#include "plat/ini.h"
#include "run_times.h"
#include "plat/testing.h"

namespace {

// main creates this before the benchmarks run and resets it after them. writeFile(), bigFile() and
// definitions() dereference it, so none of them may first be called outside that span.
std::unique_ptr<plat::testing::ScopedEnv> g_env;

// Files written a moment ago are re-read until their time stamp is safely in
// the past; back-date them so the benchmark measures the steady state.
void backdate(const std::string& native)
{
    // The first entry is the access time, which UTIME_OMIT leaves as it is; the second is the
    // modification time, filled in below.
    struct timespec ts[2] = {{0, UTIME_OMIT}, {0, 0}};
    struct stat st;
    if (stat(native.c_str(), &st) == 0) {
        // Ten seconds before the file's own stamp, not before the current time. Calling this twice
        // on one path moves it back twenty.
        ts[1].tv_sec = st.st_mtim.tv_sec - 10;
        utimensat(AT_FDCWD, native.c_str(), ts, 0);
    }
}

// Writes through the native path but returns the Windows form that the profile calls take:
// "big/Big.ini" ends up as "\big\Big.ini" under the environment's folder. The stamp is set back
// after the write, which would otherwise renew it.
std::string writeFile(const std::string& rel, const std::string& bytes)
{
    std::string native = g_env->write(rel, bytes);
    backdate(native);
    std::string win = g_env->winPath() + "\\" + rel;
    for (char& c : win)
        if (c == '/')
            c = '\\';
    return win;
}

// 200 sections x 10 keys, CR LF, names in mixed case.
const std::string& bigFile()
{
    static std::string path = [] {
        std::string s = "; generated\r\n";
        for (int i = 0; i < 200; ++i) {
            s += "[Section " + std::to_string(i) + " Name]\r\n";
            for (int k = 0; k < 10; ++k)
                s += "KeyName" + std::to_string(k) + " = value of key " + std::to_string(k) + " in " +
                     std::to_string(i) + "\r\n";
            s += "\r\n";
        }
        std::string win = writeFile("big/Big.ini", s);
        // The folder is back-dated as well, and after the write, because creating a file in it
        // renews its stamp.
        backdate(g_env->path() + "/big");
        return win;
    }();
    return path;
}

void readRandom(benchmark::State& state)
{
    const std::string& path = bigFile();
    // The fixed seed gives the cached and the re-parsing benchmark the same 256 keys.
    std::mt19937 rng(7);
    std::vector<std::pair<std::string, std::string>> keys;
    // The names are spelled in another case than in the file, "SECTION 12 name" against "[Section
    // 12 Name]", so a lookup must ignore case to succeed.
    for (int i = 0; i < 256; ++i)
        keys.emplace_back("SECTION " + std::to_string(rng() % 200) + " name", "keyname" + std::to_string(rng() % 10));
    char buf[150];
    std::size_t i = 0;
    for (auto _ : state) {
        // 256 is a power of two, so the mask walks round the list without a division.
        auto& [s, k] = keys[i++ & 255];
        std::uint32_t n = plat::GetPrivateProfileString(s.c_str(), k.c_str(), "NULL", buf, sizeof buf, path.c_str());
        // A missing key yields the default "NULL", of length 4. The values in the file are all
        // longer, so a count below 5 means not found.
        if (n < 5)
            state.SkipWithError("key not found");
        benchmark::DoNotOptimize(buf);
    }
}

void BM_CachedRead(benchmark::State& state)
{
    // The switch affects the whole process, so the state is set here rather than assumed.
    plat::ini::setCacheEnabled(true);
    readRandom(state);
}

void BM_ReparseRead(benchmark::State& state)
{
    plat::ini::setCacheEnabled(false);
    readRandom(state);
    // Caching is turned on again because the card benchmarks that follow rely on it.
    plat::ini::setCacheEnabled(true);
}

// A definition set as one card opening reads it: the four-file rule for the
// data-file keys, option groups, display items, a text key list and texts.
struct DefinitionSet {
    std::map<std::string, std::string> files;  // base name -> Windows path
    // 25 sections of 12 keys that openCard() does not ask for; they give the parser 300 more lines
    // to handle. The file number just varies the values: file 2, key 3 holds 203.
    std::string filler(int file)
    {
        std::string s;
        for (int c = 0; c < 25; ++c) {
            s += "\r\n[Other Card " + std::to_string(c) + "]\r\n";
            for (int k = 0; k < 12; ++k)
                s += "key" + std::to_string(k) + "=" + std::to_string(file * 100 + k) + ",2,0,Other field\r\n";
        }
        return s;
    }
    DefinitionSet()
    {
        const char* ctrl[] = {"Ctrldata.ini", "Ctrldata1.ini", "Ctrldata2.ini", "Ctrldata3.ini"};
        for (int f = 0; f < 4; ++f) {
            std::string s = "[PLU]\r\n";
            if (f == 0)
                s += "num=80\r\n";
            // Twenty keys go to each file: key1 to key20 in the first, key61 to key80 in the
            // fourth. A search for key75 thus misses three times before it succeeds.
            for (int k = f * 20 + 1; k <= f * 20 + 20; ++k)
                s += "key" + std::to_string(k) + "=" + std::to_string(k) + ",1,0,Field " + std::to_string(k) + "\r\n";
            files[ctrl[f]] = writeFile(std::string("defs/") + ctrl[f], s + filler(f));
        }
        const char* bit[] = {"BitTbl.ini", "BitTbl1.ini", "BitTbl2.ini", "BitTbl3.ini"};
        for (int f = 0; f < 4; ++f) {
            std::string s;
            for (int g = 0; g < 10; ++g) {
                // Groups are dealt out by remainder: group 6 goes to BitTbl2.ini. The first two
                // files get three groups and the last two get two.
                if (g % 4 != f)
                    continue;
                s += "[Group" + std::to_string(g) + "]\r\nnum=8\r\n";
                for (int o = 1; o <= 8; ++o)
                    s += "opt" + std::to_string(o) + "=" + std::to_string(o) + ",Option\r\n";
            }
            files[bit[f]] = writeFile(std::string("defs/") + bit[f], s + filler(4 + f));
        }
        const char* disp[] = {"DispPgm1.ini", "DispPgm2.ini", "DispPgm3.ini"};
        // The integer division puts items 1 to 14 in the first file, 15 to 28 in the second and 29
        // to 40 in the third.
        for (int f = 0; f < 3; ++f) {
            std::string s = "[PLU]\r\n";
            for (int i = 1; i <= 40; ++i)
                if ((i - 1) / 14 == f)
                    s += "item" + std::to_string(i) + "=" + std::to_string(i) + ",100,200,Label\r\n";
            files[disp[f]] = writeFile(std::string("defs/") + disp[f], s + filler(8 + f));
        }
        const char* text[] = {"PGM_Text.ini", "PGM_Text1.ini", "PGM_Text2.ini", "PGM_Text3.ini"};
        for (int f = 0; f < 4; ++f) {
            std::string s;
            // Just the second text file has a [PLU] section, so the key-list search in openCard()
            // passes over the first file and ends at the second.
            if (f == 1) {
                s = "[PLU]\r\n";
                for (int i = 1; i <= 40; ++i)
                    s += "key" + std::to_string(i) + "=Text of key " + std::to_string(i) + "\r\n";
            }
            files[text[f]] = writeFile(std::string("defs/") + text[f], s + filler(11 + f));
        }
        std::string mes = "[Warning Message]\r\n";
        for (int i = 0; i < 200; ++i)
            mes += "mes" + std::to_string(i) + "=Message number " + std::to_string(i) + "\r\n";
        files["Mes_Text.ini"] = writeFile("defs/Mes_Text.ini", mes + filler(15));
        std::string code = "[Code]\r\n";
        for (int i = 0; i < 100; ++i)
            code += "c" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
        files["Code.ini"] = writeFile("defs/Code.ini", code + filler(16));
        // Done after the last file is written, since each new file renews the folder's stamp.
        backdate(g_env->path() + "/defs");
    }
};

// One card opening; returns the number of lookups made.
int openCard(const DefinitionSet& d)
{
    // Single values use 150 bytes of this. The full size serves the key list: the 40 names with
    // their terminators take 231 bytes.
    char buf[1100];
    int lookups = 0;
    // Counts misses as well as hits and returns whether a value was found. An unknown file name
    // makes at() throw.
    auto get = [&](const char* file, const std::string& sec, const std::string& key) {
        ++lookups;
        std::uint32_t n =
            plat::GetPrivateProfileString(sec.c_str(), key.c_str(), "NULL", buf, 150, d.files.at(file).c_str());
        return !plat::ini::absent(std::string_view(buf, n));
    };
    // Stops at the first file that has the key, so a key in the third file costs three lookups.
    auto firstOf = [&](std::initializer_list<const char*> files, const std::string& sec, const std::string& key) {
        for (const char* f : files)
            if (get(f, sec, key))
                return true;
        return false;
    };
    auto ctrl = {"Ctrldata.ini", "Ctrldata1.ini", "Ctrldata2.ini", "Ctrldata3.ini"};
    // The Ctrldata keys cost 201 lookups: one for num, then 20 keys at each of one, two, three and
    // four.
    firstOf(ctrl, "PLU", "num");
    for (int k = 1; k <= 80; ++k)
        firstOf(ctrl, "PLU", "key" + std::to_string(k));
    auto bit = {"BitTbl.ini", "BitTbl1.ini", "BitTbl2.ini", "BitTbl3.ini"};
    // Nine lookups a group, times the position of its file: 27 + 54 + 54 + 72 = 207.
    for (int g = 0; g < 10; ++g) {
        std::string sec = "Group" + std::to_string(g);
        firstOf(bit, sec, "num");
        for (int o = 1; o <= 8; ++o)
            firstOf(bit, sec, "opt" + std::to_string(o));
    }
    auto disp = {"DispPgm1.ini", "DispPgm2.ini", "DispPgm3.ini"};
    for (int i = 1; i <= 40; ++i)
        firstOf(disp, "PLU", "item" + std::to_string(i));
    for (const char* f : {"PGM_Text.ini", "PGM_Text1.ini", "PGM_Text2.ini", "PGM_Text3.ini"}) {
        ++lookups;
        // A null key asks for the names of all keys in the section, as in the Windows call of that
        // name. The default comes back when the file has no such section.
        std::uint32_t n = plat::GetPrivateProfileString("PLU", nullptr, "NULL", buf, sizeof buf, d.files.at(f).c_str());
        if (!plat::ini::absent(std::string_view(buf, n)))
            break;
    }
    for (int i = 1; i <= 40; ++i)
        get("PGM_Text1.ini", "PLU", "key" + std::to_string(i));
    for (int i = 0; i < 40; ++i)
        get("Mes_Text.ini", "Warning Message", "mes" + std::to_string(i));
    for (int i = 0; i < 60; ++i)
        get("Code.ini", "Code", "c" + std::to_string(i));
    // With every key found where the constructor put it, the sum is 201 + 207 + 78 + 2 + 40 + 40 +
    // 60 = 628.
    return lookups;
}

const DefinitionSet& definitions()
{
    // Built at the first call, which writes all the files; the benchmarks therefore call this
    // ahead of their timed loops.
    static DefinitionSet d;
    return d;
}

// The cold lookups parse each file once and then answer from the cache: a
// few times what merely reading and splitting the same files costs.
constexpr int kColdRatio = 10;

void BM_CardDefinitionsCold(benchmark::State& state)
{
    const DefinitionSet& d = definitions();
    int lookups = 0;
    for (auto _ : state) {
        // Clearing belongs to the timed part, so each iteration starts with nothing cached and has
        // to parse the files again.
        plat::ini::clearCache();
        lookups = openCard(d);
    }
    state.counters["lookups"] = lookups;
}

// What any reader pays for the same files: each read once and split into lines.
void BM_DefinitionFilesReadAndSplit(benchmark::State& state)
{
    const DefinitionSet& d = definitions();
    for (auto _ : state) {
        std::size_t lines = 0;
        // Goes through the same list of files that openCard() uses. Nothing is cached here, so
        // this is the floor against which the cold read is judged.
        for (const auto& [name, path] : d.files)
            if (auto b = plat::readFile(path))
                lines += kv::splitLines(*b).size();
        benchmark::DoNotOptimize(lines);
    }
}

void BM_CardDefinitionsWarm(benchmark::State& state)
{
    const DefinitionSet& d = definitions();
    // One untimed opening fills the cache, so the loop measures lookups in files already parsed.
    int lookups = openCard(d);
    for (auto _ : state)
        lookups = openCard(d);
    state.counters["lookups"] = lookups;
}

// main finds the results by these function names; a renamed benchmark must be renamed there too,
// or its line is silently left out.
BENCHMARK(BM_CachedRead);
BENCHMARK(BM_ReparseRead);
BENCHMARK(BM_CardDefinitionsCold)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DefinitionFilesReadAndSplit)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CardDefinitionsWarm)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    g_env = std::make_unique<plat::testing::ScopedEnv>();
    kvbench::TimesReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    // A command-line filter may have left out either benchmark; the ratio needs both.
    if (rep.has("BM_CachedRead") && rep.has("BM_ReparseRead")) {
        double ratio = rep.ns["BM_ReparseRead"] / rep.ns["BM_CachedRead"];
        std::printf("cached/re-parse ratio: %.1fx (target>=20) %s\n", ratio, kvbench::verdict(ratio >= 20));
    }
    if (rep.has("BM_CardDefinitionsCold") && rep.has("BM_DefinitionFilesReadAndSplit")) {
        const double ms = rep.ns["BM_CardDefinitionsCold"] / 1e6;
        const double plain = rep.ns["BM_DefinitionFilesReadAndSplit"] / 1e6;
        // A plain time of zero gives ratio 0, which would pass the limit. The verdict below
        // therefore tests plain > 0 as well.
        const double ratio = plain > 0 ? ms / plain : 0.0;
        // The line is left open so that the warm time can be added when that benchmark ran; the
        // newline follows separately.
        std::printf("cold card-definition read: %.3f ms (median); plain read and line split of the same files "
                    "%.3f ms (median, same run); ratio %.2fx (target<=%dx) %s",
                    ms, plain, ratio, kColdRatio, kvbench::verdict(plain > 0 && ratio <= kColdRatio));
        if (rep.has("BM_CardDefinitionsWarm"))
            std::printf(", warm %.3f ms", rep.ns["BM_CardDefinitionsWarm"] / 1e6);
        std::printf("\n");
    }
    g_env.reset();
    benchmark::Shutdown();
    return kvbench::exitStatus(0);
}
