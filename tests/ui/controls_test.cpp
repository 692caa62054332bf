// Placement, twips rectangles, key preview and the runtime's small controls.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QtTest>

#include "ctlarray/ctlarray.h"
#include "keys/keys.h"
#include "placement/placement.h"
#include "twips/twips.h"
#include "vbcheckbox/vbcheckbox.h"
#include "vbcombo/vbcombo.h"
#include "vblabel/vblabel.h"
#include "vbline/vbline.h"
#include "vboptionbutton/vboptionbutton.h"
#include "vbtextbox/vbtextbox.h"

using ui::twips::TwipsRect;

namespace {
// Text measurements that do not depend on installed fonts: a text is 7 pixels wide per character
// and a line is 16 high, so "Start" measures 5 * 7 = 35 by 16. Auto-sized labels can then be
// compared with exact numbers.
struct FixedMetrics : ui::twips::TextMetricsProvider {
    ui::twips::TextMetrics metrics(const QFont&) override { return {16, 7}; }
    int textWidth(const QFont&, const QString& t) override { return 7 * static_cast<int>(t.size()); }
};
}  // namespace

// Qt Test runs the private slots as test cases in declaration order. They share the process-wide
// twips overrides, so init() puts these back to known values before a case starts. Expected
// positions follow from 15 twips to the pixel and, unless a case sets another size, a screen of
// 1024 by 768 pixels, which is 15360 by 11520 twips.
class ControlsTest : public QObject {
    Q_OBJECT
private slots:
    // Called by Qt Test before a test function and again before a data row. The reset comes first
    // because it would otherwise wipe the two values set after it; it also drops screen, combo and
    // scroll bar values left by an earlier case.
    void init()
    {
        ui::twips::resetOverrides();
        ui::twips::setTwipsPerPixelOverride(15);
        ui::twips::setScreenSizeOverride(1024, 768);
    }
    void cleanupTestCase() { ui::twips::resetOverrides(); }

    // Rows for placementRules(), all in twips: the outer size, the screen size and the expected
    // top left corner. The columns must keep the order in which the rows stream their values, and
    // their types must match the QFETCH calls exactly, hence the LL suffixes and qint64 constants.
    void placementRules_data()
    {
        QTest::addColumn<bool>("home");
        QTest::addColumn<qint64>("w");
        QTest::addColumn<qint64>("h");
        QTest::addColumn<qint64>("sw");
        QTest::addColumn<qint64>("sh");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        const qint64 SW = 1024 * 15, SH = 768 * 15;
        // Half of what is left over on both axes: (15360 - 4000) / 2 = 5680 and (11520 - 2000) / 2
        // = 4760.
        QTest::newRow("centred") << false << 4000LL << 2000LL << SW << SH << 5680.0 << 4760.0;
        // Plain centring would give (11520 - 12000) / 2 = -240, which hides the top edge; a form
        // taller than the screen gets a fixed top of 150 instead.
        QTest::newRow("taller than the screen") << false << 4000LL << 12000LL << SW << SH << 5680.0 << 150.0;
        // The fixed top applies only above the screen's height. At equal height the ordinary
        // formula still holds and gives 0.
        QTest::newRow("exactly the screen's height") << false << 4000LL << SH << SW << SH << 5680.0 << 0.0;
        // The width has no such rule: (15360 - 16000) / 2 = -320 stays negative, so the form
        // sticks out equally on both sides.
        QTest::newRow("wider than the screen") << false << 16000LL << 2000LL << SW << SH << -320.0 << 4760.0;
        // (15360 - 4001) / 2 = 5679.5, so the division must be done in floating point; integer
        // division would lose the half twip.
        QTest::newRow("odd differences keep halves") << false << 4001LL << 2001LL << SW << SH << 5679.5 << 4759.5;
        QTest::newRow("wide screen") << false << 4000LL << 2000LL << 2560LL * 15 << 1440LL * 15 << 17200.0 << 9800.0;
        // The home card is centred sideways but sits a tenth of the spare height down: (11520 -
        // 5000) / 10 = 652.
        QTest::newRow("home card") << true << 8000LL << 5000LL << SW << SH << 3680.0 << 652.0;
        // Unlike a centred form, a home card that is too tall gets no fixed top: (11520 - 30000) /
        // 10 = -1848.
        QTest::newRow("home card taller than the screen") << true << 8000LL << 30000LL << SW << SH << 3680.0 << -1848.0;
        QTest::newRow("home card, tenths kept") << true << 8001LL << 5003LL << SW << SH << 3679.5 << 651.7;
        // A screen of 120000 by 60000 twips does not fit 16-bit integers, so this row fails if the
        // arithmetic is narrowed anywhere: (120000 - 4000) / 2 = 58000.
        QTest::newRow("beyond 16 bits") << false << 4000LL << 2000LL << 8000LL * 15 << 4000LL * 15 << 58000.0
                                        << 29000.0;
    }
    void placementRules()
    {
        QFETCH(bool, home);
        QFETCH(qint64, w);
        QFETCH(qint64, h);
        QFETCH(qint64, sw);
        QFETCH(qint64, sh);
        QFETCH(double, left);
        QFETCH(double, top);
        const auto p = home ? ui::placement::homeTopLeft(w, h, sw, sh) : ui::placement::centerTopLeft(w, h, sw, sh);
        QCOMPARE(p.left, left);
        QCOMPARE(p.top, top);
    }

    // Applies the placement rules to real widgets. The twips rectangle must keep the exact
    // fraction while the widget lands on the nearest pixel: 5679.5 / 15 = 378.6 becomes 379 and
    // 4759.5 / 15 = 317.3 becomes 317.
    void centerFormMovesTheOuterRectangle()
    {
        QWidget w;
        ui::twips::setTwipsRect(&w, 0, 0, 4001, 2001);
        ui::CenterForm(w);
        QCOMPARE(ui::twips::twipsRect(&w), (TwipsRect{5679.5, 4759.5, 4001, 2001}));
        QCOMPARE(w.pos(), QPoint(379, 317));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Showing a window can add a frame and let the platform move it, so the outer corner is
        // compared again once the window is exposed.
        QCOMPARE(w.frameGeometry().topLeft(), QPoint(379, 317));

        // The screen size must be read at the time of the call; a size remembered from the first
        // CenterForm would give the old position here.
        ui::twips::setScreenSizeOverride(2560, 1440);
        ui::twips::setTwipsRect(&w, 0, 0, 4000, 2000);
        ui::CenterForm(w);
        QCOMPARE(ui::twips::twipsRect(&w).left, 17200.0);
        QCOMPARE(ui::twips::twipsRect(&w).top, 9800.0);

        ui::twips::setScreenSizeOverride(1024, 768);
        QWidget home;
        ui::twips::setTwipsRect(&home, 10, 10, 8000, 30000);
        ui::PositionHomeCard(home);
        QCOMPARE(ui::twips::twipsRect(&home), (TwipsRect{3680, -1848, 8000, 30000}));
        // Negative positions round to the nearest pixel too: 3680 / 15 = 245.3 gives 245 and -1848
        // / 15 = -123.2 gives -123.
        QCOMPARE(home.pos(), QPoint(245, -123));
    }

    void twipsRectKeepsWhatWasSet()
    {
        using namespace ui::twips;
        QWidget parent;
        QWidget label(&parent);
        // None of the position values is a whole number of pixels: 260 / 15 = 17.3 and 687.5 / 15
        // = 45.8 give pixels 17 and 46. Converting those back would yield 255 and 690, so
        // twipsRect has to return the remembered values instead.
        setTwipsRect(&label, 260, 687.5, 525, 345);
        QCOMPARE(twipsRect(&label), (TwipsRect{260, 687.5, 525, 345}));
        QCOMPARE(label.geometry(), QRect(17, 46, 35, 23));

        // With no twips ever set, the rectangle is worked out from the pixels times 15, so 10, 20,
        // 30, 40 becomes 150, 300, 450, 600.
        QWidget never(&parent);
        never.setGeometry(10, 20, 30, 40);
        QCOMPARE(twipsRect(&never), (TwipsRect{150, 300, 450, 600}));

        // Moved by other means since: the pixels tell.
        label.move(20, 46);
        // The remembered rectangle counts only while it still matches the geometry. After the move
        // the top reads 46 * 15 = 690 and no longer 687.5, although its pixel row did not change.
        QCOMPARE(twipsRect(&label), (TwipsRect{300, 690, 525, 345}));
        QCOMPARE(twipsRect(nullptr), TwipsRect{});
    }

    void overridesAndTheirDefaults()
    {
        using namespace ui::twips;
        setScreenSizeOverride(2560, 1440);
        setComboHeightOverride(21);
        setScrollBarExtentOverride(16);
        QCOMPARE(screenWidthPixels(), 2560);
        QCOMPARE(screenHeightPixels(), 1440);
        QCOMPARE(comboHeightPixels(QFont()), 21);
        QCOMPARE(scrollBarExtentPixels(), 16);

        // Zero switches an override off, after which the values come from the primary screen and
        // the current style.
        setScreenSizeOverride(0, 0);
        setComboHeightOverride(0);
        setScrollBarExtentOverride(0);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(screenWidthPixels(), screen.width());
        QCOMPARE(screenHeightPixels(), screen.height());
        QCOMPARE(scrollBarExtentPixels(), QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        QFont big;
        big.setPointSize(24);
        // The default combo height must follow the font, so it is compared with the size hint of a
        // real combo using the same font. The 24 point font must also give more than the default
        // one, which rules out a constant.
        ui::VbCombo probe(nullptr, 2);
        probe.setFont(big);
        QCOMPARE(comboHeightPixels(big), probe.sizeHint().height());
        QVERIFY(comboHeightPixels(big) > comboHeightPixels(QFont()));
    }

    // Follows a key through the window's preview handlers and then the control's own. Handlers
    // take the code by reference, so the preview can change a key or cancel it by setting 0.
    // Preview counts accumulate through the whole case: 2 after F2 and A, 4 after the second box
    // and F9, 6 after the repeated event.
    void keyPreviewRunsFirst()
    {
        QWidget window;
        auto* box = new ui::VbTextBox(&window);
        auto* other = new ui::VbTextBox(&window);
        other->move(0, 40);
        std::vector<int> boxDowns, previewDowns;
        box->keys.keyDown = [&](int& code, int) { boxDowns.push_back(code); };
        ui::KeyHandlers preview;
        preview.keyDown = [&](int& code, int) {
            previewDowns.push_back(code);
            if (code == 113)
                code = 0;  // F2
        };
        // Only the character is replaced here, not the key code, so the box receives "b" while its
        // KeyDown still sees 'A'.
        preview.keyPress = [](int& ascii) {
            if (ascii == 'a')
                ascii = 'b';
        };
        ui::installKeyPreview(&window, &preview);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        box->setFocus();

        QTest::keyClick(box, Qt::Key_F2);
        QCOMPARE(previewDowns, std::vector<int>{113});
        QVERIFY(boxDowns.empty());  // swallowed before the control's handler

        QTest::keyClick(box, Qt::Key_A);
        QCOMPARE(box->text(), QString("b"));
        QCOMPARE(boxDowns, std::vector<int>{'A'});      // the control's KeyDown keeps the key pressed
        QCOMPARE(previewDowns.size(), std::size_t(2));  // once per key, not per propagation step

        // Another control of the window, and a key it ignores (propagates to the window).
        QTest::keyClick(other, Qt::Key_A);
        QCOMPARE(other->text(), QString("b"));
        QTest::keyClick(box, Qt::Key_F9);
        QCOMPARE(previewDowns.size(), std::size_t(4));

        // A new key may come at the address of the last one: for the same
        // control it is a new key, for a parent the last one handed on.
        QKeyEvent again(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
        // The same event object is sent twice on purpose. Recognising a handed-on key by its
        // address alone would take the second send for a repeat and leave the count at 5; the
        // receiving control has to be considered as well.
        QApplication::sendEvent(box, &again);
        QApplication::sendEvent(box, &again);
        QCOMPARE(previewDowns.size(), std::size_t(6));
        QCOMPARE(previewDowns.back(), 120);

        // Another window is not previewed.
        QWidget stranger;
        auto* strangerBox = new ui::VbTextBox(&stranger);
        QTest::keyClick(strangerBox, Qt::Key_A);
        QCOMPARE(strangerBox->text(), QString("a"));

        // A null handler set ends the preview: the letter arrives unchanged, F2 reaches the box's
        // own handler as 113, and the preview count stays at 6.
        ui::installKeyPreview(&window, nullptr);
        QTest::keyClick(box, Qt::Key_A);
        QCOMPARE(box->text(), QString("ba"));
        QTest::keyClick(box, Qt::Key_F2);
        QCOMPARE(boxDowns.back(), 113);
        QCOMPARE(previewDowns.size(), std::size_t(6));
    }

    // An array starts with its template as element 0, and load(n) makes a copy under the same
    // parent. Indexes may have gaps, so after load(3) the count is 2, the upper bound is 3 and
    // element 1 is null.
    void controlArrayLoadsFromTheTemplate()
    {
        QWidget form;
        auto* label1 = new ui::VbLabel(&form);
        QFont arial("Arial", 9);
        arial.setBold(true);
        label1->setFont(arial);
        label1->setCaption("X");
        ui::twips::setTwipsRect(label1, 120, 240, 300, 200);
        label1->setAlignment(1);
        // The template is given values that differ from a fresh label's, so a property left out of
        // the copy shows up in the comparisons below.
        label1->setEnabled(false);
        ui::ControlArray<ui::VbLabel> labels("Label1", label1);
        QCOMPARE(label1->objectName(), QString("Label1_0"));

        ui::VbLabel* third = labels.load(3);
        QVERIFY(third);
        QCOMPARE(third->objectName(), QString("Label1_3"));
        QCOMPARE(third->property("Index").toInt(), 3);
        QCOMPARE(third->parentWidget(), &form);
        QCOMPARE(third->font(), arial);
        QCOMPARE(third->caption(), QString("X"));
        QCOMPARE(ui::twips::twipsRect(third), (TwipsRect{120, 240, 300, 200}));
        QCOMPARE(third->alignment(), 1);
        QVERIFY(!third->isEnabled());
        // A loaded element starts hidden, whatever else it takes from the template; the caller has
        // to show it.
        QVERIFY(third->isHidden());
        QCOMPARE(labels[3], third);
        QCOMPARE(labels.count(), 2);
        QCOMPARE(labels.ubound(), 3);
        QVERIFY(!labels[1]);

        // Refused requests return null or false and change nothing: an index in use cannot be
        // loaded again, the template cannot be unloaded, and an index that was never loaded cannot
        // be removed.
        QVERIFY(!labels.load(3));  // already loaded
        QVERIFY(!labels.load(0));
        QVERIFY(!labels.unload(0));  // the template stays
        QVERIFY(!labels.unload(2));
        // controlOf splits an element back into array name and index, so handlers can tell which
        // one they serve. A control outside an array reports its object name with index -1, and
        // null gives an empty reference.
        QCOMPARE(ui::controlOf(third), (ui::ControlRef{"Label1", 3}));
        QCOMPARE(ui::controlOf(label1), (ui::ControlRef{"Label1", 0}));
        QPointer<ui::VbLabel> gone = third;
        QVERIFY(labels.unload(3));
        QCOMPARE(labels.count(), 1);
        QCOMPARE(labels.ubound(), 0);
        // The array forgets the element at once, but the widget itself is deleted later. Such
        // deletions normally wait for the event loop, so they are delivered by hand before the
        // pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(gone.isNull());

        QPushButton single("OK", &form);
        single.setObjectName("Command2");
        QCOMPARE(ui::controlOf(&single), (ui::ControlRef{"Command2", -1}));
        QCOMPARE(ui::controlOf(nullptr), ui::ControlRef{});
    }

    void controlArrayOfButtonsTabsInOrder()
    {
        QWidget form;
        auto* b0 = new QPushButton("Go", &form);
        auto* after = new QPushButton("After", &form);
        ui::ControlArray<QPushButton> cmd("Command1", b0);
        std::vector<int> wired;
        // The callback runs immediately for the element already there and later for those loaded,
        // in loading order, which gives 0, 2, 1.
        cmd.onEachElement([&](QPushButton&, int i) { wired.push_back(i); });
        QPushButton* b2 = cmd.load(2);
        QPushButton* b1 = cmd.load(1);
        QCOMPARE(b1->text(), QString("Go"));
        QCOMPARE(wired, (std::vector<int>{0, 2, 1}));
        // Qt appends a new widget to the end of the focus chain, which would give b0, after, b2,
        // b1. The array must move its elements into index order directly behind one another, ahead
        // of the button that follows them.
        QCOMPARE(b0->nextInFocusChain(), b1);
        QCOMPARE(b1->nextInFocusChain(), b2);
        QCOMPARE(b2->nextInFocusChain(), after);
        QCOMPARE(cmd.indexOf(b2), 2);
        QCOMPARE(cmd.indexOf(after), -1);

        auto* opt0 = new ui::VbOptionButton(&form);
        opt0->setText("COM1");
        ui::ControlArray<ui::VbOptionButton> opts("ComPortOptBtn", opt0);
        QCOMPARE(opts.load(1)->objectName(), QString("ComPortOptBtn_1"));
        QCOMPARE(opts[1]->text(), QString("COM1"));
    }

    void labelAutoSizeAlignmentBorder()
    {
        FixedMetrics fixed;
        // The provider is held by pointer while the object lives on this function's stack, so it
        // is unset again at the end before the object goes away.
        ui::twips::setTextMetricsProvider(&fixed);
        QWidget form;
        ui::VbLabel label(&form);
        ui::twips::setTwipsRect(&label, 300, 450, 2000, 600);
        label.setCaptionCp1252("Start");
        label.setAutoSize(true);
        // Auto size replaces the 2000 by 600 twips with the text's 35 by 16 pixels and leaves the
        // corner alone; in twips that is 35 * 15 = 525 by 16 * 15 = 240. A later caption resizes
        // it again, 7 * 7 = 49 wide.
        QCOMPARE(label.size(), QSize(35, 16));
        QCOMPARE(label.pos(), QPoint(20, 30));
        QCOMPARE(ui::twips::twipsRect(&label), (TwipsRect{300, 450, 525, 240}));
        label.setCaption("Started");
        QCOMPARE(label.width(), 49);

        label.setAutoSize(false);
        ui::twips::setTwipsRect(&label, 300, 450, 2000, 600);
        label.setCaption("Stop");
        QCOMPARE(ui::twips::twipsRect(&label), (TwipsRect{300, 450, 2000, 600}));
        label.setAlignment(2);
        QCOMPARE(label.alignment(), 2);
        // The cast is needed because VbLabel's own alignment() returns a number and hides the
        // QLabel one, which returns Qt flags.
        QVERIFY(static_cast<QLabel&>(label).alignment() & Qt::AlignHCenter);
        label.setAlignment(7);  // refused
        QCOMPARE(label.alignment(), 2);
        label.setBorderStyle(1);
        QCOMPARE(label.frameShape(), QFrame::Panel);
        // Byte E9 is e acute in Windows-1252, so the caption must be decoded from that code page.
        // The tags have to stay visible as text instead of turning the x bold.
        label.setCaptionCp1252("caf\xe9 <b>x</b>");
        QCOMPARE(label.text(), QString::fromUtf8("caf\u00e9 <b>x</b>"));  // plain text
        QCOMPARE(label.textFormat(), Qt::PlainText);
        label.setBackColor(Qt::yellow);
        label.setForeColor(Qt::blue);
        QCOMPARE(label.backColor(), QColor(Qt::yellow));
        // Sampled 4 pixels in from the bottom right corner, to stay clear of the border set above.
        QCOMPARE(label.grab().toImage().pixelColor(label.width() - 4, label.height() - 4), QColor(Qt::yellow));
        ui::twips::setTextMetricsProvider(nullptr);
    }

    void lineIsDrawnWhereItsTwipsSay()
    {
        QWidget form;
        form.resize(400, 100);
        QPalette pal = form.palette();
        pal.setColor(QPalette::Window, Qt::white);
        form.setPalette(pal);
        form.setAutoFillBackground(true);
        ui::VbLine line(&form);
        // At 15 twips to the pixel the line runs from x = 8 to about 297 at y = 30. With a width
        // of 3 it covers row 30 but not row 40, and column 4 lies before its start.
        line.setPoints(120, 450, 4460, 450);
        line.setBorderWidth(3);
        line.setBorderColor(Qt::red);
        // The line is a widget lying over the form, so mouse events have to pass through it to
        // whatever is below.
        QVERIFY(line.testAttribute(Qt::WA_TransparentForMouseEvents));
        const QImage img = form.grab().toImage();
        QCOMPARE(img.pixelColor(100, 30), QColor(Qt::red));
        QCOMPARE(img.pixelColor(100, 40), QColor(Qt::white));
        QCOMPARE(img.pixelColor(4, 30), QColor(Qt::white));  // starts at 8 px
        // Vertical and reversed points.
        line.setPoints(1500, 1200, 1500, 150);
        line.setBorderWidth(1);
        const QImage v = form.grab().toImage();
        QCOMPARE(v.pixelColor(100, 50), QColor(Qt::red));
        QCOMPARE(v.pixelColor(100, 30 + 60), QColor(Qt::white));
    }

    // A window of these controls as a user sees them (KV_SHOT=file.png saves it).
    void controlsAreReadable()
    {
        // Uses the real screen, fonts and scale instead of the fixed ones, since the question is
        // whether real text fits. No exact sizes are compared for that reason.
        ui::twips::resetOverrides();
        QWidget form;
        ui::twips::setTwipsRect(&form, 0, 0, 6000, 3000);
        ui::VbLabel plain(&form), boxed(&form), right(&form);
        plain.setCaption("Department code");
        ui::twips::setTwipsRect(&plain, 120, 120, 2000, 300);
        boxed.setCaption("Sunken, auto size");
        boxed.setBorderStyle(1);
        // Only the position matters here; auto size, switched on next, replaces the zero size with
        // that of the caption.
        ui::twips::setTwipsRect(&boxed, 120, 540, 0, 0);
        boxed.setAutoSize(true);
        right.setCaption("Right");
        right.setAlignment(1);
        right.setBackColor(Qt::yellow);
        ui::twips::setTwipsRect(&right, 2400, 120, 1500, 300);
        ui::VbLine line(&form);
        line.setPoints(120, 1000, 5800, 1000);
        line.setBorderWidth(2);
        line.setBorderColor(Qt::darkBlue);
        ui::VbCheckBox check(&form);
        check.setText("Greyed check box");
        check.setValue(2);
        ui::twips::setTwipsRect(&check, 120, 1200, 2600, 360);
        ui::VbOptionButton o1(&form), o2(&form);
        o1.setText("COM1");
        o2.setText("COM2");
        o2.setValue(true);
        ui::twips::setTwipsRect(&o1, 3000, 1200, 1200, 360);
        ui::twips::setTwipsRect(&o2, 3000, 1600, 1200, 360);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Nothing overlaps and every text fits its control.
        const QList<QWidget*> texts{&plain, &right, &check, &o1, &o2};
        for (QWidget* w : texts)
            QVERIFY2(w->sizeHint().width() <= w->width(), qPrintable(w->metaObject()->className()));
        // The boxed label sizes itself from the text metrics, not from Qt's size hint, so the two
        // may differ by up to 2 pixels.
        QVERIFY2(boxed.width() >= boxed.sizeHint().width() - 2,
                 qPrintable(QString("%1 %2").arg(boxed.width()).arg(boxed.sizeHint().width())));
        QVERIFY(!plain.geometry().intersects(right.geometry()));
        QVERIFY(!o1.geometry().intersects(o2.geometry()));
        if (!qEnvironmentVariableIsEmpty("KV_SHOT"))
            form.grab().save(qEnvironmentVariable("KV_SHOT"));
        ui::twips::setTwipsPerPixelOverride(15);
    }

    // Click is raised by a change of value, whether from code, mouse or keyboard, and not by
    // setting the value it already has. Value 2 is the greyed state, unlike Qt's own numbering,
    // where partially checked is 1.
    void checkBoxClicksOnEveryChange()
    {
        ui::VbCheckBox box;
        box.setText("Check");
        box.resize(120, 24);
        QSignalSpy clicks(&box, &ui::VbCheckBox::click);
        box.setValue(1);
        QCOMPARE(clicks.count(), 1);
        box.setValue(1);
        QCOMPARE(clicks.count(), 1);
        box.setValue(2);
        QCOMPARE(clicks.count(), 2);
        QCOMPARE(box.checkState(), Qt::PartiallyChecked);
        box.setValue(3);  // refused
        QCOMPARE(box.value(), 2);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // The user's click leaves the greyed state for 1, then goes to 0, and from 0 back to 1.
        // Qt's own three-state cycle would go from unchecked to partially checked. The point is 8
        // pixels from the left so that it hits the check mark's square.
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, box.height() / 2));
        QCOMPARE(box.value(), 1);
        QCOMPARE(clicks.count(), 3);
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, box.height() / 2));
        QCOMPARE(box.value(), 0);
        QCOMPARE(clicks.count(), 4);
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_Space);  // the keyboard's click: 0 -> 1
        QCOMPARE(box.value(), 1);
        QCOMPARE(clicks.count(), 5);
    }

    // Buttons with the same parent exclude one another; one inside the nested frame belongs to a
    // separate group. Only the button that becomes selected raises a click, while the one losing
    // its selection changes silently.
    void optionButtonsOfOneParentFormAGroup()
    {
        QWidget form;
        auto* a = new ui::VbOptionButton(&form);
        auto* b = new ui::VbOptionButton(&form);
        auto* c = new ui::VbOptionButton(&form);
        QWidget frame(&form);
        auto* elsewhere = new ui::VbOptionButton(&frame);
        for (auto* o : {a, b, c})
            o->setText("Option");
        a->move(0, 0);
        b->move(0, 30);
        c->move(0, 60);
        form.resize(200, 100);
        QSignalSpy ca(a, &ui::VbOptionButton::click), cb(b, &ui::VbOptionButton::click),
            cc(c, &ui::VbOptionButton::click);
        elsewhere->setValue(true);
        b->setValue(true);
        QCOMPARE(cb.count(), 1);
        QCOMPARE((std::vector<bool>{a->value(), b->value(), c->value()}), (std::vector<bool>{false, true, false}));
        QVERIFY(elsewhere->value());  // another parent, another group
        b->setValue(true);
        QCOMPARE(cb.count(), 1);

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(8, c->height() / 2));
        QCOMPARE(cc.count(), 1);
        QVERIFY(!b->value());
        QVERIFY(c->value());
        QCOMPARE(cb.count(), 1);  // cleared without its click
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(8, c->height() / 2));
        QCOMPARE(cc.count(), 1);  // already selected
        QVERIFY(c->value());

        // Code may clear the selected button and leave the group with none selected, which Qt's
        // exclusive radio buttons normally refuse. Clearing raises no click, so the total stays at
        // one for b and one for c.
        c->setValue(false);
        QVERIFY(!a->value() && !b->value() && !c->value());
        QCOMPARE(ca.count() + cb.count() + cc.count(), 2);
    }
};

// Supplies main() with an application object for the widgets. The moc file has to be included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
