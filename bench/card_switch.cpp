// The card window's switches as a user makes them after "From Register" (data
// origin 3, the register's descriptor in TEMP), with 1,000, 10,000 and
// 50,000 PLUs of the shipped layout: opening "PLU Item" from the home card,
// a list row opened with Enter (list -> item) and the item card switched to
// another record by typing its code into the code box and Enter (item ->
// item, also right after the data file was written), each timed from the
// event until the window has been shown and its events have run. The baseline of the same run is what plain Qt
// pays to build and show the same widgets in a fresh window. Targets at
// 50,000 PLUs: both switches with a median within one frame (16 ms) and at
// most 4 times the baseline; opening "PLU Item" within 2 times its time at
// 1,000 PLUs.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "kavora/app.h"
#include "cards/card_window.h"
#include "kavora/carddata.h"
#include "kavora/cardlist.h"
#include "kavora/codetable.h"
#include "kavora/filelist.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"
#include "kavora/windows.h"
#include "flexgrid/flexgrid.h"
#include "msgbox/msgbox.h"
#include "plat/fs.h"
#include "plat/testing.h"
#include "card_fixture.h"
#include "run_times.h"

namespace {

constexpr int kSizes[] = {1000, 10000, 50000};
// Timed switches of each kind and size (a smoke run only shows it runs).
const int kTimed = std::getenv("KV_BENCH_SMOKE") ? 2 : 11;
constexpr double kFrameMs = 16;

std::unique_ptr<plat::testing::ScopedEnv> g_env;
std::unique_ptr<ui::ScriptedMessageBoxes> g_boxes;

struct Times {
    int records = 0;
    int widgets = 0;  // widgets of the item card the baseline rebuilds
    std::vector<double> open, listToItem, next, nextAfterWrite, plain;
};

using kvbench::openFromHome;
using kvbench::settle;

// The same kind of plain Qt widget, for the baseline.
QWidget* plainLike(QWidget* w, QWidget* parent, bool& descend)
{
    descend = false;
    if (auto* g = qobject_cast<ui::FlexGrid*>(w)) {
        auto* t = new QTableWidget(g->rows(), g->cols(), parent);
        for (int r = 0; r < g->rows(); ++r)
            for (int c = 0; c < g->cols(); ++c)
                t->setItem(r, c, new QTableWidgetItem(g->textMatrix(r, c)));
        return t;
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        auto* p = new QComboBox(parent);
        p->setEditable(c->isEditable());
        for (int i = 0; i < c->count(); ++i)
            p->addItem(c->itemText(i));
        return p;
    }
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return new QLineEdit(e->text(), parent);
    if (auto* l = qobject_cast<QLabel*>(w))
        return new QLabel(l->text(), parent);
    if (qobject_cast<QCheckBox*>(w))
        return new QCheckBox(static_cast<QAbstractButton*>(w)->text(), parent);
    if (qobject_cast<QRadioButton*>(w))
        return new QRadioButton(static_cast<QAbstractButton*>(w)->text(), parent);
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return new QPushButton(b->text(), parent);
    if (qobject_cast<QAbstractSpinBox*>(w))
        return new QSpinBox(parent);
    if (qobject_cast<QAbstractScrollArea*>(w))
        return new QTableWidget(parent);
    descend = true;
    return new QFrame(parent);
}

int copyChildren(QWidget* from, QWidget* to)
{
    int n = 0;
    for (QObject* o : from->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        bool descend = false;
        QWidget* p = nullptr;
        if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            auto* b = new QMenuBar(to);
            for (QAction* a : bar->actions())
                b->addMenu(a->text());
            p = b;
        } else {
            p = plainLike(w, to, descend);
        }
        p->setGeometry(w->geometry());
        p->setVisible(!w->isHidden());
        ++n;
        if (descend)
            n += copyChildren(w, p);
    }
    return n;
}

// Plain Qt building and showing the widgets of `card` in a new window.
double plainBuildAndShowMs(QWidget* card, int& widgets)
{
    const auto t0 = std::chrono::steady_clock::now();
    {
        QWidget top;
        top.resize(card->size());
        widgets = copyChildren(card, &top);
        top.show();
        settle();
    }
    return kvbench::msSince(t0);
}

bool measure(int records, Times& t, std::string& error)
{
    using namespace kavora;
    using namespace cards;
    t.records = records;
    const std::string bytes = kvbench::pluFile(records, [records](int n) { return kvbench::spreadCode(n, records); });
    kvbench::writeReceivedPlus(*g_env, bytes);
    kvbench::asReceived();
    // Untimed once, so that every timed opening finds the same state.
    if (!openFromHome("PLU Item")) {
        error = "the PLU card did not open";
        return false;
    }
    for (int k = 0; k < kTimed; ++k) {
        ShowCard("StartForm");
        settle();
        const auto t0 = std::chrono::steady_clock::now();
        CardWindow* w = openFromHome("PLU Item");
        t.open.push_back(kvbench::msSince(t0));
        if (!w || appState().CardOpenState == -1) {
            error = "the PLU card did not open";
            return false;
        }
    }
    for (int k = 0; k < kTimed; ++k) {
        CardWindow* list = openFromHome("PLU List");
        auto* g = list ? qobject_cast<ui::FlexGrid*>(list->widgetNamed("Grid1", list->editor().CodePageRow)) : nullptr;
        if (!g || g->rows() < 4) {
            error = "the PLU list did not open";
            return false;
        }
        g->setFocus();
        settle();
        g->setRow(1 + k % 3);
        const auto t0 = std::chrono::steady_clock::now();
        QTest::keyClick(g, Qt::Key_Return);
        settle();
        t.listToItem.push_back(kvbench::msSince(t0));
        if (globals().CurrentCardName != "PLU Item" || !kvbench::shownCard()) {
            error = "Enter on a list row opened no item card";
            return false;
        }
    }
    // Item -> item as the user makes it: the code of another PLU typed into
    // the code box and Enter, which changes the card in place. Once with the
    // data file as it has lain since the receive, once with it written again
    // just before each switch (a receive or an Apply a moment ago), when each
    // card build reads it again.
    for (bool justWritten : {false, true}) {
        CardWindow* item = openFromHome("PLU Item");
        QComboBox* box = item ? kvbench::pluCodeBox(item) : nullptr;
        if (!box || !box->lineEdit()) {
            error = "the PLU card or its code box did not open";
            return false;
        }
        for (int k = 0; k < kTimed; ++k) {
            const int record = 1 + (k + 1) * (records - 1) / kTimed;
            const std::string code = kvbench::spreadCode(record, records);
            if (justWritten)
                kvbench::writeReceivedPlus(*g_env, bytes, kvbench::FileAge::JustWritten);
            box->setFocus();
            box->lineEdit()->selectAll();
            QTest::keyClicks(box->lineEdit(), QString::fromStdString(code));
            settle();
            const auto t0 = std::chrono::steady_clock::now();
            QTest::keyClick(box->lineEdit(), Qt::Key_Return);
            settle();
            (justWritten ? t.nextAfterWrite : t.next).push_back(kvbench::msSince(t0));
            if (!kvbench::shownCard() || appState().CardOpenState == -1 ||
                std::stoi(box->lineEdit()->text().toStdString()) != std::stoi(code)) {
                error = "the code box did not change the card to PLU " + code;
                return false;
            }
        }
    }
    CardWindow* w = openFromHome("PLU Item");
    if (!w) {
        error = "the PLU card did not open";
        return false;
    }
    for (int k = 0; k < kTimed; ++k)
        t.plain.push_back(plainBuildAndShowMs(w->widget(), t.widgets));
    return true;
}

void report(const char* what, const std::vector<double>& v, double plain, bool judge)
{
    const double med = kvbench::median(v), worst = *std::max_element(v.begin(), v.end());
    const double ratio = plain > 0 ? med / plain : 0.0;
    std::printf("  %s: median %.2f ms, max %.2f ms; plain-Qt build and show %.2f ms (median, same run); ratio %.2fx",
                what, med, worst, plain, ratio);
    if (judge)
        std::printf(" (target median<=%.0fms and <=4x) %s", kFrameMs,
                    kvbench::verdict(med <= kFrameMs && plain > 0 && ratio <= 4));
    std::printf("\n");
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
        std::fprintf(stderr, "card_switch: the PLU definitions did not load\n");
        status = 1;
    } else {
        kavora::installWindows();
        for (int records : kSizes) {
            Times t;
            std::string error;
            if (!measure(records, t, error)) {
                std::fprintf(stderr, "card_switch (%d PLUs): %s\n", records, error.c_str());
                status = 1;
                break;
            }
            all.push_back(std::move(t));
        }
    }
    if (status == 0) {
        for (const Times& t : all) {
            const bool judged = t.records == kSizes[std::size(kSizes) - 1];
            const double plain = kvbench::median(t.plain);
            std::printf("card switch at data origin 3, %d PLUs (%d widgets rebuilt by the baseline):\n", t.records,
                        t.widgets);
            report("list -> item (a row, Enter)", t.listToItem, plain, judged);
            report("item -> item (a code typed into the code box, Enter)", t.next, plain, judged);
            report("item -> item right after a write of the data file", t.nextAfterWrite, plain, judged);
            std::printf("  opening PLU Item from the home card: median %.2f ms, max %.2f ms\n", kvbench::median(t.open),
                        *std::max_element(t.open.begin(), t.open.end()));
        }
        const double first = kvbench::median(all.front().open), last = kvbench::median(all.back().open);
        const double ratio = first > 0 ? last / first : 0.0;
        std::printf("opening PLU Item at %d PLUs %.2f ms against %.2f ms at %d (medians, same run): %.2fx "
                    "(target<=2x) %s\n",
                    all.back().records, last, first, all.front().records, ratio,
                    kvbench::verdict(first > 0 && ratio <= 2));
    }
    if (kvbench::reportUnexpectedBox(*g_boxes))
        status = 1;
    kavora::clearForms();
    g_boxes.reset();
    g_env.reset();
    benchmark::Shutdown();
    return kvbench::exitStatus(status);
}
