// The grid view of a generated PluX1.csv of 10,000 rows: the whole load of
// the view (read, fill with an event pass per record, fit every cell) until
// it has been shown once, against a plain QTableWidget of the same rows x 5
// cells filled cell by cell with the same texts and shown once. Target: at
// most 2 times.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStringList>
#include <QTableWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "flexgrid/flexgrid.h"
#include "kavora/runtime.h"
#include "sales/sales_views.h"
#include "kavora/startup.h"
#include "msgbox/msgbox.h"
#include "plat/ini.h"
#include "plat/path.h"
#include "plat/testing.h"
#include "boxes.h"
#include "run_times.h"
#include "sales/salesform.h"

namespace {

// Compares loading and showing the sales grid window with filling and showing a bare QTableWidget
// that holds the same texts. setUp generates both sides in one loop: the CSV the window reads and
// g_cells, the strings as the plain table shows them. It also sets the view's selection and the
// current directory, which must be in place before the first load. The load benchmark leaves its
// last row count in g_rows, and main fails the run if that isn't kRows.
constexpr int kRows = 10000;
std::unique_ptr<plat::testing::ScopedEnv> g_env;
std::unique_ptr<ui::ScriptedMessageBoxes> g_boxes;
std::vector<QStringList> g_cells;
int g_rows = 0;

bool setUp()
{
    g_env = std::make_unique<plat::testing::ScopedEnv>();
    std::string root = g_env->winPath();
    if (root.back() != '\\')
        root += '\\';
    kavora::setAllFolders(root);
    kavora::globals().MachineName = "RQ-K716U";
    kavora::globals().CurrencyDigits = 2;
    g_env->write("Mes_Text.ini", "[ViewSales]\r\nGridCode=Code\r\nGridText=Text\r\n");
    std::string csv;
    char line[120];
    for (int n = 0; n < kRows; ++n) {
        std::snprintf(line, sizeof line, "%04d,%02d,PRODUCT %05d ,+%05d,+%09d\r\n", n % 9999 + 1, n % 99 + 1, n,
                      n % 1000, n * 7 % 1000000);
        csv += line;
        // The columns are in display order, not file order: the second CSV field goes last and the
        // amount gets two decimals, in line with CurrencyDigits. Row n = 12 gives 13, PRODUCT
        // 00012, 12, 0.84 (12 * 7 / 100) and 13.
        g_cells.push_back({QString::number(n % 9999 + 1), QStringLiteral("PRODUCT %1").arg(n, 5, 10, QLatin1Char('0')),
                           QString::number(n % 1000), QString::number(n * 7 % 1000000 / 100.0, 'f', 2),
                           QString::number(n % 99 + 1)});
    }
    g_env->write("REPORT/PluX1.csv", csv);
    plat::ini::clearCache();
    g_boxes = kvbench::recordBoxes();
    sales::installSalesViews();
    // The window has to exist before its two view settings are made through resultULSales().
    kavora::forms().ResultULSales = std::make_unique<sales::ResultULSalesWindow>();
    sales::resultULSales()->ViewIndex = 4;
    sales::resultULSales()->ViewX1orX2 = "X1";
    // Makes the folder that holds PluX1.csv the current one; if that fails, main ends with status
    // 1 before anything is timed.
    return static_cast<bool>(plat::setCurrentDirectory(root + "REPORT\\"));
}

// What any Qt program pays for the same cells on the screen.
void BM_PlainTable(benchmark::State& state)
{
    for (auto _ : state) {
        // One row more than the data: row 0 stays empty in place of the grid's heading row, and
        // the cells start at row 1. The table owns its items and frees them at the end of the
        // iteration, inside the timing.
        QTableWidget t(int(g_cells.size()) + 1, 5);
        for (int r = 0; r < int(g_cells.size()); ++r)
            for (int c = 0; c < 5; ++c)
                t.setItem(r + 1, c, new QTableWidgetItem(g_cells[std::size_t(r)][c]));
        t.resize(640, 480);
        t.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(t.rowCount());
    }
}

void BM_ViewSalesLoad(benchmark::State& state)
{
    for (auto _ : state) {
        sales::ViewSalesWindow* v = sales::viewSales();
        QWidget* w = v->ensureLoaded();
        w->show();
        QCoreApplication::processEvents();
        auto* g = w->findChild<ui::FlexGrid*>(QStringLiteral("flexSales"));
        // The heading row is taken off. A grid that isn't found counts as 0 rows, which main
        // reports as a fault.
        g_rows = g ? g->rows() - 1 : 0;
        v->unload();
        // processEvents doesn't carry out deleteLater requests when no event loop is running, so
        // they are sent explicitly. Otherwise widgets released that way would pile up from one
        // iteration to the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

BENCHMARK(BM_PlainTable)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ViewSalesLoad)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which chooses its platform plugin when it is constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!setUp())
        return 1;
    kvbench::TimesReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    int status = 0;
    // g_rows keeps its initial 0 if a filter leaves out the load benchmark, so such a run fails as
    // well.
    if (g_rows != kRows) {
        std::printf("grid view: %d rows, expected %d\n", g_rows, kRows);
        status = 1;
    }
    if (kvbench::reportUnexpectedBox(*g_boxes))
        status = 1;
    if (rep.has("BM_PlainTable") && rep.has("BM_ViewSalesLoad")) {
        const double ratio = rep.ns["BM_ViewSalesLoad"] / rep.ns["BM_PlainTable"];
        std::printf("ViewSales load and show %.2f ms (median), plain QTableWidget of the same %d x 5 cells filled "
                    "and shown %.2f ms (median, same run), ratio %.2fx (target<=2x) %s\n",
                    rep.ns["BM_ViewSalesLoad"] / 1e6, kRows, rep.ns["BM_PlainTable"] / 1e6, ratio,
                    kvbench::verdict(ratio <= 2));
    }
    // The forms are widgets and have to go while app, a local of main, still exists. The globals
    // are released here too rather than after main returns.
    kavora::clearForms();
    g_boxes.reset();
    g_env.reset();
    return kvbench::exitStatus(status);
}
