#include "common.h"

#include <cstdlib>

#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "standins.h"
#include "plaintext/plaintext.h"
#include "plat/settings.h"

namespace kavora {

std::vector<std::string>& standinLog()
{
    static std::vector<std::string> log;
    return log;
}

void installStandins()
{
    Forms& f = forms();
    standins::installHomeStandins(f);
    standins::installDialogStandins(f);
}

namespace standins {

void note(std::string line) { standinLog().push_back(std::move(line)); }

// The window has no parent and goes to the caller; the layout belongs to the window.
QWidget* newWindow(const char* name, QVBoxLayout** layout)
{
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    *layout = new QVBoxLayout(w);
    return w;
}

QPushButton* button(QWidget* w, QVBoxLayout* layout, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), w);
    b->setObjectName(QString::fromLatin1(name));
    layout->addWidget(b);
    return b;
}

void captionButton(QPushButton* b, std::string_view key)
{
    std::string current = ui::toCp1252(b->text());
    ui::setButtonText(b, ButtonCaptionText(key, current));
}

void ComboListBox::addItem(std::string_view text) { c_->addItemCp1252(text); }

std::int32_t ComboListBox::style() const { return c_->style(); }

void ComboListBox::setText(std::string_view text) { c_->setText(ui::fromCp1252(text)); }

void MainWindowStandin::onLoad()
{
    note(tagOf(*this) + " Load");
    RestoreScreenPointer();
    DeleteTempFiles();
}

bool MainWindowStandin::onQueryUnload(int mode)
{
    note(tagOf(*this) + " QueryUnload " + std::to_string(mode));
    // A close by the user always asks; an unload from code asks only if confirmFromCode_ is set.
    // Other modes pass unasked.
    if (mode != CloseBox && !(confirmFromCode_ && mode == FromCode))
        return true;
    if (!ConfirmExit())
        return false;
    // Set only after a yes; a refusal returns false before it and leaves the flag as it was.
    appState().ExitOnUnload = true;
    return true;
}

void addOkCancel(ui::FormHost& form, QWidget* w, QVBoxLayout* l)
{
    for (const char* name : {"OK", "Cancel"}) {
        QPushButton* b = button(w, l, name, name);
        // Passing the form as context ends the connection when the form is destroyed, so the
        // captured reference cannot outlive it.
        QObject::connect(b, &QPushButton::clicked, &form, [&form] { form.unload(ui::FormHost::FromCode); });
    }
}

}  // namespace standins
}  // namespace kavora
