// Creating a PLU as a user does after "From Register" (data origin 3): the
// code typed into the PLU card's code box, Enter, OK on "Create Record", with
// 999, 9,999 and 49,999 records before it (the new code falls in the middle
// of the file). Each creation is timed from the Enter until its events have
// run, beside a durable rewrite of the same file (written to a temporary
// copy, synced and renamed into place) in the same run. Its memory is the
// peak resident size during the creation against the resident size before.
// Targets: a median within 1.5 times the rewrite at 50,000 records and 2
// times at 1,000 and 10,000; a peak at most the size before plus twice the
// file. The 50,000 case runs twice: with a data file that has lain there a
// while, and right after it was written, when each card build reads it again.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>
#include <vector>

#include "kavora/app.h"
#include "cards/card_window.h"
#include "kavora/carddata.h"
#include "kavora/windows.h"
#include "form/form.h"
#include "msgbox/msgbox.h"
#include "plat/atomic.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/testing.h"
#include "card_fixture.h"
#include "run_times.h"

namespace {

constexpr int kSizes[] = {1000, 10000, 50000};
const int kTimed = std::getenv("KV_BENCH_SMOKE") ? 1 : 5;
constexpr int kNewCode = 5000;

std::unique_ptr<plat::testing::ScopedEnv> g_env;
std::unique_ptr<ui::ScriptedMessageBoxes> g_boxes;

struct Times {
    int records = 0;
    kvbench::FileAge age = kvbench::FileAge::Settled;
    std::uint64_t fileBytes = 0;
    std::vector<double> create, rewrite;
    std::vector<double> growthMb;  // peak during a creation less the size before
};

using kvbench::settle;

// Codes 1..9999 spread over the file, without kNewCode.
std::string codeOf(int n, int records)
{
    int c = 1 + int(std::int64_t(n - 1) * 9997 / std::max(1, records - 1));
    if (c >= kNewCode)
        ++c;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", c);
    return buf;
}

// VmRSS or VmHWM of this process, in kB.
long statusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::string(key).size() + 1);
    return -1;
}

// Starts a new peak: the kernel's high-water mark goes back to the current size.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

bool measure(int records, kvbench::FileAge age, Times& t, std::string& error)
{
    using namespace kavora;
    using namespace cards;
    t.records = records;
    t.age = age;
    for (int k = 0; k < kTimed; ++k) {
        const std::string before = kvbench::pluFile(records - 1, [records](int n) { return codeOf(n, records - 1); });
        kvbench::writeReceivedPlus(*g_env, before, age);
        t.fileBytes = before.size();
        kvbench::asReceived();
        CardWindow* w = kvbench::openFromHome("PLU Item");
        QComboBox* box = w ? kvbench::pluCodeBox(w) : nullptr;
        if (!box || !box->lineEdit()) {
            error = "the PLU card or its code box did not open";
            return false;
        }
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), QString::number(kNewCode));
        settle();
        const std::size_t boxesBefore = g_boxes->boxes().size();
        const long rssKb = statusKb("VmRSS:");
        resetPeak();
        // Both timed writes start with nothing else waiting for the disk: the
        // first flush after the card opened would also write what the fixture
        // and the opening left pending in metadata the files share (inode
        // table blocks, a journal), and that cost would fall on whichever
        // write came first.
        ::sync();
        const auto t0 = std::chrono::steady_clock::now();
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        settle();
        t.create.push_back(kvbench::msSince(t0));
        t.growthMb.push_back(double(statusKb("VmHWM:") - rssKb) / 1024.0);
        const auto after = plat::testing::readAll(g_env->path() + "/DATA/pludata.lnk");
        if (after.size() != before.size() + before.size() / std::size_t(records - 1)) {
            error = "no record was created";
            return false;
        }
        if (g_boxes->boxes().size() != boxesBefore + 1) {
            error = "the creation showed " + std::to_string(g_boxes->boxes().size() - boxesBefore) + " boxes";
            return false;
        }
        // The same file written durably, as the baseline.
        const std::string path = plat::toWindows(g_env->path() + "/DATA/pludata.lnk");
        ::sync();
        const auto r0 = std::chrono::steady_clock::now();
        const bool written = plat::writeFileAtomic(path, after).has_value();
        t.rewrite.push_back(kvbench::msSince(r0));
        if (!written) {
            error = "the rewrite failed";
            return false;
        }
        ShowCard("StartForm");
        settle();
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_env = std::make_unique<plat::testing::ScopedEnv>();
    g_boxes = kvbench::recordBoxes();
    kvbench::startCardEditor(*g_env);
    int status = 0;
    std::vector<Times> all;
    if (!kvbench::openPluDefinitions("PLU Item")) {
        std::fprintf(stderr, "plu_create: the PLU definitions did not load\n");
        status = 1;
    } else {
        kavora::installWindows();
        // Each size with a data file that has lain there a while, then the
        // largest right after it was written (a receive or an Apply a moment ago).
        std::vector<std::pair<int, kvbench::FileAge>> cases;
        for (int records : kSizes)
            cases.emplace_back(records, kvbench::FileAge::Settled);
        cases.emplace_back(kSizes[std::size(kSizes) - 1], kvbench::FileAge::JustWritten);
        for (const auto& [records, age] : cases) {
            Times t;
            std::string error;
            if (!measure(records, age, t, error)) {
                std::fprintf(stderr, "plu_create (%d PLUs): %s\n", records, error.c_str());
                status = 1;
                break;
            }
            all.push_back(std::move(t));
        }
    }
    for (const Times& t : all) {
        const double create = kvbench::median(t.create), rewrite = kvbench::median(t.rewrite);
        const double ratio = rewrite > 0 ? create / rewrite : 0.0;
        const double limit = t.records >= 50000 ? 1.5 : 2.0;
        const double fileMb = double(t.fileBytes) / (1024.0 * 1024.0);
        const double growth = kvbench::median(t.growthMb);
        std::printf("PLU creation at %d -> %d records (file %.1f MB%s): median %.2f ms; durable rewrite of the "
                    "same file %.2f ms (median, same run); ratio %.2fx (target<=%.1fx) %s\n",
                    t.records - 1, t.records, fileMb,
                    t.age == kvbench::FileAge::JustWritten ? ", right after a write" : "", create, rewrite, ratio,
                    limit, kvbench::verdict(rewrite > 0 && ratio <= limit));
        std::printf("  peak memory during the creation: %.1f MB above the size before (median); twice the file "
                    "%.1f MB (target<=2x file) %s\n",
                    growth, 2 * fileMb, kvbench::verdict(growth <= 2 * fileMb));
    }
    kavora::clearForms();
    g_boxes.reset();
    g_env.reset();
    benchmark::Shutdown();
    return kvbench::exitStatus(status);
}
