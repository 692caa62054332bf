// The grid view of one report: columns and rows of its CSV file, rows fitted
// to their texts, sorting by a header click, print, and the way to the charts.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStatusBar>
#include <QStringList>
#include <algorithm>
#include <string_view>
#include <vector>

#include "common.h"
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
#include "plat/fs.h"
#include "plat/wildcard.h"
#include "sales/report.h"
#include "twips/twips.h"
#include "wordwidths.h"

namespace sales {

using namespace kavora;

struct ViewSalesWindow::Impl {
    QWidget* w = nullptr;
    ui::FlexGrid* flexSales = nullptr;
    ui::VbLabel *lblTitle = nullptr, *lblEcrDate = nullptr, *lblEcrTime = nullptr;
    QPushButton *cmdPrint = nullptr, *cmdShowGraph1 = nullptr, *cmdShowGraph2 = nullptr, *CmdBack = nullptr,
                *cmdHelp = nullptr;
    QGroupBox* fraGrid = nullptr;
    QStatusBar* StatusBar = nullptr;
    ui::VbLabel* statusText = nullptr;
    // The grid's texts row by row as the load put them in, for fitting the
    // grid without reading every cell back; empty outside the load.
    std::vector<QString> loadedTexts;
};

namespace {

// How often a long fill lets the window's events run, in milliseconds.
constexpr qint64 kEventPassMs = 50;

// A cell's text from the report: plain ASCII, as report texts nearly always
// are, reads the same in the code page and needs no table.
QString cellText(std::string_view bytes)
{
    for (char ch : bytes)
        if (static_cast<unsigned char>(ch) >= 0x80)
            return ui::fromCp1252(bytes);
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

// The texts of the grid's cells, from the texts as loaded when they are the grid's.
class GridTexts {
public:
    GridTexts(const ui::FlexGrid* g, const std::vector<QString>& loaded)
        : g_(g), cols_(std::size_t(g->cols())),
          loaded_(loaded.size() == std::size_t(g->rows()) * cols_ ? &loaded : nullptr)
    {
    }
    QString operator()(int r, int c) const
    {
        return loaded_ ? (*loaded_)[std::size_t(r) * cols_ + std::size_t(c)] : g_->textMatrix(r, c);
    }

private:
    const ui::FlexGrid* g_;
    std::size_t cols_;
    const std::vector<QString>* loaded_;
};

// Lines of a text word-wrapped at `width` pixels; an empty text is one line.
int wrappedLines(WordWidths& widths, const QString& text, int width)
{
    // One word on one line never wraps.
    if (!text.contains(QLatin1Char(' ')) && !text.contains(QLatin1Char('\n')))
        return 1;
    // Parts between separators, empty ones too, walked without making lists:
    // this runs for every cell of the report.
    auto parts = [](QStringView all, QChar sep, auto&& each) {
        for (qsizetype start = 0;;) {
            qsizetype end = all.indexOf(sep, start);
            if (end < 0)
                end = all.size();
            each(all.mid(start, end - start));
            if (end == all.size())
                return;
            start = end + 1;
        }
    };
    int lines = 0;
    parts(QStringView(text), QLatin1Char('\n'), [&](QStringView para) {
        ++lines;
        int used = 0;
        parts(para, QLatin1Char(' '), [&](QStringView word) {
            const int ww = widths(word, text);
            const int need = used == 0 ? ww : used + widths.space() + ww;
            if (used > 0 && need > width) {
                ++lines;
                used = ww;
            } else {
                used = need;
            }
        });
    });
    return lines;
}

// A column grows to its widest word: the fitting below wraps texts at
// blanks, and a word (an hour, an amount) wider than its column would be cut.
void widenForWords(ui::FlexGrid* g, const std::vector<QString>& loaded, WordWidths& widths)
{
    const QFont font = g->font();
    const int margins = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1) + 1;
    // A word short enough to fit at the font's widest character is not measured.
    const int widest = std::max(QFontMetrics(font).maxWidth(), ui::twips::textWidthPixels(font, QStringLiteral("W")));
    const GridTexts text(g, loaded);
    for (int c = 0; c < g->cols(); ++c) {
        const int room = ui::twips::toPixels(g->colWidth(c)) - margins;
        int need = 0;
        for (int r = 0; r < g->rows(); ++r) {
            const QString t = text(r, c);
            qsizetype start = 0;
            while (start <= t.size()) {
                qsizetype end = start;
                while (end < t.size() && t[end] != QLatin1Char(' ') && t[end] != QLatin1Char('\n'))
                    ++end;
                const qsizetype n = end - start;
                if (n > 0 && n * widest > room)
                    need = std::max(need, widths(QStringView(t).mid(start, n), t));
                start = end + 1;
            }
        }
        if (need > room)
            g->setColWidth(c, ui::twips::toTwips(need + margins));
    }
}

}  // namespace

ViewSalesWindow::ViewSalesWindow() : FormHost(QStringLiteral("ViewSales")) {}
ViewSalesWindow::~ViewSalesWindow() = default;

QWidget* ViewSalesWindow::createWidget()
{
    d_ = std::make_unique<Impl>();
    Impl& d = *d_;
    auto* w = new QWidget(nullptr, Qt::Window);
    w->setObjectName(QStringLiteral("ViewSales"));
    w->setWindowTitle(QStringLiteral("..sales result.."));
    w->resize(ui::twips::toPixels(10560), ui::twips::toPixels(7200));
    w->setMinimumSize(ui::twips::toPixels(4800), ui::twips::toPixels(3600));
    d.w = w;
    w->installEventFilter(this);

    d.fraGrid = new QGroupBox(w);
    d.fraGrid->setObjectName(QStringLiteral("fraGrid"));
    place(d.fraGrid, 240, 0, 8505, 6240);
    d.lblTitle = label(d.fraGrid, "lblTitle", "Label1", 240, 240, 4200, 375);
    QFont bold = d.lblTitle->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    d.lblTitle->setFont(bold);
    d.lblEcrDate = label(d.fraGrid, "lblEcrDate", "", 4560, 240, 1800, 300);
    d.lblEcrTime = label(d.fraGrid, "lblEcrTime", "", 6480, 240, 900, 300);
    d.lblEcrDate->setAlignment(1);
    d.flexSales = new ui::FlexGrid(d.fraGrid);
    d.flexSales->setObjectName(QStringLiteral("flexSales"));
    d.flexSales->setCols(2);
    d.flexSales->setRows(1);
    d.flexSales->setAllowBigSelection(true);
    place(d.flexSales, 240, 720, 8025, 5040);

    d.cmdShowGraph1 = button(w, "cmdShowGraph1", "-graph1-", 9000, 360, 1335, 375);
    d.cmdShowGraph2 = button(w, "cmdShowGraph2", "-graph2-", 9000, 960, 1335, 375);
    d.cmdPrint = button(w, "cmdPrint", "-print-", 9000, 1560, 1335, 375);
    d.CmdBack = button(w, "CmdBack", "-back-", 9000, 2160, 1335, 375);
    d.cmdHelp = helpButton(w, "cmdHelp", 9600, 6000, 705, 330);

    d.StatusBar = new QStatusBar(w);
    d.StatusBar->setObjectName(QStringLiteral("StatusBar"));
    d.StatusBar->setSizeGripEnabled(false);
    d.statusText = new ui::VbLabel;
    d.statusText->setObjectName(QStringLiteral("StatusBarText"));
    d.StatusBar->addPermanentWidget(d.statusText, 1);

    QObject::connect(d.CmdBack, &QPushButton::clicked, this, [this] { unload(); });
    QObject::connect(d.cmdHelp, &QPushButton::clicked, this, [] { openHelp(); });
    QObject::connect(d.cmdPrint, &QPushButton::clicked, this, [this] {
        if (!d_)
            return;
        Impl& d = *d_;
        d.cmdShowGraph1->setEnabled(false);
        d.cmdShowGraph2->setEnabled(false);
        d.CmdBack->setEnabled(false);
        SetScreenBusy();
        appState().transfer.ProcMode = kProcPrintOrCleanUp;
        if (forms().DilgForm)
            forms().DilgForm->ensureLoaded();
        PrintSalesGrid();
        if (!d_)
            return;
        d_->CmdBack->setEnabled(true);
        d_->cmdShowGraph2->setEnabled(true);
        d_->cmdShowGraph1->setEnabled(true);
    });
    auto showGraph = [this](const char* tag) {
        if (!d_)
            return;
        Impl& d = *d_;
        SetScreenBusy();
        d.flexSales->setScrollBars(0);
        d.flexSales->setVisible(false);
        Tag = tag;
        hide();
        viewGraph()->show();
    };
    QObject::connect(d.cmdShowGraph1, &QPushButton::clicked, this, [showGraph] { showGraph("graph1"); });
    QObject::connect(d.cmdShowGraph2, &QPushButton::clicked, this, [showGraph] { showGraph("graph2"); });

    ui::FlexGrid* g = d.flexSales;
    auto sortClick = [this] {
        if (!d_)
            return;
        ui::FlexGrid* g = d_->flexSales;
        const bool header = g->rows() > 1 && g->row() == 1 && g->rowSel() == g->rows() - 1;
        switch (SortState) {
        case 0:
            if (header && ui::msgBox(GetMesText("ViewSales", "sort-msg"), ui::vbYesNo | ui::vbQuestion,
                                     GetMesText("ViewSales", "sort-title")) == ui::vbYes) {
                g->setSort(1);
                SortState = 1;
            }
            break;
        case 1:
            if (header) {
                g->setSort(2);
                SortState = 2;
            } else {
                SortState = 0;
            }
            break;
        default:
            if (header) {
                g->setSort(1);
                SortState = 1;
            } else {
                SortState = 0;
            }
            break;
        }
    };
    QObject::connect(g, &ui::FlexGrid::click, this, sortClick);
    // Ctrl+Space selects the focused column as a click on its heading does,
    // and sorts by the same rule, so sorting needs no mouse.
    g->keys.keyDown = [this, sortClick](int& key, int shift) {
        if (key != 32 || shift != 2 || !d_)
            return;
        key = 0;
        ui::FlexGrid* g = d_->flexSales;
        if (g->rows() < 2)
            return;
        const int col = g->col();
        g->setRow(1);
        g->setRowSel(g->rows() - 1);
        g->setColSel(col);
        sortClick();
    };
    QObject::connect(g, &ui::FlexGrid::mouseUp, this, [this](int, int, int, int) {
        if (!d_)
            return;
        d_->flexSales->setColSel(d_->flexSales->col());
    });
    QObject::connect(g, &ui::FlexGrid::gotFocus, this, [this] {
        if (!d_)
            return;
        d_->flexSales->setHighLight(1);
        SortState = 0;
    });
    QObject::connect(g, &ui::FlexGrid::lostFocus, this, [this] {
        if (d_)
            d_->flexSales->setHighLight(0);
    });
    return w;
}

void ViewSalesWindow::onLoad()
{
    Impl& d = *d_;
    ResultULSalesWindow* list = resultULSales();
    const int kind = list ? list->ViewIndex : 0;
    const std::string period = list ? list->ViewX1orX2 : std::string("X1");
    d.w->setEnabled(false);
    d.flexSales->setScrollBars(0);
    d.flexSales->setVisible(false);
    for (QPushButton* b : {d.cmdShowGraph1, d.cmdShowGraph2, d.CmdBack, d.cmdHelp})
        b->setVisible(false);
    ui::setCaption(d.w, WindowTitleText());

    // SetViewSalesCaptions
    captionFromMes(d.cmdShowGraph1, "ViewSales", "graph1");
    captionFromMes(d.cmdShowGraph2, "ViewSales", "graph2");
    captionFromMes(d.CmdBack, "Command Button", "Prev");
    captionFromMes(d.cmdPrint, "Print Dialog", "mes1");
    captionFromMes(d.lblTitle, "ViewSales", "Label1");
    captionFromMes(d.statusText, "ViewSales", "StatusBarFirst");

    // SetGridTitle
    const std::string& model = globals().MachineName;
    auto layout = sales::gridLayout(model, kind);
    if (!layout) {
        ui::msgBox("SetGridTitle--is NG", ui::vbOKOnly, "Environ Check");
    } else {
        ui::FlexGrid* g = d.flexSales;
        g->setCols(static_cast<int>(layout->columns.size()));
        for (int c = 0; c < g->cols(); ++c) {
            g->setTextMatrix(0, c, ui::fromCp1252(GetMesText("ViewSales", layout->columns[c].key)));
            g->setColWidth(c, layout->columns[c].width);
        }
        for (int c = 0; c < layout->centredHeaders; ++c)
            g->setFixedAlignment(c, 4);
        // X1 and X2 share the check box's words: the period tells the two apart.
        d.lblTitle->setCaption(periodTitle(boxCaption(layout->titleBox), period));
        if (!layout->graphParam.empty())
            g->tag = ui::fromCp1252(layout->graphParam);
    }

    if (forms().DilgForm)
        forms().DilgForm->ensureLoaded();

    // SetGridData
    auto fail = [] {
        appState().SalesViewAbort = true;
        warningBox();
    };
    const std::string path = sales::reportFileName(GetSaveFileName(GetSalesFileName(kind), 1), period);
    auto found = plat::findFiles(path);
    if (!found || found->empty()) {
        fail();
    } else if (auto bytes = plat::readFile(path); !bytes) {
        fail();
    } else if (!layout) {
        ui::msgBox("SetGridData--is NG", ui::vbOKOnly, "Environ Check");
        fail();
    } else {
        ui::FlexGrid* g = d.flexSales;
        for (auto [c, code] : layout->alignments)
            g->setColAlignment(c, code);
        sales::RowTexts texts;
        texts.currencyDigits = globals().CurrencyDigits;
        texts.qtyDivisor = appState().QtyDivisor;
        texts.overDate = GetMesText("ViewSales", "OverDate");
        texts.functionName = sales::salesFunctionName;
        // The window's events run while a long PLU report fills, as they
        // would before each record, but a few times a second rather than
        // thousands: one pass costs as much as filling many rows.
        QElapsedTimer sinceEvents;
        sinceEvents.start();
        texts.beforePluRecord = [&sinceEvents] {
            if (sinceEvents.elapsed() >= kEventPassMs) {
                QApplication::processEvents();
                sinceEvents.restart();
            }
        };
        // Rows for about one record a line are made at once (the grid is
        // hidden meanwhile); more come in blocks, and the count is cut to the
        // records read below.
        const auto lines = std::count(bytes->begin(), bytes->end(), '\n');
        sales::InputReader in(std::move(*bytes));
        int record = 0;
        const int above = g->rows();  // the header row
        const int cols = g->cols();
        if (lines > 0 && lines < 1000000)
            g->setRows(above + int(lines));
        std::string line;  // a row with a tab inside a cell: AddItem's cells
        std::vector<QString>& loaded = d.loadedTexts;
        loaded.clear();
        loaded.reserve(std::size_t(g->rows()) * std::size_t(cols));
        for (int r = 0; r < above; ++r)
            for (int c = 0; c < cols; ++c)
                loaded.push_back(g->textMatrix(r, c));
        const bool ok =
            sales::readReportRows(in, model, kind, texts, [&](const std::vector<std::string>& row, bool rightFirst) {
                ++record;
                // The record's row, its cells as AddItem fills them.
                const int r = above + record - 1;
                if (g->rows() <= r)
                    g->setRows(std::max(r + 1, 2 * g->rows()));
                bool tab = false;
                for (const std::string& cell : row)
                    tab = tab || cell.find('\t') != std::string::npos;
                // Only the hidden grid's repaints listen to a cell's change.
                const QSignalBlocker quiet(g->model());
                if (!tab) {
                    for (int c = 0; c < cols; ++c) {
                        loaded.push_back(std::size_t(c) < row.size() ? cellText(row[c]) : QString());
                        g->setTextMatrix(r, c, loaded.back());
                    }
                } else {
                    // AddItem splits its text at every tab, one inside a cell too.
                    line.clear();
                    for (std::size_t i = 0; i < row.size(); ++i) {
                        if (i > 0)
                            line += '\t';
                        line += row[i];
                    }
                    const QStringList cells = ui::fromCp1252(line).split(QLatin1Char('\t'));
                    for (int c = 0; c < cols; ++c) {
                        loaded.push_back(c < cells.size() ? cells[c] : QString());
                        g->setTextMatrix(r, c, loaded.back());
                    }
                }
                if (rightFirst) {
                    g->setRow(record);
                    g->setCol(0);
                    g->setCellAlignment(7);
                }
            });
        g->setRows(above + record);
        if (!ok) {
            fail();
        } else if (!layout->graphParam.empty()) {
            d.cmdShowGraph1->setVisible(true);
            d.cmdShowGraph2->setVisible(true);
        }
    }

    QApplication::processEvents();
    {
        WordWidths widths(d.flexSales->font());
        widenForWords(d.flexSales, d.loadedTexts, widths);
    }
    AutoFitSalesGrid();
    d.loadedTexts = {};
    d.lblEcrDate->setCaptionCp1252(SalesDateCaption(salesDate()));
    d.lblEcrTime->setCaptionCp1252(SalesTimeCaption(salesTime()));
    if (forms().DilgForm)
        forms().DilgForm->unload();
    ReSizeCellHeight();
}

void ViewSalesWindow::onActivate()
{
    Impl& d = *d_;
    d.flexSales->setScrollBars(3);
    d.flexSales->setVisible(true);
    SortState = 0;
    RestoreScreenPointer();
    d.w->setEnabled(true);
    d.CmdBack->setVisible(true);
    d.cmdHelp->setVisible(true);
    if (appState().SalesViewAbort)
        unload();
}

void ViewSalesWindow::onUnload()
{
    d_.reset();
    SetScreenBusy();
    if (resultULSales())
        resultULSales()->show();
}

bool ViewSalesWindow::eventFilter(QObject* o, QEvent* e)
{
    if (d_ && o == d_->w && e->type() == QEvent::Resize)
        ReSizeCellHeight();
    return FormHost::eventFilter(o, e);
}

void ViewSalesWindow::ReSizeCellHeight()
{
    if (!d_)
        return;
    Impl& d = *d_;
    using ui::twips::twipsRect;
    const double W = ui::twips::toTwips(d.w->width()), H = ui::twips::toTwips(d.w->height());
    auto pos = [](double v) { return v < 0 ? 0.0 : v; };
    const double bw = twipsRect(d.cmdShowGraph1).width;
    const double left = static_cast<int>(pos(W - bw - 240));
    for (QPushButton* b : {d.cmdShowGraph1, d.cmdShowGraph2, d.CmdBack, d.cmdPrint}) {
        auto r = twipsRect(b);
        place(b, left, r.top, r.width, r.height);
    }
    const double sbh = ui::twips::toTwips(d.StatusBar->sizeHint().height());
    d.StatusBar->setGeometry(0, d.w->height() - d.StatusBar->sizeHint().height(), d.w->width(),
                             d.StatusBar->sizeHint().height());
    auto help = twipsRect(d.cmdHelp);
    place(d.cmdHelp, pos(W - help.width - 240), pos(H - help.height - sbh - 720), help.width, help.height);
    auto fr = twipsRect(d.fraGrid);
    place(d.fraGrid, fr.left, fr.top, pos(W - 720 - bw), pos(H - 960));
    fr = twipsRect(d.fraGrid);
    // The grid sits inside the frame, whose own origin is its left top.
    place(d.flexSales, 240, 720, pos(fr.width - 480), pos(fr.height - 1200));
    auto t = twipsRect(d.lblEcrTime);
    place(d.lblEcrTime, pos(fr.width - t.width - 240), t.top, t.width, t.height);
    auto dt = twipsRect(d.lblEcrDate);
    place(d.lblEcrDate, pos(fr.width - t.width - 240 - dt.width - 120), dt.top, dt.width, dt.height);
    // The title, with its period, has the room up to the register's date.
    auto title = twipsRect(d.lblTitle);
    place(d.lblTitle, title.left, title.top, std::max(4200.0, twipsRect(d.lblEcrDate).left - 120 - title.left),
          title.height);
}

void ViewSalesWindow::AutoFitSalesGrid()
{
    ui::FlexGrid* g = d_->flexSales;
    g->setRedraw(false);
    const QFont font = g->font();
    WordWidths widths(font);
    const int tpp = ui::twips::twipsPerPixel();
    const int h = ui::twips::textMetrics(font).height * tpp;
    // Row heights as the grid gives them back, kept here while only this changes them.
    std::vector<int> heights(std::size_t(g->rows()));
    for (int r = 0; r < g->rows(); ++r)
        heights[std::size_t(r)] = g->rowHeight(r);
    const GridTexts text(g, d_->loadedTexts);
    for (int c = 0; c < g->cols(); ++c) {
        const int widthPx = ui::twips::toPixels(g->colWidth(c));
        for (int r = 0; r < g->rows(); ++r) {
            // FitSalesGridCell: the cell's text wrapped at its column width.
            const int n = wrappedLines(widths, text(r, c), widthPx);
            if (heights[std::size_t(r)] < n * h) {
                g->setRowHeight(r, n * h);
                heights[std::size_t(r)] = g->rowHeight(r);
            }
        }
    }
    // Each fitted cell became the current one in turn: the last one stays so.
    if (g->rows() > 0 && g->cols() > 0) {
        g->setRow(g->rows() - 1);
        g->setCol(g->cols() - 1);
    }
    g->setRedraw(true);
}

void ViewSalesWindow::PrintSalesGrid()
{
    runPrintout(d_ ? d_->w : nullptr, [this](ui::print::Printer& p) {
        if (!d_)
            return;
        ui::FlexGrid* grid = d_->flexSales;
        sales::GridPrintout g;
        g.title = ui::toCp1252(d_->lblTitle->caption());
        reportHeaderCaptions(g);
        for (int c = 0; c < grid->cols(); ++c)
            g.widths.push_back(grid->colWidth(c));
        g.rows = grid->rows();
        // Reading a cell makes it the grid's current one, as the grid is read on screen.
        g.cell = [grid](int r, int c) {
            grid->setRow(r);
            grid->setCol(c);
            return ui::toCp1252(grid->textMatrix(r, c));
        };
        sales::DrawSalesGridPage(p, g);
    });
}

}  // namespace sales
