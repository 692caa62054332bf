/*
 * Puts the dialling model into a modal dialog. run() loads the captions, queues the activation and
 * enters exec(); every Step the model returns goes through step(), which starts the poll timer or
 * closes the dialog. closing_ marks a close that is already dealt with, so that the close handlers
 * do not hang up a second time.
 */
#include "dial/telephone_view.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "placement/placement.h"
#include "plat/process.h"
#include "plat/qt_ansi.h"

namespace comm {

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
    // The timer stops first because the callback may run its own event loop, in which ticks would
    // go on arriving.
    model_.connected = [this] {
        timeOut_.stop();
        if (connected)
            connected();
    };
    connect(&timeOut_, &QTimer::timeout, this, [this] { step(model_.poll()); });
    connect(cmdCan_, &QPushButton::clicked, this, [this] {
        timeOut_.stop();
        model_.cancel();
        closeByProgram();
    });
}

void TelePhoneView::run(const std::string& numberBoxCp1252, const std::string& cmdFilePath)
{
    timeOut_.stop();
    closing_ = false;
    setWindowTitle(QString());
    lblStatus_->clear();
    cmdCan_->setText(QString());
    model_.load();
    setWindowTitle(plat::fromAnsi(model_.title));
    lblStatus_->setText(plat::fromAnsi(model_.status));
    cmdCan_->setText(plat::fromAnsi(model_.cancelCaption));
    number_ = numberBoxCp1252;
    cmdFile_ = cmdFilePath;
    ui::CenterLaidOutForm(*this);
    // Queued, so it fires from the event loop of exec(), when the dialog is already up; dialling
    // directly here would block before anything is shown.
    QTimer::singleShot(0, this, [this] { activate(); });
    exec();
    timeOut_.stop();
}

void TelePhoneView::activate()
{
    if (closing_ || model_.dialStarted)
        return;
    // The label first, painted before the blocking steps.
    lblStatus_->setText(plat::fromAnsi(model_.status + " - " + trimBlanks(number_)));
    lblStatus_->repaint();
    step(model_.activate(number_, cmdFile_));
}

void TelePhoneView::step(TelePhoneModel::Step s)
{
    lblStatus_->setText(plat::fromAnsi(model_.status));
    if (s == TelePhoneModel::Step::Close) {
        timeOut_.stop();
        closeByProgram();
    } else if (s == TelePhoneModel::Step::Wait && !timeOut_.isActive()) {
        // A Wait from a later poll finds the timer running and leaves its rhythm alone.
        timeOut_.start(500);
    }
}

void TelePhoneView::closeByProgram()
{
    closing_ = true;
    done(QDialog::Accepted);
}

void TelePhoneView::closeEvent(QCloseEvent* e)
{
    // The user's close box: hang up, whatever fails.
    if (!closing_) {
        timeOut_.stop();
        model_.closeBox();
        // Must be set before the base call: QDialog::closeEvent() calls reject() on a visible
        // dialog, which would otherwise hang up again.
        closing_ = true;
    }
    QDialog::closeEvent(e);
}

void TelePhoneView::reject()
{
    // Escape arrives here without a close event, so the hang-up is needed in this path too.
    if (!closing_) {
        timeOut_.stop();
        model_.closeBox();
        closing_ = true;
    }
    QDialog::reject();
}

}  // namespace comm
