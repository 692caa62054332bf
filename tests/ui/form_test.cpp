// The form kit: placement with and without twips read-back, the window
// shell's fixed sizes, menu entries by name and the Tag's code page.
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "form/form.h"

using ui::twips::TwipsRect;

class FormTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        ui::twips::resetOverrides();
        ui::twips::setTwipsPerPixelOverride(15);
    }
    void cleanupTestCase() { ui::twips::resetOverrides(); }

    void placedKeepsTheDesignTwips()
    {
        QWidget w;
        // 250 twips is 16.67 pixels: the pixels round, the twips read back as given.
        auto* l = ui::form::placed<QLabel>(&w, "Label1", 250, 130, 1010, 290);
        QCOMPARE(l->parent(), &w);
        QCOMPARE(l->objectName(), QStringLiteral("Label1"));
        QCOMPARE(l->geometry(), QRect(17, 9, 67, 19));
        QCOMPARE(ui::twips::twipsRect(l), (TwipsRect{250, 130, 1010, 290}));
        auto* b = ui::form::place(new QPushButton(QStringLiteral("OK"), &w), "comOK", 250, 130, 1010, 290);
        QCOMPARE(b->objectName(), QStringLiteral("comOK"));
        QCOMPARE(ui::twips::twipsRect(b), (TwipsRect{250, 130, 1010, 290}));

        // Geometry set from pixelRect keeps nothing: its pixels read back.
        auto* p = new QLabel(&w);
        p->setGeometry(ui::form::pixelRect(250, 130, 1010, 290));
        QCOMPARE(p->geometry(), QRect(17, 9, 67, 19));
        QCOMPARE(ui::twips::twipsRect(p), (TwipsRect{255, 135, 1005, 285}));
    }

    void shellIsFixedAtItsClientSizePlusTheMenuBar()
    {
        ui::form::WindowShell s = ui::form::makeWindow("StartForm", 6000, 3000, true);
        std::unique_ptr<QWidget> owner(s.window);
        const int bar = s.bar->sizeHint().height();
        QCOMPARE(s.window->objectName(), QStringLiteral("StartForm"));
        QCOMPARE(s.client->geometry(), QRect(0, bar, 400, 200));
        QCOMPARE(s.window->minimumSize(), QSize(400, 200 + bar));
        QCOMPARE(s.window->maximumSize(), QSize(400, 200 + bar));
        ui::form::setOuterHeight(s, 4500);
        QCOMPARE(s.window->maximumSize(), QSize(400, 300));
        QCOMPARE(s.client->height(), 300 - bar);
        QCOMPARE(ui::twips::twipsRect(s.window).height, 4500.0);

        std::unique_ptr<QWidget> plain(ui::form::newWindow("SelectForm", "Select", 4800, 1500));
        QCOMPARE(plain->windowTitle(), QStringLiteral("Select"));
        QCOMPARE(plain->maximumSize(), QSize(320, 100));
        QVERIFY(!(plain->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(plain->windowFlags() & Qt::WindowCloseButtonHint);
    }

    void menuEntriesAreFoundByName()
    {
        ui::form::WindowShell s = ui::form::makeWindow("TaxForm", 3000, 3000, true);
        std::unique_ptr<QWidget> owner(s.window);
        QMenu* edit = ui::form::addMenu(s.bar, "menuEdit", "&Edit");
        QAction* cut = ui::form::addEntry(edit, "menuEditCut", "Cu&t");
        QAction* sep = ui::form::addSeparator(edit, "menuEditBar1");
        QVERIFY(sep->isSeparator());
        QCOMPARE(ui::form::menuEntry(s.window, "menuEditCut"), cut);
        QCOMPARE(ui::form::menuEntry(s.window, "menuEdit"), edit->menuAction());
        QCOMPARE(ui::form::menuEntry(s.window, "menuNone"), nullptr);
        ui::form::setEntryShown(cut, false);
        QVERIFY(!cut->isVisible() && !cut->isEnabled());
        ui::form::setEntryShown(nullptr, true);  // a missing entry is no error
    }

    void tagRoundTripsCp1252()
    {
        QWidget w;
        QCOMPARE(ui::form::tagOf(&w), std::string());
        ui::form::setTag(&w, "PLU\xE9\x81");  // é and the picture character
        QCOMPARE(ui::form::tagOf(&w), std::string("PLU\xE9\x81"));
        QCOMPARE(ui::form::tagOf(nullptr), std::string());
    }
};

QTEST_MAIN(FormTest)
#include "form_test.moc"
