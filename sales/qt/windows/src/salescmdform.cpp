// The sales communication settings dialog: the serial settings of the
// programming exchange plus the amount divisor ("TAB") and fractional
// quantities; its OK writes the sales command file.
#include <QEventLoop>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>

#include "form/form.h"
#include "kavora/filelist.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"
#include "placement/placement.h"
#include "sales/cmdline.h"
#include "sales/salesform.h"
#include "kavora/commcontrols.h"
#include "kavora/commsettings.h"
#include "twips/twips.h"

namespace sales {

using namespace kavora;

namespace {

// Sizes are in twips and become pixels where they are used. The TAB group ends at 4140 + 720 =
// 4860, inside the full height of 4980.
constexpr int kWidth = 5400;
constexpr int kFullHeight = 4980;
constexpr int kTabTop = 4140, kTabHeight = 720;

class SalesCreateCMDFormWindow : public SalesCmdDialog {
public:
    SalesCreateCMDFormWindow() : SalesCmdDialog(QStringLiteral("SalesCreateCMDForm")) {}

    // Returns only once the dialog is done, in both modes; callers then read the outcome from
    // transfer.DlgResult.
    void run() override
    {
        if (!appState().transfer.CmdAutoOK) {
            showModal();
            return;
        }
        // Automatic use: the dialog stays hidden and presses its own OK from
        // a zero-time timer inside its modal loop; it never paints.
        ensureLoaded();
        // Without a loaded window the unloaded signal would not come from okClick, and the loop
        // below would have nothing to end it.
        if (!isLoaded())
            return;
        // The form may be destroyed while the loop runs, so it is reached through a guarded
        // pointer afterwards.
        QPointer<SalesCreateCMDFormWindow> self(this);
        QEventLoop loop;
        // Connected before the timer is set, because okClick ends in unload and that signal is
        // what leaves the loop.
        QObject::connect(this, &ui::FormHost::unloaded, &loop, &QEventLoop::quit);
        QTimer::singleShot(0, this, [this] {
            if (autoOkDone_)
                return;
            autoOkDone_ = true;
            okClick();
        });
        loop.exec(QEventLoop::DialogExec);
        // Still loaded here means the loop ended some other way than by an unload, so the hidden
        // window is taken down now.
        if (self && isLoaded())
            unload();
    }

protected:
    QWidget* createWidget() override
    {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("SalesCreateCMDForm"));
        w->setWindowTitle(QStringLiteral("Communication Settings"));
        w->setFixedSize(ui::twips::toPixels(kWidth), ui::twips::toPixels(kFullHeight));
        comm_ = new CommSettingsControls(w);
        comm_->createSettings();
        QGroupBox* fra = comm_->group("fraFraQty", "Fractional Quantity.", ui::form::pixelRect(240, 2640, 4920, 720));
        fraQty_[0] = comm_->option(fra, "optFractionalQty", 0, "No.", ui::form::pixelRect(240, 300, 2040, 300));
        fraQty_[1] = comm_->option(fra, "optFractionalQty", 1, "Yes.", ui::form::pixelRect(2520, 300, 2040, 300));
        comm_->createButtons(3540);
        // The bottom-most group; the load cuts it off the visible dialog.
        QGroupBox* tab = comm_->group("fraTAB", "TAB.", ui::form::pixelRect(240, kTabTop, 4920, kTabHeight));
        const char* tabs[4] = {"0.", "1.", "2.", "3."};
        // The left edges are 240, 1380, 2520 and 3660; the last option ends at 4680, inside the
        // 4920 wide group.
        for (int i = 0; i < 4; ++i)
            tab_[i] = comm_->option(tab, "optTab", i, tabs[i], ui::form::pixelRect(240 + i * 1140, 300, 1020, 300));
        QObject::connect(comm_->ok(), &QPushButton::clicked, this, [this] { okClick(); });
        QObject::connect(comm_->cancel(), &QPushButton::clicked, this, [this] {
            // Set before the unload, as onQueryUnload records a refusal only for the close box.
            appState().transfer.DlgResult = false;
            unload();
        });
        return w;
    }

    void onLoad() override
    {
        // Cleared at each load, so that a later automatic run can press OK again.
        autoOkDone_ = false;
        QWidget* w = widget();
        LoadCommCaptions();
        LoadSettings();
        ui::CenterForm(*w);
        // The TAB group is cut off; its buttons still count at OK.
        const int cut = w->findChild<QGroupBox*>(QStringLiteral("fraTAB"))->height() + ui::twips::toPixels(150);
        // The cut is taken from the current height, so it relies on the widget still having the
        // full height createWidget gave it.
        w->setFixedSize(w->width(), w->height() - cut);
        if (appState().transfer.CmdAutoOK)
            w->hide();
    }

    bool onQueryUnload(int mode) override
    {
        // The close box counts as Cancel. OK and Cancel have set their own result by then, and it
        // must stay as it is.
        if (mode == CloseBox)
            appState().transfer.DlgResult = false;
        return true;
    }

private:
    void LoadCommCaptions()
    {
        comm_->loadCaptions();
        comm_->frameCaption("frameTAB", "fraTAB");
        for (int i = 0; i < 4; ++i)
            comm_->optionCaption(("optTAB" + std::to_string(i)).c_str(), tab_[i]);
        comm_->frameCaption("frameFractional", "fraFraQty");
        for (int i = 0; i < 2; ++i)
            comm_->optionCaption(("optFractional" + std::to_string(i)).c_str(), fraQty_[i]);
    }

    void LoadSettings()
    {
        comm_->loadSettings();
        const int amount = appState().AmountDivisor;
        // The option index is the number of decimal places: 100 selects option 2. A divisor other
        // than 10, 100 or 1000 falls back to option 0.
        tab_[amount == 10 ? 1 : amount == 100 ? 2 : amount == 1000 ? 3 : 0]->setChecked(true);
        fraQty_[appState().QtyDivisor == 1000 ? 1 : 0]->setChecked(true);
    }

    // Shared by the OK button and the automatic run. Without a header line it leaves both divisors
    // as they were and writes no file.
    void okClick()
    {
        AppState& a = appState();
        const std::optional<std::string> header = BuildCmdHeaderLine(comm_->choice());
        if (!header) {
            a.transfer.DlgResult = false;
            unload();
            return;
        }
        // The reverse of the mapping in LoadSettings: option 3 gives 1000. With no option checked
        // the divisor becomes 1.
        static constexpr int kAmounts[4] = {1, 10, 100, 1000};
        const auto tab = CommSettingsControls::firstChecked(tab_);
        a.AmountDivisor = tab ? kAmounts[*tab] : 1;
        const auto qty = CommSettingsControls::firstChecked(fraQty_);
        a.QtyDivisor = qty && *qty == 1 ? 1000 : 1;
        // If there is no sales window, the file is made from a default choice.
        sales::SalesChoice c;
        if (SalesForm* form = salesForm())
            c = form->choice();
        // The result has to be stored before the unload, which ends the loop run is waiting in.
        a.transfer.DlgResult = sales::CreateSalesCmdFile(*header, transferLists().SalesFileList, a.transfer.ProcMode, c,
                                                         a.transfer.CmdFileCount);
        unload();
    }

    CommSettingsControls* comm_ = nullptr;  // owned by the widget
    QRadioButton* fraQty_[2] = {};
    QRadioButton* tab_[4] = {};
    bool autoOkDone_ = false;
};

}  // namespace

std::unique_ptr<SalesCmdDialog> makeSalesCreateCMDForm() { return std::make_unique<SalesCreateCMDFormWindow>(); }

}  // namespace sales
