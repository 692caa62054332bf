/*
 * Lets the user mark items in a list and say whether they come from the ECR or the PC. Loading
 * fills the list from SelectFileLogic, which works on DlgResult, FilesFromPC and PluRecChecked;
 * the view reports rows, flags and clicks to it and applies its answers. Both accepting buttons
 * end in accept(), which unloads the dialog only if the logic agrees, while Cancel and the close
 * box go through logic_.cancel().
 */
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include "form/dialogkeys.h"
#include "form/form.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "plaintext/plaintext.h"
#include "transfer/selectfile.h"
#include "transfer/views.h"
#include "twips/twips.h"

namespace transfer {

using namespace kavora;

namespace {

class SelectFileFormWindow : public ui::FormHost {
public:
    explicit SelectFileFormWindow(TransferEnv& env)
        : FormHost(QStringLiteral("SelectFileForm")), env_(env),
          logic_(env.run.DlgResult, env.run.FilesFromPC, env.PluRecChecked)
    {
    }

protected:
    QWidget* createWidget() override
    {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("SelectFileForm"));
        w->setWindowTitle(QStringLiteral("Select File"));
        w->setFixedSize(ui::twips::toPixels(5400), ui::twips::toPixels(4920));
        auto label = [&](const char* name, const char* text, QRect r) {
            auto* l = new QLabel(QString::fromLatin1(text), w);
            l->setObjectName(QString::fromLatin1(name));
            l->setGeometry(r);
            l->setWordWrap(true);
        };
        label("Label1", "Select the items:", ui::form::pixelRect(240, 120, 4920, 300));
        list_ = new QListWidget(w);
        list_->setObjectName(QStringLiteral("FileList"));
        list_->setSelectionMode(QAbstractItemView::MultiSelection);
        list_->setGeometry(ui::form::pixelRect(240, 480, 3240, 2760));
        // An item view gets its mouse events through the viewport, so a filter on the list itself
        // would not see the release.
        list_->viewport()->installEventFilter(this);
        all_ = new QRadioButton(QStringLiteral("All-item"), w);
        all_->setObjectName(QStringLiteral("SelectAllItem"));
        all_->setGeometry(ui::form::pixelRect(3720, 600, 1560, 300));
        none_ = new QRadioButton(QStringLiteral("No-item"), w);
        none_->setObjectName(QStringLiteral("SelectNoItem"));
        none_->setGeometry(ui::form::pixelRect(3720, 960, 1560, 300));
        plu_ = new QCheckBox(QStringLiteral("PLURec"), w);
        plu_->setObjectName(QStringLiteral("PLURecChkBtn"));
        plu_->setTristate(true);
        plu_->setGeometry(ui::form::pixelRect(3720, 1440, 1560, 300));
        label("Label2", "Where from?", ui::form::pixelRect(240, 3360, 4920, 300));
        auto button = [&](const char* name, const char* text, int left) {
            auto* b = new QPushButton(QString::fromLatin1(text), w);
            b->setObjectName(QString::fromLatin1(name));
            b->setGeometry(ui::form::pixelRect(left, 3960, 1560, 420));
            return b;
        };
        QPushButton* ok = button("comOK", "From ECR", 240);
        QPushButton* okpc = button("comOKpc", "From PC", 1920);
        QPushButton* cancel = button("comCancel", "Cancel", 3600);
        QObject::connect(ok, &QPushButton::clicked, this, [this] { accept(false); });
        QObject::connect(okpc, &QPushButton::clicked, this, [this] { accept(true); });
        QObject::connect(cancel, &QPushButton::clicked, this, [this] {
            logic_.cancel();
            unload();
        });
        ui::form::setDialogKeys(w, ok, cancel);
        // After a click on a row neither All-item nor No-item need hold any more, so both go off.
        // Selecting from code does not emit itemClicked, so the two radio handlers below do not
        // switch themselves off.
        QObject::connect(list_, &QListWidget::itemClicked, this, [this] { optionsOff(); });
        QObject::connect(all_, &QRadioButton::clicked, this, [this] {
            // The logic changes a copy of the flags and the loop writes them back by row, so the
            // vector must keep one entry for each: with five rows, sel[0] to sel[4] are read.
            std::vector<bool> sel = selection();
            logic_.selectAll(sel);
            for (int i = 0; i < list_->count(); ++i)
                list_->item(i)->setSelected(sel[static_cast<std::size_t>(i)]);
            // Row -1 means no current row, and NoUpdate keeps this call from altering the
            // selection just made.
            list_->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
        });
        QObject::connect(none_, &QRadioButton::clicked, this, [this] {
            list_->clearSelection();
            list_->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
        });
        return w;
    }

    void onLoad() override
    {
        QWidget* w = widget();
        for (auto [name, key] :
             {std::pair{"comOK", "FromECR"}, std::pair{"comOKpc", "FromPC"}, std::pair{"comCancel", "Cancel"}}) {
            auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
            ui::setButtonText(b, ButtonCaptionText(key, ui::toCp1252(b->text())));
        }
        auto text = [](const char* section, const char* key, auto apply) {
            // A missing text leaves the design caption in place.
            if (auto t = GetMesText(section, key); !isMissing(t))
                apply(t);
        };
        text("SelectFile", "Label1",
             [&](const std::string& t) { ui::setPlainText(w->findChild<QLabel*>(QStringLiteral("Label1")), t); });
        text("SelectFile", "Label2",
             [&](const std::string& t) { ui::setPlainText(w->findChild<QLabel*>(QStringLiteral("Label2")), t); });
        text("SelectFile", "All-item", [&](const std::string& t) { ui::setButtonText(all_, t); });
        text("SelectFile", "No-item", [&](const std::string& t) { ui::setButtonText(none_, t); });
        // FillFileList
        text("Select File Dialog", "Title", [&](const std::string& t) { ui::setCaption(w, t); });
        list_->clear();
        // The order of the titles fixes the row numbers that mouseUp() and ok() later report to
        // the logic.
        for (const std::string& title : logic_.titles())
            list_->addItem(ui::fromCp1252(title));
        text("Select File Dialog", "PLURec", [&](const std::string& t) { ui::setButtonText(plu_, t); });
        // Left like this, the box makes accept() pass 2.
        plu_->setCheckState(Qt::PartiallyChecked);
        plu_->setEnabled(false);
        logic_.load();
        list_->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
        if (env_.center)
            env_.center(*w);
    }

    bool onQueryUnload(int mode) override
    {
        // The buttons tell the logic their outcome before they unload, so only the close box still
        // has to report a cancel.
        if (mode == CloseBox)
            logic_.cancel();
        return true;
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == list_->viewport() && e->type() == QEvent::MouseButtonRelease) {
            const int row = list_->currentRow();
            const bool sel = row >= 0 && list_->item(row)->isSelected();
            // After the list has taken the click itself.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Both values are read anew, because the filter sees the release before the
                    // list has acted on it. Without a current row r is -1, and the short circuit
                    // keeps the null item from being used.
                    const int r = list_->currentRow();
                    logic_.mouseUp(r, r >= 0 && list_->item(r)->isSelected());
                },
                Qt::QueuedConnection);
            (void)sel;
        }
        return FormHost::eventFilter(o, e);
    }

private:
    // Gives one flag per row in list order: three rows with the second marked give false, true,
    // false.
    std::vector<bool> selection() const
    {
        std::vector<bool> sel;
        for (int i = 0; i < list_->count(); ++i)
            sel.push_back(list_->item(i)->isSelected());
        return sel;
    }
    void optionsOff()
    {
        // Qt does not let the checked button of an exclusive group be unchecked by
        // setChecked(false), so exclusivity is lifted for the change and then restored.
        for (QRadioButton* b : {all_, none_}) {
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
    }
    // Hands the selection, the source and the box's state to the logic. The current row is noted
    // before the list is disabled and put back after ok(), with NoUpdate so that the marks stay as
    // they are.
    void accept(bool fromPC)
    {
        const int current = list_->currentRow();
        list_->setEnabled(false);
        // Checked gives 1, partly checked 2 and unchecked 0. Qt numbers the first two the other
        // way round, so a plain cast of the state would swap them.
        const int value = plu_->checkState() == Qt::Checked ? 1 : plu_->checkState() == Qt::PartiallyChecked ? 2 : 0;
        const bool closes = logic_.ok(selection(), fromPC, value);
        list_->setCurrentRow(current, QItemSelectionModel::NoUpdate);
        list_->setEnabled(true);
        // When ok() returns false the dialog stays up with its list enabled again, and the user
        // can choose anew.
        if (closes)
            unload();
    }

    TransferEnv& env_;
    SelectFileLogic logic_;
    // These controls are children of the widget made in createWidget(), which deletes them; they
    // are null until it has run.
    QListWidget* list_ = nullptr;
    QRadioButton *all_ = nullptr, *none_ = nullptr;
    QCheckBox* plu_ = nullptr;
};

}  // namespace

ui::FormHost* makeSelectFileForm(TransferEnv& env) { return new SelectFileFormWindow(env); }

}  // namespace transfer
