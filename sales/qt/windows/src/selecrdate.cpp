// The report sets stored on the PC as a tree year - month - day - time;
// View makes the chosen set current and opens its result list.
#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <QTreeWidget>
#include <map>

#include "common.h"
#include "form/dialogkeys.h"
#include "kavora/app.h"
#include "kavora/kavoraini.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "sales/sales_views.h"
#include "kavora/startup.h"
#include "kv/vb.h"
#include "msgbox/msgbox.h"
#include "plaintext/plaintext.h"
#include "placement/placement.h"
#include "plat/folderset.h"
#include "plat/path.h"
#include "plat/wildcard.h"
#include "sales/report.h"
#include "sales/views.h"
#include "twips/twips.h"

namespace sales {

using namespace kavora;

// Made in createWidget and dropped in onUnload. The widgets belong to the window, so the raw
// pointers here own nothing.
struct SalesSelEcrDateWindow::Impl {
    QWidget* w = nullptr;
    QTreeWidget* treFolder = nullptr;
    QPushButton *cmdView = nullptr, *CmdBack = nullptr, *cmdHelp = nullptr;
    ui::VbLabel *lblTitle = nullptr, *lblDateSelinPC = nullptr, *lblViewSales = nullptr;
    // Kept up to date by treeClick. View acts only while it is true, as just the time nodes stand
    // for a stored set.
    bool TimeNodeSelected = false;

    // The key is stored in the item's user data; with no current item the result is empty.
    QString selectedKey() const
    {
        QTreeWidgetItem* it = treFolder->currentItem();
        return it ? it->data(0, Qt::UserRole).toString() : QString();
    }
};

namespace {

// setCtrlofSaleForm: the sales window's report boxes from the CSV files in
// the current folder; the range boxes are emptied.
void setCtrlofSaleForm()
{
    const int n = GetSalesFileNum();
    for (int i = 0; i < n; ++i) {
        const std::string kind = GetSalesFileName(i);
        const std::string base = GetSaveFileName(kind, 1);
        // Gives 1 if at least one file matches the report name for that period. A search that
        // fails counts as no file.
        auto has = [&](const char* period) {
            auto found = plat::findFiles(sales::reportFileName(base, period));
            return found && !found->empty() ? 1 : 0;
        };
        const int x1 = has("X1"), x2 = has("X2");
        if (kind == "XTrans") {
            setBoxValue("chkX1Transaction", x1);
            setBoxValue("chkX2Transaction", x2);
        } else if (kind == "XClerk") {
            setBoxValue("chkX1Clerk", x1);
            setBoxValue("chkX2Clerk", x2);
        } else if (kind == "XHourly") {
            // Hourly reports have an X1 box only, and the daily net report further down an X2 box
            // only, so the other result is not used.
            setBoxValue("chkX1Hourly", x1);
        } else if (kind == "XDept" || kind == "XPlu") {
            const std::string k = kind == "XDept" ? "Dept" : "PLU";
            // Covers four boxes per kind, for example txtX1DeptFrom, txtX1DeptTo, txtX2DeptFrom
            // and txtX2DeptTo.
            for (const char* p : {"X1", "X2"})
                for (const char* e : {"From", "To"})
                    setTextOf(std::string("txt") + p + k + e, "");
            setBoxValue("chkX1" + k, x1);
            setBoxValue("chkX2" + k, x2);
        } else if (kind == "XDailyN") {
            setBoxValue("chkX2DailyNet", x2);
        } else {
            ui::msgBox("setCtrlofSaleForm is NG", ui::vbOKOnly, "Environ Check");
        }
    }
}

}  // namespace

SalesSelEcrDateWindow::SalesSelEcrDateWindow() : FormHost(QStringLiteral("SalesSelEcrDate")) {}
// Defined here, where Impl is complete, because destroying the pointer to it needs the full type.
SalesSelEcrDateWindow::~SalesSelEcrDateWindow() = default;

QWidget* SalesSelEcrDateWindow::createWidget()
{
    d_ = std::make_unique<Impl>();
    Impl& d = *d_;
    QWidget* w = newWindow("SalesSelEcrDate", "SalesSelEcrDate", 9570, 7170);
    d.w = w;
    d.lblTitle = label(w, "lblTitle", "", 240, 120, 4575, 495);
    QFont heavy = d.lblTitle->font();
    heavy.setBold(true);
    heavy.setPointSize(14);
    d.lblTitle->setFont(heavy);
    d.lblDateSelinPC = label(w, "lblDateSelinPC", "", 360, 1080, 6735, 495);
    d.treFolder = new QTreeWidget(w);
    d.treFolder->setObjectName(QStringLiteral("treFolder"));
    d.treFolder->setHeaderHidden(true);
    place(d.treFolder, 840, 1680, 4215, 4935);
    d.lblViewSales = label(w, "lblViewSales", "", 5280, 2280, 3735, 2775);
    d.cmdView = button(w, "cmdView", "View", 8400, 5280, 735, 375);
    d.CmdBack = button(w, "CmdBack", "Back", 8400, 5902, 705, 330);
    d.cmdHelp = helpButton(w, "cmdHelp", 8400, 6480, 705, 330);

    auto treeClick = [this](QTreeWidgetItem* it) {
        // A handler can still be called after onUnload has dropped the record.
        if (!d_)
            return;
        Impl& d = *d_;
        // Making the item current fires currentItemChanged, which comes back here once. The second
        // call finds the item already current, so no further signal follows.
        if (it)
            d.treFolder->setCurrentItem(it);
        // Keys of time nodes contain _t; the root key rt, for instance, does not, so View stays
        // without effect there.
        d.TimeNodeSelected = d.selectedKey().contains(QLatin1String("_t"));
        ui::setPlainToolTip(d.cmdView, GetToolTipText(d.TimeNodeSelected ? "click" : "choise-date"));
    };
    QObject::connect(d.treFolder, &QTreeWidget::itemClicked, this,
                     [treeClick](QTreeWidgetItem* it, int) { treeClick(it); });
    // A set chosen by the keys is chosen as by a click, so Enter (View) opens it.
    QObject::connect(d.treFolder, &QTreeWidget::currentItemChanged, this,
                     [treeClick](QTreeWidgetItem* it, QTreeWidgetItem*) { treeClick(it); });
    QObject::connect(d.cmdView, &QPushButton::clicked, this, [this] {
        if (!d_)
            return;
        Impl& d = *d_;
        const std::string key = ui::toCp1252(d.selectedKey());
        std::string date, time;
        // A click on View with a year, month or day selected is ignored, as is a key that does not
        // split into date and time.
        if (!d.TimeNodeSelected || !sales::setOfKey(key, date, time))
            return;
        d.w->hide();
        SetScreenBusy();
        setSalesDate(date);
        setSalesTime(time);
        // A set an interrupted save moved aside is put back before it is entered.
        const std::string set = globals().SalesReportDir + date + "\\" + time + "\\";
        (void)plat::FolderSetWriter::recover(set);
        // The recovery result is not looked at; whether the folder can be entered decides. It must
        // be the current folder before setCtrlofSaleForm searches it for report files.
        bool ok = static_cast<bool>(plat::setCurrentDirectory(set));
        if (ok) {
            setCtrlofSaleForm();
            if (resultULSales())
                resultULSales()->show();
            else
                ok = false;
        }
        // Reached when the folder cannot be entered or there is no result window. The pointer is
        // restored before the warning waits for the user.
        if (!ok) {
            appState().SalesViewAbort = true;
            RestoreScreenPointer();
            warningBox();
            // Has to come last: onUnload drops the record that d refers to, and then brings the
            // sales window back.
            unload();
        }
    });
    QObject::connect(d.CmdBack, &QPushButton::clicked, this, [this] { unload(); });
    ui::form::setDialogKeys(w, d.cmdView, d.CmdBack);
    QObject::connect(d.cmdHelp, &QPushButton::clicked, this, [] { openHelp(); });
    return w;
}

void SalesSelEcrDateWindow::onLoad()
{
    Impl& d = *d_;
    // This window is kept loaded while the tree is built and is unloaded again at the end of the
    // load.
    if (forms().DilgForm)
        forms().DilgForm->ensureLoaded();
    ui::setCaption(d.w, WindowTitleText());
    buttonCaption(d.CmdBack, "Prev");
    buttonCaption(d.cmdView, "View");
    captionFromMes(d.lblTitle, "Load/Save", "SalesTitle");
    captionFromMes(d.lblDateSelinPC, "Sales", "lblDateSelinPC");
    captionFromMes(d.lblViewSales, "Sales", "lblViewSales");
    ui::setPlainToolTip(d.cmdView, GetToolTipText("choise-date"));

    // MakeDateTree
    d.treFolder->hide();
    d.treFolder->clear();
    d.TimeNodeSelected = false;
    QStyle* st = d.w->style();
    QIcon folder;
    folder.addPixmap(st->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16), QIcon::Normal);
    folder.addPixmap(st->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
    const QIcon file = st->standardIcon(QStyle::SP_FileIcon);
    std::string root;
    if (!mesText("Sales", "TreeRoot", root))
        root = ".Select Year-Month-Day.";
    // The callbacks supply the file search, month names and event handling between steps. A folder
    // search that fails is treated as finding nothing.
    const auto nodes = sales::MakeDateTree(
        [](const std::string& pattern) {
            auto names = plat::findFiles(pattern, true);
            return names ? *names : std::vector<std::string>{};
        },
        root, [](int m) { return vb::monthAbbrev(m); }, [] { QApplication::processEvents(); }, sales::recoverStoredDay);
    // Maps each key to its item so that children find their parent. Nodes must arrive parent
    // first, as items.at throws for a key not yet entered.
    std::map<std::string, QTreeWidgetItem*> items;
    for (const sales::DateNode& n : nodes) {
        QTreeWidgetItem* it =
            n.parent.empty() ? new QTreeWidgetItem(d.treFolder) : new QTreeWidgetItem(items.at(n.parent));
        it->setText(0, ui::fromCp1252(n.text));
        it->setData(0, Qt::UserRole, ui::fromCp1252(n.key));
        // Level 4 is the time of day, the leaf that stands for one set; the levels above it get
        // folder icons.
        it->setIcon(0, n.level == 4 ? file : folder);
        items[n.key] = it;
        if (n.level == 1)
            d.treFolder->show();
    }
    // The root must be among the nodes even when nothing is stored. Selecting it also runs
    // treeClick, which leaves TimeNodeSelected false.
    d.treFolder->setCurrentItem(items.at("rt"));
    // Opens the root alone, so the years are listed with their months closed.
    d.treFolder->expandToDepth(0);
    if (forms().DilgForm)
        forms().DilgForm->unload();
    ui::CenterForm(*d.w);
}

void SalesSelEcrDateWindow::onActivate()
{
    RestoreScreenPointer();
    // The flag says that a set could not be viewed, so the tree closes instead of coming back;
    // comOKClick clears it before the tree is opened again.
    if (appState().SalesViewAbort)
        unload();
}

void SalesSelEcrDateWindow::onUnload()
{
    // Dropped first, so handlers that still fire find no record and return.
    d_.reset();
    // The busy pointer stays up until the sales window is activated, which restores it.
    SetScreenBusy();
    showSalesForm();
}

}  // namespace sales
