// The PLU text size dialog in a running kavora: its layout from KAVORA.INI,
// OK from the home card's Option menu, Cancel and the close box.
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "app_fixture.h"
#include "placement/placement.h"
#include "twips/twips.h"
#include "vboptionbutton/vboptionbutton.h"

namespace {

// The size buttons share one object name. The tests use the position in this list as the position
// in SIZE, so button 1 is the second size.
QList<ui::VbOptionButton*> sizeButtons(ui::FormHost* f)
{
    return f->widget()->findChildren<ui::VbOptionButton*>(QStringLiteral("TextSizeOptBtn"));
}

// Returns null when the dialog is not loaded, and also when it has no child of that name and type.
template <class T> T* child(ui::FormHost* f, const char* name)
{
    return f->widget() ? f->widget()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// Changes the first match only and returns the text unchanged if there is none. An expected text
// built with it can therefore silently equal its source.
std::string replaced(std::string s, const std::string& from, const std::string& to)
{
    const auto at = s.find(from);
    if (at != std::string::npos)
        s.replace(at, from.size(), to);
    return s;
}

// One running kavora with a fixed scale and screen size. Call start() before openFromHome(), which
// needs the home card and its menu.
struct Session {
    Session()
    {
        ui::twips::setTwipsPerPixelOverride(15);
        ui::twips::setScreenSizeOverride(1024, 768);
    }
    void start()
    {
        QVERIFY(!f.start());
        // The program first shows its open dialog. Cancelling that leads to the home card, whose
        // menu the tests use.
        QTest::mouseClick(kavora::forms().OpenForm->widget()->findChild<QPushButton*>("comCancel"), Qt::LeftButton);
        QVERIFY(AppFixture::shown(kavora::forms().StartForm));
    }
    // Opens the dialog from the home card's Option menu; `answer` runs once
    // it is up, and the dialog must be gone afterwards.
    void openFromHome(const std::function<void(ui::FormHost*)>& answer)
    {
        ui::FormHost* d = kavora::forms().PLUTextSizeForm;
        bool answered = false, leftOpen = false;
        // Triggering the menu entry blocks while the modal dialog is up. The answer is queued
        // before it and runs inside the dialog's event loop.
        QTimer::singleShot(0, [&] {
            answered = true;
            answer(d);
            // A dialog the answer did not close would block the test.
            if (d->isLoaded()) {
                leftOpen = true;
                d->unload();
            }
        });
        QAction* entry = kavora::forms().StartForm->widget()->findChild<QAction*>("menuOptionPLUText");
        QVERIFY(entry && entry->isVisible());
        entry->trigger();
        // Fails if the menu entry opened nothing that ran the queued answer.
        QVERIFY(answered);
        QVERIFY(!leftOpen);
        QVERIFY(!d->isLoaded());
    }
    AppFixture f;
};

}  // namespace

class PluTextSizeWindowTest : public QObject {
    Q_OBJECT
private slots:
    void layoutFromSizeAndSelect()
    {
        Session s;
        s.start();
        const std::string ini = s.f.read("kavora.ini");
        // The base for the cases: three sizes with the second one selected. Each further case
        // changes a single entry of it.
        const std::string plain = replaced(replaced(ini, "SIZE=12,16", "SIZE=16,24,32"), "SELECT=0", "SELECT=1");
        // A SELECT beyond the last size, or one that is no number, falls back to the first button,
        // and 1.5 rounds to 2. A comma at the end of SIZE adds a third button with an empty
        // caption.
        struct Case {
            std::string file;
            QStringList captions;
            int selected;
        } cases[] = {
            {plain, {"16", "24", "32"}, 1},
            {replaced(plain, "SELECT=1", "SELECT=7"), {"16", "24", "32"}, 0},
            {replaced(plain, "SELECT=1", "SELECT=x"), {"16", "24", "32"}, 0},
            {replaced(plain, "SELECT=1", "SELECT=1.5"), {"16", "24", "32"}, 2},
            {replaced(plain, "SIZE=16,24,32", "SIZE=12,16,"), {"12", "16", ""}, 1},
        };
        ui::FormHost* d = kavora::forms().PLUTextSizeForm;
        for (const Case& c : cases) {
            // The file is read when the dialog loads, so it is written before ensureLoaded. The
            // unload at the end of the loop makes the next case read its own file.
            s.f.write("kavora.ini", c.file);
            QWidget* w = d->ensureLoaded();
            const auto buttons = sizeButtons(d);
            QStringList captions;
            for (auto* b : buttons)
                captions << b->text();
            QCOMPARE(captions, c.captions);
            for (int i = 0; i < buttons.size(); ++i) {
                // Compares every button, so a second one left selected fails too.
                QCOMPARE(buttons[i]->value(), i == c.selected);
                QCOMPARE(ui::twips::twipsRect(buttons[i]).top, 240.0 + 295 * i);
                // The dialog is loaded but not shown, and isVisible would be false. isVisibleTo
                // asks whether the button would appear together with the dialog.
                QVERIFY(buttons[i]->isVisibleTo(w));
            }
            // True for the first case only: the others select another button or begin with 12.
            if (c.selected == 1 && captions.size() == 3 && captions[0] == "16") {
                QCOMPARE(ui::twips::twipsRect(child<QGroupBox>(d, "SizeFrame")).top, 40.0);
                // Three buttons of 295 twips below the first top of 240 give 240 + 885 = 1125.
                // With 40 twips above and below the frame, OK and Cancel start at 40 + 1125 + 40 =
                // 1205.
                QCOMPARE(ui::twips::twipsRect(child<QGroupBox>(d, "SizeFrame")).height, 1125.0);
                QCOMPARE(ui::twips::twipsRect(child<QPushButton>(d, "comOK")).top, 1205.0);
                QCOMPARE(ui::twips::twipsRect(child<QPushButton>(d, "comCancel")).top, 1205.0);
                // 2025 twips outside: 405 of them are the caption bar and border.
                QCOMPARE(ui::twips::twipsRect(w).height, 2025.0 - 405);
                QCOMPARE(w->windowTitle(), QString("PLU Text Size Setting"));
                // The designed 2310 twips, or wider where a window manager needs
                // the room to show the whole title; the contents in the middle.
                const double width = ui::twips::twipsRect(w).width;
                QCOMPARE(width, std::max(2310.0, 15.0 * ui::titleWidthPixels(*w)));
                const auto frame = ui::twips::twipsRect(child<QGroupBox>(d, "SizeFrame"));
                // The tolerance is one pixel of 15 twips and one twip for rounding.
                QVERIFY(std::abs(frame.left + frame.width / 2 - width / 2) <= 15 + 1);
                QCOMPARE(child<QGroupBox>(d, "SizeFrame")->title(), QString("Size"));
                // centred on the 1024 x 768 screen
                QCOMPARE(ui::twips::twipsRect(w).left, (1024 * 15 - width) / 2.0);
                w->show();
                const QString out = QString::fromLocal8Bit(qgetenv("KV_TEST_TMP"));
                if (!out.isEmpty()) {
                    QDir().mkpath(out);
                    w->grab().save(out + "/plutextsize.png");
                }
            }
            d->unload();
        }
    }

    void okCopiesTheChosenLayout()
    {
        Session s;
        s.start();
        const std::string before = s.f.read("kavora.ini");
        s.openFromHome([](ui::FormHost* d) {
            QVERIFY(d->isVisible() && d->widget()->isModal());
            const auto buttons = sizeButtons(d);
            QCOMPARE(buttons.size(), 2);
            // The click goes near the left edge, onto the round mark. The middle of a wide button
            // may lie beyond its caption, where a click does not select it.
            QTest::mouseClick(buttons[1], Qt::LeftButton, {}, QPoint(5, buttons[1]->height() / 2));
            QVERIFY(buttons[1]->value());
            QTest::mouseClick(child<QPushButton>(d, "comOK"), Qt::LeftButton);
        });
        // Choosing the second size changes four places: I1 takes the 16 layout, an I1-1 line
        // appears after deptdata, pludata gets 16,16 as its size, and SELECT becomes 1. The rest
        // of the file must stay the same to the byte.
        std::string expected = replaced(before, "I1=pludata,0,0,12,", "I1=pludata,0,0,16,");
        expected = replaced(expected, "deptdata=1,12,12,\r\n", "deptdata=1,12,12,\r\nI1-1=pludata,0,0,16,\r\n");
        expected = replaced(expected, "pludata=1,12,12,", "pludata=1,16,16,");
        expected = replaced(expected, "SELECT=0", "SELECT=1");
        // Guards against replacements that found nothing, which would let an OK that writes
        // nothing pass.
        QVERIFY(expected != before);
        QCOMPARE(s.f.read("kavora.ini"), expected);
        QVERIFY(s.f.boxes->errors().empty());
    }

    void cancelAndCloseBoxWriteNothing()
    {
        Session s;
        s.start();
        const std::string before = s.f.read("kavora.ini");
        struct stat st0 {};
        ::stat(s.f.path("kavora.ini").c_str(), &st0);
        for (bool closeBox : {false, true}) {
            s.openFromHome([closeBox](ui::FormHost* d) {
                // Another size is selected first, so there is a change that a wrong write would
                // put into the file.
                sizeButtons(d)[1]->setValue(true);
                if (closeBox)
                    AppFixture::closeBox(d);
                else
                    QTest::mouseClick(child<QPushButton>(d, "comCancel"), Qt::LeftButton);
            });
        }
        struct stat st1 {};
        ::stat(s.f.path("kavora.ini").c_str(), &st1);
        // Equal contents do not rule out a rewrite with the same text, so the file time is
        // compared as well. The nanoseconds matter because the whole test can fit into one second.
        QCOMPARE(s.f.read("kavora.ini"), before);
        QCOMPARE(st1.st_mtim.tv_nsec, st0.st_mtim.tv_nsec);
        QCOMPARE(st1.st_mtim.tv_sec, st0.st_mtim.tv_sec);
    }

    void oneLayoutAndNoFile()
    {
        Session s;
        s.start();
        const std::string shipped = s.f.read("kavora.ini");
        // SIZE=12 alone: its button shows 12 and OK copies the I12 entries.
        const std::string one = replaced(replaced(shipped, "SIZE=12,16", "SIZE=12"), "I1=pludata,0,0,12,", "I1=x");
        s.f.write("kavora.ini", one);
        s.openFromHome([](ui::FormHost* d) {
            QCOMPARE(sizeButtons(d).size(), 1);
            QCOMPARE(sizeButtons(d)[0]->text(), QString("12"));
            QVERIFY(sizeButtons(d)[0]->value());
            // The dialog is made the active window, so that the Return key is handled as it would
            // be for a user.
            QApplication::setActiveWindow(d->widget());
            QTest::keyClick(sizeButtons(d)[0], Qt::Key_Return);  // OK is the default button
        });
        // I1 is restored from the 12 layout and I1-1 is added. SELECT stays 0, as the only button
        // is the first.
        QCOMPARE(s.f.read("kavora.ini"), replaced(replaced(one, "I1=x", "I1=pludata,0,0,12,"), "deptdata=1,12,12,\r\n",
                                                  "deptdata=1,12,12,\r\nI1-1=pludata,0,0,12,\r\n"));

        // No FILE: the size entry has nowhere to go and nothing else changes.
        const std::string noFile = replaced(shipped, "FILE=pludata\r\n", "");
        s.f.write("kavora.ini", noFile);
        s.openFromHome([](ui::FormHost* d) {
            sizeButtons(d)[1]->setValue(true);
            QTest::mouseClick(child<QPushButton>(d, "comOK"), Qt::LeftButton);
        });
        // The same result as for OK with a FILE entry, except that the pludata line keeps its
        // 12,12.
        std::string expected = replaced(noFile, "I1=pludata,0,0,12,", "I1=pludata,0,0,16,");
        expected = replaced(expected, "deptdata=1,12,12,\r\n", "deptdata=1,12,12,\r\nI1-1=pludata,0,0,16,\r\n");
        expected = replaced(expected, "SELECT=0", "SELECT=1");
        QCOMPARE(s.f.read("kavora.ini"), expected);
    }
};

QTEST_MAIN(PluTextSizeWindowTest)
#include "plutextsize_window_test.moc"
