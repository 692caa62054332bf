/*
 * Turns a QTableWidget into a grid with its own current cell, selection, colours, frozen fixed
 * rows and columns, and events. Qt's selection and headers are switched off: row_, col_, rowSel_
 * and colSel_ hold the state, setters and input handlers change it and request a repaint, and the
 * delegate reads it back while painting. Keys and clicks on scrolling cells go through moveTo(),
 * which reports a changed cell; setRow() and setCol() stay silent. Fixed cells are painted again
 * over a scrolled view, and hit testing uses the same geometry. Row heights and column widths are
 * twips outside, pixels inside.
 */
#include "flexgrid/flexgrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <numeric>

#include "plat/qt_ansi.h"
#include "twips/twips.h"
#include "kv/text.h"
#include "kv/vb.h"

namespace ui {
namespace {

// Roles for a cell's picture and its alignment code. Stored in the item, they move with it when
// rows are sorted.
constexpr int kPictureRole = Qt::UserRole + 1;
constexpr int kPictureAlignRole = Qt::UserRole + 2;

// General alignment follows the cell's text when it is drawn (numbers
// right, other texts left); AlignAbsolute marks it, with no side of its own.
constexpr Qt::Alignment kGeneral = Qt::AlignAbsolute | Qt::AlignVCenter;

// Codes 0 to 8 are the horizontal side times three plus the vertical one: 7 gives 7 / 3 = 2,
// right, and 7 % 3 = 1, centred vertically. Any other code, such as 9, means general alignment.
Qt::Alignment alignmentOfCode(int code)
{
    if (code < 0 || code > 8)
        return kGeneral;
    static const Qt::Alignment h[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const Qt::Alignment v[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    return h[code / 3] | v[code % 3];
}

// Declared here because the delegate uses it before its definition.
bool isWholeNumber(const std::string& t);

// A cell the grid makes: until an alignment of its own is set it has the
// one it was made with, held here rather than as one more stored value (a
// report grid makes tens of thousands of cells, and each stored value is
// one more allocation to make and to free).
class FlexItem : public QTableWidgetItem {
public:
    // Enabled only: Qt may neither select nor edit the cell by itself.
    explicit FlexItem(Qt::Alignment a) : align_(a) { setFlags(Qt::ItemIsEnabled); }
    FlexItem(const QString& text, Qt::Alignment a) : QTableWidgetItem(text), align_(a) { setFlags(Qt::ItemIsEnabled); }
    // Answers with the alignment given at creation until setData() has stored another. A later
    // change of a column's setting therefore reaches an existing item only through
    // setTextAlignment().
    QVariant data(int role) const override
    {
        if (role == Qt::TextAlignmentRole && !ownAlignment_)
            return QVariant::fromValue(align_);
        return QTableWidgetItem::data(role);
    }
    void setData(int role, const QVariant& value) override
    {
        // Set before the base call, so whoever reads data() while the change is being reported
        // already gets the stored value.
        if (role == Qt::TextAlignmentRole)
            ownAlignment_ = true;
        QTableWidgetItem::setData(role, value);
    }

private:
    Qt::Alignment align_;
    bool ownAlignment_ = false;
};

// Paints the grid's own colours, selection, pictures and grid lines,
// whatever Qt's selection model and style say.
class FlexDelegate : public QStyledItemDelegate {
public:
    explicit FlexDelegate(FlexGrid* g) : QStyledItemDelegate(g), grid_(g) {}
    // Qt's painting calls this for each cell. General alignment is settled here from the text, so
    // it follows the text without being stored again.
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        QStyledItemDelegate::initStyleOption(o, i);
        if (o->displayAlignment & Qt::AlignAbsolute) {
            const std::string t = kv::trimBlanks(plat::toAnsi(o->text));
            const bool number = !t.empty() && isWholeNumber(t);
            o->displayAlignment =
                (o->displayAlignment & Qt::AlignVertical_Mask) | (number ? Qt::AlignRight : Qt::AlignLeft);
        }
        // With Qt's selected and focus states cleared, the style adds no highlight or focus frame,
        // and the text takes the palette's Text colour set below.
        o->state &= ~QStyle::State_Selected;
        o->state &= ~QStyle::State_HasFocus;
        // Fixed cells are tested first, so a selection reaching into them doesn't recolour them.
        if (grid_->isFixedCell(i.row(), i.column())) {
            o->backgroundBrush = grid_->backColorFixed();
            o->palette.setColor(QPalette::Text, grid_->foreColorFixed());
        } else if (grid_->isSelectedCell(i.row(), i.column())) {
            o->backgroundBrush = grid_->backColorSel();
            o->palette.setColor(QPalette::Text, grid_->foreColorSel());
        } else {
            o->backgroundBrush = grid_->backColor();
            o->palette.setColor(QPalette::Text, grid_->foreColor());
        }
    }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        // The order matters: text and background first, the picture over them, the grid lines last
        // so that a picture can't cover them.
        QStyledItemDelegate::paint(p, o, i);
        const QPixmap pic = i.data(kPictureRole).value<QPixmap>();
        if (!pic.isNull()) {
            const Qt::Alignment a = alignmentOfCode(i.data(kPictureAlignRole).toInt());
            p->drawPixmap(QStyle::alignedRect(Qt::LeftToRight, a, pic.size(), o.rect), pic);
        }
        const bool fixed = grid_->isFixedCell(i.row(), i.column());
        // Style 0 draws no lines, 1 only the right and bottom ones, 2 adds the light edge.
        const int style = fixed ? grid_->gridLinesFixed() : grid_->gridLines();
        if (style == 0)
            return;
        const QRect r = o.rect;
        p->save();
        p->setPen(fixed ? grid_->gridColorFixed() : grid_->gridColor());
        p->drawLine(r.topRight(), r.bottomRight());
        p->drawLine(r.bottomLeft(), r.bottomRight());
        if (style == 2) {
            // Inset: a light edge on the top and left of the cell.
            p->setPen(Qt::white);
            // Both light lines stop one pixel short, leaving the ends of the right and bottom
            // lines in the grid colour.
            p->drawLine(r.topLeft(), r.topRight() - QPoint(1, 0));
            p->drawLine(r.topLeft(), r.bottomLeft() - QPoint(0, 1));
        }
        p->restore();
    }

private:
    FlexGrid* grid_;
};

// A text that reads wholly as a number (valExp's form): sign, digits with
// one point, an optional exponent.
bool isWholeNumber(const std::string& t)
{
    // "-.5" and "1.5e3" pass. "1.2.3" stops at its second point and "." has no digit, so both
    // fail.
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            digits = true;
        else if (t[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (!digits)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-'))
            ++j;
        std::size_t start = j;
        while (j < t.size() && t[j] >= '0' && t[j] <= '9')
            ++j;
        // An exponent without digits is not consumed: for "1e" i stays on the e, and the final
        // comparison fails.
        if (j > start)
            i = j;
    }
    return i == t.size();
}

// What one row is sorted by, worked out once so that comparisons don't parse the text again.
struct SortKey {
    bool number = false;
    double value = 0;
    QString text;
};

// Blanks around a number are ignored, but text keeps them, so leading blanks count when two texts
// are compared.
SortKey sortKeyOf(const QString& text)
{
    SortKey k;
    const std::string t = kv::trimBlanks(plat::toAnsi(text));
    if (!t.empty() && isWholeNumber(t)) {
        k.number = true;
        k.value = vb::valExp(t);
    }
    k.text = text;
    return k;
}

// Numbers first, by value; then the other texts without regard to case.
bool ascending(const SortKey& a, const SortKey& b)
{
    // The texts "b", "10", "A", "2" come out as 2, 10, A, b.
    if (a.number != b.number)
        return a.number;
    if (a.number)
        return a.value < b.value;
    return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
}

}  // namespace

FlexGrid::FlexGrid(QWidget* parent) : QTableWidget(2, 2, parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // topRow(), setTopRow() and their column twins rely on this mode: the bar's value is then a
    // row or column index, not a pixel offset.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setItemDelegate(new FlexDelegate(this));
    setTabKeyNavigation(false);
    setShowGrid(false);  // the delegate draws the lines in the grid's colours
    // One entry per column, kept in step by setCols(). 9 is general alignment; -1 makes the fixed
    // rows follow the column's alignment.
    colAlign_.assign(2, 9);
    fixedAlign_.assign(2, -1);
    watchScrollBar(verticalScrollBar());
    watchScrollBar(horizontalScrollBar());
}

void FlexGrid::watchScrollBar(QScrollBar* bar)
{
    // Scroll is the user's: a bar action that moves (arrows, page, drag, the
    // wheel) or a key or click of the grid that brings a cell into view.
    connect(bar, &QScrollBar::actionTriggered, this, [this, bar] {
        // Qt has already moved the slider position at this point but not yet the value. If they
        // are equal, as with an arrow at the end of the bar, no valueChanged follows, and a flag
        // set now would wrongly mark a later scroll by the program.
        if (bar->sliderPosition() != bar->value())
            userScroll_ = true;
    });
    connect(bar, &QScrollBar::valueChanged, this, [this] {
        const bool user = userScroll_ || userInput_ > 0;
        // The flag serves one change only; userInput_ covers changes made while a key, click or
        // wheel event is being handled.
        userScroll_ = false;
        if (user)
            emit scroll();
    });
}

// Makes a missing cell on demand, which is why a const method has to cast. The table owns the new
// item after setItem(). Use item() where a mere look must not create cells.
QTableWidgetItem* FlexGrid::cell(int r, int c) const
{
    QTableWidgetItem* it = item(r, c);
    if (!it) {
        it = new FlexItem(cellAlignmentOf(r, c));
        const_cast<FlexGrid*>(this)->setItem(r, c, it);
    }
    return it;
}

// Refuses to drop below the fixed rows. Unlike moveTo(), a current cell pushed out of the table is
// moved without a signal.
int FlexGrid::setRows(int n)
{
    if (n < fixedRows_ || n < 0)
        return kBadValue;
    setRowCount(n);
    if (row_ >= n || rowSel_ >= n) {
        // With one fixed row and the current row at 8, shrinking to 5 rows gives max(min(8, 4),
        // min(1, 4)) = 4. With 0 rows the result would be -1, which the next line raises to 0.
        int r = std::max(std::min(row_, n - 1), std::min(fixedRows_, n - 1));
        row_ = rowSel_ = std::max(r, 0);
    }
    viewport()->update();
    return kOk;
}

int FlexGrid::setCols(int n)
{
    if (n < fixedCols_ || n < 0)
        return kBadValue;
    setColumnCount(n);
    // New columns start with the default alignments; a removed column's settings are lost even if
    // the count grows again.
    colAlign_.resize(n, 9);
    fixedAlign_.resize(n, -1);
    if (col_ >= n || colSel_ >= n) {
        int c = std::max(std::min(col_, n - 1), std::min(fixedCols_, n - 1));
        col_ = colSel_ = std::max(c, 0);
    }
    viewport()->update();
    return kOk;
}

// At least one scrolling row has to remain, hence n must be below the row count.
int FlexGrid::setFixedRows(int n)
{
    if (n < 0 || n >= rows())
        return kBadValue;
    // Stored before moveTo(), which clamps to it. Moving the current cell out of the fixed rows
    // may emit rowColChange.
    fixedRows_ = n;
    if (row_ < n)
        moveTo(n, col_, false);
    viewport()->update();
    return kOk;
}

int FlexGrid::setFixedCols(int n)
{
    if (n < 0 || n >= cols())
        return kBadValue;
    fixedCols_ = n;
    if (col_ < n)
        moveTo(row_, n, false);
    viewport()->update();
    return kOk;
}

// Collapses the selection to the current cell. Fixed rows are allowed here, the view does not
// scroll and no signal is sent.
int FlexGrid::setRow(int r)
{
    if (r < 0 || r >= rows())
        return kInvalidRow;
    row_ = rowSel_ = r;
    colSel_ = col_;
    viewport()->update();
    return kOk;
}

// Works as setRow() does, for the column.
int FlexGrid::setCol(int c)
{
    if (c < 0 || c >= cols())
        return kInvalidCol;
    col_ = colSel_ = c;
    rowSel_ = row_;
    viewport()->update();
    return kOk;
}

// Moves only the far end of the selection; the current cell stays where it is.
int FlexGrid::setRowSel(int r)
{
    if (r < 0 || r >= rows())
        return kInvalidRow;
    rowSel_ = r;
    viewport()->update();
    return kOk;
}

int FlexGrid::setColSel(int c)
{
    if (c < 0 || c >= cols())
        return kInvalidCol;
    colSel_ = c;
    viewport()->update();
    return kOk;
}

// Reads without creating a cell: a missing one, or a position outside the table, gives an empty
// text.
QString FlexGrid::textMatrix(int r, int c) const
{
    if (r < 0 || r >= rows() || c < 0 || c >= cols())
        return {};
    QTableWidgetItem* it = item(r, c);
    return it ? it->text() : QString();
}

int FlexGrid::setTextMatrix(int r, int c, const QString& t)
{
    if (r < 0 || r >= rows())
        return kInvalidRow;
    if (c < 0 || c >= cols())
        return kInvalidCol;
    // An existing cell changes its text only, keeping its alignment and picture.
    if (QTableWidgetItem* it = item(r, c)) {
        it->setText(t);
        return kOk;
    }
    // A new cell is made whole before the model takes it: one change for the
    // views instead of one per property (filling a large grid is mostly this).
    setItem(r, c, new FlexItem(t, cellAlignmentOf(r, c)));
    return kOk;
}

// The view scrolls whole rows under the frozen band of the fixed rows: the
// bar's value is the first row drawn at the top, hidden under the band, and
// the first scrolling row in sight is the one below the rows the band covers.
int FlexGrid::topRow() const
{
    const int band = bandHeight();
    int r = verticalScrollBar()->value();
    // The qualified call gives pixels; the grid's own rowHeight() gives twips. With two fixed rows
    // of 20 pixels and a bar value of 8, rows 8 and 9 cover the band of 40, so the top row is 10.
    for (int covered = 0; covered < band && r < rows(); ++r)
        covered += QTableWidget::rowHeight(r);
    return std::max(fixedRows_, std::min(r, rows() - 1));
}

int FlexGrid::setTopRow(int r)
{
    if (r < 0 || r >= rows())
        return kInvalidRow;
    // A scroll by the program must not be taken for the user's because of a flag still set.
    userScroll_ = false;
    // The first row drawn is the one from which the rows above r fill the band.
    int first = r < fixedRows_ ? 0 : r;
    // Walks back from r until the band is filled: for r = 10 and a band of 40 pixels with rows of
    // 20, first ends at 8, the reverse of topRow(). A fixed row as r scrolls to the very start.
    for (int covered = 0, band = bandHeight(); r >= fixedRows_ && first > 0 && covered < band;)
        covered += QTableWidget::rowHeight(--first);
    verticalScrollBar()->setValue(first);
    return kOk;
}

// The column counterpart of topRow(), with widths against the band of the fixed columns.
int FlexGrid::leftCol() const
{
    const int band = bandWidth();
    int c = horizontalScrollBar()->value();
    for (int covered = 0; covered < band && c < cols(); ++c)
        covered += columnWidth(c);
    return std::max(fixedCols_, std::min(c, cols() - 1));
}

// Counts back from c as setTopRow() does from r, so that c appears just right of the fixed
// columns.
int FlexGrid::setLeftCol(int c)
{
    if (c < 0 || c >= cols())
        return kInvalidCol;
    userScroll_ = false;
    int first = c < fixedCols_ ? 0 : c;
    for (int covered = 0, band = bandWidth(); c >= fixedCols_ && first > 0 && covered < band;)
        covered += columnWidth(--first);
    horizontalScrollBar()->setValue(first);
    return kOk;
}

// Pixel height of the fixed rows, 0 without any. Scrolling, hit testing and painting all measure
// the frozen band by it.
int FlexGrid::bandHeight() const
{
    int h = 0;
    for (int r = 0; r < fixedRows_ && r < rows(); ++r)
        h += QTableWidget::rowHeight(r);
    return h;
}

int FlexGrid::bandWidth() const
{
    int w = 0;
    for (int c = 0; c < fixedCols_ && c < cols(); ++c)
        w += columnWidth(c);
    return w;
}

// Where a cell shows on the viewport. A fixed index takes its header position, which ignores
// scrolling; a scrolling one takes the position that follows the bar. A fixed row's cell thus
// keeps its y but still moves sideways.
QRect FlexGrid::frozenRect(int r, int c) const
{
    const int x = c < fixedCols_ ? horizontalHeader()->sectionPosition(c) : columnViewportPosition(c);
    const int y = r < fixedRows_ ? verticalHeader()->sectionPosition(r) : rowViewportPosition(r);
    return QRect(x, y, columnWidth(c), QTableWidget::rowHeight(r));
}

// Qt asks here where a cell is, so fixed cells must answer with their frozen place rather than the
// scrolled one.
QRect FlexGrid::visualRect(const QModelIndex& index) const
{
    if (index.isValid() && isFixedCell(index.row(), index.column()))
        return frozenRect(index.row(), index.column());
    return QTableWidget::visualRect(index);
}

// Inside a band the point belongs to the fixed cell painted there, not to the scrolled cell
// beneath, so each axis is resolved on its own.
QModelIndex FlexGrid::indexAt(const QPoint& p) const
{
    auto fixedAt = [](int at, int count, auto size) {
        // Adds sizes until the edge passes the point: with sizes 20 and 30, a point at 25 lies
        // before 50 and gives index 1.
        for (int i = 0, edge = 0; i < count; ++i) {
            edge += size(i);
            if (at < edge)
                return i;
        }
        return -1;
    };
    int r = p.y() < bandHeight()
                ? fixedAt(p.y(), std::min(fixedRows_, rows()), [this](int i) { return QTableWidget::rowHeight(i); })
                : rowAt(p.y());
    int c = p.x() < bandWidth() ? fixedAt(p.x(), std::min(fixedCols_, cols()), [this](int i) { return columnWidth(i); })
                                : columnAt(p.x());
    if (r < 0 || c < 0 || !model())
        return {};
    return model()->index(r, c);
}

void FlexGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // Qt's scrolling knows nothing of the bands; the checks below correct its result.
    QTableWidget::scrollTo(index, hint);
    if (!index.isValid())
        return;
    // A cell brought to the top or left edge would sit under a frozen band.
    if (index.row() >= fixedRows_ && index.row() < topRow())
        setTopRow(index.row());
    if (index.column() >= fixedCols_ && index.column() < leftCol())
        setLeftCol(index.column());
}

void FlexGrid::scrollContentsBy(int dx, int dy)
{
    QTableWidget::scrollContentsBy(dx, dy);
    // Scrolling moves the painted pixels, the frozen bands among them.
    if (fixedRows_ > 0 || fixedCols_ > 0)
        viewport()->update();
}

void FlexGrid::paintFrozenCell(QPainter& p, int r, int c)
{
    const QRect rect = frozenRect(r, c);
    if (rect.isEmpty() || !rect.intersects(viewport()->rect()))
        return;
    // Painting goes through the delegate by index, so a position without an item still gets its
    // background and lines.
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.rect = rect;
    // Covers what scrolled underneath before the delegate paints the cell.
    p.fillRect(rect, isFixedCell(r, c) ? backFixed_ : back_);
    itemDelegate()->paint(&p, opt, model()->index(r, c));
}

// The view paints first, with the fixed cells scrolled along; the bands are then painted over it
// in their frozen places.
void FlexGrid::paintEvent(QPaintEvent* e)
{
    QTableWidget::paintEvent(e);
    const bool down = verticalScrollBar()->value() > 0, right = horizontalScrollBar()->value() > 0;
    if (!redraw_ || (!down && !right) || (fixedRows_ == 0 && fixedCols_ == 0))
        return;
    // Unscrolled, the fixed cells are where the view drew them already.
    QPainter p(viewport());
    const int bandH = bandHeight(), bandW = bandWidth(), nr = rows(), nc = cols();
    const int fr = std::min(fixedRows_, nr), fc = std::min(fixedCols_, nc);
    const QRect all = viewport()->rect();
    // Only the scrolling rows and columns in sight.
    auto last = [](int at, int count) { return at < 0 ? count - 1 : at; };
    // columnAt(bandW) is the first column showing beyond the band; a -1 falls back to the first
    // scrolling one.
    const int c0 = std::max(fc, columnAt(bandW)), c1 = last(columnAt(all.right()), nc);
    const int r0 = std::max(fr, rowAt(bandH)), r1 = last(rowAt(all.bottom()), nr);
    // Clipping keeps a partly hidden column from spilling over the fixed columns at the left.
    p.setClipRect(all.adjusted(bandW, 0, 0, 0));
    for (int r = 0; r < fr; ++r)
        for (int c = c0; c <= c1; ++c)
            paintFrozenCell(p, r, c);
    // The same for rows partly hidden under the fixed rows at the top.
    p.setClipRect(all.adjusted(0, bandH, 0, 0));
    for (int r = r0; r <= r1; ++r)
        for (int c = 0; c < fc; ++c)
            paintFrozenCell(p, r, c);
    // The corner scrolls in neither direction, so it is painted without that clipping.
    p.setClipRect(all);
    for (int r = 0; r < fr; ++r)
        for (int c = 0; c < fc; ++c)
            paintFrozenCell(p, r, c);
}

int FlexGrid::colWidth(int c) const { return c < 0 || c >= cols() ? 0 : twips::toTwips(columnWidth(c)); }

// Column -1 sets every present column. Negative widths become 0.
int FlexGrid::setColWidth(int c, int tw)
{
    if (c < -1 || c >= cols())
        return kInvalidCol;
    int px = std::max(0, twips::toPixels(tw));
    if (c == -1) {
        for (int i = 0; i < cols(); ++i)
            setColumnWidth(i, px);
    } else {
        setColumnWidth(c, px);
    }
    return kOk;
}

int FlexGrid::rowHeight(int r) const { return r < 0 || r >= rows() ? 0 : twips::toTwips(QTableWidget::rowHeight(r)); }

int FlexGrid::setRowHeight(int r, int tw)
{
    if (r < -1 || r >= rows())
        return kInvalidRow;
    int px = std::max(0, twips::toPixels(tw));
    if (r == -1) {
        // The default size also gives rows added later this height; the loop changes those already
        // there.
        verticalHeader()->setDefaultSectionSize(px);
        for (int i = 0; i < rows(); ++i)
            QTableWidget::setRowHeight(i, px);
    } else {
        QTableWidget::setRowHeight(r, px);
    }
    return kOk;
}

Qt::Alignment FlexGrid::alignmentOf(int code) const { return alignmentOfCode(code); }

// In the fixed rows the fixed alignment wins unless it is -1; elsewhere, and then too, the
// column's code applies. A column without an entry gets general alignment.
Qt::Alignment FlexGrid::cellAlignmentOf(int r, int c) const
{
    if (c < 0 || c >= static_cast<int>(colAlign_.size()))
        return alignmentOf(9);
    if (r < fixedRows_ && fixedAlign_[c] >= 0)
        return alignmentOf(fixedAlign_[c]);
    return alignmentOf(colAlign_[c]);
}

// Reverses alignmentOfCode() for codes 0 to 8: right and centred vertically give 2 * 3 + 1 = 7.
int FlexGrid::alignmentCode(Qt::Alignment a) const
{
    int h = (a & Qt::AlignRight) ? 2 : (a & Qt::AlignHCenter) ? 1 : 0;
    int v = (a & Qt::AlignBottom) ? 2 : (a & Qt::AlignTop) ? 0 : 1;
    return h * 3 + v;
}

int FlexGrid::colAlignment(int c) const { return c < 0 || c >= static_cast<int>(colAlign_.size()) ? 0 : colAlign_[c]; }

int FlexGrid::setColAlignment(int c, int code)
{
    if (c < 0 || c >= cols())
        return kInvalidCol;
    if (code < 0 || code > 9)
        return kBadValue;
    colAlign_[c] = code;
    // Makes every missing cell of the column and overwrites alignments set on single cells. Fixed
    // rows with an alignment of their own keep it, since cellAlignmentOf() decides.
    for (int r = 0; r < rows(); ++r)
        cell(r, c)->setTextAlignment(cellAlignmentOf(r, c));
    return kOk;
}

int FlexGrid::fixedAlignment(int c) const
{
    return c < 0 || c >= static_cast<int>(fixedAlign_.size()) ? -1 : fixedAlign_[c];
}

int FlexGrid::setFixedAlignment(int c, int code)
{
    if (c < 0 || c >= cols())
        return kInvalidCol;
    if (code < -1 || code > 9)
        return kBadValue;
    fixedAlign_[c] = code;
    // Only the fixed rows depend on this code. Setting -1 gives them the column's alignment again.
    for (int r = 0; r < fixedRows_ && r < rows(); ++r)
        cell(r, c)->setTextAlignment(cellAlignmentOf(r, c));
    return kOk;
}

// Sorts the rows from the current row to the selection's end by the text of the current column: 1
// ascending, 2 descending. A range of one row is left as it is, and that counts as success.
int FlexGrid::setSort(int how)
{
    if (how != 1 && how != 2)
        return kBadValue;
    const int r0 = std::min(row_, rowSel_), r1 = std::max(row_, rowSel_);
    if (r0 < 0 || r1 >= rows() || col_ < 0 || col_ >= cols() || r1 <= r0)
        return kOk;
    const int n = r1 - r0 + 1;
    std::vector<SortKey> keys;
    keys.reserve(n);
    for (int r = r0; r <= r1; ++r)
        keys.push_back(sortKeyOf(textMatrix(r, col_)));
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Sorting indices leaves the items in place until the order is known. Descending swaps the
    // arguments, so texts come before numbers, while the stable sort keeps equal rows in their old
    // order both ways.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return how == 1 ? ascending(keys[a], keys[b]) : ascending(keys[b], keys[a]);
    });
    // Whole rows move: every cell with its text, alignment and picture.
    std::vector<std::vector<QTableWidgetItem*>> taken(n);
    // A taken item belongs to this method until setItem() gives it back, so all rows are emptied
    // before any is filled; otherwise setItem() would delete an item still waiting to move.
    // Missing cells stay missing in their new row.
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < cols(); ++c)
            taken[i].push_back(takeItem(r0 + i, c));
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < cols(); ++c)
            if (taken[order[i]][c])
                setItem(r0 + i, c, taken[order[i]][c]);
    viewport()->update();
    return kOk;
}

void FlexGrid::setRedraw(bool on)
{
    // Changes made while redraw is off are not painted, so switching it on requests a repaint of
    // the whole viewport.
    redraw_ = on;
    viewport()->setUpdatesEnabled(on);
    if (on)
        viewport()->update();
}

int FlexGrid::setBorderStyle(int style)
{
    if (style != 0 && style != 1)
        return kBadValue;
    borderStyle_ = style;
    setFrameStyle(style == 1 ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
    return kOk;
}

int FlexGrid::setGridLines(int style)
{
    if (style < 0 || style > 2)
        return kBadValue;
    gridLines_ = style;
    viewport()->update();
    return kOk;
}

int FlexGrid::setGridLinesFixed(int style)
{
    if (style < 0 || style > 2)
        return kBadValue;
    gridLinesFixed_ = style;
    viewport()->update();
    return kOk;
}

// A position outside the table or a cell without a picture gives a null pixmap, and no cell is
// created.
QPixmap FlexGrid::cellPictureAt(int r, int c) const
{
    QTableWidgetItem* it = r >= 0 && r < rows() && c >= 0 && c < cols() ? item(r, c) : nullptr;
    return it ? it->data(kPictureRole).value<QPixmap>() : QPixmap();
}

int FlexGrid::cellPictureAlignmentAt(int r, int c) const
{
    QTableWidgetItem* it = r >= 0 && r < rows() && c >= 0 && c < cols() ? item(r, c) : nullptr;
    return it ? it->data(kPictureAlignRole).toInt() : 0;
}

QPixmap FlexGrid::cellPicture() const { return cellPictureAt(row_, col_); }
int FlexGrid::cellPictureAlignment() const { return cellPictureAlignmentAt(row_, col_); }

void FlexGrid::setCellPicture(const QPixmap& picture)
{
    if (row_ >= rows() || col_ >= cols())
        return;
    // A null picture stores an empty value, which removes the one the cell had.
    cell(row_, col_)->setData(kPictureRole, picture.isNull() ? QVariant() : QVariant(picture));
}

int FlexGrid::setCellPictureAlignment(int code)
{
    if (code < 0 || code > 8)
        return kBadValue;
    if (row_ >= rows() || col_ >= cols())
        return kInvalidRow;
    cell(row_, col_)->setData(kPictureAlignRole, code);
    return kOk;
}

// Without an item the column's code answers, so asking creates no cell.
int FlexGrid::cellAlignment() const
{
    QTableWidgetItem* it = item(row_, col_);
    return it ? alignmentCode(Qt::Alignment(it->textAlignment())) : colAlignment(col_);
}

int FlexGrid::setCellAlignment(int code)
{
    if (code < 0 || code > 9)
        return kBadValue;
    cell(row_, col_)->setTextAlignment(alignmentOf(code));
    return kOk;
}

void FlexGrid::setHighLight(int mode)
{
    highLight_ = mode;
    viewport()->update();
}

void FlexGrid::setScrollBars(int mode)
{
    scrollBars_ = mode;
    // Bit 1 allows the horizontal bar and bit 2 the vertical one, so 3 allows both. An allowed bar
    // shows only when needed.
    setHorizontalScrollBarPolicy((mode & 1) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy((mode & 2) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void FlexGrid::setBackColorFixed(const QColor& c)
{
    backFixed_ = c;
    viewport()->update();
}

void FlexGrid::setBackColorSel(const QColor& c)
{
    backSel_ = c;
    viewport()->update();
}

void FlexGrid::setForeColorSel(const QColor& c)
{
    foreSel_ = c;
    viewport()->update();
}

void FlexGrid::setBackColor(const QColor& c)
{
    back_ = c;
    viewport()->update();
}

void FlexGrid::setForeColor(const QColor& c)
{
    fore_ = c;
    viewport()->update();
}

void FlexGrid::setForeColorFixed(const QColor& c)
{
    foreFixed_ = c;
    viewport()->update();
}

void FlexGrid::setGridColor(const QColor& c)
{
    grid_ = c;
    viewport()->update();
}

void FlexGrid::setGridColorFixed(const QColor& c)
{
    gridFixed_ = c;
    viewport()->update();
}

// Position -1, like the row count itself, appends the row.
int FlexGrid::addItem(const QString& tabText, int pos)
{
    if (pos == -1)
        pos = rows();
    if (pos < 0 || pos > rows())
        return kInvalidRow;
    insertRow(pos);
    const QStringList parts = tabText.split(QLatin1Char('\t'));
    // Surplus texts are dropped and missing ones become empty, so every cell of the new row exists
    // afterwards.
    for (int c = 0; c < cols(); ++c)
        setTextMatrix(pos, c, c < parts.size() ? parts[c] : QString());
    // With the current row at 3, an insertion at 2 moves it to 4. Both ends move by one, so the
    // selection keeps its height. A current cell in a fixed row stays where it is.
    if (pos <= row_ && row_ >= fixedRows_) {
        // The current cell stays on its record.
        ++row_;
        ++rowSel_;
    }
    viewport()->update();
    return kOk;
}

int FlexGrid::removeItem(int pos)
{
    if (pos < 0 || pos >= rows())
        return kInvalidRow;
    // At least one scrolling row always survives a removal. This also keeps the clamp below valid,
    // as its upper bound can't fall under fixedRows_.
    if (pos >= fixedRows_ && rows() - fixedRows_ <= 1)
        return kLastRow;
    if (pos < fixedRows_)
        return kInvalidRow;
    removeRow(pos);
    // A removal above the current row moves it up with its record. If the current row itself goes,
    // the next record takes its place, or the last row becomes current.
    if (pos < row_)
        --row_;
    row_ = std::clamp(row_, fixedRows_, rows() - 1);
    rowSel_ = row_;
    colSel_ = col_;
    viewport()->update();
    return kOk;
}

// Mode 0 hides the selection, 2 shows it only while the grid has the focus, and other values
// always show it. The ends may lie in either order, so they are sorted first.
bool FlexGrid::isSelectedCell(int r, int c) const
{
    if (highLight_ == 0 || (highLight_ == 2 && !hasFocus()))
        return false;
    int r0 = std::min(row_, rowSel_), r1 = std::max(row_, rowSel_);
    int c0 = std::min(col_, colSel_), c1 = std::max(col_, colSel_);
    return r >= r0 && r <= r1 && c >= c0 && c <= c1;
}

// The common path of keys and clicks. Targets outside the table are clamped to the scrolling
// cells, so callers may pass r - 1 or r + page unchecked.
void FlexGrid::moveTo(int r, int c, bool extend)
{
    r = std::clamp(r, fixedRows_, std::max(fixedRows_, rows() - 1));
    c = std::clamp(c, fixedCols_, std::max(fixedCols_, cols() - 1));
    // Without a scrolling row or column the clamp ends just past the table, and nothing moves.
    if (r >= rows() || c >= cols())
        return;
    // Extending moves the selection's far end only: the current cell stays, the view doesn't
    // scroll and no rowColChange is sent.
    if (extend) {
        rowSel_ = r;
        colSel_ = c;
        viewport()->update();
        return;
    }
    // Compared before the fields are overwritten. The signal goes out last, so its handlers see
    // the new position and the scrolled view.
    bool changed = r != row_ || c != col_;
    row_ = rowSel_ = r;
    col_ = colSel_ = c;
    scrollTo(model()->index(r, c));
    viewport()->update();
    if (changed)
        emit rowColChange();
}

void FlexGrid::keyPressEvent(QKeyEvent* e)
{
    // Counted rather than flagged, because a handler may lead to another input event before this
    // one ends. The guard takes the count back on every way out.
    ++userInput_;
    struct Done {
        int& n;
        ~Done() { --n; }
    } done{userInput_};
    dispatchKey(keys, e, [this](QKeyEvent* ev) {
        // A page is the rows that fit less one: 200 pixels with rows of 20 give 9. The inner max
        // avoids dividing by the height 0 of a hidden row.
        int page = std::max(1, viewport()->height() / std::max(1, QTableWidget::rowHeight(row_)) - 1);
        bool ext = ev->modifiers() & Qt::ShiftModifier;
        // With Shift the step starts from the selection's far end, so repeated keys keep extending
        // it.
        int r = ext ? rowSel_ : row_, c = ext ? colSel_ : col_;
        switch (ev->key()) {
        case Qt::Key_Up: moveTo(r - 1, c, ext); break;
        case Qt::Key_Down: moveTo(r + 1, c, ext); break;
        case Qt::Key_Left: moveTo(r, c - 1, ext); break;
        case Qt::Key_Right: moveTo(r, c + 1, ext); break;
        case Qt::Key_PageUp: moveTo(r - page, c, ext); break;
        case Qt::Key_PageDown: moveTo(r + page, c, ext); break;
        // Home goes to the first scrolling column of the row; Ctrl adds the first scrolling row.
        // End mirrors this.
        case Qt::Key_Home: moveTo(ev->modifiers() & Qt::ControlModifier ? fixedRows_ : r, fixedCols_, ext); break;
        case Qt::Key_End: moveTo(ev->modifiers() & Qt::ControlModifier ? rows() - 1 : r, cols() - 1, ext); break;
        // Other keys are left unaccepted, so Qt can offer them to the parent.
        default: ev->ignore(); return;
        }
        ev->accept();
    });
}

void FlexGrid::keyReleaseEvent(QKeyEvent* e)
{
    dispatchKeyUp(keys, e, [this](QKeyEvent* ev) { QTableWidget::keyReleaseEvent(ev); });
}

// Qt's own press handling is not called, so it can't start a selection of its own. Buttons other
// than the left give the focus but leave the current cell alone.
void FlexGrid::mousePressEvent(QMouseEvent* e)
{
    ++userInput_;
    struct Done {
        int& n;
        ~Done() { --n; }
    } done{userInput_};
    if (focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    QModelIndex i = indexAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && i.isValid() && !isFixedCell(i.row(), i.column())) {
        moveTo(i.row(), i.column(), e->modifiers() & Qt::ShiftModifier);
    } else if (e->button() == Qt::LeftButton && i.isValid() && bigSelection_ && rows() > fixedRows_ &&
               cols() > fixedCols_) {
        // A fixed cell selects its column (or row, or everything from the corner).
        const bool wholeCol = i.row() < fixedRows_, wholeRow = i.column() < fixedCols_;
        const int r = wholeCol ? fixedRows_ : i.row(), c = wholeRow ? fixedCols_ : i.column();
        const bool changed = r != row_ || c != col_;
        row_ = r;
        col_ = c;
        rowSel_ = wholeCol ? rows() - 1 : r;
        colSel_ = wholeRow ? cols() - 1 : c;
        viewport()->update();
        // Reports a moved current cell only; a selection that merely grew sends nothing.
        if (changed)
            emit rowColChange();
    }
    e->accept();
}

// Reports Shift as 1, Ctrl as 2 and Alt as 4, added up, so Shift with Ctrl is 3. Buttons are 1 for
// left, 2 for right and 4 for any other; the position is in twips.
void FlexGrid::mouseReleaseEvent(QMouseEvent* e)
{
    int shift = 0;
    if (e->modifiers() & Qt::ShiftModifier)
        shift |= 1;
    if (e->modifiers() & Qt::ControlModifier)
        shift |= 2;
    if (e->modifiers() & Qt::AltModifier)
        shift |= 4;
    int button = e->button() == Qt::LeftButton ? 1 : e->button() == Qt::RightButton ? 2 : 4;
    QPoint p = e->position().toPoint();
    emit mouseUp(button, shift, twips::toTwips(p.x()), twips::toTwips(p.y()));
    // Follows mouseUp and comes for the left button wherever it is released, fixed cells included.
    if (e->button() == Qt::LeftButton)
        emit click();
    e->accept();
}

// Qt sends press, release, double click, release, so a left double click reports click, dblClick
// and click again.
void FlexGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    emit dblClick();
    e->accept();
}

void FlexGrid::wheelEvent(QWheelEvent* e)
{
    // The base class moves the bar during this call, and the raised count makes valueChanged
    // report that as the user's scroll.
    ++userInput_;
    QTableWidget::wheelEvent(e);
    --userInput_;
}

void FlexGrid::focusInEvent(QFocusEvent* e)
{
    QTableWidget::focusInEvent(e);
    // Needed for highlight mode 2, where the selection's colours depend on the focus.
    viewport()->update();
    // The focus coming back from a message box, another program or a popup
    // is no new focus: its loss was not reported either.
    if (holdsFocus_ && (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason))
        return;
    holdsFocus_ = true;
    emit gotFocus();
}

void FlexGrid::focusOutEvent(QFocusEvent* e)
{
    QTableWidget::focusOutEvent(e);
    viewport()->update();
    // The focus only leaves for a while, so holdsFocus_ stays set and focusInEvent() can recognise
    // the return.
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason)
        return;
    holdsFocus_ = false;
    // Sent from the event loop, after the focus change has finished. With the grid as context, the
    // call is dropped if the grid is destroyed first.
    QTimer::singleShot(0, this, [this] { emit lostFocus(); });
}

void FlexGrid::hideEvent(QHideEvent* e)
{
    QTableWidget::hideEvent(e);
    // A window shown again gives its control the focus anew.
    holdsFocus_ = false;
}

}  // namespace ui
