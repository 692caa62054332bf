// The tax card window: its designed controls and menus, the load that links
// them to the card's display items, and the routing of events into the tax
// card's logic.
#include "taxform.h"

#include <QApplication>
#include <QKeyEvent>
#include <QEvent>
#include <QFrame>
#include <QPushButton>
#include <QTimer>

#include "ctlarray/ctlarray.h"
#include "flexgrid/flexgrid.h"
#include "form/design.h"
#include "kavora/app.h"
#include "kavora/carddata.h"
#include "kavora/cardlist.h"
#include "kavora/inputchk.h"
#include "kavora/mssage.h"
#include "kavora/print.h"
#include "kavora/print_qt.h"
#include "kavora/runtime.h"
#include "home/taxcard.h"
#include "kavora/textboxedit.h"
#include "clipboard/clipboard.h"
#include "docopen/docopen.h"
#include "loadfixtax.h"
#include "cursor/cursor.h"
#include "placement/placement.h"
#include "plaintext/plaintext.h"
#include "vbcombo/vbcombo.h"
#include "vblabel/vblabel.h"
#include "vbline/vbline.h"
#include "vbtextbox/vbtextbox.h"
#include "winparts.h"

namespace home {

using namespace kavora;

namespace {

std::string cp(const QString& s) { return ui::toCp1252(s); }
QString qs(std::string_view s) { return ui::fromCp1252(s); }

// The next control in tab order that can take the focus ({TAB}).
void focusNext(QWidget* from)
{
    // Nothing happens without a starting control. The focus chain is a ring, so the loop ends when
    // it comes round to the start, and the focus then stays where it is.
    if (!from)
        return;
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->window() == from->window()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}

// Lets the tax card's logic work on the grid without knowing the widget. Text is converted between
// code page 1252 and QString at this border, and the position and size are given in twips.
class GridAdapter : public TaxGridModel {
public:
    explicit GridAdapter(ui::FlexGrid* g) : g_(g) {}
    std::int32_t rows() const override { return g_->rows(); }
    std::int32_t cols() const override { return g_->cols(); }
    std::string text(std::int32_t r, std::int32_t c) const override { return cp(g_->textMatrix(r, c)); }
    void setText(std::int32_t r, std::int32_t c, std::string_view t) override { g_->setTextMatrix(r, c, qs(t)); }
    std::int32_t alignment(std::int32_t r, std::int32_t c) const override
    {
        // The grid gives the alignment of its current cell, so the current cell is moved and put
        // back. Asked for (2, 0) while (5, 1) is current, it moves to (2, 0), reads, and returns
        // to (5, 1).
        const int kr = g_->row(), kc = g_->col();
        g_->setRow(r);
        g_->setCol(c);
        const int a = g_->cellAlignment();
        g_->setRow(kr);
        g_->setCol(kc);
        return a;
    }
    void setAlignment(std::int32_t r, std::int32_t c, std::int32_t code) override
    {
        // Same detour as in alignment(): without the restore, setting a cell's alignment would
        // move the user's current cell.
        const int kr = g_->row(), kc = g_->col();
        g_->setRow(r);
        g_->setCol(c);
        g_->setCellAlignment(code);
        g_->setRow(kr);
        g_->setCol(kc);
    }
    std::int32_t row() const override { return g_->row(); }
    void setRow(std::int32_t r) override { g_->setRow(r); }
    std::int32_t col() const override { return g_->col(); }
    void setCol(std::int32_t c) override { g_->setCol(c); }
    std::int32_t topRow() const override { return g_->topRow(); }
    void setTopRow(std::int32_t r) override { g_->setTopRow(r); }
    std::int32_t leftCol() const override { return g_->leftCol(); }
    void setLeftCol(std::int32_t c) override { g_->setLeftCol(c); }
    std::int32_t fixedRows() const override { return g_->fixedRows(); }
    std::int32_t fixedCols() const override { return g_->fixedCols(); }
    std::int32_t colWidth(std::int32_t c) const override { return g_->colWidth(c); }
    std::int32_t rowHeight(std::int32_t r) const override { return g_->rowHeight(r); }
    std::int32_t left() const override { return std::int32_t(ui::twips::twipsRect(g_).left); }
    std::int32_t top() const override { return std::int32_t(ui::twips::twipsRect(g_).top); }
    std::int32_t height() const override { return std::int32_t(ui::twips::twipsRect(g_).height); }
    std::int32_t borderStyle() const override { return g_->borderStyle(); }
    std::int32_t twipsPerPixelX() const override { return ui::twips::twipsPerPixel(); }
    std::int32_t twipsPerPixelY() const override { return ui::twips::twipsPerPixel(); }
    void setFocus() override { g_->setFocus(); }

private:
    ui::FlexGrid* g_;
};

// The unnamed namespace keeps this class apart from the one with the same name in startform.cpp;
// both can exist in one program.
class ComboList : public CardListBox {
public:
    explicit ComboList(ui::VbCombo* c) : c_(c) {}
    void addItem(std::string_view text) override { c_->addItemCp1252(text); }
    std::int32_t style() const override { return c_->style(); }
    void setText(std::string_view text) override { c_->setText(qs(text)); }

private:
    ui::VbCombo* c_;
};

// Gives the font measuring code a window's font to try out. Each setter copies the font, changes
// one property and sets it again, because Qt hands out the widget's font as a read-only reference.
class FormFont : public FontWindow {
public:
    explicit FormFont(QWidget* w) : w_(w) {}
    bool setFontName(std::string_view name) override
    {
        QFont f = w_->font();
        f.setFamily(qs(name));
        w_->setFont(f);
        return true;
    }
    bool setFontSize(double points) override
    {
        // QFont accepts sizes above 0 only, so a bad size is refused and the font stays as it was.
        if (points <= 0)
            return false;
        QFont f = w_->font();
        f.setPointSizeF(points);
        w_->setFont(f);
        return true;
    }
    bool setFontStyle(bool bold, bool italic) override
    {
        QFont f = w_->font();
        f.setBold(bold);
        f.setItalic(italic);
        w_->setFont(f);
        return true;
    }
    bool fontSize(double& points) const override
    {
        // Qt reports -1 for a font whose size was given in pixels, and the caller then gets false.
        points = w_->font().pointSizeF();
        return points > 0;
    }
    bool textMetrics(std::int32_t& h, std::int32_t& w) const override
    {
        const auto m = ui::twips::textMetrics(w_->font());
        h = m.height;
        w = m.aveCharWidth;
        return true;
    }

private:
    QWidget* w_;
};

class GridCols : public GridColumns {
public:
    explicit GridCols(ui::FlexGrid* g) : g_(g) {}
    std::int32_t cols() const override { return g_->cols(); }
    std::int32_t colWidth(std::int32_t c) const override { return g_->colWidth(c); }
    void setRow(std::int32_t r) override { g_->setRow(r); }

private:
    ui::FlexGrid* g_;
};

// The family is kept; size, bold and italic are replaced together.
void setFontOf(QWidget* w, double size, bool bold, bool italic)
{
    QFont f = w->font();
    f.setPointSizeF(size);
    f.setBold(bold);
    f.setItalic(italic);
    w->setFont(f);
}

// The tax card as designed: the order is the controls' order on the window.
using ui::form::DesignControl;
using ui::form::DesignFont;
using ui::form::DesignRect;
using ui::form::Kind;
constexpr DesignFont kArial9{"Arial", 9};
constexpr DesignFont kButton{"Arial", 8.25};
constexpr DesignFont kBold{"Arial", 9.75, true};
// Counted from 0, so Label1 is 0 and CalcType is 6. A row inserted above Frame1 must raise this
// number, or the rows that name it as their parent would land in another control.
constexpr int kFrame1 = 7;  // the row of Frame1
constexpr bool kShown = true, kHidden = false;
// The row order carries meaning: it is the order of the printout and the source of each item's
// ControlIndex. The text after the rectangle is the Tag, which is matched with the display items'
// field names. An empty Tag still puts the control into controls_; nullptr keeps it out. Rows with
// kFrame1 have positions relative to the frame.
const DesignControl kTaxDesign[] = {
    {Kind::Label, "Label1", "TAX", DesignRect{240, 0, 4575, 495}, "Tax Table", kShown, {"Arial Black", 15.75}},
    {Kind::Line, "Line1", nullptr, DesignRect{240, 480, 6000, 480}, ""},
    {Kind::Label, "TableLabel", "Table No.:", DesignRect{240, 1080, 1095, 195}, "", kShown, kArial9},
    {Kind::DropDownList, "TableNo", nullptr, DesignRect{1320, 1080, 1215, 345}, "Table No.", kShown, kArial9},
    {Kind::Label, "RateLabel", "Rate:", DesignRect{240, 1560, 435, 225}, "RateLabel", kShown, kArial9},
    {Kind::TextBox, "TaxRate", nullptr, DesignRect{1320, 1560, 1215, 360}, "Rate"},
    {Kind::DropDownList, "CalcType", nullptr, DesignRect{4200, 1200, 1575, 345}, "Calc Type", kShown, kArial9},
    {Kind::Frame, "Frame1", nullptr, DesignRect{2880, 960, 3135, 3735}, "", kShown, kArial9},
    {Kind::Label, "CalcTypeLabel", "Calc Type:", DesignRect{120, 120, 855, 225}, "CalcTypeLabel", kShown, kArial9,
     kFrame1},
    {Kind::Label, "CycleLabel", "Cycle:", DesignRect{120, 600, 495, 225}, "CycleLabel", kShown, kArial9, kFrame1},
    {Kind::TextBox, "TaxCycle", nullptr, DesignRect{1320, 600, 975, 360}, "Cycle", kShown, kBold, kFrame1},
    {Kind::Grid,
     "TaxGrid1",
     nullptr,
     DesignRect{360, 1080, 2295, 2415},
     "Initial Tax",
     kShown,
     {"Arial", 9, true},
     kFrame1},
    // The cell editor floats over the grid, so it comes after it.
    {Kind::TextBox, "TaximNumber1", nullptr, DesignRect{2520, 600, 495, 360}, "", kHidden, kBold, kFrame1},
    {Kind::Button, "Command1", "Apply", DesignRect{6120, 240, 1215, 375}, "", kShown, kButton},
    {Kind::Button, "Command4", ">>", DesignRect{6120, 840, 1215, 375}, "", kShown, kButton},
    {Kind::Button, "Command3", "<<", DesignRect{6120, 1440, 1215, 375}, "", kShown, kButton},
    {Kind::Button, "Command2", "Home", DesignRect{6120, 2040, 1215, 375}, "", kHidden, kButton},
    {Kind::Button, "Command5", "Fixed Tax", DesignRect{6120, 2640, 1215, 375}, "", kHidden, kButton},
    {Kind::Button, "Command6", "Command6", DesignRect{6120, 3240, 1215, 495}, "", kShown, kButton},
    {Kind::DropDownList, "DLCombo", nullptr, DesignRect{240, 600, 5775, 345}, "Combo1", kHidden, kArial9},
    {Kind::TextBox, "BreakPoint", nullptr, DesignRect{720, 3240, 975, 285}, "Break Point", kHidden, kArial9},
    {Kind::TextBox, "TaxRate2", nullptr, DesignRect{600, 3600, 975, 285}, "Rate2", kHidden, kArial9},
    {Kind::Label, "CalcTypeLabel2", "Calc Type:", DesignRect{240, 1800, 855, 225}, "CalcTypeLabel2", kHidden, kArial9},
    {Kind::Label, "CycleLabel2", "Cycle:", DesignRect{240, 2040, 495, 225}, "CycleLabel2", kHidden, kArial9},
    {Kind::Label, "InitialTaxLabel", "Initial Tax:", DesignRect{240, 2280, 810, 225}, "InitialTaxLabel", kHidden,
     kArial9},
    {Kind::Label, "LowerTaxLabel", "Lower Tax:", DesignRect{240, 2520, 885, 225}, "LowerTaxLabel", kHidden, kArial9},
    {Kind::Label, "Amount", "Amount:", DesignRect{240, 2760, 675, 225}, "Amount", kHidden, kArial9},
    // The card's items, never shown: no Tag, not printed.
    {Kind::DropDownList, "ItemCombo", nullptr, std::nullopt, nullptr, kHidden},
};

}  // namespace

// The tax card's view of the window: one object serves as its access to the boxes and lists and
// also as its cell editor. It forwards to the window's control pointers, so it belongs to one
// build of the widget.
struct TaxFormWindow::Adapters : TaxCardControls, TaxCellEditor {
    // The boxes are dereferenced here, so createWidget must have found all the controls before it
    // makes this object.
    Adapters(TaxFormWindow& f)
        : form(f), grid(f.grid_), rate(*f.rate_), cycle(*f.cycle_), breakPoint(*f.breakPoint_), rate2(*f.rate2_)
    {
    }
    EditBox& box(TaxBox b) override
    {
        switch (b) {
        case TaxBox::Rate: return rate;
        case TaxBox::Cycle: return cycle;
        case TaxBox::BreakPoint: return breakPoint;
        default: return rate2;
        }
    }
    void setMaxLength(TaxBox b, std::int32_t n) override
    {
        // Only Rate and Cycle take a length limit; for the other two boxes the call does nothing.
        ui::VbTextBox* t = b == TaxBox::Rate ? form.rate_ : b == TaxBox::Cycle ? form.cycle_ : nullptr;
        if (t)
            t->setVbMaxLength(n);
    }
    std::int32_t calcTypeCount() const override { return form.calcType_->listCount(); }
    std::string calcTypeItem(std::int32_t i) const override { return cp(form.calcType_->list(i)); }
    void calcTypeAdd(std::string_view c) override { form.calcType_->addItemCp1252(c); }
    void calcTypeRemove(std::int32_t i) override { form.calcType_->removeItemAt(i); }
    std::int32_t calcTypeIndex() const override { return form.calcType_->listIndex(); }
    void setCalcTypeIndex(std::int32_t i) override { form.calcType_->setListIndex(i); }
    std::string calcTypeTag() const override { return cp(form.calcType_->tag); }
    void tableNoAdd(std::string_view t) override { form.tableNo_->addItemCp1252(t); }
    std::int32_t tableNoCount() const override { return form.tableNo_->listCount(); }
    std::int32_t tableNoIndex() const override { return form.tableNo_->listIndex(); }
    void setTableNoIndex(std::int32_t i) override { form.tableNo_->setListIndex(i); }
    // When no control of the application has the focus, the move starts from the table number
    // list.
    void sendTab() override { focusNext(QApplication::focusWidget() ? QApplication::focusWidget() : form.tableNo_); }
    // the cell editor
    std::string text() const override { return form.editor_->textCp1252(); }
    std::string unselectedText() const override { return TextBoxEdit(*form.editor_).unselectedText(); }
    void setText(std::string_view t) override { form.editor_->setTextCp1252(t); }
    // isHidden tells whether the editor itself was hidden. isVisible would also be false while the
    // window is not yet on the screen, as during the load.
    bool visible() const override { return !form.editor_->isHidden(); }
    void setVisible(bool on) override { form.editor_->setVisible(on); }
    void place(std::int32_t l, std::int32_t t, std::int32_t w, std::int32_t h) override
    {
        ui::twips::setTwipsRect(form.editor_, l, t, w, h);
    }
    void setMaxLength(std::int32_t n) override { form.editor_->setVbMaxLength(n); }
    void focus() override
    {
        form.editor_->setFocus();
        // repaint draws at once, so the editor appears over its cell without waiting for the event
        // loop.
        form.editor_->repaint();
    }

    TaxFormWindow& form;
    GridAdapter grid;
    TextBoxEdit rate, cycle, breakPoint, rate2;
};

TaxFormWindow::TaxFormWindow() : FormHost(QStringLiteral("TaxForm"))
{
    // The printout reads the controls in design order.
    setPrintSource(this, PrintSource{[this] { return widget() ? controls_ : std::vector<QWidget*>(); }, {}, {}});
}

// Defined here because Adapters is complete only in this source file, and deleting it through its
// smart pointer needs the complete type.
TaxFormWindow::~TaxFormWindow() = default;

void TaxFormWindow::DeleteTempDat() { RunDeleteTempDat(); }

// Searches the controls that carry a Tag, so ItemCombo is not found and gives nullptr like an
// unknown name.
QWidget* TaxFormWindow::control(const char* name) const
{
    for (QWidget* w : controls_)
        if (w->objectName() == QLatin1String(name))
            return w;
    return nullptr;
}

QWidget* TaxFormWindow::createWidget()
{
    // The window object can be loaded again, so pointers and a waiting shortcut key from an
    // earlier widget are dropped before the new controls are added.
    controls_.clear();
    pendingKey_ = 0;
    WindowShell s = makeWindow("TaxForm", 7440, 5385, true,
                               Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QWidget* c = s.client;
    s.window->setFont(designFont("Arial", 9.75));
    const auto built = ui::form::build(c, kTaxDesign, [](const ui::form::DesignControl& row, QWidget* w) {
        // The grid gets one heading row and 73 rows for entries, numbered 1 to 73.
        if (auto* g = qobject_cast<ui::FlexGrid*>(w); g && row.name == std::string_view("TaxGrid1")) {
            g->setRows(74);
            g->setCols(2);
            g->setFixedRows(1);
            g->setFixedCols(0);
            for (int r = 0; r < 74; ++r)
                g->setRowHeight(r, 255);  // one line of the grid's font
        }
    });
    // The printout and the display items find the controls that carry a Tag, in design order.
    for (std::size_t i = 0; i < built.size(); ++i)
        if (kTaxDesign[i].tag)
            controls_.push_back(built[i]);
    // Looks a control up by name and type and stores it in the matching member; the type comes
    // from the member itself. A misspelt name or wrong type leaves a null pointer, which the code
    // below does not test for.
    auto get = [&]<class T>(T*& member, const char* name) { member = c->findChild<T*>(QString::fromLatin1(name)); };
    get(tableNo_, "TableNo");
    get(rate_, "TaxRate");
    get(calcType_, "CalcType");
    get(cycle_, "TaxCycle");
    get(grid_, "TaxGrid1");
    get(editor_, "TaximNumber1");
    get(apply_, "Command1");
    get(next_, "Command4");
    get(prev_, "Command3");
    get(home_, "Command2");
    get(fixTax_, "Command5");
    get(nego_, "Command6");
    get(breakPoint_, "BreakPoint");
    get(rate2_, "TaxRate2");
    get(itemCombo_, "ItemCombo");
    // Tab order as designed.
    QWidget* order[] = {tableNo_, rate_, calcType_, cycle_, editor_, grid_, apply_, next_, prev_, home_, nego_};
    // Qt sets the tab order in pairs, so eleven controls take ten calls: first the table list to
    // the rate, then the rate to the calc type, and so on.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // menus
    QMenu* edit = addMenu(s.bar, "menuEdit", "&Edit");
    addEntry(edit, "menuEditCut", "Cu&t");
    addEntry(edit, "menuEditCopy", "&Copy");
    addEntry(edit, "menuEditPast", "&Paste");
    addSeparator(edit, "S7");
    addEntry(edit, "menuEditCreate", "C&reate")->setVisible(false);
    addEntry(edit, "menuEditDelete", "&Delete")->setVisible(false);
    addSeparator(edit, "S3");
    addEntry(edit, "menuEditStackAdd", "Add Stack")->setVisible(false);
    addEntry(edit, "menuEditStackErase", "Delete Stack")->setVisible(false);
    addSeparator(edit, "S5");
    addEntry(edit, "menuEditCharacter", "Character Pad...")->setVisible(false);
    const OptionHelpMenus menus = addOptionAndHelpMenus(s.bar, "menuOption", "menuHelp", "S4");
    // Opening a menu checks the entry in the focused box first, so a menu command does not start
    // from unchecked text.
    for (QMenu* m : {edit, menus.option, menus.help})
        connect(m, &QMenu::aboutToShow, this, [this] { CheckActiveTextBox(); });
    QWidget* win = s.window;
    connect(menuEntry(win, "menuEditCut"), &QAction::triggered, this, [this] { editCut(); });
    connect(menuEntry(win, "menuEditCopy"), &QAction::triggered, this, [this] { editCopy(); });
    connect(menuEntry(win, "menuEditPast"), &QAction::triggered, this, [this] { editPaste(); });

    // events
    connect(apply_, &QPushButton::clicked, this, [this] { applyClick(); });
    connect(home_, &QPushButton::clicked, this, [this] { homeClick(); });
    connect(prev_, &QPushButton::clicked, this, [this] { prevClick(); });
    connect(next_, &QPushButton::clicked, this, [this] { nextClick(); });
    // The handlers test card_ because on the first load it is null until the end of createWidget,
    // while the signals are connected before that.
    connect(nego_, &QPushButton::clicked, this, [this] {
        if (card_)
            card_->AdjustTaxTable();
    });
    connect(fixTax_, &QPushButton::clicked, this, [this] { command5Click(); });
    connect(calcType_, &ui::VbCombo::click, this, [this] {
        if (card_)
            card_->CalcTypeClick();
    });
    connect(tableNo_, &ui::VbCombo::click, this, [this] {
        if (card_)
            card_->TableNoClick(appState().FirstActivation, false);
    });
    tableNo_->keys.keyDown = [this](int& code, int) {
        // For key codes 37 to 40 the flag is set to 0 before the call, so the card can tell
        // browsing through the list from a choice by mouse. Key 13, handled below, passes true
        // instead.
        if (code >= 37 && code <= 40 && card_) {
            appState().FirstActivation = 0;
            card_->TableNoClick(appState().FirstActivation, false);
        }
    };
    tableNo_->keys.keyPress = [this](int& key) {
        if (key == 13 && card_)
            card_->TableNoClick(appState().FirstActivation, true);
    };
    // Rate and Cycle share the input checks, which report to afterEntryLeave with a result code.
    // Taking the focus selects the whole text, and Paste is offered only when the clipboard holds
    // text.
    for (ui::VbTextBox* b : {rate_, cycle_}) {
        attachInputChecks(*b, [this, b](std::int32_t r) { afterEntryLeave(b, r); });
        connect(b, &ui::VbTextBox::gotFocus, this, [this, b] {
            b->setSelection(0, b->text().size());
            setEditMenu(true, true, !ui::clipboard().text().empty());
        });
    }
    connect(grid_, &ui::FlexGrid::gotFocus, this, [this] { grid_->setHighLight(0); });
    connect(grid_, &ui::FlexGrid::lostFocus, this, [this] {
        grid_->setHighLight(0);
        // The grid has no entry check of its own, so its loss of focus alone releases a shortcut
        // key that was pressed in it.
        runPending(grid_);
    });
    connect(grid_, &ui::FlexGrid::click, this, [this] {
        // The open editor is settled before the click is handled. If its entry is refused, the
        // click is ignored and the edit goes on in the old cell.
        if (card_ && editorLeftFirst())
            card_->GridClick();
    });
    grid_->keys.keyPress = [this](int& key) {
        // Key 13 needs the editor settled first. Other keys go straight to the card, since the
        // test stops at the first condition.
        if (card_ && (key != 13 || editorLeftFirst()))
            card_->GridKeyPress(key);
    };
    connect(grid_, &ui::FlexGrid::scroll, this, [this] {
        if (card_)
            card_->GridScroll();
    });
    connect(editor_, &ui::VbTextBox::gotFocus, this, [this] {
        editor_->selectAllText();
        setEditMenu(true, true, true);
        // While the editor is open, Tab cannot stop at the grid beneath it. editorLeave sets the
        // strong policy again.
        grid_->setFocusPolicy(Qt::ClickFocus);
    });
    editor_->keys.keyPress = [this](int& key) {
        if (card_)
            card_->EditorKeyPress(key);
    };
    connect(editor_, &ui::VbTextBox::lostFocus, this, [this] { editorLeave(); });
    // The window owns the timer, so both go together. It is started at the end of onLoad, when the
    // record is on display.
    timer_ = new QTimer(win);
    timer_->setObjectName(QStringLiteral("TaxTimer1"));
    connect(timer_, &QTimer::timeout, this, [this] {
        // A tick inside a modal box would re-enter the editor; the next one catches up.
        if (QApplication::activeModalWidget() || !card_)
            return;
        card_->TimerTick();
    });
    preview_.keyDown = [this](int& code, int shift) {
        // The whole range is passed on, but ShortCutKeyDown acts on 113, 114, 116 and 117 and
        // returns on the others.
        if (code >= 112 && code <= 127 && shift == 0)
            ShortCutKeyDown(QApplication::focusWidget(), code, true);
    };
    ui::installKeyPreview(win, &preview_);
    c->installEventFilter(this);
    grid_->setHighLight(0);
    setClientSize(s, 7440, 5385);  // the menu bar now has its entries
    // The order is fixed: the adapters need the control pointers found above, and the card is
    // built on the adapters. The same object is passed twice, once for each of its two interfaces.
    adapters_ = std::make_unique<Adapters>(*this);
    card_ = std::make_unique<TaxCard>(adapters_->grid, *adapters_, *adapters_);
    return win;
}

void TaxFormWindow::setEditMenu(bool cut, bool copy, bool paste)
{
    // Does nothing while there is no window, so a late focus event can call it without harm.
    QWidget* w = widget();
    if (!w)
        return;
    if (QAction* a = menuEntry(w, "menuEditCut"))
        a->setEnabled(cut);
    if (QAction* a = menuEntry(w, "menuEditCopy"))
        a->setEnabled(copy);
    if (QAction* a = menuEntry(w, "menuEditPast"))
        a->setEnabled(paste);
}

// Stores in each display item the position of its control in controls_. TaxRate is row 5 of the
// design and all rows before it have a Tag, so the item "Rate" gets ControlIndex 5. Reordering the
// design after this would make the stored numbers point at other controls.
void TaxFormWindow::linkDisplayItems()
{
    apply_->setEnabled(IsApplyOn() == 1);
    CardData& c = cardData();
    InitGridCellInfo(cardData(), c.DisplayItemCount);
    static const char* kLinked[] = {"TAX Table",   "Table No.",     "Rate",      "Calc Type",   "Cycle",
                                    "Initial Tax", "Lower Tax",     "Pitch",     "Break Point", "TableLabel",
                                    "RateLabel",   "CalcTypeLabel", "CycleLabel"};
    // The count and the size of the list are kept separately, so the loop stops at the smaller of
    // the two.
    for (std::int32_t k = 0; k < c.DisplayItemCount && k < std::int32_t(c.DisplayItems.size()); ++k) {
        DisplayItem& item = c.DisplayItems[std::size_t(k)];
        for (std::size_t i = 0; i < controls_.size(); ++i) {
            if (ui::form::tagOf(controls_[i]) != item.FieldName)
                continue;
            if (item.FieldName == "Combo1") {
                item.ControlIndex = std::int32_t(i);
                // DLCombo carries the Tag "Combo1", and its position is also kept in the shared
                // state.
                appState().FirstListComboIndex = std::int32_t(i);
                break;
            }
            // A matching control whose name is not in the table gets no index; the search then
            // goes on with the next control.
            if (std::find(std::begin(kLinked), std::end(kLinked), item.FieldName) != std::end(kLinked)) {
                item.ControlIndex = std::int32_t(i);
                break;
            }
        }
    }
}

// Applies the card's font and captions to the controls of the display items. The item's kind
// decides the treatment: a title gets its own fixed size, a line has no font, and entry controls
// take the card font.
void TaxFormWindow::BuildTaxLayout()
{
    const Globals& g = globals();
    const CardData& c = cardData();
    const double size = g.CardFontSize;
    for (std::int32_t k = 0; k < c.DisplayItemCount && k < std::int32_t(c.DisplayItems.size()); ++k) {
        const DisplayItem& item = c.DisplayItems[std::size_t(k)];
        for (QWidget* w : controls_) {
            if (ui::form::tagOf(w) != item.FieldName)
                continue;
            const std::string& kind = item.Kind;
            if (kind == "Title") {
                if (auto* l = qobject_cast<ui::VbLabel*>(w))
                    l->setCaptionCp1252(GetPgmText("Tax Table", "Key1"));
                setFontOf(w, 13.5, true, true);
                break;
            }
            if (kind == "Line")
                break;
            if (kind == "Combo" || kind == "Text" || kind == "DropDownCombo" || kind == "DropDownList" ||
                kind == "Grid") {
                setFontOf(w, size, g.CardFontBold, g.CardFontItalic);
                break;
            }
        }
    }
    // The window's font comes after the controls' own fonts; a control with a font of its own
    // keeps the properties set on it.
    setFontOf(widget(), size, g.CardFontBold, g.CardFontItalic);
    // CharHeight must already be measured, so GetFontMetrics runs before this in onLoad. A
    // CharHeight of 225 gives boxes 250 high; left, top and width stay as designed.
    const double height = double(cardData().CharHeight) + 25;
    for (ui::VbTextBox* b : {rate_, cycle_, editor_}) {
        setFontOf(b, size, g.CardFontBold, g.CardFontItalic);
        const auto r = ui::twips::twipsRect(b);
        ui::twips::setTwipsRect(b, r.left, r.top, r.width, height);
    }
    const char* labels[] = {"TableLabel", "RateLabel", "CalcTypeLabel", "CycleLabel"};
    for (int i = 0; i < 4; ++i)
        if (auto* l = qobject_cast<ui::VbLabel*>(control(labels[i]))) {
            // The first label takes Key2 and the fourth Key5, since Key1 is the title. Changing
            // the order of the names changes which caption each one gets.
            l->setCaptionCp1252(GetPgmText("Tax Table", "Key" + std::to_string(i + 2)));
            setFontOf(l, size, true, g.CardFontItalic);
        }
}

void TaxFormWindow::setupGridColumns()
{
    grid_->setColAlignment(0, 1);
    grid_->setColAlignment(1, 1);
    // The scroll bar's width is taken off first, so the two columns fit beside it. A grid 2295
    // wide with a bar of 255 leaves 2040: the first column gets 680 and the second 1360 - 80 =
    // 1280.
    const double w = std::nearbyint(ui::twips::twipsRect(grid_).width - card_->ScrollBarWidth);
    grid_->setTextMatrix(0, 0, qs(GetPgmText("Tax Table", "Key6")));
    grid_->setColWidth(0, int(std::nearbyint(w / 3)));
    grid_->setTextMatrix(0, 1, qs(GetPgmText("Tax Table", "Key7")));
    grid_->setColWidth(1, int(std::nearbyint(2 * (w / 3) - 80)));
}

void TaxFormWindow::SetMenuCaptions()
{
    QWidget* w = widget();
    captionFromMenuKey(w, "menuEdit", "EditItem");
    captionFromMenuKey(w, "menuEditCut", "EditCut");
    captionFromMenuKey(w, "menuEditCopy", "EditCopy");
    captionFromMenuKey(w, "menuEditPast", "EditPast");
    for (const char* n : {"S7", "menuEditCreate", "menuEditDelete", "S5", "menuEditCharacter"})
        if (QAction* a = menuEntry(w, n))
            a->setVisible(false);
    captionOptionAndHelpMenus(w, "menuOption", "menuHelp");
}

// Fills the freshly built window. The order counts: the record data comes first, then font
// metrics, then the layout that uses them, then the table list and the record shown from it. The
// ready flags are set near the end.
void TaxFormWindow::onLoad()
{
    QWidget* w = widget();
    AppState& s = appState();
    Globals& g = globals();
    CardData& c = cardData();
    loadFailed_ = false;
    card_->TableNoGuard = 1;
    c.DataKind = kTableKind;
    ui::setCaption(w, WindowTitleText());
    const std::pair<QPushButton*, const char*> captions[] = {
        {apply_, "Apply"}, {next_, "Next"}, {prev_, "Prev"}, {nego_, "Tax-Nego"}};
    for (auto [b, key] : captions)
        ui::setButtonText(b, ButtonCaptionText(key, cp(b->text())));
    ui::form::setTag(w, g.CurrentCardName);
    // The hidden combo is emptied before the card's items are put in, so repeated fills do not
    // pile up.
    itemCombo_->clearList();
    ComboList items(itemCombo_);
    RebuildCardItems(items);

    if (!LoadTaxCardData()) {
        // The load ends early but still sets TaxFormLoaded to 1. Together with kCardOpenFailed
        // this makes the home card's nextClick unload this window and show itself again. The timer
        // is not started on this path.
        loadFailed_ = true;
        s.CardOpenState = kCardOpenFailed;
        s.CardReady = 1;
        s.TaxFormLoaded = 1;
        c.CurrentFileCode.clear();
        return;
    }
    // Next is usable only when a card follows the current one.
    next_->setEnabled(!GetNextCardName(g.CurrentCardName).empty());
    // The extent is converted from pixels to twips, the unit of the grid's widths: 17 pixels at 15
    // twips each make 255.
    card_->InitGridEditState(ui::twips::scrollBarExtentPixels() * ui::twips::twipsPerPixel(),
                             ui::twips::scrollBarExtentPixels() * ui::twips::twipsPerPixel());
    setupGridColumns();
    FormFont font(w);
    GetFontMetrics(cardData(), font);
    card_->CharHeight = c.CharHeight;
    SetOptionMenuVisibility(w);
    setEditMenu(false, false, false);
    linkDisplayItems();
    BuildTaxLayout();
    card_->FillTableNoList();
    card_->ShowTaxRecord();
    GridCols cols(grid_);
    SetGridColumns(cardData(), cols);
    // When the fourth calculation type is the selected one, the selection moves to the third
    // before the fourth is removed, so the removed entry is not the current one at that moment.
    if (calcType_->listCount() >= 4 && calcType_->listIndex() == 3) {
        calcType_->setListIndex(2);
        calcType_->removeItemAt(3);
    }
    // Row 0 is the heading, so the current cell starts in the first entry row.
    grid_->setRow(1);
    grid_->setCol(0);
    ui::CenterForm(*w);
    // The interval is in milliseconds, so the card gets a tick every 15 seconds while no modal box
    // is open.
    timer_->setInterval(15000);
    timer_->start();
    s.CardReady = 1;
    s.TaxFormLoaded = 1;
    // Taken after the calc type list has its final selection, so the remembered text agrees with
    // what is shown.
    card_->PrevCalcType = cp(calcType_->text());
    s.FirstActivation = 1;
    SetMenuCaptions();
}

void TaxFormWindow::onActivate()
{
    const AppState& s = appState();
    // Starts the next step of a running print-all when this card comes to the front, unless a step
    // is already marked as active.
    if (s.PrintRunActive == 1 && s.PrintRunCardActive != 1)
        RunPrintStep(*this);
}

bool TaxFormWindow::eventFilter(QObject* o, QEvent* e)
{
    // A press on the card's background moves the focus to Prev; nothing runs.
    if (e->type() == QEvent::MouseButtonPress && o->objectName() == QLatin1String("client") && prev_ &&
        prev_->isEnabled() && prev_->isVisible())
        prev_->setFocus(Qt::MouseFocusReason);
    // An Esc no control took (the cell editor keeps its own) does what the
    // close box does.
    if (o == widget() && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The keypad flag is masked out before the comparison, so it does not matter, while Esc
        // with Shift, Ctrl or Alt fails the test and passes through.
        if (k->key() == Qt::Key_Escape && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            widget()->close();
            return true;
        }
    }
    return FormHost::eventFilter(o, e);
}

// Ends the cell edit and says whether the caller may go on. Only Refused gives false; a result
// that is neither Done nor Refused gives true but leaves the grid's focus policy, the menu and a
// waiting key untouched.
bool TaxFormWindow::editorLeave()
{
    if (!card_)
        return true;
    const TaxCard::EditorLeave r = card_->EditorLostFocus();
    if (r == TaxCard::EditorLeave::Done) {
        grid_->setFocusPolicy(Qt::StrongFocus);
        setEditMenu(false, false, false);
        runPending(editor_);
    }
    return r != TaxCard::EditorLeave::Refused;
}

bool TaxFormWindow::editorLeftFirst()
{
    // A press and its release can both be handled before the editor's leave
    // comes out of the event queue; the entry it holds belongs to the old cell
    // and is stored before another cell's edit begins.
    // A refused entry stays in the editor with the message shown.
    return !editor_->takeQueuedLostFocus() || editorLeave();
}

bool TaxFormWindow::onQueryUnload(int mode)
{
    // An edit not yet applied is stored or knowingly dropped before the quit's
    // save question, as Prev does.
    if (mode == ui::FormHost::CloseBox && appState().CardReady == 1 && !saveQuestion("Exit"))
        return false;
    return CardWindowQueryUnload(mode);
}

void TaxFormWindow::onUnload()
{
    // No tick may reach the card while the application is ending, so the timer is stopped first.
    if (timer_)
        timer_->stop();
    EndApplication();
}

// Returns true when the caller may leave the card: nothing has changed, the user drops the
// changes, or they were stored. It returns false on answer 2 and when the record cannot be stored,
// and each caller then stops before changing any card name.
bool TaxFormWindow::saveQuestion(const char* caption)
{
    if (card_->IsTaxRecordChanged() == 0)
        return true;
    switch (AskSaveChanges(caption)) {
    case 2: return false;
    case 1:
        if (cardData().LinkMode == 1)
            cardData().LinkMode = 0;
        return true;
    default:
        if (!card_->StoreTaxRecord())
            return false;
        // The record goes from the controls into the card data first and is stored from there, so
        // this line runs only after StoreTaxRecord has succeeded.
        StoreCardData(cardData());
        return true;
    }
}

void TaxFormWindow::applyClick()
{
    if (!card_->StoreTaxRecord())
        return;
    StoreCardData(cardData());
    // Shows the stored values again before homeClick compares the record with the screen, so its
    // save question is raised only if a difference is still found.
    card_->ShowTaxRecord();
    homeClick();
}

void TaxFormWindow::homeClick()
{
    // A click that arrives before the load has finished is ignored.
    if (appState().CardReady != 1)
        return;
    if (!saveQuestion("Go to Home Card"))
        return;
    // The new name must be set first, because ReloadTemplates is given the current card's name.
    SetCurrentCard("StartForm");
    {
        ui::BusyCursor busy;
        cardData().CurrentRecordIndex = 1;
        ReloadTemplates(globals().CurrentCardName);
    }
    appState().TaxFormLoaded = 0;
    // onUnload calls EndApplication, so leaving for another card has to suspend that just before
    // the unload. Clearing the loaded flag first tells the other windows that this card is gone.
    SuspendExitOnUnload();
    unload();
}

void TaxFormWindow::prevClick()
{
    if (!saveQuestion("Go to Prev Card"))
        return;
    Globals& g = globals();
    // The old name is saved before the next line overwrites it.
    g.PrevCardName = g.CurrentCardName;
    g.CurrentCardName = GetPrevCardName(g.CurrentCardName);
    {
        ui::BusyCursor busy;
        cardData().CurrentRecordIndex = 1;
        // The previous card is shown before this window unloads, so the screen is not left without
        // a card in between.
        ShowCard(g.CurrentCardName);
    }
    appState().TaxFormLoaded = 0;
    SuspendExitOnUnload();
    unload();
}

void TaxFormWindow::nextClick()
{
    if (!saveQuestion("Go to Next Card"))
        return;
    SetCurrentCard(GetNextCardName(globals().CurrentCardName));
    {
        ui::BusyCursor busy;
        cardData().CurrentRecordIndex = 1;
        ShowCard(globals().CurrentCardName);
    }
    AppState& s = appState();
    // This state is set by a card that failed to open, as onLoad of this window does. The template
    // to hide is chosen by the same toggle as in the home card: 0 is Template2, any other value
    // Template1.
    if (s.CardOpenState != kCardOpenNormal) {
        // The next card did not open: back to the home card.
        Forms& f = forms();
        ui::FormHost* host = s.TemplateToggle == 0 ? static_cast<ui::FormHost*>(f.Template2) : f.Template1;
        if (host)
            host->hide();
        // Muting the home card's comboClick keeps the selection of row 0 from opening a card. The
        // list count is asked first, because it is 0 for a window that is not loaded, and setting
        // the index would load it.
        s.StartFormLoaded = 0;
        if (f.StartForm && f.StartForm->combo2ListCount() > 0)
            f.StartForm->setCombo2ListIndex(0);
        s.StartFormLoaded = 1;
        if (f.StartForm)
            f.StartForm->show();
        s.CardOpenState = kCardOpenNormal;
    }
}

void TaxFormWindow::command5Click()
{
    // The dialog writes into the same card, so the ticks are held back until it closes. showModal
    // returns only then, which keeps the reference to the card valid.
    timer_->stop();
    LoadFixTaxWindow dialog(*card_);
    dialog.showModal();
    timer_->start();
}

// Maps a key to a button and presses it, but an entry being edited must be checked first. Key 116
// in TaxRate is remembered and the focus goes to Next; the box's leave check gives 10, runPending
// calls this again with focusCheck false, and Next is clicked. If the check gives 0, the key is
// dropped.
void TaxFormWindow::ShortCutKeyDown(QWidget* active, int keyCode, bool focusCheck)
{
    const QString name = active ? active->objectName() : QString();
    const bool deferred = focusCheck && (name == QLatin1String("TaxCycle") || name == QLatin1String("TaxGrid1") ||
                                         name == QLatin1String("TaximNumber1") || name == QLatin1String("TaxRate"));
    QPushButton* b = nullptr;
    switch (keyCode) {
    case 113: b = apply_; break;
    case 114:
    case 117: b = prev_; break;
    case 116: b = next_; break;
    default: return;
    }
    // The key follows the button: when that is disabled or hidden, nothing happens and the focus
    // stays.
    if (!b || !b->isEnabled() || b->isHidden())
        return;
    if (deferred) {
        // Stored before the focus moves: the control's leave handler runs it.
        pendingKey_ = keyCode;
        // Both fields are set before setFocus, because the leave handler may run inside that call
        // and must find them.
        pendingFrom_ = active;
        b->setFocus();
        return;
    }
    b->setFocus();
    b->click();
}

void TaxFormWindow::runPending(QWidget* leaving)
{
    // Only the leave of the control the key was pressed in runs it: the
    // leave of a control the user left before (its check runs later) is not
    // the check the key waits for.
    if (pendingKey_ == 0 || leaving != pendingFrom_)
        return;
    const int key = pendingKey_;
    // Cleared before the button is pressed, since the click can move the focus and bring another
    // leave event here; the key must not run twice.
    pendingKey_ = 0;
    pendingFrom_ = nullptr;
    ShortCutKeyDown(QApplication::focusWidget(), key, false);
}

void TaxFormWindow::afterEntryLeave(QWidget* box, int result)
{
    // Result 0 drops the waiting shortcut, so a rejected entry does not lead on to another card.
    // Result 10 lets it run. Other results leave it waiting.
    if (result == 0) {
        pendingKey_ = 0;
        pendingFrom_ = nullptr;
    } else if (result == 10) {
        setEditMenu(false, false, false);
        runPending(box);
    }
}

void TaxFormWindow::CheckActiveTextBox()
{
    auto* box = qobject_cast<ui::VbTextBox*>(QApplication::focusWidget());
    // A focused box in another window is left alone, because its Tag says nothing about this
    // card's fields.
    if (!box || box->window() != widget())
        return;
    const std::int32_t f = FindFieldIndex(cardData(), cp(box->tag));
    // A box whose Tag is not in the field table has no type to check against, and a negative index
    // must not reach the table below.
    if (f < 0)
        return;
    TextBoxEdit edit(*box);
    std::int32_t key = 0;
    ValidateEditText(cardData(), edit, cardData().FieldTable[std::size_t(f)].TypeCode, false, key);
}

void TaxFormWindow::editCut()
{
    ui::ClipboardService& cb = ui::clipboard();
    cb.clear();
    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!box || !box->hasSelectedText())
        return;
    // The selected text is deleted only when the clipboard has taken it, so a failed cut loses
    // nothing.
    if (cb.setText(cp(box->selectedText())))
        box->del();
}

void TaxFormWindow::editCopy()
{
    ui::ClipboardService& cb = ui::clipboard();
    cb.clear();
    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (box && box->hasSelectedText())
        cb.setText(cp(box->selectedText()));
}

void TaxFormWindow::editPaste()
{
    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // The insert replaces selected text and otherwise goes in at the cursor.
    if (box)
        box->insert(qs(ui::clipboard().text()));
}

}  // namespace home
