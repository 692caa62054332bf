// The sales upload window and the sales-local windows around it. The window
// owns the report choice (its check boxes, option buttons and range boxes),
// the folder names of the report set on show and its Tag; the upload driver,
// the command file dialog, the result list and the tree of stored sets read
// and write them here.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <QPointer>

#include "formhost/formhost.h"
#include "sales/choice.h"

class QLabel;
class QPushButton;
class QWidget;

namespace ui {
class VbCheckBox;
class VbOptionButton;
class VbTextBox;
}  // namespace ui

namespace sales {

class SalesForm : public ui::FormHost {
    Q_OBJECT
public:
    SalesForm();

    // The date folder ("MM_DD_YYYY") and time folder ("hh_mm") of the set on show.
    std::string strSalesDate;
    std::string strSalesTime;
    // "I am stay here" while the result list shows a set just uploaded, ""
    // while it shows a set opened from the PC.
    std::string Tag;

    // The report choice as the controls hold it now (loads the window).
    sales::SalesChoice choice();
    // Sets the controls; each box's Click runs as when the program sets it.
    void applyChoice(const sales::SalesChoice& c);

    // The controls by their names (loads the window).
    ui::VbCheckBox* checkBox(std::string_view name);
    ui::VbOptionButton* optionButton(std::string_view name);
    ui::VbTextBox* textBox(std::string_view name);

    // Writes the 12 keys of kavora.ini [SalesSetting].
    void KeepLastTimeSetting();
    // Builds SalesFileList anew for the model.
    void MakeSalesItemList();
    std::string GetListFileName(std::string_view kind);
    // The choice is fit for an upload (a From above its To moves the focus).
    bool CheckInputData();

    // The confirm step (Click of the invisible comOK).
    void comOKClick();

protected:
    QWidget* createWidget() override;
    void onLoad() override;
    bool onQueryUnload(int mode) override;
    void onUnload() override;
    void onActivate() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Group;
    Group* group(std::string_view key);
    sales::SalesChoice readChoice() const;
    void setGroup(Group& g, int value, sales::RangeOption option);
    void groupBoxClick(Group& g);
    void SetSalesFormCaptions();
    void LoadSalesSetting();
    void cmdULFromEcrClick();
    void cmdULFromPCClick();
    void CmdSetComClick();
    void cmdHelpClick();
    void uploadStep();
    void openFromPcStep();

    std::string PendingAction;
    std::string ReceiveActionText;
    QPointer<QWidget> w_;
    struct Controls;
    std::shared_ptr<Controls> c_;
};

// The sales window in forms().SalesForm, or nullptr while another window
// (a test's own) takes the slot.
SalesForm* salesForm();

// The sales communication settings dialog.
class SalesCmdDialog : public ui::FormHost {
    Q_OBJECT
public:
    using FormHost::FormHost;
    // Shows the dialog modally; while CmdAutoOK it stays hidden, presses its
    // own OK once and returns when it has unloaded.
    virtual void run() = 0;
};

// The dialog in forms().SalesCreateCMDForm, or nullptr while none is there.
SalesCmdDialog* salesCreateCMDForm();

// The upload driver (never shown) and the sales communication settings dialog.
std::unique_ptr<ui::FormHost> makeSalesCrTempForm();
std::unique_ptr<SalesCmdDialog> makeSalesCreateCMDForm();

}  // namespace sales
