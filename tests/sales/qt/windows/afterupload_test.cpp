// The result list as the full upload of the golden set leaves it: kavora /s
// with the real sales window, RQ-K716U, the fake communication program
// copying the register's upload; every box ticked, X1 Dept 10-20, X2 Dept
// all, X1 PLU all, X2 PLU 100-200.
#include <QGroupBox>
#include <QPushButton>

#include "flexgrid/flexgrid.h"
#include "sales/sales_views.h"
#include "plat/path.h"
#include "sales_app.h"
#include "twips/twips.h"
#include "vblabel/vblabel.h"

using namespace salestest;

class SalesAfterUploadTest : public QObject {
    Q_OBJECT
private slots:
    void resultListOfTheGoldenUpload()
    {
        SalesApp s("RQ-K716U");
        ui::twips::setTwipsPerPixelOverride(15);
        const std::string up = s.upload("rq-k716u");
        s.script({"151", "151 copy=" + up});
        s.start();
        SalesApp::tickAll();
        SalesApp::range("X1Dept", "10", "20");
        SalesApp::all("X2Dept");
        SalesApp::all("X1PLU");
        SalesApp::range("X2PLU", "100", "200");
        SalesApp::uploadClick();
        QCOMPARE(s.boxTexts(), std::vector<std::string>());

        sales::ResultULSalesWindow* list = sales::resultULSales();
        QVERIFY(list);
        QTRY_VERIFY_WITH_TIMEOUT(AppFixture::shown(list), 5000);
        QWidget* w = list->widget();
        auto label = [&](const char* n) { return w->findChild<ui::VbLabel*>(QString::fromLatin1(n)); };
        auto button = [&](const char* n) { return w->findChild<QPushButton*>(QString::fromLatin1(n)); };
        QCOMPARE(label("lblEcrDate")->caption(), QString("Jul. 15 2003"));
        QCOMPARE(label("lblEcrTime")->caption(), QString("09:05"));
        QCOMPARE(label("lblFromToX1_3")->caption(), QString("  10 ----   20"));
        const auto r = ui::twips::twipsRect(label("lblFromToX1_3"));
        QCOMPARE(r.left, 2520.0);
        QCOMPARE(r.top, 1680.0);
        QCOMPARE(label("lblRangeHyphen_7")->caption(), QString("all"));
        QCOMPARE(label("lblRangeHyphen_7")->backColor(), QColor(192, 255, 255));
        QCOMPARE(label("lblRangeHyphen_8")->caption(), QString("all"));
        QCOMPARE(label("lblRangeHyphen_8")->backColor(), QColor(192, 255, 192));
        QCOMPARE(label("lblFromToX2_4")->caption(), QString(" 100 ----  200"));
        QVERIFY(label("lblX2Hyphen_2")->isVisible());
        QVERIFY(label("lblX1Hyphen_5")->isVisible());
        // Tab follows the table as it reads: Transaction, Department, PLU, Clerk, Hourly, Daily Net.
        const QStringList order = {"cmdX1_0", "cmdX2_0", "cmdX1_3", "cmdX2_3", "cmdX1_4",
                                   "cmdX2_4", "cmdX1_1", "cmdX2_1", "cmdX1_2", "cmdX2_5"};
        for (int i = 0; i < order.size(); ++i)
            QCOMPARE(button(qPrintable(order[i]))->property("TabIndex").toInt(), i + 1);
        if (const char* out = std::getenv("KV_TEST_TMP"))
            w->grab().save(QString::fromLatin1(out) + "/resultlist-after-upload.png");

        // The grid of the set just stored: Transaction X1 as uploaded.
        button("cmdX1_0")->click();
        sales::ViewSalesWindow* grid = sales::viewSales();
        QTRY_VERIFY_WITH_TIMEOUT(grid->isVisible() && grid->widget()->isEnabled(), 5000);
        auto* g = grid->widget()->findChild<ui::FlexGrid*>(QStringLiteral("flexSales"));
        QCOMPARE(g->rows(), 5);
        QCOMPARE(g->textMatrix(1, 0), QString("Gross sales"));
        QCOMPARE(g->textMatrix(1, 1), QString("GROSS SALES"));
        QCOMPARE(g->textMatrix(1, 3), QString("123.45"));
        QCOMPARE(g->textMatrix(4, 0), QString("Training gross sales"));
        grid->widget()->findChild<QPushButton*>(QStringLiteral("CmdBack"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(AppFixture::shown(list), 5000);

        // Back: the sales window again, the list unloaded.
        button("CmdBack")->click();
        QVERIFY(!list->isLoaded());
        QTRY_VERIFY_WITH_TIMEOUT(AppFixture::shown(kavora::forms().SalesForm), 5000);
    }
};

QTEST_MAIN(SalesAfterUploadTest)
#include "afterupload_test.moc"
