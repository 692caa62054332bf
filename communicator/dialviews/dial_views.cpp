/*
 * Builds the modal dialogs for serial settings, version texts, dial method, speed-dial editing,
 * dialling and the dial pad, and the DialWindows entries that open them. Each dialog owns a model;
 * its load step lets the model read the texts, copies them to the widgets and centres the window
 * before exec(). The dialogs are created on first use and then kept, so loading must also clear
 * what the previous opening left behind. DialerView ties the dialling side together: it hands its
 * number to TelePhoneView, shares shortcutEditNo with ShortCutView by reference and gets saved
 * slot names back through a callback. Texts are ANSI in the models and are converted at the
 * widgets.
 */
#include "dialviews/dial_views.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "dial/dial_off.h"
#include "dialviews/wizard_view.h"
#include "keys/keys.h"
#include "plat/process.h"
#include "plat/qt_ansi.h"
#include "program/shared_procs.h"

namespace comm {

namespace {

QString q(const std::string& s) { return plat::fromAnsi(s); }

// Builds indexed object names: base optComPort with index 2 gives optComPort_2.
QString named(const char* base, int i) { return QString("%1_%2").arg(base).arg(i); }

// A VB MaxLength of 0 means no limit.
int maxLengthOf(int n) { return n > 0 ? n : 32767; }

// OK and Cancel side by side.
QHBoxLayout* okCancelRow(QWidget* parent, QPushButton*& ok, QPushButton*& cancel)
{
    ok = new QPushButton(parent);
    ok->setObjectName("cmdOk");
    cancel = new QPushButton(parent);
    cancel->setObjectName("cmdCan");
    // The row has no parent yet; the caller must add it to a layout, which then takes ownership.
    // The buttons already belong to the parent widget.
    auto* row = new QHBoxLayout;
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

}  // namespace

// Sizes the window to its contents first, because the position depends on the final width and
// height; callers therefore set their texts before calling. On an available area 1920 wide
// starting at x 0, a dialog 400 wide lands at x 760. Without a primary screen the window is
// resized but not moved.
void centreOnScreen(QWidget* w)
{
    w->adjustSize();
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        w->move(r.x() + (r.width() - w->width()) / 2, r.y() + (r.height() - w->height()) / 2);
    }
}

// ---- serial settings ----

InitialView::InitialView(Profile& ini, Messages& msg, QWidget* parent) : QDialog(parent), model_(ini, msg)
{
    setModal(true);
    // Both name tables, the frames and the button groups share the index g, which is also cast to
    // InitialModel::Group below, so their order must follow that enum.
    static const char* const kFrames[4] = {"DuplexFrame", "ComPortFrame", "DataRateFrame", "PLUTextFrame"};
    static const char* const kOptions[4] = {"optDuplexType", "optComPort", "optDataRate", "optPLUText"};
    auto* grid = new QGridLayout(this);
    for (int g = 0; g < 4; ++g) {
        frames_[g] = new QGroupBox(this);
        frames_[g]->setObjectName(kFrames[g]);
        groups_[g] = new QButtonGroup(this);
        auto* col = new QVBoxLayout(frames_[g]);
        for (int i = 0; i < InitialModel::kCount[g]; ++i) {
            auto* b = new QRadioButton(frames_[g]);
            b->setObjectName(named(kOptions[g], i));
            // The button id is the option index, so the click handler can pass it to the model
            // unchanged.
            groups_[g]->addButton(b, i);
            col->addWidget(b);
            options_[g][i] = b;
        }
        // idClicked comes from clicks and not from setChecked(), so filling the buttons in apply()
        // does not feed back into the model.
        connect(groups_[g], &QButtonGroup::idClicked, this,
                [this, g](int id) { model_.click(static_cast<InitialModel::Group>(g), id); });
    }
    // Duplex, COM port and PLU text down the left, data rate at the right.
    grid->addWidget(frames_[InitialModel::Duplex], 0, 0);
    grid->addWidget(frames_[InitialModel::ComPort], 1, 0);
    grid->addWidget(frames_[InitialModel::PluText], 2, 0);
    grid->addWidget(frames_[InitialModel::DataRate], 0, 1, 3, 1);
    grid->addLayout(okCancelRow(this, cmdOk_, cmdCan_), 3, 0, 1, 2);
    // Clicks have already reached the model one by one; save() is called only here, so Cancel
    // closes without it.
    connect(cmdOk_, &QPushButton::clicked, this, [this] {
        model_.save();
        accept();
    });
    connect(cmdCan_, &QPushButton::clicked, this, &QDialog::reject);
}

bool InitialView::load()
{
    // The result does not stop the rest: after a failed load the widgets still take whatever texts
    // the model holds.
    const bool ok = model_.load();
    apply();
    centreOnScreen(this);
    return ok;
}

void InitialView::apply()
{
    setWindowTitle(q(model_.title));
    cmdOk_->setText(q(model_.okButton));
    cmdCan_->setText(q(model_.cancelButton));
    for (int g = 0; g < 4; ++g) {
        frames_[g]->setTitle(q(model_.frames[g]));
        // None checked unless the model selected one.
        groups_[g]->setExclusive(false);
        // The group is non-exclusive during this loop because an exclusive one refuses to uncheck
        // its checked button. A choice from the last opening would then survive when the model
        // selects nothing.
        for (int i = 0; i < InitialModel::kCount[g]; ++i) {
            options_[g][i]->setText(q(model_.captions[g][i]));
            options_[g][i]->setEnabled(model_.enabled[g][i]);
            options_[g][i]->setChecked(model_.selected[g] == i);
        }
        groups_[g]->setExclusive(true);
    }
}

void InitialView::run()
{
    load();
    exec();
}

// ---- about ----

VersionInfView::VersionInfView(Profile& ini, Messages& msg, QWidget* parent) : QDialog(parent), model_(ini, msg)
{
    setModal(true);
    auto* col = new QVBoxLayout(this);
    // Each call appends its label to the column, so the order of the calls below is the order from
    // top to bottom.
    auto label = [&](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignHCenter);
        col->addWidget(l);
        return l;
    };
    lblProductName_ = label("lblProductName");
    lblVersion_ = label("lblVersion");
    lblCopyright_ = label("lblCopyright");
    lblComments_ = label("lblComments");
    cmdOk_ = new QPushButton(this);
    cmdOk_->setObjectName("cmdOk");
    col->addWidget(cmdOk_, 0, Qt::AlignHCenter);
    connect(cmdOk_, &QPushButton::clicked, this, &QDialog::accept);
}

bool VersionInfView::load()
{
    const bool ok = model_.load();
    setWindowTitle(q(model_.title));
    lblProductName_->setText(q(model_.productName));
    lblVersion_->setText(q(model_.version));
    lblCopyright_->setText(q(model_.copyright));
    lblComments_->setText(q(model_.comments));
    cmdOk_->setText(q(model_.okButton));
    // Comes after the texts, since their lengths decide the size that is centred.
    centreOnScreen(this);
    return ok;
}

void VersionInfView::run()
{
    load();
    exec();
}

// ---- dial method ----

DialSettingView::DialSettingView(Profile& ini, Messages& msg, QWidget* parent) : QDialog(parent), model_(ini, msg)
{
    setModal(true);
    auto* col = new QVBoxLayout(this);
    lblMsg_ = new QLabel(this);
    lblMsg_->setObjectName("lblMsg");
    col->addWidget(lblMsg_);
    for (int i = 0; i < 2; ++i) {
        optDial_[i] = new QRadioButton(this);
        optDial_[i]->setObjectName(named("optDial", i));
        col->addWidget(optDial_[i]);
    }
    col->addLayout(okCancelRow(this, cmdOk_, cmdCan_));
    connect(cmdOk_, &QPushButton::clicked, this, [this] {
        // Passes 1 for pulse, 0 for tone and -1 while neither button is checked, which is the
        // state load() leaves until firstActivation() has run.
        model_.ok(optDial_[1]->isChecked() ? 1 : optDial_[0]->isChecked() ? 0 : -1);
        accept();
    });
    connect(cmdCan_, &QPushButton::clicked, this, &QDialog::reject);
}

bool DialSettingView::load()
{
    const bool ok = model_.load();
    setWindowTitle(q(model_.title));
    lblMsg_->setText(q(model_.msg01));
    optDial_[0]->setText(q(model_.toneCaption));
    optDial_[1]->setText(q(model_.pulseCaption));
    cmdOk_->setText(q(model_.okButton));
    cmdCan_->setText(q(model_.cancelButton));
    // Auto-exclusive siblings refuse to have the checked one unchecked, so the rule is lifted
    // while both are cleared and restored afterwards.
    optDial_[0]->setAutoExclusive(false);
    optDial_[1]->setAutoExclusive(false);
    optDial_[0]->setChecked(false);
    optDial_[1]->setChecked(false);
    optDial_[0]->setAutoExclusive(true);
    optDial_[1]->setAutoExclusive(true);
    optionFocused_ = false;
    centreOnScreen(this);
    // Queued, so the option is checked and focused from the event loop of exec(), once the dialog
    // is up.
    QTimer::singleShot(0, this, [this] { firstActivation(); });
    return ok;
}

// Checks and focuses the stored option once per opening; load() rearms it through optionFocused_.
// storedOption() must give 0 or 1, because it indexes the two buttons directly.
void DialSettingView::firstActivation()
{
    if (optionFocused_)
        return;
    QRadioButton* b = optDial_[std::size_t(model_.storedOption())];
    b->setChecked(true);
    b->setFocus();
    optionFocused_ = true;
}

void DialSettingView::run()
{
    load();
    exec();
}

// ---- speed-dial editor ----

ShortCutView::ShortCutView(Profile& ini, Messages& msg, int& editNo, std::function<void(int, const std::string&)> saved,
                           QWidget* parent)
    : QDialog(parent), model_(ini, msg), editNo_(editNo), saved_(std::move(saved))
{
    setModal(true);
    auto mk = [this](auto* w, const char* name) {
        w->setObjectName(name);
        return w;
    };
    lblEditno_ = mk(new QLabel(this), "lblEditno");
    txtEditno_ = mk(new QLineEdit(this), "txtEditno");
    // Two characters are enough for the ten slots of the dial pad, numbered 1 to 10.
    txtEditno_->setMaxLength(2);
    cmdSearch_ = mk(new QPushButton(this), "cmdSearch");
    lblName_ = mk(new QLabel(this), "lblName");
    txtName_ = mk(new QLineEdit(this), "txtName");
    lblTelNo_ = mk(new QLabel(this), "lblTelNo");
    txtTelNo_ = mk(new QLineEdit(this), "txtTelNo");
    cmdSave_ = mk(new QPushButton(this), "cmdSave");
    cmdCan_ = mk(new QPushButton(this), "cmdCan");
    auto* col = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(lblEditno_);
    top->addWidget(txtEditno_);
    top->addWidget(cmdSearch_);
    col->addLayout(top);
    col->addWidget(lblName_);
    col->addWidget(txtName_);
    col->addWidget(lblTelNo_);
    col->addWidget(txtTelNo_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdSave_);
    bottom->addWidget(cmdCan_);
    col->addLayout(bottom);
    setTabOrder(txtEditno_, cmdSearch_);
    setTabOrder(cmdSearch_, txtName_);
    setTabOrder(txtName_, txtTelNo_);
    setTabOrder(txtTelNo_, cmdSave_);
    setTabOrder(cmdSave_, cmdCan_);
    // These four widgets report to eventFilter(): the three boxes for key filtering and
    // select-on-focus, the number box and Search for locking the entry fields.
    for (QWidget* w : {static_cast<QWidget*>(txtEditno_), static_cast<QWidget*>(txtName_),
                       static_cast<QWidget*>(txtTelNo_), static_cast<QWidget*>(cmdSearch_)})
        w->installEventFilter(this);
    connect(cmdSearch_, &QPushButton::clicked, this, [this] { search(); });
    connect(cmdSave_, &QPushButton::clicked, this, [this] { save(); });
    connect(cmdCan_, &QPushButton::clicked, this, &QDialog::reject);
}

bool ShortCutView::load()
{
    // The dialog object is reused, so the last opening's texts go before the model reads new ones.
    setWindowTitle(QString());
    for (QLabel* l : {lblName_, lblTelNo_, lblEditno_})
        l->clear();
    for (QLineEdit* t : {txtEditno_, txtName_, txtTelNo_})
        t->clear();
    const bool ok = model_.load();
    setWindowTitle(q(model_.title));
    lblName_->setText(q(model_.nameMsg));
    lblTelNo_->setText(q(model_.telNoMsg));
    lblEditno_->setText(q(model_.editNoMsg));
    // Applied on every load because the limits come from the model; 0 or less becomes 32767
    // through maxLengthOf().
    txtName_->setMaxLength(maxLengthOf(model_.nameMaxLength));
    txtTelNo_->setMaxLength(maxLengthOf(model_.telNoMaxLength));
    // An empty caption leaves the button with the text it already has; the same holds for Save and
    // Cancel.
    if (!model_.searchButton.empty())
        cmdSearch_->setText(q(model_.searchButton));
    if (!model_.saveButton.empty())
        cmdSave_->setText(q(model_.saveButton));
    if (!model_.cancelButton.empty())
        cmdCan_->setText(q(model_.cancelButton));
    // Name and number stay locked until search() has the model accept a slot.
    setEntry(false);
    centreOnScreen(this);
    QTimer::singleShot(0, this, [this] { firstPaint(); });
    return ok;
}

void ShortCutView::run()
{
    load();
    exec();
}

// Opens the requested slot as if its number had been typed and Search pressed. With editNo_ at 0,
// as after the menu command, the editor stays blank. editNo_ refers to the dial pad's
// shortcutEditNo, so zeroing it at the end uses up the request and a later opening does not repeat
// it.
void ShortCutView::firstPaint()
{
    if (editNo_ == 0)
        return;
    txtEditno_->setText(QString::number(editNo_));
    search();
    editNo_ = 0;
}

// Keeps the model's flag and the four entry widgets in step; change the state through here and not
// on the widgets alone.
void ShortCutView::setEntry(bool on)
{
    model_.entryEnabled = on;
    for (QWidget* w : {static_cast<QWidget*>(lblName_), static_cast<QWidget*>(txtName_),
                       static_cast<QWidget*>(lblTelNo_), static_cast<QWidget*>(txtTelNo_)})
        w->setEnabled(on);
}

void ShortCutView::focus(ShortCutModel::Focus f)
{
    switch (f) {
    case ShortCutModel::Focus::EditNo: txtEditno_->setFocus(); break;
    case ShortCutModel::Focus::Name: txtName_->setFocus(); break;
    case ShortCutModel::Focus::Cancel: cmdCan_->setFocus(); break;
    case ShortCutModel::Focus::None: break;
    }
}

// Lets the model look up the typed slot and say where the focus goes. Name and number are copied
// to the boxes only when the answer is Focus::Name; with another answer the boxes keep their
// contents.
void ShortCutView::search()
{
    std::string name, number;
    const auto f = model_.search(plat::toAnsi(txtEditno_->text()), name, number);
    if (f == ShortCutModel::Focus::Name) {
        txtName_->setText(q(name));
        txtTelNo_->setText(q(number));
    }
    // The model may have changed its flag, so the widgets follow it first; a disabled box could
    // not take the focus set next.
    setEntry(model_.entryEnabled);
    focus(f);
}

// Hands the typed texts to the model, which reports a successful save by setting slot to a
// non-zero number. The boxes are then cleared; with slot still 0 they keep the input so that the
// user can correct it.
void ShortCutView::save()
{
    int slot = 0;
    const std::string name = plat::toAnsi(txtName_->text());
    const auto f = model_.save(plat::toAnsi(txtEditno_->text()), name, plat::toAnsi(txtTelNo_->text()), slot);
    if (slot != 0) {
        // Passes on the name as typed, so the dial pad can relabel its button without reading the
        // profile again.
        if (saved_)
            saved_(slot, name);
        for (QLineEdit* t : {txtEditno_, txtName_, txtTelNo_})
            t->clear();
    }
    focus(f);
}

bool ShortCutView::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        // Going back to the slot number or to Search locks name and number again, since what they
        // show belongs to the slot searched before. A new search is needed to unlock them.
        if (o == txtEditno_ || o == cmdSearch_)
            setEntry(false);
        // Deferred because the mouse press that brought the focus would place the cursor
        // afterwards and drop the selection. With the box as context, the call lapses if the box
        // is destroyed first.
        if (auto* t = qobject_cast<QLineEdit*>(o))
            QTimer::singleShot(0, t, [t] { t->selectAll(); });
    } else if (e->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(o)) {
        auto* k = static_cast<QKeyEvent*>(e);
        int ascii = ui::vbKeyAscii(k);
        // A key for which vbKeyAscii() gives 0 goes on to the box unfiltered.
        if (ascii == 0)
            return false;
        bool tab = false;
        // The second argument is false for the slot box and true for the name and telephone boxes.
        // A result of 0 swallows the key; another result lets the box handle it.
        const int r = FilterDigitKey(ascii, o != txtEditno_, &tab);
        if (tab) {
            // The key was turned into a move to the next field, so it must not reach the box as
            // well.
            focusNextChild();
            return true;
        }
        return r == 0;
    }
    return QDialog::eventFilter(o, e);
}

// ---- dialling ----

TelePhoneView::TelePhoneView(Profile& ini, Messages& msg, ModemLink& link, Sleeper& sleeper, Clock& clock,
                             QWidget* parent)
    : QDialog(parent), model_(ini, msg, link, sleeper, clock)
{
    setModal(true);
    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName("lblStatus");
    lblStatus_->setAlignment(Qt::AlignHCenter);
    cmdCan_ = new QPushButton(this);
    cmdCan_->setObjectName("cmdCan");
    auto* col = new QVBoxLayout(this);
    col->addWidget(lblStatus_);
    col->addWidget(cmdCan_, 0, Qt::AlignHCenter);
    setMinimumWidth(260);
    model_.processId = [] { return static_cast<std::int32_t>(plat::currentProcessId()); };
    // Called from inside poll(). The timer is stopped before the callback because that blocks in a
    // modal window, where ticks would still be delivered; when it returns, poll() answers Close
    // and step() ends this dialog.
    model_.connected = [this] {
        timeOut_.stop();
        if (connected)
            connected();
    };
    connect(&timeOut_, &QTimer::timeout, this, [this] { step(model_.poll()); });
    // Stops polling, then hangs up if a call is pending, then closes; closeByProgram() sets
    // closing_, so the close handlers do not hang up again.
    connect(cmdCan_, &QPushButton::clicked, this, [this] {
        timeOut_.stop();
        model_.cancel();
        closeByProgram();
    });
}

void TelePhoneView::run(const std::string& numberBoxCp1252, const std::string& cmdFilePath)
{
    // Timer, flag and texts may be left from an earlier call, as the dial pad keeps one instance
    // for all its calls.
    timeOut_.stop();
    closing_ = false;
    setWindowTitle(QString());
    lblStatus_->clear();
    cmdCan_->setText(QString());
    model_.load();
    setWindowTitle(q(model_.title));
    lblStatus_->setText(q(model_.status));
    cmdCan_->setText(q(model_.cancelCaption));
    number_ = numberBoxCp1252;
    cmdFile_ = cmdFilePath;
    centreOnScreen(this);
    // Must be queued before exec(), which does not return until the dialog closes; the event loop
    // inside exec() then delivers it.
    QTimer::singleShot(0, this, [this] { activate(); });
    exec();
    // Makes sure that no tick is left running, whichever way the dialog was closed.
    timeOut_.stop();
}

void TelePhoneView::activate()
{
    // The queued call may arrive after the user has already closed the window; in that case
    // nothing must be dialled.
    if (closing_ || model_.dialStarted)
        return;
    // The label first, painted before the blocking steps.
    lblStatus_->setText(q(model_.status + " - " + trimBlanks(number_)));
    // repaint() draws at once. An update() would wait for the event loop, which the model's
    // five-second sleep holds up.
    lblStatus_->repaint();
    step(model_.activate(number_, cmdFile_));
}

// Applies one model answer: the label follows the status every time, Close ends the dialog and
// Nothing changes no more than the label. Wait starts the 500 ms timer, the interval on which the
// model bases its poll limit; a timer already running is not restarted.
void TelePhoneView::step(TelePhoneModel::Step s)
{
    lblStatus_->setText(q(model_.status));
    if (s == TelePhoneModel::Step::Close) {
        timeOut_.stop();
        closeByProgram();
    } else if (s == TelePhoneModel::Step::Wait && !timeOut_.isActive()) {
        timeOut_.start(500);
    }
}

void TelePhoneView::closeByProgram()
{
    // Set before done(), so neither closeEvent() nor reject() treats this as the user's own close.
    closing_ = true;
    done(QDialog::Accepted);
}

void TelePhoneView::closeEvent(QCloseEvent* e)
{
    // The user's close box: hang up, whatever fails.
    if (!closing_) {
        timeOut_.stop();
        model_.closeBox();
        // Set before the base call, because QDialog::closeEvent() goes on to reject() for a
        // visible dialog and that would hang up again.
        closing_ = true;
    }
    QDialog::closeEvent(e);
}

void TelePhoneView::reject()
{
    // Reached directly by Escape, or through closeEvent(), in which case closing_ is already set
    // and the hang-up is skipped.
    if (!closing_) {
        timeOut_.stop();
        model_.closeBox();
        closing_ = true;
    }
    QDialog::reject();
}

// ---- dial pad ----

DialerView::DialerView(Program& prog, Clock& clock, std::function<void()> runStatus, QWidget* parent)
    : QDialog(parent), prog_(prog), clock_(clock), runStatus_(std::move(runStatus)),
      model_(prog.ini.profile(), prog.messenger)
{
    setModal(true);
    bar_ = new QMenuBar(this);
    menFile_ = bar_->addMenu(QString());
    menFileSet_ = menFile_->addAction(QString());
    menFileSet_->setObjectName("menFileSet");
    menFileExit_ = menFile_->addAction(QString());
    menFileExit_->setObjectName("menFileExit");
    menEdit_ = bar_->addMenu(QString());
    menEditShort_ = menEdit_->addAction(QString());
    menEditShort_->setObjectName("menEditShort");

    auto* outer = new QHBoxLayout(this);
    outer->setMenuBar(bar_);
    auto* left = new QVBoxLayout;
    lblTelNo_ = new QLabel(this);
    lblTelNo_->setObjectName("lblTelNo");
    txtDial_ = new QLineEdit(this);
    txtDial_->setObjectName("txtDial");
    txtDial_->setMaxLength(32767);
    // Stays hidden and takes the name of the last slot picked; pickSlot() fills it.
    txtDummy_ = new QLineEdit(this);
    txtDummy_->setObjectName("txtDummy");
    txtDummy_->hide();
    cmdDial_ = new QPushButton(this);
    cmdDial_->setObjectName("cmdDial");
    // Makes Enter dial. The keypad and slot buttons switch off autoDefault below, or the focused
    // one would take Enter over.
    cmdDial_->setDefault(true);
    left->addWidget(lblTelNo_);
    left->addWidget(txtDial_);
    left->addWidget(cmdDial_);
    auto* pad = new QGridLayout;
    // 1 2 3 / 4 5 6 / 7 8 9 / * 0 #
    static const int kPlace[12][2] = {{3, 1}, {0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1},
                                      {1, 2}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 2}};
    // The index is the key number and kPlace gives its row and column: key 5 sits at row 1, column
    // 1, and key 0 at row 3, column 1, with keys 10 and 11 on either side of it.
    for (int i = 0; i < 12; ++i) {
        cmdNo_[i] = new QPushButton(this);
        cmdNo_[i]->setObjectName(named("cmdNo", i));
        cmdNo_[i]->setAutoDefault(false);
        pad->addWidget(cmdNo_[i], kPlace[i][0], kPlace[i][1]);
        connect(cmdNo_[i], &QPushButton::clicked, this, [this, i] { typeKey(i); });
    }
    left->addLayout(pad);
    outer->addLayout(left);
    frmShortCut_ = new QGroupBox(this);
    frmShortCut_->setObjectName("frmShortCut");
    auto* slotGrid = new QGridLayout(frmShortCut_);
    for (int i = 0; i < 10; ++i) {
        lblSno_[i] = new QLabel(frmShortCut_);
        lblSno_[i]->setObjectName(named("lblSno", i));
        cmdSno_[i] = new QPushButton(frmShortCut_);
        cmdSno_[i]->setObjectName(named("cmdSno", i));
        cmdSno_[i]->setAutoDefault(false);
        cmdSno_[i]->setMinimumWidth(160);
        // clicked() is not sent for the right button, so the filter catches that release to open
        // the slot editor.
        cmdSno_[i]->installEventFilter(this);
        slotGrid->addWidget(lblSno_[i], i, 0);
        slotGrid->addWidget(cmdSno_[i], i, 1);
        connect(cmdSno_[i], &QPushButton::clicked, this, [this, i] { pickSlot(i); });
    }
    outer->addWidget(frmShortCut_);

    // Typing, keypad keys and picked slots all change this box, so this one handler keeps the
    // model and the Dial button up to date for all three.
    connect(txtDial_, &QLineEdit::textChanged, this, [this](const QString& t) {
        model_.numberChanged(plat::toAnsi(t), prog_.st.g_CmdFilePath);
        cmdDial_->setEnabled(model_.dialEnabled());
    });
    connect(cmdDial_, &QPushButton::clicked, this, [this] { dial(); });
    connect(menFileSet_, &QAction::triggered, this, [this] { dialSetting().run(); });
    connect(menFileExit_, &QAction::triggered, this, &QDialog::reject);
    connect(menEditShort_, &QAction::triggered, this, [this] {
        // Zero tells the editor to open blank instead of searching for a slot.
        shortcutEditNo = 0;
        shortCut().run();
    });
}

DialerView::~DialerView() = default;

TelePhoneView& DialerView::telephone()
{
    if (!tel_) {
        // Created on the first call and kept. Both the member and the Qt parent could delete it;
        // the member is destroyed before the QDialog base, so the window has left the child list
        // by the time Qt deletes the children.
        tel_ = std::make_unique<TelePhoneView>(prog_.ini.profile(), prog_.messenger, prog_.link, prog_.sleeper, clock_,
                                               this);
        // Runs on connect: the modem mode is set before the status window opens, and this dialog
        // stays open beneath it until runStatus_ returns.
        tel_->connected = [this] {
            prog_.st.g_ModemMode = 1;
            if (runStatus_)
                runStatus_();
        };
    }
    return *tel_;
}

// Creates the editor once. It keeps a reference to shortcutEditNo, so a value written there before
// run() reaches it at each opening. The callback updates both the model's text and the visible
// button; slots count from 1 and arrays from 0, so slot 10 goes to index 9.
ShortCutView& DialerView::shortCut()
{
    if (!shortCut_)
        shortCut_ = std::make_unique<ShortCutView>(
            prog_.ini.profile(), prog_.messenger, shortcutEditNo,
            [this](int slot, const std::string& name) {
                model_.slotButtons[std::size_t(slot - 1)] = name;
                cmdSno_[std::size_t(slot - 1)]->setText(q(name));
            },
            this);
    return *shortCut_;
}

DialSettingView& DialerView::dialSetting()
{
    if (!dialSetting_)
        dialSetting_ = std::make_unique<DialSettingView>(prog_.ini.profile(), prog_.messenger, this);
    return *dialSetting_;
}

bool DialerView::load()
{
    // Clearing a box that held a number also sends textChanged, which tells the model that the
    // number is gone.
    txtDial_->clear();
    const bool ok = model_.load();
    apply();
    // Set explicitly, because clearing a box that was already empty sends no textChanged.
    cmdDial_->setEnabled(false);
    centreOnScreen(this);
    txtDial_->setFocus();
    return ok;
}

void DialerView::apply()
{
    setWindowTitle(q(model_.title));
    menFile_->setTitle(q(model_.fileMenu));
    menFileSet_->setText(q(model_.dialSettingItem));
    menFileExit_->setText(q(model_.exitItem));
    menEdit_->setTitle(q(model_.editMenu));
    menEditShort_->setText(q(model_.shortEditItem));
    lblTelNo_->setText(q(model_.telNoMsg));
    cmdDial_->setText(q(model_.dialButton));
    frmShortCut_->setTitle(q(model_.frameName));
    for (int i = 0; i < 12; ++i)
        cmdNo_[i]->setText(q(model_.numButtons[i]));
    for (int i = 0; i < 10; ++i) {
        lblSno_[i]->setText(q(model_.slotLabels[i]));
        cmdSno_[i]->setText(q(model_.slotButtons[i]));
    }
}

void DialerView::run()
{
    load();
    exec();
}

// Types at the cursor and replaces selected text, as a real key would; the textChanged handler
// then updates the Dial button.
void DialerView::typeKey(int i)
{
    txtDial_->setFocus();
    txtDial_->insert(QString(QChar(DialerModel::keypadChar(i))));
}

// Asks the model about slot button i. A non-zero answer is the number of a slot to edit and opens
// the editor there; 0 means that name and number were found and go into the boxes. Picking a slot
// does not dial by itself.
void DialerView::pickSlot(int i)
{
    std::string name, number;
    const int free = model_.pickSlot(i, name, number);
    if (free != 0) {
        editSlot(free);
    } else {
        txtDummy_->setText(q(name));
        txtDial_->setText(q(number));
    }
    txtDial_->setFocus();
}

void DialerView::editSlot(int slot)
{
    // Must be set before run(): the editor reads it through its reference in firstPaint() and sets
    // it back to 0.
    shortcutEditNo = slot;
    shortCut().run();
}

bool DialerView::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < 10; ++i)
            if (o == cmdSno_[i]) {
                // A right click on button i edits slot i + 1, so the first button opens slot 1.
                // The release is swallowed; the left button falls through to the base class and
                // arrives as clicked().
                if (static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
                    editSlot(i + 1);
                    txtDial_->setFocus();
                    return true;
                }
                break;
            }
    }
    return QDialog::eventFilter(o, e);
}

void DialerView::dial()
{
    // Keeps a call that arrives while Dial is disabled from opening the dialling window.
    if (!cmdDial_->isEnabled())
        return;
    // Blocks until the dialling window has closed; the command file path is the one stored by
    // dialOn().
    telephone().run(plat::toAnsi(txtDial_->text()), prog_.st.g_CmdFilePath);
    txtDial_->setFocus();
}

// ---- the main window's entries ----

DialWindows::DialWindows(Program& prog, Clock& clock, EditorHooks hooks, QWidget* parent)
    : prog_(prog), clock_(clock), hooks_(std::move(hooks)), parent_(parent)
{
}

DialWindows::~DialWindows() = default;

InitialView& DialWindows::initialView()
{
    if (!initial_)
        initial_ = std::make_unique<InitialView>(prog_.ini.profile(), prog_.messenger, parent_);
    return *initial_;
}

VersionInfView& DialWindows::aboutView()
{
    if (!about_)
        about_ = std::make_unique<VersionInfView>(prog_.ini.profile(), prog_.messenger, parent_);
    return *about_;
}

// The pad gets a copy of the runStatus hook when it is created, so the hooks must be complete
// before the first use.
DialerView& DialWindows::dialer()
{
    if (!dialer_)
        dialer_ = std::make_unique<DialerView>(prog_, clock_, hooks_.runStatus, parent_);
    return *dialer_;
}

CmdWizardView& DialWindows::wizardView()
{
    if (!wizard_) {
        WizardFinish f;
        // The hooks are copied and not moved, since dialer() needs runStatus as well.
        f.setEditorText = hooks_.setText;
        f.setEditorCaption = hooks_.setCaption;
        f.runStatus = hooks_.runStatus;
        // Created without a parent, unlike the other windows here, so it is a top-level window of
        // its own and its lifetime rests on wizard_ alone.
        wizard_ = std::make_unique<CmdWizardView>(prog_, std::move(f), hooks_.wizardClosed, nullptr);
    }
    return *wizard_;
}

void DialWindows::initial() { initialView().run(); }

void DialWindows::about() { aboutView().run(); }

// Prepares the command file from the program's current text and opens the dial pad only if that
// worked. A non-empty reason marks failure: it is shown under the program's caption and the pad
// stays closed.
void DialWindows::dialOn()
{
    CommState& st = prog_.st;
    const std::string title = prog_.caption();
    DialOnResult r = PrepareDialOn(prog_.text(), CmdTmpPath(), [](std::string_view bytes, std::string* reason) {
        // The old temporary file goes first, so a failed write does not leave the previous
        // commands to be sent.
        deleteCmdTmp();
        return writeCmdTmp(bytes, reason);
    });
    // Stored before the pad opens, because the pad passes this path on when the number changes and
    // when it dials.
    st.g_CmdFilePath = r.cmdFilePath;
    if (!r.reason.empty()) {
        prog_.messenger.show(0, title, r.reason);
        return;
    }
    dialer().run();
}

void DialWindows::dialOff()
{
    const std::string title = prog_.caption();
    // The header-only command file is given as a callable, so it is made only if DialOff() asks
    // for it.
    DialOff(prog_.ini.profile(), prog_.messenger, prog_.link, prog_.sleeper,
            [&] { return MakeHeaderOnlyCmdFile(prog_.ini, prog_.st, title); }, CmdTmpPath(), title);
}

void DialWindows::wizard() { wizardView().openWizard(); }

}  // namespace comm
