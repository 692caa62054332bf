/*
 * Connects the dial pad's controls to DialerModel and opens the windows reached from it. The
 * constructor builds the controls without captions; load() fetches these on each opening and
 * apply() shows them. Keypad, speed-dial and typed input all end in txtDial_, whose change handler
 * switches the Dial button. The three child windows are created on first use and then kept.
 * `shortcutEditNo` is shared by reference with the speed-dial editor and must be set before that
 * editor runs.
 */
#include "dial/dialer_view.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/qt_dialog.h"
#include "placement/placement.h"
#include "plat/qt_ansi.h"
#include "vbtextbox/vbtextbox.h"

namespace comm {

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
    txtDial_ = new ui::VbTextBox(this);
    txtDial_->setObjectName("txtDial");
    txtDial_->setVbMaxLength(0);  // no limit
    txtDummy_ = new ui::VbTextBox(this);
    txtDummy_->setObjectName("txtDummy");
    txtDummy_->hide();
    cmdDial_ = new QPushButton(this);
    cmdDial_->setObjectName("cmdDial");
    // Enter presses Dial. The keypad and speed-dial buttons have autoDefault off, or the one with
    // the focus would take Enter over.
    cmdDial_->setDefault(true);
    left->addWidget(lblTelNo_);
    left->addWidget(txtDial_);
    left->addWidget(cmdDial_);
    auto* pad = new QGridLayout;
    // 1 2 3 / 4 5 6 / 7 8 9 / * 0 #
    static const int kPlace[12][2] = {{3, 1}, {0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1},
                                      {1, 2}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 2}};
    // kPlace is indexed by key, not by position: key 0 goes to row 3, column 1, and keys 10 and 11
    // to either side of it.
    for (int i = 0; i < 12; ++i) {
        cmdNo_[i] = new QPushButton(this);
        cmdNo_[i]->setObjectName(controlName("cmdNo", i));
        cmdNo_[i]->setAutoDefault(false);
        pad->addWidget(cmdNo_[i], kPlace[i][0], kPlace[i][1]);
        connect(cmdNo_[i], &QPushButton::clicked, this, [this, i] { typeKey(i); });
    }
    left->addLayout(pad);
    // The shortcut list is the taller column: the spare height goes below the
    // pad, so the number's caption stays right above its box.
    left->addStretch(1);
    outer->addLayout(left);
    frmShortCut_ = new QGroupBox(this);
    frmShortCut_->setObjectName("frmShortCut");
    auto* slotGrid = new QGridLayout(frmShortCut_);
    for (int i = 0; i < 10; ++i) {
        lblSno_[i] = new QLabel(frmShortCut_);
        lblSno_[i]->setObjectName(controlName("lblSno", i));
        cmdSno_[i] = new QPushButton(frmShortCut_);
        cmdSno_[i]->setObjectName(controlName("cmdSno", i));
        cmdSno_[i]->setAutoDefault(false);
        cmdSno_[i]->setMinimumWidth(160);
        // clicked() comes from the left button only, so right clicks are caught in eventFilter.
        cmdSno_[i]->installEventFilter(this);
        slotGrid->addWidget(lblSno_[i], i, 0);
        slotGrid->addWidget(cmdSno_[i], i, 1);
        connect(cmdSno_[i], &QPushButton::clicked, this, [this, i] { pickSlot(i); });
    }
    outer->addWidget(frmShortCut_);

    // textChanged also fires for text set by code, so keypad and speed-dial input update the Dial
    // button as typing does.
    connect(txtDial_, &QLineEdit::textChanged, this, [this](const QString& t) {
        model_.numberChanged(plat::toAnsi(t), prog_.st.g_CmdFilePath);
        cmdDial_->setEnabled(model_.dialEnabled());
    });
    connect(cmdDial_, &QPushButton::clicked, this, [this] { dial(); });
    connect(menFileSet_, &QAction::triggered, this, [this] { dialSetting().run(); });
    connect(menFileExit_, &QAction::triggered, this, &QDialog::reject);
    connect(menEditShort_, &QAction::triggered, this, [this] {
        // With 0 the editor opens with an empty slot box instead of searching for a slot.
        shortcutEditNo = 0;
        shortCut().run();
    });
}

DialerView::~DialerView() = default;

TelePhoneView& DialerView::telephone()
{
    if (!tel_) {
        tel_ = std::make_unique<TelePhoneView>(prog_.ini.profile(), prog_.messenger, prog_.link, prog_.sleeper, clock_,
                                               this);
        // The mode is stored before runStatus_ is called, so the callback already finds 1 there.
        tel_->connected = [this] {
            prog_.st.g_ModemMode = 1;
            if (runStatus_)
                runStatus_();
        };
    }
    return *tel_;
}

ShortCutView& DialerView::shortCut()
{
    // The editor keeps a reference to `shortcutEditNo`, so a value set before a later run()
    // reaches the same window object.
    if (!shortCut_)
        shortCut_ = std::make_unique<ShortCutView>(
            prog_.ini.profile(), prog_.messenger, shortcutEditNo,
            [this](int slot, const std::string& name) {
                // Slots count from 1 and the arrays from 0: saving slot 3 updates element 2. Both
                // the model's caption and the button change, because pickSlot decides from the
                // model whether a slot is free.
                model_.slotButtons[std::size_t(slot - 1)] = name;
                cmdSno_[std::size_t(slot - 1)]->setText(plat::fromAnsi(name));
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
    txtDial_->clear();
    const bool ok = model_.load();
    // Runs after a failed load as well, so texts that were cleared and not read again show as
    // blank.
    apply();
    // Clearing a box that is already empty sends no textChanged, so the button is disabled here
    // explicitly.
    cmdDial_->setEnabled(false);
    ui::CenterLaidOutForm(*this);
    txtDial_->setFocus();
    return ok;
}

void DialerView::apply()
{
    setWindowTitle(plat::fromAnsi(model_.title));
    menFile_->setTitle(plat::fromAnsi(model_.fileMenu));
    menFileSet_->setText(plat::fromAnsi(model_.dialSettingItem));
    menFileExit_->setText(plat::fromAnsi(model_.exitItem));
    menEdit_->setTitle(plat::fromAnsi(model_.editMenu));
    menEditShort_->setText(plat::fromAnsi(model_.shortEditItem));
    lblTelNo_->setText(plat::fromAnsi(model_.telNoMsg));
    cmdDial_->setText(plat::fromAnsi(model_.dialButton));
    frmShortCut_->setTitle(plat::fromAnsi(model_.frameName));
    for (int i = 0; i < 12; ++i)
        cmdNo_[i]->setText(plat::fromAnsi(model_.numButtons[i]));
    for (int i = 0; i < 10; ++i) {
        lblSno_[i]->setText(plat::fromAnsi(model_.slotLabels[i]));
        cmdSno_[i]->setText(plat::fromAnsi(model_.slotButtons[i]));
    }
}

void DialerView::run()
{
    load();
    exec();
}

void DialerView::typeKey(int i)
{
    txtDial_->setFocus();
    // insert() works at the cursor and replaces a selection. The character comes from the key's
    // index, so a changed caption does not alter what is dialled.
    txtDial_->insert(QString(QChar(DialerModel::keypadChar(i))));
}

void DialerView::pickSlot(int i)
{
    std::string name, number;
    // A non-zero result is the number of a free slot, which opens the editor; 0 means the entry
    // was looked up and the number goes into the box.
    const int free = model_.pickSlot(i, name, number);
    if (free != 0) {
        editSlot(free);
    } else {
        txtDummy_->setText(plat::fromAnsi(name));
        txtDial_->setText(plat::fromAnsi(number));
    }
    txtDial_->setFocus();
}

void DialerView::editSlot(int slot)
{
    // Set before run(), since the editor picks the number up shortly after it opens.
    shortcutEditNo = slot;
    shortCut().run();
}

// Handles the right button's release on a speed-dial button by opening the editor for that slot,
// named or free: element 2 opens slot 3. Returning true ends that event there. A left release
// passes on to the button, which needs it to emit clicked().
bool DialerView::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < 10; ++i)
            if (o == cmdSno_[i]) {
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
    // Checks the state numberChanged has set, so dialling needs the same number and command file
    // as the button.
    if (!cmdDial_->isEnabled())
        return;
    telephone().run(plat::toAnsi(txtDial_->text()), prog_.st.g_CmdFilePath);
    // run() has returned by now; the focus goes back to the box for the next number.
    txtDial_->setFocus();
}

}  // namespace comm
