/*
 * Drives the Qt controls and helpers in the ui namespace with made-up keys, clicks and focus
 * moves, and checks that they behave as Visual Basic ones do. A key press first reaches the
 * control's hook, which gets the code by reference and can change it or set it to 0 to swallow it;
 * the control acts on what is left and tells the outside through signals the tests count. Sizes
 * are given in twips and rest on a fixed 15 twips per pixel, set once before the tests. Where an
 * event or a deletion is deferred, the checks wait for it instead of looking at once.
 */
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "flexgrid/flexgrid.h"
#include "formhost/formhost.h"
#include "cursor/cursor.h"
#include "msgbox/qt_msgbox.h"
#include "nopaste/nopaste.h"
#include "plaintext/plaintext.h"
#include "spinbuddy/spinbuddy.h"
#include "twips/twips.h"
#include "vbcombo/vbcombo.h"
#include "vbtextbox/vbtextbox.h"

// Tests build their own widgets and share just the twips override. A text metrics provider or
// message box service put in by a test holds for the whole process, so it has to be taken out
// before the object behind it goes.
class AdaptorsTest : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this once before the other slots. 15 is 1440 twips an inch at 96 pixels an inch,
    // and it keeps the expected sizes independent of the screen.
    void initTestCase() { ui::twips::setTwipsPerPixelOverride(15); }

    void twipsConversions()
    {
        using namespace ui::twips;
        QCOMPARE(twipsPerPixel(), 15);
        QCOMPARE(toPixels(1500), 100);
        QCOMPARE(toPixels(337.5), 22);  // 22.5 -> even
        QCOMPARE(toPixels(352.5), 24);  // 23.5 -> even
        QCOMPARE(toTwips(7), 105);
        // 40000 does not fit a signed 16-bit number, which ends at 32767, so an error comes back
        // instead of a wrapped value.
        QCOMPARE(to16(40000).error(), vb::Error::Overflow);
        struct Fixed : TextMetricsProvider {
            TextMetrics metrics(const QFont&) override { return {16, 7}; }
            int textWidth(const QFont&, const QString& t) override { return 7 * static_cast<int>(t.size()); }
        } fixed;
        setTextMetricsProvider(&fixed);
        TextMetrics m = textMetrics(QFont());
        // Not plain conversions of the fixed metrics: toTwips would give 240 for the height 16 and
        // 105 for the width 7.
        QCOMPARE(charHeightTwips(m), 345);
        QCOMPARE(charWidthTwips(m), 140);
        QCOMPARE(textWidthPixels(QFont(), "abc"), 21);
        // Goes back to the real fonts. The provider was handed over by address, so this must
        // happen before fixed goes out of scope.
        setTextMetricsProvider(nullptr);
        QVERIFY(textMetrics(QFont()).height > 0);
        QVERIFY(scrollBarExtentPixels() > 0);
    }

    void comboClickOnEveryListIndexChange()
    {
        ui::VbCombo c(nullptr, 2);
        QSignalSpy clicks(&c, &ui::VbCombo::click);
        c.addItemAt("one");
        c.addItemAt("two");
        QCOMPARE(c.listIndex(), -1);  // adding selects nothing
        QCOMPARE(clicks.count(), 0);
        c.setListIndex(1);
        QCOMPARE(clicks.count(), 1);
        c.setListIndex(1);
        QCOMPARE(clicks.count(), 1);  // no change, no Click
        c.addItemAt("zero", 0);       // the selected entry moves down
        QCOMPARE(c.listIndex(), 2);
        QCOMPARE(c.text(), QString("two"));
        QCOMPARE(clicks.count(), 1);
        // Three entries have the indexes 0 to 2. The refused 3 leaves the selection as it was.
        QVERIFY(!c.trySetListIndex(3));
        QCOMPARE(c.listIndex(), 2);
        // Taking the selection away is a change as well, so it clicks.
        c.setListIndex(-1);
        QCOMPARE(clicks.count(), 2);
        QCOMPARE(c.text(), QString());
        c.setListIndex(0);
        QVERIFY(c.removeItemAt(0));  // removing the selected entry leaves none
        QCOMPARE(c.listIndex(), -1);
        c.clearList();
        QCOMPARE(c.listCount(), 0);
    }

    void comboKeyDownBeforeSelectionMoves()
    {
        ui::VbCombo c(nullptr, 2);
        for (auto t : {"a", "b", "c"})
            c.addItemAt(t);
        c.setListIndex(0);
        // -2 is no possible list index, so a hook that never ran would show.
        int seenIndex = -2, seenCode = 0;
        c.keys.keyDown = [&](int& code, int) {
            seenIndex = c.listIndex();
            seenCode = code;
        };
        QSignalSpy clicks(&c, &ui::VbCombo::click);
        c.show();
        c.setFocus();
        QTest::keyClick(&c, Qt::Key_Down);
        // The hook gets the Visual Basic key code, 40 for Down, not Qt's much larger key value.
        // The index it saw is still 0: it runs before the list moves and can therefore stop the
        // move.
        QCOMPARE(seenCode, 40);
        QCOMPARE(seenIndex, 0);
        QCOMPARE(c.listIndex(), 1);
        QCOMPARE(clicks.count(), 1);  // a user change clicks too
        c.keys.keyDown = [](int& code, int) { code = 0; };
        QTest::keyClick(&c, Qt::Key_Down);
        QCOMPARE(c.listIndex(), 1);  // swallowed
    }

    void comboKeyPressChangesOrSwallows()
    {
        // Style 0 lets text be typed into the box, where the other combo tests use style 2.
        ui::VbCombo c(nullptr, 0);
        // Taking 32 away turns a into A, 97 into 65. The ! becomes 0 and is dropped, so ab!c
        // arrives as ABC.
        c.keys.keyPress = [](int& k) {
            if (k >= 'a' && k <= 'z')
                k -= 32;
            else if (k == '!')
                k = 0;
        };
        c.show();
        c.setFocus();
        QTest::keyClicks(&c, "ab!c");
        QCOMPARE(c.text(), QString("ABC"));
    }

    void textBoxFiltersAndSelection()
    {
        ui::VbTextBox t;
        // Backspace comes through the same hook as character 8. A filter that let digits alone
        // pass would swallow it, and the correction below would do nothing.
        t.keys.keyPress = [](int& k) {
            if (k != 8 && (k < '0' || k > '9'))
                k = 0;
        };
        t.setVbMaxLength(4);
        t.show();
        t.setFocus();
        // The letters are filtered out and leave 1, 2, 3, 4 and 5; the maximum length of 4 then
        // refuses the 5.
        QTest::keyClicks(&t, "1a2b345");
        QCOMPARE(t.text(), QString("1234"));
        QTest::keyClick(&t, Qt::Key_Backspace);
        QCOMPARE(t.text(), QString("123"));
        t.setSelStart(1);
        // Behind position 1 of 123 there are two characters, so the length 5 is cut to 2.
        t.setSelLength(5);
        QCOMPARE(t.selStart(), 1);
        QCOMPARE(t.selLength(), 2);
        t.selectAllText();
        QCOMPARE(t.selLength(), 3);
        t.setTextCp1252("\xe9t\xe9");
        QCOMPARE(t.text(), QString::fromUtf8("été"));
        QCOMPARE(t.textCp1252(), std::string("\xe9t\xe9"));
    }

    void lostFocusRunsAfterTheNewControlHasFocus()
    {
        QWidget w;
        auto* l = new QVBoxLayout(&w);
        auto* a = new ui::VbTextBox;
        auto* b = new ui::VbTextBox;
        l->addWidget(a);
        l->addWidget(b);
        w.show();
        // Focus events come to the active window, so the test waits for it before moving the
        // focus.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        a->setFocus();
        QStringList order;
        QWidget* focusAtLostFocus = nullptr;
        connect(b, &ui::VbTextBox::gotFocus, [&] { order << "b.got"; });
        // Runs after b has the focus. If it ran in the middle of the move, the rest of the move
        // would undo the setFocus below and the refused entry would lose the focus after all. The
        // focus coming back adds nothing to order, as neither a's gotFocus nor b's lostFocus is
        // connected.
        connect(a, &ui::VbTextBox::lostFocus, [&] {
            order << "a.lost";
            focusAtLostFocus = QApplication::focusWidget();
            a->setFocus();  // a refused entry takes the focus back
        });
        b->setFocus();
        QTRY_COMPARE(order.size(), 2);
        QCOMPARE(order, QStringList({"b.got", "a.lost"}));
        QCOMPARE(focusAtLostFocus, b);
        QTRY_COMPARE(QApplication::focusWidget(), a);
    }

    // Another window taking the activation (a message box, another
    // program) and giving it back is no focus change of the control; a
    // move inside the window is.
    void focusEventsOnlyForFocusChangesInTheWindow_data()
    {
        // Each row runs the test below once, so the text box and the grid have to keep the same
        // rule.
        QTest::addColumn<bool>("grid");
        QTest::newRow("text box") << false;
        QTest::newRow("grid") << true;
    }
    void focusEventsOnlyForFocusChangesInTheWindow()
    {
        QFETCH(bool, grid);
        QWidget w;
        auto* l = new QVBoxLayout(&w);
        QWidget* c = grid ? static_cast<QWidget*>(new ui::FlexGrid) : new ui::VbTextBox;
        auto* other = new QLineEdit;
        l->addWidget(c);
        l->addWidget(other);
        int got = 0, lost = 0;
        if (grid) {
            connect(static_cast<ui::FlexGrid*>(c), &ui::FlexGrid::gotFocus, [&] { ++got; });
            connect(static_cast<ui::FlexGrid*>(c), &ui::FlexGrid::lostFocus, [&] { ++lost; });
        } else {
            connect(static_cast<ui::VbTextBox*>(c), &ui::VbTextBox::gotFocus, [&] { ++got; });
            connect(static_cast<ui::VbTextBox*>(c), &ui::VbTextBox::lostFocus, [&] { ++lost; });
        }
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        c->setFocus();
        QTRY_COMPARE(got, 1);

        {
            // Takes the activation like a message box and is destroyed at the end of the block.
            QWidget box;
            box.show();
            box.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&box));
        }
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTRY_VERIFY(c->hasFocus());
        // A wrongly sent lostFocus could still be waiting in the queue. Working it off first makes
        // the 0 below mean that none was sent, not that none has arrived yet.
        QCoreApplication::processEvents();
        QCOMPARE(got, 1);
        QCOMPARE(lost, 0);

        other->setFocus();
        QTRY_COMPARE(lost, 1);
        c->setFocus();
        QTRY_COMPARE(got, 2);
    }

    void gridRowColAndErrors()
    {
        ui::FlexGrid g;
        // The setters return 0 when they worked and an error code when they refused. A refused row
        // or column leaves the current cell where it was, as the row 3 and column 2 further down
        // show.
        QCOMPARE(g.setRows(5), 0);
        QCOMPARE(g.setCols(3), 0);
        QCOMPARE(g.setTextMatrix(0, 1, "Head"), 0);  // the fixed row is addressable
        QCOMPARE(g.textMatrix(0, 1), QString("Head"));
        QCOMPARE(g.setRow(3), 0);
        QCOMPARE(g.setCol(2), 0);
        g.setText("x");
        QCOMPARE(g.textMatrix(3, 2), QString("x"));
        QCOMPARE(g.setRow(5), ui::FlexGrid::kInvalidRow);
        QCOMPARE(g.setRow(-1), ui::FlexGrid::kInvalidRow);
        QCOMPARE(g.setCol(3), ui::FlexGrid::kInvalidCol);
        QCOMPARE(g.row(), 3);
        QCOMPARE(g.col(), 2);
        QCOMPARE(g.setTextMatrix(9, 0, "no"), ui::FlexGrid::kInvalidRow);
        QCOMPARE(g.textMatrix(9, 0), QString());
        // Selection is the grid's own, not Qt's; setting Row collapses it.
        QCOMPARE(g.setRowSel(4), 0);
        // The current cell is 3, 2 and RowSel is 4, so the selection covers rows 3 and 4 of column
        // 2.
        QVERIFY(g.isSelectedCell(4, 2));
        QVERIFY(g.selectedItems().isEmpty());
        g.setRow(1);
        QCOMPARE(g.rowSel(), 1);
        QVERIFY(!g.isSelectedCell(4, 2));
        // With highlighting off, even the current cell, 1, 2, does not count as selected.
        g.setHighLight(0);
        QVERIFY(!g.isSelectedCell(1, 2));
    }

    void gridAddRemoveSizesAlignment()
    {
        ui::FlexGrid g;
        g.setRows(2);
        g.setCols(3);
        QCOMPARE(g.addItem("a\tb\tc"), 0);
        // Tabs split the text into columns. The first addItem appended row 2; this one goes in at
        // row 1 and pushes it to row 3. Its third column has no text and stays empty.
        QCOMPARE(g.addItem("first\t1", 1), 0);
        QCOMPARE(g.rows(), 4);
        QCOMPARE(g.textMatrix(1, 0), QString("first"));
        QCOMPARE(g.textMatrix(1, 2), QString());
        QCOMPARE(g.textMatrix(3, 2), QString("c"));
        QCOMPARE(g.addItem("x", 9), ui::FlexGrid::kInvalidRow);
        QCOMPARE(g.removeItem(1), 0);
        QCOMPARE(g.removeItem(1), 0);
        QCOMPARE(g.removeItem(1), ui::FlexGrid::kLastRow);  // the last data row stays
        QCOMPARE(g.rows(), 2);
        QCOMPARE(g.setColWidth(1, 1500), 0);
        QCOMPARE(g.columnWidth(1), 100);
        QCOMPARE(g.colWidth(1), 1500);
        QCOMPARE(g.setRowHeight(1, 300), 0);
        // The grid's own rowHeight answers in twips, while columnWidth above is Qt's and answers
        // in pixels: 1500 twips at 15 a pixel are 100.
        QCOMPARE(g.rowHeight(1), 300);
        QCOMPARE(g.setColAlignment(1, 7), 0);
        g.setRow(1);
        g.setCol(1);
        QCOMPARE(g.cellAlignment(), 7);
        QVERIFY(g.item(1, 1)->textAlignment() & Qt::AlignRight);
        // Sets the current cell alone, over the alignment the column gave it.
        QCOMPARE(g.setCellAlignment(1), 0);
        QCOMPARE(g.cellAlignment(), 1);
    }

    void gridMouseAndKeys()
    {
        ui::FlexGrid g;
        g.setRows(6);
        g.setCols(4);
        g.resize(400, 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QSignalSpy rc(&g, &ui::FlexGrid::rowColChange), clicks(&g, &ui::FlexGrid::click);
        // A cell has no item until something is written to it, and visualItemRect needs one, so a
        // missing item is made by setting a text first.
        QRect r = g.visualItemRect(g.item(2, 2) ? g.item(2, 2) : (g.setTextMatrix(2, 2, "c"), g.item(2, 2)));
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(g.row(), 2);
        QCOMPARE(g.col(), 2);
        // Row and column both changed, but the click reports them with one signal.
        QCOMPARE(rc.count(), 1);
        QCOMPARE(clicks.count(), 1);
        g.setTextMatrix(0, 0, "fixed");
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualItemRect(g.item(0, 0)).center());
        QCOMPARE(g.row(), 2);  // fixed cells are not current cells
        QTest::keyClick(&g, Qt::Key_Down);
        QTest::keyClick(&g, Qt::Key_Left);
        QTest::keyClick(&g, Qt::Key_Left);
        QCOMPARE(g.row(), 3);
        QCOMPARE(g.col(), 1);  // stops at the fixed column
        int typed = 0;
        g.keys.keyPress = [&](int& k) { typed = k; };
        QTest::keyClick(&g, Qt::Key_5);
        QCOMPARE(typed, int('5'));
    }

    void messageBoxStylesAndPlainText()
    {
        const char* markup = "<b>bold</b><img src=\"/etc/hostname\">";
        // The markup would show bold text and load a local file if it were read as rich text, so
        // the text has to come back character for character. The box is built without being shown,
        // and the caller owns it.
        std::unique_ptr<QMessageBox> box(ui::makeMessageBox(markup, "Cap", ui::vbYesNoCancel + ui::vbQuestion));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->text(), QString(markup));
        QCOMPARE(box->windowTitle(), QString("Cap"));
        QCOMPARE(box->icon(), QMessageBox::Question);
        QCOMPARE(box->buttons().size(), 3);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
        QCOMPARE(box->escapeButton(), box->button(QMessageBox::Cancel));

        box.reset(ui::makeMessageBox("q", "c", ui::vbYesNo + ui::vbDefaultButton2));
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        QVERIFY(box->escapeButton() == nullptr);  // a Yes/No question must be answered

        box.reset(ui::makeMessageBox("m", "c", ui::vbOKOnly + ui::vbExclamation));
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(ui::messageBoxResult(box.get()), ui::vbOK);  // Esc acknowledges

        ui::QtMessageBoxService svc;
        // Declared after svc, so it is destroyed first and the service is out of use before it
        // goes.
        ui::ScopedMessageBoxService scope(&svc);
        // msgBox does not return until the box is answered. The click is therefore queued
        // beforehand and runs inside the box's own event loop; naming b as the context drops it
        // should the box be gone.
        svc.aboutToShow = [](QMessageBox* b) {
            QTimer::singleShot(0, b, [b] { b->button(QMessageBox::No)->click(); });
        };
        QCOMPARE(ui::msgBox("Save?", ui::vbYesNoCancel, "t"), ui::vbNo);
        svc.aboutToShow = [](QMessageBox* b) { QTimer::singleShot(0, b, [b] { QTest::keyClick(b, Qt::Key_Escape); }); };
        QCOMPARE(ui::msgBox("Go?", ui::vbOKCancel, "t"), ui::vbCancel);
    }

    void labelsAndToolTipsStayPlain()
    {
        QLabel label;
        // Starts from rich text, so that setPlainText has to switch the format and not just set
        // the text.
        label.setTextFormat(Qt::RichText);
        ui::setPlainText(&label, std::string_view("<img src=\"x.png\"> \x80"));
        QCOMPARE(label.textFormat(), Qt::PlainText);
        QCOMPARE(label.text(), QString::fromUtf8("<img src=\"x.png\"> €"));
        QWidget w;
        ui::setPlainToolTip(&w, std::string_view("<b>x</b> & y"));
        // A tooltip has no text format to set, and Qt guesses rich text from its content. Escaping
        // the markup keeps it readable as typed.
        QVERIFY(w.toolTip().contains("&lt;b&gt;x&lt;/b&gt; &amp; y"));
        QVERIFY(!w.toolTip().contains("<b>"));
    }

    // The picture character's byte (unassigned in the code page) shows as an
    // arrow the fonts draw, and the arrow goes back as that byte.
    void pictureCharacterShowsAsAnArrow()
    {
        // The literal is split because B is a hex digit and would be read as part of the \x81
        // escape.
        const QString shown = ui::fromCp1252(std::string_view("A\x81"
                                                              "B"));
        QCOMPARE(shown, QString::fromUtf8("A\u2192B"));
        QVERIFY(QFontMetrics(QFont(QStringLiteral("Arial"))).inFont(shown.at(1)));
        QCOMPARE(ui::toCp1252(shown), std::string("A\x81"
                                                  "B"));
        QCOMPARE(ui::withinCp1252(shown), shown);
        QCOMPARE(ui::withinCp1252(QString::fromUtf8("x\u2190y")), QString("xy"));  // other arrows stay outside
    }

    void noPasteFilterSwallowsEveryPaste()
    {
        QLineEdit box;
        box.show();
        box.setFocus();
        QApplication::clipboard()->setText("PASTED");
        ui::Hook(&box);
        ui::Hook(&box);  // a second Hook keeps one filter
        // Typing still has to get through; the three lines after it are the ways to paste by key
        // and mouse.
        QTest::keyClicks(&box, "ab");
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(&box, Qt::Key_Insert, Qt::ShiftModifier);
        QTest::mouseClick(&box, Qt::MiddleButton);
        QCOMPARE(box.text(), QString("ab"));
        QVERIFY(!box.acceptDrops());
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(2, 2), box.mapToGlobal(QPoint(2, 2)));
        // Closes a menu should one open, so a failure cannot hang the test.
        QTimer::singleShot(200, [] {
            if (QWidget* p = QApplication::activePopupWidget())
                p->close();
        });
        // Sent directly to see whether the filter eats it: it must be handled without a menu
        // opening, since the menu would offer Paste.
        bool eaten = QApplication::sendEvent(&box, &menu);
        QVERIFY(eaten);
        QVERIFY(QApplication::activePopupWidget() == nullptr);
        ui::UnHook(&box);
        // One UnHook undoes both Hooks, and a second one does no harm. Pasting works again
        // afterwards.
        ui::UnHook(&box);
        QVERIFY(!ui::isHooked(&box));
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box.text(), QString("abPASTED"));
    }

    void spinBuddyOnlyReports()
    {
        QWidget w;
        auto* box = new QLineEdit("7", &w);
        box->setGeometry(10, 10, 60, 24);
        ui::SpinBuddy spin(&w);
        spin.setBuddy(box);
        w.show();
        QSignalSpy ups(&spin, &ui::SpinBuddy::up), downs(&spin, &ui::SpinBuddy::down);
        // A click is reported and nothing more: the 7 in the box stays, and changing it is left to
        // whoever listens.
        QTest::mouseClick(spin.upButton(), Qt::LeftButton);
        QTest::mouseClick(spin.downButton(), Qt::LeftButton);
        QTest::mouseClick(spin.downButton(), Qt::LeftButton);
        QCOMPARE(ups.count(), 1);
        QCOMPARE(downs.count(), 2);
        QCOMPARE(box->text(), QString("7"));
        // The box starts at 10 and is 60 wide, so its right() is 69 and the buttons begin at 70.
        QCOMPARE(spin.geometry().left(), box->geometry().right() + 1);
        box->hide();
        QVERIFY(!spin.isVisible());
    }

    void formHostLoadUnloadCycle()
    {
        ui::LambdaForm f("Form1");
        int loads = 0, unloads = 0;
        QList<int> modes;
        bool allow = false;
        f.load = [&] { ++loads; };
        // The mode says who asks: 0 for the close box and 1 for unload() called by code. Returning
        // false keeps the window loaded and visible.
        f.queryUnload = [&](int mode) {
            modes << mode;
            return allow;
        };
        f.unloadHandler = [&] { ++unloads; };
        QVERIFY(!f.isLoaded());
        QWidget* w1 = f.ensureLoaded();
        QCOMPARE(f.ensureLoaded(), w1);
        QCOMPARE(loads, 1);
        f.show();
        QVERIFY(w1->isVisible());
        w1->close();  // the close box asks with mode 0 and is cancelled
        QVERIFY(f.isLoaded());
        QVERIFY(w1->isVisible());
        allow = true;
        // The form counts as unloaded at once, but its widget is deleted later through the event
        // loop. The QPointer turns null when that happens.
        QPointer<QWidget> gone(w1);
        QVERIFY(f.unload());
        QCOMPARE(modes, QList<int>({0, 1}));
        QVERIFY(!f.isLoaded());  // at once, before the widget goes
        QCOMPARE(unloads, 1);
        QTRY_VERIFY(gone.isNull());
        // Touching it again loads afresh.
        f.show();
        QVERIFY(f.isLoaded());
        QCOMPARE(loads, 2);
        QVERIFY(f.widget() != nullptr);
    }

    void formHostUnloadsItselfAndComesBack()
    {
        ui::LambdaForm f("Self");
        int loads = 0;
        f.load = [&] { ++loads; };
        f.create = [&] {
            // The button is the form's whole widget, so its own click handler unloads it. It has
            // to stay alive until the handler is done, which is why it must be deleted later and
            // the new one be a different widget.
            auto* b = new QPushButton("reload");
            // Its own button unloads the window and loads it again.
            QObject::connect(b, &QPushButton::clicked, [&f] {
                f.unload();
                f.show();
            });
            return b;
        };
        f.show();
        auto* b = qobject_cast<QPushButton*>(f.widget());
        QVERIFY(b);
        QPointer<QWidget> old(b);
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(loads, 2);
        QVERIFY(f.isLoaded());
        QVERIFY(f.widget() != old.data());
        QTRY_VERIFY(old.isNull());
    }

    void swapUnloadSuspendsOnlyWhatItUnloads()
    {
        ui::LambdaForm f("Swap");
        bool allow = false;
        f.queryUnload = [&](int) { return allow; };
        int suspends = 0, rearms = 0;
        auto suspend = [&] { ++suspends; };
        auto rearm = [&] { ++rearms; };
        QVERIFY(ui::swapUnload(f, suspend, rearm));  // not loaded: nothing to do
        QCOMPARE(suspends, 0);
        f.ensureLoaded();
        // Suspend runs before the unload is tried, so a refusal has to put things back with rearm.
        // After a successful unload the counts are 2 and 1: suspended once more, not re-armed.
        QVERIFY(!ui::swapUnload(f, suspend, rearm));  // cancelled: flag re-armed
        QCOMPARE(suspends, 1);
        QCOMPARE(rearms, 1);
        allow = true;
        QVERIFY(ui::swapUnload(f, suspend, rearm));
        QCOMPARE(suspends, 2);
        QCOMPARE(rearms, 1);
    }

    void busyCursorIsOneLevel()
    {
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        {
            ui::BusyCursor outer;
            {
                ui::BusyCursor inner;
                QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            }
            // The inner one has ended, but the outer still holds, so the wait cursor must stay.
            // With the outer gone no override may be left over.
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }
};

QTEST_MAIN(AdaptorsTest)
#include "adaptors_test.moc"
