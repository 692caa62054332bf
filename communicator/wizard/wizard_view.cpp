#include "wizard/wizard_view.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "base/qt_dialog.h"
#include "placement/placement.h"
#include "form/form.h"
#include "plat/path.h"
#include "plat/qt_ansi.h"
#include "program/shared_procs.h"
#include "twips/twips.h"
#include "vbtextbox/vbtextbox.h"

namespace comm {

namespace {

constexpr int kLineHeight = 255;  // one message or summary line
constexpr int kItemsTop = 2880;   // boxes, list and options below ten message lines

bool allDigits(const std::string& s)
{
    const std::string t = trimBlanks(s);
    if (t.empty())
        return false;
    for (char c : t)
        if (c < '0' || c > '9')
            return false;
    return true;
}

}  // namespace

CmdWizardView::CmdWizardView(Program& prog, WizardFinish finish, std::function<void()> closed, QWidget* parent)
    : QDialog(parent), prog_(prog), model_(prog.st, prog.ini.profile(), prog.messenger, prog.dialogs),
      finish_(std::move(finish)), closed_(std::move(closed))
{
    setModal(false);
    setWindowTitle("Command Wizard");
    frmSelWiz_ = new QGroupBox(this);
    frmSelWiz_->setObjectName("frmSelWiz");
    for (int i = 0; i < 10; ++i) {
        lblWizard_[i] = new QLabel(frmSelWiz_);
        lblWizard_[i]->setObjectName(controlName("lblWizard", i));
    }
    imgWiz_ = new QLabel(this);
    imgWiz_->setObjectName("imgWiz");
    imgWiz_->setAlignment(Qt::AlignCenter);
    static const char* const kFrame[3] = {"frmWiz1", "frmWiz2", "frmWiz3"};
    static const char* const kMsg[3] = {"lblMsg1", "lblMsg2", "lblMsg3"};
    static const char* const kCan[3] = {"cmdCan1", "cmdCan2", "cmdCan3"};
    static const char* const kBack[3] = {"cmdBack1", "cmdBack2", "cmdBack3"};
    static const char* const kNext[3] = {"cmdNext1", "cmdNext2", "cmdNext3"};
    for (int k = 0; k < 3; ++k) {
        frmWiz_[k] = new QFrame(this);
        frmWiz_[k]->setObjectName(kFrame[k]);
        frmWiz_[k]->setFrameShape(QFrame::StyledPanel);
        for (int i = 0; i < 10; ++i) {
            lblMsg_[k][i] = new QLabel(frmWiz_[k]);
            lblMsg_[k][i]->setObjectName(controlName(kMsg[k], i));
        }
        cmdCan_[k] = new QPushButton(frmWiz_[k]);
        cmdCan_[k]->setObjectName(kCan[k]);
        cmdBack_[k] = new QPushButton(frmWiz_[k]);
        cmdBack_[k]->setObjectName(kBack[k]);
        cmdNext_[k] = new QPushButton(frmWiz_[k]);
        cmdNext_[k]->setObjectName(kNext[k]);
        for (QPushButton* b : {cmdCan_[k], cmdBack_[k], cmdNext_[k]})
            b->setAutoDefault(false);
        connect(cmdCan_[k], &QPushButton::clicked, this, [this] { cancel(); });
        connect(cmdBack_[k], &QPushButton::clicked, this, [this] { back(); });
        connect(cmdNext_[k], &QPushButton::clicked, this, [this] { next(); });
    }
    for (int i = 0; i < 5; ++i) {
        lblTMsg1_[i] = new QLabel(frmWiz_[0]);
        lblTMsg1_[i]->setObjectName(controlName("lblTMsg1", i));
        ui::VbTextBox* t = new ui::VbTextBox(frmWiz_[0]);
        txtWiz1_[i] = t;
        t->setObjectName(controlName("txtWiz1", i));
        t->installEventFilter(this);
        connect(t, &ui::VbTextBox::gotFocus, this, [t] { QTimer::singleShot(0, t, [t] { t->selectAll(); }); });
        // Enter moves on like Tab; a box with an input limit takes digits only.
        t->keys.keyPress = [this, i](int& key) {
            const InputLimit lim = WizardModel::ParseInputLimit(model_.page.boxes[std::size_t(i)].tag);
            bool tab = false;
            key = FilterDigitKey(key, lim.kind != 0, &tab);
            if (tab)
                focusNextChild();
        };
    }
    lstWiz2_ = new QListWidget(frmWiz_[1]);
    lstWiz2_->setObjectName("lstWiz2");
    lstWiz2_->installEventFilter(this);
    for (int i = 0; i < 10; ++i) {
        optWiz3_[i] = new QRadioButton(frmWiz_[2]);
        optWiz3_[i]->setObjectName(controlName("optWiz3", i));
        optWiz3_[i]->installEventFilter(this);
    }
    model_.loadPicture = [this](const std::string& path, std::string& error) { return loadPicture(path, error); };
    arrange();
}

// The fixed layout, in twips.
void CmdWizardView::arrange()
{
    using ui::twips::toPixels;
    setFixedSize(toPixels(10320), toPixels(6480));
    frmSelWiz_->setGeometry(ui::form::pixelRect(45, 0, 5010, 2670));
    for (int i = 0; i < 10; ++i)
        lblWizard_[i]->setGeometry(ui::form::pixelRect(120, 240 + i * kLineHeight - (i ? 0 : 0), 4800, kLineHeight));
    imgWiz_->setGeometry(ui::form::pixelRect(45, 2760, 5010, 3240));
    for (int k = 0; k < 3; ++k) {
        frmWiz_[k]->setGeometry(ui::form::pixelRect(5130, 0, 5010, 6000));
        for (int i = 0; i < 10; ++i)
            lblMsg_[k][i]->setGeometry(ui::form::pixelRect(120, 120 + i * kLineHeight, 4770, kLineHeight));
        cmdCan_[k]->setGeometry(ui::form::pixelRect(315, 5445, 1260, 420));
        cmdBack_[k]->setGeometry(ui::form::pixelRect(1845, 5445, 1260, 420));
        cmdNext_[k]->setGeometry(ui::form::pixelRect(3375, 5445, 1260, 420));
        frmWiz_[k]->hide();
    }
    for (int i = 0; i < 5; ++i) {
        lblTMsg1_[i]->setGeometry(ui::form::pixelRect(120, kItemsTop + i * 480, 2300, 315));
        txtWiz1_[i]->setGeometry(ui::form::pixelRect(2460, kItemsTop + i * 480, 2400, 315));
        txtWiz1_[i]->hide();
    }
    lstWiz2_->setGeometry(ui::form::pixelRect(120, kItemsTop, 4770, 2400));
    for (int i = 0; i < 10; ++i) {
        optWiz3_[i]->setGeometry(ui::form::pixelRect(240, kItemsTop + i * 250, 4650, 250));
        optWiz3_[i]->hide();
    }
}

bool CmdWizardView::loadPicture(const std::string& path, std::string& error)
{
    imgWiz_->clear();
    auto native = plat::toNative(path, plat::PathMode::Existing);
    if (!native) {
        error = "File not found: " + path;
        return false;
    }
    QImageReader reader(QString::fromStdString(*native));
    QImage image = reader.read();
    if (image.isNull()) {
        error = plat::toAnsi(reader.errorString()) + ": " + path;
        return false;
    }
    imgWiz_->setPixmap(QPixmap::fromImage(image));
    return true;
}

void CmdWizardView::openWizard()
{
    prog_.st.g_LoadedTextSaved = false;
    prog_.st.g_WizardUp = true;
    open_ = true;
    arrange();
    setWindowTitle("Command Wizard");
    model_.caption = "Command Wizard";
    model_.wantShow = false;
    for (auto& f : frmWiz_)
        f->hide();
    model_.open();
    render();
    ui::CenterLaidOutForm(*this);
    setFixedSize(ui::twips::toPixels(10320), ui::twips::toPixels(6480));
    show();
    raise();
    activateWindow();
}

void CmdWizardView::render()
{
    const WizardPage& p = model_.page;
    setWindowTitle(plat::fromAnsi(model_.caption));
    for (int i = 0; i < 10; ++i)
        lblWizard_[i]->setText(plat::fromAnsi(model_.summary[i]));
    const int kind = model_.PageKind;
    for (int k = 0; k < 3; ++k) {
        frmWiz_[k]->setVisible(kind == k + 1);
        for (int i = 0; i < 10; ++i)
            lblMsg_[k][i]->setText(plat::fromAnsi(p.msg[k][i]));
        cmdCan_[k]->setText(plat::fromAnsi(p.buttons[k][0]));
        cmdBack_[k]->setText(plat::fromAnsi(p.buttons[k][1]));
        cmdNext_[k]->setText(plat::fromAnsi(p.buttons[k][2]));
        cmdNext_[k]->setEnabled(p.nextEnabled);
    }
    cmdBack_[2]->setEnabled(p.backEnabled);
    for (int i = 0; i < 5; ++i) {
        const auto& b = p.boxes[i];
        lblTMsg1_[i]->setText(plat::fromAnsi(b.caption));
        txtWiz1_[i]->setVisible(b.visible);
        txtWiz1_[i]->setVbMaxLength(b.maxLength);
        txtWiz1_[i]->setText(plat::fromAnsi(b.text));
    }
    lstWiz2_->clear();
    for (const auto& e : p.entries)
        lstWiz2_->addItem(plat::fromAnsi(e.caption));
    if (kind == 2 && p.selected >= 0 && p.selected < lstWiz2_->count())
        lstWiz2_->setCurrentRow(p.selected);
    for (int i = 0; i < 10; ++i) {
        const auto& o = p.options[i];
        optWiz3_[i]->setAutoExclusive(false);
        optWiz3_[i]->setText(plat::fromAnsi(o.caption));
        optWiz3_[i]->setVisible(o.visible);
        optWiz3_[i]->setFocusPolicy(o.visible ? Qt::StrongFocus : Qt::NoFocus);
        optWiz3_[i]->setChecked(kind == 3 && p.selected == i);
    }
    for (auto* o : optWiz3_)
        o->setAutoExclusive(true);
    switch (p.focus) {
    case WizardPage::Focus::Box:
        if (p.focusIndex >= 0 && p.focusIndex < 5)
            txtWiz1_[std::size_t(p.focusIndex)]->setFocus();
        break;
    case WizardPage::Focus::List: lstWiz2_->setFocus(); break;
    case WizardPage::Focus::Option:
        if (p.focusIndex >= 0 && p.focusIndex < 10)
            optWiz3_[std::size_t(p.focusIndex)]->setFocus();
        break;
    case WizardPage::Focus::Next:
        if (kind >= 1 && kind <= 3)
            cmdNext_[std::size_t(kind - 1)]->setFocus();
        break;
    case WizardPage::Focus::None: break;
    }
}

void CmdWizardView::collect()
{
    WizardPage& p = model_.page;
    for (int i = 0; i < 5; ++i)
        p.boxes[i].text = plat::toAnsi(txtWiz1_[i]->text());
    if (model_.PageKind == 2) {
        p.selected = lstWiz2_->currentRow();
    } else if (model_.PageKind == 3) {
        p.selected = -1;
        for (int i = 0; i < 10; ++i)
            if (optWiz3_[i]->isVisible() && optWiz3_[i]->isChecked()) {
                p.selected = i;
                break;
            }
    }
}

void CmdWizardView::next()
{
    collect();
    if (!model_.next()) {
        render();
        return;
    }
    // The final page: run the command file or save it.
    WizardFinish f = finish_;
    f.hideWizard = [this] { hide(); };
    bool saved = false;
    if (FinishWizard(model_, prog_.st, prog_.ini, prog_.messenger, prog_.dialogs, f, &saved)) {
        prog_.st.g_LoadedTextSaved = saved;
        unload();
        return;
    }
    if (!isVisible())
        show();
    render();
}

void CmdWizardView::back()
{
    collect();
    model_.back();
    render();
}

void CmdWizardView::cancel()
{
    model_.cancel();
    unload();
}

void CmdWizardView::unload()
{
    hide();
    if (open_) {
        open_ = false;
        prog_.st.g_WizardUp = false;
        if (closed_)
            closed_();
    }
}

void CmdWizardView::closeEvent(QCloseEvent* e)
{
    // The close box keeps g_LoadedText for the editor.
    e->accept();
    QDialog::closeEvent(e);
    unload();
}

void CmdWizardView::reject()
{
    // Esc is the shown page's Cancel.
    const int kind = model_.PageKind;
    if (kind >= 1 && kind <= 3 && frmWiz_[std::size_t(kind - 1)]->isVisible())
        cmdCan_[std::size_t(kind - 1)]->click();
    else
        cancel();
}

bool CmdWizardView::eventFilter(QObject* o, QEvent* e)
{
    for (ui::VbTextBox* t : txtWiz1_) {
        if (o != t)
            continue;
        // At once, not on the deferred LostFocus: the click that moved the
        // focus reads the box next.
        if (e->type() == QEvent::FocusOut) {
            // A number is shown with leading zeros to the box's length.
            const std::string text = plat::toAnsi(t->text());
            if (allDigits(text) && t->vbMaxLength() > 0)
                t->setText(plat::fromAnsi(PadWithZeros(text, t->vbMaxLength())));
            t->selectAll();
        }
        return false;
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            (o == lstWiz2_ || qobject_cast<QRadioButton*>(o))) {
            focusNextChild();
            return false;
        }
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace comm
