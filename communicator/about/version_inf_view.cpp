/*
 * Shows the about dialog: the constructor builds four centred labels and an OK button without
 * texts, and run() fills them through load() and blocks until the dialog closes. The texts come
 * from the model as ANSI strings and are converted on the way into the widgets.
 */
#include "about/version_inf_view.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "placement/placement.h"
#include "plat/qt_ansi.h"

namespace comm {

VersionInfView::VersionInfView(Profile& ini, Messages& msg, QWidget* parent) : QDialog(parent), model_(ini, msg)
{
    setModal(true);
    auto* col = new QVBoxLayout(this);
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
    // The widgets are filled even when the model reports failure, so they show whatever it did
    // read.
    const bool ok = model_.load();
    setWindowTitle(plat::fromAnsi(model_.title));
    lblProductName_->setText(plat::fromAnsi(model_.productName));
    lblVersion_->setText(plat::fromAnsi(model_.version));
    lblCopyright_->setText(plat::fromAnsi(model_.copyright));
    lblComments_->setText(plat::fromAnsi(model_.comments));
    cmdOk_->setText(plat::fromAnsi(model_.okButton));
    // Centred last, once the texts that decide the size are in.
    ui::CenterLaidOutForm(*this);
    return ok;
}

void VersionInfView::run()
{
    // The result is dropped: the dialog opens after a failed read too.
    load();
    exec();
}

}  // namespace comm
