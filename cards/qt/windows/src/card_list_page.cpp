// List cards: the page row above the list grid, the page buttons, the code
// boxes that jump to a code's page, the refill of the grid with the records
// of a page, and the grid's own events.
#include "cards/card_list_page.h"

#include <QApplication>
#include <QPalette>

#include "cards/pages.h"
#include "cards/values.h"
#include "kavora/app.h"
#include "kavora/cardlist.h"
#include "kavora/kavoraini.h"
#include "kavora/runtime.h"
#include "kv/vb.h"
#include "msgbox/msgbox.h"
#include "cursor/cursor.h"
#include "plaintext/plaintext.h"
#include "twips/twips.h"

namespace cards {

using namespace kavora;

namespace {

// Empty pieces are kept, so a piece's position still matches its grid column: "A,,B" gives "A", ""
// and "B". An empty string gives one empty piece, never an empty list.
std::vector<std::string> splitComma(const std::string& s)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    while (true) {
        const auto comma = s.find(',', from);
        out.push_back(s.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos)
            return out;
        from = comma + 1;
    }
}

cards::PageKind kindOfCard(const cards::CardEditor& e) { return cards::pageKindOf(e.card().DataKind); }

// The range word of the card: the first PGM_Text value that is set.
std::string rangeWord()
{
    const std::string section = trimBlanks(globals().CurrentCardName);
    for (const std::string& file : definitionFiles(DefSet::PgmText)) {
        auto hit = findNumbered(std::vector<std::string>{file}, section, "Range_Label", 151);
        // An empty value or one that starts with "NULL" counts as not set, and the search goes on
        // to the next definition file. The value is cut to 150 characters.
        if (hit && !hit->value.empty() && hit->value.rfind("NULL", 0) != 0)
            return hit->value.substr(0, 150);
    }
    return {};
}

}  // namespace

// The four references are kept, not copied, so their objects must outlive the page. entryLeft is
// called without a test when a code box loses the focus, so it must hold a function.
CardListPage::CardListPage(CardCollection& controls, CardLayout& layout, cards::CardEditor& editor,
                           cards::EditorWindow& window, std::function<void()> entryLeft)
    : controls_(controls), layout_(layout), editor_(editor), window_(window), entryLeft_(std::move(entryLeft))
{
}

// The first GridCellInfo entry names the list grid. The result is null when the card has no grid
// cells or the layout has no such grid, so callers test it before use. A non-null result also
// tells them that GridCellInfo[0] exists.
ui::FlexGrid* CardListPage::listGrid() const
{
    const auto& info = editor_.card().GridCellInfo;
    if (info.empty())
        return nullptr;
    return layout_.Grid1->at(info[0].GridNo);
}

void CardListPage::setupListCard()
{
    // The copied record is forgotten before the kind is checked, so Paste has nothing to work on
    // after any card change that comes through here.
    CopiedRecordNo = 0;
    const std::int32_t kind = editor_.card().DataKind;
    if (!isListCardKind(kind) || editor_.CodePageRow < 0)
        return;
    AlignPageGrid(editor_.CodePageRow);
    if (!cards::hasPage(kind))
        return;
    if (cards::pageKindOf(kind) == cards::PageKind::Code)
        InitCodePage();
    else
        InitRecordPage();
}

void CardListPage::InitCodePage() { initPage(cards::PageKind::Code); }

void CardListPage::InitRecordPage() { initPage(cards::PageKind::Record); }

// Shared by both page kinds. The card's page state is set up first because the refill takes its
// record range from the card. A card with no records skips the refill but still gets its page row,
// buttons and range label.
void CardListPage::initPage(cards::PageKind kind)
{
    const bool code = kind == cards::PageKind::Code;
    const auto b = cards::initPage(editor_.card(), kind);
    if (cards::pageRecordCount(editor_.card(), kind) != 0)
        refillListGrid(code);
    ArrangePageRow();
    auto& buttons = code ? PLUPageButtom : RecPageButtom;
    // The record page always opens on its first page.
    buttons->at(1)->setEnabled(code && b.previous);
    buttons->at(0)->setEnabled(b.next);
    // This must follow ArrangePageRow, which loads the label if it is not there yet;
    // SetCodeRangeLabel only looks it up and does nothing when it is missing.
    SetCodeRangeLabel();
}

// Takes the room for the page row from the top of the grid and lays out "<<", the code box, ">>"
// and the range label from left to right. The two buttons share the width of the grid's first
// column. Without a grid or a code box nothing is moved.
void CardListPage::ArrangePageRow()
{
    const bool code = kindOfCard(editor_) == cards::PageKind::Code;
    auto& buttons = code ? PLUPageButtom : RecPageButtom;
    auto* box = qobject_cast<ui::VbTextBox*>(
        controls_.widgetNamed(code ? QStringLiteral("CodeInputText") : QStringLiteral("RecCodeInputText")));
    ui::FlexGrid* g = listGrid();
    if (!g || !box)
        return;
    const auto& c = editor_.card();
    // The row's controls take the height of a text box of the card font and
    // the code box room for its four digits and a margin.
    const double bh = c.CharHeight > 0 ? c.CharHeight : 345;
    // Five character widths plus 120 twips: with the fallback width of 120 the box is 5 * 120 +
    // 120 = 720 twips wide.
    const double boxWidth = 5.0 * (c.CharWidth > 0 ? c.CharWidth : 120) + 120;
    // The rectangle is read before the grid is moved, since the row goes where the top of the grid
    // was and the label's width comes from the grid's full width. The height below is held at zero
    // or more for a grid shorter than the row.
    const auto gr = ui::twips::twipsRect(g);
    const double gt = std::nearbyint(gr.top), gl = std::nearbyint(gr.left);
    ui::twips::setTwipsRect(g, gr.left, gr.top + bh, gr.width, std::max(0.0, gr.height - bh));
    const double cw = g->colWidth(0);
    QPushButton* next = buttons->at(0);
    QPushButton* prev = buttons->at(1);
    next->setText(QStringLiteral(">>"));
    prev->setText(QStringLiteral("<<"));
    // With a first column of 1200 and a box of 720 twips, "<<" starts at gl, the box at gl + 600,
    // ">>" at gl + 1320 and the label at gl + 1920.
    ui::twips::setTwipsRect(prev, gl, gt, cw / 2, bh);
    ui::twips::setTwipsRect(box, gl + cw / 2, gt, boxWidth, bh);
    ui::twips::setTwipsRect(next, gl + cw / 2 + boxWidth, gt, cw / 2, bh);
    box->setFont(g->font());
    box->setVbMaxLength(code ? 4 : std::max(0, c.RecordKeyLength));
    for (QWidget* w : {static_cast<QWidget*>(prev), static_cast<QWidget*>(box), static_cast<QWidget*>(next)})
        w->setVisible(true);
    box->setTextCp1252("");
    const int gNo = c.GridCellInfo[0].GridNo;
    // The label shares the grid's number and is loaded on first use. It is added to the control
    // collection only when no Label1 with that number is there, so a repeated call makes no second
    // entry.
    ui::VbLabel* label = layout_.Label1->at(gNo) ? layout_.Label1->at(gNo) : layout_.Label1->load(gNo);
    if (!label)
        return;
    if (!controls_.widgetNamed(QStringLiteral("Label1"), gNo))
        controls_.add(QStringLiteral("Label1"), gNo, label);
    QFont f = label->font();
    // A card font size of zero or less leaves the label at its own size.
    f.setPointSizeF(globals().CardFontSize > 0 ? globals().CardFontSize : f.pointSizeF());
    f.setBold(globals().CardFontBold);
    f.setItalic(globals().CardFontItalic);
    label->setFont(f);
    label->setAutoSize(false);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui::twips::setTwipsRect(label, gl + cw + boxWidth, gt, std::max(0.0, gr.width - cw - boxWidth), bh);
    label->setVisible(true);
}

void CardListPage::SetCodeRangeLabel()
{
    ui::FlexGrid* g = listGrid();
    if (!g)
        return;
    const int gNo = editor_.card().GridCellInfo[0].GridNo;
    ui::VbLabel* label = layout_.Label1->at(gNo);
    if (!label)
        return;
    label->setCaptionCp1252(cards::codeRangeLabel(editor_.card(), kindOfCard(editor_), rangeWord()));
}

// The disabled look paints text, lines and background in one grey, so half-filled rows can't be
// read during a refill. The enabled look takes its colours from the application palette at each
// call and so replaces colours set on the grid elsewhere.
void CardListPage::SetGridLook(bool enabled)
{
    ui::FlexGrid* g = listGrid();
    if (!g)
        return;
    if (enabled) {
        const QPalette p = QApplication::palette();
        g->setGridLinesFixed(2);
        g->setBackColor(p.color(QPalette::Base));
        g->setBackColorFixed(p.color(QPalette::Button));
        g->setBackColorSel(p.color(QPalette::Highlight));
        g->setForeColor(p.color(QPalette::Text));
        g->setForeColorFixed(p.color(QPalette::ButtonText));
        g->setForeColorSel(p.color(QPalette::HighlightedText));
        g->setGridColor(QColor(0xC0, 0xC0, 0xC0));
        g->setGridColorFixed(QColor(0, 0, 0));
        return;
    }
    const QColor grey(0x80, 0x80, 0x80);
    g->setGridLinesFixed(0);
    g->setBackColor(grey);
    g->setBackColorFixed(grey);
    g->setBackColorSel(grey);
    g->setForeColor(grey);
    g->setForeColorFixed(grey);
    g->setForeColorSel(grey);
    g->setGridColor(grey);
    g->setGridColorFixed(grey);
}

// The two Sync methods differ only in which page bounds and which record reader the refill uses.
// Both treat the remembered row in GridTopRow alike.
void CardListPage::SyncGridNoChangeTopRow() { refillListGrid(true); }

void CardListPage::SyncGridChangeTopRow() { refillListGrid(false); }

// Rebuilds the data rows from the records of the current page, reading each record into the card
// and formatting its fields. The grid is cut down to its header and one old data row, new rows are
// inserted above that row, and the old row is removed last.
void CardListPage::refillListGrid(bool codePage)
{
    auto& c = editor_.card();
    auto& s = appState();
    ui::FlexGrid* g = listGrid();
    if (!g)
        return;
    const int gNo = c.GridCellInfo[0].GridNo;
    SetGridLook(false);
    // Rows are removed from the bottom up, so a removal doesn't shift the rows still to be
    // visited.
    for (int r = g->rows() - 1; r >= 2; --r)
        g->removeItem(r);
    if (g->rows() < 2)
        g->setRows(2);
    const std::vector<std::string> fields = splitComma(c.GridCellInfo[0].GridNames);
    const std::int32_t first = codePage ? c.PluPageFirst : static_cast<std::int32_t>(c.RecPageFirst);
    const std::int32_t last = codePage ? c.PluPageLast : static_cast<std::int32_t>(c.RecPageLast);
    int k = 1;
    {
        // One hourglass for the whole page.
        ui::BusyCursor busy;
        // The range is inclusive and starts no lower than record 1. When last is below first the
        // loop doesn't run and k stays 1, which marks an empty page further down.
        for (std::int32_t r = std::max(1, first); r <= last; ++r) {
            if (codePage)
                ReadCurrentPluRecord(editor_.card(), r);
            else
                ReadCurrentRecord(editor_.card(), r);
            std::string row;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                // The tab is added before the availability test, so a field without data leaves
                // its cell empty and the later fields stay in their own columns.
                if (i > 0)
                    row += '\t';
                if (!IsFieldDataAvailable(editor_.card(), fields[i], 1))
                    continue;
                std::string t = cards::FormatFieldForDisplay(editor_.card(), fields[i], 1);
                // Stored text can carry a NUL; it and whatever follows it are dropped from the
                // cell.
                if (const auto nul = t.find('\0'); nul != std::string::npos)
                    t.resize(nul);
                row += t;
            }
            g->addItem(ui::fromCp1252(row), k);
            ++k;
        }
    }
    // A remembered row beyond a shorter page selects its last row.
    if (k > 1 && s.GridTopRow > k - 1)
        s.GridTopRow = k - 1;
    window_.syncGridRow(gNo);
    // The loop leaves the page's last record in the card, so the first one is read again and the
    // card ends on the start of the page.
    if (first >= 1 && last >= first) {
        if (codePage)
            ReadCurrentPluRecord(editor_.card(), first);
        else
            ReadCurrentRecord(editor_.card(), first);
    }
    if (k > 1) {
        // Each insert pushed the old data row down by one, so it now stands at k. With three
        // records the new rows are 1 to 3, k is 4 and row 4 goes.
        g->removeItem(k);
    } else {
        // A page without records keeps one empty data row.
        for (int col = 0; col < g->cols(); ++col)
            g->setTextMatrix(1, col, QString());
    }
    SetGridLook(true);
}

void CardListPage::AlignPageGrid(int element)
{
    ui::FlexGrid* g = layout_.Grid1->at(element);
    if (!g)
        return;
    for (int col = 0; col < g->cols(); ++col) {
        // The header text of a column is looked up as a field name. A header that names no field
        // gives a negative index, and the column keeps its alignment.
        const std::int32_t f = editor_.FindFieldIndex(ui::toCp1252(g->textMatrix(0, col)));
        if (f >= 0 && editor_.card().FieldTable[static_cast<std::size_t>(f)].TypeCode == "X")
            g->setColAlignment(col, 1);
    }
    if (g->rows() > 1 && g->cols() > 1) {
        g->setRow(1);
        g->setCol(1);
    }
}

// Index 0 is the ">>" button and index 1 the "<<" button. When turnPage refuses, the grid and the
// buttons stay as they are; the print source relies on this and compares the page number before
// and after to find the last page.
void CardListPage::pageButtonClick(bool codePage, int index)
{
    auto& s = appState();
    const auto kind = codePage ? cards::PageKind::Code : cards::PageKind::Record;
    // A code page starts again at row 1, while a record page keeps the remembered row, which the
    // refill lowers if the new page is shorter.
    if (codePage)
        s.GridTopRow = 1;
    if (!cards::turnPage(editor_.card(), kind, index))
        return;
    auto& buttons = codePage ? PLUPageButtom : RecPageButtom;
    const auto b =
        cards::pageButtonsFor(cards::pageRecordCount(editor_.card(), kind), cards::pageNo(editor_.card(), kind));
    buttons->at(0)->setEnabled(b.next);
    buttons->at(1)->setEnabled(b.previous);
    ui::BusyCursor busy;
    showTurnedPage(codePage, listGrid());
}

// On a code page the grid is hidden during the refill, so its rows aren't painted one by one.
// Hiding a widget takes the keyboard focus from it, and walkToCode sets the focus again
// afterwards.
void CardListPage::showTurnedPage(bool codePage, ui::FlexGrid* g)
{
    if (codePage && g) {
        g->setScrollBars(0);
        g->setVisible(false);
        SyncGridNoChangeTopRow();
        g->setScrollBars(3);
        g->setVisible(true);
    } else {
        SyncGridChangeTopRow();
    }
    SetCodeRangeLabel();
}

// Moves the current row down the first column until its number equals the typed one. The
// comparison is numeric, so "0042" finds a cell that shows "42". Without a match the walk ends on
// the last row it reached.
void CardListPage::walkToCode(ui::FlexGrid* g, const std::string& text, int lastRow, bool beepPastEnd)
{
    auto& s = appState();
    g->setFocus();
    g->setCol(0);
    const double want = vb::val(text);
    for (int row = 1; row <= lastRow; ++row) {
        if (g->setRow(row) != ui::FlexGrid::kOk) {
            // The page has fewer rows: the last one stays current.
            if (beepPastEnd) {
                // This return comes before the top row is set, so a search past the end leaves
                // both the scroll position and GridTopRow alone.
                ui::beep();
                return;
            }
            break;
        }
        if (vb::val(ui::toCp1252(g->textMatrix(row, 0))) == want)
            break;
    }
    g->setTopRow(g->row());
    // The top row is read back from the grid, so the remembered row is the one the grid really
    // took.
    s.GridTopRow = g->topRow();
    g->setFocus();
}

// Turns the typed code into a record number, goes to that record's page if another one is shown,
// and then walks to the row. A code without a record only beeps and leaves the page and the text
// alone.
void CardListPage::codeBoxEnter(bool codePage)
{
    auto* box = qobject_cast<ui::VbTextBox*>(
        controls_.widgetNamed(codePage ? QStringLiteral("CodeInputText") : QStringLiteral("RecCodeInputText")));
    ui::FlexGrid* g = listGrid();
    if (!box || !g)
        return;
    const std::string text = box->textCp1252();
    const auto kind = codePage ? cards::PageKind::Code : cards::PageKind::Record;
    const std::int32_t n = cards::codeBoxRecord(editor_.card(), kind, text);
    if (n < 1) {
        ui::beep();
        return;
    }
    const std::int32_t page = cards::pageOfRecord(n);
    if (page != cards::pageNo(editor_.card(), kind)) {
        cards::gotoPage(editor_.card(), kind, page);
        auto& buttons = codePage ? PLUPageButtom : RecPageButtom;
        const auto b = cards::pageButtonsFor(cards::pageRecordCount(editor_.card(), kind), page);
        buttons->at(1)->setEnabled(b.previous);
        buttons->at(0)->setEnabled(b.next);
        ui::BusyCursor busy;
        showTurnedPage(codePage, g);
        if (!codePage) {
            // The record page shows the new page at the remembered row.
            box->selectAllText();
            return;
        }
    }
    box->selectAllText();
    walkToCode(g, text, codePage ? 100 : 99, !codePage);
}

// Opens the card of the clicked row. The row is checked against the record count, its record is
// read, the next card's name is worked out and checked, and only then does the window change
// cards. The row is remembered even when no card opens.
void CardListPage::gridDblClick(int element)
{
    ui::FlexGrid* g = layout_.Grid1->at(element);
    if (!g)
        return;
    auto& s = appState();
    auto& c = editor_.card();
    auto& gl = globals();
    const int row = g->row();
    s.GridTopRow = row;
    window_.syncGridRow(element);
    // Paged cards hold one record in the table: the row must be one of the page's records.
    bool holds = false;
    if (c.DataKind == kPluFileListKind || c.DataKind == kPluRefFileListKind)
        holds = row >= 1 && c.PluPageNo * 100.0 + row <= c.PluRecordCount;
    else if (cards::hasPage(c.DataKind))
        holds = row >= 1 && c.RecPageNo * 100.0 + row <= c.RecordFileCount;
    else
        holds = row >= 1 && GetRecordCount(editor_.card()) >= row;
    if (!holds)
        return;
    std::int32_t r = row;
    if (c.DataKind == kPluFileListKind || c.DataKind == kPluRefFileListKind) {
        ReadCurrentPluRecord(editor_.card(), c.PluPageNo * 100 + s.GridTopRow);
        r = 1;
    } else if (cards::hasPage(c.DataKind)) {
        ReadCurrentRecord(editor_.card(), c.RecPageNo * 100 + s.GridTopRow);
        r = 1;
    }
    if (gl.CurrentCardName != "Function List") {
        // The definitions are checked before either card name changes, so a refusal leaves
        // CurrentCardName and PrevCardName as they were.
        if (!DispDefsUsable(editor_.card(), c.CurrentFileCode + gl.ItemSuffix))
            return;  // the list stays as it is
        gl.PrevCardName = gl.CurrentCardName;
        gl.CurrentCardName = c.CurrentFileCode + gl.ItemSuffix;
    } else {
        // The row's key code names the card, and the card shows that row's
        // record: the key's options and the text of its code.
        const std::string t = GetFunctionKeyText(FunctionKeyCodeOf(editor_.card(), r));
        if (t.empty() || !DispDefsUsable(editor_.card(), "Function" + t))
            return;
        gl.PrevCardName = gl.CurrentCardName;
        gl.CurrentCardName = "Function" + t;
        c.FunctionTextRow = r;
    }
    // The previous name was saved before CurrentCardName was overwritten, so this call gets both
    // ends of the step.
    PushPrevCard(gl.CurrentCardName, gl.PrevCardName);
    window_.openCardAtRecord(gl.CurrentCardName, r);
}

void CardListPage::wireGrid(ui::FlexGrid* g)
{
    // The grid's index is looked up at each event and not fixed when the grid is wired.
    auto element = [g] { return ui::controlOf(g).index; };
    connect(g, &ui::FlexGrid::gotFocus, this, [this, g] {
        if (QAction* a = controls_.menuEntry(QStringLiteral("menuEditCopy")))
            a->setEnabled(true);
        // Paste needs a record copied earlier; CopiedRecordNo is 0 when there is none.
        if (QAction* a = controls_.menuEntry(QStringLiteral("menuEditPast")))
            a->setEnabled(CopiedRecordNo != 0);
        g->setHighLight(1);
    });
    connect(g, &ui::FlexGrid::lostFocus, this, [this, g] {
        for (const char* e : {"menuEditCut", "menuEditCopy", "menuEditPast"})
            if (QAction* a = controls_.menuEntry(QString::fromLatin1(e)))
                a->setEnabled(false);
        g->setHighLight(0);
    });
    // Ends the selection on the current row, so dragging over several rows leaves just one
    // selected.
    connect(g, &ui::FlexGrid::mouseUp, this, [g](int, int, int, int) { g->setRowSel(g->row()); });
    // A move with the keys selects the whole row it lands on, not one cell.
    connect(g, &ui::FlexGrid::rowColChange, this, [this, g, element] { layout_.selectGridRow(element(), g->row()); });
    // A single click already opens the row's card, by the same handler as a double click.
    connect(g, &ui::FlexGrid::click, this, [this, element] { gridDblClick(element()); });
    connect(g, &ui::FlexGrid::dblClick, this, [this, element] { gridDblClick(element()); });
    g->keys.keyPress = [this, g, element](int& key) {
        const int el = element();
        layout_.selectGridRow(el, g->row());
        if (key == 13) {
            // Enter is swallowed before the card opens, so the grid doesn't handle it as well.
            key = 0;
            gridDblClick(el);
        }
    };
}

// CodeBoxFocused follows the focus, and the Edit menu reads it to turn off its text items while a
// code box is active. Leaving the box also calls entryLeft_.
void CardListPage::wireCodeBox(ui::VbTextBox* box, bool codePage)
{
    connect(box, &ui::VbTextBox::gotFocus, this, [this, box] {
        box->selectAllText();
        CodeBoxFocused = true;
    });
    connect(box, &ui::VbTextBox::lostFocus, this, [this] {
        CodeBoxFocused = false;
        entryLeft_();
    });
    box->keys.keyPress = [this, box, codePage](int& key) {
        // The digit limit is worked out at each key press, so a record box follows the key length
        // of the card loaded at that moment.
        const std::int32_t digits = codePage ? 4 : std::max(0, editor_.card().RecordKeyLength);
        // Take leaves the key to the box. Refuse and Search both set it to 0 so the box doesn't
        // insert it; Search then looks up the code typed so far.
        switch (cards::codeBoxKey(key, box->textCp1252(), box->selLength(), digits)) {
        case cards::CodeBoxKey::Take: return;
        case cards::CodeBoxKey::Refuse:
            ui::beep();
            key = 0;
            return;
        case cards::CodeBoxKey::Search:
            key = 0;
            codeBoxEnter(codePage);
            return;
        }
    };
}

}  // namespace cards
