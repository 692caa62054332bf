// The result list: one report set, a row per report kind with its ranges
// and View buttons, and the link to the set's folder.
#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>
#include <map>
#include <vector>

#include "common.h"
#include "ctlarray/ctlarray.h"
#include "docopen/docopen.h"
#include "kavora/app.h"
#include "kavora/kavoraini.h"
#include "kavora/docbox.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "placement/placement.h"
#include "sales/sales_views.h"
#include "kavora/startup.h"
#include "plaintext/plaintext.h"
#include "plat/path.h"
#include "sales/views.h"
#include "twips/twips.h"

namespace sales {

using namespace kavora;

namespace {
// Green marks the X1 columns and cyan the X2 columns, in headings, buttons and range cells alike.
const QColor kLightGreen(192, 255, 192);
const QColor kLightCyan(192, 255, 255);
// Darker than the design's 128, 128, 255, which is too faint to read on
// the window's grey.
const QColor kLinkColor(48, 48, 200);
// Also serves as the hover flag: eventFilter takes a link in this colour to be under the pointer,
// so the link's normal colour must differ from it.
const QColor kPureRed(255, 0, 0);
}  // namespace

// State of one loaded window: createWidget makes it and onUnload drops it. The plain pointers do
// not own their controls, which belong to their Qt parents.
struct ResultULSalesWindow::Impl {
    QWidget* w = nullptr;
    QGroupBox* frame = nullptr;
    std::map<std::string, ui::VbLabel*> labels;
    QPushButton* CmdBack = nullptr;
    QPushButton* cmdHelp = nullptr;
    std::unique_ptr<ui::ControlArray<QPushButton>> cmdX1, cmdX2;
    // Each array starts with one hidden control as element 0; onLoad loads further elements as the
    // table needs them.
    std::unique_ptr<ui::ControlArray<ui::VbLabel>> lblFromToX1, lblFromToX2, lblX1Hyphen, lblX2Hyphen, lblRangeHyphen;
    std::string RangeAllText = "all";
    // The link's colour from before the pointer reached it, put back when the pointer leaves.
    QColor SavedLinkColor = QColor(0, 0, 0);

    ui::VbLabel* lbl(const std::string& name) const
    {
        // Uses find because indexing the map would add a null entry for an unknown name.
        auto it = labels.find(name);
        return it == labels.end() ? nullptr : it->second;
    }
};

ResultULSalesWindow::ResultULSalesWindow() : FormHost(QStringLiteral("ResultULSales")) {}
// Defined here, where Impl is complete, because destroying the unique_ptr needs the full type.
ResultULSalesWindow::~ResultULSalesWindow() = default;

// Builds the window in twips with design captions, the ones in dots being placeholders. onLoad
// then fills in the message texts and decides which of the hidden table cells appear and where.
QWidget* ResultULSalesWindow::createWidget()
{
    d_ = std::make_unique<Impl>();
    Impl& d = *d_;
    QWidget* w = newWindow("ResultULSales", "ResultULSales", 9540, 7140);
    d.w = w;
    // Without tracking, Qt reports moves only while a mouse button is held. The filter needs the
    // window's own moves to notice that the pointer has left the link.
    w->setMouseTracking(true);
    w->installEventFilter(this);

    // Registers the label under its object name, which is how onLoad and eventFilter find it again
    // through lbl(). A label made with label() directly is not in the map.
    auto add = [&](QWidget* parent, const char* name, const char* caption, double l, double t, double wd, double h) {
        ui::VbLabel* lb = label(parent, name, caption, l, t, wd, h);
        d.labels[name] = lb;
        return lb;
    };
    ui::VbLabel* title = add(w, "lblTitle", "..Sales Total Reporting..", 120, 241, 4575, 495);
    QFont heavy = title->font();
    heavy.setBold(true);
    heavy.setPointSize(14);
    title->setFont(heavy);
    title->setForeColor(Qt::white);
    title->setBackColor(QColor(0, 0, 128));
    // The banner's text sits in its middle, clear of its left edge.
    static_cast<QLabel*>(title)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title->setIndent(ui::twips::toPixels(120));
    // The pixmap is centred and not scaled, so it should be no larger than its box. At 15 twips
    // per pixel Image2 is 150 by 124 pixels and its sheet is drawn at nine tenths, 135 by 111,
    // which leaves a margin.
    auto picture = [&](const char* name, double l, double t, double wd, double h, const QPixmap& pix) {
        auto* im = new QLabel(w);
        im->setObjectName(QString::fromLatin1(name));
        place(im, l, t, wd, h);
        im->setPixmap(pix);
        im->setAlignment(Qt::AlignCenter);
        return im;
    };
    // Ends above the report list's frame, which the design's 2055 would reach.
    picture("Image2", 7200, 480, 2250, 1860,
            reportPicture(ui::twips::toPixels(2250) * 9 / 10, ui::twips::toPixels(1860) * 9 / 10));
    // Ends short of the picture beside it, which the design's 7455 runs under.
    add(w, "lblCaptured", "..Following Sales Report are captured!..", 360, 840, 6720, 450);
    picture("Image1", 2880, 1320, 480, 480, folderPicture(ui::twips::toPixels(480)));
    ui::VbLabel* link = add(w, "lblBrowsingFile", ".Is a file list checked?.", 3480, 1320, 3615, 405);
    link->setForeColor(kLinkColor);
    // The link is a widget of its own, so it needs its own tracking and filter besides those of
    // the window.
    link->setMouseTracking(true);
    link->installEventFilter(this);
    // The folder of the report files; a box names it when nothing can show it.
    QObject::connect(link, &ui::VbLabel::click, this, [] { OpenDocumentOrName(plat::currentDirectory(), 221); });
    add(w, "lblDateOfReport", "..Date of Report..:", 360, 1920, 1800, 300);
    add(w, "lblEcrDate", "", 2280, 1920, 2520, 300);
    add(w, "lblTime", ".HH:MM.", 4920, 1920, 900, 300);
    add(w, "lblEcrTime", "", 5880, 1920, 1200, 300);

    d.frame = new QGroupBox(QStringLiteral(".Report List."), w);
    d.frame->setObjectName(QStringLiteral("frmReportList"));
    place(d.frame, 360, 2400, 8235, 4215);
    QPalette fp = d.frame->palette();
    fp.setColor(QPalette::Window, QColor(224, 224, 224));
    d.frame->setPalette(fp);
    // A child widget does not paint its palette's window colour unless this is set.
    d.frame->setAutoFillBackground(true);
    QWidget* f = d.frame;

    add(f, "lblTitleOfReport", ".Title of Report.", 120, 480, 2385, 390);
    // The headings reach down to the first row, so "(X1)" and "(X2)" stand
    // inside the coloured cells they belong to instead of hanging below them.
    const double headingHeight = 660;
    // Headings also serve as column anchors: onLoad puts a cell at the left edge of the heading it
    // names, so moving a heading moves its column.
    auto heading = [&](const char* name, const char* caption, double l, double wd, const QColor& c) {
        ui::VbLabel* lb = add(f, name, caption, l, 480, wd, headingHeight);
        lb->setBackColor(c);
        lb->setAlignment(2);
        lb->setBorderStyle(1);
        return lb;
    };
    heading("lblRangeX1", ".Range.", 2520, 1575, kLightGreen);
    ui::VbLabel* daily = heading("lblDaily", ".Daily.", 4110, 1155, kLightGreen);
    heading("lblRangeX2", ".Range.", 5280, 1575, kLightCyan);
    ui::VbLabel* term = heading("lblTerm", ".Term.", 6870, 1155, kLightCyan);
    // Wide enough for the text in any font; the design's 330 cuts it.
    auto period = [&](ui::VbLabel* cell, const char* name, const char* caption, const QColor& c) {
        // The heading cell is the parent, so positions count from its corner. (1155 - 555) / 2
        // leaves 300 twips on either side, and 330 + 300 ends within the heading's 660.
        ui::VbLabel* lb = add(cell, name, caption, (1155 - 555) / 2.0, 330, 555, 300);
        lb->setAlignment(2);
        lb->setBackColor(c);
    };
    period(daily, "lblX1", "(X1)", kLightGreen);
    period(term, "lblX2", "(X2)", kLightCyan);
    const char* rows[][2] = {{"lblTrans", ".Transaction."}, {"lblDept", ".Department."}, {"lblPlu", ".PLU."},
                             {"lblClerk", ".Clerk."},       {"lblHourly", ".Hourly."},   {"lblDailyN", ".Daily Net."}};
    // Row tops run from 1200 in steps of 480, so the sixth row starts at 3600 and ends at 3990,
    // inside the frame's 4215. onLoad takes the top of each table cell from these labels.
    for (int i = 0; i < 6; ++i)
        add(f, rows[i][0], rows[i][1], 120, 1200 + 480 * i, 2385, 390);

    // Makes element 0 of a button array. It stays hidden until onLoad finds a cell for it, so a
    // report without data to view shows no button.
    auto viewButton = [&](const char* name, double left, const QColor& c) {
        QPushButton* b = button(f, name, ".View.", left, 1200, 1155, 375);
        QPalette p = b->palette();
        p.setColor(QPalette::Button, c);
        b->setPalette(p);
        b->setAutoFillBackground(true);
        b->hide();
        return b;
    };
    d.cmdX1 = std::make_unique<ui::ControlArray<QPushButton>>(QStringLiteral("cmdX1"),
                                                              viewButton("cmdX1", 4110, kLightGreen));
    d.cmdX2 =
        std::make_unique<ui::ControlArray<QPushButton>>(QStringLiteral("cmdX2"), viewButton("cmdX2", 6870, kLightCyan));
    // The element number becomes ViewIndex, so one handler serves all the rows: element 3 here
    // asks for period X1 and index 3.
    d.cmdX1->onEachElement([this](QPushButton& b, int i) {
        QObject::connect(&b, &QPushButton::clicked, this, [this, i] {
            SetScreenBusy();
            // Period and index are stored before the view is shown, so they are in place when it
            // loads.
            ViewX1orX2 = "X1";
            ViewIndex = static_cast<std::int16_t>(i);
            // Hidden and not unloaded: unloading would drop the table and bring back the window
            // before this one, as onUnload does.
            hide();
            viewSales()->show();
        });
    });
    d.cmdX2->onEachElement([this](QPushButton& b, int i) {
        QObject::connect(&b, &QPushButton::clicked, this, [this, i] {
            SetScreenBusy();
            ViewX1orX2 = "X2";
            ViewIndex = static_cast<std::int16_t>(i);
            hide();
            viewSales()->show();
        });
    });

    // A fixed-pitch font keeps the from and to numbers in line from row to row. At 15 twips per
    // pixel the cell is 105 pixels wide, which gives a pixel size of 11.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Fourteen characters ("  10 ----   20") must fit the 1575-twip cell.
    fixed.setPixelSize(ui::twips::toPixels(1575) / 9);
    // Range and hyphen cells start hidden, like the View buttons. A null colour means a hyphen
    // cell, which is filled with the palette's disabled text colour. These labels are reached
    // through their arrays and not through lbl().
    auto cell = [&](const char* name, const char* caption, double left, double top, double wd, const QColor* c) {
        ui::VbLabel* lb = label(f, name, caption, left, top, wd, 390);
        lb->setBorderStyle(1);
        lb->setAlignment(2);
        lb->setBackColor(c ? *c : QApplication::palette().color(QPalette::Disabled, QPalette::Text));
        lb->hide();
        return lb;
    };
    ui::VbLabel* ft1 = cell("lblFromToX1", "", 2520, 1200, 1575, &kLightGreen);
    ui::VbLabel* ft2 = cell("lblFromToX2", "", 5280, 1200, 1575, &kLightCyan);
    ft1->setFont(fixed);
    ft2->setFont(fixed);
    d.lblFromToX1 = std::make_unique<ui::ControlArray<ui::VbLabel>>(QStringLiteral("lblFromToX1"), ft1);
    d.lblFromToX2 = std::make_unique<ui::ControlArray<ui::VbLabel>>(QStringLiteral("lblFromToX2"), ft2);
    d.lblX1Hyphen = std::make_unique<ui::ControlArray<ui::VbLabel>>(
        QStringLiteral("lblX1Hyphen"), cell("lblX1Hyphen", "-----", 4110, 1680, 1155, nullptr));
    d.lblX2Hyphen = std::make_unique<ui::ControlArray<ui::VbLabel>>(
        QStringLiteral("lblX2Hyphen"), cell("lblX2Hyphen", "-----", 6870, 1680, 1155, nullptr));
    d.lblRangeHyphen = std::make_unique<ui::ControlArray<ui::VbLabel>>(
        QStringLiteral("lblRangeHyphen"), cell("lblRangeHyphen", "-----", 2520, 1680, 1575, nullptr));

    d.CmdBack = button(w, "CmdBack", ".Back", 8640, 5921, 705, 330);
    d.cmdHelp = helpButton(w, "cmdHelp", 8640, 6480, 705, 330);
    // Goes back by unloading; onUnload then picks the window to show.
    QObject::connect(d.CmdBack, &QPushButton::clicked, this, [this] { unload(); });
    QObject::connect(d.cmdHelp, &QPushButton::clicked, this, [] { openHelp(); });
    return w;
}

// Works in a fixed order: texts first, then the model's row layout, then the table cells placed
// against the headings and row labels, and last the tab order and the window's position. The frame
// and labels must have their final places before the cells are put.
void ResultULSalesWindow::onLoad()
{
    Impl& d = *d_;
    ui::setCaption(widget(), WindowTitleText());
    buttonCaption(d.CmdBack, "Prev");

    // SetResultCaptions
    auto cap = [&](const char* key, const char* control) { captionFromMes(d.lbl(control), "ResultULSales", key); };
    cap("title", "lblTitle");
    cap("Captured", "lblCaptured");
    cap("Browsing", "lblBrowsingFile");
    cap("DateOfReport", "lblDateOfReport");
    cap("Time", "lblTime");
    std::string t;
    if (mesText("ResultULSales", "ReportList", t))
        d.frame->setTitle(ui::fromCp1252(t));
    cap("TitleOfReport", "lblTitleOfReport");
    cap("Range", "lblRangeX1");
    cap("Range", "lblRangeX2");
    // Tested through the result because mesText writes to t even when the text is missing. The
    // word is handed to resultListCells below for ranges that cover everything.
    d.RangeAllText = mesText("ResultULSales", "RangeAll", t) ? t : "all";
    cap("Daily", "lblDaily");
    cap("Term", "lblTerm");
    cap("Trans", "lblTrans");
    cap("Dept", "lblDept");
    cap("Plu", "lblPlu");
    cap("Clerk", "lblClerk");
    cap("Hourly", "lblHourly");
    const std::string& model = globals().MachineName;
    // This model's list has no sixth row. Its label is hidden and the frame loses one row pitch,
    // measured between the last two labels: 4215 - 480 leaves 3735.
    if (model == "RQ-K516U") {
        d.lbl("lblDailyN")->hide();
        const auto fr = ui::twips::twipsRect(d.frame);
        const double pitch =
            ui::twips::twipsRect(d.lbl("lblDailyN")).top - ui::twips::twipsRect(d.lbl("lblHourly")).top;
        place(d.frame, fr.left, fr.top, fr.width, fr.height - pitch);
    } else if (model == "RQ-K716U" || model == "TW-M880V") {
        cap("DailyN", "lblDailyN");
    }
    if (mesText("ResultULSales", "View", t)) {
        // Set on element 0 before the loop below loads the other buttons, which are given no text
        // of their own there.
        ui::setButtonText((*d.cmdX1)[0], t);
        ui::setButtonText((*d.cmdX2)[0], t);
    }

    d.lbl("lblEcrDate")->setCaptionCp1252(SalesDateCaption(salesDate()));
    d.lbl("lblEcrTime")->setCaptionCp1252(SalesTimeCaption(salesTime()));

    // SetControl
    sales::ResultListInput in;
    in.machineName = model;
    // A non-empty tag on the sales window means the list follows an upload. The same test picks
    // the owner below and the window to return to in onUnload.
    in.afterUpload = !salesFormTag().empty();
    // The cell rules see the sales window only through these three callbacks, so its boxes,
    // options and text fields must still hold the choices the report set was made with.
    in.box = [](std::string_view n) { return boxValue(n); };
    in.allSelected = [](std::string_view n) { return optionSelected(n); };
    in.text = [](std::string_view n) { return textOf(n); };
    in.rangeAllText = d.RangeAllText;
    QWidget* lastButton = nullptr;
    std::vector<QWidget*> tabStops;
    // Each cell names its array, its element, the heading above it and the label of its row.
    // Element 0 already exists; any other number is loaded as a new control.
    for (const sales::ResultCell& c : sales::resultListCells(in)) {
        QWidget* e = nullptr;
        ui::VbLabel* lb = nullptr;
        auto labelArray = [&]() -> ui::ControlArray<ui::VbLabel>* {
            if (c.set == "lblFromToX1")
                return d.lblFromToX1.get();
            if (c.set == "lblFromToX2")
                return d.lblFromToX2.get();
            if (c.set == "lblX1Hyphen")
                return d.lblX1Hyphen.get();
            if (c.set == "lblX2Hyphen")
                return d.lblX2Hyphen.get();
            if (c.set == "lblRangeHyphen")
                return d.lblRangeHyphen.get();
            // An unknown set name leaves e null, and the cell is skipped.
            return nullptr;
        };
        if (c.set == "cmdX1" || c.set == "cmdX2") {
            auto& arr = c.set == "cmdX1" ? *d.cmdX1 : *d.cmdX2;
            e = c.element == 0 ? arr[0] : arr.load(c.element);
        } else if (auto* arr = labelArray()) {
            lb = c.element == 0 ? (*arr)[0] : arr->load(c.element);
            e = lb;
        }
        if (!e)
            continue;
        // The cell keeps its own size and takes its left edge from the heading and its top from
        // the row label. One under lblRangeX2 in the lblPlu row lands at 5280, 2160. Both names
        // must be registered labels, since lbl() gives null for others.
        const auto r = ui::twips::twipsRect(e);
        place(e, ui::twips::twipsRect(d.lbl(c.heading)).left, ui::twips::twipsRect(d.lbl(c.rowLabel)).top, r.width,
              r.height);
        // An empty caption leaves the control's own text, such as the hyphens.
        if (lb && !c.caption.empty())
            lb->setCaptionCp1252(c.caption);
        // Design keeps the colour from createWidget; the other values colour the cell for X1 or
        // X2.
        if (lb && c.colour != sales::CellColour::Design)
            lb->setBackColor(c.colour == sales::CellColour::AllX1 ? kLightGreen : kLightCyan);
        if (c.tab)
            tabStops.push_back(e);
        e->show();
    }
    // Tab follows the table as it is read: row by row from the top, X1
    // before X2, then Prev and "?" (the model's file order would jump
    // between rows).
    std::stable_sort(tabStops.begin(), tabStops.end(), [](QWidget* a, QWidget* b) {
        // Cells of one row share the top of their row label, so the left edge decides: the X1
        // button at 4110 comes before the X2 button at 6870.
        const auto ra = ui::twips::twipsRect(a);
        const auto rb = ui::twips::twipsRect(b);
        return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
    });
    // Added after the sort because their positions count from the window and the cells' from the
    // frame, so the two cannot be compared.
    tabStops.push_back(d.CmdBack);
    tabStops.push_back(d.cmdHelp);
    for (std::size_t i = 0; i < tabStops.size(); ++i) {
        // The last two entries are Prev and "?", which get no TabIndex. With four View buttons the
        // list has six entries and the buttons get 1 to 4. All six are still chained in the tab
        // order.
        if (i + 2 < tabStops.size())
            tabStops[i]->setProperty("TabIndex", static_cast<int>(i + 1));
        if (lastButton)
            QWidget::setTabOrder(lastButton, tabStops[i]);
        lastButton = tabStops[i];
    }
    // Centres on the window the list was opened from: the date selection when there is no tag and
    // it is loaded, otherwise the sales window.
    QWidget* owner = salesFormTag().empty() && salesSelEcrDate() && salesSelEcrDate()->isLoaded()
                         ? salesSelEcrDate()->widget()
                         : salesFormWidget();
    ui::CenterOnOwner(*widget(), owner);
    RestoreScreenPointer();
}

void ResultULSalesWindow::onActivate()
{
    RestoreScreenPointer();
    // Checked each time the window becomes active, so an abort flagged while a view was open
    // closes this list as well and leads one window further back.
    if (appState().SalesViewAbort)
        unload();
}

void ResultULSalesWindow::onUnload()
{
    // Dropped before another window is shown, so that mouse moves still arriving find d_ null and
    // eventFilter passes them on.
    d_.reset();
    if (!salesFormTag().empty())
        showSalesForm();
    else if (salesSelEcrDate())
        salesSelEcrDate()->show();
}

// Gives the link its hover look. A move over the link turns it red and notes the position in its
// tag; a later move over the bare window puts the old colour back. Everything else goes to
// FormHost.
bool ResultULSalesWindow::eventFilter(QObject* o, QEvent* e)
{
    if (d_ && e->type() == QEvent::MouseMove) {
        auto* me = static_cast<QMouseEvent*>(e);
        const int tpp = ui::twips::twipsPerPixel();
        // Position in twips, x and y split by a tab: pixel 10, 4 becomes 150 and 60 at 15 twips
        // per pixel.
        const std::string xy = std::to_string(me->position().toPoint().x() * tpp) + '\t' +
                               std::to_string(me->position().toPoint().y() * tpp);
        ui::VbLabel* link = d_->lbl("lblBrowsingFile");
        if (o == link) {
            ui::setPlainToolTip(link, GetToolTipText("click"));
            ui::form::setTag(link, xy);
            link->setCursor(handCursor());
            // The colour is saved only on the first move. Saving again while the link is red would
            // store red as its normal colour, and it would never change back.
            if (link->foreColor() != kPureRed) {
                d_->SavedLinkColor = link->foreColor();
                link->setForeColor(kPureRed);
            }
            // Handled here: the move must not reach the window under the link as well.
            e->accept();
            return true;
        } else if (o == d_->w && link->foreColor() == kPureRed && ui::form::tagOf(link) != xy) {
            link->setForeColor(d_->SavedLinkColor);
        }
    }
    return FormHost::eventFilter(o, e);
}

}  // namespace sales
