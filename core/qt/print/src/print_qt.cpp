/*
 * Lets the printers read Qt windows, runs the printer set-up dialog and drives a print run from
 * card to card. PrintAll starts the run and opens the first card. After that, each card window
 * calls the installed print step on its activation; the step prints the card, then presses Next,
 * which activates the following card. PrintRunActive says that a run goes on, and
 * PrintRunCardActive that its current card is already being handled. The run ends when Next is
 * unavailable, a card comes round again, the user cancels or printing throws.
 */
#include "kavora/print_qt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "ctlarray/ctlarray.h"
#include "flexgrid/flexgrid.h"
#include "form/form.h"
#include "formhost/formhost.h"
#include "kavora/app.h"
#include "kavora/carddata.h"
#include "kavora/mssage.h"
#include "kavora/reset.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"
#include "msgbox/msgbox.h"
#include "plaintext/plaintext.h"
#include "print/printer.h"
#include "print/qtprinter.h"
#include "twips/twips.h"
#include "vbcombo/vbcombo.h"
#include "vblabel/vblabel.h"

namespace kavora {

namespace {

// Gives the printers a FlexGrid through the PrintGrid interface, with texts converted to code page
// 1252. The calls go straight to the grid without a null test, so an adapter may be used only
// while its grid exists.
class FlexPrintGrid : public PrintGrid {
public:
    explicit FlexPrintGrid(ui::FlexGrid* g) : g_(g) {}
    int cols() const override { return g_->cols(); }
    int rows() const override { return g_->rows(); }
    int row() const override { return g_->row(); }
    int col() const override { return g_->col(); }
    void setRow(int r) override { g_->setRow(r); }
    void setCol(int c) override { g_->setCol(c); }
    std::string text() const override { return ui::toCp1252(g_->text()); }
    int colWidth(int c) const override { return g_->colWidth(c); }
    int highLight() const override { return g_->highLight(); }
    void setHighLight(int m) override { g_->setHighLight(m); }

private:
    QPointer<ui::FlexGrid> g_;
};

std::string upper(std::string s)
{
    // toupper is undefined for negative values, which a plain char above 127 can have; hence the
    // cast to unsigned char.
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// --- the window as the printers read it ---

WidgetPrintableWindow::WidgetPrintableWindow(QWidget* window, std::vector<QWidget*> controls) : window_(window)
{
    // Held as QPointers: a control deleted later turns null and is skipped by the readers instead
    // of being left dangling.
    for (QWidget* w : controls)
        controls_.emplace_back(w);
}

WidgetPrintableWindow::~WidgetPrintableWindow() = default;

// Takes a snapshot of one widget: position and size in twips, font style, and the kind and text by
// its class. Later changes to the widget do not reach the result, so read it again after a page
// change.
PrintControl WidgetPrintableWindow::describe(QWidget* w)
{
    PrintControl c;
    c.name = w->objectName().toStdString();
    c.tag = ui::form::tagOf(w);
    const auto r = ui::twips::twipsRect(w);
    c.left = r.left;
    c.top = r.top;
    c.width = r.width;
    c.height = r.height;
    c.bold = w->font().bold();
    c.italic = w->font().italic();
    if (auto* l = qobject_cast<QLabel*>(w)) {
        c.kind = PrintControl::Kind::Label;
        c.text = ui::toCp1252(l->text());
    } else if (auto* t = qobject_cast<QLineEdit*>(w)) {
        c.kind = PrintControl::Kind::Text;
        c.text = ui::toCp1252(t->text());
    } else if (auto* b = qobject_cast<QComboBox*>(w)) {
        c.kind = PrintControl::Kind::List;
        c.text = ui::toCp1252(b->currentText());
    } else if (qobject_cast<QAbstractButton*>(w)) {
        c.kind = PrintControl::Kind::Button;
        c.text = ui::toCp1252(static_cast<QAbstractButton*>(w)->text());
    } else if (qobject_cast<ui::FlexGrid*>(w)) {
        // A grid has no single text; its cells are read through PrintGrid.
        c.kind = PrintControl::Kind::Grid;
    } else {
        // Other classes keep the default kind and give their "text" property, or an empty text
        // when they have none.
        QVariant text = w->property("text");
        c.text = text.isValid() ? ui::toCp1252(text.toString()) : std::string();
    }
    return c;
}

std::string WidgetPrintableWindow::caption() const
{
    // A card window's caption is its card's name, which its Tag holds.
    const std::string tag = ui::form::tagOf(window_);
    return tag.empty() ? ui::toCp1252(window_->windowTitle()) : tag;
}

double WidgetPrintableWindow::height() const { return ui::twips::twipsRect(window_).height; }

std::vector<PrintControl> WidgetPrintableWindow::controls() const
{
    std::vector<PrintControl> out;
    for (const auto& w : controls_)
        if (w)
            out.push_back(describe(w));
    return out;
}

// Looks among the listed controls first, then among all descendants of the window, so a control
// left out of the print order can still be found by name.
std::optional<PrintControl> WidgetPrintableWindow::control(std::string_view name) const
{
    for (const auto& w : controls_)
        if (w && w->objectName() == QLatin1String(name.data(), qsizetype(name.size())))
            return describe(w);
    if (auto* w = window_->findChild<QWidget*>(QString::fromLatin1(name.data(), qsizetype(name.size()))))
        return describe(w);
    return std::nullopt;
}

// Finds a member of the DLCombo control array. A DLCombo without an index counts as number 0:
// asking for 0 finds it, asking for 1 does not.
std::optional<PrintControl> WidgetPrintableWindow::dlCombo(int index) const
{
    if (index < 0)
        return std::nullopt;
    for (QWidget* w : window_->findChildren<QWidget*>()) {
        const ui::ControlRef ref = ui::controlOf(w);
        if (ref.name == QLatin1String("DLCombo") && (ref.index == index || (ref.index < 0 && index == 0)))
            return describe(w);
    }
    return std::nullopt;
}

double WidgetPrintableWindow::command1Left() const
{
    if (auto* b = window_->findChild<QWidget*>(QStringLiteral("Command1")))
        return ui::twips::twipsRect(b).left;
    // Without the button, the edge is put farther right than any real control lies.
    return 1e9;
}

// Width of a capital A in the current card font, in twips. With a letter 8 pixels wide and 15
// twips to the pixel the result is 120.
double WidgetPrintableWindow::textWidthA() const
{
    const Globals& g = globals();
    QFont f(QString::fromStdString(g.CardFontName));
    f.setPointSizeF(g.CardFontSize);
    f.setBold(g.CardFontBold);
    f.setItalic(g.CardFontItalic);
    return double(ui::twips::textWidthPixels(f, QStringLiteral("A"))) * ui::twips::twipsPerPixel();
}

PrintGrid* WidgetPrintableWindow::grid(std::string_view name)
{
    auto* g = window_->findChild<ui::FlexGrid*>(QString::fromLatin1(name.data(), qsizetype(name.size())));
    if (!g)
        return nullptr;
    // grids_ owns the adapter, so the returned pointer is good for as long as this object lives.
    // Further calls add adapters without moving earlier ones, since the vector holds pointers.
    grids_.push_back(std::make_unique<FlexPrintGrid>(g));
    return grids_.back().get();
}

PrintGrid* WidgetPrintableWindow::firstGrid()
{
    for (const auto& w : controls_)
        if (auto* g = qobject_cast<ui::FlexGrid*>(w.data()); g && ui::form::tagOf(w).starts_with("Grid")) {
            grids_.push_back(std::make_unique<FlexPrintGrid>(g));
            return grids_.back().get();
        }
    return nullptr;
}

// Takes the field name of the first display item of kind "Title" and looks for the listed control
// whose Tag equals it. Without such an item or control, a widget named "Title" is used.
std::optional<PrintControl> WidgetPrintableWindow::titleControl() const
{
    std::string field;
    for (const DisplayItem& d : cardData().DisplayItems)
        if (d.Kind == "Title") {
            field = d.FieldName;
            break;
        }
    // The test for an empty field matters: without it, a card with no title item would match the
    // first control that has no Tag.
    for (const auto& w : controls_)
        if (w && !field.empty() && ui::form::tagOf(w) == field)
            return describe(w);
    // The tax card names its title control.
    if (auto* t = window_->findChild<QWidget*>(QStringLiteral("Title")))
        return describe(t);
    return std::nullopt;
}

// --- the set-up dialog ---

namespace {

// The program's own set-up dialog. It gives the user's choice, or nullopt when the dialog is
// cancelled, and changes no printer itself; PrinterSetupDialog applies the result.
std::optional<PrinterChoice> qtSetupDialog(QWidget* owner, const std::string& title,
                                           const std::vector<std::string>& printers, const PrinterChoice& seed)
{
    QDialog d(owner);
    d.setWindowTitle(QString::fromStdString(title));
    auto* form = new QFormLayout;
    auto* list = new QComboBox(&d);
    list->setObjectName(QStringLiteral("PrinterList"));
    for (const std::string& p : printers)
        list->addItem(QString::fromStdString(p));
    // A name that is not in the list leaves the first entry selected.
    list->setCurrentText(QString::fromStdString(seed.printer));
    auto* portrait = new QRadioButton(QObject::tr("Portrait"), &d);
    auto* landscape = new QRadioButton(QObject::tr("Landscape"), &d);
    (seed.landscape ? landscape : portrait)->setChecked(true);
    auto* duplex = new QComboBox(&d);
    duplex->addItems({QObject::tr("One-sided"), QObject::tr("Long edge"), QObject::tr("Short edge")});
    // Duplex values run from 1 to 3 and list rows from 0 to 2. A seed of 2 selects row 1, "Long
    // edge", and the return below adds the 1 back; a seed of 0 is raised to 1 and selects
    // "One-sided".
    duplex->setCurrentIndex(std::clamp(seed.duplex, 1, 3) - 1);
    auto* copies = new QSpinBox(&d);
    copies->setRange(1, 999);
    copies->setValue(seed.copies);
    form->addRow(QObject::tr("Printer:"), list);
    auto* orient = new QHBoxLayout;
    orient->addWidget(portrait);
    orient->addWidget(landscape);
    form->addRow(QObject::tr("Orientation:"), orient);
    form->addRow(QObject::tr("Two-sided:"), duplex);
    form->addRow(QObject::tr("Copies:"), copies);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    auto* l = new QVBoxLayout(&d);
    l->addLayout(form);
    l->addWidget(buttons);
    // Takes one busy cursor off so that the dialog does not open under an hourglass; Qt ignores
    // the call when none is set.
    QApplication::restoreOverrideCursor();
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return PrinterChoice{list->currentText().toStdString(), landscape->isChecked(), duplex->currentIndex() + 1,
                         copies->value()};
}

const PrinterSetupUi& setupUi()
{
    // Static because a reference is returned. The service is looked up at each call, so a dialog
    // installed later takes effect.
    static const PrinterSetupUi own = qtSetupDialog;
    return services().printerSetupUi ? services().printerSetupUi : own;
}

}  // namespace

std::optional<std::string> matchPrinterName(const std::vector<std::string>& installed, const std::string& wanted)
{
    const std::string w = upper(wanted);
    for (const std::string& p : installed)
        if (upper(p) == w)
            return p;
    // Names as the old device record kept them: 31 characters.
    std::optional<std::string> last;
    // Both sides are cut to 31 characters, so a shorter name must still match in full: "Laser"
    // does not find "Laser 2". Of several long names that share their first 31 characters, the
    // last one wins.
    for (const std::string& p : installed)
        if (upper(p).substr(0, 31) == w.substr(0, 31))
            last = p;
    return last;
}

std::int32_t PrinterSetupDialog(QWidget* owner, std::optional<std::int32_t> flags)
{
    ui::print::PrinterService& service = ui::print::printers();
    std::vector<std::string> names = service.installedPrinters();
    if (names.empty())
        return 4104;
    // Without a system printer only the PDF printer is left; it needs its folder.
    const bool onlyPdf =
        std::all_of(names.begin(), names.end(), [](const std::string& n) { return n == ui::print::kPdfPrinter; });
    if (onlyPdf && ui::print::QtPrinterDevice::pdfFolder(true).empty())
        return 4104;
    ui::print::Printer& current = service.current();
    PrinterChoice seed{current.deviceName(), current.orientation() == ui::print::Orientation::Landscape,
                       current.duplex(), current.copies()};
    // Bit 64 is tested on its own: 64 and 65 both give "Print Setup", while 1 or no flags give
    // "Print".
    const std::string title = flags.value_or(0) & 64 ? "Print Setup" : "Print";
    const std::optional<PrinterChoice> choice = setupUi()(owner, title, names, seed);
    if (!choice)
        return 12;
    // If the chosen name matches no installed printer, the current one stays selected and takes
    // the settings below.
    if (choice->printer != current.deviceName()) {
        if (auto match = matchPrinterName(names, choice->printer))
            service.select(*match);
    }
    // Fetched again, since the selection above may have changed which printer is current.
    ui::print::Printer& p = service.current();
    p.setCopies(choice->copies);
    p.setDuplex(choice->duplex);
    p.setOrientation(choice->landscape ? ui::print::Orientation::Landscape : ui::print::Orientation::Portrait);
    return 0;
}

// --- the clean-up ---

void RunDeleteTempDat()
{
    // Set before the load, because the driver takes its task from this mode.
    appState().transfer.ProcMode = kProcDeleteTempDat;
    if (ui::FormHost* cr = forms().CrTempForm) {
        cr->ensureLoaded();
        cr->unload();
    }
}

// --- the print steps ---

namespace {

// Tags of the cards the run has handed over so far, by which handOver notices that Next has led
// back to an earlier card. Cleared at the start of a run and on every way out of printStep that
// ends one.
std::set<std::string>& cardsOfTheRun()
{
    static std::set<std::string> s;
    return s;
}

[[maybe_unused]] const bool kRunReset = addProcessReset(ResetStage::State, [] { cardsOfTheRun().clear(); });

// Switches the user's input to the four card windows off or on. Windows without a widget are
// passed over, so none is loaded just for this.
void setCardWindowsEnabled(bool on)
{
    for (ui::FormHost* f :
         {static_cast<ui::FormHost*>(forms().Template1), static_cast<ui::FormHost*>(forms().Template2),
          static_cast<ui::FormHost*>(forms().TaxForm), static_cast<ui::FormHost*>(forms().StartForm)})
        if (f && f->widget())
            f->widget()->setEnabled(on);
}

// QAbstractButton::click does nothing on a disabled button, and a button in a disabled window is
// disabled too. The card windows must therefore be enabled again before a press is meant to work.
void pressButton(ui::FormHost& w, const char* name)
{
    if (auto* b = w.widget() ? w.widget()->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr)
        b->click();
}

bool buttonEnabled(ui::FormHost& w, const char* name)
{
    auto* b = w.widget() ? w.widget()->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
    return b && b->isEnabled();
}

// The normal end of a run. The flags and the list of cards are cleared before Home is pressed, so
// the window that comes up does not find a run still going on.
void endOfRun(ui::FormHost& w)
{
    EndPrintDocument();
    ClearPrintFlags();
    if (forms().PrintCancel)
        forms().PrintCancel->unload();
    printState().PrintLineTop = 0;
    cardsOfTheRun().clear();
    pressButton(w, "Command2");  // Home
}

// After the card: the next card of the run, or the end of it. Next
// unavailable is the end, and so is a card met twice (the run would loop).
void handOver(ui::FormHost& w)
{
    if (appState().PrintRunActive != 1)
        return;
    const std::string card = ui::form::tagOf(w.widget());
    // With cards A, B and C, where Next on C leads back to A, the second insert of A fails and the
    // run ends there. A card without an enabled Next ends it before the insert is tried.
    if (!buttonEnabled(w, "Command4") || !cardsOfTheRun().insert(card).second) {
        logLine("Print: the run ends after \"" + card + "\"" + (buttonEnabled(w, "Command4") ? " (met twice)" : ""));
        endOfRun(w);
        return;
    }
    // Must be 0 before Next is pressed: the installed step returns at once while it is 1, and the
    // next card would not print.
    appState().PrintRunCardActive = 0;
    pressButton(w, "Command4");  // Next
}

std::map<const ui::FormHost*, PrintSource>& printSources()
{
    // Never destroyed: the windows that registered may outlive it at exit
    // (the window registry is destroyed later) and erase themselves from it.
    static auto* m = new std::map<const ui::FormHost*, PrintSource>;
    return *m;
}

// The pointer leads into the map and holds only while the window stays registered.
const PrintSource* printSourceOf(const ui::FormHost& w)
{
    const auto it = printSources().find(&w);
    return it == printSources().end() ? nullptr : &it->second;
}

bool endsWith(const std::string& s, std::string_view tail)
{
    // The size test comes first, as the subtraction would wrap round for a text shorter than the
    // tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The frame around printing one card: checks the printer, locks the card windows, lets body print,
// unlocks them and hands over to the next card. A standard exception on the way unlocks the
// windows and aborts the whole run, so a failure never leaves them disabled.
template <class Body> void printStep(ui::FormHost& w, Body body)
{
    AppState& a = appState();
    QWidget* win = w.widget();
    if (!win)
        return;
    try {
        // The height itself is not used. The call makes a printer that cannot be used throw here,
        // before any window is locked.
        ui::print::printers().current().pageHeight();
        if (a.PrintRunActive == 1 && a.PrintRunCardActive == 0) {
            win->activateWindow();
            // Marks the card as taken, so that further activations of the window while it prints
            // do not start it a second time.
            a.PrintRunCardActive = 1;
        }
        // Nothing but the cancel box takes input while the card prints.
        setCardWindowsEnabled(false);
        WidgetPrintableWindow pw(win, printOrder(w));
        body(pw);
        // Has to happen before handOver, which reads and presses buttons in these windows.
        setCardWindowsEnabled(true);
    } catch (const std::exception& e) {
        setCardWindowsEnabled(true);
        logLine(std::string("Print: ") + e.what());
        AbortPrintRun();
        return;
    }
    if (a.PrintRunActive != 1) {
        // Cancelled while the card printed: the card is finished, and the
        // Home the cancel box could not press on a disabled window is
        // pressed now.
        cardsOfTheRun().clear();
        if (a.TaxFormLoaded != 1)
            pressButton(w, "Command2");
        return;
    }
    handOver(w);
}

}  // namespace

// Registers, replaces or, with an empty source, forgets what a window tells the print step. The
// entry is erased when the window is destroyed, so the map keeps no dead keys.
void setPrintSource(ui::FormHost* window, PrintSource source)
{
    if (!window)
        return;
    auto& m = printSources();
    // Asked before the assignment adds the key. Replacing a source then does not connect the
    // clean-up a second time; a repeated erase would do no harm in any case.
    const bool known = m.count(window) != 0;
    if (!source.controls && !source.firstRecordPage && !source.nextRecordPage) {
        m.erase(window);
        return;
    }
    m[window] = std::move(source);
    if (!known)
        QObject::connect(window, &QObject::destroyed, [window] { printSources().erase(window); });
}

std::vector<QWidget*> printOrder(ui::FormHost& window)
{
    std::vector<QWidget*> out;
    // A source that registers only paging has no controls function and falls through to the search
    // for tagged widgets. A registered list is final, even when it is empty.
    if (const PrintSource* s = printSourceOf(window); s && s->controls) {
        for (QWidget* w : s->controls())
            if (w)
                out.push_back(w);
        return out;
    }
    if (QWidget* win = window.widget())
        for (QWidget* w : win->findChildren<QWidget*>())
            if (ui::form::hasTag(w))
                out.push_back(w);
    return out;
}

void AbortPrintRun()
{
    // Ending the document can fail for the same reason as the printing did. The exception is
    // dropped so that the rest of the clean-up still takes place.
    try {
        EndPrintDocument();
    } catch (const std::exception&) {
    }
    ClearPrintFlags();
    if (forms().PrintCancel)
        forms().PrintCancel->unload();
    printState().PrintLineTop = 0;
    cardsOfTheRun().clear();
    // Comes last because the box blocks: by then the flags are cleared and the cancel box is gone.
    ui::msgBox(GetMesText("Print Dialog", "ng_mes"), ui::vbExclamation, GetMesText("Print Dialog", "ng_title"));
}

void PrintAll()
{
    ResetPrintState();
    cardsOfTheRun().clear();
    AppState& a = appState();
    try {
        // As in printStep, called only to find out whether the printer can be used; if not, the
        // run is given up before a window is touched.
        ui::print::printers().current().pageHeight();
    } catch (const std::exception& e) {
        logLine(std::string("Print: ") + e.what());
        a.PrintRunActive = 0;
        return;
    }
    // Raised before Go is pressed, since the opened card's activation prints nothing unless a run
    // is active.
    a.PrintRunActive = 1;
    EndPrintDocument();
    if (forms().PrintCancel)
        forms().PrintCancel->ensureLoaded();
    // The run starts with the first service card: the home card's Go with
    // the Tag that asks for it.
    if (ui::FormHost* home = forms().StartForm; home && home->widget())
        if (auto* go = home->widget()->findChild<QAbstractButton*>(QStringLiteral("Command4"))) {
            // The click handler reads the Tag, so it is set first.
            ui::form::setTag(go, "Goto SRV");
            go->click();
            // The card did not open and the home card took over again: no
            // card will print, so the run would never end.
            if (home->isVisible()) {
                logLine("Print: the run's first card did not open");
                ClearPrintFlags();
                if (forms().PrintCancel)
                    forms().PrintCancel->unload();
                return;
            }
        }
    // The click may already have taken the run to its end, which unloads the cancel box. The box
    // is shown only if it is still loaded.
    if (forms().PrintCancel && forms().PrintCancel->isLoaded())
        forms().PrintCancel->show();
}

void installPrintSteps()
{
    services().printHooks.focusCancel = [] {
        if (forms().PrintCancel && forms().PrintCancel->isVisible())
            forms().PrintCancel->raise();
    };
    services().printHooks.processEvents = [] { QApplication::processEvents(); };
    services().printStep = [](ui::FormHost& w) {
        const AppState& a = appState();
        // Activations come at other times too, and again while a card prints. Only the first one
        // for each card of a run gets past this.
        if (a.PrintRunActive != 1 || a.PrintRunCardActive == 1)
            return;
        if (w.name() == QLatin1String("TaxForm")) {
            printStep(w, [](WidgetPrintableWindow& pw) {
                // A card without a title control is still printed, with an empty title.
                const PrintControl title = pw.titleControl().value_or(PrintControl{});
                PrintTaxTable(pw, title);
                PrintTaxTableValues(pw);
            });
            return;
        }
        // An editor or list card is printed only once its content is ready. An earlier activation
        // returns without marking the card as taken, so a later one can still print it. The tax
        // card above does not wait for this flag.
        if (a.CardReady != 1)
            return;
        printStep(w, [&w](WidgetPrintableWindow& pw) {
            const PrintControl title = pw.titleControl().value_or(PrintControl{});
            const std::string caption = pw.caption();
            if (!endsWith(caption, "List")) {
                PrintCardPage(pw, title);
                return;
            }
            // The PLU list shows its records a page at a time: each page is
            // printed in turn, from the first to the last.
            const PrintSource* source = printSourceOf(w);
            // firstRecordPage stands last because it changes what the window shows; it runs only
            // for a PLU list with both paging functions. If it gives false, the card is printed as
            // a single page.
            const bool paged = caption == "PLU List" && source && source->firstRecordPage && source->nextRecordPage &&
                               source->firstRecordPage();
            // With three pages of records the body runs three times: nextRecordPage gives true
            // twice, then false. The run flag is tested before it, so after a cancel the list is
            // not paged on. A card without a grid prints nothing.
            do {
                PrintGrid* g = pw.firstGrid();
                if (!g)
                    return;
                PrintGridPage(pw, title, *g);
            } while (paged && appState().PrintRunActive == 1 && source->nextRecordPage());
        });
    };
}

}  // namespace kavora
