// Spin boxes on the real program: a record key steps through the records of a
// PLU file, a PLU reference through its codes; the buttons are idle while the
// box is typed into.
#include <QApplication>
#include <QTest>

#include "card_fixture.h"
#include "cards/card_window.h"
#include "kavora/cardlist.h"
#include "kavora/carddata.h"
#include "msgbox/msgbox.h"
#include "plat/ini.h"

namespace {

using namespace cardtest;

ui::VbTextBox* box(cards::CardWindow* w, const QString& tag) { return tagged<ui::VbTextBox>(w, tag); }

void plus(AppFixture& f, std::initializer_list<const char*> codes)
{
    const std::string rec = AppFixture::readSource("tests/fixtures/records/pludata.lnk");
    std::string b;
    for (const char* c : codes)
        b += c + rec.substr(4);
    f.write("DATA/pludata.lnk", b);
}

}  // namespace

class SpinTest : public QObject {
    Q_OBJECT
private slots:
    void recordKeyOfAPluFile()
    {
        AppFixture f;
        QVERIFY(!f.start());
        plus(f, {"0001", "0005", "0009"});
        f.write("DispPgm1.ini", AppFixture::readSource("data/DispPgm1.ini") +
                                    "\r\n[PLU Spin]\r\nnum=3\r\nkey1=PLU Spin,0,0,Title,1,1,0,0,20\r\n"
                                    "key2=PLU Code,1,1,SpinBox,2,2,0,0,6\r\nkey3=Text,0,1,Text,2,3,0,0,14\r\n");
        plat::ini::clearCache();
        open("PLU Spin");
        auto* w = shown();
        QVERIFY(w);
        QCOMPARE(kavora::cardData().DataKind, 4);
        auto* key = box(w, "PLU Code");
        QVERIFY(key);
        QCOMPARE(key->text(), QString("1"));
        const int i = ui::controlOf(key).index;
        ui::resetBeepCount();
        w->editor().SpinTextEditing = false;
        w->entries().spinClick(i, -1);
        QCOMPARE(ui::beepCount(), 1);
        QCOMPARE(kavora::cardData().PluCurrentRecord, 1);
        w->entries().spinClick(i, +1);
        settle();
        QCOMPARE(ui::beepCount(), 1);
        QCOMPARE(key->text(), QString("5"));
        QCOMPARE(kavora::pluCode(kavora::cardData(), kavora::cardData().PluCurrentRecord), std::string("0005"));
        // The focus is in the text item, all of it selected.
        auto* text = box(w, "Text");
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(text));
        QCOMPARE(text->selectedText(), text->text());

        // While the box is typed into the buttons do nothing; after Enter they step.
        key->activateWindow();
        key->setFocus();
        settle();
        QTest::keyClick(key, Qt::Key_9);
        QVERIFY(w->editor().SpinTextEditing);
        w->entries().spinClick(i, +1);
        QCOMPARE(kavora::pluCode(kavora::cardData(), kavora::cardData().PluCurrentRecord), std::string("0005"));
        w->editor().SpinTextEditing = false;  // as the window's Enter handling leaves it
        key->setText("5");
        w->entries().spinClick(i, +1);
        settle();
        QCOMPARE(kavora::pluCode(kavora::cardData(), kavora::cardData().PluCurrentRecord), std::string("0009"));
        w->entries().spinClick(i, +1);
        QCOMPARE(ui::beepCount(), 2);
    }
};

QTEST_MAIN(SpinTest)
#include "spin_test.moc"
