// Modal shows and activation of a form host: a modal show returns when its
// window is hidden or unloaded, and every show that makes a window visible
// gives exactly one activation, whether or not the window manager sends one.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "formhost/formhost.h"

namespace {

struct Counted {
    ui::LambdaForm form;
    int activations = 0;
    int signals_ = 0;
    explicit Counted(const char* name) : form(name)
    {
        form.activate = [this] { ++activations; };
        QObject::connect(&form, &ui::FormHost::activated, [this] { ++signals_; });
    }
};

// A click as the window system delivers it, so a modal window can block it.
void systemClick(QWidget* w) { QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, w->rect().center()); }

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

}  // namespace

class FormHostTest : public QObject {
    Q_OBJECT
private slots:
    void modalShowEndsOnHideOrUnload_data()
    {
        QTest::addColumn<bool>("byUnload");
        QTest::newRow("hide") << false;
        QTest::newRow("unload") << true;
    }
    void modalShowEndsOnHideOrUnload()
    {
        QFETCH(bool, byUnload);
        ui::LambdaForm other("Other");
        int otherClicks = 0;
        other.create = [&] {
            auto* b = new QPushButton("other");
            QObject::connect(b, &QPushButton::clicked, [&] { ++otherClicks; });
            return b;
        };
        other.show();
        ui::LambdaForm dlg("Dialog");
        bool wasModal = false, ran = false;
        QTimer::singleShot(0, [&] {
            wasModal = dlg.isVisible() && dlg.widget()->isModal() && dlg.isModalRunning();
            systemClick(other.widget());
            if (byUnload)
                dlg.unload();
            else
                dlg.hide();
            ran = true;
        });
        dlg.showModal();
        QVERIFY(ran);
        QVERIFY(wasModal);
        QCOMPARE(otherClicks, 0);  // the modal window alone takes input
        QCOMPARE(dlg.isLoaded(), !byUnload);
        QVERIFY(!dlg.isVisible());
        QVERIFY(!dlg.isModalRunning());
        // A later modeless show is modeless again.
        dlg.show();
        QVERIFY(!dlg.widget()->isModal());
        systemClick(other.widget());
        QCOMPARE(otherClicks, 1);
    }

    void nestedModalShows()
    {
        ui::LambdaForm outer("Outer"), inner("Inner");
        QStringList order;
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] {
                order << "inner shown";
                inner.hide();
            });
            inner.showModal();
            order << "inner returned";
            outer.hide();
        });
        outer.showModal();
        order << "outer returned";
        QCOMPARE(order, (QStringList{"inner shown", "inner returned", "outer returned"}));
    }

    void modalShowOfAVisibleWindow()
    {
        ui::LambdaForm dlg("Dialog");
        dlg.show();
        QTimer::singleShot(0, [&] {
            dlg.showModal();  // shown modal already: returns at once
            dlg.hide();
        });
        dlg.showModal();
        QVERIFY(!dlg.isVisible());
    }

    void formDeletedDuringItsModalShow()
    {
        auto* dlg = new ui::LambdaForm("Dialog");
        QTimer::singleShot(0, [&] { delete dlg; });
        dlg->showModal();  // returns; nothing of the host is touched afterwards
        QVERIFY(true);
    }

    void oneActivationPerShow()
    {
        Counted c("Form1");
        c.form.show();
        settle();
        QCOMPARE(c.activations, 1);
        QCOMPARE(c.signals_, 1);
        c.form.show();  // already visible: no new activation
        settle();
        QCOMPARE(c.activations, 1);
        c.form.hide();
        c.form.show();
        settle();
        QCOMPARE(c.activations, 2);
        QCOMPARE(c.signals_, 2);
    }

    void windowManagerActivationCountsOnce()
    {
        Counted c("Form1");
        c.form.show();
        // The window manager activates first: the queued one finds it done.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(c.form.widget(), &activate);
        QCOMPARE(c.activations, 1);
        settle();
        QCOMPARE(c.activations, 1);
        // A re-activation at the window manager's own moment is no new show.
        QApplication::sendEvent(c.form.widget(), &activate);
        settle();
        QCOMPARE(c.activations, 1);
    }

    void noActivationForAWindowHiddenOrUnloadedAtOnce()
    {
        Counted c("Form1");
        c.form.show();
        c.form.hide();
        settle();
        QCOMPARE(c.activations, 0);
        c.form.show();
        c.form.unload();
        settle();
        QCOMPARE(c.activations, 0);
        c.form.show();
        settle();
        QCOMPARE(c.activations, 1);
    }

    void modalShowActivatesOnce()
    {
        Counted c("Dialog");
        int during = -1;
        QTimer::singleShot(0, [&] {
            QCoreApplication::processEvents();
            during = c.activations;
            c.form.hide();
        });
        c.form.showModal();
        settle();
        QCOMPARE(during, 1);
        QCOMPARE(c.activations, 1);
    }
};

QTEST_MAIN(FormHostTest)
#include "formhost_test.moc"
