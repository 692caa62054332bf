#include "flexgrid/flexgrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>

#include "twips/twips.h"

namespace ui {
namespace {

// Paints fixed cells grey and the grid's own selection, whatever Qt's
// selection model says.
class FlexDelegate : public QStyledItemDelegate {
public:
    explicit FlexDelegate(FlexGrid* g) : QStyledItemDelegate(g), grid_(g) {}
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        QStyledItemDelegate::initStyleOption(o, i);
        o->state &= ~QStyle::State_Selected;
        o->state &= ~QStyle::State_HasFocus;
        if (grid_->isFixedCell(i.row(), i.column())) {
            o->backgroundBrush = grid_->backColorFixed();
        } else if (grid_->isSelectedCell(i.row(), i.column())) {
            o->backgroundBrush = grid_->backColorSel();
            o->palette.setColor(QPalette::Text, grid_->foreColorSel());
        }
    }

private:
    FlexGrid* grid_;
};

}  // namespace

FlexGrid::FlexGrid(QWidget* parent) : QTableWidget(2, 2, parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setItemDelegate(new FlexDelegate(this));
    setTabKeyNavigation(false);
    colAlign_.assign(2, 9);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit scroll(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit scroll(); });
}

QTableWidgetItem* FlexGrid::cell(int r, int c) const
{
    QTableWidgetItem* it = item(r, c);
    if (!it) {
        it = new QTableWidgetItem;
        it->setFlags(Qt::ItemIsEnabled);
        it->setTextAlignment(alignmentOf(c < static_cast<int>(colAlign_.size()) ? colAlign_[c] : 9));
        const_cast<FlexGrid*>(this)->setItem(r, c, it);
    }
    return it;
}

int FlexGrid::setRows(int n)
{
    if (n < fixedRows_ || n < 0) return kBadValue;
    setRowCount(n);
    if (row_ >= n || rowSel_ >= n) {
        int r = std::max(std::min(row_, n - 1), std::min(fixedRows_, n - 1));
        row_ = rowSel_ = std::max(r, 0);
    }
    viewport()->update();
    return kOk;
}

int FlexGrid::setCols(int n)
{
    if (n < fixedCols_ || n < 0) return kBadValue;
    setColumnCount(n);
    colAlign_.resize(n, 9);
    if (col_ >= n || colSel_ >= n) {
        int c = std::max(std::min(col_, n - 1), std::min(fixedCols_, n - 1));
        col_ = colSel_ = std::max(c, 0);
    }
    viewport()->update();
    return kOk;
}

int FlexGrid::setFixedRows(int n)
{
    if (n < 0 || n >= rows()) return kBadValue;
    fixedRows_ = n;
    if (row_ < n) moveTo(n, col_, false);
    viewport()->update();
    return kOk;
}

int FlexGrid::setFixedCols(int n)
{
    if (n < 0 || n >= cols()) return kBadValue;
    fixedCols_ = n;
    if (col_ < n) moveTo(row_, n, false);
    viewport()->update();
    return kOk;
}

int FlexGrid::setRow(int r)
{
    if (r < 0 || r >= rows()) return kInvalidRow;
    row_ = rowSel_ = r;
    colSel_ = col_;
    viewport()->update();
    return kOk;
}

int FlexGrid::setCol(int c)
{
    if (c < 0 || c >= cols()) return kInvalidCol;
    col_ = colSel_ = c;
    rowSel_ = row_;
    viewport()->update();
    return kOk;
}

int FlexGrid::setRowSel(int r)
{
    if (r < 0 || r >= rows()) return kInvalidRow;
    rowSel_ = r;
    viewport()->update();
    return kOk;
}

int FlexGrid::setColSel(int c)
{
    if (c < 0 || c >= cols()) return kInvalidCol;
    colSel_ = c;
    viewport()->update();
    return kOk;
}

QString FlexGrid::textMatrix(int r, int c) const
{
    if (r < 0 || r >= rows() || c < 0 || c >= cols()) return {};
    QTableWidgetItem* it = item(r, c);
    return it ? it->text() : QString();
}

int FlexGrid::setTextMatrix(int r, int c, const QString& t)
{
    if (r < 0 || r >= rows()) return kInvalidRow;
    if (c < 0 || c >= cols()) return kInvalidCol;
    cell(r, c)->setText(t);
    return kOk;
}

int FlexGrid::topRow() const
{
    int first = verticalScrollBar()->value();
    return std::max(fixedRows_, first);
}

int FlexGrid::setTopRow(int r)
{
    if (r < 0 || r >= rows()) return kInvalidRow;
    verticalScrollBar()->setValue(r < fixedRows_ ? 0 : r);
    return kOk;
}

int FlexGrid::leftCol() const { return std::max(fixedCols_, horizontalScrollBar()->value()); }

int FlexGrid::setLeftCol(int c)
{
    if (c < 0 || c >= cols()) return kInvalidCol;
    horizontalScrollBar()->setValue(c < fixedCols_ ? 0 : c);
    return kOk;
}

int FlexGrid::colWidth(int c) const { return c < 0 || c >= cols() ? 0 : twips::toTwips(columnWidth(c)); }

int FlexGrid::setColWidth(int c, int tw)
{
    if (c < -1 || c >= cols()) return kInvalidCol;
    int px = std::max(0, twips::toPixels(tw));
    if (c == -1) {
        for (int i = 0; i < cols(); ++i) setColumnWidth(i, px);
    } else {
        setColumnWidth(c, px);
    }
    return kOk;
}

int FlexGrid::rowHeight(int r) const { return r < 0 || r >= rows() ? 0 : twips::toTwips(QTableWidget::rowHeight(r)); }

int FlexGrid::setRowHeight(int r, int tw)
{
    if (r < -1 || r >= rows()) return kInvalidRow;
    int px = std::max(0, twips::toPixels(tw));
    if (r == -1) {
        verticalHeader()->setDefaultSectionSize(px);
        for (int i = 0; i < rows(); ++i) QTableWidget::setRowHeight(i, px);
    } else {
        QTableWidget::setRowHeight(r, px);
    }
    return kOk;
}

Qt::Alignment FlexGrid::alignmentOf(int code) const
{
    if (code < 0 || code > 8) return Qt::AlignLeft | Qt::AlignVCenter;  // general
    static const Qt::Alignment h[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const Qt::Alignment v[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    return h[code / 3] | v[code % 3];
}

int FlexGrid::alignmentCode(Qt::Alignment a) const
{
    int h = (a & Qt::AlignRight) ? 2 : (a & Qt::AlignHCenter) ? 1 : 0;
    int v = (a & Qt::AlignBottom) ? 2 : (a & Qt::AlignTop) ? 0 : 1;
    return h * 3 + v;
}

int FlexGrid::colAlignment(int c) const
{
    return c < 0 || c >= static_cast<int>(colAlign_.size()) ? 0 : colAlign_[c];
}

int FlexGrid::setColAlignment(int c, int code)
{
    if (c < 0 || c >= cols()) return kInvalidCol;
    if (code < 0 || code > 9) return kBadValue;
    colAlign_[c] = code;
    for (int r = 0; r < rows(); ++r) cell(r, c)->setTextAlignment(alignmentOf(code));
    return kOk;
}

int FlexGrid::cellAlignment() const
{
    QTableWidgetItem* it = item(row_, col_);
    return it ? alignmentCode(Qt::Alignment(it->textAlignment())) : colAlignment(col_);
}

int FlexGrid::setCellAlignment(int code)
{
    if (code < 0 || code > 9) return kBadValue;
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

int FlexGrid::addItem(const QString& tabText, int pos)
{
    if (pos == -1) pos = rows();
    if (pos < 0 || pos > rows()) return kInvalidRow;
    insertRow(pos);
    const QStringList parts = tabText.split(QLatin1Char('\t'));
    for (int c = 0; c < cols(); ++c) cell(pos, c)->setText(c < parts.size() ? parts[c] : QString());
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
    if (pos < 0 || pos >= rows()) return kInvalidRow;
    if (pos >= fixedRows_ && rows() - fixedRows_ <= 1) return kLastRow;
    if (pos < fixedRows_) return kInvalidRow;
    removeRow(pos);
    if (pos < row_) --row_;
    row_ = std::clamp(row_, fixedRows_, rows() - 1);
    rowSel_ = row_;
    colSel_ = col_;
    viewport()->update();
    return kOk;
}

bool FlexGrid::isSelectedCell(int r, int c) const
{
    if (highLight_ == 0 || (highLight_ == 2 && !hasFocus())) return false;
    int r0 = std::min(row_, rowSel_), r1 = std::max(row_, rowSel_);
    int c0 = std::min(col_, colSel_), c1 = std::max(col_, colSel_);
    return r >= r0 && r <= r1 && c >= c0 && c <= c1;
}

void FlexGrid::moveTo(int r, int c, bool extend)
{
    r = std::clamp(r, fixedRows_, std::max(fixedRows_, rows() - 1));
    c = std::clamp(c, fixedCols_, std::max(fixedCols_, cols() - 1));
    if (r >= rows() || c >= cols()) return;
    if (extend) {
        rowSel_ = r;
        colSel_ = c;
        viewport()->update();
        return;
    }
    bool changed = r != row_ || c != col_;
    row_ = rowSel_ = r;
    col_ = colSel_ = c;
    scrollTo(model()->index(r, c));
    viewport()->update();
    if (changed) emit rowColChange();
}

void FlexGrid::keyPressEvent(QKeyEvent* e)
{
    dispatchKey(keys, e, [this](QKeyEvent* ev) {
        int page = std::max(1, viewport()->height() / std::max(1, QTableWidget::rowHeight(row_)) - 1);
        bool ext = ev->modifiers() & Qt::ShiftModifier;
        int r = ext ? rowSel_ : row_, c = ext ? colSel_ : col_;
        switch (ev->key()) {
        case Qt::Key_Up: moveTo(r - 1, c, ext); break;
        case Qt::Key_Down: moveTo(r + 1, c, ext); break;
        case Qt::Key_Left: moveTo(r, c - 1, ext); break;
        case Qt::Key_Right: moveTo(r, c + 1, ext); break;
        case Qt::Key_PageUp: moveTo(r - page, c, ext); break;
        case Qt::Key_PageDown: moveTo(r + page, c, ext); break;
        case Qt::Key_Home: moveTo(ev->modifiers() & Qt::ControlModifier ? fixedRows_ : r, fixedCols_, ext); break;
        case Qt::Key_End: moveTo(ev->modifiers() & Qt::ControlModifier ? rows() - 1 : r, cols() - 1, ext); break;
        default: ev->ignore(); return;
        }
        ev->accept();
    });
}

void FlexGrid::keyReleaseEvent(QKeyEvent* e)
{
    dispatchKeyUp(keys, e, [this](QKeyEvent* ev) { QTableWidget::keyReleaseEvent(ev); });
}

void FlexGrid::mousePressEvent(QMouseEvent* e)
{
    if (focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
    QModelIndex i = indexAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && i.isValid() && !isFixedCell(i.row(), i.column()))
        moveTo(i.row(), i.column(), e->modifiers() & Qt::ShiftModifier);
    e->accept();
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* e)
{
    int shift = 0;
    if (e->modifiers() & Qt::ShiftModifier) shift |= 1;
    if (e->modifiers() & Qt::ControlModifier) shift |= 2;
    if (e->modifiers() & Qt::AltModifier) shift |= 4;
    int button = e->button() == Qt::LeftButton ? 1 : e->button() == Qt::RightButton ? 2 : 4;
    QPoint p = e->position().toPoint();
    emit mouseUp(button, shift, twips::toTwips(p.x()), twips::toTwips(p.y()));
    if (e->button() == Qt::LeftButton) emit click();
    e->accept();
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    emit dblClick();
    e->accept();
}

void FlexGrid::focusInEvent(QFocusEvent* e)
{
    QTableWidget::focusInEvent(e);
    viewport()->update();
    emit gotFocus();
}

void FlexGrid::focusOutEvent(QFocusEvent* e)
{
    QTableWidget::focusOutEvent(e);
    viewport()->update();
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason) return;
    QTimer::singleShot(0, this, [this] { emit lostFocus(); });
}

}  // namespace ui
