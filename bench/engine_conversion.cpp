// A PLU file of 50,000 register records converted to the text form and back
// through the conversion engine, against copying the same bytes through the
// same file layer. The round trip must be byte-identical.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "conv/conversion.h"
#include "conv/convfile.h"
#include "plat/path.h"
#include "plat/testing.h"
#include "run_times.h"

namespace {

// Paths and input shared by the benchmarks and main. dir is the native path and win the same
// folder in Windows form; ok stays false unless every set-up step was reached, so test it before
// using the rest.
struct Setup {
    std::string dir, win;
    std::string reg;
    int records = 0;
    bool ok = false;
};

Setup& setup()
{
    // The lambda runs once, at the first call. An early return leaves ok false for the whole
    // process, because later calls get the same object back and do not retry.
    static Setup s = [] {
        Setup s;
        const char* install = std::getenv("KV_INSTALL_DIR");
        const char* tmp = std::getenv("KV_TEST_TMP");
        std::string base = tmp ? tmp : "/tmp";
        s.dir = base + "/engine_conversion";
        std::error_code ec;
        std::filesystem::create_directories(s.dir, ec);
        if (ec || !install)
            return s;
        s.win = plat::toWindows(s.dir);
        if (engine::LoadConversionTables(plat::toWindows(std::string(install) + "/Communicator")).step != 0)
            return s;
        std::ofstream(s.dir + "/MELTRIN.INI", std::ios::binary)
            << "[Meltrin Etc]\r\nTextConv=1\r\n[Serial Port Information]\r\nPLUTextIdx=0\r\n";
        s.records = std::getenv("KV_BENCH_SMOKE") ? 2000 : 50000;
        // 88-byte records: code 3 (first byte a D byte), body 37 with its last two
        // bytes D, text area 48 of which the last 36 are D.
        std::mt19937 rnd(517);
        const char* hex = "0123456789ABCDEF";
        // Each of the 88 bytes becomes two hex digits, hence 176 characters a record and 8.8
        // million for 50,000 records.
        s.reg.reserve(static_cast<std::size_t>(s.records) * 176);
        for (int r = 0; r < s.records; ++r)
            for (int b = 0; b < 88; ++b) {
                // Code is bytes 0 to 2, body 3 to 39 and text 40 to 87, so the D bytes are 0, 38,
                // 39 and 52 to 87. They are written as zero; the others come from the fixed-seed
                // generator, which repeats the same file on each run.
                const bool d = b == 0 || b == 38 || b == 39 || b >= 52;
                const unsigned v = d ? 0 : rnd() & 0xFF;
                s.reg += hex[v >> 4];
                s.reg += hex[v & 15];
            }
        std::ofstream(s.dir + "/plu.reg", std::ios::binary) << s.reg;
        s.ok = true;
        return s;
    }();
    return s;
}

engine::ConversionEngine& configured(const Setup& s)
{
    // The engine is one shared instance, so its inputs are set afresh before each round trip.
    auto& eng = engine::ConversionEngine::instance();
    eng.setStartFolder(s.win);
    eng.DataId = 0x11;
    eng.FdsRecord.fill(0);
    // Bytes 9 and 10 carry the code and body lengths of the generated records, 3 and 37. Change
    // them together with the layout in setup().
    eng.FdsRecord[9] = 3;
    eng.FdsRecord[10] = 37;
    eng.FdsRecord[13] = 0x30;
    return eng;
}

bool roundTrip(const Setup& s)
{
    auto& eng = configured(s);
    eng.RegisterFormFile = s.win + "\\plu.reg";
    eng.TextFormFile = s.win + "\\plu.txt";
    if (eng.ConvertToTextForm() != 0)
        return false;
    // Set again so that the second conversion starts from the same value as the first, whatever
    // the first left there.
    eng.FdsRecord[13] = 0x30;
    eng.TextFormFile = s.win + "\\plu.txt";
    eng.RegisterFormFile = s.win + "\\back.reg";
    return eng.ConvertToRegisterForm() == 0;
}

bool copyFile(const std::string& from, const std::string& to)
{
    engine::InFile in;
    engine::OutFile out;
    if (!in.open(from, engine::InFile::Mode::Binary) || !out.create(to))
        return false;
    std::vector<char> block(65536);
    while (true) {
        std::size_t n = 0;
        int c;
        // The size test comes first: with a full block, get() is not called, so no byte is taken
        // that has no place to go.
        while (n < block.size() && (c = in.get()) >= 0)
            block[n++] = static_cast<char>(c);
        // Zero means that get() reported the end at once. A file of exactly 65536 bytes needs a
        // second pass to find that out.
        if (n == 0)
            break;
        if (!out.write(block.data(), n))
            return false;
    }
    return out.commit();
}

bool plainCopies(const Setup& s)
{
    // plu.txt is a product of roundTrip(), which must therefore have succeeded before this is
    // called.
    return copyFile(s.win + "\\plu.reg", s.win + "\\copy.reg") && copyFile(s.win + "\\plu.txt", s.win + "\\copy.txt");
}

void BM_ConversionRoundTrip(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) {
        state.SkipWithError("no tables");
        return;
    }
    for (auto _ : state)
        if (!roundTrip(s))
            state.SkipWithError("conversion failed");
    // 1 + 54 + 1 fields per record, both ways
    state.counters["fields"] =
        benchmark::Counter(static_cast<double>(s.records) * 56 * 2,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConversionRoundTrip)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PlainCopies(benchmark::State& state)
{
    Setup& s = setup();
    // The round trip runs outside the timed loop, to create the plu.txt that plainCopies() reads.
    if (!s.ok || !roundTrip(s)) {
        state.SkipWithError("no tables");
        return;
    }
    for (auto _ : state)
        if (!plainCopies(s))
            state.SkipWithError("copy failed");
}
BENCHMARK(BM_PlainCopies)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Setup& s = setup();
    if (!s.ok || !roundTrip(s)) {
        std::fprintf(stderr, "engine_conversion: set-up or conversion failed\n");
        return 1;
    }
    // back.reg was written by the round trip just above. The comparison is exact, so even a change
    // in the case of the hex digits would fail it.
    if (plat::testing::readAll(s.dir + "/back.reg") != s.reg) {
        std::fprintf(stderr, "engine_conversion: the round trip is not byte-identical\n");
        return 1;
    }
    const double conv = kvbench::medianMs([&] { roundTrip(s); });
    const double copy = kvbench::medianMs([&] { plainCopies(s); });
    // Milliseconds times 1e6 are nanoseconds, shared over 56 fields in two directions: 560 ms for
    // 50,000 records is 100 ns per field.
    std::printf("records %d: conversion %.1f ms, plain copies %.1f ms, ratio %.2f (target <= 10) %s, %.1f ns per "
                "field\n",
                s.records, conv, copy, conv / copy, kvbench::verdict(conv <= 10 * copy),
                conv * 1e6 / (s.records * 56.0 * 2));
    kvbench::TimesReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    benchmark::Shutdown();
    return kvbench::exitStatus(0);
}
