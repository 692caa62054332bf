// The card window switched to another PLU record (the window's
// OpenCardAtRecord on the offscreen "PLU Item" card) against the core's first
// load of one record of the same file. The fixture is written at start: the
// shipped INI set and 50,000 records of the shipped PLU layout.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kavora/app.h"
#include "kavora/card_window.h"
#include "kavora/carddata.h"
#include "kavora/cardlist.h"
#include "kavora/codetable.h"
#include "kavora/filelist.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"
#include "kavora/windows.h"
#include "msgbox/msgbox.h"
#include "plat/ini.h"
#include "plat/testing.h"
#include "run_times.h"

namespace {

constexpr int kRecords = 50000;

std::unique_ptr<plat::testing::ScopedEnv> g_env;
std::unique_ptr<ui::ScriptedMessageBoxes> g_boxes;
std::string g_setupError;
std::vector<double> g_switchMs, g_loadMs;

// Twenty record numbers spread over the file.
std::vector<int> recordNumbers()
{
    std::vector<int> v;
    for (int k = 0; k < 20; ++k)
        v.push_back(1 + k * (kRecords - 1) / 19);
    return v;
}

// One record of the shipped layout: every field at its stored width.
std::string record(int n)
{
    const auto& fields = kavora::cardData().FieldTable;
    std::string line;
    char buf[32];
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const kavora::FieldDef& f = fields[i];
        std::string v;
        if (i == 0) {
            std::snprintf(buf, sizeof buf, "%04d", int(std::int64_t(n) * 9999 / kRecords));
            v = buf;
        } else if (f.TypeCode == "X") {
            v = "\"";
            for (int k = 0; k < f.Width; ++k)
                v += k < 4 ? "41" : "20";
            v += "\"";
        } else if (f.TypeCode == "PC") {
            std::snprintf(buf, sizeof buf, "%0*d", int(f.Width), n % 100000);
            v = buf;
        } else {
            v.assign(std::size_t(f.Width), '0');
        }
        if (i != 0)
            line += ',';
        line += v;
    }
    return line + "\r\n";
}

bool setUp()
{
    using namespace kavora;
    g_env = std::make_unique<plat::testing::ScopedEnv>();
    for (const char* name :
         {"kavora.ini", "Kavrsys.ini", "Meltsys.ini", "Mes_Text.ini", "Code.ini", "DispPgm1.ini", "DispSrv1.ini",
          "scramble.ini", "Ctrldata1.ini", "BitTbl.ini", "PGM_Text1.ini", "SRV_Text.ini", "LINKING.INI"})
        g_env->write(name, plat::testing::readAll(std::string(KV_DATA_DIR) + "/" + name));
    for (const char* d : {"DATA", "TEMP", "KAVORA01"})
        std::filesystem::create_directories(g_env->path() + "/" + d);
    plat::ini::clearCache();
    g_boxes = std::make_unique<ui::ScriptedMessageBoxes>(ui::ScriptedMessageBoxes::Unscripted::Record);
    g_boxes->answerRestWith(ui::vbOK);

    // The start-up's folders and tables, as the card editor finds them.
    Globals& g = globals();
    setAllFolders(g_env->winPath());
    g.FileInfoIniPath = g.IniDir + "KAVORA.INI";
    g.WorkDir = g.ProgramDir + "DATA\\";
    g.CommWorkDir = g.ProgramDir + "TEMP\\";
    g.VcDir = g.ProgramDir + "KAVORA01\\";
    g.PcDataExt = ".lnk";
    g.ItemSuffix = " Item";
    deriveFolderPaths();
    g.MachineName = iniValue(g.ProgramDir + "kavora.ini", "SYSTEM INFO", "MACHINE_ID", kIniBufLong).value_or("");
    g.CurrencyDigits = 2;
    g.CurrencyDivisor = 100;
    g.DecimalPoint = ".";
    SetDefaultCardFont();
    LoadXchgCodeTable();
    LoadCardList();
    LoadCardTitles();
    BuildSelectFileList();
    LoadFileInfo();

    resetCardData();
    cardData().CurrentFileCode = "PLU";
    g.CurrentCardName = "PLU Item";
    cardData().DataKind = GetCtrlReadWrite("PLU", "PLU Item");
    if (!LoadCtrlData("PLU")) {
        g_setupError = "the PLU definitions did not load";
        return false;
    }
    InitFieldMap();
    std::string bytes;
    bytes.reserve(std::size_t(kRecords) * record(1).size());
    for (int n = 1; n <= kRecords; ++n)
        bytes += record(n);
    g_env->write("DATA/pludata.lnk", bytes);
    resetCardData();

    installWindows();
    ClearCardHistory();
    PushCardHistory("StartForm");
    g.CurrentCardName = "StartForm";
    SetCurrentCard("PLU Item");
    cardData().CurrentRecordIndex = 1;
    ShowCard(g.CurrentCardName);
    QCoreApplication::processEvents();
    if (appState().CardOpenState == -1 || GetRecordCount() < 1) {
        g_setupError = "the PLU card did not open";
        return false;
    }
    return true;
}

kavora::CardWindow* shownCard()
{
    auto& f = kavora::forms();
    for (kavora::TemplateWindow* t : {f.Template1.get(), f.Template2.get()})
        if (t && t->isLoaded() && t->isVisible())
            return static_cast<kavora::CardWindow*>(t);
    return nullptr;
}

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_CardSwitch(benchmark::State& state)
{
    const auto numbers = recordNumbers();
    for (auto _ : state) {
        for (int n : numbers) {
            kavora::CardWindow* w = shownCard();
            if (!w) {
                state.SkipWithError("no card window shown");
                return;
            }
            const auto t0 = std::chrono::steady_clock::now();
            w->openCardAtRecord("PLU Item", n);
            QCoreApplication::processEvents();
            g_switchMs.push_back(msSince(t0));
            if (kavora::appState().CardOpenState == -1) {
                state.SkipWithError("the switch failed");
                return;
            }
        }
    }
}

// The core's first load of one record, on the definitions the window left.
void BM_CoreFirstLoad(benchmark::State& state)
{
    const auto numbers = recordNumbers();
    for (auto _ : state) {
        for (int n : numbers) {
            const auto t0 = std::chrono::steady_clock::now();
            const bool ok = kavora::LoadRecords(0, n, 1);
            g_loadMs.push_back(msSince(t0));
            if (!ok) {
                state.SkipWithError("the first load failed");
                return;
            }
        }
    }
}

BENCHMARK(BM_CardSwitch)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CoreFirstLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!setUp()) {
        std::fprintf(stderr, "card_switch: %s\n", g_setupError.c_str());
        return 1;
    }
    kvbench::TimesReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);

    int status = 0;
    if (g_switchMs.empty() || g_loadMs.empty()) {
        std::printf("card switch: no timings\n");
        status = 1;
    } else {
        const double sw = median(g_switchMs), load = median(g_loadMs);
        const double worst = *std::max_element(g_switchMs.begin(), g_switchMs.end());
        std::printf("card switch (%zu): median %.3f ms, max %.3f ms; core first load median %.3f ms; "
                    "ratio %.2fx (target<=2x) %s\n",
                    g_switchMs.size(), sw, worst, load, load > 0 ? sw / load : 0.0, sw <= 2 * load ? "met" : "NOT met");
    }
    if (!g_boxes->boxes().empty()) {
        std::printf("unexpected box: %s\n", g_boxes->boxes()[0].text.c_str());
        status = 1;
    }
    kavora::clearForms();
    g_boxes.reset();
    g_env.reset();
    benchmark::Shutdown();
    return status;
}
