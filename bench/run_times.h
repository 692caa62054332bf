// A console reporter that also keeps each benchmark's time per iteration, so
// that a program can state its targets after the runs; and a median timing
// for the comparisons a program makes outside the benchmark runs.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kvbench {

// Set when a benchmark run reported an error (SkipWithError): the program
// then fails, so that `make bench` lists it, whatever its targets say.
inline bool& anyFailed()
{
    static bool failed = false;
    return failed;
}

class TimesReporter : public benchmark::ConsoleReporter {
public:
    // Nanoseconds per iteration by benchmark name; failed runs are left out.
    // A benchmark run with repetitions is known by the median of its runs,
    // under its function name: one run on a busy machine says little.
    std::map<std::string, double> ns;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred)
                anyFailed() = true;
            if (r.iterations <= 0 || r.error_occurred)
                continue;
            const double t = r.GetAdjustedRealTime() * factor(r.time_unit);
            ns[r.benchmark_name()] = t;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                ns[r.run_name.function_name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    bool has(const std::string& name) const { return ns.count(name) != 0; }

private:
    static double factor(benchmark::TimeUnit u)
    {
        switch (u) {
        case benchmark::kSecond: return 1e9;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kMicrosecond: return 1e3;
        default: return 1;
        }
    }
};

// The median of a set of timings (the upper one of an even count); 0 for none.
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The median of five timed calls of f, in milliseconds.
template <class F> double medianMs(F f)
{
    std::vector<double> t;
    for (int i = 0; i < 5; ++i) {
        auto a = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    return median(std::move(t));
}

// The exit status of a run whose only fault is a missed target, so that
// `make bench` can tell a miss (listed at its end) from a failure.
constexpr int kMissedStatus = 3;

inline bool& anyMissed()
{
    static bool missed = false;
    return missed;
}

// The word a target's line ends with; "NOT met" is what `make bench` lists.
inline const char* verdict(bool met)
{
    if (!met)
        anyMissed() = true;
    return met ? "met" : "NOT met";
}

// The program's exit status: a failure as it is (a run that reported an
// error is one), else kMissedStatus when a target was missed. A smoke run (KV_BENCH_SMOKE) times too briefly to judge
// and only shows that the program runs, so a miss there is no failure.
inline int exitStatus(int status)
{
    if (status != 0)
        return status;
    if (anyFailed())
        return 1;
    return anyMissed() && !std::getenv("KV_BENCH_SMOKE") ? kMissedStatus : 0;
}

}  // namespace kvbench
