// The windows that show a report set, in a scratch installation with the
// shipped Mes_Text.ini, RQ-K716U, two currency digits, 15 twips a pixel: the
// result list after an upload and for a stored set, the grid view with its
// texts, failures and sorting, the charts, the stored-set tree and the
// model choice.
#include <QApplication>
#include <QChart>
#include <QClipboard>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QGroupBox>
#include <QLegend>
#include <QMessageBox>
#include <QTimer>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>
#include <set>

#include "app_fixture.h"
#include "kavora/reset.h"
#include "layout_check.h"
#include "colordlg/colordlg.h"
#include "flexgrid/flexgrid.h"
#include "kavora/kavoraini.h"
#include "kavora/print_qt.h"
#include "layout_check.h"
#include "pdfwords.h"
#include "print/qtprinter.h"
#include "print/recording.h"
#include "kavora/runtime.h"
#include "sales/sales_views.h"
#include "kavora/startup.h"
#include "msgbox/qt_msgbox.h"
#include "plaintext/plaintext.h"
#include "plat/ansi.h"
#include "plat/path.h"
#include "twips/twips.h"
#include "vbcheckbox/vbcheckbox.h"
#include "vblabel/vblabel.h"
#include "vboptionbutton/vboptionbutton.h"
#include "vbtextbox/vbtextbox.h"
#include "wordwidths.h"

namespace {

// Object names of the ten report check boxes: the double creates a box for each, and the tests
// tick them by these names. There is no X2 box for Hourly and no X1 box for DailyNet, so the
// result list has placeholders instead of View buttons in those two cells.
const char* const kBoxes[] = {"chkX1Transaction", "chkX2Transaction", "chkX1Clerk", "chkX2Clerk", "chkX1Hourly",
                              "chkX1Dept",        "chkX2Dept",        "chkX1PLU",   "chkX2PLU",   "chkX2DailyNet"};
// The four reports that can be limited to a code range. Each name is a piece of control names:
// X2PLU gives optX2PLUAll, optX2PLURange, txtX2PLUFrom and txtX2PLUTo.
const char* const kGroups[] = {"X1Dept", "X2Dept", "X1PLU", "X2PLU"};

// The same set folder in two spellings: this one is relative to the scratch installation, for
// writing fixture files; the next is the Windows path for changing the current folder. Change both
// together, and keep the second under the root that Session passes to setAllFolders().
const char* const kSet = "DATA/Sales-Report/07_15_2003/09_05";
const char* const kSetWin = "C:\\KAVTEST\\DATA\\Sales-Report\\07_15_2003\\09_05\\";

// The sales window as far as the views read and write it: its report
// boxes, range options and texts, Tag and the set's date and time.
std::unique_ptr<ui::LambdaForm> salesFormDouble(int* shows)
{
    // The widget tree is built by the create callback when the form is loaded, not here, so no
    // control can be found before ensureLoaded() or show().
    auto f = std::make_unique<ui::LambdaForm>(QStringLiteral("SalesForm"));
    f->create = [] {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("SalesForm"));
        auto* l = new QVBoxLayout(w);
        for (const char* name : kBoxes) {
            auto* b = new ui::VbCheckBox(w);
            b->setObjectName(QString::fromLatin1(name));
            // The captions the grid titles come from.
            b->setText(QString::fromLatin1(name).mid(5) + QStringLiteral(" report"));
            l->addWidget(b);
        }
        // A group's two options and two range texts share a frame of their own, so the options of
        // one group are not siblings of another group's and choosing a range for X1Dept stays
        // apart from the choice for X2PLU.
        for (const char* g : kGroups) {
            auto* frame = new QWidget(w);
            auto* all = new ui::VbOptionButton(frame);
            all->setObjectName(QStringLiteral("opt%1All").arg(QLatin1String(g)));
            auto* range = new ui::VbOptionButton(frame);
            range->setObjectName(QStringLiteral("opt%1Range").arg(QLatin1String(g)));
            for (const char* e : {"From", "To"}) {
                auto* t = new ui::VbTextBox(frame);
                t->setObjectName(QStringLiteral("txt%1%2").arg(QLatin1String(g), QLatin1String(e)));
            }
            l->addWidget(frame);
        }
        return w;
    };
    // The counter is written through the captured pointer at each activation, so it has to live as
    // long as the form can be activated.
    f->activate = [shows] { ++*shows; };
    return f;
}

// Searches all levels below the window and gives null when the window is null, the name is absent
// or the type differs. Callers that use the result directly rely on the control being there; tests
// for missing buttons rely on the null.
template <class T> T* find(QWidget* w, const QString& name) { return w ? w->findChild<T*>(name) : nullptr; }

// The fixture is the first member, so it is set up before the constructor body touches the
// program's globals and is destroyed after the members declared below it. Tests declare printers
// and print services after their Session, so those go first.
struct Session {
    AppFixture fx;
    int salesShows = 0;

    // The model has to be chosen here, before a window is laid out: the result list for RQ-K516U
    // lacks the Daily Net row and has a shorter frame.
    explicit Session(const char* model = "RQ-K716U")
    {
        kavora::setAllFolders("C:\\KAVTEST\\");
        auto& g = kavora::globals();
        // WorkDir is assigned before deriveFolderPaths() runs. The stored-set tests later use
        // globals().SalesReportDir as their starting folder without setting it themselves.
        g.WorkDir = "C:\\KAVTEST\\DATA\\";
        kavora::deriveFolderPaths();
        g.MachineName = model;
        g.CurrencyDigits = 2;
        // With a fixed 15 twips a pixel (1440 twips an inch at 96 pixels an inch) the expected
        // positions do not depend on the screen: 2520 twips is pixel 168 on any machine.
        ui::twips::setTwipsPerPixelOverride(15);
        kavora::forms().SalesForm = salesFormDouble(&salesShows);
        // Loading runs the create callback, so that box(), opt() and text() find their controls
        // even though the sales window has not been shown yet.
        sales()->ensureLoaded();
    }

    // These accessors ask for the window at each call. Widgets go when a window unloads, so tests
    // fetch widget() again after reopening one instead of keeping the old pointer.
    ui::FormHost* sales() { return kavora::forms().SalesForm; }
    QWidget* salesWidget() { return sales()->widget(); }
    sales::ResultULSalesWindow* list() { return sales::resultULSales(); }
    sales::ViewSalesWindow* grid() { return sales::viewSales(); }
    sales::ViewGraphWindow* charts() { return sales::viewGraph(); }
    sales::SalesSelEcrDateWindow* tree() { return sales::salesSelEcrDate(); }

    ui::VbCheckBox* box(const char* n) { return find<ui::VbCheckBox>(salesWidget(), QString::fromLatin1(n)); }
    ui::VbOptionButton* opt(const QString& n) { return find<ui::VbOptionButton>(salesWidget(), n); }
    ui::VbTextBox* text(const QString& n) { return find<ui::VbTextBox>(salesWidget(), n); }

    // The golden set stored as the full upload left it, current folder there.
    void storeGolden(const std::string& rel = kSet)
    {
        // KV_SOURCE_DIR must be set to the source tree. The folder is listed there only for the
        // file names; the contents come through readSource(), which takes the path relative to
        // that tree.
        const std::string src = std::string(std::getenv("KV_SOURCE_DIR")) + "/tests/fixtures/sales/rq-k716u/golden/";
        for (const auto& e : fs::directory_iterator(src))
            fx.write(rel + "/" + e.path().filename().string(),
                     AppFixture::readSource("tests/fixtures/sales/rq-k716u/golden/" + e.path().filename().string()));
        // The files were created directly on disk, behind the path layer. Its cache is dropped so
        // that the next lookup or change of folder sees the new set.
        plat::clearPathCache();
    }
    // The sales window as the full upload leaves it: X1 Dept 10-20, X2 Dept
    // all, X1 PLU all, X2 PLU 100-200; the Tag marks an upload.
    void afterUpload()
    {
        // The set must exist before the current folder can be moved into it, which is why storing
        // comes first.
        storeGolden();
        QVERIFY(plat::setCurrentDirectory(kSetWin));
        // Date and time are kept as the folder names spell them, month_day_year and hour_minute.
        // The result list turns them into "Jul. 15 2003" and "09:05".
        salesWidget()->setProperty("strSalesDate", QStringLiteral("07_15_2003"));
        salesWidget()->setProperty("strSalesTime", QStringLiteral("09_05"));
        // The text is compared as it stands, so keep its wording. In storedSets no Tag is set, and
        // there the range cells stay "-----" although all boxes are ticked and range texts were
        // typed.
        salesWidget()->setProperty("Tag", QStringLiteral("I am stay here"));
        for (const char* n : kBoxes)
            box(n)->setValue(1);
        // These choices decide four cells of the result list: "  10 ----   20" for X1 Dept, "all"
        // for X2 Dept and X1 PLU, and " 100 ----  200" for X2 PLU.
        opt(QStringLiteral("optX1DeptRange"))->setValue(true);
        text(QStringLiteral("txtX1DeptFrom"))->setText(QStringLiteral("10"));
        text(QStringLiteral("txtX1DeptTo"))->setText(QStringLiteral("20"));
        opt(QStringLiteral("optX2DeptAll"))->setValue(true);
        opt(QStringLiteral("optX1PLUAll"))->setValue(true);
        opt(QStringLiteral("optX2PLURange"))->setValue(true);
        text(QStringLiteral("txtX2PLUFrom"))->setText(QStringLiteral("100"));
        text(QStringLiteral("txtX2PLUTo"))->setText(QStringLiteral("200"));
    }
    // Leaves the application as it is when the list has replaced the sales window. The wait asks
    // for an enabled window as well as a visible one, since a button of a disabled window ignores
    // clicks.
    void showList()
    {
        sales()->hide();
        list()->show();
        QTRY_VERIFY_WITH_TIMEOUT(list()->isVisible() && list()->widget()->isEnabled(), 5000);
        // Delivers the events still queued after showing, so that layout and focus have settled
        // before a test measures or clicks.
        QCoreApplication::processEvents();
    }
    QWidget* listW() { return list()->widget(); }
    ui::VbLabel* listLabel(const QString& n) { return find<ui::VbLabel>(listW(), n); }
    QPushButton* listButton(const QString& n) { return find<QPushButton>(listW(), n); }

    // Presses a View button of the list and waits for the grid view.
    void view(const char* set, int index)
    {
        // Button names are the period and the report's number: 0 Transaction, 1 Clerk, 2 Hourly, 3
        // Dept, 4 PLU, 5 DailyNet. So view("cmdX2", 3) opens the periodic department report.
        QPushButton* b = listButton(QStringLiteral("%1_%2").arg(QLatin1String(set)).arg(index));
        QVERIFY2(b && b->isVisible(), set);
        b->click();
        // Two outcomes end the wait: the grid stands open and enabled, or it has been unloaded
        // again, as happens after a read failure. A test that needs the open grid fails on its own
        // checks in the second case.
        QTRY_VERIFY_WITH_TIMEOUT(!grid()->isLoaded() || (grid()->isVisible() && grid()->widget()->isEnabled()), 5000);
    }
    ui::FlexGrid* flex() { return find<ui::FlexGrid>(grid()->widget(), QStringLiteral("flexSales")); }
    QStringList rowsOf(ui::FlexGrid* g)
    {
        // Starts at row 1 because row 0 holds the column headings. A department row reads
        // "12|FISH|1500|9.90"; a grid with nothing but its headings gives an empty list.
        QStringList out;
        for (int r = 1; r < g->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < g->cols(); ++c)
                cells << g->textMatrix(r, c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    void clickCell(ui::FlexGrid* g, int r, int c)
    {
        // The cell's rectangle is in viewport coordinates, and the viewport is what receives the
        // mouse in an item view. The cell must lie in the visible part of the grid for the click
        // to reach it.
        const QPoint at = g->visualRect(g->model()->index(r, c)).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    }
    // The boxes shown so far, oldest first. The list grows until fx.boxes->clear(), so later
    // counts in a test include the earlier boxes.
    const std::vector<ui::ScriptedMessageBoxes::Box>& boxes() { return fx.boxes->boxes(); }
};

// The printers as the printouts see them: one recording printer with every
// character 120 twips wide and a line of 240, on the PDF printer's drawing
// area; the set-up dialog answers with it.
struct RecordingPrinters : ui::print::PrinterService {
    // The log of this printer is what the tests compare; clear it before a second printout in the
    // same test, or ops() returns both.
    ui::print::RecordingPrinter rec;
    RecordingPrinters()
    {
        // Simple measures make the expected positions easy to work out by hand: "MEAT " is five
        // characters, so 600 twips, and each printed line moves down by 240.
        rec.widthOf = [](const ui::print::RecordingPrinter&, std::string_view t) { return 120.0 * double(t.size()); };
        rec.heightOf = [](const ui::print::RecordingPrinter&, std::string_view) { return 240.0; };
        // The program keeps a pointer to this object, so the destructor has to take it back before
        // the object is gone.
        ui::print::setPrinterService(this);
        // Stands in for the printer set-up dialog and returns the proposed choice unchanged, as if
        // the user had pressed OK at once. An empty optional would mean Cancel, as printOutcomes
        // uses it.
        kavora::services().printerSetupUi = [](QWidget*, const std::string&, const std::vector<std::string>&,
                                               const kavora::PrinterChoice& seed) { return std::optional(seed); };
    }
    ~RecordingPrinters() override
    {
        // The program's state is reset while this service is still installed; only then is the
        // service withdrawn.
        kavora::resetProcessState();
        ui::print::setPrinterService(nullptr);
    }
    std::vector<std::string> installedPrinters() override { return {rec.name}; }
    ui::print::Printer& current() override { return rec; }
    bool select(const std::string& n) override { return n == rec.name; }
    // Picks the entries of one kind, such as "text", "rect", "line" or "picture", in the order
    // they were recorded. The tests on chart placement rely on that order to tell the first
    // picture from the second.
    std::vector<ui::print::RecordingPrinter::Entry> ops(const char* op) const
    {
        std::vector<ui::print::RecordingPrinter::Entry> out;
        for (const auto& e : rec.log())
            if (e.op == op)
                out.push_back(e);
        return out;
    }
};

// The legend a pie chart shows beside the pie, if any.
QGraphicsObject* pieLegend(QChartView* v)
{
    // The pie legend is a named graphics object placed directly in the chart, not the chart's own
    // QLegend. A hidden one counts as none, which is how the quantity pie of the hourly report is
    // checked.
    for (QGraphicsItem* it : v->chart()->childItems())
        if (auto* o = it->toGraphicsObject(); o && o->objectName() == QLatin1String("PieLegend") && o->isVisible())
            return o;
    return nullptr;
}
QStringList legendNames(QChartView* v)
{
    // Takes the text items in child order and passes over the colour swatches. Text items are no
    // QObjects, hence the dynamic_cast. Without a visible legend the list is empty.
    QStringList out;
    if (QGraphicsObject* l = pieLegend(v))
        for (QGraphicsItem* it : l->childItems())
            if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(it))
                out << t->text();
    return out;
}

QString outDir()
{
    // KV_TEST_TMP names the folder for screenshots and copied PDFs. They are there to be looked
    // at; no check depends on a screenshot having been saved.
    const QString out = QString::fromLocal8Bit(std::getenv("KV_TEST_TMP"));
    QDir().mkpath(out);
    return out;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared. Apart from
// wordWidthsAreTheFontsOwn, every test builds its own Session, so what one test stores or opens is
// not meant to serve the next.
class SalesViewsTest : public QObject {
    Q_OBJECT
private slots:
    // Checks the table cell by cell against the choices made in afterUpload(): which cells show a
    // range, "all" or a placeholder, where the range label stands, and in what order Tab goes
    // through the buttons.
    void resultListAfterTheUpload()
    {
        Session s;
        s.afterUpload();
        s.showList();
        QCOMPARE(s.listLabel("lblEcrDate")->caption(), QString("Jul. 15 2003"));
        QCOMPARE(s.listLabel("lblEcrTime")->caption(), QString("09:05"));
        ui::VbLabel* dept = s.listLabel("lblFromToX1_3");
        QVERIFY(dept && dept->isVisible());
        // Each bound is padded to four characters on the left with " ---- " between: "  10" and "
        // 20" give this text, "100" and "200" the one for X2 PLU below.
        QCOMPARE(dept->caption(), QString("  10 ----   20"));
        const auto r = ui::twips::twipsRect(dept);
        // In twips; at 15 a pixel the label starts 168 pixels from the left and 112 from the top
        // of its parent.
        QCOMPARE(r.left, 2520.0);
        QCOMPARE(r.top, 1680.0);
        // The cell number is twice the report's number, plus one for X2: 7 is Dept X2 and 8 is PLU
        // X1. Cells 6 and 9, Dept X1 and PLU X2, carry ranges and so are missing from the
        // placeholder loop below.
        QCOMPARE(s.listLabel("lblRangeHyphen_7")->caption(), QString("all"));
        QCOMPARE(s.listLabel("lblRangeHyphen_7")->backColor(), QColor(192, 255, 255));
        QCOMPARE(s.listLabel("lblRangeHyphen_8")->caption(), QString("all"));
        QCOMPARE(s.listLabel("lblRangeHyphen_8")->backColor(), QColor(192, 255, 192));
        QCOMPARE(s.listLabel("lblFromToX2_4")->caption(), QString(" 100 ----  200"));
        // Every other range cell is a placeholder.
        for (int e : {0, 1, 2, 3, 4, 5, 10, 11}) {
            auto* p = s.listLabel(QStringLiteral("lblRangeHyphen_%1").arg(e));
            QVERIFY2(p && p->isVisible() && p->caption() == "-----", qPrintable(QString::number(e)));
        }
        // Hourly has no X2 report and DailyNet no X1 report. A hyphen label stands in each of
        // those cells, and the View button is not merely hidden but does not exist.
        QVERIFY(s.listLabel("lblX2Hyphen_2")->isVisible());
        QVERIFY(s.listLabel("lblX1Hyphen_5")->isVisible());
        QVERIFY(!s.listButton("cmdX2_2"));
        QVERIFY(!s.listButton("cmdX1_5"));
        // Tab positions in the order the table reads, and the focus chain follows them.
        const QStringList order = {"cmdX1_0", "cmdX2_0", "cmdX1_3", "cmdX2_3", "cmdX1_4",
                                   "cmdX2_4", "cmdX1_1", "cmdX2_1", "cmdX1_2", "cmdX2_5"};
        // The rows stand on screen as Transaction, Dept, PLU, Clerk, Hourly, DailyNet, so the
        // report numbers run 0, 3, 4, 1, 2, 5. TabIndex counts from 1 to 10 without gaps for the
        // two missing buttons.
        for (int i = 0; i < order.size(); ++i) {
            QPushButton* b = s.listButton(order[i]);
            QVERIFY2(b && b->isVisible(), qPrintable(order[i]));
            QCOMPARE(b->property("TabIndex").toInt(), i + 1);
            // The focus chain holds widgets whether or not they accept focus, so this demands that
            // nothing at all stands between two neighbouring buttons. The first button has no
            // predecessor in the list to compare with.
            if (i > 0)
                QCOMPARE(s.listButton(order[i - 1])->nextInFocusChain(), b);
        }
        s.listW()->grab().save(outDir() + "/resultlist.png");

        // Back after an upload unloads the list at once and returns to the sales window; for a
        // stored set it returns to the tree instead, see storedSets.
        s.listButton("CmdBack")->click();
        QVERIFY(!s.list()->isLoaded());
        QTRY_VERIFY_WITH_TIMEOUT(s.sales()->isVisible(), 5000);
    }

    void resultListCaptionsModelsAndLink()
    {
        // Another model than the default, to see the list leave out what this register cannot
        // report.
        Session s("RQ-K516U");
        // Replaces the shipped text file with one that has a single key, before the list is
        // opened. The captions checked below are therefore the built-in ones, such as ".View." and
        // ".Back".
        s.fx.write("Mes_Text.ini", "[Window Title]\r\nTitle=kavora\r\n");
        s.afterUpload();
        s.showList();
        QCOMPARE(s.listLabel("lblTitle")->caption(), QString("..Sales Total Reporting.."));
        QCOMPARE(s.listLabel("lblRangeX1")->caption(), QString(".Range."));
        QCOMPARE(s.listButton("cmdX1_0")->text(), QString(".View."));
        QCOMPARE(s.listButton("CmdBack")->text(), QString(".Back"));
        QCOMPARE(s.listLabel("lblDept")->caption(), QString(".Department."));
        QCOMPARE(s.listLabel("lblRangeHyphen_7")->caption(), QString("all"));
        // RQ-K516U: no Daily Net row, a shorter frame, Clerk and PLU X2 placeholders.
        QVERIFY(s.listLabel("lblDailyN")->isHidden());
        // 3735 twips are 249 pixels: the frame has been shortened because the Daily Net row is
        // gone.
        QCOMPARE(ui::twips::twipsRect(find<QGroupBox>(s.listW(), "frmReportList")).height, 3735.0);
        // Cells 1 and 4 are Clerk and PLU, which have no X2 View button on this model.
        QVERIFY(s.listLabel("lblX2Hyphen_1")->isVisible());
        QVERIFY(s.listLabel("lblX2Hyphen_4")->isVisible());
        s.listW()->grab().save(outDir() + "/resultlist-k516u.png");
        // "(X1)" and "(X2)" lie inside their coloured headings; nothing is cut
        // or overlaps.
        for (const char* x : {"lblX1", "lblX2"}) {
            // The label's parent is itself a VbLabel, the coloured heading. The cast below depends
            // on that, and the geometry is compared with the parent's own rectangle because a
            // child's position is relative to its parent.
            ui::VbLabel* l = s.listLabel(x);
            QVERIFY(l->isVisible());
            QVERIFY(l->parentWidget()->rect().contains(l->geometry()));
            QCOMPARE(l->backColor(), static_cast<ui::VbLabel*>(l->parentWidget())->backColor());
        }
        // An empty list means the layout check found nothing cut off or overlapping; otherwise its
        // entries become the failure message.
        const QStringList faults = layoutcheck::faults(s.listW());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));

        ui::VbLabel* link = s.listLabel("lblBrowsingFile");
        QCOMPARE(link->foreColor(), QColor(48, 48, 200));
        QMouseEvent overLink(QEvent::MouseMove, QPointF(5, 5), link->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
        // The event below is sent straight to the label and would arrive regardless. In real use a
        // widget gets moves without a pressed button only with mouse tracking on, so that is
        // checked separately.
        QVERIFY(link->hasMouseTracking());
        QApplication::sendEvent(link, &overLink);
        QCOMPARE(link->foreColor(), QColor(255, 0, 0));
        // The tooltip's key is missing from this test's Mes_Text.ini, and the text shown in its
        // place is "NULL".
        QCOMPARE(link->toolTip(), ui::plainToolTipText("NULL"));
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(link->property("Tag").toString(), QString("75\t75"));
        // The link goes back to its normal colour when the pointer moves over the window around
        // it. The test therefore sends a move to the list window, not a leave event to the link.
        QMouseEvent overWindow(QEvent::MouseMove, QPointF(3, 3), s.listW()->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                               Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(s.listW(), &overWindow);
        QCOMPARE(link->foreColor(), QColor(48, 48, 200));
        // The link opens the current folder, which afterUpload() has set to the stored report set.
        // The recorded path must be exactly that folder.
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(s.fx.docs->paths().back(), plat::currentDirectory());
        // The current folder may be reported with or without its closing backslash; both spellings
        // name the set.
        QVERIFY(QString::fromStdString(s.fx.docs->paths().back()).endsWith("09_05\\") ||
                QString::fromStdString(s.fx.docs->paths().back()).endsWith("09_05"));

        // Nothing on the desktop shows the folder: a box names it.
        s.fx.docs->setResult(false);
        // The answer is queued before the click, because the box is shown and answered while the
        // click is still being handled.
        s.fx.boxes->answer(ui::vbOK);
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(s.boxes().size(), size_t(1));
        // The box names the folder as the host system spells it, not as the Windows path. The
        // message text is held in the ANSI code page, so the UTF-8 path is converted before the
        // two are compared.
        const auto folder = plat::toNative(plat::currentDirectory());
        QVERIFY(folder);
        QVERIFY2(s.boxes()[0].text.find(plat::ansi::fromUtf8(*folder)) != std::string::npos, s.boxes()[0].text.c_str());
        // This Mes_Text.ini has neither key of the box: it still has its
        // title and its sentence before the folder.
        QCOMPARE(s.boxes()[0].caption, std::string("Report Files"));
        QCOMPARE(s.boxes()[0].text,
                 "No program could show the report files. Open this folder with a file manager:\r\n" +
                     plat::ansi::fromUtf8(*folder));
        // Emptied so that the count of one below refers to the Help box alone. Opening documents
        // is still set to fail, which is what makes that box appear.
        s.fx.boxes->clear();

        // Help of the list: salestop.htm of the program folder; when nothing
        // opens it, a box names the file.
        s.fx.boxes->answer(ui::vbOK);
        s.listButton("cmdHelp")->click();
        QCOMPARE(s.fx.docs->paths().back(), std::string("C:\\KAVTEST\\salestop.htm"));
        QCOMPARE(s.boxes().size(), size_t(1));
        QVERIFY(QString::fromStdString(s.boxes()[0].text).endsWith("salestop.htm"));
    }

    void gridTexts()
    {
        Session s;
        s.afterUpload();
        s.showList();
        // One entry for a report: the button that opens it, the data rows as rowsOf() joins them,
        // the title, and whether the grid offers charts.
        struct Case {
            const char* button;
            int index;
            QStringList rows;
            QString title;
            // Transaction and Clerk have no charts; Hourly, Dept, PLU and DailyNet do. Both chart
            // buttons follow the same rule.
            bool charts;
        } cases[] = {
            {"cmdX1",
             0,
             {"Gross sales|GROSS SALES|10|123.45", "Net sales|NET SALES|1|5.00", "Discount|DISCOUNT|1|-1.00",
              "Training gross sales|GROSS SALES|4|10.00"},
             "Transaction report \u2013 Daily (X1)",
             false},
            {"cmdX1",
             1,
             {"1|JOHN|12|20.00|30.00|40.00|50.00|60.00|70.00|80.00|100.00",
              "2|MARY|7|2.00|3.00|4.00|5.00|6.00|7.00|8.00|10.00"},
             "Clerk report \u2013 Daily (X1)",
             false},
            {"cmdX1", 2, {"0:00|3|15.00", "12:00|12|200.00"}, "Hourly report \u2013 Daily (X1)", true},
            {"cmdX1", 3, {"12|FISH|1500|9.90"}, "Dept report \u2013 Daily (X1)", true},
            {"cmdX1",
             4,
             {"100|STEAK|3|45.00|5", "150|SALMON|1|12.00|12", "250|BAGUETTE|2|3.00|25"},
             "PLU report \u2013 Daily (X1)",
             true},
            {"cmdX2", 5, {"2002/12/31|3|15.00", "No date|0|0.00"}, "DailyNet report \u2013 Periodic (X2)", true},
        };
        // Each turn opens a report from the list and goes back to it, so the grid is built afresh
        // for every case and nothing of the previous report may show.
        for (const Case& c : cases) {
            s.view(c.button, c.index);
            ui::FlexGrid* g = s.flex();
            QCOMPARE(s.rowsOf(g), c.rows);
            QCOMPARE(find<ui::VbLabel>(s.grid()->widget(), "lblTitle")->caption(), c.title);
            QCOMPARE(find<QPushButton>(s.grid()->widget(), "cmdShowGraph1")->isVisible(), c.charts);
            QCOMPARE(find<QPushButton>(s.grid()->widget(), "cmdShowGraph2")->isVisible(), c.charts);
            if (c.index == 0) {
                // Alignment numbers are those of the FlexGrid control: 1 is left, 4 centre and 7
                // right, each centred vertically.
                QCOMPARE(g->colAlignment(0), 1);
                QCOMPARE(g->colAlignment(1), 7);
                // The tag carries the parameters for the charts. The transaction report has no
                // charts, so its tag stays empty.
                QVERIFY(g->tag.isEmpty());
            }
            if (c.index == 3) {
                QCOMPARE(
                    (QStringList{g->textMatrix(0, 0), g->textMatrix(0, 1), g->textMatrix(0, 2), g->textMatrix(0, 3)}),
                    (QStringList{"Code", "Text", "Qty", "Amount"}));
                // Widths in twips, equal to 38, 151, 76 and 95 pixels. The printout test adds the
                // same widths to its left edge of 960 to get the column lines, so a change here
                // moves those too.
                QCOMPARE((QList<int>{g->colWidth(0), g->colWidth(1), g->colWidth(2), g->colWidth(3)}),
                         (QList<int>{570, 2265, 1140, 1425}));
                QCOMPARE(g->fixedAlignment(3), 4);
                // Read by the chart window: data from row 1, and the values in columns 2 and 3,
                // here Qty and Amount. chartParameterFailures shows what happens when a part of it
                // is missing or misspelt.
                QCOMPARE(g->tag, QString("Row:1 Col:2,3 DoTop10"));
                s.grid()->widget()->grab().save(outDir() + "/grid-dept.png");
            }
            // In the PLU report the heading of Amount is centred like that of the department
            // report, while the column added after it keeps another alignment.
            if (c.index == 4) {
                QCOMPARE(g->fixedAlignment(3), 4);
                QVERIFY(g->fixedAlignment(4) != 4);
            }
            if (c.index == 5) {
                // cellAlignment() speaks of the current cell, so row and column are set first. Row
                // 2 is the "No date" entry, whose text is right-aligned.
                g->setRow(2);
                g->setCol(0);
                QCOMPARE(g->cellAlignment(), 7);
            }
            find<QPushButton>(s.grid()->widget(), "CmdBack")->click();
            QVERIFY(!s.grid()->isLoaded());
            QTRY_VERIFY_WITH_TIMEOUT(s.list()->isVisible(), 5000);
        }
        // None of the six reports brought up a message box while opening or closing.
        QVERIFY(s.boxes().empty());

        // FraQty 1000 divides the department quantities.
        kavora::appState().QtyDivisor = 1000;
        s.view("cmdX1", 3);
        // 1500 divided by 1000 is shown as 1.5, without padding zeros; the amount is not touched
        // by the quantity divisor.
        QCOMPARE(s.rowsOf(s.flex()), QStringList{"12|FISH|1.5|9.90"});
        // Help of the grid view.
        find<QPushButton>(s.grid()->widget(), "cmdHelp")->click();
        QCOMPARE(s.fx.docs->paths().back(), std::string("C:\\KAVTEST\\salestop.htm"));
    }

    // With a larger font than the design's, as on many desktops, the hour
    // column still shows 12:00 whole (its design width is 567 twips).
    void hourColumnFitsItsTextInALargerFont()
    {
        Session s;
        s.afterUpload();
        // The font is set for the whole application, so the old one is kept and put back at the
        // end for the tests that follow.
        const QFont keep = QApplication::font();
        QFont big = keep;
        big.setPointSize(keep.pointSize() + 4);
        // Set before the list and grid are opened, so that the columns are measured with the
        // larger font from the start.
        QApplication::setFont(big);
        s.showList();
        s.view("cmdX1", 2);
        ui::FlexGrid* g = s.flex();
        QCOMPARE(g->textMatrix(2, 0), QString("12:00"));
        const int text = ui::twips::textWidthPixels(g->font(), "12:00");
        // The column must hold the text and at least three pixels more. The message gives both
        // widths, since the result depends on the fonts of the machine.
        QVERIFY2(g->columnWidth(0) >= text + 3,
                 qPrintable(QString("%1 px for %2 px").arg(g->columnWidth(0)).arg(text)));
        // 1140 twips, or 76 pixels, is the design width: widening the hour column may not widen
        // its neighbours.
        QCOMPARE(g->colWidth(1), 1140);  // columns whose texts fit keep their width
        s.grid()->widget()->grab().save(outDir() + "/grid-hourly.png");
        QApplication::setFont(keep);
    }

    // Number words are summed from their characters' advances when the font
    // does not kern them: the widths must be the font's own, to the pixel, in
    // any font and size, and a test's text metrics must still be asked.
    void wordWidthsAreTheFontsOwn()
    {
        QStringList words = {"0",      "1234",       "69993.00", "-0.05", "+007",  "23:00", "2002/12/31",
                             "-32768", "1,234",      "PRODUCT",  "FISH",  "12AB",  "1.5",   "11111111111",
                             "W",      "9999999.99", "-",        "+:/.,", "00001", "A1.5"};
        // Adds 300 varied numbers that are the same on every run. Multiples of three are negated
        // and odd ones get a fraction: 1 gives "7919.1", 2 gives "15838", 3 gives "-23757.3".
        for (int n = 0; n < 300; ++n)
            words << QString::number((n * 7919) % 100000 * (n % 3 == 0 ? -1 : 1)) +
                         (n % 2 ? QStringLiteral(".") + QString::number(n % 100) : QString());
        QFont big = QApplication::font();
        big.setPointSize(big.pointSize() + 5);
        QFont bold = QApplication::font();
        bold.setBold(true);
        QFont serif(QStringLiteral("Serif"), 11);
        QFont mono(QStringLiteral("Monospace"), 7);
        for (const QFont& font : {QApplication::font(), big, bold, serif, mono}) {
            // One object for each font, as the measured widths hold for the font it was built
            // with. Each word is compared with the width of the whole text in that font.
            sales::WordWidths widths(font);
            for (const QString& w : words)
                QVERIFY2(widths(w, w) == ui::twips::textWidthPixels(font, w),
                         qPrintable(font.toString() + " " + w + ": " + QString::number(widths(w, w)) + " for " +
                                    QString::number(ui::twips::textWidthPixels(font, w))));
        }
        // The constant 3 makes a word's width differ from the sum of its characters: "1234" is 4 x
        // 8 + 3 = 35 as a whole, but 4 x 11 = 44 if measured one by one. The value 35 therefore
        // proves that the whole word was asked for.
        struct Metrics : ui::twips::TextMetricsProvider {
            ui::twips::TextMetrics metrics(const QFont&) override { return {16, 8}; }
            int textWidth(const QFont&, const QString& t) override { return 8 * static_cast<int>(t.size()) + 3; }
        } metrics;
        ui::twips::setTextMetricsProvider(&metrics);
        // Built after the provider is installed, so that the object works with the test's metrics
        // and not with widths taken from the font.
        sales::WordWidths widths(QApplication::font());
        QCOMPARE(widths(u"1234", QStringLiteral("1234")), 35);
        QCOMPARE(widths.space(), 11);
        // The provider is a local variable; it is withdrawn before it goes out of scope.
        ui::twips::setTextMetricsProvider(nullptr);
    }

    void rowsFitTheirTextsAndTheLayoutFollowsTheWindow()
    {
        // Every character 8 pixels wide, a line 16 pixels (240 twips) high.
        struct Metrics : ui::twips::TextMetricsProvider {
            ui::twips::TextMetrics metrics(const QFont&) override { return {16, 8}; }
            int textWidth(const QFont&, const QString& t) override { return 8 * static_cast<int>(t.size()); }
        } metrics;
        Session s;
        // Installed before the list and grid exist, since column fitting and line breaking take
        // place while the grid is filled.
        ui::twips::setTextMetricsProvider(&metrics);
        s.afterUpload();
        // Two departments, one with a name too long for its column and one that fits, to compare
        // the heights of their rows.
        s.fx.write(std::string(kSet) + "/DeptX2.csv",
                   "5,VERY LONG NAME OF A DEPARTMENT,+1,+100\r\n12,FISH,+1,+100\r\n");
        s.showList();
        s.view("cmdX2", 3);
        // The break can be worked out: "VERY LONG NAME OF" has 17 characters, 136 pixels; with "
        // A" it would be 19 characters, 152 pixels, one too many for the 151 of the column. Two
        // lines of 240 twips make the row 480 high.
        ui::FlexGrid* g = s.flex();
        // 151 pixels of column: "VERY LONG NAME OF" and "A DEPARTMENT".
        QCOMPARE(g->rowHeight(1), 480);
        // FISH needs one line, so its row stays lower: heights are set row by row, not for the
        // whole grid.
        QVERIFY(g->rowHeight(2) < 480);
        // Painting has to be switched on again after the grid was filled.
        QVERIFY(g->redraw());

        QWidget* w = s.grid()->widget();
        // 800 by 600 pixels at 15 twips a pixel. The resize is followed by a turn of the event
        // loop, because the controls are moved in answer to the resize event.
        w->resize(ui::twips::toPixels(12000), ui::twips::toPixels(9000));
        QCoreApplication::processEvents();
        // The width is read back instead of assumed, so the checks hold even if the window did not
        // take the requested size exactly. For 12000 twips they expect the button at 10425, the
        // frame 9945 wide and the grid 9465 wide.
        const double W = ui::twips::toTwips(w->width());
        QCOMPARE(ui::twips::twipsRect(find<QPushButton>(w, "cmdPrint")).left, W - 1335 - 240);
        QCOMPARE(ui::twips::twipsRect(find<QGroupBox>(w, "fraGrid")).width, W - 720 - 1335);
        QCOMPARE(ui::twips::twipsRect(g).width, W - 720 - 1335 - 480);
        ui::twips::setTextMetricsProvider(nullptr);
    }

    void readFailureWalksBack()
    {
        Session s;
        s.afterUpload();
        // The first row is good and shows how fields are read: padding is cut from the name,
        // +01500 becomes 1500, and +000000990 becomes 9.90 with two currency digits. The second
        // has three fields instead of four and makes the reading fail after one row is already in
        // the grid.
        s.fx.write(std::string(kSet) + "/DeptX1.csv", "12,FISH      ,+01500,+000000990\r\n25,BREAD,+00003\r\n");
        s.showList();
        // Clicks the button directly instead of calling view(), whose wait could run on until the
        // grid has closed. The state between the box and the closing is what the next checks look
        // at.
        QPushButton* view = s.listButton("cmdX1_3");
        view->click();
        QCOMPARE(s.boxes().size(), size_t(1));
        QCOMPARE(s.boxes()[0].text, std::string("The report cannot be opened."));
        QCOMPARE(s.boxes()[0].caption, std::string("Warning"));
        // 16 is the critical icon with an OK button.
        QCOMPARE(s.boxes()[0].style, 16);
        // This flag carries the failure from the grid to the windows behind it; each closes in
        // turn until the sales window is reached. It has to be cleared before the list is used
        // again in this test.
        QVERIFY(kavora::appState().SalesViewAbort);
        // The rows read so far stay until the view closes; then the list closes
        // and the sales window comes back.
        QCOMPARE(s.rowsOf(s.flex()), QStringList{"12|FISH|1500|9.90"});
        QTRY_VERIFY_WITH_TIMEOUT(!s.grid()->isLoaded() && !s.list()->isLoaded(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(s.sales()->isVisible(), 5000);
        // Still the one box: the windows that close on the way back do not report the failure
        // again.
        QCOMPARE(s.boxes().size(), size_t(1));

        // A code beyond 16 bits: the same box.
        kavora::appState().SalesViewAbort = false;
        s.fx.boxes->clear();
        // All four fields are present, but 40000 is above 32767, the largest signed 16-bit number,
        // so the code itself makes the row unreadable.
        s.fx.write(std::string(kSet) + "/DeptX1.csv", "40000,FISH,+01500,+000000990\r\n");
        s.showList();
        s.listButton("cmdX1_3")->click();
        QCOMPARE(s.boxes().size(), size_t(1));
        QCOMPARE(s.boxes()[0].style, 16);
        QTRY_VERIFY_WITH_TIMEOUT(!s.list()->isLoaded(), 5000);
    }

    void sortingByHeaderClicks()
    {
        Session s;
        s.afterUpload();
        s.showList();
        s.view("cmdX2", 3);
        ui::FlexGrid* g = s.flex();
        // Reads the name column from top to bottom; row 0 is the heading and does not take part in
        // sorting.
        auto texts = [&] {
            QStringList t;
            for (int r = 1; r < g->rows(); ++r)
                t << g->textMatrix(r, 1);
            return t;
        };
        // The golden department file in its own order. The amounts are 543.21, 19.80 and 7.50, so
        // this order is also the descending one by amount, which the second click below relies on.
        const QStringList asRead = {"MEAT", "FISH", "BREAD"};
        QCOMPARE(texts(), asRead);
        s.fx.boxes->answer(ui::vbYes);
        s.clickCell(g, 0, 3);
        QCOMPARE(s.boxes().size(), size_t(1));
        QCOMPARE(s.boxes()[0].text, std::string("Sort the rows by this column?"));
        QCOMPARE(s.boxes()[0].caption, std::string("Sort"));
        // 36 is 32, the question icon, plus 4, the Yes and No buttons.
        QCOMPARE(s.boxes()[0].style, 36);
        // The order shows that amounts are compared as numbers: 7.50, 19.80, 543.21. Compared as
        // text, 19.80 would come first and 7.50 last.
        QCOMPARE(texts(), (QStringList{"BREAD", "FISH", "MEAT"}));
        QCOMPARE(g->textMatrix(1, 3), QString("7.50"));
        // SortState is 1 after an ascending sort, 2 after a descending one and 0 when the next
        // header click has to ask.
        QCOMPARE(s.grid()->SortState, std::int16_t(1));
        // The second click on the same heading turns the order round without a question, so the
        // count of boxes stays at one.
        s.clickCell(g, 0, 3);
        QCOMPARE(texts(), asRead);
        QCOMPARE(s.boxes().size(), size_t(1));
        QCOMPARE(s.grid()->SortState, std::int16_t(2));
        // A data click, then a header click asks again; No leaves the order.
        s.clickCell(g, 2, 2);
        // Clicking a data cell ends the sorting period; the rows keep their order, but the consent
        // given earlier no longer counts.
        QCOMPARE(s.grid()->SortState, std::int16_t(0));
        s.fx.boxes->answer(ui::vbNo);
        s.clickCell(g, 0, 3);
        QCOMPARE(s.boxes().size(), size_t(2));
        QCOMPARE(texts(), asRead);
        s.fx.boxes->answer(ui::vbYes);
        // A different column, this time sorted as text. It asks because the No just before left no
        // sorting under way.
        s.clickCell(g, 0, 1);
        QCOMPARE(s.boxes().size(), size_t(3));
        QCOMPARE(texts(), (QStringList{"BREAD", "FISH", "MEAT"}));
        // The whole row moves, its code with it.
        QCOMPARE(g->textMatrix(1, 0), QString("25"));
        find<QPushButton>(s.grid()->widget(), "CmdBack")->click();
        QTRY_VERIFY_WITH_TIMEOUT(s.list()->isVisible(), 5000);

        // One data row: any click on it is a header click.
        s.view("cmdX1", 3);
        s.fx.boxes->answer(ui::vbNo);
        // The click is on row 1, a data row, and still brings the question, since the report has
        // no second row to sort against.
        s.clickCell(s.flex(), 1, 2);
        QCOMPARE(s.boxes().size(), size_t(4));
        find<QPushButton>(s.grid()->widget(), "CmdBack")->click();
        QTRY_VERIFY_WITH_TIMEOUT(s.list()->isVisible(), 5000);

        // An empty report never asks.
        s.fx.write(std::string(kSet) + "/DeptX1.csv", "");
        s.view("cmdX1", 3);
        // The file is empty, so the grid is left with its heading row. The header click then finds
        // nothing to sort and the count of boxes stays at four.
        QCOMPARE(s.flex()->rows(), 1);
        s.clickCell(s.flex(), 0, 2);
        QCOMPARE(s.boxes().size(), size_t(4));
        QVERIFY(s.fx.boxes->errors().empty());
    }

    // The keyboard alone: F1 in every sales view opens the sales page once;
    // Tab follows the report table as it reads; Ctrl+Space sorts the
    // focused column by the heading's rule; Esc goes one window back.
    void keyboardInTheViews()
    {
        Session s;
        s.afterUpload();
        s.showList();
        const std::string page = "C:\\KAVTEST\\salestop.htm";
        // The page list is cleared first and compared as a whole, so opening the page twice fails
        // just like not opening it.
        auto f1In = [&](const char* what, QWidget* window) {
            s.fx.docs->clear();
            QApplication::setActiveWindow(window);
            // The key goes to the control that has the focus, as a real key press would. A window
            // in which nothing has the focus gets it directly.
            QWidget* target = window->focusWidget() ? window->focusWidget() : window;
            QTest::keyClick(target, Qt::Key_F1);
            QVERIFY2(s.fx.docs->paths() == std::vector<std::string>{page}, what);
        };
        f1In("report list", s.listW());

        // Row by row from the top, X1 before X2, then Prev and "?".
        QPushButton* first = s.listButton("cmdX1_0");
        first->setFocus(Qt::TabFocusReason);
        QStringList visited{first->objectName()};
        // Eleven Tab presses from the first button visit eleven more controls: the other nine View
        // buttons, then Prev and "?". The focus widget is read anew at each step because it is
        // what moves.
        for (int i = 0; i < 11; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, (QStringList{"cmdX1_0", "cmdX2_0", "cmdX1_3", "cmdX2_3", "cmdX1_4", "cmdX2_4", "cmdX1_1",
                                       "cmdX2_1", "cmdX1_2", "cmdX2_5", "CmdBack", "cmdHelp"}));

        // Department X2: Ctrl+Space in Amount asks, Yes sorts ascending; again: descending.
        s.view("cmdX2", 3);
        ui::FlexGrid* g = s.flex();
        f1In("grid", s.grid()->widget());
        QApplication::setActiveWindow(s.grid()->widget());
        g->setFocus(Qt::TabFocusReason);
        // Giving the grid the focus starts a new period, and the wait makes sure the state has
        // been reset before the key is pressed. Otherwise the question could be left out.
        QTRY_COMPARE_WITH_TIMEOUT(s.grid()->SortState, std::int16_t(0), 5000);
        // Ctrl+Space works on the current cell's column, so the cell is placed in Amount; the row
        // does not matter for the sort.
        g->setRow(2);
        g->setCol(3);
        auto amounts = [&] {
            QStringList t;
            for (int r = 1; r < g->rows(); ++r)
                t << g->textMatrix(r, 3);
            return t;
        };
        // Counts are taken relative to this value, so the check does not depend on boxes shown
        // earlier in the test.
        const std::size_t before = s.boxes().size();
        s.fx.boxes->answer(ui::vbYes);
        QTest::keyClick(g, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(s.boxes().size(), before + 1);
        QCOMPARE(s.boxes().back().text, std::string("Sort the rows by this column?"));
        QCOMPARE(amounts(), (QStringList{"7.50", "19.80", "543.21"}));
        // The same rule as for a second click on the heading: descending, and no further question.
        QTest::keyClick(g, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(s.boxes().size(), before + 1);
        QCOMPARE(amounts(), (QStringList{"543.21", "19.80", "7.50"}));

        // The charts, then Esc back to the grid, Esc back to the list.
        find<QPushButton>(s.grid()->widget(), "cmdShowGraph1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(s.charts()->isVisible(), 5000);
        f1In("charts", s.charts()->widget());
        // Esc does what Prev does, one window at a time: charts to grid here, grid to list below.
        QTest::keyClick(s.charts()->widget(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(s.grid()->isVisible() && s.grid()->widget()->isEnabled(), 5000);
        QVERIFY(!s.charts()->isVisible());
        QTest::keyClick(s.flex(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(s.list()->isVisible(), 5000);
        QVERIFY(!s.grid()->isLoaded() || !s.grid()->isVisible());
        QVERIFY(s.fx.boxes->errors().empty());
    }

    // The question as a user meets it: a real modal box takes the focus
    // from the grid and gives it back when Yes is clicked. The focus coming
    // back starts no new focus period, so the next header click on the same
    // column sorts descending without asking again.
    void sortQuestionAsARealBox()
    {
        Session s;
        s.afterUpload();
        s.showList();
        s.view("cmdX2", 3);
        ui::FlexGrid* g = s.flex();
        QTRY_VERIFY_WITH_TIMEOUT(s.grid()->widget()->isActiveWindow(), 5000);
        int questions = 0;
        // The service that shows real message boxes, declared before the scoped object that
        // installs it, so that it outlives the installation.
        ui::QtMessageBoxService real;
        real.aboutToShow = [&questions](QMessageBox* box) {
            ++questions;
            // The zero timer runs once the box has its own event loop going, so the click arrives
            // at a box that is already open. With the box as context the timer is dropped if the
            // box goes first.
            QTimer::singleShot(0, box, [box] {
                QAbstractButton* yes = box->button(QMessageBox::Yes);
                QVERIFY(yes);
                QTest::mouseClick(yes, Qt::LeftButton);
            });
        };
        // Replaces the fixture's scripted boxes until the end of the test. From here on the
        // questions are counted by the hook, not by s.boxes().
        ui::ScopedMessageBoxService scoped(&real);
        auto texts = [&] {
            QStringList t;
            for (int r = 1; r < g->rows(); ++r)
                t << g->textMatrix(r, 1);
            return t;
        };
        s.clickCell(g, 0, 3);
        QCOMPARE(questions, 1);
        QCOMPARE(texts(), (QStringList{"BREAD", "FISH", "MEAT"}));
        // The window system gives the activation back to the box's owner
        // (the offscreen platform has no window manager to do it).
        s.grid()->widget()->activateWindow();
        // Both conditions matter: the window is active again and the focus is back in the grid.
        // Only then is it certain that the returning focus has been handled before SortState is
        // read.
        QTRY_VERIFY_WITH_TIMEOUT(s.grid()->widget()->isActiveWindow() && g->hasFocus(), 5000);
        // Still 1, so the focus coming back from the box was not taken for the start of a new
        // period; a reset to 0 would make the next click ask again.
        QCOMPARE(s.grid()->SortState, std::int16_t(1));
        s.clickCell(g, 0, 3);
        QCOMPARE(questions, 1);
        QCOMPARE(texts(), (QStringList{"MEAT", "FISH", "BREAD"}));
        QCOMPARE(s.grid()->SortState, std::int16_t(2));
        // A real move of the focus away and back starts a new period.
        find<QPushButton>(s.grid()->widget(), "cmdPrint")->setFocus(Qt::TabFocusReason);
        g->setFocus(Qt::TabFocusReason);
        // The focus went to the Print button and came back while the window stayed active, which
        // is a change made by the user, so the period starts again and the next click asks.
        QTRY_COMPARE_WITH_TIMEOUT(s.grid()->SortState, std::int16_t(0), 5000);
        s.clickCell(g, 0, 3);
        QCOMPARE(questions, 2);
    }

    void chartsPagesPiesAndTypes()
    {
        Session s;
        s.afterUpload();
        // Writes n departments whose values follow from their number: department k has the name
        // Dk, quantity k and amount k.00. Page contents, top ten and the sum of the rest can then
        // be worked out.
        auto dept = [&](int n) {
            std::string csv;
            for (int k = 1; k <= n; ++k)
                csv += std::to_string(k) + ",D" + std::to_string(k) + "," + std::to_string(k) + "," +
                       std::to_string(k * 100) + "\r\n";
            s.fx.write(std::string(kSet) + "/DeptX2.csv", csv);
        };
        // One row more than a page of bars holds: D1 to D50 stand on page 0 and D51 alone on page
        // 1.
        dept(51);
        s.showList();
        s.view("cmdX2", 3);
        s.grid()->widget()->grab().save(outDir() + "/grid-dept-51.png");
        find<QPushButton>(s.grid()->widget(), "cmdShowGraph1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(s.charts()->isVisible() && s.charts()->widget()->isEnabled(), 5000);
        QVERIFY(!s.grid()->isVisible());
        QWidget* cw = s.charts()->widget();
        // Chart views are named by kind and page: chSales is the quantity chart and chSales2 the
        // amount chart. The lambda looks in cw as it is at the time of the call.
        auto chart = [&](const char* list, int page) {
            return find<QChartView>(cw, QStringLiteral("%1_%2").arg(QLatin1String(list)).arg(page));
        };
        QPushButton* next = find<QPushButton>(cw, "cmdShowGraph1");
        QCOMPARE(next->text(), QString("Next page"));
        QCOMPARE(chart("chSales", 0)->property("RowLabels").toStringList().size(), 50);
        QCOMPARE(chart("chSales", 0)->property("RowLabels").toStringList().first(), QString("D1"));
        QVERIFY(next->isEnabled());
        cw->grab().save(outDir() + "/charts-bars.png");
        // Three clicks on page 0's quantity chart: 3, 5, 0.
        QList<int> types;
        for (int i = 0; i < 3; ++i) {
            // The arguments are the chart, 0 for quantity and 1 for amount, and then the page.
            // This calls the handler directly instead of aiming a click at the chart.
            s.charts()->chartSelected(0, 0);
            types << s.charts()->chartType(0, 0);
        }
        QCOMPARE(types, (QList<int>{3, 5, 0}));
        // Kept to prove further down that going back shows the same view again and not a newly
        // built one.
        QChartView* page0 = chart("chSales", 0);
        next->click();
        // Page 1 is the last, so the button for the next page is disabled there and enabled again
        // after going back.
        QCOMPARE(s.charts()->currentPage(), 1);
        QCOMPARE(chart("chSales", 1)->property("RowLabels").toStringList(), QStringList{"D51"});
        QVERIFY(!next->isEnabled());
        QVERIFY(chart("chSales", 1)->isVisible());
        QVERIFY(!page0->isVisible());
        // The page with the single row D51 goes to other types than the full page 0: one selection
        // gives 2 for quantity and 3 for amount.
        s.charts()->chartSelected(0, 1);
        QCOMPARE(s.charts()->chartType(0, 1), 2);
        s.charts()->chartSelected(1, 1);
        QCOMPARE(s.charts()->chartType(1, 1), 3);
        QPushButton* back = find<QPushButton>(cw, "CmdBack");
        // On page 1 this button goes one page back; on page 0 it closes the chart window, as the
        // later click shows.
        back->click();
        QCOMPARE(s.charts()->currentPage(), 0);
        QCOMPARE(chart("chSales", 0), page0);
        QVERIFY(page0->isVisible());
        QCOMPARE(s.charts()->chartType(0, 0), 0);
        QVERIFY(next->isEnabled());
        // A series colour: cancel changes nothing, a choice fills the series.
        {
            ui::ScriptedColorDialogs colours;
            // Two answers for two requests: an empty one stands for Cancel, the second is the
            // chosen colour. The count of requests shows that the dialog was asked both times.
            colours.answer(std::nullopt).answer(QColor(10, 20, 30));
            s.charts()->seriesSelected(0, 0, 1);
            s.charts()->seriesSelected(0, 0, 1);
            QCOMPARE(colours.requests(), 2);
            // Page 0's quantity chart is a bar chart again (type 0): the fill of its points.
            auto* bars = qobject_cast<QBarSeries*>(chart("chSales", 0)->chart()->series().at(0));
            QVERIFY(bars);
            QCOMPARE(bars->barSets().at(0)->color(), QColor(10, 20, 30));
            // A click in an empty corner of the plot area is the chart-element event.
            QChartView* v = chart("chSales2", 0);
            // The point lies four pixels inside the top left corner of the plot area. It is given
            // in scene coordinates and has to be mapped to the viewport, where the mouse events
            // go.
            const QRectF plot = v->chart()->plotArea();
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->mapFromScene(plot.topLeft() + QPointF(4, 4)));
            QTRY_COMPARE_WITH_TIMEOUT(s.charts()->chartType(1, 0), 5, 5000);
            // The click changed the type of the amount chart and did not count as a click on a
            // series, so the colour dialog was not asked again.
            QCOMPARE(colours.requests(), 2);
        }
        back->click();
        QVERIFY(!s.charts()->isLoaded());
        QTRY_VERIFY_WITH_TIMEOUT(s.grid()->isVisible() && s.flex()->isVisible(), 5000);
        // Coming back from the charts starts a new sorting period in the grid.
        QCOMPARE(s.grid()->SortState, std::int16_t(0));

        // 30 rows: top-10 pies with Others = 1 + ... + 20.
        find<QPushButton>(s.grid()->widget(), "CmdBack")->click();
        QTRY_VERIFY_WITH_TIMEOUT(s.list()->isVisible(), 5000);
        dept(30);
        s.view("cmdX2", 3);
        find<QPushButton>(s.grid()->widget(), "cmdShowGraph2")->click();
        QTRY_VERIFY_WITH_TIMEOUT(s.charts()->isVisible() && s.charts()->widget()->isEnabled(), 5000);
        // The chart window was unloaded in between, so its widget is fetched again; the pointer
        // from the first visit no longer holds.
        cw = s.charts()->widget();
        QChartView* pie0 = find<QChartView>(cw, "chPie_0");
        QVERIFY(pie0->isVisible());
        auto* series = qobject_cast<QPieSeries*>(pie0->chart()->series().at(0));
        // Ten departments and one slice for the others. The slices run from the largest down: D30
        // first, D21 tenth, and D1 to D20 together as 210.
        QCOMPARE(series->count(), 11);
        QCOMPARE(series->slices().at(0)->label(), QString("D30"));
        QCOMPARE(series->slices().at(9)->label(), QString("D21"));
        QCOMPARE(series->slices().at(10)->label(), QString("Others"));
        QCOMPARE(series->slices().at(10)->value(), 210.0);
        QCOMPARE(pie0->chart()->title(), QString::fromUtf8("Dept report \u2013 Periodic (X2)  (Top 10)"));
        // With the pies in view there is nothing more for the pie button to do, and the other
        // button now leads back to the bars.
        QVERIFY(!find<QPushButton>(cw, "cmdShowGraph2")->isEnabled());
        QCOMPARE(find<QPushButton>(cw, "cmdShowGraph1")->text(), QString("Bar charts"));
        QApplication::processEvents();
        cw->grab().save(outDir() + "/charts-pies.png");
        find<QPushButton>(cw, "CmdBack")->click();
        QTRY_VERIFY_WITH_TIMEOUT(s.grid()->isVisible() && s.flex()->isVisible(), 5000);

        // Hourly opened with the pie charts: quantity legend hidden, amount
        // legend shown; a negative amount (a refund hour) keeps its slice
        // and says its value; the amount pie says what it shows.
        find<QPushButton>(s.grid()->widget(), "CmdBack")->click();
        QTRY_VERIFY_WITH_TIMEOUT(s.list()->isVisible(), 5000);
        // Hour numbers start at 1 for the hour from 0:00, so 01 is shown as 0:00 and 13 as 12:00.
        // The second amount is -500, which is -5.00 with two currency digits.
        s.fx.write(std::string(kSet) + "/HourlyX1.csv", "01,+00003,+000001500\r\n13,+00012,-000000500\r\n");
        s.view("cmdX1", 2);
        find<QPushButton>(s.grid()->widget(), "cmdShowGraph2")->click();
        QTRY_VERIFY_WITH_TIMEOUT(s.charts()->isVisible() && s.charts()->widget()->isEnabled(), 5000);
        cw = s.charts()->widget();
        QVERIFY(!pieLegend(find<QChartView>(cw, "chPie_0")));
        QChartView* pie1 = find<QChartView>(cw, "chPie_1");
        QVERIFY(pieLegend(pie1));
        QCOMPARE(pie1->chart()->title(), QString("Amount"));
        auto* amounts = qobject_cast<QPieSeries*>(pie1->chart()->series().at(0));
        QCOMPARE(amounts->count(), 2);
        // A slice cannot have a negative size, so it is drawn with the value 5 while its name
        // states the real amount, -5. The legend uses the same name.
        QCOMPARE(amounts->slices().at(1)->label(), QString("12:00 (-5)"));
        QCOMPARE(amounts->slices().at(1)->value(), 5.0);
        QCOMPARE(legendNames(pie1), (QStringList{"0:00", "12:00 (-5)"}));
        QVERIFY(s.boxes().empty());
        find<QPushButton>(cw, "cmdHelp")->click();
        QCOMPARE(s.fx.docs->paths().back(), std::string("C:\\KAVTEST\\salestop.htm"));
    }

    // X1 and X2 of a report are told apart wherever the title stands: the
    // grid, the charts and the printout say the period in the report list's
    // words. A top-10 pie of 12 rows: 11 slices, each its own colour, and
    // the legend names all 11 ("Others" too), none cut off or overlapping.
    void periodTitlesAndDistinctPies()
    {
        Session s;
        const std::string pdfDir = s.fx.env->path() + "/prints";
        // Sends the printouts to PDF files in a folder of this test, so the finished page can be
        // read back.
        s.fx.env->setSetting("Printer", "Device", "PDF");
        s.fx.env->setSetting("Printer", "PdfFolder", pdfDir);
        ui::print::QtPrinterService service;
        // An empty list of system printers keeps the test independent of the printers on the
        // machine.
        service.setSystemPrinters(std::make_unique<std::vector<std::string>>());
        ui::print::setPrinterService(&service);
        kavora::services().printerSetupUi = [](QWidget*, const std::string&, const std::vector<std::string>&,
                                               const kavora::PrinterChoice& seed) { return std::optional(seed); };
        s.afterUpload();
        // Only the X1 box gets the new caption, yet both titles below start with "Department
        // report": the name of the report comes from the X1 box and the period is added to it.
        s.box("chkX1Dept")->setText(QStringLiteral("Department report"));
        const char* names[] = {"MEAT", "FISH", "BREAD", "CHEESE", "FRUIT",  "MILK",
                               "WINE", "BEER", "TEA",   "COFFEE", "SWEETS", "SOUP"};
        std::string csv;
        // Quantities fall from 12 to 1 and amounts from 30.00 to 2.50, so the top ten are MEAT to
        // COFFEE; SWEETS and SOUP go into "Others".
        for (int k = 0; k < 12; ++k)
            csv += std::to_string(k + 1) + "," + names[k] + "," + std::to_string(12 - k) + "," +
                   std::to_string((12 - k) * 250) + "\r\n";
        s.fx.write(std::string(kSet) + "/DeptX2.csv", csv);
        s.showList();
        struct Case {
            const char* button;
            QString title;
        } cases[] = {{"cmdX2", QString::fromUtf8("Department report \u2013 Periodic (X2)")},
                     {"cmdX1", QString::fromUtf8("Department report \u2013 Daily (X1)")}};
        // Printouts are numbered from 1 in the new folder, so the first grid is print-0001.pdf and
        // the second print-0002.pdf.
        int printed = 0;
        for (const Case& c : cases) {
            s.view(c.button, 3);
            QWidget* gw = s.grid()->widget();
            auto* title = find<ui::VbLabel>(gw, "lblTitle");
            QCOMPARE(title->caption(), c.title);
            // The whole title is shown, clear of the register's date.
            QVERIFY(QFontMetrics(title->font()).horizontalAdvance(c.title) <= title->width());
            QVERIFY(title->geometry().right() < find<ui::VbLabel>(gw, "lblEcrDate")->geometry().left());
            // Each printout ends with a box that names the file; its answer has to be waiting
            // before Print is clicked.
            s.fx.boxes->answer(ui::vbOK);
            find<QPushButton>(gw, "cmdPrint")->click();
            char file[32];
            std::snprintf(file, sizeof file, "/print-%04d.pdf", ++printed);
            // The printout's first line: the boxed title.
            std::vector<std::string> first;
            const auto words = kvtest::pdfWords(pdfDir + file);
            QVERIFY(!words.empty());
            // Words whose top lies above the bottom of the first word belong to the same line.
            // Joined with single spaces they must give the title exactly.
            for (const auto& wd : words)
                if (wd.page == 1 && wd.yMin < words.front().yMax)
                    first.push_back(wd.word);
            std::string line;
            for (const auto& wd : first)
                line += (line.empty() ? "" : " ") + wd;
            QCOMPARE(QString::fromStdString(line), c.title);
            // The charts: the quantity bars and pie carry the title.
            find<QPushButton>(gw, "cmdShowGraph2")->click();
            QTRY_VERIFY_WITH_TIMEOUT(s.charts()->isVisible() && s.charts()->widget()->isEnabled(), 5000);
            QWidget* cw = s.charts()->widget();
            QCOMPARE(find<QChartView>(cw, "chSales_0")->chart()->title(), c.title);
            QChartView* pie0 = find<QChartView>(cw, "chPie_0");
            QCOMPARE(pie0->chart()->title(), c.title + QStringLiteral("  (Top 10)"));
            // Room for the whole title above the pie and its legend.
            QVERIFY(QFontMetrics(pie0->chart()->titleFont()).horizontalAdvance(pie0->chart()->title()) <
                    pie0->width() - 8);
            // The slices are examined for X2, whose file has the twelve rows; the X1 file still
            // has the golden data with a single department.
            if (QString(c.button) == "cmdX2") {
                QApplication::processEvents();
                cw->grab().save(outDir() + "/pies-top10.png");
                for (const char* pieName : {"chPie_0", "chPie_1"}) {
                    QChartView* v = find<QChartView>(cw, pieName);
                    auto* pie = qobject_cast<QPieSeries*>(v->chart()->series().at(0));
                    QCOMPARE(pie->count(), 11);
                    QCOMPARE(pie->slices().at(10)->label(), QString("Others"));
                    // Compares all 55 pairs of the eleven slices. The distance is taken in red,
                    // green and blue, and more than 50 is asked for, so that neighbouring colours
                    // can be told apart by eye.
                    for (int i = 0; i < 11; ++i)
                        for (int j = i + 1; j < 11; ++j) {
                            const QColor a = pie->slices().at(i)->color(), b = pie->slices().at(j)->color();
                            const double d = std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
                            QVERIFY2(d > 50, qPrintable(QStringLiteral("%1: %2 and %3").arg(pieName).arg(i).arg(j)));
                        }
                    // The legend: every slice's name beside a swatch of its
                    // colour, whole, inside the view, none on another.
                    QGraphicsObject* legend = pieLegend(v);
                    QVERIFY(legend);
                    QStringList shown;
                    QList<QColor> swatches;
                    std::vector<QRectF> boxes;
                    // Sorts the legend's items into texts and swatches while keeping their order,
                    // so that both lists can be compared with the slices one to one.
                    for (QGraphicsItem* it : legend->childItems()) {
                        if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(it)) {
                            shown << t->text();
                            boxes.push_back(t->sceneBoundingRect());
                        } else if (auto* r = dynamic_cast<QGraphicsRectItem*>(it)) {
                            swatches << r->brush().color();
                        }
                    }
                    QStringList labels;
                    QList<QColor> colours;
                    for (QPieSlice* sl : pie->slices()) {
                        labels << sl->label();
                        colours << sl->color();
                    }
                    QCOMPARE(shown, labels);
                    QCOMPARE(swatches, colours);
                    // The part of the scene that is really visible. A name reaching beyond it
                    // would be cut off on screen even though the item exists.
                    const QRectF view = v->mapToScene(v->viewport()->rect()).boundingRect();
                    for (std::size_t i = 0; i < boxes.size(); ++i) {
                        QVERIFY2(view.contains(boxes[i]), qPrintable(shown[int(i)]));
                        for (std::size_t j = i + 1; j < boxes.size(); ++j)
                            QVERIFY2(!boxes[i].intersects(boxes[j]), qPrintable(shown[int(i)] + " " + shown[int(j)]));
                    }
                }
            }
            find<QPushButton>(cw, "CmdBack")->click();
            QTRY_VERIFY_WITH_TIMEOUT(s.grid()->isVisible() && s.flex()->isVisible(), 5000);
            find<QPushButton>(s.grid()->widget(), "CmdBack")->click();
            QTRY_VERIFY_WITH_TIMEOUT(s.list()->isVisible(), 5000);
        }
        // The hook and the print service are withdrawn before the local service object goes; the
        // Session, declared earlier, is destroyed after it.
        kavora::services().printerSetupUi = nullptr;
        ui::print::setPrinterService(nullptr);
        // All queued answers were used, so each of the two printouts showed its box.
        QCOMPARE(s.fx.boxes->pending(), size_t(0));
        QVERIFY(s.fx.boxes->errors().empty());
    }

    // The chart window at its smallest and at twice that size: axis, legend
    // and pie texts at least the application's font, and larger in the
    // larger window; pie names outside the pies; what is shown is what a
    // Print paints (a Print moves nothing).
    void chartsReadableAtTwoSizes()
    {
        Session s;
        RecordingPrinters printers;
        s.afterUpload();
        s.showList();
        s.view("cmdX2", 3);
        find<QPushButton>(s.grid()->widget(), "cmdShowGraph1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(s.charts()->isVisible() && s.charts()->widget()->isEnabled(), 5000);
        QWidget* cw = s.charts()->widget();
        const QSize smallest = cw->minimumSize();
        const double appFont = QApplication::font().pointSizeF();
        // Collects the font sizes of the texts a user reads: the chart's legend, the axis labels,
        // the names at the slices and the entries of the pie legend. What a chart does not have
        // adds nothing.
        auto fontsOf = [](QChartView* v) {
            std::vector<double> sizes{v->chart()->legend()->font().pointSizeF()};
            for (QAbstractAxis* a : v->chart()->axes())
                sizes.push_back(a->labelsFont().pointSizeF());
            if (auto* pie = qobject_cast<QPieSeries*>(v->chart()->series().value(0)))
                for (QPieSlice* sl : pie->slices())
                    sizes.push_back(sl->labelFont().pointSizeF());
            if (QGraphicsObject* l = pieLegend(v))
                for (QGraphicsItem* it : l->childItems())
                    if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(it))
                        sizes.push_back(t->font().pointSizeF());
            return sizes;
        };
        // The positions a Print might disturb: the plot area, the legend and the view itself. They
        // are compared as a whole before and after printing.
        struct Geometry {
            QRectF plot, legend;
            QRect view;
            bool operator==(const Geometry&) const = default;
        };
        auto geometryOf = [](QChartView* v) {
            return Geometry{v->chart()->plotArea(), v->chart()->legend()->geometry(), v->geometry()};
        };
        // Filled at the smallest window size and used at the double size. The loop over k has to
        // run in this order, small before large.
        std::map<QString, double> smallSize;
        for (const char* view : {"bars", "pies"}) {
            if (QString(view) == "pies")
                find<QPushButton>(cw, "cmdShowGraph2")->click();
            const QStringList names =
                QString(view) == "bars" ? QStringList{"chSales_0", "chSales2_0"} : QStringList{"chPie_0", "chPie_1"};
            for (int k = 1; k <= 2; ++k) {
                // Starts at the window's minimum, so the first turn is the hardest case for the
                // layout. The size is read back afterwards, because a window may refuse a size.
                cw->resize(smallest * k);
                QApplication::processEvents();
                QCOMPARE(cw->size(), smallest * k);
                QVERIFY2(layoutcheck::faults(cw).isEmpty(),
                         qPrintable(layoutcheck::faults(cw).join(QStringLiteral("; "))));
                for (const QString& n : names) {
                    QChartView* v = find<QChartView>(cw, n);
                    QVERIFY(v && v->isVisible());
                    const auto sizes = fontsOf(v);
                    // Guards against an empty check: with no sizes collected, the loop below would
                    // pass without having looked at anything.
                    QVERIFY(sizes.size() >= 2);
                    for (double pt : sizes) {
                        QVERIFY2(pt >= appFont, qPrintable(n));
                        if (k == 1)
                            smallSize[n] = pt;
                        else
                            QVERIFY2(pt > smallSize[n], qPrintable(n));
                    }
                    // A pie's names on arms outside it, with a line's room
                    // above and below the pie inside the plot.
                    if (auto* pie = qobject_cast<QPieSeries*>(v->chart()->series().value(0))) {
                        const QRectF plot = v->chart()->plotArea();
                        // The pie's size is a fraction of the shorter side of the plot, so half of
                        // that product is the radius in pixels.
                        const double radius = pie->pieSize() * std::min(plot.width(), plot.height()) / 2;
                        for (QPieSlice* sl : pie->slices()) {
                            QCOMPARE(sl->labelPosition(), QPieSlice::LabelOutside);
                            QVERIFY(sl->labelArmLengthFactor() >= 0.15);
                            // How far a name can stand from the centre: radius, arm and one line
                            // of text. In a wide plot 200 high with pie size 0.6 and arm 0.15 a
                            // line of 20 gives 60 x 1.15 + 20 = 89, within the 101 allowed.
                            const double reach =
                                radius * (1 + sl->labelArmLengthFactor()) + QFontMetricsF(sl->labelFont()).height();
                            QVERIFY2(reach <= plot.height() / 2 + 1, qPrintable(n));
                        }
                    }
                }
                // A Print paints the charts as they stand and moves nothing.
                std::vector<Geometry> before;
                // Pictures as well as positions are kept, since a colour or font changed for
                // printing and not put back would not show in the geometry.
                std::vector<QImage> shown;
                for (const QString& n : names) {
                    before.push_back(geometryOf(find<QChartView>(cw, n)));
                    shown.push_back(find<QChartView>(cw, n)->grab().toImage());
                }
                const QString shot =
                    QStringLiteral("/charts-%1-%2.png").arg(QLatin1String(view), k == 1 ? "small" : "large");
                cw->grab().save(outDir() + shot);
                // Cleared for each printout, so the two pictures counted below belong to this
                // Print: one for each chart in view.
                printers.rec.clear();
                find<QPushButton>(cw, "cmdPrint")->click();
                QCOMPARE(printers.ops("picture").size(), size_t(2));
                // Lets any layout still queued by the printing take place before the comparison,
                // so that a late movement is caught too.
                QApplication::processEvents();
                for (int i = 0; i < names.size(); ++i) {
                    QVERIFY2(geometryOf(find<QChartView>(cw, names[i])) == before[i], qPrintable(names[i]));
                    QVERIFY2(find<QChartView>(cw, names[i])->grab().toImage() == shown[i], qPrintable(names[i]));
                }
            }
        }
        QVERIFY(s.boxes().empty());
    }

    void chartParameterFailures()
    {
        Session s;
        s.afterUpload();
        s.showList();
        // Each text breaks the parameters at a later point: nothing at all, no columns, the column
        // word misspelt, and the comma between the columns missing. The message numbers 1 to 4
        // follow this order.
        const char* tags[] = {"", "Row:1", "Row:1 Cal:2,3", "Row:1 Col:2 3"};
        for (int i = 0; i < 4; ++i) {
            s.view("cmdX2", 3);
            // Overwrites what the grid stored for the charts when it was filled, so it has to
            // happen after view() and before the chart button is clicked.
            s.flex()->tag = QString::fromLatin1(tags[i]);
            s.fx.boxes->clear();
            find<QPushButton>(s.grid()->widget(), "cmdShowGraph1")->click();
            QTRY_VERIFY_WITH_TIMEOUT(s.charts()->isVisible() && s.charts()->widget()->isEnabled(), 5000);
            QCOMPARE(s.boxes().size(), size_t(1));
            QCOMPARE(s.boxes()[0].text, "SetParamFromSales:NG" + std::to_string(i + 1));
            // The failure is reported and the window opens with a chart all the same; the way back
            // through the grid to the list must still work.
            QVERIFY(find<QChartView>(s.charts()->widget(), "chSales_0"));
            find<QPushButton>(s.charts()->widget(), "CmdBack")->click();
            QTRY_VERIFY_WITH_TIMEOUT(s.grid()->isVisible() && s.flex()->isVisible(), 5000);
            find<QPushButton>(s.grid()->widget(), "CmdBack")->click();
            QTRY_VERIFY_WITH_TIMEOUT(s.list()->isVisible(), 5000);
        }
    }

    void storedSets()
    {
        Session s;
        // Folder names that are sorted out differently: month 13 and the year 1999 do not appear
        // in the tree, while 30 February does, so the day is not checked against the calendar.
        for (const char* d : {"02_18_2005/10_08", "02_18_2005/14_30", "02_30_2005", "13_01_2005", "01_01_1999/09_00"})
            fs::create_directories(s.fx.path(std::string("DATA/Sales-Report/") + d));
        // A plain file with the name of a time. The tree lists it like a folder, and the failure
        // shows up when it is opened at the end of this test.
        s.fx.write("DATA/Sales-Report/02_18_2005/09_00", "not a folder");
        // The set of 14:30 has these two files and no others. The check boxes are expected to
        // follow from them once the set is opened.
        s.fx.write("DATA/Sales-Report/02_18_2005/14_30/TransX1.csv", "1,GROSS SALES,+1,+100\r\n");
        s.fx.write("DATA/Sales-Report/02_18_2005/14_30/DeptX2.csv", "5,MEAT,+1,+100\r\n");
        plat::clearPathCache();
        QVERIFY(plat::setCurrentDirectory(kavora::globals().SalesReportDir));
        // Everything is ticked and two range texts are filled in beforehand, so that the later
        // checks show the stored set replacing what the sales window held.
        for (const char* n : kBoxes)
            s.box(n)->setValue(1);
        s.text("txtX1DeptFrom")->setText("10");
        s.text("txtX2PLUTo")->setText("200");
        s.sales()->hide();
        s.tree()->show();
        QTRY_VERIFY_WITH_TIMEOUT(s.tree()->isVisible(), 5000);
        auto* tree = find<QTreeWidget>(s.tree()->widget(), "treFolder");
        QStringList keys;
        // Visits a node before its children, so the keys come out as the tree reads from top to
        // bottom. It calls itself, which is why it is a std::function and not a plain auto lambda.
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* it) {
            keys << it->data(0, Qt::UserRole).toString();
            for (int i = 0; i < it->childCount(); ++i)
                walk(it->child(i));
        };
        walk(tree->topLevelItem(0));
        // Keys grow by one part at each level: year, month, day, time. The folder 02_18_2005/14_30
        // becomes y2005_m02_d18_t14:30.
        QCOMPARE(keys, (QStringList{"rt", "y2005", "y2005_m02", "y2005_m02_d18", "y2005_m02_d18_t09:00",
                                    "y2005_m02_d18_t10:08", "y2005_m02_d18_t14:30", "y2005_m02_d30"}));
        auto item = [&](const QString& key) {
            QTreeWidgetItem* found = nullptr;
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if ((*it)->data(0, Qt::UserRole).toString() == key)
                    found = *it;
            return found;
        };
        QCOMPARE(item("y2005_m02")->text(0), QString("Feb"));
        auto clickItem = [&](const QString& key) {
            QTreeWidgetItem* it = item(key);
            // The branch has to be open and the item in view before its rectangle is of use; the
            // click goes to the middle of that rectangle.
            tree->expandAll();
            tree->scrollToItem(it);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(it).center());
        };
        QPushButton* view = find<QPushButton>(s.tree()->widget(), "cmdView");
        s.tree()->widget()->grab().save(outDir() + "/storedsets.png");
        const QStringList faults = layoutcheck::faults(s.tree()->widget());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
        // A day is not a set. View does nothing then: the tree stays and the list is not even
        // loaded.
        clickItem("y2005_m02_d18");
        view->click();
        QVERIFY(s.tree()->isVisible());
        QVERIFY(!s.list()->isLoaded());

        clickItem("y2005_m02_d18_t14:30");
        QCOMPARE(view->toolTip(), ui::plainToolTipText("Click to start"));
        view->click();
        QTRY_VERIFY_WITH_TIMEOUT(s.list()->isVisible(), 5000);
        // The chosen set is handed to the list through the sales window, in the same two
        // properties an upload fills, and through the current folder.
        QCOMPARE(s.salesWidget()->property("strSalesDate").toString(), QString("02_18_2005"));
        QCOMPARE(s.salesWidget()->property("strSalesTime").toString(), QString("14_30"));
        QVERIFY(QString::fromStdString(plat::currentDirectory()).endsWith("02_18_2005\\14_30") ||
                QString::fromStdString(plat::currentDirectory()).endsWith("02_18_2005\\14_30\\"));
        // The boxes now follow the files found in the folder: 1 for TransX1.csv and DeptX2.csv, 0
        // for those without a file.
        QCOMPARE(s.box("chkX1Transaction")->value(), 1);
        QCOMPARE(s.box("chkX2Transaction")->value(), 0);
        QCOMPARE(s.box("chkX1Dept")->value(), 0);
        QCOMPARE(s.box("chkX2Dept")->value(), 1);
        for (const char* g : kGroups)
            for (const char* e : {"From", "To"})
                QVERIFY(s.text(QStringLiteral("txt%1%2").arg(QLatin1String(g), QLatin1String(e)))->text().isEmpty());
        // A stored set does not say which ranges were asked for, so each range cell that exists is
        // a placeholder. Cells that were not created are passed over.
        for (int e = 0; e < 12; ++e)
            if (auto* p = s.listLabel(QStringLiteral("lblRangeHyphen_%1").arg(e)))
                QCOMPARE(p->caption(), QString("-----"));
        QVERIFY(!s.listLabel("lblFromToX1_3") || !s.listLabel("lblFromToX1_3")->isVisible());
        // For a stored set the list leads back to the tree, and the set chosen before is still the
        // current item.
        s.listButton("CmdBack")->click();
        QTRY_VERIFY_WITH_TIMEOUT(s.tree()->isVisible(), 5000);
        QCOMPARE(tree->currentItem()->data(0, Qt::UserRole).toString(), QString("y2005_m02_d18_t14:30"));

        // By the keys alone: a day, the arrow down to its last time, Enter.
        clickItem("y2005_m02_d18");
        tree->setFocus();
        // From the day the arrow passes 09:00 and 10:08 and stops at 14:30. Return on a time then
        // does the same as the View button.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(tree->currentItem()->data(0, Qt::UserRole).toString(), QString("y2005_m02_d18_t14:30"));
        QCOMPARE(view->toolTip(), ui::plainToolTipText("Click to start"));
        QTest::keyClick(tree, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(s.list()->isVisible(), 5000);
        QCOMPARE(s.salesWidget()->property("strSalesTime").toString(), QString("14_30"));
        s.listButton("CmdBack")->click();
        QTRY_VERIFY_WITH_TIMEOUT(s.tree()->isVisible(), 5000);

        // The plain file named like a time folder: the warning, the tree goes.
        clickItem("y2005_m02_d18_t09:00");
        view->click();
        // The warning comes and the tree is unloaded before click() returns; the sales window
        // follows a little later, hence the wait.
        QCOMPARE(s.boxes().size(), size_t(1));
        QCOMPARE(s.boxes()[0].text, std::string("The report cannot be opened."));
        QCOMPARE(s.boxes()[0].style, 16);
        QVERIFY(!s.tree()->isLoaded());
        QTRY_VERIFY_WITH_TIMEOUT(s.sales()->isVisible(), 5000);
    }

    void storedSetWalkBackAndEmptyRoot()
    {
        Session s;
        // One good set this time. The test opens it properly first and then takes a file away, so
        // the failure happens two windows deep.
        s.storeGolden("DATA/Sales-Report/07_15_2003/09_05");
        QVERIFY(plat::setCurrentDirectory(kavora::globals().SalesReportDir));
        s.sales()->hide();
        s.tree()->show();
        QTRY_VERIFY_WITH_TIMEOUT(s.tree()->isVisible(), 5000);
        auto* tree = find<QTreeWidget>(s.tree()->widget(), "treFolder");
        tree->expandAll();
        QTreeWidgetItem* t = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == "y2003_m07_d15_t09:05")
                t = *it;
        QVERIFY(t);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(t).center());
        find<QPushButton>(s.tree()->widget(), "cmdView")->click();
        QTRY_VERIFY_WITH_TIMEOUT(s.list()->isVisible(), 5000);
        // The file goes after the list was laid out: its button still stands.
        fs::remove(s.fx.path("DATA/Sales-Report/07_15_2003/09_05/TransX2.csv"));
        // The file was removed directly on disk, so the cached lookup has to go too, or the file
        // might still seem to be there.
        plat::clearPathCache();
        s.listButton("cmdX2_0")->click();
        QCOMPARE(s.boxes().size(), size_t(1));
        QCOMPARE(s.boxes()[0].style, 16);
        // The failure closes grid, list and tree, one after the other, down to the sales window;
        // for an upload there was no tree in this chain.
        QTRY_VERIFY_WITH_TIMEOUT(!s.grid()->isLoaded() && !s.list()->isLoaded() && !s.tree()->isLoaded(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(s.sales()->isVisible(), 5000);
        QCOMPARE(s.boxes().size(), size_t(1));

        // An empty root: the tree stays hidden and View does nothing.
        kavora::appState().SalesViewAbort = false;
        // Removes the date folder, the only one in the report root, and leaves the root itself in
        // place.
        fs::remove_all(s.fx.path("DATA/Sales-Report/07_15_2003"));
        plat::clearPathCache();
        s.tree()->show();
        QTRY_VERIFY_WITH_TIMEOUT(s.tree()->isVisible(), 5000);
        QVERIFY(find<QTreeWidget>(s.tree()->widget(), "treFolder")->isHidden());
        find<QPushButton>(s.tree()->widget(), "cmdView")->click();
        // Without a tree there is no chosen set, and View leaves the window as it is. Help works
        // all the same.
        QVERIFY(s.tree()->isVisible());
        find<QPushButton>(s.tree()->widget(), "cmdHelp")->click();
        QCOMPARE(s.fx.docs->paths().back(), std::string("C:\\KAVTEST\\salestop.htm"));
    }

    void choiceMachine()
    {
        Session s;
        sales::ChoiceMachineWindow* c = sales::choiceMachine();
        c->show();
        QTRY_VERIFY_WITH_TIMEOUT(c->isVisible(), 5000);
        c->widget()->grab().save(outDir() + "/choicemachine.png");
        QCOMPARE(c->widget()->windowTitle(), QString("Register model"));
        // A model has to be chosen, so the ways out without a choice are shut: no close button,
        // Esc is ignored and close() does not unload the window.
        QVERIFY(!(c->widget()->windowFlags() & Qt::WindowCloseButtonHint));
        QTest::keyClick(c->widget(), Qt::Key_Escape);
        QVERIFY(c->isVisible());
        c->widget()->close();
        QVERIFY(c->isLoaded());
        QTest::keyClick(find<QPushButton>(c->widget(), "cmd880"), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!c->isLoaded(), 5000);
        // Read after the window has been unloaded: the choice is kept in the window object, not in
        // its widget, so callers can look at it afterwards.
        QVERIFY(c->bChoice880);

        c->show();
        QTRY_VERIFY_WITH_TIMEOUT(c->isVisible(), 5000);
        find<QPushButton>(c->widget(), "cmd890")->click();
        QVERIFY(!c->isLoaded());
        QVERIFY(!c->bChoice880);
        // Opening the window again sets the choice back to the 880, although the 890 was chosen
        // last time.
        c->show();
        QTRY_VERIFY_WITH_TIMEOUT(c->bChoice880, 5000);

        // Without [ChoiceMachine] the built-in captions stay.
        c->unload(ui::FormHost::FromCode);
        // The text file is replaced while the window is unloaded, so that the captions are read
        // anew from it at the next show().
        s.fx.write("Mes_Text.ini", "[Window Title]\r\nTitle=kavora\r\n");
        c->show();
        QTRY_VERIFY_WITH_TIMEOUT(c->isVisible(), 5000);
        QCOMPARE(c->widget()->windowTitle(), QString("-Choice type of machine-"));
        QCOMPARE(find<QPushButton>(c->widget(), "cmd880")->text(), QString("-880-"));
        QCOMPARE(find<QPushButton>(c->widget(), "cmd890")->text(), QString("-890-"));
        QCOMPARE(find<ui::VbLabel>(c->widget(), "Label1")->caption(), QString("-Click buttons type of machine-"));
    }
    void gridPrintoutOnTheRecorder()
    {
        Session s;
        RecordingPrinters printers;
        s.afterUpload();
        s.showList();
        s.view("cmdX2", 3);
        QWidget* w = s.grid()->widget();
        // The printer takes the title in the code page, one byte a character.
        const std::string title = ui::toCp1252(find<ui::VbLabel>(w, "lblTitle")->caption());
        find<QPushButton>(w, "cmdPrint")->click();
        QCOMPARE(printers.rec.documentsEnded(), 1);
        // The same value is expected after a finished, a cancelled and a failed printout, so the
        // mode is put back on each way out.
        QCOMPARE(kavora::appState().transfer.ProcMode, std::int32_t(50));
        QVERIFY(s.boxes().empty());

        const auto texts = printers.ops("text");
        // Gives the position of the first printed text that matches exactly. When there is none
        // the result is (-1, -1), which no expected position equals.
        auto textAt = [&](const std::string& t) -> std::pair<double, double> {
            for (const auto& e : texts)
                if (e.text == t)
                    return {e.x, e.y};
            return {-1, -1};
        };
        const std::string boxed = "  " + title + "  ";
        QCOMPARE(textAt(boxed), std::make_pair(480.0, 0.0));
        const auto rects = printers.ops("rect");
        QCOMPARE(rects.size(), size_t(1));
        // The rectangle is recorded from its right edge to its left: x is the far end, x2 the
        // start of the text.
        QCOMPARE(rects[0].x, 480.0 + 120.0 * double(boxed.size()));
        QCOMPARE(rects[0].y, 0.0);
        QCOMPARE(rects[0].x2, 480.0);
        QCOMPARE(rects[0].y2, 240.0);
        QCOMPARE(rects[0].pen, 3);
        // The header lines: one print zone in, one empty line below the title box.
        const auto dateText = std::find_if(texts.begin(), texts.end(), [](const auto& e) { return e.y == 480; });
        QVERIFY(dateText != texts.end());
        // A print zone is 14 characters wide, as in Visual Basic's Print statement: 14 x 120 =
        // 1680.
        QCOMPARE(dateText->x, 1680.0);

        // Rules across the table from edge 960 to 6360; the column edges
        // 960, 1530, 3795, 4935, 6360 from the read-back widths.
        std::vector<std::pair<double, int>> rules;
        // A set, because the same column edge can be recorded more than once while the rows are
        // drawn. What counts is which edges appear.
        std::set<double> edges;
        for (const auto& e : printers.ops("line")) {
            // A line of constant height is a rule across the table; the others are column edges.
            // Outer lines are drawn with pen 3, inner ones with pen 1.
            if (e.y == e.y2) {
                QCOMPARE(e.x, 960.0);
                QCOMPARE(e.x2, 6360.0);
                rules.push_back({e.y, e.pen});
            } else {
                edges.insert(e.x);
                const bool outer = e.x == 960 || e.x == 6360;
                QCOMPARE(e.pen, outer ? 3 : 1);
            }
        }
        // Five rules enclose four rows of 240 twips: the headings from 960 and the three
        // departments from 1200 to 1920.
        QCOMPARE(rules, (std::vector<std::pair<double, int>>{{960, 3}, {1200, 1}, {1440, 1}, {1680, 1}, {1920, 3}}));
        QCOMPARE(edges, (std::set<double>{960, 1530, 3795, 4935, 6360}));
        // Row 1: the first column left with a leading space, the others
        // right-aligned with a trailing one.
        QCOMPARE(textAt(" 5"), std::make_pair(960.0, 1200.0));
        // Right-aligned cells end at their column's right edge. "MEAT " takes 600 twips, so 3795 -
        // 600 = 3195; "20 " starts at 4935 - 360 = 4575 and "543.21 " at 6360 - 840 = 5520.
        QCOMPARE(textAt("MEAT "), std::make_pair(3195.0, 1200.0));
        QCOMPARE(textAt("20 "), std::make_pair(4575.0, 1200.0));
        QCOMPARE(textAt("543.21 "), std::make_pair(5520.0, 1200.0));
        // Buttons back as they were.
        QVERIFY(find<QPushButton>(w, "CmdBack")->isEnabled());
        QVERIFY(find<QPushButton>(w, "cmdShowGraph1")->isEnabled());
    }
    void gridPrintoutToPdfBreaksPages()
    {
        Session s;
        const std::string pdfDir = s.fx.env->path() + "/prints";
        s.fx.env->setSetting("Printer", "Device", "PDF");
        s.fx.env->setSetting("Printer", "PdfFolder", pdfDir);
        ui::print::QtPrinterService service;
        service.setSystemPrinters(std::make_unique<std::vector<std::string>>());
        ui::print::setPrinterService(&service);
        kavora::services().printerSetupUi = [](QWidget*, const std::string&, const std::vector<std::string>&,
                                               const kavora::PrinterChoice& seed) { return std::optional(seed); };
        s.afterUpload();
        std::string csv;
        // Eighty rows are more than one page holds. Each has a name of its own, so the last one,
        // D80, can be looked for on the second page.
        for (int k = 1; k <= 80; ++k)
            csv += std::to_string(k) + ",D" + std::to_string(k) + "," + std::to_string(k) + "," +
                   std::to_string(k * 100) + "\r\n";
        s.fx.write(std::string(kSet) + "/DeptX2.csv", csv);
        s.showList();
        s.view("cmdX2", 3);
        // Each printout names its file in a box.
        s.fx.boxes->answer(ui::vbOK).answer(ui::vbOK);
        find<QPushButton>(s.grid()->widget(), "cmdPrint")->click();
        // The chart page too, to be looked at.
        find<QPushButton>(s.grid()->widget(), "cmdShowGraph1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(s.charts()->isVisible() && s.charts()->widget()->isEnabled(), 5000);
        find<QPushButton>(s.charts()->widget(), "cmdPrint")->click();
        kavora::services().printerSetupUi = nullptr;
        ui::print::setPrinterService(nullptr);

        // Sorted by name, which with numbered files is the order of printing: first the grid, then
        // the chart page.
        const QStringList pdfs = QDir(QString::fromStdString(pdfDir)).entryList({"*.pdf"}, QDir::Files, QDir::Name);
        QCOMPARE(pdfs.size(), 2);
        QCOMPARE(s.boxes().size(), size_t(2));
        QCOMPARE(s.fx.boxes->pending(), size_t(0));
        QVERIFY(s.fx.boxes->errors().empty());
        for (int i = 0; i < 2; ++i)
            QCOMPARE(s.boxes()[i].text, "The printout was saved as\n" + pdfDir + "/" + pdfs[i].toStdString());
        // QFile::copy() does not overwrite, so copies from an earlier run are removed first.
        QFile::remove(outDir() + "/grid-printout.pdf");
        QFile::remove(outDir() + "/chart-printout.pdf");
        QFile::copy(QString::fromStdString(pdfDir) + "/" + pdfs[0], outDir() + "/grid-printout.pdf");
        QFile::copy(QString::fromStdString(pdfDir) + "/" + pdfs[1], outDir() + "/chart-printout.pdf");
        const auto chartWords = kvtest::pdfWords(pdfDir + "/" + pdfs[1].toStdString());
        // The chart page says which set it shows: the month of its date is among the printed
        // words.
        QVERIFY(std::any_of(chartWords.begin(), chartWords.end(), [](const auto& wd) { return wd.word == "Jul."; }));
        const auto words = kvtest::pdfWords(pdfDir + "/" + pdfs[0].toStdString());
        int pages = 0;
        for (const auto& wd : words)
            pages = std::max(pages, wd.page);
        QCOMPARE(pages, 2);
        // Each page starts with the title and the header row.
        for (int page = 1; page <= 2; ++page) {
            bool title = false, amount = false;
            for (const auto& wd : words) {
                // Keeps to the words in the top 100 points of the page, where title and heading
                // row stand; a match further down would prove nothing.
                if (wd.page != page || wd.yMin > 100)
                    continue;
                // "Dept" comes from the title and "Amount" from the heading row, so both have to
                // be repeated on the second page.
                title = title || wd.word == "Dept";
                amount = amount || wd.word == "Amount";
            }
            QVERIFY2(title && amount, qPrintable(QString::number(page)));
        }
        bool last = false;
        for (const auto& wd : words)
            last = last || (wd.page == 2 && wd.word == "D80");
        QVERIFY(last);
    }

    // Each X1 grid through the PDF printer, portrait and landscape: every
    // word inside the printable width and none on another, every cell's
    // words printed; the grids that fit keep their column edges, unscaled.
    // Each printout names its file, which exists, in an information box.
    void gridPrintoutsFitThePage()
    {
        Session s;
        const std::string pdfDir = s.fx.env->path() + "/prints";
        s.fx.env->setSetting("Printer", "Device", "PDF");
        s.fx.env->setSetting("Printer", "PdfFolder", pdfDir);
        ui::print::QtPrinterService service;
        service.setSystemPrinters(std::make_unique<std::vector<std::string>>());
        ui::print::setPrinterService(&service);
        // The hook below reads this variable at the moment of printing. Setting it before Print is
        // therefore enough to turn the page.
        bool landscape = false;
        kavora::services().printerSetupUi = [&landscape](QWidget*, const std::string&, const std::vector<std::string>&,
                                                         const kavora::PrinterChoice& seed) {
            kavora::PrinterChoice c = seed;
            c.landscape = landscape;
            return std::optional(c);
        };
        s.afterUpload();
        s.showList();
        // The PDF printer's own widths in the printout's font.
        ui::print::QtPrinterDevice metrics(ui::print::kPdfPrinter);
        // The table starts eight spaces in, and a cell's text keeps one space from its column
        // edge. Both are measured in twips with the printer's font.
        const double indent = metrics.textWidth("        "), space = metrics.textWidth(" ");
        struct Case {
            int index;
            const char* name;
            bool fitsPortrait;  // every grid fits a landscape page
        };
        const Case cases[] = {{1, "Clerk", false}, {3, "Dept", true}, {4, "PLU", true}, {2, "Hourly", true}};
        // Counts the printouts of the whole test. It gives the number in the file name and also
        // the number of boxes so far, since the boxes are not cleared here.
        std::size_t printed = 0;
        for (const Case& c : cases)
            for (bool land : {false, true}) {
                landscape = land;
                const QString what =
                    QStringLiteral("%1 %2").arg(QLatin1String(c.name), land ? "landscape" : "portrait");
                s.view("cmdX1", c.index);
                ui::FlexGrid* g = s.flex();
                std::vector<std::string> cellWords;
                // Grows by each column's width until it is the right edge of the unscaled table,
                // in twips from the left margin.
                double tableRight = indent;
                for (int col = 0; col < g->cols(); ++col) {
                    tableRight += g->colWidth(col);
                    for (int r = 0; r < g->rows(); ++r)
                        for (const QString& wd : g->textMatrix(r, col).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                            cellWords.push_back(wd.toStdString());
                }
                const std::string first = g->textMatrix(1, 0).toStdString();
                const std::string last = g->textMatrix(1, g->cols() - 1).toStdString();
                s.fx.boxes->answer(ui::vbOK);
                find<QPushButton>(s.grid()->widget(), "cmdPrint")->click();
                ++printed;
                char file[32];
                std::snprintf(file, sizeof file, "/print-%04zu.pdf", printed);
                const std::string path = pdfDir + file;
                QVERIFY2(QFileInfo::exists(QString::fromStdString(path)), qPrintable(what));
                QCOMPARE(s.boxes().size(), printed);
                QCOMPARE(s.boxes().back().text, "The printout was saved as\n" + path);
                QCOMPARE(s.boxes().back().style, ui::vbInformation | ui::vbOKOnly);
                QVERIFY(s.fx.boxes->errors().empty());

                const auto words = kvtest::pdfWords(path);
                QVERIFY2(!words.empty(), qPrintable(what));
                // A letter page is 612 points wide and 792 when turned. Taking off the 18 points
                // of margin gives the right limit, 594 or 774.
                const double pageRight = (land ? 792 : 612) - 18;  // 0.25 inch margins
                std::multiset<std::string> seen;
                for (std::size_t i = 0; i < words.size(); ++i) {
                    const auto& a = words[i];
                    seen.insert(a.word);
                    QVERIFY2(a.xMax <= pageRight + 0.5, qPrintable(what + " " + QString::fromStdString(a.word)));
                    for (std::size_t j = i + 1; j < words.size(); ++j) {
                        const auto& b = words[j];
                        // Two words overlap when they do so in both directions on the same page.
                        // Half a point sideways and one point in height are allowed for rounding
                        // and for boxes that touch.
                        const bool overlap = a.page == b.page && a.xMin < b.xMax - 0.5 && b.xMin < a.xMax - 0.5 &&
                                             a.yMin < b.yMax - 1 && b.yMin < a.yMax - 1;
                        QVERIFY2(!overlap, qPrintable(what + " " + QString::fromStdString(a.word + " on " + b.word)));
                    }
                }
                for (const std::string& wd : cellWords)
                    QVERIFY2(seen.count(wd) > 0, qPrintable(what + " misses " + QString::fromStdString(wd)));
                // The first row's first and last cells: at the column edges
                // the grid gives, unscaled, or with the table's right edge
                // brought to the printable width.
                auto find1 = [&](const std::string& wd) {
                    for (const auto& w : words)
                        if (w.word == wd)
                            return w;
                    return kvtest::PdfWord{};
                };
                // A cell with spaces is split into several words in the PDF, so the first word of
                // the first cell is looked for; without a space the whole text is used.
                const auto firstWord = find1(first.substr(0, first.find(' ')));
                const auto lastWord = find1(last);
                if (c.fitsPortrait || land) {
                    // Twips to points is a division by 20. The 360 is the quarter-inch margin; the
                    // indent and the leading space of the first column follow. The next line does
                    // the same from the right edge, less the trailing space.
                    QVERIFY2(std::abs(firstWord.xMin - (360 + indent + space) / 20) < 0.5, qPrintable(what));
                    QVERIFY2(std::abs(lastWord.xMax - (360 + tableRight - space) / 20) < 0.5, qPrintable(what));
                } else {
                    // The printable width in twips divided by the table's width: on a portrait
                    // page (594 - 18) x 20 = 11520, so a table 14400 wide would be reduced to 0.8.
                    // The trailing space shrinks with it.
                    const double zoom = (pageRight - 18) * 20 / tableRight;
                    QVERIFY2(zoom < 1, qPrintable(what));
                    QVERIFY2(std::abs(lastWord.xMax - (pageRight - space * zoom / 20)) < 0.5, qPrintable(what));
                }
                if (c.index == 1 && !land) {
                    // Headings of two words in the widest table, reduced to fit: each of their
                    // words has to be printed whole.
                    for (const char* wd : {"No", "commission", "Net", "sales"})
                        QVERIFY2(seen.count(wd) > 0, wd);
                    QFile::remove(outDir() + "/clerk-portrait.pdf");
                    QFile::copy(QString::fromStdString(path), outDir() + "/clerk-portrait.pdf");
                }
                find<QPushButton>(s.grid()->widget(), "CmdBack")->click();
                QTRY_VERIFY_WITH_TIMEOUT(s.list()->isVisible(), 5000);
            }
        QCOMPARE(s.fx.boxes->pending(), size_t(0));
        kavora::services().printerSetupUi = nullptr;
        ui::print::setPrinterService(nullptr);
    }

    void printOutcomes()
    {
        Session s;
        RecordingPrinters printers;
        s.fx.write("Mes_Text.ini", "[Window Title]\r\nTitle=kavora\r\n");
        s.afterUpload();
        s.showList();
        s.view("cmdX2", 3);
        QWidget* w = s.grid()->widget();
        // Cancelled: no page, no box, the wait box gone, ProcMode 50.
        kavora::services().printerSetupUi = [](QWidget*, const std::string&, const std::vector<std::string>&,
                                               const kavora::PrinterChoice&) {
            // An empty optional is the dialog's Cancel. This hook stays in place and also serves
            // the chart window's Print at the end of the test.
            return std::optional<kavora::PrinterChoice>();
        };
        find<QPushButton>(w, "cmdPrint")->click();
        QVERIFY(printers.rec.log().empty());
        QVERIFY(s.boxes().empty());
        // The box that asks the user to wait may not have been created at all, or has to be closed
        // again.
        QVERIFY(!kavora::forms().DilgForm || !kavora::forms().DilgForm->isLoaded());
        QCOMPARE(kavora::appState().transfer.ProcMode, std::int32_t(50));
        QVERIFY(find<QPushButton>(w, "CmdBack")->isEnabled());
        QVERIFY(find<QPushButton>(w, "cmdShowGraph1")->isEnabled());

        // Failed (no usable printer: 4104): the [Print Dialog] box, NULL
        // without its keys, exclamation; no page.
        const std::string blocker = s.fx.env->path() + "/blocker";
        // A plain file stands where the PDF folder's parent should be. The folder beneath it
        // cannot be created, so the PDF printer has nowhere to write.
        s.fx.write("../blocker", "x");
        s.fx.env->setSetting("Printer", "Device", "PDF");
        s.fx.env->setSetting("Printer", "PdfFolder", blocker + "/prints");
        ui::print::QtPrinterService pdf;
        pdf.setSystemPrinters(std::make_unique<std::vector<std::string>>());
        ui::print::setPrinterService(&pdf);
        QCOMPARE(kavora::PrinterSetupDialog(nullptr, 64), 4104);
        find<QPushButton>(w, "cmdPrint")->click();
        QCOMPARE(s.boxes().size(), size_t(1));
        QCOMPARE(s.boxes()[0].text, std::string("NULL"));
        QCOMPARE(s.boxes()[0].caption, std::string("NULL"));
        // 48 is the exclamation icon. Text and caption are "NULL" since this test's Mes_Text.ini
        // has no section for them.
        QCOMPARE(s.boxes()[0].style, 48);
        QCOMPARE(kavora::appState().transfer.ProcMode, std::int32_t(50));
        QVERIFY(printers.rec.log().empty());

        // The chart window's Print: cancelled likewise.
        ui::print::setPrinterService(&printers);
        find<QPushButton>(w, "cmdShowGraph1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(s.charts()->isVisible() && s.charts()->widget()->isEnabled(), 5000);
        find<QPushButton>(s.charts()->widget(), "cmdPrint")->click();
        QVERIFY(printers.rec.log().empty());
        // Still the one box from the failed grid printout: cancelling adds none.
        QCOMPARE(s.boxes().size(), size_t(1));
        QCOMPARE(kavora::appState().transfer.ProcMode, std::int32_t(50));
    }

    void chartPrintoutPlacement()
    {
        Session s;
        RecordingPrinters printers;
        s.afterUpload();
        s.showList();
        s.view("cmdX2", 3);
        find<QPushButton>(s.grid()->widget(), "cmdShowGraph1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(s.charts()->isVisible() && s.charts()->widget()->isEnabled(), 5000);
        QWidget* cw = s.charts()->widget();
        QChartView* a = find<QChartView>(cw, "chSales_0");
        QChartView* b = find<QChartView>(cw, "chSales2_0");
        QVERIFY(a && b);
        // Printing the charts must not go through the clipboard; this text has to be there
        // unchanged at the end.
        QGuiApplication::clipboard()->setText(QStringLiteral("keep"));

        struct Case {
            // The sizes given to the two charts on screen, followed by what is expected on paper:
            // width and height of both pictures and the left edge of the first.
            double w1, h1, w2, h2;
            double pw1, ph1, left1, pw2, ph2;
        };
        // Each picture may take the page width of 11520 and half a page, 7560, in height, and is
        // reduced in proportion. 6000 by 9000 is scaled by 0.84 to 5040 by 7560. The left edge
        // comes from the unscaled width: (11520 - 6000) / 2 = 2760, and 0 for a chart wider than
        // the page.
        const Case cases[] = {
            {6000, 3000, 6000, 3000, 6000, 3000, 2760, 6000, 3000},
            {6000, 9000, 6000, 9000, 5040, 7560, 2760, 5040, 7560},
            {12000, 3000, 12000, 3000, 11520, 2880, 0, 11520, 2880},
            {12000, 9000, 12000, 9000, 10080, 7560, 0, 10080, 7560},
            // Case 3 with two heights: both scaled to half the page.
            {6000, 9000, 6000, 8000, 5040, 7560, 2760, 6000 * 7560.0 / 8000, 7560},
        };
        for (const Case& c : cases) {
            printers.rec.clear();
            // The sizes are set directly on the views, past the window's own layout, so nothing
            // may resize the window between here and Print.
            ui::twips::setTwipsRect(a, 0, 0, c.w1, c.h1);
            ui::twips::setTwipsRect(b, 0, 0, c.w2, c.h2);
            find<QPushButton>(cw, "cmdPrint")->click();
            const auto pics = printers.ops("picture");
            QCOMPARE(pics.size(), size_t(2));
            const double y1 = 480;  // under the two header lines
            QCOMPARE(pics[0].x, c.left1);
            QCOMPARE(pics[0].y, y1);
            QCOMPARE(pics[0].x2 - pics[0].x, c.pw1);
            QCOMPARE(pics[0].y2 - pics[0].y, c.ph1);
            // The second picture starts half a page below the first, at 480 + 7560 = 8040, however
            // high the first one is.
            QCOMPARE(pics[1].y, y1 + 7560);
            QCOMPARE(pics[1].x2 - pics[1].x, c.pw2);
            QCOMPARE(pics[1].y2 - pics[1].y, c.ph2);
            QCOMPARE(printers.rec.documentsEnded() > 0, true);
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("keep"));
        QCOMPARE(kavora::appState().transfer.ProcMode, std::int32_t(50));
    }
};

// Supplies main() with a QApplication, which the widgets need. The class with its Q_OBJECT is
// defined in this source file, so the generated moc code has to be included after it.
QTEST_MAIN(SalesViewsTest)
#include "views_test.moc"
