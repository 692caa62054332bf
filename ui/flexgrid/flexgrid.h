// A grid with the semantics the windows were written for: Rows/Cols counts,
// fixed rows and columns (row 0 is addressable like any other), a current
// cell (Row, Col) of its own, independent of Qt's selection, a selected range
// up to (RowSel, ColSel), sizes in twips and the runtime's events.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QTableWidget>
#include <vector>

#include "keys/keys.h"

class QPainter;
class QScrollBar;

namespace ui {

class FlexGrid : public QTableWidget {
    Q_OBJECT
public:
    // Error statuses of refused property writes.
    static constexpr int kOk = 0, kInvalidRow = 30009, kInvalidCol = 30010, kLastRow = 30015, kBadValue = 380;

    explicit FlexGrid(QWidget* parent = nullptr);

    int rows() const { return rowCount(); }
    int cols() const { return columnCount(); }
    int setRows(int n);
    int setCols(int n);
    int fixedRows() const { return fixedRows_; }
    int fixedCols() const { return fixedCols_; }
    int setFixedRows(int n);
    int setFixedCols(int n);

    int row() const { return row_; }
    int col() const { return col_; }
    int setRow(int r);  // out of range: error status, nothing changes
    int setCol(int c);
    int rowSel() const { return rowSel_; }
    int colSel() const { return colSel_; }
    int setRowSel(int r);
    int setColSel(int c);

    QString text() const { return textMatrix(row_, col_); }
    void setText(const QString& t) { setTextMatrix(row_, col_, t); }
    QString textMatrix(int r, int c) const;  // "" outside
    int setTextMatrix(int r, int c, const QString& t);

    int topRow() const;
    int setTopRow(int r);
    int leftCol() const;
    int setLeftCol(int c);

    int colWidth(int c) const;  // twips
    int setColWidth(int c, int twips);
    int rowHeight(int r) const;  // twips
    int setRowHeight(int r, int twips);

    // Alignment codes: 0-8 = left/centre/right x top/centre/bottom (1 left
    // centre, 4 centre, 7 right centre), 9 general.
    int colAlignment(int c) const;
    int setColAlignment(int c, int code);
    int cellAlignment() const;
    int setCellAlignment(int code);
    // Alignment of the fixed rows' cells in column c; -1: as the column.
    int fixedAlignment(int c) const;
    int setFixedAlignment(int c, int code);

    // Sort 1 ascending, 2 descending: rows Row..RowSel (either order) by the
    // text of column Col, whole rows, equal keys keep their order. A text
    // that reads wholly as a number sorts by value before all other texts,
    // which compare without case (ascending; descending the reverse).
    int setSort(int how);
    // Redraw off: nothing is painted until it is switched on again.
    bool redraw() const { return redraw_; }
    void setRedraw(bool on);
    // With big selection a press on a fixed cell selects its whole column
    // (or row); off by default.
    bool allowBigSelection() const { return bigSelection_; }
    void setAllowBigSelection(bool on) { bigSelection_ = on; }
    int borderStyle() const { return borderStyle_; }  // 0 none, 1 single
    int setBorderStyle(int style);
    // Grid lines: 0 none, 1 flat, 2 inset.
    int gridLines() const { return gridLines_; }
    int setGridLines(int style);
    int gridLinesFixed() const { return gridLinesFixed_; }
    int setGridLinesFixed(int style);

    // A picture in the current cell; it moves with the cell like its text.
    QPixmap cellPicture() const;
    void setCellPicture(const QPixmap& picture);  // a null pixmap removes it
    int cellPictureAlignment() const;
    int setCellPictureAlignment(int code);  // 0-8 as the alignment codes
    QPixmap cellPictureAt(int r, int c) const;
    int cellPictureAlignmentAt(int r, int c) const;

    int highLight() const { return highLight_; }  // 0 never, 1 always, 2 with focus
    void setHighLight(int mode);
    int scrollBars() const { return scrollBars_; }  // 0 none, 1 horizontal, 2 vertical, 3 both
    void setScrollBars(int mode);
    void setBackColorFixed(const QColor& c);
    void setBackColorSel(const QColor& c);
    void setForeColorSel(const QColor& c);
    void setBackColor(const QColor& c);
    void setForeColor(const QColor& c);
    void setForeColorFixed(const QColor& c);
    void setGridColor(const QColor& c);
    void setGridColorFixed(const QColor& c);

    // AddItem: a row from tab-separated cells at `pos` (-1 = end).
    int addItem(const QString& tabText, int pos = -1);
    int removeItem(int pos);

    bool isSelectedCell(int r, int c) const;
    bool isFixedCell(int r, int c) const { return r < fixedRows_ || c < fixedCols_; }
    QColor backColorFixed() const { return backFixed_; }
    QColor backColorSel() const { return backSel_; }
    QColor foreColorSel() const { return foreSel_; }
    QColor backColor() const { return back_; }
    QColor foreColor() const { return fore_; }
    QColor foreColorFixed() const { return foreFixed_; }
    QColor gridColor() const { return grid_; }
    QColor gridColorFixed() const { return gridFixed_; }

    // Fixed cells stay on screen while the rest scrolls: their rectangles and
    // hit tests are those of the frozen bands, not of the scrolled rows.
    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& p) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    QString tag;
    KeyHandlers keys;

signals:
    void click();
    void dblClick();
    void rowColChange();
    void scroll();  // the user scrolled (bars, wheel, keys), never the program
    void gotFocus();
    void lostFocus();
    void mouseUp(int button, int shift, int xTwips, int yTwips);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void watchScrollBar(QScrollBar* bar);
    Qt::Alignment cellAlignmentOf(int r, int c) const;
    QTableWidgetItem* cell(int r, int c) const;
    void moveTo(int r, int c, bool extend);
    Qt::Alignment alignmentOf(int code) const;
    int alignmentCode(Qt::Alignment a) const;
    // Frozen bands: the height of the fixed rows and the width of the fixed
    // columns, in pixels, and where a cell is drawn on the viewport.
    int bandHeight() const;
    int bandWidth() const;
    QRect frozenRect(int r, int c) const;
    void paintFrozenCell(QPainter& p, int r, int c);

    int fixedRows_ = 1, fixedCols_ = 1;
    int row_ = 1, col_ = 1, rowSel_ = 1, colSel_ = 1;
    int highLight_ = 1, scrollBars_ = 3;
    std::vector<int> colAlign_, fixedAlign_;
    QColor backFixed_{0xC0, 0xC0, 0xC0}, backSel_{0x00, 0x00, 0x80}, foreSel_{Qt::white};
    QColor back_{Qt::white}, fore_{Qt::black}, foreFixed_{Qt::black};
    QColor grid_{0xC0, 0xC0, 0xC0}, gridFixed_{Qt::black};
    int gridLines_ = 1, gridLinesFixed_ = 2, borderStyle_ = 1;
    bool redraw_ = true, bigSelection_ = false;
    int userInput_ = 0;        // inside a key, mouse or wheel event
    bool userScroll_ = false;  // a scroll-bar action is moving the bar
    bool holdsFocus_ = false;  // gotFocus reported, lostFocus not yet
};

}  // namespace ui
