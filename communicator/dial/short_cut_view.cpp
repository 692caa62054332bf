/*
 * Lets the user look up a speed-dial slot, edit its name and number and save them through
 * ShortCutModel. Name and number stay disabled until a search succeeds, and are disabled again
 * when the focus enters the slot box or the search button. load() prepares each opening and queues
 * firstPaint(), which searches at once if the owner has preset a slot. A completed save is
 * reported to the owner through `saved_`.
 */
#include "dial/short_cut_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "placement/placement.h"
#include "plat/qt_ansi.h"
#include "program/shared_procs.h"
#include "vbtextbox/vbtextbox.h"

namespace comm {

// `editNo` is held by reference and written back to, so the caller's variable must outlive this
// window.
ShortCutView::ShortCutView(Profile& ini, Messages& msg, int& editNo, std::function<void(int, const std::string&)> saved,
                           QWidget* parent)
    : QDialog(parent), model_(ini, msg), editNo_(editNo), saved_(std::move(saved))
{
    setModal(true);
    // Names a control and returns it with its own type, so creation and naming fit in one
    // assignment.
    auto mk = [this](auto* w, const char* name) {
        w->setObjectName(name);
        return w;
    };
    lblEditno_ = mk(new QLabel(this), "lblEditno");
    txtEditno_ = mk(new ui::VbTextBox(this), "txtEditno");
    // Two characters are enough for the highest slot, 10.
    txtEditno_->setVbMaxLength(2);
    cmdSearch_ = mk(new QPushButton(this), "cmdSearch");
    lblName_ = mk(new QLabel(this), "lblName");
    txtName_ = mk(new ui::VbTextBox(this), "txtName");
    lblTelNo_ = mk(new QLabel(this), "lblTelNo");
    txtTelNo_ = mk(new ui::VbTextBox(this), "txtTelNo");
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
    // This chain serves Enter too, which moves on through focusNextChild().
    setTabOrder(txtEditno_, cmdSearch_);
    setTabOrder(cmdSearch_, txtName_);
    setTabOrder(txtName_, txtTelNo_);
    setTabOrder(txtTelNo_, cmdSave_);
    setTabOrder(cmdSave_, cmdCan_);
    textBoxKeys(txtEditno_, true);
    textBoxKeys(txtName_, false);
    textBoxKeys(txtTelNo_, false);
    // The search button takes the entry boxes off like the slot box does.
    cmdSearch_->installEventFilter(this);
    connect(cmdSearch_, &QPushButton::clicked, this, [this] { search(); });
    connect(cmdSave_, &QPushButton::clicked, this, [this] { save(); });
    connect(cmdCan_, &QPushButton::clicked, this, &QDialog::reject);
}

void ShortCutView::textBoxKeys(ui::VbTextBox* box, bool digitsOnly)
{
    // Entering the slot box locks name and number, since the slot may now change; a new search
    // opens them again.
    connect(box, &ui::VbTextBox::gotFocus, this, [this, box] {
        if (box == txtEditno_)
            setEntry(false);
        // Selecting is put off until the focus event is over, because the mouse press that gave
        // the focus would otherwise drop the selection.
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
    });
    // Enter moves on like Tab; the slot box takes digits only. Esc is the
    // dialog's own key (Cancel) in every box: left to the dialog, not
    // swallowed as a character the slot box refuses (Save puts the focus
    // there, so Esc right after Save would do nothing).
    box->keys.keyPress = [this, digitsOnly](int& key) {
        if (key == 27)
            return;
        bool tab = false;
        // `key` is a reference, so the filter's result replaces the typed key. `tab` reports that
        // the focus should move on.
        key = FilterDigitKey(key, !digitsOnly, &tab);
        if (tab)
            focusNextChild();
    };
}

bool ShortCutView::load()
{
    setWindowTitle(QString());
    for (QLabel* l : {lblName_, lblTelNo_, lblEditno_})
        l->clear();
    for (ui::VbTextBox* t : {txtEditno_, txtName_, txtTelNo_})
        t->clear();
    const bool ok = model_.load();
    setWindowTitle(plat::fromAnsi(model_.title));
    lblName_->setText(plat::fromAnsi(model_.nameMsg));
    lblTelNo_->setText(plat::fromAnsi(model_.telNoMsg));
    lblEditno_->setText(plat::fromAnsi(model_.editNoMsg));
    // If the model's load stopped before the lengths, these are the earlier limits, or 0 on the
    // first opening.
    txtName_->setVbMaxLength(model_.nameMaxLength);
    txtTelNo_->setVbMaxLength(model_.telNoMaxLength);
    // An empty caption leaves the button's present text in place.
    if (!model_.searchButton.empty())
        cmdSearch_->setText(plat::fromAnsi(model_.searchButton));
    if (!model_.saveButton.empty())
        cmdSave_->setText(plat::fromAnsi(model_.saveButton));
    if (!model_.cancelButton.empty())
        cmdCan_->setText(plat::fromAnsi(model_.cancelButton));
    setEntry(false);
    ui::CenterLaidOutForm(*this);
    // Runs once exec() has started the event loop, so the search can set the focus in the open
    // window.
    QTimer::singleShot(0, this, [this] { firstPaint(); });
    return ok;
}

void ShortCutView::run()
{
    load();
    exec();
}

// With 3 preset, the box gets "3", slot 3 is read and the focus lands on the name. With 0 the
// window stays empty.
void ShortCutView::firstPaint()
{
    if (editNo_ == 0)
        return;
    txtEditno_->setText(QString::number(editNo_));
    search();
    // Resets the owner's variable as well, so the preset serves one opening.
    editNo_ = 0;
}

// Changes the model's flag and the four controls together, as search() reads the flag back.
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

void ShortCutView::search()
{
    std::string name, number;
    const auto f = model_.search(plat::toAnsi(txtEditno_->text()), name, number);
    // On any other result the name and number boxes keep their text.
    if (f == ShortCutModel::Focus::Name) {
        txtName_->setText(plat::fromAnsi(name));
        txtTelNo_->setText(plat::fromAnsi(number));
    }
    // Enabling comes before focus(), because a disabled box cannot take the focus.
    setEntry(model_.entryEnabled);
    focus(f);
}

void ShortCutView::save()
{
    int slot = 0;
    const std::string name = plat::toAnsi(txtName_->text());
    const auto f = model_.save(plat::toAnsi(txtEditno_->text()), name, plat::toAnsi(txtTelNo_->text()), slot);
    // The slot, not the focus value, tells whether anything was written. After a refused or failed
    // save the boxes keep their text for another try.
    if (slot != 0) {
        // The owner gets the name as typed, without the padding used in the ini.
        if (saved_)
            saved_(slot, name);
        for (ui::VbTextBox* t : {txtEditno_, txtName_, txtTelNo_})
            t->clear();
    }
    // After a save this enters the slot box, whose focus handler locks the entry boxes again.
    focus(f);
}

bool ShortCutView::eventFilter(QObject* o, QEvent* e)
{
    if (o == cmdSearch_ && e->type() == QEvent::FocusIn)
        setEntry(false);
    // The event is passed on, so the button still receives its focus.
    return QDialog::eventFilter(o, e);
}

}  // namespace comm
