/*
 * Runs the main sales window, where the user ticks the X1 and X2 reports, limits department and
 * PLU ranges, and starts an upload from the ECR or opens sets stored on the PC. The start buttons
 * set PendingAction and go through comOKClick, which picks the first status exchange, the upload
 * or the tree of stored sets. Controls reach the rest of the program as a SalesChoice, read by
 * readChoice and written by applyChoice. Loading fills captions, then saved settings, then the
 * transfer file list. Other windows take over while this one is merely hidden, since unloading it
 * saves the settings and ends the application.
 */
#include "sales/salesform.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>

#include "cursor/cursor.h"
#include "docopen/docopen.h"
#include "form/form.h"
#include "kavora/app.h"
#include "kavora/filelist.h"
#include "kavora/kavoraini.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"
#include "msgbox/msgbox.h"
#include "placement/placement.h"
#include "plaintext/plaintext.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "sales/convert.h"
#include "twips/twips.h"
#include "vbcheckbox/vbcheckbox.h"
#include "vboptionbutton/vboptionbutton.h"
#include "vbtextbox/vbtextbox.h"

namespace sales {

using namespace kavora;

namespace {

// Put in Tag when an upload is started by its button and again when the result list takes over;
// loading the window and opening sets from the PC clear Tag.
constexpr const char* kStayHere = "I am stay here";

using ui::form::placed;

// The decoration beside the help button: a small bar chart.
QPixmap chartPicture(int side)
{
    QPixmap p(side, side);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(Qt::NoPen);
    const QColor colours[3] = {QColor(0, 0, 160), QColor(0, 128, 0), QColor(192, 0, 0)};
    const int heights[3] = {side / 2, side * 3 / 4, side / 3};
    // For a side of 32 the bars are 6 wide at 4, 12 and 20, with heights 16, 24 and 10. They stop
    // one row above the base line, which is drawn on row 31.
    const int bar = side / 4;
    for (int i = 0; i < 3; ++i) {
        g.setBrush(colours[i]);
        g.drawRect(bar / 2 + i * bar, side - heights[i] - 1, bar - 2, heights[i]);
    }
    g.setPen(Qt::black);
    g.drawLine(0, side - 1, side - 1, side - 1);
    return p;
}

}  // namespace

// One range group: its check box, the two options and the range boxes.
struct SalesForm::Group {
    std::string key;  // "X1Dept", "X2Dept", "X1PLU", "X2PLU"
    ui::VbCheckBox* box = nullptr;
    QGroupBox* frame = nullptr;
    ui::VbOptionButton* all = nullptr;
    ui::VbOptionButton* range = nullptr;
    ui::VbTextBox* from = nullptr;
    ui::VbTextBox* to = nullptr;
    QLabel* sign = nullptr;
    // Set when the machine model lacks this group; setGroup then keeps the range boxes hidden even
    // if Range is selected.
    bool modelHidden = false;
};

// Held by a shared pointer, so that click handlers can outlive a reload of the window. The widgets
// themselves belong to the Qt parent, not to this record.
struct SalesForm::Controls {
    ui::VbCheckBox* boxes[10] = {};  // in the order of sales::kSalesCheckBoxes
    Group groups[4];                 // X1Dept, X2Dept, X1PLU, X2PLU
    QLabel* lblTitle = nullptr;
    QLabel* lblMachine = nullptr;
    QPushButton* cmdHelp = nullptr;
};

SalesForm::SalesForm() : FormHost(QStringLiteral("SalesForm"))
{
    // Initialize.
    PendingAction.clear();
    // With this on, the settings dialog run during an upload stays hidden and confirms itself.
    // CmdSetComClick turns it off for as long as the user edits the settings.
    appState().transfer.CmdAutoOK = true;
    appState().transfer.LogoTransfer = false;
}

// Positions are in twips. The captions given here are defaults: onLoad replaces those for which
// the message file has a text.
QWidget* SalesForm::createWidget()
{
    c_ = std::make_shared<Controls>();
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("SalesForm"));
    w->setFixedSize(ui::twips::toPixels(9360), ui::twips::toPixels(7260));
    w_ = w;

    c_->lblTitle = placed<QLabel>(w, "lblTitle", 240, 120, 8880, 420);
    QFont big = c_->lblTitle->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 3);
    c_->lblTitle->setFont(big);
    c_->lblMachine = placed<QLabel>(w, "lblMachine", 240, 540, 8880, 300);
    QFont bold = c_->lblMachine->font();
    bold.setBold(true);
    c_->lblMachine->setFont(bold);
    auto* captureFrom = placed<QLabel>(w, "lblCaptureFrom", 240, 960, 8880, 300);
    ui::setPlainText(captureFrom, std::string_view("..Capture Sales Total data from..."));

    auto button = [&](const char* name, const char* caption, int left, int top, int width) {
        auto* b = placed<QPushButton>(w, name, left, top, width, 480);
        b->setText(QString::fromLatin1(caption));
        return b;
    };
    auto* ecr = button("cmdULFromEcr", "CmdULFromEcr", 240, 1320, 2760);
    auto* pc = button("cmdULFromPC", "CmdULFromPC", 3300, 1320, 2760);
    auto* setCom = button("CmdSetCom", ".CmdSetCom", 6360, 1320, 2760);

    auto* selectItem = placed<QLabel>(w, "lblSelectItem", 240, 1980, 8880, 300);
    ui::setPlainText(selectItem, std::string_view("..Following Sales Totals are Selected now!.."));

    auto frame = [&](const char* name, const char* caption, int left) {
        auto* g = placed<QGroupBox>(w, name, left, 2340, 4320, 4020);
        g->setTitle(QString::fromLatin1(caption));
        return g;
    };
    QGroupBox* fraX1 = frame("fraX1", "..Daily Sales Totals(X1)", 240);
    QGroupBox* fraX2 = frame("fraX2", "..Periodic Consolidation(X2)", 4800);

    auto check = [&](QGroupBox* parent, std::string_view name, const char* caption, int top) {
        auto* b = placed<ui::VbCheckBox>(parent, std::string(name).c_str(), 180, top, 3960, 300);
        b->setText(QString::fromLatin1(caption));
        return b;
    };
    // Rows: the department and PLU rows of both groups line up.
    struct BoxPlace {
        const char* caption;
        QGroupBox* parent;
        int top;
    };
    // The order must match kSalesCheckBoxes, because each box takes its object name from that list
    // by index. Swapping two rows here would put a caption on the wrong report.
    const BoxPlace places[10] = {{"..Transaction Report", fraX1, 360}, {"..Clerk Report", fraX1, 720},
                                 {"..Hourly Report", fraX1, 1080},     {"..Department Report", fraX1, 1440},
                                 {"..PLU Report", fraX1, 2640},        {"..Transaction Report", fraX2, 360},
                                 {"..Clerk Report", fraX2, 720},       {"..Daily Net Report", fraX2, 1080},
                                 {"..Department Report", fraX2, 1440}, {"..PLU Report", fraX2, 2640}};
    for (std::size_t i = 0; i < 10; ++i)
        c_->boxes[i] = check(places[i].parent, sales::kSalesCheckBoxes[i], places[i].caption, places[i].top);

    // Even entries go into the X1 frame and odd ones into X2; the first two are departments, the
    // last two PLU. Each range frame sits 330 twips below its check box: 1440 + 330 = 1770 and
    // 2640 + 330 = 2970.
    const char* keys[4] = {"X1Dept", "X2Dept", "X1PLU", "X2PLU"};
    for (int i = 0; i < 4; ++i) {
        Group& g = c_->groups[i];
        g.key = keys[i];
        // Finds the box by name, for example chkX1Dept, so the check boxes must exist before this
        // loop runs.
        g.box = w->findChild<ui::VbCheckBox*>(ui::fromCp1252("chk" + g.key));
        QGroupBox* parent = i % 2 == 0 ? fraX1 : fraX2;
        const int top = i < 2 ? 1770 : 2970;
        g.frame = placed<QGroupBox>(parent, ("fra" + g.key).c_str(), 420, top, 3720, 780);
        g.all = placed<ui::VbOptionButton>(g.frame, ("opt" + g.key + "All").c_str(), 120, 60, 1560, 300);
        g.all->setText(QStringLiteral("..All"));
        g.range = placed<ui::VbOptionButton>(g.frame, ("opt" + g.key + "Range").c_str(), 1800, 60, 1800, 300);
        g.range->setText(QStringLiteral("..Range"));
        g.from = placed<ui::VbTextBox>(g.frame, ("txt" + g.key + "From").c_str(), 120, 420, 1440, 300);
        g.sign = placed<QLabel>(g.frame, ("lbl" + g.key + "From").c_str(), 1620, 420, 360, 300);
        g.sign->setText(QStringLiteral("~"));
        g.sign->setAlignment(Qt::AlignCenter);
        g.to = placed<ui::VbTextBox>(g.frame, ("txt" + g.key + "To").c_str(), 2040, 420, 1440, 300);
        // The range boxes start hidden, as no option is selected yet; setGroup shows them for
        // Range.
        g.from->hide();
        g.to->hide();
        g.sign->hide();
        // The handlers keep their controls' record alive: a window unloaded
        // and loaded again in one pass still has its old widgets for a while.
        Group* gp = &g;
        // gp points into the record that keep holds, so the captured copy is what keeps the
        // pointer valid after c_ is replaced.
        std::shared_ptr<Controls> keep = c_;
        connect(g.box, &ui::VbCheckBox::click, this, [this, keep, gp] { groupBoxClick(*gp); });
        connect(g.range, &ui::VbOptionButton::click, this,
                [this, keep, gp] { setGroup(*gp, 1, sales::RangeOption::Range); });
        connect(g.all, &ui::VbOptionButton::click, this,
                [this, keep, gp] { setGroup(*gp, 1, sales::RangeOption::All); });
    }

    auto* back = button("CmdBack", ".Back", 6360, 6540, 2760);
    c_->cmdHelp = placed<QPushButton>(w, "cmdHelp", 240, 6540, 480, 480);
    c_->cmdHelp->setText(QStringLiteral("?"));
    c_->cmdHelp->setFocusPolicy(Qt::NoFocus);
    // Mouse tracking delivers move events without a pressed button; eventFilter waits for the
    // first of them to set the hand cursor.
    c_->cmdHelp->setMouseTracking(true);
    c_->cmdHelp->installEventFilter(this);
    auto* image = placed<QLabel>(w, "Image2", 840, 6540, 480, 480);
    image->setPixmap(chartPicture(ui::twips::toPixels(480)));
    auto* ok = placed<QPushButton>(w, "comOK", 3300, 6540, 1200, 480);
    ok->setText(QStringLiteral("OK"));
    // Never shown by this code. The visible buttons call comOKClick directly after setting
    // PendingAction.
    ok->hide();

    connect(ecr, &QPushButton::clicked, this, [this] { cmdULFromEcrClick(); });
    connect(pc, &QPushButton::clicked, this, [this] { cmdULFromPCClick(); });
    connect(setCom, &QPushButton::clicked, this, [this] { CmdSetComClick(); });
    // FromCode makes onQueryUnload ask for confirmation, just as the close box does.
    connect(back, &QPushButton::clicked, this, [this] { unload(FromCode); });
    connect(c_->cmdHelp, &QPushButton::clicked, this, [this] { cmdHelpClick(); });
    connect(ok, &QPushButton::clicked, this, [this] { comOKClick(); });
    return w;
}

// ---- controls ----

ui::VbCheckBox* SalesForm::checkBox(std::string_view name)
{
    // Looking up a control loads the window if need be. The result is null when no child has that
    // name and type.
    QWidget* w = ensureLoaded();
    return w ? w->findChild<ui::VbCheckBox*>(ui::fromCp1252(name)) : nullptr;
}

ui::VbOptionButton* SalesForm::optionButton(std::string_view name)
{
    QWidget* w = ensureLoaded();
    return w ? w->findChild<ui::VbOptionButton*>(ui::fromCp1252(name)) : nullptr;
}

ui::VbTextBox* SalesForm::textBox(std::string_view name)
{
    QWidget* w = ensureLoaded();
    return w ? w->findChild<ui::VbTextBox*>(ui::fromCp1252(name)) : nullptr;
}

// Keys carry no chk prefix: X2PLU, not chkX2PLU. An unknown key gives null.
SalesForm::Group* SalesForm::group(std::string_view key)
{
    ensureLoaded();
    for (Group& g : c_->groups)
        if (g.key == key)
            return &g;
    return nullptr;
}

// Brings box, options and range boxes into one consistent state. RangeOption::None clears both
// options. The From and To texts are kept, so choosing All and then Range shows the earlier limits
// again.
void SalesForm::setGroup(Group& g, int value, sales::RangeOption option)
{
    {
        // The box and options change together here; the box's own Click
        // would select All again.
        QSignalBlocker b1(g.box), b2(g.all), b3(g.range);
        g.box->setValue(value);
        g.all->setValue(option == sales::RangeOption::All);
        g.range->setValue(option == sales::RangeOption::Range);
    }
    // Done after the blockers are gone; with the Click signals blocked, no handler would have
    // updated these for us.
    const bool show = option == sales::RangeOption::Range && !g.modelHidden;
    g.from->setVisible(show);
    g.to->setVisible(show);
    g.sign->setVisible(show);
}

void SalesForm::groupBoxClick(Group& g)
{
    // Ticking the box selects All as the starting point. With another value the option buttons are
    // cleared and the range boxes hidden, while the value itself is kept.
    if (g.box->value() == 1)
        setGroup(g, 1, sales::RangeOption::All);
    else
        setGroup(g, g.box->value(), sales::RangeOption::None);
}

// Loads the window first, unlike readChoice, which must not do so because it also runs during the
// unload.
sales::SalesChoice SalesForm::choice()
{
    ensureLoaded();
    return readChoice();
}

sales::SalesChoice SalesForm::readChoice() const
{
    sales::SalesChoice out;
    // Before the window has been built there is nothing to read, and the default choice is
    // returned.
    if (!c_ || !w_)
        return out;
    for (std::size_t i = 0; i < 10; ++i) {
        std::string_view name = sales::kSalesCheckBoxes[i];
        // Names for which the choice has no plain box are skipped here; the range groups are read
        // in the loop below.
        if (int* v = out.box(name))
            *v = c_->boxes[i]->value();
    }
    for (Group& g : c_->groups) {
        // Used without a null check, so each group key with chk in front must be known to
        // SalesChoice.
        sales::RangeGroup* r = out.group("chk" + g.key);
        r->value = g.box->value();
        // Range is tested first and would win if both buttons were on; with neither on, the option
        // is None.
        r->option = g.range->value() ? sales::RangeOption::Range
                                     : (g.all->value() ? sales::RangeOption::All : sales::RangeOption::None);
        r->from = g.from->textCp1252();
        r->to = g.to->textCp1252();
    }
    return out;
}

void SalesForm::applyChoice(const sales::SalesChoice& in)
{
    ensureLoaded();
    // A copy is needed because box() hands out a pointer to a changeable value, while the input is
    // const.
    sales::SalesChoice c = in;
    for (std::size_t i = 0; i < 10; ++i) {
        std::string_view name = sales::kSalesCheckBoxes[i];
        if (int* v = c.box(name))
            c_->boxes[i]->setValue(*v);
    }
    for (Group& g : c_->groups) {
        const sales::RangeGroup* r = c.group("chk" + g.key);
        // The box must come before the options. For a stored tick with Range, its Click first
        // selects All, and the next step then switches to Range and shows the text boxes. The
        // other way round, All would overwrite the stored Range.
        g.box->setValue(r->value);  // its Click: All or nothing selected
        if (r->option == sales::RangeOption::Range)
            g.range->setValue(true);
        else if (r->option == sales::RangeOption::All)
            g.all->setValue(true);
        // The limits are filled in even when they stay hidden, so they are there if the user
        // selects Range later.
        g.from->setTextCp1252(r->from);
        g.to->setTextCp1252(r->to);
    }
}

// ---- load ----

void SalesForm::onLoad()
{
    AppState& a = appState();
    Tag.clear();
    a.TemplateToggle = 0;
    QWidget* w = widget();
    ui::setCaption(w, WindowTitleText());
    ui::setPlainText(c_->lblMachine, GetMesText("SECTION", "MachienName"));
    // Button object names paired with their message keys; the current caption is passed along with
    // the key.
    const std::pair<const char*, const char*> buttons[4] = {{"cmdULFromEcr", "SalesFromECR"},
                                                            {"cmdULFromPC", "SalesFromPC"},
                                                            {"CmdSetCom", "Set_COM2"},
                                                            {"CmdBack", "Prev"}};
    for (auto [name, key] : buttons) {
        auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
        ui::setButtonText(b, ButtonCaptionText(key, ui::toCp1252(b->text())));
    }
    // The captions set ReceiveActionText, which the start-up exchange further down needs, and hide
    // what the model lacks before the saved settings are applied.
    SetSalesFormCaptions();
    LoadSalesSetting();
    MakeSalesItemList();
    ui::CenterForm(*w);

    // Data that has just come from a transfer needs only its temporary files removed. At program
    // start, the status exchange runs once from here.
    if (globals().DataOrigin == kDataOriginTransfer) {
        DeleteTempFiles();
    } else if (globals().DataOrigin == kDataOriginStart && !a.transfer.InitialStatusDone) {
        a.transfer.NewDataMode = false;
        // comOKClick does nothing unless PendingAction equals ReceiveActionText.
        PendingAction = ReceiveActionText;
        comOKClick();
        // Set only after comOKClick, which uses this flag to tell the status exchange from a
        // normal upload. Setting it earlier would start an upload instead.
        a.transfer.InitialStatusDone = true;
    }
}

void SalesForm::SetSalesFormCaptions()
{
    QWidget* w = widget();
    // Here and below, a missing message leaves the caption from createWidget in place.
    if (auto t = GetMesText("Load/Save", "SalesTitle"); !isMissing(t))
        ui::setPlainText(c_->lblTitle, t);
    auto text = [](std::string_view key) { return GetMesText("Sales", key); };
    for (const char* name : {"lblCaptureFrom", "lblSelectItem"})
        if (auto t = text(name); !isMissing(t))
            ui::setPlainText(w->findChild<QLabel*>(QString::fromLatin1(name)), t);
    for (const char* name : {"fraX1", "fraX2"})
        if (auto t = text(name); !isMissing(t))
            w->findChild<QGroupBox*>(QString::fromLatin1(name))->setTitle(ui::fromCp1252(t));
    // The message key is the control's object name, so renaming a control also loses its
    // translated caption.
    for (ui::VbCheckBox* b : c_->boxes)
        if (auto t = text(ui::toCp1252(b->objectName())); !isMissing(t))
            b->setCaptionCp1252(t);
    for (Group& g : c_->groups)
        for (ui::VbOptionButton* o : {g.all, g.range})
            if (auto t = text(ui::toCp1252(o->objectName())); !isMissing(t))
                o->setCaptionCp1252(t);
    ReceiveActionText = GetMesText("Load/Save", "ECRReceiveRSFile");
    // The fallback keeps the text usable, since it serves as the action code compared in
    // comOKClick as well as a message.
    if (isMissing(ReceiveActionText))
        ReceiveActionText = "Receive FILE data from ECR      (via ONLINE)";

    // This model goes without three of the X2 reports. Hiding the controls does not clear their
    // values, so readChoice still reads them.
    if (globals().MachineName == "RQ-K516U") {
        for (const char* name : {"chkX2Clerk", "chkX2DailyNet", "chkX2PLU"})
            checkBox(name)->hide();
        Group* g = group("X2PLU");
        // Without this flag, applying a saved Range setting would make the limits visible again
        // through setGroup.
        g->modelHidden = true;
        for (QWidget* c : std::initializer_list<QWidget*>{g->frame, g->all, g->range, g->from, g->to, g->sign})
            c->hide();
    }
}

void SalesForm::LoadSalesSetting()
{
    // Starts from what the window shows and the divisors in use, so whatever the loader leaves
    // untouched comes back unchanged.
    sales::SalesChoice c = choice();
    sales::SalesDivisors d;
    d.AmountDivisor = static_cast<std::int16_t>(appState().AmountDivisor);
    d.QtyDivisor = static_cast<std::int16_t>(appState().QtyDivisor);
    // The namespace prefix is required: the bare name would find this member function instead.
    sales::LoadSalesSetting(c, d);
    applyChoice(c);
    appState().AmountDivisor = d.AmountDivisor;
    appState().QtyDivisor = d.QtyDivisor;
}

// Uses readChoice rather than choice, as choice could load the window again in the middle of its
// unload. A failed save is ignored and does not hold up leaving.
void SalesForm::KeepLastTimeSetting()
{
    sales::SalesDivisors d;
    d.AmountDivisor = static_cast<std::int16_t>(appState().AmountDivisor);
    d.QtyDivisor = static_cast<std::int16_t>(appState().QtyDivisor);
    // The unload runs this after the window has left the registry's hands;
    // its controls live until the event loop deletes them.
    (void)sales::KeepLastTimeSetting(readChoice(), d);
}

void SalesForm::MakeSalesItemList()
{
    const int n = GetSalesFileNum();
    auto& list = transferLists().SalesFileList;
    // One entry more than there are file kinds: with six kinds, entries 0 to 5 are filled and
    // entry 6 stays at its defaults. The assign also drops the previous list, so selections start
    // again at 0.
    list.assign(static_cast<std::size_t>(n) + 1, TransferFileItem{});
    for (int i = 0; i < n; ++i) {
        TransferFileItem& e = list[static_cast<std::size_t>(i)];
        e.Name = GetSalesFileName(i);
        e.Title = GetListFileName(e.Name);
        e.FileCount = GetFileKind(e.Name);
        e.HasRecordList = IsFlRecordFile(e.Name);
        e.SubNames = GetSubFileNames(e.Name);
        e.Selected = 0;
    }
}

// Returns a fixed label such as chkX1Dept.Caption, not the caption the user sees. An unknown kind
// brings up a message and gives an empty title, and the list is still built.
std::string SalesForm::GetListFileName(std::string_view kind)
{
    static constexpr std::pair<std::string_view, std::string_view> kTitles[] = {
        {"XTrans", "chkX1Transaction.Caption"}, {"XClerk", "chkX1Clerk.Caption"}, {"XHourly", "chkX1Hourly.Caption"},
        {"XDept", "chkX1Dept.Caption"},         {"XPlu", "chkX1PLU.Caption"},     {"XDailyN", "chkX2DailyNet.Caption"}};
    for (auto [k, title] : kTitles)
        if (k == kind)
            return std::string(title);
    ui::msgBox("GetListFileName--is NG", ui::vbOKOnly, "Environ Check");
    return {};
}

// True means the upload may go on. That includes the NotSalesModel case, which only shows a
// message first.
bool SalesForm::CheckInputData()
{
    sales::SalesChoice c = choice();
    const sales::InputCheckResult r = sales::checkInputData(c, globals().MachineName);
    switch (r.result) {
    case sales::InputCheck::NotSalesModel:
        ui::msgBox("CheckInputData--is NG", ui::vbOKOnly, "Environ Check");
        return true;
    case sales::InputCheck::Ok: return true;
    case sales::InputCheck::FromAboveTo:
        // A reversed range stops the upload and puts the focus in the To box of the group
        // concerned, ready for correction.
        if (Group* g = group(r.group))
            g->to->setFocus();
        return false;
    default: return false;
    }
}

// ---- buttons ----

void SalesForm::cmdULFromEcrClick()
{
    // Ranges are checked before anything is changed, so a refused input leaves PendingAction and
    // Tag alone.
    if (!CheckInputData())
        return;
    PendingAction = ReceiveActionText;
    Tag = kStayHere;
    comOKClick();
}

void SalesForm::cmdULFromPCClick()
{
    AppState& a = appState();
    // The flag is up only while comOKClick runs, which picks the PC branch by it. Left on, it
    // would send the next ECR upload to the stored sets too.
    a.transfer.FilesFromPC = true;
    PendingAction = ReceiveActionText;
    Tag.clear();
    comOKClick();
    a.transfer.FilesFromPC = false;
}

void SalesForm::CmdSetComClick()
{
    AppState& a = appState();
    // Turned off so that run shows the dialog. As run returns only after the dialog has closed,
    // the flag is back on before an upload can start from this window.
    a.transfer.CmdAutoOK = false;
    a.transfer.ProcMode = kProcSettings;
    if (SalesCmdDialog* dlg = salesCreateCMDForm())
        dlg->run();
    a.transfer.CmdAutoOK = true;
}

void SalesForm::cmdHelpClick()
{
    // Through the desktop, never a shell.
    OpenHelpDocument(globals().ProgramDir + "salestop.htm");
}

// ---- the confirm step ----

void SalesForm::comOKClick()
{
    AppState& a = appState();
    // Cleared before any step, since the tree of stored sets unloads itself on activation while
    // this is set.
    a.SalesViewAbort = false;
    if (PendingAction != ReceiveActionText)
        return;
    a.transfer.ProcMode = kProcReceive;
    // Until the first exchange is done this branch comes before the others, even when FilesFromPC
    // is set.
    if (!a.transfer.InitialStatusDone) {
        // The status-only exchange of the program's first window.
        ui::FormHost* driver = forms().CrTempForm;
        if (!driver)
            return;
        // The driver is loaded but not shown from here; its outcome is read from the transfer
        // flags as soon as the load returns.
        driver->ensureLoaded();
        if (a.transfer.CommDone) {
            if (a.transfer.TransferOK) {
                globals().DataOrigin = kDataOriginTransfer;
                globals().CurrentCardName = "StartForm";
                if (forms().StartForm)
                    forms().StartForm->show();
            }
            driver->unload();
            if (a.transfer.EditorStarted) {
                SuspendExitOnUnload();
                if (forms().OpenForm)
                    forms().OpenForm->unload();
            }
        } else {
            driver->unload();
        }
    } else if (!a.transfer.FilesFromPC) {
        uploadStep();
    } else {
        openFromPcStep();
    }
}

void SalesForm::uploadStep()
{
    AppState& a = appState();
    ui::FormHost* driver = forms().SalesCrTempForm;
    if (!driver)
        return;
    // The whole upload runs inside this load. Unloading straight afterwards lets the next upload
    // trigger a fresh load; the results remain in the transfer state.
    driver->ensureLoaded();
    driver->unload();
    // If communication did not complete, the step ends here without a message and this window
    // stays as it was.
    if (!a.transfer.CommDone)
        return;
    // Only a set saved in this step opens the result list: EditorStarted
    // may still be true from an earlier upload.
    bool saved = false, entered = false;
    if (a.transfer.TransferOK) {
        globals().DataOrigin = kDataOriginTransfer;
        sales::SalesChoice c = choice();
        sales::SalesConversion conv(c);
        // The conversion can clear report boxes by name while it saves. For a range group the
        // box's Click then drops its option and hides the limits as well.
        conv.onUntick = [this](std::string_view box) {
            if (ui::VbCheckBox* b = checkBox(box))
                b->setValue(0);
        };
        // When saving fails, the user gets a message and the date and time of the previously shown
        // set are kept.
        saved = conv.SaveUploadedSales();
        if (!saved) {
            ui::msgBox(GetMesText("SaveSales", "MV-NGmsg"), ui::vbExclamation, GetMesText("SaveSales", "MVtitle"));
            return;
        }
        // Copied out because conv is gone at the end of this block.
        strSalesDate = conv.strSalesDate;
        strSalesTime = conv.strSalesTime;
        entered = conv.setEntered;
    }
    // A set stored whose folder could not be entered has been reported:
    // the result list would read another folder.
    if (saved && entered && a.transfer.EditorStarted) {
        SuspendExitOnUnload();
        // Hidden rather than unloaded, as onUnload would end the application.
        hide();
        Tag = kStayHere;
        if (ui::FormHost* list = forms().ResultULSales)
            list->show();
    }
}

void SalesForm::openFromPcStep()
{
    AppState& a = appState();
    const std::string& dir = globals().SalesReportDir;
    // A fresh installation has no report folder yet.
    (void)sales::makeFolders(dir);
    // On failure this window is still visible, so the user can go on after the message.
    if (!plat::setCurrentDirectory(dir)) {
        ui::msgBox(GetMessageText(0, 1), ui::vbCritical, GetMessageText(1, 11));
        return;
    }
    SetScreenBusy();  // until the tree of stored sets is active
    // The window stays loaded while hidden; choosing a stored set writes to its report boxes.
    hide();
    if (ui::FormHost* tree = forms().SalesSelEcrDate)
        tree->show();
    a.transfer.EditorStarted = true;
    SuspendExitOnUnload();
}

// ---- activation and leaving ----

void SalesForm::onActivate()
{
    // Whatever left the hourglass up (the start-up, a window that closed
    // to show this one), the pointer is back to normal here.
    RestoreScreenPointer();
}

bool SalesForm::eventFilter(QObject* o, QEvent* e)
{
    // The property marks the cursor as set, so the cursor is loaded on the first move only. The
    // check of c_ covers events that come before the controls exist.
    if (c_ && o == c_->cmdHelp && e->type() == QEvent::MouseMove && c_->cmdHelp->property("handSet").isNull()) {
        c_->cmdHelp->setCursor(ui::handCursor(globals().ProgramDir));
        c_->cmdHelp->setProperty("handSet", true);
    }
    // The event is passed on in either case, so the button keeps its normal behaviour.
    return FormHost::eventFilter(o, e);
}

bool SalesForm::onQueryUnload(int mode)
{
    // Just the close box and the Back button ask the user; an unload for another reason goes
    // through without a question.
    if (mode != CloseBox && mode != FromCode)
        return true;
    if (!ConfirmExit())
        return false;
    // Set only once the user has agreed; a refused exit leaves the flag alone.
    appState().ExitOnUnload = true;
    return true;
}

void SalesForm::onUnload()
{
    SetScreenBusy();
    // Settings are saved before EndApplication, while the controls can still be read.
    KeepLastTimeSetting();
    RestoreScreenPointer();
    EndApplication();
}

// Null if the window does not exist or is of another type; callers have to test for it.
SalesForm* salesForm() { return dynamic_cast<SalesForm*>(forms().SalesForm.get()); }

SalesCmdDialog* salesCreateCMDForm() { return dynamic_cast<SalesCmdDialog*>(forms().SalesCreateCMDForm.get()); }

}  // namespace sales
