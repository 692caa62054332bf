/*
 * Runs a modal choice of state, then rate, then Apply, and puts the chosen prepared table into the
 * tax card. Choosing a state refills the rate list and clears the file name; choosing a rate
 * derives the file name again and shows Apply. Apply reads that file, parses its first line and
 * passes the result to the card, so a failure at any of these steps gives a message box and leaves
 * both the dialog open and the card unchanged.
 */
#include "loadfixtax.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

#include "form/dialogkeys.h"
#include "home/fixtax.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "home/taxcard.h"
#include "msgbox/msgbox.h"
#include "placement/placement.h"
#include "plat/fs.h"
#include "plaintext/plaintext.h"
#include "vblabel/vblabel.h"
#include "winparts.h"

namespace home {

using namespace kavora;

namespace {

void environBox(const std::string& text) { ui::msgBox(text, ui::vbOKOnly, "Environ Check"); }

}  // namespace

// Keeps a reference to the card, so the card must outlive the dialog; the tax window meets this by
// running it modally as a local object.
LoadFixTaxWindow::LoadFixTaxWindow(TaxCard& card) : FormHost(QStringLiteral("LoadFixTax")), card_(card) {}

QWidget* LoadFixTaxWindow::createWidget()
{
    WindowShell s = makeWindow("LoadFixTax", 5880, 4320, false,
                               Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    s.window->setFont(designFont("Arial", 9));
    auto* f1 = place(new QGroupBox(s.client), "Frame1", 120, 120, 2760, 3480);
    auto* f2 = place(new QGroupBox(s.client), "Frame2", 3000, 120, 1680, 3480);
    auto* l1 = place(new ui::VbLabel(f1), "Label1", 120, 240, 2400, 255);
    l1->setCaption(QStringLiteral("State"));
    auto* l2 = place(new ui::VbLabel(f2), "Label2", 120, 240, 1400, 255);
    l2->setCaption(QStringLiteral("Rate"));
    auto* list1 = place(new QListWidget(f1), "List1", 120, 600, 2520, 2760);
    auto* list2 = place(new QListWidget(f2), "List2", 120, 600, 1440, 2760);
    list2->setFont(designFont("Courier New", 9));
    auto* apply = place(new QPushButton(QStringLiteral("Apply"), s.client), "Command1", 4800, 240, 975, 375);
    auto* cancel = place(new QPushButton(QStringLiteral("Cancel"), s.client), "Command2", 4800, 720, 975, 375);
    connect(list1, &QListWidget::currentRowChanged, this, [this] { stateClick(); });
    connect(list2, &QListWidget::currentRowChanged, this, [this] { rateClick(); });
    connect(apply, &QPushButton::clicked, this, [this] { applyClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { unload(); });
    ui::form::setDialogKeys(s.window, apply, cancel);
    return s.window;
}

void LoadFixTaxWindow::onLoad()
{
    QWidget* w = widget();
    RateFileBase.clear();
    ChosenRateText.clear();
    // captions; "NULL" keeps the built-in one
    auto text = [](const char* section, const char* key) { return GetMesText(section, key); };
    if (const std::string t = text("LoadFixTax", "title"); t != "NULL")
        ui::setCaption(w, t);
    else
        w->setWindowTitle(QStringLiteral("Fixed Tax"));
    auto* apply = w->findChild<QPushButton*>(QStringLiteral("Command1"));
    auto* cancel = w->findChild<QPushButton*>(QStringLiteral("Command2"));
    ui::setButtonText(apply, ButtonCaptionText("Apply", ui::toCp1252(apply->text())));
    ui::setButtonText(cancel, ButtonCaptionText("Cancel", ui::toCp1252(cancel->text())));
    for (const char* l : {"Label1", "Label2"})
        if (const std::string t = text("LoadFixTax", l); t != "NULL")
            w->findChild<ui::VbLabel*>(QString::fromLatin1(l))->setCaptionCp1252(t);
    auto* list1 = w->findChild<QListWidget*>(QStringLiteral("List1"));
    for (const std::string& s : fixedTaxStates())
        list1->addItem(ui::fromCp1252(s));
    ui::CenterForm(*w);
}

void LoadFixTaxWindow::stateClick()
{
    QWidget* w = widget();
    auto* list1 = w->findChild<QListWidget*>(QStringLiteral("List1"));
    auto* list2 = w->findChild<QListWidget*>(QStringLiteral("List2"));
    w->findChild<QPushButton*>(QStringLiteral("Command1"))->setVisible(false);
    {
        // Clearing the list can change its current row, which is connected to rateClick. The
        // blocker holds that signal back until the list is empty, and its scope ends before the
        // file name is cleared.
        const QSignalBlocker quiet(list2);
        list2->clear();
    }
    RateFileBase.clear();
    const int pos = list1->currentRow();
    // Rows 0 to 47 are accepted. A row of -1, meaning no selection, or 48 gives the box and leaves
    // the rate list empty.
    if (pos < 0 || pos > 47) {
        environBox("List1_Click--NG:ListIndex" + std::to_string(pos) + "-- is NG");
        return;
    }
    {
        const QSignalBlocker quiet(list2);
        for (const std::string& r : fixedTaxRates(pos))
            list2->addItem(ui::fromCp1252(fixedTaxRateLine(r)));
    }
    list2->setVisible(true);
}

void LoadFixTaxWindow::rateClick()
{
    QWidget* w = widget();
    auto* list1 = w->findChild<QListWidget*>(QStringLiteral("List1"));
    auto* list2 = w->findChild<QListWidget*>(QStringLiteral("List2"));
    // Without a chosen rate there is neither a file name to derive nor a current item to read the
    // text from.
    if (list2->currentRow() < 0)
        return;
    // The file name depends on both rows, which is why stateClick clears it: a rate row means
    // another file once the state changes.
    RateFileBase = fixedTaxFileBase(list1->currentRow(), list2->currentRow());
    ChosenRateText = ui::toCp1252(list2->currentItem()->text());
    w->findChild<QPushButton*>(QStringLiteral("Command1"))->setVisible(true);
}

void LoadFixTaxWindow::applyClick()
{
    if (RateFileBase.empty()) {
        environBox("apply--NG-RateFileName :-- is NG");
        return;
    }
    // No separator is added after WorkDir, so WorkDir must already end in one.
    const std::string path = globals().WorkDir + "Tax-Data\\" + RateFileBase + ".dat";
    const auto bytes = plat::readFile(path);
    if (!bytes) {
        environBox("apply--NG-RateFile--" + RateFileBase + "-- is Nothing");
        return;
    }
    const std::string& b = *bytes;
    // Just the first line counts, whichever line end the file uses. "abc\r\ndef" yields "abc", a
    // file without a line end is taken whole, and one that starts with a line end yields an empty
    // line.
    const std::size_t eol = b.find_first_of("\r\n");
    // Checked whole before anything of the card changes.
    const auto table = ParseFixedTaxLine(eol == std::string::npos ? b : b.substr(0, eol));
    if (!table) {
        environBox("apply--NG-RateFile--" + RateFileBase + "-- is bad");
        return;
    }
    card_.ApplyFixedTaxTable(*table);
    unload();
}

}  // namespace home
