// The grid's sort, colours and lines, big selection, Scroll, redraw and cell pictures.
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "flexgrid/flexgrid.h"
#include "twips/twips.h"

namespace {

// Gives the texts of column c from row from to row to, both included, with row 0 the header; the
// list is empty when from lies past to.
QStringList column(const ui::FlexGrid& g, int c, int from, int to)
{
    QStringList out;
    for (int r = from; r <= to; ++r)
        out << g.textMatrix(r, c);
    return out;
}

// Counts the paints of a widget.
struct PaintCounter : QObject {
    int paints = 0;
    // The filter sees a paint event before the widget does. Returning false passes every event on,
    // so counting does not stop the painting.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

}  // namespace

class GridTest : public QObject {
    Q_OBJECT
private slots:
    // Set once before the first test. The pixel positions below rest on it: a column of 1500 twips
    // is 100 pixels wide, a row of 300 twips 20 high.
    void initTestCase() { ui::twips::setTwipsPerPixelOverride(15); }

    void sortWholeRowsInTheSettledOrder()
    {
        ui::FlexGrid g;
        g.setRows(7);
        g.setCols(2);
        const QStringList texts{"10", "9", "abc", "", "2.5", "Abc"};
        // Column 0 marks each row with r1 to r6, so the checks can tell that whole rows move and
        // in which order equal keys end up.
        for (int r = 1; r <= 6; ++r) {
            g.setTextMatrix(r, 0, QString("r%1").arg(r));
            g.setTextMatrix(r, 1, texts[r - 1]);
        }
        g.setTextMatrix(0, 1, "Header");
        g.setRow(1);
        g.setCol(1);
        g.setRowSel(6);
        QCOMPARE(g.setSort(1), ui::FlexGrid::kOk);
        // Numbers come first and by value, so 9 stands before 10; then the empty text, then the
        // others. abc and Abc are equal without case and keep their order, r3 before r6.
        QCOMPARE(column(g, 1, 1, 6), (QStringList{"2.5", "9", "10", "", "abc", "Abc"}));
        QCOMPARE(column(g, 0, 1, 6), (QStringList{"r5", "r2", "r1", "r4", "r3", "r6"}));
        QCOMPARE(g.textMatrix(0, 1), QString("Header"));  // outside Row..RowSel
        // No new range is set: this sort relies on the first one having left Row and RowSel alone.
        QCOMPARE(g.setSort(2), ui::FlexGrid::kOk);
        // Descending turns round the order of the keys, not that of equal ones: abc is still ahead
        // of Abc, so the result is no plain reversal of the list above.
        QCOMPARE(column(g, 1, 1, 6), (QStringList{"abc", "Abc", "", "10", "9", "2.5"}));
        QCOMPARE(column(g, 0, 1, 6), (QStringList{"r3", "r6", "r4", "r1", "r2", "r5"}));
        QCOMPARE(g.row(), 1);
        QCOMPARE(g.rowSel(), 6);
        QCOMPARE(g.setSort(3), ui::FlexGrid::kBadValue);
    }

    void sortKeys_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("how");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("numbers by value")
            << QStringList{"100", "-2", "1e3", " 5 ", "0.5"} << 1 << QStringList{"-2", "0.5", " 5 ", "100", "1e3"};
        // A text counts as a number only as a whole: 5x and &H10 are texts and follow the numbers,
        // while +4 is the number 4 and keeps its sign when read back.
        QTest::newRow("partly numeric texts are texts")
            << QStringList{"5x", "&H10", "3", "+4"} << 1 << QStringList{"3", "+4", "&H10", "5x"};
        QTest::newRow("texts without case") << QStringList{"b", "B", "a", "C"} << 1 << QStringList{"a", "b", "B", "C"};
        QTest::newRow("equal numbers keep their order")
            << QStringList{"1.0", "2", "1", "01"} << 1 << QStringList{"1.0", "1", "01", "2"};
        QTest::newRow("descending keeps equal keys in order")
            << QStringList{"1.0", "x", "1", "X"} << 2 << QStringList{"x", "X", "1.0", "1"};
        QTest::newRow("empty texts before other texts")
            << QStringList{"z", "", "7", ""} << 1 << QStringList{"7", "", "", "z"};
    }
    void sortKeys()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, how);
        QFETCH(QStringList, sorted);
        ui::FlexGrid g;
        g.setRows(static_cast<int>(texts.size()) + 1);
        g.setCols(2);
        for (int i = 0; i < texts.size(); ++i)
            g.setTextMatrix(i + 1, 1, texts[i]);
        // Row below RowSel or above: the same range.
        g.setRow(static_cast<int>(texts.size()));
        g.setCol(1);
        g.setRowSel(1);
        g.setSort(how);
        QCOMPARE(column(g, 1, 1, static_cast<int>(texts.size())), sorted);
    }

    void sortOfOneRowChangesNothing()
    {
        ui::FlexGrid g;
        g.setRows(3);
        g.setTextMatrix(1, 1, "b");
        g.setTextMatrix(2, 1, "a");
        g.setRow(2);
        g.setCol(1);
        // Setting Row and Col takes RowSel along, so the range is row 2 alone. Had RowSel stayed
        // at row 1, the a would have moved up.
        g.setSort(1);
        QCOMPARE(column(g, 1, 1, 2), (QStringList{"b", "a"}));
    }

    void bigSelectionFromAHeaderCell()
    {
        for (bool big : {true, false}) {
            ui::FlexGrid g;
            g.setRows(5);
            g.setCols(3);
            g.resize(400, 200);
            g.setAllowBigSelection(big);
            QCOMPARE(g.allowBigSelection(), big);
            g.show();
            QVERIFY(QTest::qWaitForWindowExposed(&g));
            QSignalSpy rc(&g, &ui::FlexGrid::rowColChange);
            const QPoint at = g.visualRect(g.model()->index(0, 2)).center();
            QTest::mousePress(g.viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, at);
            if (big) {
                // The click lands on header cell (0, 2) of a grid with five rows: column 2 is
                // selected from row 1 to the last row, 4, and the move is reported by a single
                // signal.
                QCOMPARE((QList<int>{g.row(), g.rowSel(), g.col(), g.colSel()}), (QList<int>{1, 4, 2, 2}));
                QCOMPARE(rc.count(), 1);
                QVERIFY(g.isSelectedCell(4, 2));
                QVERIFY(!g.isSelectedCell(4, 1));
            } else {
                QCOMPARE((QList<int>{g.row(), g.rowSel(), g.col(), g.colSel()}), (QList<int>{1, 1, 1, 1}));
                QCOMPARE(rc.count(), 0);
            }
        }
    }

    void scrollOnlyForTheUser()
    {
        ui::FlexGrid g;
        g.setRows(100);
        g.setCols(3);
        g.resize(300, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QSignalSpy scrolls(&g, &ui::FlexGrid::scroll);
        QCOMPARE(g.setTopRow(50), ui::FlexGrid::kOk);
        QCOMPARE(g.topRow(), 50);
        g.setLeftCol(2);
        g.setTopRow(1);
        QCOMPARE(scrolls.count(), 0);

        const QPoint mid = g.viewport()->rect().center();
        // An angle of -120 is one wheel notch towards the user, which scrolls down from row 1. The
        // event goes to the viewport, where the system would deliver it.
        QWheelEvent wheel(mid, g.viewport()->mapToGlobal(mid), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(g.viewport(), &wheel);
        QCOMPARE(scrolls.count(), 1);
        QVERIFY(g.topRow() > 1);

        g.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // the bar's arrow
        QCOMPARE(scrolls.count(), 2);
        g.setFocus();
        g.setRow(1);
        g.setTopRow(1);
        QCOMPARE(scrolls.count(), 2);
        QTest::keyClick(&g, Qt::Key_End, Qt::ControlModifier);  // the keys bring the last row into view
        QCOMPARE(g.row(), 99);
        QVERIFY(scrolls.count() >= 3);
        const int afterKeys = scrolls.count();
        g.setTopRow(10);
        // Cutting the grid from 100 to 20 rows can shift the view by itself; that is the program's
        // doing too, so it must not signal.
        g.setRows(20);
        QCOMPARE(scrolls.count(), afterKeys);
    }

    // The fixed rows and columns stay on screen while the rest scrolls, by
    // the program, the wheel or the keys; a click on them hits the fixed cell.
    void fixedCellsStayOnScreen()
    {
        ui::FlexGrid g;
        g.setRows(100);
        g.setCols(8);
        g.setColWidth(-1, 1500);  // 100 px
        g.setRowHeight(-1, 300);  // 20 px
        g.setBackColorFixed(Qt::gray);
        g.setBackColor(Qt::white);
        g.setHighLight(0);
        g.resize(340, 230);
        for (int c = 0; c < 8; ++c)
            g.setTextMatrix(0, c, QString("Head%1").arg(c));
        for (int r = 1; r < 100; ++r)
            g.setTextMatrix(r, 0, QString::number(r));
        g.setAllowBigSelection(true);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // Samples three points: (150, 5) in the header row, (80, 150) in the fixed column and
        // (150, 30) in the first scrolled cell beside and below them.
        auto headerAtTop = [&] {
            const QImage img = g.viewport()->grab().toImage();
            return img.pixelColor(150, 5) == QColor(Qt::gray) && img.pixelColor(80, 150) == QColor(Qt::gray) &&
                   img.pixelColor(150, 30) == QColor(Qt::white);
        };

        QCOMPARE(g.setTopRow(50), ui::FlexGrid::kOk);
        g.setLeftCol(3);
        QCOMPARE(g.topRow(), 50);
        QCOMPARE(g.leftCol(), 3);
        // The fixed cells take x 0..99 and y 0..19, so the first scrolled cell, (50, 3), starts at
        // (100, 20), and the header cell of column 3 moves sideways only.
        QCOMPARE(g.visualRect(g.model()->index(0, 3)).topLeft(), QPoint(100, 0));
        QCOMPARE(g.visualRect(g.model()->index(50, 0)).topLeft(), QPoint(0, 20));
        QCOMPARE(g.visualRect(g.model()->index(50, 3)).topLeft(), QPoint(100, 20));
        // The hit test must agree with the picture: above y 20 it finds row 0, and left of x 100
        // column 0, whatever has scrolled beneath.
        QCOMPARE(g.indexAt(QPoint(150, 5)), g.model()->index(0, 3));
        QCOMPARE(g.indexAt(QPoint(5, 30)), g.model()->index(50, 0));
        QVERIFY(headerAtTop());

        const QPoint mid = g.viewport()->rect().center();
        QWheelEvent wheel(mid, g.viewport()->mapToGlobal(mid), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(g.viewport(), &wheel);
        QVERIFY(g.topRow() < 50);
        QVERIFY(headerAtTop());

        // The keys move the current cell up to the edge below the header.
        g.setFocus();
        g.setRow(20);
        g.setCol(3);
        // Row 20 now lies directly below the header, so the next step up leaves the view and must
        // pull it along by one row; Left does the same with column 3.
        g.setTopRow(20);
        QTest::keyClick(&g, Qt::Key_Up);
        QCOMPARE(g.row(), 19);
        QCOMPARE(g.topRow(), 19);
        QTest::keyClick(&g, Qt::Key_Left);
        QCOMPARE(g.leftCol(), 2);
        QVERIFY(headerAtTop());

        // A click on the header cell over column 2 selects that column, not a row under the band.
        const QPoint head = g.visualRect(g.model()->index(0, 2)).center();
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, head);
        QCOMPARE((QList<int>{g.row(), g.rowSel(), g.col(), g.colSel()}), (QList<int>{1, 99, 2, 2}));
    }

    void coloursAndGridLines()
    {
        ui::FlexGrid g;
        g.setRows(3);
        g.setCols(3);
        g.setColWidth(-1, 1500);  // 100 px
        g.setRowHeight(-1, 300);  // 20 px
        // Three columns and three rows take 300 x 60 pixels and fit, so no scrolling shifts the
        // positions sampled below.
        g.resize(340, 100);
        g.setBackColor(Qt::white);
        g.setForeColor(Qt::darkGreen);
        g.setForeColorFixed(Qt::darkRed);
        g.setGridColor(Qt::green);
        g.setGridColorFixed(Qt::blue);
        g.setBackColorFixed(QColor(0xC0, 0xC0, 0xC0));
        g.setHighLight(0);
        QCOMPARE(g.backColor(), QColor(Qt::white));
        QCOMPARE(g.foreColor(), QColor(Qt::darkGreen));
        QCOMPARE(g.foreColorFixed(), QColor(Qt::darkRed));
        QCOMPARE(g.gridColor(), QColor(Qt::green));
        QCOMPARE(g.gridColorFixed(), QColor(Qt::blue));
        QCOMPARE(g.gridLinesFixed(), 2);
        QCOMPARE(g.setGridLinesFixed(3), ui::FlexGrid::kBadValue);

        // The line between header cells (0, 1) and (0, 2) is the last column of (0, 1).
        const QPoint headerEdge(199, 10), cellEdge(199, 30), cellInside(150, 30);
        QImage img = g.viewport()->grab().toImage();
        QCOMPARE(img.pixelColor(headerEdge), QColor(Qt::blue));
        QCOMPARE(img.pixelColor(cellEdge), QColor(Qt::green));
        QCOMPARE(img.pixelColor(cellInside), QColor(Qt::white));
        g.setGridLinesFixed(0);
        img = g.viewport()->grab().toImage();
        // With the lines off, the edge shows the header's background. The image is a snapshot, so
        // each change needs a new grab.
        QCOMPARE(img.pixelColor(headerEdge), QColor(0xC0, 0xC0, 0xC0));
        g.setGridLinesFixed(1);
        // Fixed and ordinary lines are set apart: the header edge is blue again while the cell
        // edge takes the cell's background.
        g.setGridLines(0);
        img = g.viewport()->grab().toImage();
        QCOMPARE(img.pixelColor(headerEdge), QColor(Qt::blue));
        QCOMPARE(img.pixelColor(cellEdge), QColor(Qt::white));

        // Texts in their colours.
        g.setTextMatrix(0, 1, "WWWW");
        g.setTextMatrix(1, 1, "WWWW");
        img = g.viewport()->grab().toImage();
        // Looks for one pixel of exactly this colour. Smoothed letter edges blend with the
        // background, so wide letters give a better chance of full strokes.
        auto has = [&](QRect r, QColor c) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (img.pixelColor(x, y) == c)
                        return true;
            return false;
        };
        // The rectangle covers x 100..198 and y 0..18, which leaves out the grid lines at 199 and
        // 19.
        QVERIFY(has(QRect(100, 0, 99, 19), Qt::darkRed));
        QVERIFY(has(QRect(100, 20, 99, 19), Qt::darkGreen));

        QCOMPARE(g.borderStyle(), 1);
        QCOMPARE(g.setBorderStyle(0), ui::FlexGrid::kOk);
        QCOMPARE(g.frameShape(), QFrame::NoFrame);
        QCOMPARE(g.setBorderStyle(2), ui::FlexGrid::kBadValue);
    }

    // General alignment, the default, draws numbers at the right and other
    // texts at the left of their cell; fixed and set alignments stay.
    void generalAlignmentFollowsTheText()
    {
        ui::FlexGrid g;
        g.setRows(6);
        g.setCols(3);
        g.setColWidth(-1, 3000);  // 200 px
        g.setRowHeight(-1, 300);  // 20 px
        g.resize(640, 160);
        g.setForeColor(Qt::black);
        g.setHighLight(0);
        // " 42 " counts as a number despite its blanks, 12:00 does not. Text r - 1 stands in row
        // r, so rows 1, 2 and 5 must go right, 3 and 4 left.
        const QStringList texts = {"123.45", "-7", "GROSS SALES", "12:00", " 42 "};
        for (int r = 1; r <= 5; ++r)
            g.setTextMatrix(r, 1, texts[r - 1]);
        g.setTextMatrix(5, 2, "TEXT");
        g.setColAlignment(2, 7);
        const QImage img = g.viewport()->grab().toImage();
        // The columns where the cell's ink lies, within the cell's own span.
        auto ink = [&](int r, int c) {
            const QRect cell = g.visualRect(g.model()->index(r, c)).adjusted(1, 1, -2, -2);
            // The bounds start crossed over. A cell without ink gives nearly the full width on
            // both sides and so fails each check for less than 10 pixels.
            int lo = cell.right(), hi = cell.left();
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    if (qGray(img.pixel(x, y)) < 100) {
                        lo = std::min(lo, x);
                        hi = std::max(hi, x);
                    }
            return std::make_pair(lo - cell.left(), cell.right() - hi);  // space left, space right
        };
        for (int r : {1, 2, 5}) {
            auto [left, right] = ink(r, 1);
            QVERIFY2(right < 10 && left > 100, qPrintable(texts[r - 1]));
        }
        for (int r : {3, 4}) {
            auto [left, right] = ink(r, 1);
            QVERIFY2(left < 10 && right > 100, qPrintable(texts[r - 1]));
        }
        QVERIFY(ink(5, 2).second < 10);  // a set right alignment, text or not
        // The alignment read back stays the general one's left code.
        g.setRow(1);
        g.setCol(1);
        QCOMPARE(g.cellAlignment(), 1);
    }

    // Draws a mixed sample for the eye; the only check is that the window appears. With KV_SHOT
    // set, the picture is saved under the path it holds.
    void gridLooksRight()
    {
        ui::FlexGrid g;
        g.setRows(5);
        g.setCols(4);
        g.setColWidth(-1, 1200);
        g.setRowHeight(-1, 300);
        g.resize(360, 140);
        g.setFixedAlignment(1, 4);
        g.setColAlignment(2, 7);
        g.setTextMatrix(0, 1, "Code");
        g.setTextMatrix(0, 2, "Amount");
        g.setTextMatrix(1, 1, "0001");
        g.setTextMatrix(1, 2, "12.50");
        g.setTextMatrix(2, 2, "3.00");
        QPixmap pic(12, 12);
        pic.fill(Qt::darkGreen);
        g.setRow(2);
        g.setCol(3);
        g.setCellPicture(pic);
        g.setCellPictureAlignment(4);
        g.setRow(1);
        g.setCol(1);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        if (!qEnvironmentVariableIsEmpty("KV_SHOT"))
            g.grab().save(qEnvironmentVariable("KV_SHOT"));
    }

    void fixedAlignmentApartFromTheColumn()
    {
        ui::FlexGrid g;
        g.setRows(3);
        g.setCols(3);
        g.setColAlignment(1, 7);
        g.setFixedAlignment(1, 4);
        QCOMPARE(g.fixedAlignment(1), 4);
        // -1 means that the column has no fixed alignment of its own.
        QCOMPARE(g.fixedAlignment(2), -1);
        g.setTextMatrix(0, 1, "h");
        g.setTextMatrix(2, 1, "x");
        QCOMPARE(Qt::Alignment(g.item(0, 1)->textAlignment()), Qt::AlignHCenter | Qt::AlignVCenter);
        QCOMPARE(Qt::Alignment(g.item(2, 1)->textAlignment()), Qt::AlignRight | Qt::AlignVCenter);
        // A later change to the column reaches row 2 but must not overwrite the header's own
        // alignment.
        g.setColAlignment(1, 1);
        QCOMPARE(Qt::Alignment(g.item(0, 1)->textAlignment()), Qt::AlignHCenter | Qt::AlignVCenter);
        QCOMPARE(Qt::Alignment(g.item(2, 1)->textAlignment()), Qt::AlignLeft | Qt::AlignVCenter);
        QCOMPARE(g.setFixedAlignment(5, 1), ui::FlexGrid::kInvalidCol);
    }

    void redrawOffPaintsNothing()
    {
        ui::FlexGrid g;
        g.setRows(5);
        g.resize(200, 120);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        PaintCounter counter;
        // Installed once the window is exposed, so the paints of the first showing are not
        // counted. counter is declared after g and is destroyed first, which removes the filter.
        g.viewport()->installEventFilter(&counter);
        g.setRedraw(false);
        QVERIFY(!g.redraw());
        g.setTextMatrix(1, 1, "new");
        g.viewport()->update();
        // update() asks for a paint later and repaint() for one at once; processEvents() gives the
        // first its chance. Both must come to nothing.
        g.viewport()->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, 0);
        g.setRedraw(true);
        // No update is asked for here: switching redraw on has to bring the paint itself, and the
        // check waits for it in the event loop.
        QTRY_VERIFY(counter.paints > 0);
    }

    void cellPicturesStayWithTheirCell()
    {
        ui::FlexGrid g;
        g.setRows(3);
        g.setCols(3);
        g.setColWidth(-1, 1500);
        g.setRowHeight(-1, 450);
        g.setHighLight(0);
        QPixmap pic(10, 10);
        pic.fill(Qt::magenta);
        g.setRow(1);
        g.setCol(2);
        g.setCellPicture(pic);
        QCOMPARE(g.setCellPictureAlignment(4), ui::FlexGrid::kOk);
        QCOMPARE(g.setCellPictureAlignment(9), ui::FlexGrid::kBadValue);
        QVERIFY(!g.cellPicture().isNull());
        QCOMPARE(g.cellPicture().toImage().pixelColor(0, 0), QColor(Qt::magenta));
        QVERIFY(g.cellPictureAt(1, 1).isNull());
        // cellPicture() reads the current cell, cellPictureAt() the cell it is given: after the
        // move to column 1 the first finds nothing, while (1, 2) still has its picture.
        g.setCol(1);
        QVERIFY(g.cellPicture().isNull());
        QVERIFY(!g.cellPictureAt(1, 2).isNull());
        QCOMPARE(g.cellPictureAlignmentAt(1, 2), 4);
        // Painted in the middle of cell (1, 2): x 200..299, y 30..59.
        QCOMPARE(g.viewport()->grab().toImage().pixelColor(250, 45), QColor(Qt::magenta));

        // It moves with its row.
        g.addItem("\t\t", 1);
        // The two tabs make three empty cells. The new row went in at 1 and pushed the old row 1,
        // picture included, to row 2.
        QVERIFY(g.cellPictureAt(1, 2).isNull());
        QVERIFY(!g.cellPictureAt(2, 2).isNull());
        g.setTextMatrix(1, 1, "b");
        g.setTextMatrix(2, 1, "a");
        g.setRow(1);
        g.setCol(1);
        g.setRowSel(2);
        // With b above a, an ascending sort swaps rows 1 and 2, which brings the picture back to
        // row 1.
        g.setSort(1);
        QVERIFY(!g.cellPictureAt(1, 2).isNull());
        g.setRow(1);
        g.setCol(2);
        g.setCellPicture(QPixmap());
        QVERIFY(g.cellPictureAt(1, 2).isNull());
    }
};

QTEST_MAIN(GridTest)
#include "grid_test.moc"
