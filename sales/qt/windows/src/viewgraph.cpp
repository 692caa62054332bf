// The charts of the report on show in the grid view: bar pages of at most
// 50 rows (quantity above amount) and two pies over all rows, optionally
// cut to the ten largest rows.
#include <QApplication>
#include <QAreaSeries>
#include <QCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QGraphicsObject>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QGroupBox>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPieSeries>
#include <QPieSlice>
#include <QStatusBar>
#include <QTimer>
#include <QValueAxis>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "colordlg/colordlg.h"
#include "common.h"
#include "placement/placement.h"
#include "printrun.h"
#include "flexgrid/flexgrid.h"
#include "kavora/app.h"
#include "kavora/kavoraini.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "sales/sales_views.h"
#include "kavora/startup.h"
#include "msgbox/msgbox.h"
#include "plaintext/plaintext.h"
#include "sales/views.h"
#include "twips/twips.h"

namespace sales {

using namespace kavora;

namespace {

// One bar chart: its two columns of values and how it draws.
struct BarChart {
    QChartView* view = nullptr;
    QStringList rowLabels;
    QString names[2];
    std::vector<double> values[2];
    int series = 0;  // 0 draws the quantity column, 1 the amount column
    int type = 1;
    QColor colour;  // chosen by the user; invalid: the theme's
    QString title;
};

}  // namespace

struct ViewGraphWindow::Kept {
    sales::GraphParams params;
    QString NextPageCaption, BarViewCaption;
};

struct ViewGraphWindow::Impl {
    QWidget* w = nullptr;
    QGroupBox* fraGrid = nullptr;
    QPushButton *cmdShowGraph1 = nullptr, *cmdShowGraph2 = nullptr, *CmdBack = nullptr, *cmdPrint = nullptr,
                *cmdHelp = nullptr;
    ui::VbLabel *lblEcrDate = nullptr, *lblEcrTime = nullptr;
    QStatusBar* StatusBar = nullptr;
    std::vector<BarChart> chSales, chSales2;
    QChartView* chPie[2] = {nullptr, nullptr};
    QFont chartFont;  // the charts' texts at the window's present size
    sales::BarPaging paging;
    int CurrentPage = 0;
    int highestBuilt = -1;  // kept as the Tag of chSales instance 0
    int typeStep[2] = {0, 0};
    bool SavedNextEnabled = false;
    bool seriesHit = false;
};

namespace {

// The texts of a chart: the font its view keeps (the window's own, as the
// window's size gives it), the title a little larger and bold.
QFont chartFont(const QChartView* v)
{
    const QVariant f = v->property("ChartFont");
    return f.isValid() ? f.value<QFont>() : v->font();
}

// The font k times as large, whether it is sized in points or pixels.
QFont scaled(const QFont& f, double k)
{
    QFont out = f;
    if (f.pointSizeF() > 0)
        out.setPointSizeF(f.pointSizeF() * k);
    else if (f.pixelSize() > 0)
        out.setPixelSize(std::max(1, static_cast<int>(std::lround(f.pixelSize() * k))));
    return out;
}

QFont titleFont(const QFont& f)
{
    QFont t = scaled(f, 1.15);
    t.setBold(true);
    return t;
}

// Gives every text of the chart the font; false when it had it already.
bool setChartFont(QChartView* v, const QFont& f)
{
    if (v->property("ChartFont").isValid() && chartFont(v) == f)
        return false;
    v->setProperty("ChartFont", f);
    QChart* chart = v->chart();
    chart->legend()->setFont(f);
    chart->setTitleFont(titleFont(f));
    for (QAbstractAxis* a : chart->axes())
        a->setLabelsFont(f);
    for (QAbstractSeries* s : chart->series())
        if (auto* pie = qobject_cast<QPieSeries*>(s))
            for (QPieSlice* sl : pie->slices())
                sl->setLabelFont(f);
    return true;
}

ui::FlexGrid* salesGrid()
{
    ViewSalesWindow* v = viewSales();
    QWidget* w = v ? v->widget() : nullptr;
    return w ? w->findChild<ui::FlexGrid*>(QStringLiteral("flexSales")) : nullptr;
}

QString reportTitle()
{
    ViewSalesWindow* v = viewSales();
    QWidget* w = v ? v->widget() : nullptr;
    auto* l = w ? w->findChild<ui::VbLabel*>(QStringLiteral("lblTitle")) : nullptr;
    return l ? l->caption() : QString();
}

QString cell(int r, int c)
{
    ui::FlexGrid* g = salesGrid();
    return g ? g->textMatrix(r, c) : QString();
}

int dataRows()
{
    ui::FlexGrid* g = salesGrid();
    return g ? std::max(0, g->rows() - 1) : 0;
}

// The row labels of a bar chart as its width allows: level while each fits
// its bar, else upright; when even upright ones would touch, only every
// n-th bar is labelled.
void fitCategoryLabels(BarChart& b)
{
    QChart* chart = b.view->chart();
    const auto axes = chart->axes(Qt::Horizontal);
    auto* x = axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis*>(axes.first());
    if (!x)
        return;
    const int n = static_cast<int>(b.rowLabels.size());
    const QFontMetrics fm(x->labelsFont());
    int widest = 0;
    for (const QString& l : b.rowLabels)
        widest = std::max(widest, fm.horizontalAdvance(l));
    // The plot is the view less the value axis' labels, the legend and the margins.
    int legend = 0;
    for (const QString& name : b.names)
        legend = std::max(legend, QFontMetrics(chart->legend()->font()).horizontalAdvance(name));
    const int plot = std::max(1, b.view->width() - fm.horizontalAdvance(QStringLiteral("-0000000")) - legend - 48);
    const double perLabel = n > 0 ? double(plot) / n : plot;
    const bool level = widest + 4 <= perLabel;
    const int step = level ? 1 : std::max(1, static_cast<int>(std::ceil((fm.height() + 2) / perLabel)));
    // As many value steps as the plot's height holds with a line between
    // their labels (the title and the row labels take their share).
    const auto values = chart->axes(Qt::Vertical);
    if (auto* y = values.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(values.first())) {
        const int title = chart->title().isEmpty() ? 0 : QFontMetrics(chart->titleFont()).height() + 8;
        const int height = b.view->height() - title - (level ? fm.height() : widest) - 24;
        const int ticks = std::clamp(height / (2 * fm.height()) + 1, 2, 5);
        if (b.view->property("ValueTicks").toInt() != ticks) {
            b.view->setProperty("ValueTicks", ticks);
            // Round steps (0, 500, 1000 rather than 749.5) from the values' own range.
            const QPointF range = b.view->property("ValueRange").toPointF();
            y->setRange(range.x(), range.y());
            y->setTickCount(ticks);
            y->applyNiceNumbers();
        }
    }
    if (b.view->property("LabelStep").toInt() == step && x->count() > 0)
        return;
    for (const QString& l : x->categoriesLabels())
        x->remove(l);
    // Each label stands at its bar: bar i lies at i on the axis.
    for (int i = 0; i < n; i += step)
        x->append(b.rowLabels[i], i);
    x->setLabelsAngle(level ? 0 : -90);
    b.view->setProperty("LabelStep", step);
    b.view->setProperty("LabelsAngle", level ? 0 : -90);
}

// The slices' colours: Kelly's colours of maximum contrast, ordered so that
// any twelve neighbours stay well apart in hue and lightness; beyond twenty
// slices the hue steps on round the wheel.
QColor sliceColour(int i)
{
    static constexpr QRgb kColours[] = {0x0067a5, 0xf38400, 0x008856, 0xbe0032, 0x875692, 0xf3c300, 0xa1caf1,
                                        0xe68fac, 0x8db600, 0xc2b280, 0x882d17, 0x848482, 0xf99379, 0x604e97,
                                        0x654522, 0xe25822, 0x2b3d26, 0xf6a600, 0xb3446c, 0xdcd300};
    constexpr int n = static_cast<int>(std::size(kColours));
    if (i < n)
        return QColor(kColours[i]);
    return QColor::fromHsv((i * 137) % 360, i % 2 ? 255 : 150, i % 3 ? 210 : 140);
}

// A pie's legend: every slice's swatch and whole name, in as many columns
// beside the pie as its height needs (the chart's own legend shows only what
// one column holds). It lies in the chart's scene, so a printout has it too.
class PieLegend : public QGraphicsObject {
public:
    explicit PieLegend(QGraphicsItem* parent) : QGraphicsObject(parent) { setObjectName(QStringLiteral("PieLegend")); }
    QRectF boundingRect() const override { return childrenBoundingRect(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
};

PieLegend* pieLegend(QChart* chart)
{
    for (QGraphicsItem* it : chart->childItems())
        if (auto* l = dynamic_cast<PieLegend*>(it))
            return l;
    return nullptr;
}

// Lays the legend out at the right of the view and returns the width it takes
// (0 when the pie has none). Names longer than a share of the view are cut
// with an ellipsis and keep their whole text as a tooltip.
double fitPieLegend(QChartView* v, QPieSeries* pie, double titleHeight)
{
    QChart* chart = v->chart();
    PieLegend* legend = pieLegend(chart);
    if (!v->property("LegendVisible").toBool() || pie->count() == 0) {
        if (legend)
            legend->hide();
        return 0;
    }
    if (!legend)
        legend = new PieLegend(chart);
    for (QGraphicsItem* it : legend->childItems())
        delete it;
    legend->show();
    legend->setZValue(10);
    const QFont font = chartFont(v);
    const QFontMetricsF fm(font);
    const double line = fm.height() + 4, swatch = std::round(fm.height() * 0.7), gap = fm.averageCharWidth() * 2;
    const double top = 4 + titleHeight, height = std::max(line, v->height() - top - 8);
    const int n = static_cast<int>(pie->count());
    const int columns = static_cast<int>(std::ceil(n / std::max(1.0, std::floor(height / line))));
    const int rows = (n + columns - 1) / columns;
    // The names' room: at most half the view's width for the whole legend.
    const double room = std::max(fm.averageCharWidth() * 6, (v->width() * 0.5) / columns - swatch - 4 - gap);
    std::vector<double> widths(static_cast<std::size_t>(columns), 0);
    std::vector<QGraphicsSimpleTextItem*> texts;
    for (int i = 0; i < n; ++i) {
        QPieSlice* sl = pie->slices().at(i);
        auto* text = new QGraphicsSimpleTextItem(fm.elidedText(sl->label(), Qt::ElideRight, room), legend);
        text->setFont(font);
        text->setToolTip(sl->label());
        texts.push_back(text);
        // A little more than measured: drawn text may come out wider than its metrics.
        auto& w = widths[static_cast<std::size_t>(i / rows)];
        w = std::max(w, std::ceil(fm.horizontalAdvance(text->text()) * 1.05) + 2);
    }
    double total = 0;
    for (double w : widths)
        total += swatch + 4 + w;
    total += gap * (columns - 1);
    const double left = v->width() - 14 - total, first = top + std::max(0.0, (height - rows * line) / 2);
    double x = left;
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows && c * rows + r < n; ++r) {
            const int i = c * rows + r;
            const double y = first + r * line;
            auto* box = new QGraphicsRectItem(x, y + (line - swatch) / 2, swatch, swatch, legend);
            box->setBrush(pie->slices().at(i)->brush());
            box->setPen(QPen(Qt::darkGray, 0));
            texts[static_cast<std::size_t>(i)]->setPos(x + swatch + 4, y + (line - fm.height()) / 2);
        }
        x += swatch + 4 + widths[static_cast<std::size_t>(c)] + gap;
    }
    return total + 20;
}

// A pie's names: the legend, when it is shown, names every slice; a slice
// names itself where it is wide enough, more sparingly when the legend
// already names it, and only where its name lies clear of the larger
// slices' names and within the plot.
constexpr double kPieArm = 0.2;  // a pie name's arm, as a share of the radius

void fitPieNames(QChartView* v)
{
    QChart* chart = v->chart();
    auto* pie = chart->series().isEmpty() ? nullptr : qobject_cast<QPieSeries*>(chart->series().first());
    if (!pie)
        return;
    chart->legend()->setVisible(false);
    const int title = chart->title().isEmpty() ? 0 : QFontMetrics(chart->titleFont()).height() + 8;
    const double legendWidth = fitPieLegend(v, pie, title);
    const bool legend = legendWidth > 0;
    QList<QPieSlice*> bySize = pie->slices();
    std::stable_sort(bySize.begin(), bySize.end(), [](QPieSlice* a, QPieSlice* b) { return a->value() > b->value(); });
    // The plot spans the view under the title, which keeps the whole width;
    // the pie stands in the middle of the part the legend leaves.
    const double plotHeight = v->height() - 24 - title;
    const double fullWidth = std::max(1.0, v->width() - 4.0);
    const double plotWidth = std::max(1.0, fullWidth - legendWidth);
    pie->setHorizontalPosition(plotWidth / 2 / fullWidth);
    // The names stand outside on arms: the pie leaves them a line's height
    // and an arm above and below it (the views are wider than high).
    const double side = std::min(fullWidth, plotHeight);
    const double radius = (plotHeight / 2 - QFontMetrics(chartFont(v)).height() - 4) / (1 + kPieArm);
    pie->setPieSize(side > 0 ? std::clamp(2 * radius / side, 0.3, 0.7) : 0.7);
    const double total = pie->sum();
    // Where each name stands, around the pie's centre: out on its arm at the
    // middle of its slice (angles clockwise from twelve o'clock), then to the
    // right on the right half and to the left on the left, above the arm.
    const double r = pie->pieSize() * side / 2;
    const QFontMetricsF fm(chartFont(v));
    std::vector<QRectF> named;
    for (QPieSlice* sl : bySize) {
        const double share = total > 0 ? sl->value() / total : 0;
        bool shown = share >= (legend ? 0.08 : 0.04);
        if (shown) {
            const double a = qDegreesToRadians(sl->startAngle() + sl->angleSpan() / 2);
            const QPointF at(std::sin(a) * r * (1 + kPieArm), -std::cos(a) * r * (1 + kPieArm));
            const double w = fm.horizontalAdvance(sl->label()) + r * kPieArm;
            const QRectF box(std::sin(a) >= 0 ? at.x() : at.x() - w, at.y() - fm.height(), w, fm.height());
            shown = box.left() >= -plotWidth / 2 && box.right() <= plotWidth / 2;
            for (const QRectF& other : named)
                shown = shown && !other.adjusted(-2, -2, 2, 2).intersects(box);
            if (shown)
                named.push_back(box);
        }
        sl->setLabelVisible(shown);
    }
}

void render(BarChart& b)
{
    QChart* chart = b.view->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* a : chart->axes())
        chart->removeAxis(a), delete a;
    const int s = b.series;
    const std::vector<double>& vals = b.values[s];
    QAbstractSeries* series = nullptr;
    if (b.type == 0 || b.type == 1) {
        auto* set = new QBarSet(b.names[s]);
        for (double v : vals)
            *set << v;
        if (b.colour.isValid())
            set->setColor(b.colour);
        auto* bars = new QBarSeries;
        bars->append(set);
        series = bars;
    } else {
        auto* line = new QLineSeries;
        for (std::size_t i = 0; i < vals.size(); ++i)
            line->append(static_cast<double>(i), vals[i]);
        if (b.type == 2 || b.type == 3) {
            line->setName(b.names[s]);
            if (b.colour.isValid())
                line->setColor(b.colour);
            series = line;
        } else {
            auto* area = new QAreaSeries(line);
            area->setName(b.names[s]);
            if (b.colour.isValid())
                area->setColor(b.colour);
            series = area;
        }
    }
    chart->addSeries(series);
    auto* x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x->setStartValue(-0.5);
    x->setRange(-0.5, std::max<qsizetype>(1, b.rowLabels.size()) - 0.5);
    x->setGridLineVisible(false);
    const QFont font = chartFont(b.view);
    x->setLabelsFont(font);
    x->setTruncateLabels(false);
    b.view->setProperty("LabelStep", 0);
    auto* y = new QValueAxis;
    y->setLabelsFont(font);
    y->setLabelFormat(QStringLiteral("%g"));
    y->setTruncateLabels(false);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    x->setRange(-0.5, std::max<qsizetype>(1, b.rowLabels.size()) - 0.5);
    double lo = 0, hi = 0;
    for (double v : vals) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (hi <= lo)
        hi = lo + 1;
    b.view->setProperty("ValueRange", QPointF(lo, hi));
    b.view->setProperty("ValueTicks", 0);  // the fitting sets range and steps
    if (!b.title.isEmpty())
        chart->setTitle(b.title);
    fitCategoryLabels(b);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignRight);
    b.view->setProperty("ChartType", b.type);
    b.view->setProperty("RowLabels", b.rowLabels);
}

QChartView* newChartView(QWidget* parent, const QString& name, const QFont& font)
{
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    // Thin margins leave the room to the texts.
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundRoundness(0);
    auto* v = new QChartView(chart, parent);
    v->setObjectName(name);
    v->setRenderHint(QPainter::Antialiasing);
    v->hide();
    setChartFont(v, font);
    return v;
}

}  // namespace

ViewGraphWindow::ViewGraphWindow() : FormHost(QStringLiteral("ViewGraph")), kept_(std::make_unique<Kept>()) {}
ViewGraphWindow::~ViewGraphWindow() = default;

int ViewGraphWindow::currentPage() const { return d_ ? d_->CurrentPage : 0; }

int ViewGraphWindow::chartType(int list, int page) const
{
    if (!d_)
        return -1;
    const auto& l = list == 0 ? d_->chSales : d_->chSales2;
    return page >= 0 && page < static_cast<int>(l.size()) ? l[page].type : -1;
}

QWidget* ViewGraphWindow::createWidget()
{
    d_ = std::make_unique<Impl>();
    Impl& d = *d_;
    auto* w = new QWidget(nullptr, Qt::Window);
    w->setObjectName(QStringLiteral("ViewGraph"));
    w->setWindowTitle(QStringLiteral("ViewGraph"));
    w->resize(ui::twips::toPixels(9000), ui::twips::toPixels(6975));
    // Smaller than its design the window has no room for readable charts.
    w->setMinimumSize(ui::twips::toPixels(9000), ui::twips::toPixels(6975));
    d.w = w;
    d.chartFont = w->font();
    w->installEventFilter(this);
    d.fraGrid = new QGroupBox(w);
    d.fraGrid->setObjectName(QStringLiteral("fraGrid"));
    place(d.fraGrid, 240, 0, 6975, 6615);
    d.cmdShowGraph1 = button(w, "cmdShowGraph1", "", 7440, 360, 1335, 375);
    d.cmdShowGraph2 = button(w, "cmdShowGraph2", "-graph2-", 7440, 960, 1335, 375);
    d.cmdPrint = button(w, "cmdPrint", "-print-", 7440, 1560, 1335, 375);
    d.CmdBack = button(w, "CmdBack", "-back-", 7440, 2160, 1335, 375);
    d.cmdHelp = helpButton(w, "cmdHelp", 8040, 6360, 705, 330);
    d.lblEcrDate = label(w, "lblEcrDate", "", 3000, 120, 1800, 300);
    d.lblEcrTime = label(w, "lblEcrTime", "", 5000, 120, 900, 300);
    d.lblEcrDate->setAlignment(1);
    d.StatusBar = new QStatusBar(w);
    d.StatusBar->setObjectName(QStringLiteral("StatusBar"));
    d.StatusBar->setSizeGripEnabled(false);
    for (int k = 0; k < 2; ++k)
        d.chPie[k] = newChartView(d.fraGrid, QStringLiteral("chPie_%1").arg(k), d.chartFont);

    QObject::connect(d.cmdShowGraph1, &QPushButton::clicked, this, [this] {
        if (!d_)
            return;
        Impl& d = *d_;
        if (d.chPie[0]->isHidden()) {
            // next page
            const int p = d.CurrentPage;
            d.CurrentPage = p + 1;
            if (d.CurrentPage > d.highestBuilt) {
                d.w->setEnabled(false);
                buildPage(d.CurrentPage);
                if (!d_)
                    return;
                d.w->setEnabled(true);
            } else if (d.CurrentPage >= d.paging.lastPage) {
                d.cmdShowGraph1->setEnabled(false);
            }
            d.chSales[d.CurrentPage].view->show();
            d.chSales2[d.CurrentPage].view->show();
            d.chSales[p].view->hide();
            d.chSales2[p].view->hide();
        } else {
            d.chPie[0]->hide();
            d.chPie[1]->hide();
            d.cmdShowGraph2->setEnabled(true);
            d.cmdShowGraph1->setText(kept_->NextPageCaption);
            d.cmdShowGraph1->setEnabled(d.SavedNextEnabled);
            d.chSales[d.CurrentPage].view->show();
            d.chSales2[d.CurrentPage].view->show();
        }
        arrangeCharts();
    });
    QObject::connect(d.cmdShowGraph2, &QPushButton::clicked, this, [this] { showPies(); });
    QObject::connect(d.CmdBack, &QPushButton::clicked, this, [this] {
        if (!d_)
            return;
        Impl& d = *d_;
        if (!d.chPie[0]->isHidden() || d.CurrentPage == 0) {
            unload();
            return;
        }
        d.chSales[d.CurrentPage].view->hide();
        d.chSales2[d.CurrentPage].view->hide();
        --d.CurrentPage;
        d.chSales[d.CurrentPage].view->show();
        d.chSales2[d.CurrentPage].view->show();
        d.cmdShowGraph1->setEnabled(true);
        arrangeCharts();
    });
    QObject::connect(d.cmdPrint, &QPushButton::clicked, this, [this] {
        if (!d_)
            return;
        Impl& d = *d_;
        const bool e1 = d.cmdShowGraph1->isEnabledTo(d_->w), e2 = d.cmdShowGraph2->isEnabledTo(d_->w),
                   eb = d.CmdBack->isEnabledTo(d_->w);
        for (QPushButton* b : {d.cmdShowGraph1, d.cmdShowGraph2, d.CmdBack})
            b->setEnabled(false);
        SetScreenBusy();
        appState().transfer.ProcMode = kProcPrintOrCleanUp;
        if (forms().DilgForm)
            forms().DilgForm->ensureLoaded();
        QApplication::processEvents();
        printGraph();
        if (!d_)
            return;
        d_->cmdShowGraph1->setEnabled(e1);
        d_->cmdShowGraph2->setEnabled(e2);
        d_->CmdBack->setEnabled(eb);
    });
    QObject::connect(d.cmdHelp, &QPushButton::clicked, this, [] { openHelp(); });
    return w;
}

void ViewGraphWindow::onLoad()
{
    Impl& d = *d_;
    Kept& k = *kept_;
    if (forms().DilgForm)
        forms().DilgForm->ensureLoaded();
    d.w->setEnabled(false);
    d.typeStep[0] = d.typeStep[1] = 0;
    d.paging = sales::BarPaging{};
    d.CurrentPage = 0;
    ui::setCaption(d.w, WindowTitleText());

    // SetGraphCaptions
    std::string t;
    if (mesText("ViewSales", "NextPage", t))
        k.NextPageCaption = ui::fromCp1252(t);
    if (mesText("ViewSales", "graph1", t))
        k.BarViewCaption = ui::fromCp1252(t);
    d.cmdShowGraph1->setText(k.NextPageCaption);
    captionFromMes(d.cmdShowGraph2, "ViewSales", "graph2");
    captionFromMes(d.cmdPrint, "Print Dialog", "mes1");
    captionFromMes(d.CmdBack, "Command Button", "Prev");

    // SetParamFromSales
    ui::FlexGrid* g = salesGrid();
    const int ng = sales::SetParamFromSales(g ? ui::toCp1252(g->tag) : std::string(), k.params);
    if (ng)
        ui::msgBox("SetParamFromSales:NG" + std::to_string(ng), ui::vbOKOnly, "kavora");

    buildPage(0);
    if (!d_)
        return;
    QApplication::processEvents();
    buildPies();

    ViewSalesWindow* vs = viewSales();
    if (vs && vs->Tag == "graph2") {
        d.chPie[0]->show();
        d.chPie[1]->show();
        d.cmdShowGraph1->setText(k.BarViewCaption);
        d.SavedNextEnabled = d.cmdShowGraph1->isEnabledTo(d_->w);
        d.cmdShowGraph1->setEnabled(true);
        d.cmdShowGraph2->setEnabled(false);
    } else {
        d.chSales[0].view->show();
        d.chSales2[0].view->show();
    }
    arrangeCharts();
    d.lblEcrDate->setCaptionCp1252(SalesDateCaption(salesDate()));
    d.lblEcrTime->setCaptionCp1252(SalesTimeCaption(salesTime()));
    if (forms().DilgForm)
        forms().DilgForm->unload();
    ui::CenterOnOwner(*d.w, vs ? vs->widget() : nullptr);
}

void ViewGraphWindow::buildPage(int p)
{
    Impl& d = *d_;
    const sales::GraphParams& gp = kept_->params;
    d.highestBuilt = p;
    const int n = dataRows();
    bool next = d.cmdShowGraph1->isEnabledTo(d_->w);
    const auto page = d.paging.build(p, n, next);
    d.cmdShowGraph1->setEnabled(next);
    for (int list = 0; list < 2; ++list) {
        auto& charts = list == 0 ? d.chSales : d.chSales2;
        BarChart b;
        b.view = newChartView(d.fraGrid, QStringLiteral("%1_%2").arg(list == 0 ? "chSales" : "chSales2").arg(p),
                              d.chartFont);
        b.series = list;
        b.names[0] = cell(0, gp.qtyColumn);
        b.names[1] = cell(0, gp.amountColumn);
        if (list == 0)
            b.title = reportTitle();
        for (int i = 0; i < page.rows; ++i) {
            const int r = page.firstRow + i;
            b.rowLabels << cell(r, gp.labelColumn);
            b.values[0].push_back(sales::chartValue(ui::toCp1252(cell(r, gp.qtyColumn))));
            b.values[1].push_back(sales::chartValue(ui::toCp1252(cell(r, gp.amountColumn))));
        }
        render(b);
        b.view->viewport()->installEventFilter(this);
        b.view->setProperty("ChartList", list);
        b.view->setProperty("ChartPage", p);
        if (static_cast<int>(charts.size()) <= p)
            charts.resize(p + 1);
        charts[p] = b;
        wireSeries(list, p);
    }
    ui::form::setTag(d.chSales[0].view, std::to_string(p));
    d.SavedNextEnabled = d.cmdShowGraph1->isEnabledTo(d_->w);
}

void ViewGraphWindow::wireSeries(int list, int page)
{
    BarChart& b = (list == 0 ? d_->chSales : d_->chSales2)[page];
    const int s = b.series + 1;
    auto hit = [this, list, page, s] {
        d_->seriesHit = true;
        seriesSelected(list, page, s);
    };
    for (QAbstractSeries* series : b.view->chart()->series()) {
        if (auto* bars = qobject_cast<QBarSeries*>(series))
            QObject::connect(bars, &QBarSeries::clicked, this, [hit](int, QBarSet*) { hit(); });
        else if (auto* line = qobject_cast<QLineSeries*>(series))
            QObject::connect(line, &QLineSeries::clicked, this, [hit](const QPointF&) { hit(); });
        else if (auto* area = qobject_cast<QAreaSeries*>(series))
            QObject::connect(area, &QAreaSeries::clicked, this, [hit](const QPointF&) { hit(); });
    }
    for (QLegendMarker* m : b.view->chart()->legend()->markers())
        QObject::connect(m, &QLegendMarker::clicked, this, hit);
}

void ViewGraphWindow::chartSelected(int list, int page)
{
    if (!d_)
        return;
    auto& charts = list == 0 ? d_->chSales : d_->chSales2;
    if (page < 0 || page >= static_cast<int>(charts.size()) || !charts[page].view)
        return;
    int& step = d_->typeStep[list == 0 ? 0 : 1];
    charts[page].type = sales::chartTypeAtStep(step);
    step = (step + 1) % 6;
    render(charts[page]);
    wireSeries(list, page);
}

void ViewGraphWindow::seriesSelected(int list, int page, int series)
{
    if (!d_)
        return;
    auto& charts = list == 0 ? d_->chSales : d_->chSales2;
    if (page < 0 || page >= static_cast<int>(charts.size()) || !charts[page].view || series != charts[page].series + 1)
        return;
    auto chosen = ui::chooseColor(charts[page].colour.isValid() ? charts[page].colour : QColor(Qt::blue));
    if (!chosen || !d_)
        return;
    // Line types take it as the pen, the others as the fill of every point.
    charts[page].colour = *chosen;
    render(charts[page]);
    wireSeries(list, page);
}

void ViewGraphWindow::buildPies()
{
    Impl& d = *d_;
    const sales::GraphParams& gp = kept_->params;
    const int n = dataRows();
    std::string others;
    if (!mesText("ViewSales", "Top10otherName", others))
        others = "Others";
    for (int k = 0; k < 2; ++k) {
        QChartView* v = d.chPie[k];
        v->hide();
        const int col = k == 0 ? gp.qtyColumn : gp.amountColumn;
        std::vector<sales::Slice> slices;
        for (int i = 1; i <= n; ++i) {
            slices.push_back({ui::toCp1252(cell(i, gp.labelColumn)), sales::chartValue(ui::toCp1252(cell(i, col)))});
            QApplication::processEvents();
        }
        if (gp.topTen)
            slices = sales::DoTop10(std::move(slices), others);
        QChart* chart = v->chart();
        chart->removeAllSeries();
        auto* pie = new QPieSeries;
        pie->setName(cell(0, col));
        double total = 0;
        for (const sales::Slice& s : slices)
            total += std::fabs(s.value);
        for (const sales::Slice& s : slices) {
            // A pie has no negative slices: a negative row keeps its size,
            // is hatched and says its value, so that it is not lost.
            QString name = ui::fromCp1252(s.label);
            if (s.value < 0)
                name += QStringLiteral(" (%1)").arg(s.value);
            auto* slice = new QPieSlice(name, std::fabs(s.value));
            slice->setProperty("Value", s.value);
            const QColor colour = sliceColour(static_cast<int>(pie->count()));
            slice->setBrush(s.value < 0 ? QBrush(colour, Qt::BDiagPattern) : QBrush(colour));
            slice->setBorderColor(Qt::white);
            slice->setLabelFont(chartFont(v));
            // Outside on an arm: a name never lies on the pie.
            slice->setLabelPosition(QPieSlice::LabelOutside);
            slice->setLabelArmLengthFactor(kPieArm);
            pie->append(slice);
        }
        chart->addSeries(pie);
        // The legend beside the pie names every slice (the chart's own is not used).
        v->setProperty("LegendVisible", k == 1 || gp.topTen);
        fitPieNames(v);
    }
    QString title = reportTitle();
    std::string suffix;
    if (gp.topTen && mesText("ViewSales", "Top10Title", suffix))
        title += QStringLiteral("  ") + ui::fromCp1252(suffix);
    d.chPie[0]->chart()->setTitle(title);
    d.chPie[0]->setProperty("Title", title);
    // The lower pie says that it shows the amounts.
    d.chPie[1]->chart()->setTitle(cell(0, gp.amountColumn));
}

void ViewGraphWindow::showPies()
{
    if (!d_)
        return;
    Impl& d = *d_;
    d.cmdShowGraph1->setText(kept_->BarViewCaption);
    d.SavedNextEnabled = d.cmdShowGraph1->isEnabledTo(d_->w);
    d.cmdShowGraph1->setEnabled(true);
    d.cmdShowGraph2->setEnabled(false);
    d.chSales[d.CurrentPage].view->hide();
    d.chSales2[d.CurrentPage].view->hide();
    d.chPie[0]->show();
    d.chPie[1]->show();
    arrangeCharts();
}

void ViewGraphWindow::arrangeCharts()
{
    if (!d_)
        return;
    Impl& d = *d_;
    using ui::twips::twipsRect;
    auto pos = [](double v) { return v < 0 ? 0.0 : v; };
    const double W = ui::twips::toTwips(d.w->width()), H = ui::twips::toTwips(d.w->height());
    const double B = twipsRect(d.cmdShowGraph1).width;
    // The chart texts: the window's font at its opening size, half as much
    // again for every further size (twice as large a window, 1.5 times the text).
    const double grow = std::max(1.0, std::min(W / 9000, H / 6975));
    d.chartFont = scaled(d.w->font(), 1 + (grow - 1) / 2);
    for (auto* list : {&d.chSales, &d.chSales2})
        for (BarChart& b : *list)
            if (b.view)
                setChartFont(b.view, d.chartFont);
    for (QChartView* v : d.chPie)
        setChartFont(v, d.chartFont);
    for (QPushButton* b : {d.cmdShowGraph1, d.cmdShowGraph2, d.CmdBack, d.cmdPrint}) {
        auto r = twipsRect(b);
        place(b, pos(W - B - 240), r.top, r.width, r.height);
    }
    const int sbPx = d.StatusBar->sizeHint().height();
    d.StatusBar->setGeometry(0, d.w->height() - sbPx, d.w->width(), sbPx);
    const double sbh = ui::twips::toTwips(sbPx);
    auto help = twipsRect(d.cmdHelp);
    place(d.cmdHelp, pos(W - help.width - 240), pos(H - help.height - sbh - 720), help.width, help.height);
    auto fr = twipsRect(d.fraGrid);
    place(d.fraGrid, fr.left, fr.top, pos(W - 720 - B), pos(H - 960));
    fr = twipsRect(d.fraGrid);
    // Charts lie in the frame: the frame's Left reappears as their margin.
    const double cw = pos(fr.width - 480);
    const double qh = pos((fr.height - 480) / 2);
    const double top = fr.top + 480;
    if (d.CurrentPage < static_cast<int>(d.chSales.size())) {
        place(d.chSales[d.CurrentPage].view, fr.left, top, cw, qh);
        place(d.chSales2[d.CurrentPage].view, fr.left, top + qh, cw, pos(qh - 720));
        fitCategoryLabels(d.chSales[d.CurrentPage]);
        fitCategoryLabels(d.chSales2[d.CurrentPage]);
    }
    const bool legend0 = d.chPie[0]->property("LegendVisible").toBool();
    const double ph = legend0 ? pos((fr.height - 480) / 80 * 43) : qh;
    place(d.chPie[0], fr.left, top, cw, ph);
    // The lower pie starts under the upper one rather than 240 twips over
    // it, and ends where it would: an opaque view laid over the upper pie
    // would hide the names under it.
    place(d.chPie[1], fr.left, top + ph, cw, pos(fr.height - 480 - ph - 240));
    fitPieNames(d.chPie[0]);
    fitPieNames(d.chPie[1]);
    auto t = twipsRect(d.lblEcrTime);
    place(d.lblEcrTime, pos(fr.left + fr.width - t.width - 240), fr.top + 120, t.width, t.height);
    auto dt = twipsRect(d.lblEcrDate);
    place(d.lblEcrDate, pos(fr.left + fr.width - t.width - 240 - dt.width - 120), fr.top + 120, dt.width, dt.height);
    d.lblEcrDate->raise();
    d.lblEcrTime->raise();
}

namespace {

// The chart as on screen, drawn straight from its scene at four times the
// screen's resolution so that the printed picture stays sharp. The
// clipboard is not used: printing must not lose what the user copied.
QImage chartPicture(QChartView* v)
{
    constexpr int k = 4;
    QImage img(v->size() * k, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    static_cast<QGraphicsView*>(v)->render(&painter, QRectF(img.rect()), v->viewport()->rect());
    return img;
}

}  // namespace

void ViewGraphWindow::printGraph()
{
    runPrintout(d_ ? d_->w : nullptr, [this](ui::print::Printer& p) {
        if (!d_)
            return;
        Impl& d = *d_;
        // The pair on show: the bars of the current page, or the pies.
        QPointer<QChartView> pair[2];
        if (!d.chPie[0] || d.chPie[0]->isHidden()) {
            if (d.CurrentPage >= 0 && d.CurrentPage < static_cast<int>(d.chSales.size()) &&
                d.CurrentPage < static_cast<int>(d.chSales2.size())) {
                pair[0] = d.chSales[static_cast<std::size_t>(d.CurrentPage)].view;
                pair[1] = d.chSales2[static_cast<std::size_t>(d.CurrentPage)].view;
            }
        } else {
            pair[0] = d.chPie[0];
            pair[1] = d.chPie[1];
        }
        double W = 0, H = 0;
        for (const auto& v : pair)
            if (v) {
                const auto r = ui::twips::twipsRect(v);
                W = std::max(W, r.width);
                H = std::max(H, r.height);
            }
        const double SW = p.pageWidth(), SH = p.pageHeight();
        const int n = sales::chartCase(W, H, SW, SH);
        sales::GridPrintout header;
        reportHeaderCaptions(header);
        double y1 = p.currentY();
        // Each step on its own: a failing one is skipped and the next runs.
        for (int i = 0; i < 2; ++i) {
            QImage picture;
            sales::ChartPlace place;
            try {
                if (pair[i]) {
                    const auto r = ui::twips::twipsRect(pair[i]);
                    place = sales::placeChart(n, r.width, r.height, SW, SH);
                    picture = chartPicture(pair[i]);
                }
            } catch (...) {
            }
            QApplication::processEvents();
            if (i == 0) {
                try {
                    sales::PrintReportHeader(p, header);
                } catch (...) {
                }
                y1 = p.currentY();
            }
            try {
                if (!picture.isNull())
                    p.paintPicture(picture, place.left, i == 0 ? y1 : y1 + SH / 2, place.width, place.height);
            } catch (...) {
            }
        }
    });
}

void ViewGraphWindow::onActivate()
{
    RestoreScreenPointer();
    if (d_)
        d_->w->setEnabled(true);
}

void ViewGraphWindow::onUnload()
{
    d_.reset();
    SetScreenBusy();
    if (viewSales())
        viewSales()->show();
}

bool ViewGraphWindow::eventFilter(QObject* o, QEvent* e)
{
    if (d_ && o == d_->w && e->type() == QEvent::Resize)
        arrangeCharts();
    if (d_ && e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        if (auto* vp = qobject_cast<QWidget*>(o); vp && vp->parentWidget()) {
            QWidget* view = vp->parentWidget();
            const QVariant list = view->property("ChartList");
            if (list.isValid()) {
                const int l = list.toInt(), p = view->property("ChartPage").toInt();
                const QPointF at = static_cast<QMouseEvent*>(e)->position();
                auto* cv = qobject_cast<QChartView*>(view);
                const bool inPlot = cv && cv->chart()->plotArea().contains(cv->mapToScene(at.toPoint()));
                d_->seriesHit = false;
                // The series event, if any, comes while the view handles the release.
                QTimer::singleShot(0, this, [this, l, p, inPlot] {
                    if (d_ && inPlot && !d_->seriesHit)
                        chartSelected(l, p);
                });
            }
        }
    }
    return FormHost::eventFilter(o, e);
}

}  // namespace sales
