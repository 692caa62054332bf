/*
 * Builds two small windows in code: one edits the path of an external program, the other asks
 * which of two logo jobs to run. In both, createWidget lays out the controls with fixed English
 * captions and wires the buttons, and onLoad then puts in the texts GetMesText has and centres the
 * window through the shared TransferEnv. onLoad finds labels and buttons by object name, so a name
 * changed in createWidget must change there too. The settings window loads and saves the path
 * itself, while the logo window leaves its answer in a public field.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "form/dialogkeys.h"
#include "filedlg/filedlg.h"
#include "form/form.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "plaintext/plaintext.h"
#include "transfer/progsettings.h"
#include "transfer/views.h"
#include "twips/twips.h"

namespace transfer {

using namespace kavora;

namespace {

// The new button is a child of w, which deletes it. The object name is the key by which onLoad
// finds it again, and r is already in pixels.
QPushButton* button(QWidget* w, const char* name, const char* text, QRect r)
{
    auto* b = new QPushButton(QString::fromLatin1(text), w);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(r);
    return b;
}

// The caption now on the button goes along with the key, converted because message texts are code
// page 1252 bytes. The button must already exist under this name, as b is used without a test.
void buttonCaption(QWidget* w, const char* name, const char* key)
{
    auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
    ui::setButtonText(b, ButtonCaptionText(key, ui::toCp1252(b->text())));
}

// The communication program's file, kept in Meltsys.ini.
class SettingsFormWindow : public ui::FormHost {
public:
    // The environment is kept by reference and must outlive the window.
    explicit SettingsFormWindow(TransferEnv& env) : FormHost(QStringLiteral("SettingsForm")), env_(env) {}

protected:
    QWidget* createWidget() override
    {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("SettingsForm"));
        w->setWindowTitle(QStringLiteral("Meltrin Settings"));
        // Sizes are given in twips; at 15 twips to the pixel, 6000 by 1920 becomes 400 by 128
        // pixels.
        w->setFixedSize(ui::twips::toPixels(6000), ui::twips::toPixels(1920));
        auto* label = new QLabel(QStringLiteral("Meltrin file name :"), w);
        label->setObjectName(QStringLiteral("ExeNameLabel"));
        label->setGeometry(ui::form::pixelRect(240, 180, 5400, 300));
        path_ = new QLineEdit(w);
        path_->setObjectName(QStringLiteral("ExeNameTextBox"));
        path_->setGeometry(ui::form::pixelRect(240, 540, 4920, 330));
        QPushButton* browse = button(w, "BrowseBtn", "...", ui::form::pixelRect(5280, 540, 480, 330));
        QPushButton* ok = button(w, "comOK", "OK", ui::form::pixelRect(1560, 1200, 1200, 420));
        QPushButton* cancel = button(w, "comCancel", "Cancel", ui::form::pixelRect(3120, 1200, 1200, 420));
        QObject::connect(browse, &QPushButton::clicked, this, [this] { browseClick(); });
        // Only OK stores the path. Browse merely fills the text box, so Cancel drops a chosen file
        // as well as typed text.
        QObject::connect(ok, &QPushButton::clicked, this, [this] {
            SaveProgramPath(ui::toCp1252(path_->text()));
            unload();
        });
        QObject::connect(cancel, &QPushButton::clicked, this, [this] { unload(); });
        ui::form::setDialogKeys(w, ok, cancel);
        return w;
    }
    void onLoad() override
    {
        QWidget* w = widget();
        buttonCaption(w, "comOK", "OK");
        buttonCaption(w, "comCancel", "Cancel");
        // A missing text leaves the English caption from createWidget in place.
        if (auto t = GetMesText("Meltrin Settings", "Title"); !isMissing(t))
            ui::setCaption(w, t);
        if (auto t = GetMesText("Meltrin Settings", "ExeName"); !isMissing(t))
            ui::setPlainText(w->findChild<QLabel*>(QStringLiteral("ExeNameLabel")), t);
        // Reading the stored path on every load replaces whatever an earlier, cancelled edit left
        // in the box.
        path_->setText(ui::fromCp1252(LoadProgramPath()));
        if (env_.center)
            env_.center(*w);
    }

private:
    // Starts the file dialog from the text now in the box, not from the stored path, so a second
    // Browse continues from the first choice.
    void browseClick()
    {
        const std::string current = ui::toCp1252(path_->text());
        const SplitResult parts = SplitPath(current);
        ui::FileDialogRequest req;
        // A path without a folder part starts the dialog in the program directory.
        req.initialDir = parts.folder.empty() ? globals().ProgramDir : parts.folder;
        req.fileName = current;
        req.filter = GetFileFilter("Meltrin");
        req.flags = 0x1004;  // existing files only, no read-only box
        req.caption = "Browse";
        // The dialog is an optional hook of the environment; without it the button does nothing.
        if (!env_.fileDialog)
            return;
        const ui::FileDialogResult r = env_.fileDialog(req);
        // An empty result means no file was chosen, and the box keeps its text.
        if (!r.path.empty())
            path_->setText(ui::fromCp1252(r.path));
    }

    TransferEnv& env_;
    // Set by createWidget and owned by its widget, so it is usable only after the widget has been
    // built.
    QLineEdit* path_ = nullptr;
};

// Make the logo, or send (convert) it: the answer in SelectLogoWork.
class MakeLOGOdataWindow : public ui::FormHost {
public:
    explicit MakeLOGOdataWindow(TransferEnv& env) : FormHost(QStringLiteral("MakeLOGOdata")), env_(env) {}
    // The answer to read once the window has closed: 6 for make, 7 for send or convert, 2 when
    // neither button was clicked.
    std::int32_t SelectLogoWork = 2;

protected:
    QWidget* createWidget() override
    {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("MakeLOGOdata"));
        w->setWindowTitle(QStringLiteral("-Make LOGO data-"));
        w->setFixedSize(ui::twips::toPixels(4800), ui::twips::toPixels(2160));
        auto* label = new QLabel(w);
        label->setObjectName(QStringLiteral("Label1"));
        // With the format fixed, QLabel does not guess, and a caption that looks like HTML is
        // shown literally.
        label->setTextFormat(Qt::PlainText);
        label->setText(QStringLiteral("-Click Bottons&change ECR mode-"));
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(ui::form::pixelRect(120, 240, 4560, 360));
        QPushButton* make = button(w, "MakeLogo", "-Make-", ui::form::pixelRect(360, 960, 1920, 480));
        QPushButton* send = button(w, "ExecGlyphex", "-Send or Convert-", ui::form::pixelRect(2520, 960, 1920, 480));
        QObject::connect(make, &QPushButton::clicked, this, [this] {
            // The answer is stored before unload(), so that it is already in place for code that
            // runs when the window closes.
            SelectLogoWork = 6;
            unload();
        });
        QObject::connect(send, &QPushButton::clicked, this, [this] {
            SelectLogoWork = 7;
            unload();
        });
        // Neither choice is the default; Esc is the close box.
        ui::form::setDialogKeys(w, nullptr, [this] { unload(CloseBox); });
        return w;
    }
    void onLoad() override
    {
        QWidget* w = widget();
        // Clears the answer of an earlier showing: after a click on make left 6, loading again and
        // pressing Esc gives 2, not 6.
        SelectLogoWork = 2;
        // Runs apply only when the text exists. The parameter is auto because each lambda passed
        // below has its own type.
        auto caption = [&](const char* key, auto apply) {
            if (auto t = GetMesText("LOGO Make", key); !isMissing(t))
                apply(t);
        };
        caption("title", [&](const std::string& t) { ui::setCaption(w, t); });
        caption("make", [&](const std::string& t) {
            ui::setButtonText(w->findChild<QPushButton*>(QStringLiteral("MakeLogo")), t);
        });
        caption("send", [&](const std::string& t) {
            ui::setButtonText(w->findChild<QPushButton*>(QStringLiteral("ExecGlyphex")), t);
        });
        caption("label",
                [&](const std::string& t) { ui::setPlainText(w->findChild<QLabel*>(QStringLiteral("Label1")), t); });
        if (env_.center)
            env_.center(*w);
    }

private:
    TransferEnv& env_;
};

}  // namespace

// Both factories return a new object that the caller must own.
ui::FormHost* makeSettingsForm(TransferEnv& env) { return new SettingsFormWindow(env); }
ui::FormHost* makeMakeLOGOdata(TransferEnv& env) { return new MakeLOGOdataWindow(env); }

}  // namespace transfer
