// The real tax card over the shipped installation: "$" with two digits, 15
// twips a pixel, a 1024 x 768 screen, the given tax tables as
// DATA/mtaxtbl.lnk, opened from the home card as after a transfer of the
// tax item.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <sstream>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "flexgrid/flexgrid.h"
#include "kavora/filelist.h"
#include "kavora/runtime.h"
#include "plat/testing.h"
#include "kavora/windows.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "twips/twips.h"
#include "vbcombo/vbcombo.h"
#include "vbtextbox/vbtextbox.h"
#include "win_currency.h"

namespace taxwindow {

// "00,00,...": n pitch slots of "00".
inline std::string zeroSlots(int n)
{
    // The first slot has no comma in front, so the result fits after a prefix that ends in one:
    // three slots give "00,00,00", none give an empty string.
    std::string s;
    for (int i = 0; i < n; ++i)
        s += i == 0 ? "00" : ",00";
    return s;
}

using plat::testing::linesOf;

template <class T> T* child(ui::FormHost* f, const char* name)
{
    // The search goes through all descendants by object name. A host that is null or has no widget
    // yet gives null instead of a crash.
    return f && f->widget() ? f->widget()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

struct TaxWindow {
    explicit TaxWindow(const std::string& taxFile)
    {
        // Scale, screen size and currency are set before the start-up, since the windows it
        // creates depend on them.
        ui::twips::setTwipsPerPixelOverride(15);
        ui::twips::setScreenSizeOverride(1024, 768);
        // QVERIFY returns from the constructor alone, not from the test. The control pointers are
        // filled at the very end, so after an early failure they are still null and the test can
        // notice it.
        kvtest::useDollarCurrency();
        QVERIFY(!f.start());
        // The start-up clears the work files: the tables come after it.
        f.write("DATA/mtaxtbl.lnk", taxFile);
        for (auto& item : kavora::transferLists().ModelFileList)
            if (item.Name == "TAX")
                item.Selected = 1;
        // The selection above has to be complete before this call, and both have to precede the
        // click that leads to the home card.
        kavora::MarkTransferCards();
        kavora::globals().DataOrigin = 3;
        QTest::mouseClick(kavora::forms().OpenForm->widget()->findChild<QPushButton*>("comCancel"), Qt::LeftButton);
        QVERIFY(AppFixture::shown(kavora::forms().StartForm));
        auto* cards = child<ui::VbCombo>(kavora::forms().StartForm, "Combo2");
        QVERIFY(cards);
        cards->setFocus();
        int at = -1;
        for (int i = 0; i < cards->listCount(); ++i)
            if (cards->list(i) == "Tax tables")
                at = i;
        QVERIFY(at >= 0);
        // The list is walked with real Down keys, because browsing by key opens nothing; the Enter
        // afterwards opens the entry reached.
        while (cards->listIndex() < at)
            QTest::keyClick(cards, Qt::Key_Down);
        QTest::keyClick(cards, Qt::Key_Return);
        t = kavora::forms().TaxForm;
        QVERIFY(AppFixture::shown(t));
        // Focus and typed keys need an active window, so the tests get the card only once it is
        // active.
        QApplication::setActiveWindow(t->widget());
        QVERIFY(QTest::qWaitForWindowActive(t->widget()));
        tableNo = child<ui::VbCombo>(t, "TableNo");
        rate = child<ui::VbTextBox>(t, "TaxRate");
        cycle = child<ui::VbTextBox>(t, "TaxCycle");
        calc = child<ui::VbCombo>(t, "CalcType");
        grid = child<ui::FlexGrid>(t, "TaxGrid1");
        apply = child<QPushButton>(t, "Command1");
    }

    // The file is read anew on each call, so a test sees what the last Apply wrote.
    std::vector<std::string> taxLines() const { return linesOf(f.read("DATA/mtaxtbl.lnk")); }

    AppFixture f;
    ui::FormHost* t = nullptr;
    ui::VbCombo *tableNo = nullptr, *calc = nullptr;
    ui::VbTextBox *rate = nullptr, *cycle = nullptr;
    ui::FlexGrid* grid = nullptr;
    QPushButton* apply = nullptr;
};

}  // namespace taxwindow
