// Page changes of the list card: the offscreen "PLU List" window turned to
// the next and previous page and jumped through its code box, each change
// timed from the event to the refilled grid and label, against the core's
// load of the same pages. The fixture is written at start: 50,000 records of
// the shipped PLU layout whose codes are the record number in base 36, so
// that byte order is code order.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "card_fixture.h"
#include "kavora/app.h"
#include "cards/card_window.h"
#include "kavora/carddata.h"
#include "kavora/cardlist.h"
#include "kavora/windows.h"
#include "msgbox/msgbox.h"
#include "plat/testing.h"
#include "run_times.h"
#include "vbtextbox/vbtextbox.h"

namespace {

constexpr int kRecords = 50000;
constexpr int kPages = 50;

std::unique_ptr<plat::testing::ScopedEnv> g_env;
std::unique_ptr<ui::ScriptedMessageBoxes> g_boxes;
std::string g_setupError;
std::vector<double> g_windowMs, g_coreMs;
std::vector<double> g_windowCpuMs;   // the thread's CPU time of each window change: wall time far above it is waiting
std::vector<int> g_pagesSeen;        // the page of every timed window change, for the core baseline
std::vector<std::string> g_changes;  // what each timed window change was, to name the slowest

std::string base36(int n)
{
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string s(4, '0');
    for (int i = 3; i >= 0 && n > 0; --i, n /= 36)
        s[std::size_t(i)] = digits[n % 36];
    return s;
}

// Record numbers whose base-36 code is digits only, spread over the file.
std::vector<int> digitOnlyRecords()
{
    std::vector<int> all;
    for (int n = 1; n <= kRecords; ++n) {
        const std::string c = base36(n);
        if (std::all_of(c.begin(), c.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            all.push_back(n);
    }
    std::vector<int> picked;
    for (int k = 0; k < kPages && !all.empty(); ++k)
        picked.push_back(all[std::size_t(k) * (all.size() - 1) / (kPages - 1)]);
    return picked;
}

bool setUp()
{
    using namespace kavora;
    using namespace cards;
    g_env = std::make_unique<plat::testing::ScopedEnv>();
    g_boxes = kvbench::recordBoxes();
    kvbench::startCardEditor(*g_env);

    if (!kvbench::openPluDefinitions("PLU List")) {
        g_setupError = "the PLU definitions did not load";
        return false;
    }
    g_env->write("DATA/pludata.lnk", kvbench::pluFile(kRecords, base36));
    resetCardData();

    Globals& g = globals();
    installWindows();
    ClearCardHistory();
    PushCardHistory("StartForm");
    g.CurrentCardName = "StartForm";
    SetCurrentCard("PLU List");
    cardData().PluPageNo = 0;
    cardData().CurrentRecordIndex = 1;
    ShowCard(g.CurrentCardName);
    QCoreApplication::processEvents();
    if (appState().CardOpenState == -1 || GetRecordCount(cardData()) < 1) {
        g_setupError = "the PLU list did not open";
        return false;
    }
    return true;
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void BM_WindowPageChange(benchmark::State& state)
{
    cards::CardWindow* w = kvbench::shownCard();
    if (!w) {
        state.SkipWithError("no list card shown");
        return;
    }
    auto* next = qobject_cast<QPushButton*>(w->widgetNamed("PLUPageButtom", 0));
    auto* prev = qobject_cast<QPushButton*>(w->widgetNamed("PLUPageButtom", 1));
    auto* box = qobject_cast<ui::VbTextBox*>(w->widgetNamed("CodeInputText"));
    if (!next || !prev || !box) {
        state.SkipWithError("no page row");
        return;
    }
    auto& c = kavora::cardData();
    auto timed = [&](const char* what, auto&& change) {
        const int before = c.PluPageNo;
        const double cpu0 = threadCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        change();
        g_windowMs.push_back(kvbench::msSince(t0));
        g_windowCpuMs.push_back(threadCpuMs() - cpu0);
        g_pagesSeen.push_back(c.PluPageNo);
        g_changes.push_back(std::string(what) + " " + std::to_string(before) + "->" + std::to_string(c.PluPageNo));
        return c.PluPageNo != before;
    };
    for (auto _ : state) {
        for (int k = 0; k < kPages; ++k)
            if (!timed("next", [&] { next->click(); })) {
                state.SkipWithError("next page did not turn");
                return;
            }
        for (int k = 0; k < kPages; ++k)
            if (!timed("previous", [&] { prev->click(); })) {
                state.SkipWithError("previous page did not turn");
                return;
            }
        for (int n : digitOnlyRecords()) {
            if ((n - 1) / 100 == c.PluPageNo)
                continue;
            box->setText(QString::fromStdString(base36(n)));
            box->selectAll();
            if (!timed("code box", [&] { QTest::keyClick(box, Qt::Key_Return); })) {
                state.SkipWithError("the code box did not change the page");
                return;
            }
        }
    }
}

// The core's load of the same pages, on the definitions the window left.
void BM_CorePageLoad(benchmark::State& state)
{
    for (auto _ : state) {
        for (int page : g_pagesSeen) {
            const auto t0 = std::chrono::steady_clock::now();
            const bool ok = kavora::LoadRecords(kavora::cardData(), 1, page * 100 + 1, 100);
            g_coreMs.push_back(kvbench::msSince(t0));
            if (!ok) {
                state.SkipWithError("the core page load failed");
                return;
            }
        }
    }
}

BENCHMARK(BM_WindowPageChange)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CorePageLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!setUp()) {
        std::fprintf(stderr, "card_paging: %s\n", g_setupError.c_str());
        return 1;
    }
    kvbench::TimesReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);

    int status = 0;
    if (g_windowMs.empty() || g_coreMs.empty()) {
        std::printf("page change: no timings\n");
        status = 1;
    } else {
        const double win = kvbench::median(g_windowMs), core = kvbench::median(g_coreMs);
        const double worst = *std::max_element(g_windowMs.begin(), g_windowMs.end());
        std::printf("window page change (%zu): median %.3f ms, max %.3f ms\n", g_windowMs.size(), win, worst);
        std::printf("core page load median %.3f ms (same run); window/core medians %.2fx (target<=50x) %s\n", core,
                    core > 0 ? win / core : 0.0, kvbench::verdict(core > 0 && win <= 50 * core));
        // Where the slowest changes were, to tell a first page or a busy machine from the refill.
        std::vector<std::size_t> order(g_windowMs.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(),
                  [](std::size_t a, std::size_t b) { return g_windowMs[a] > g_windowMs[b]; });
        for (std::size_t k = 0; k < std::min<std::size_t>(3, order.size()); ++k)
            std::printf("  slowest %zu: change %zu (%s) %.3f ms, %.3f ms of it on the CPU\n", k + 1, order[k] + 1,
                        g_changes[order[k]].c_str(), g_windowMs[order[k]], g_windowCpuMs[order[k]]);
        std::printf("window page change CPU time: median %.3f ms, max %.3f ms\n", kvbench::median(g_windowCpuMs),
                    *std::max_element(g_windowCpuMs.begin(), g_windowCpuMs.end()));
    }
    if (kvbench::reportUnexpectedBox(*g_boxes))
        status = 1;
    kavora::clearForms();
    g_boxes.reset();
    g_env.reset();
    benchmark::Shutdown();
    return kvbench::exitStatus(status);
}
