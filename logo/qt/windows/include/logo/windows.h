// The windows of glyphex, each a FormHost over the logic of kv_logo_glyphex.
#pragma once

#include <QPointer>
#include <QString>
#include <array>
#include <memory>
#include <string>

#include "ctlarray/ctlarray.h"
#include "formhost/formhost.h"
#include "logo/glyphex.h"
#include "logo/job.h"

// Declares the windows, the struct that owns them and the views through which the job driver shows
// them. Each window is a ui::FormHost that builds its controls in createWidget and prepares them
// in onLoad. The two image forms take their input from the shared glyphex() state and leave the
// user's answer in its Confirmed field.
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;

namespace ui {
class VbCombo;
class VbLabel;
}  // namespace ui

namespace logo {

class OpenFormWindow : public ui::FormHost {
    Q_OBJECT
public:
    OpenFormWindow();
    ~OpenFormWindow() override;

    // This and the other raw control pointers start null, so they must not be used before the form
    // has set them.
    ui::VbCombo* MachineNameCombo = nullptr;
    std::unique_ptr<ui::ControlArray<ui::VbCombo>> Combo;
    QPushButton* comOK = nullptr;
    QPushButton* comCancel = nullptr;
    ui::VbLabel* Label1 = nullptr;
    ui::VbLabel* Label5 = nullptr;
    QMenu* menuFileItem = nullptr;
    QAction* menuFileExit = nullptr;
    QMenu* menuHelpItem = nullptr;
    QAction* menuHelpContents = nullptr;
    QAction* menuHelpSearch = nullptr;
    QAction* menuHelpAbout = nullptr;

    EntryTexts entries;
    std::string currentChoice;
    bool listReady = false;

    void SetMachineNameComboBox();
    void SetImageComboBox(int n);
    void SetHelpFileName(int n);
    void Combo_Click(int index);
    void comOK_Click();
    void comCancel_Click();
    void LockMainWindow(bool flag);
    ui::VbCombo* entryList() const;

protected:
    QWidget* createWidget() override;
    void onLoad() override;
    bool onQueryUnload(int mode) override;
    void onUnload() override;

private:
    void SetSlotCaptions();
    void SetMenuCaptions();
    void MachineNameCombo_Click();
    QWidget* client_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
};

// The modal conversion window (WindowType 4 send, 5 conversion).
class ImageWindowForm : public ui::FormHost {
    Q_OBJECT
public:
    ImageWindowForm();
    QLabel* ImageBox = nullptr;
    // Element 0 is Send or Save, element 1 is Cancel; the index is what Command1_Click receives.
    std::unique_ptr<ui::ControlArray<QPushButton>> Command1;
    ui::VbLabel* Label1 = nullptr;
    ui::VbLabel* Label2 = nullptr;
    // Carries a failure from onLoad to onActivate, which then unloads the form. onLoad clears it
    // on every load.
    bool ConvertFailed = false;
    // Set together with r1 from a successful conversion. Both go back to 0 at each load and stay
    // there if it fails.
    float duty = 0;
    std::int32_t r1 = 0;
    void Command1_Click(int index);

protected:
    QWidget* createWidget() override;
    void onLoad() override;
    void onActivate() override;

private:
    void SetImageWindowCaptions();
    void ShowImageBmp();
    // Runs a second time when a warning is due, once Label2 has its text and can be measured. It
    // hides the free function of the same name, which has to be called as logo::LayoutImageWindow.
    void LayoutImageWindow();
};

// The modal image message box (types 10, 20 ask; 1, 2 tell).
class ImageMsgBoxForm : public ui::FormHost {
    Q_OBJECT
public:
    ImageMsgBoxForm();
    // Five lines, 0 to 4. A blank one adds no width, and blank ones at the end add no height.
    std::unique_ptr<ui::ControlArray<ui::VbLabel>> Label1;
    std::unique_ptr<ui::ControlArray<QPushButton>> Command1;
    void Command1_Click(int index);

protected:
    QWidget* createWidget() override;
    void onLoad() override;
    bool onQueryUnload(int mode) override;

private:
    void SetImageMsgCaptions();
    void LayoutImageMsgBox();
    // True once a button has answered. onQueryUnload reads it to tell that answer from any other
    // way of closing.
    bool answered_ = false;
};

// The please-wait box and the about box.
class DilgFormWindow : public ui::FormHost {
    Q_OBJECT
public:
    DilgFormWindow();
    ui::VbLabel* Label1 = nullptr;

protected:
    QWidget* createWidget() override;
    void onLoad() override;
};

class AboutFormWindow : public ui::FormHost {
    Q_OBJECT
public:
    AboutFormWindow();
    ui::VbLabel* Label1 = nullptr;
    ui::VbLabel* Label2 = nullptr;
    ui::VbLabel* Label3 = nullptr;
    QPushButton* Command1 = nullptr;

protected:
    QWidget* createWidget() override;
    void onLoad() override;
};

// The windows of the job driver as the Qt forms show them.
class QtJobViews : public JobViews {
public:
    bool showImageMsgBox(int type) override;
    bool showImageWindow(int type) override;
    void lockMainWindow(bool lock) override;
};

// Owns the windows; each pointer is null until a window is put into it.
struct Forms {
    std::unique_ptr<OpenFormWindow> OpenForm;
    std::unique_ptr<ImageWindowForm> ImageWindow;
    std::unique_ptr<ImageMsgBoxForm> ImageMsgBox;
    std::unique_ptr<DilgFormWindow> DilgForm;
    std::unique_ptr<AboutFormWindow> AboutForm;
};
Forms& forms();
void clearForms();

}  // namespace logo
