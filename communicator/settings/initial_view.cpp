/*
 * Shows the model's captions, enabled flags and selection as framed groups of radio buttons, and
 * passes clicks and OK back to it. The constructor only builds the widgets and wires their
 * signals; their texts and states come from apply(). load() therefore fills the model first and
 * then copies it into the widgets, and run() does this before each modal exec().
 */
#include "settings/initial_view.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/qt_dialog.h"
#include "placement/placement.h"
#include "plat/qt_ansi.h"
#include "plat/serial.h"

namespace comm {

InitialView::InitialView(Profile& ini, Messages& msg, QWidget* parent) : QDialog(parent), model_(ini, msg)
{
    setModal(true);
    static const char* const kFrames[4] = {"DuplexFrame", "ComPortFrame", "DataRateFrame", "PLUTextFrame"};
    static const char* const kOptions[4] = {"optDuplexType", "optComPort", "optDataRate", "optPLUText"};
    auto* grid = new QGridLayout(this);
    for (int g = 0; g < 4; ++g) {
        frames_[g] = new QGroupBox(this);
        frames_[g]->setObjectName(kFrames[g]);
        groups_[g] = new QButtonGroup(this);
        auto* col = new QVBoxLayout(frames_[g]);
        // options_ has room for five buttons in each group, but only the first kCount[g] are
        // created. The rest stay null, so a loop over them must stop at kCount.
        for (int i = 0; i < InitialModel::kCount[g]; ++i) {
            auto* b = new QRadioButton(frames_[g]);
            b->setObjectName(controlName(kOptions[g], i));
            // The button id equals the option index, so idClicked can hand it to the model
            // unchanged.
            groups_[g]->addButton(b, i);
            col->addWidget(b);
            options_[g][i] = b;
        }
        // idClicked reports clicks, not setChecked(), so filling the widgets in apply() does not
        // call back into the model.
        connect(groups_[g], &QButtonGroup::idClicked, this,
                [this, g](int id) { model_.click(static_cast<InitialModel::Group>(g), id); });
    }
    // Duplex, COM port and PLU text down the left, data rate at the right.
    grid->addWidget(frames_[InitialModel::Duplex], 0, 0);
    grid->addWidget(frames_[InitialModel::ComPort], 1, 0);
    grid->addWidget(frames_[InitialModel::PluText], 2, 0);
    grid->addWidget(frames_[InitialModel::DataRate], 0, 1, 3, 1);
    grid->addLayout(okCancelRow(this, cmdOk_, cmdCan_), 3, 0, 1, 2);
    connect(cmdOk_, &QPushButton::clicked, this, [this] {
        model_.save();
        accept();
    });
    connect(cmdCan_, &QPushButton::clicked, this, &QDialog::reject);
}

bool InitialView::load()
{
    const bool ok = model_.load();
    // Runs even when the model's load failed, so the widgets show whatever the model now holds.
    apply();
    ui::CenterLaidOutForm(*this);
    return ok;
}

void InitialView::apply()
{
    setWindowTitle(plat::fromAnsi(model_.title));
    cmdOk_->setText(plat::fromAnsi(model_.okButton));
    cmdCan_->setText(plat::fromAnsi(model_.cancelButton));
    for (int g = 0; g < 4; ++g) {
        frames_[g]->setTitle(plat::fromAnsi(model_.frames[g]));
        // None checked unless the model selected one.
        groups_[g]->setExclusive(false);
        for (int i = 0; i < InitialModel::kCount[g]; ++i) {
            options_[g][i]->setText(plat::fromAnsi(model_.captions[g][i]));
            options_[g][i]->setEnabled(model_.enabled[g][i]);
            // With selected at -1 this unchecks the whole group. An exclusive QButtonGroup would
            // not let its checked button be unchecked, which is why exclusivity returns only after
            // the loop.
            options_[g][i]->setChecked(model_.selected[g] == i);
        }
        groups_[g]->setExclusive(true);
    }
    // The device each COM port stands for; the captions stay MELTRIN.INI's.
    for (int i = 0; i < InitialModel::kCount[InitialModel::ComPort]; ++i)
        options_[InitialModel::ComPort][i]->setToolTip(
            QString::fromStdString(plat::mappingText(plat::serialMapping(i + 1))));
}

void InitialView::run()
{
    load();
    exec();
}

}  // namespace comm
