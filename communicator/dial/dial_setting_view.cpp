/*
 * Shows the tone or pulse choice that DialSettingModel reads and writes. The constructor builds
 * the controls without texts; load() then fills them on each opening, clears both options and
 * queues firstActivation(), which selects the stored one. OK hands the checked index to the model
 * and closes the window.
 */
#include "dial/dial_setting_view.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "base/qt_dialog.h"
#include "placement/placement.h"
#include "plat/qt_ansi.h"

namespace comm {

DialSettingView::DialSettingView(Profile& ini, Messages& msg, QWidget* parent) : QDialog(parent), model_(ini, msg)
{
    setModal(true);
    auto* col = new QVBoxLayout(this);
    lblMsg_ = new QLabel(this);
    lblMsg_->setObjectName("lblMsg");
    col->addWidget(lblMsg_);
    for (int i = 0; i < 2; ++i) {
        optDial_[i] = new QRadioButton(this);
        optDial_[i]->setObjectName(controlName("optDial", i));
        col->addWidget(optDial_[i]);
    }
    col->addLayout(okCancelRow(this, cmdOk_, cmdCan_));
    connect(cmdOk_, &QPushButton::clicked, this, [this] {
        // With neither option checked the model gets -1, which its ok() leaves unwritten.
        model_.ok(optDial_[1]->isChecked() ? 1 : optDial_[0]->isChecked() ? 0 : -1);
        accept();
    });
    connect(cmdCan_, &QPushButton::clicked, this, &QDialog::reject);
}

bool DialSettingView::load()
{
    const bool ok = model_.load();
    setWindowTitle(plat::fromAnsi(model_.title));
    lblMsg_->setText(plat::fromAnsi(model_.msg01));
    optDial_[0]->setText(plat::fromAnsi(model_.toneCaption));
    optDial_[1]->setText(plat::fromAnsi(model_.pulseCaption));
    cmdOk_->setText(plat::fromAnsi(model_.okButton));
    cmdCan_->setText(plat::fromAnsi(model_.cancelButton));
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while
    // both are cleared.
    optDial_[0]->setAutoExclusive(false);
    optDial_[1]->setAutoExclusive(false);
    optDial_[0]->setChecked(false);
    optDial_[1]->setChecked(false);
    optDial_[0]->setAutoExclusive(true);
    optDial_[1]->setAutoExclusive(true);
    optionFocused_ = false;
    ui::CenterLaidOutForm(*this);
    // The zero timer fires from the event loop, which run() enters with exec() after this load.
    QTimer::singleShot(0, this, [this] { firstActivation(); });
    return ok;
}

void DialSettingView::firstActivation()
{
    // load() resets the flag; a second queued call in the same opening then leaves the user's
    // choice alone.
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

}  // namespace comm
