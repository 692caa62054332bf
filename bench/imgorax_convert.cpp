// PictConvert of a 4000 x 3000 24-bit BMP onto the RQ-K517V logo, against a
// plain pass in the same run that reads the same file and sums the luminance
// of every pixel. Target: at most 3 x the plain pass. A 360 x 120 picture's
// conversion time is printed too.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "convert.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "run_times.h"

namespace {

// dir is the native folder and winDir its Windows form with a closing slash, so file names are
// appended to winDir directly but need a "/" after dir.
struct Setup {
    std::string dir, winDir;
    int width = 4000, height = 3000;
    bool ok = false;
};

// Stores the n low bytes of v, lowest first: 54 over four bytes becomes 36 00 00 00 in hex. The
// string is not extended, so at + n must lie within it.
void putLE(std::string& s, std::size_t at, std::uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string bmp24(int w, int h)
{
    // BMP rows are padded to a multiple of four bytes. Width 4000 gives 12000 with no padding;
    // width 5 would give 15 bytes rounded up to 16.
    const std::size_t stride = ((static_cast<std::size_t>(w) * 24 + 31) / 32) * 4;
    // 14 bytes of file header and 40 of info header precede the pixels. The zero fill also
    // supplies the fields not set below, among them compression, where 0 means uncompressed.
    std::string f(54 + stride * h, '\0');
    f[0] = 'B';
    f[1] = 'M';
    putLE(f, 2, static_cast<std::uint32_t>(f.size()), 4);
    putLE(f, 10, 54, 4);
    putLE(f, 14, 40, 4);
    putLE(f, 18, static_cast<std::uint32_t>(w), 4);
    putLE(f, 22, static_cast<std::uint32_t>(h), 4);
    putLE(f, 26, 1, 2);
    putLE(f, 28, 24, 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixels are stored blue, green, red. The values depend on the position alone, so the
            // picture is the same in each run.
            const std::size_t p = 54 + y * stride + x * 3;
            f[p] = static_cast<char>((x * 7) & 0xFF);
            f[p + 1] = static_cast<char>((y * 3) & 0xFF);
            f[p + 2] = static_cast<char>((x + y) & 0xFF);
        }
    return f;
}

void write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

Setup& setup()
{
    static Setup s = [] {
        Setup s;
        if (std::getenv("KV_BENCH_SMOKE")) {
            s.width = 400;
            s.height = 300;
        }
        // mkdtemp() writes the chosen name over the X's, so this must be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/imgorax_bench.XXXXXX";
        if (!::mkdtemp(tmpl))
            return s;
        s.dir = tmpl;
        s.winDir = plat::appendSlash(plat::toWindows(s.dir));
        write(s.dir + "/big.bmp", bmp24(s.width, s.height));
        write(s.dir + "/small.bmp", bmp24(360, 120));
        // The logo is 360 x 120, exactly the size of small.bmp; big.bmp has other dimensions.
        write(s.dir + "/K.ini", "[MACHINE INFO]\r\nINFODATA=1\r\n[IMAGE LOGO]\r\nTOTALWIDTH=360\r\nTOTALHEIGHT=120\r\n"
                                "DATAWIDTH=360\r\nDATAHEIGHT=120\r\n[PerLimit]\r\nLimit=30\r\n");
        s.ok = true;
        return s;
    }();
    return s;
}

float convert(const Setup& s, const char* picture)
{
    std::int32_t r1 = 0, r2 = 0;
    // The joined paths are kept in named strings so that the pointers passed below stay valid
    // during the call.
    const std::string pic = s.winDir + picture, out = s.winDir + "Image.cnv", mi = s.winDir + "K.ini";
    return imgorax::convert(pic.c_str(), out.c_str(), 1, mi.c_str(), &r1, &r2);
}

// The plain pass: the same file read whole, the luminance of every pixel summed.
double plainPass(const Setup& s)
{
    // -1 marks an unreadable file. It cannot be mistaken for a result, as the sum is never
    // negative.
    auto bytes = plat::readFile(s.winDir + "big.bmp");
    if (!bytes)
        return -1;
    // The same formula as in bmp24(), which wrote the file; the two must agree or the rows would
    // be read from the wrong offsets.
    const std::size_t stride = ((static_cast<std::size_t>(s.width) * 24 + 31) / 32) * 4;
    double sum = 0;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes->data());
    for (int y = 0; y < s.height; ++y) {
        const unsigned char* row = b + 54 + y * stride;
        // The weights add up to 1000, so a pixel contributes at most 255,000 and a row of 4000 at
        // most 1.02 thousand million, well within 64 bits.
        std::uint64_t rowSum = 0;
        for (int x = 0; x < s.width; ++x)
            rowSum += 299u * row[x * 3 + 2] + 587u * row[x * 3 + 1] + 114u * row[x * 3];
        sum += static_cast<double>(rowSum);
    }
    return sum;
}

void BM_Convert(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(convert(setup(), "big.bmp"));
}
BENCHMARK(BM_Convert)->Unit(benchmark::kMillisecond);

void BM_PlainPass(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(plainPass(setup()));
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Setup& s = setup();
    // The order matters: conversion is tried only after a good set-up. A result above 100 from
    // convert() counts as failure here. Both passes have thus run once before the medians are
    // taken.
    if (!s.ok || convert(s, "big.bmp") > 100 || plainPass(s) < 0) {
        std::fprintf(stderr, "imgorax_convert: set-up or conversion failed\n");
        return 1;
    }
    const double conv = kvbench::medianMs([&] { convert(s, "big.bmp"); });
    const double plain = kvbench::medianMs([&] { plainPass(s); });
    const double small = kvbench::medianMs([&] { convert(s, "small.bmp"); });
    std::printf("%d x %d 24-bit: conversion %.1f ms, plain pass %.1f ms, ratio %.2f (target <= 3) %s; "
                "360 x 120: %.2f ms\n",
                s.width, s.height, conv, plain, conv / plain, kvbench::verdict(conv <= 3 * plain), small);
    kvbench::TimesReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    benchmark::Shutdown();
    // rmdir() removes an empty folder only, so the files go first. A name that does not exist just
    // makes std::remove() fail, which is ignored.
    for (const char* f : {"big.bmp", "small.bmp", "K.ini", "Image.cnv", "Image.bmp"})
        std::remove((s.dir + "/" + f).c_str());
    ::rmdir(s.dir.c_str());
    return kvbench::exitStatus(0);
}
