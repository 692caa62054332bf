// The keys every desktop program has, in a running kavora: F1 in every
// window, Tab to the opening window's "?", Esc on the cards and the tax
// card, Enter on the Function List, a focus frame one sees, the help
// window when the desktop has no browser, and the card titles as written.
#include <QAbstractItemView>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMimeDatabase>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <functional>
#include <optional>
#include <set>

#include "card_fixture.h"
#include "layout_check.h"
#include "docopen/helpwindow.h"
#include "docopen/qt_docopen.h"
#include "flexgrid/flexgrid.h"
#include "form/focusstyle.h"
#include "kavora/mssage.h"
#include "vblabel/vblabel.h"
#include "vbtextbox/vbtextbox.h"

using namespace cardtest;

namespace {

const std::string kIndex = "C:\\KAVTEST\\index.htm";

// The desktop's file URL handler, in the test's place.
class UrlSink : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

QWidget* focusOf(QWidget* window)
{
    QApplication::setActiveWindow(window);
    QWidget* f = window->focusWidget();
    return f ? f : window;
}

void activate(QWidget* w)
{
    w->activateWindow();
    QApplication::setActiveWindow(w);
    settle();
}

// The shipped installation with Time presets, departments, PLUs, function
// keys and tax tables received.
struct Session {
    Session()
    {
        ui::twips::setTwipsPerPixelOverride(15);
        ui::twips::setScreenSizeOverride(1024, 768);
        kvtest::useDollarCurrency();
        ok = !f.start();
        f.copyRecords("mtimtbl.lnk", "DATA/mtimtbl.lnk");
        f.copyRecords("pludata.lnk", "DATA/pludata.lnk");
        f.copyRecords("deptdata.lnk", "DATA/deptdata.lnk");
        f.copyRecords("mtaxtbl.lnk", "DATA/mtaxtbl.lnk");
        f.copyRecords("Mfnctbl.lnk", "DATA/Mfnctbl.lnk");
        f.copyRecords("FuncText.lnk", "DATA/FuncText.lnk");
    }
    void toHome()
    {
        for (auto& item : kavora::transferLists().ModelFileList)
            for (const char* n : {"Time_Preset", "PLU", "TAX"})
                if (item.Name == n)
                    item.Selected = 1;
        kavora::MarkTransferCards();
        kavora::globals().DataOrigin = 3;
        QTest::mouseClick(kavora::forms().OpenForm->widget()->findChild<QPushButton*>("comCancel"), Qt::LeftButton);
    }
    QWidget* openForm() { return kavora::forms().OpenForm->widget(); }
    AppFixture f;
    bool ok = false;
};

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT
private slots:
    // F1 aimed at the focused control of each window opens the help page
    // once; no box comes, and the menus show no key for it.
    void f1OpensTheHelpPageInEveryWindow()
    {
        Session s;
        QVERIFY(s.ok);
        auto& docs = *s.f.docs;
        const std::size_t boxes = s.f.boxes->boxes().size();
        auto f1In = [&](const char* what, QWidget* window) {
            docs.clear();
            activate(window);
            QTest::keyClick(focusOf(window), Qt::Key_F1);
            QVERIFY2(docs.paths() == std::vector<std::string>{kIndex}, what);
            QVERIFY2(s.f.boxes->boxes().size() == boxes, what);
        };
        f1In("opening window", s.openForm());

        // Communication settings, a modal dialog of the opening window.
        bool dialogSeen = false;
        ui::setModalActivationHook([&](ui::FormHost& form) {
            if (&form != kavora::forms().CreateCMDForm)
                return;
            dialogSeen = true;
            f1In("Communication settings", form.widget());
            form.widget()->close();
        });
        QTest::mouseClick(s.openForm()->findChild<QLabel*>("SettingCOM"), Qt::LeftButton);
        ui::setModalActivationHook(nullptr);
        QVERIFY(dialogSeen);

        s.toHome();
        QVERIFY(AppFixture::shown(kavora::forms().StartForm));
        QWidget* home = kavora::forms().StartForm->widget();
        home->findChild<QWidget*>("Combo2")->setFocus();
        f1In("home card", home);
        for (QAction* a : home->findChildren<QAction*>())
            QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->objectName()));

        for (const char* card : {"Time_Preset", "Department List"}) {
            auto* w = open(card);
            QVERIFY2(w, card);
            f1In(card, w->widget());
            for (QAction* a : w->widget()->findChildren<QAction*>())
                QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->objectName()));
        }
        kavora::SetCurrentCard("TAX Table");
        kavora::ShowCard(kavora::globals().CurrentCardName);
        settle();
        QVERIFY(AppFixture::shown(kavora::forms().TaxForm));
        f1In("tax card", kavora::forms().TaxForm->widget());
        QVERIFY(s.f.boxes->errors().empty());
    }

    // F1 beside an entry not yet checked: the text stays, no check, no
    // save question, the focus where it was.
    void f1KeepsATypedPrice()
    {
        Session s;
        QVERIFY(s.ok);
        auto* w = open("PLU Item");
        QVERIFY(w);
        auto* price = tagged<ui::VbTextBox>(w, "Price");
        QVERIFY(price);
        activate(w->widget());
        enter(price);
        price->selectAll();
        QTest::keyClicks(price, "12x34");
        const QString typed = price->text();
        s.f.docs->clear();
        QTest::keyClick(price, Qt::Key_F1);
        settle();
        QCOMPARE(s.f.docs->paths(), std::vector<std::string>{kIndex});
        QVERIFY(s.f.boxes->boxes().empty());
        QCOMPARE(price->text(), typed);
        QVERIFY(price->hasFocus());
        QVERIFY(AppFixture::shown(w));
    }

    // The opening window's "?" by Tab after Cancel, with its frame; Enter
    // and Space open the page; All memory is shown disabled and Tab passes it.
    void openingWindowHelpByTab()
    {
        Session s;
        QVERIFY(s.ok);
        QWidget* w = s.openForm();
        activate(w);
        auto* ram = w->findChild<QPushButton*>("All_RAM_BoR");
        auto* cancel = w->findChild<QPushButton*>("comCancel");
        auto* help = w->findChild<QLabel*>("Image3");
        QVERIFY(ram && cancel && help);
        QVERIFY(!ram->isEnabled());
        QCOMPARE(ram->text(), QString("All memory"));
        // From the last task Tab goes to OK, then Cancel, then "?".
        w->findChild<QWidget*>("SettingCOM")->setFocus();
        QStringList visited;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, (QStringList{"comOK", "comCancel", "Image3"}));
        QVERIFY(help->hasFocus());
        QCOMPARE(help->lineWidth(), 3);
        if (const char* dir = std::getenv("KV_SCREENSHOTS"))
            w->grab().save(QString::fromLatin1(dir) + "/opening-window-help-focused.png");
        for (Qt::Key k : {Qt::Key_Return, Qt::Key_Space}) {
            s.f.docs->clear();
            QTest::keyClick(help, k);
            QCOMPARE(s.f.docs->paths(), std::vector<std::string>{kIndex});
        }
        QTest::keyClick(help, Qt::Key_Tab);
        QVERIFY(!help->hasFocus());
        QCOMPARE(help->lineWidth(), 1);
        QVERIFY(s.f.boxes->boxes().empty());
    }

    // Esc on a card: a text box swaps first; with nothing to swap the card
    // closes as by its close box, with the questions the close box asks.
    void escapeOnCards()
    {
        Session s;
        QVERIFY(s.ok);
        s.toHome();
        auto& boxes = *s.f.boxes;
        boxes.answerRestWith(ui::vbNo);
        auto* w = open("PLU Item");
        QVERIFY(w);
        activate(w->widget());
        auto* text = tagged<ui::VbTextBox>(w, "Text");
        auto* price = tagged<ui::VbTextBox>(w, "Price");
        auto* mode = tagged<ui::VbCombo>(w, "Price Mode");
        QVERIFY(text && price && mode);

        // Text typed, Esc: the text on entry back, no question; Esc again: the typed text.
        enter(text);
        const QString onEntry = text->text();
        text->selectAll();
        QTest::keyClicks(text, "TEA");
        QTest::keyClick(text, Qt::Key_Escape);
        QCOMPARE(text->text(), onEntry);
        QVERIFY(boxes.boxes().empty());
        QTest::keyClick(text, Qt::Key_Escape);
        QCOMPARE(text->text(), QString("TEA"));
        QTest::keyClick(text, Qt::Key_Escape);
        QCOMPARE(text->text(), onEntry);
        QVERIFY(boxes.boxes().empty());

        // An open drop-down list: only the list closes.
        enter(mode);
        QTest::keyClick(mode, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(mode->view()->isVisible());
        QTest::keyClick(mode->view(), Qt::Key_Escape);
        QTRY_VERIFY(!mode->view()->isVisible());
        settle();
        QVERIFY(boxes.boxes().empty());
        QVERIFY(AppFixture::shown(w));

        // A price typed and left by Tab, not applied: the card's save
        // question; Cancel keeps the edit and the card.
        enter(price);
        price->selectAll();
        QTest::keyClicks(price, "777");
        QTest::keyClick(price, Qt::Key_Tab);
        settle();
        const QString kept = price->text();
        boxes.answer(ui::vbCancel);
        QTest::keyClick(focusOf(w->widget()), Qt::Key_Escape);
        settle();
        QCOMPARE(boxes.boxes().size(), std::size_t(1));
        QCOMPARE(boxes.boxes()[0].text, kavora::GetMessageText(0, 8));
        QVERIFY(AppFixture::shown(w));
        QCOMPARE(price->text(), kept);

        // An unchanged card: "Do you want to quit?"; No stays.
        auto* t = open("Time_Preset");
        QVERIFY(t);
        activate(t->widget());
        boxes.clear();
        boxes.answer(ui::vbNo);
        QTest::keyClick(focusOf(t->widget()), Qt::Key_Escape);
        settle();
        QCOMPARE(boxes.boxes().size(), std::size_t(1));
        QCOMPARE(boxes.boxes()[0].text, kavora::GetMessageText(0, 7));
        QVERIFY(AppFixture::shown(t));
        QVERIFY(!s.f.endCode);
    }

    // The tax card's cell editor keeps Esc (it moves back); Esc elsewhere
    // asks to quit.
    void escapeOnTheTaxCard()
    {
        Session s;
        QVERIFY(s.ok);
        kavora::SetCurrentCard("TAX Table");
        kavora::ShowCard(kavora::globals().CurrentCardName);
        settle();
        ui::FormHost* tax = kavora::forms().TaxForm;
        QVERIFY(AppFixture::shown(tax));
        QWidget* tw = tax->widget();
        activate(tw);
        auto* tableNo = tw->findChild<ui::VbCombo*>("TableNo");
        auto* grid = tw->findChild<ui::FlexGrid*>("TaxGrid1");
        auto* editor = tw->findChild<ui::VbTextBox*>("TaximNumber1");
        tableNo->setFocus();
        QTest::keyClick(tableNo, Qt::Key_Down);  // table 2, a tax table
        settle();
        grid->setRow(3);
        grid->setCol(1);
        emit grid->click();
        QTRY_VERIFY(editor->hasFocus());
        QTest::keyClick(editor, Qt::Key_Escape);
        settle();
        QVERIFY(s.f.boxes->boxes().empty());
        QVERIFY(AppFixture::shown(tax));

        s.f.boxes->answer(ui::vbNo);
        tableNo->setFocus();
        QTest::keyClick(tableNo, Qt::Key_Escape);
        settle();
        QCOMPARE(s.f.boxes->boxes().size(), std::size_t(1));
        QCOMPARE(s.f.boxes->boxes()[0].text, kavora::GetMessageText(0, 7));
        QVERIFY(AppFixture::shown(tax));
    }

    // The Function List's grid has the focus with its first row selected;
    // Enter opens that row's card.
    void functionListEnterOpensTheFirstRow()
    {
        Session s;
        QVERIFY(s.ok);
        s.toHome();
        auto* w = open("Function List");
        QVERIFY(w);
        activate(w->widget());
        auto* grid = qobject_cast<ui::FlexGrid*>(QApplication::focusWidget());
        QVERIFY(grid);
        QCOMPARE(grid->row(), 1);
        const QString code = grid->textMatrix(1, 0);
        QTest::keyClick(grid, Qt::Key_Return);
        settle();
        auto* card = shown();
        QVERIFY(card);
        const QString name = card->widget()->property("Tag").toString();
        QVERIFY2(name.startsWith("Function ") && name != "Function List", qPrintable(name));
        QCOMPARE(kavora::cardData().FunctionTextRow, 1);
        if (const char* dir = std::getenv("KV_SCREENSHOTS"))
            card->widget()->grab().save(QString::fromLatin1(dir) + "/function-key-card.png");
        Q_UNUSED(code);
    }

    // The home card's list shows a focus frame under the programs' style.
    void homeListFocusFrame()
    {
        ui::form::installFocusStyle();
        Session s;
        QVERIFY(s.ok);
        s.toHome();
        QWidget* home = kavora::forms().StartForm->widget();
        activate(home);
        auto* combo = home->findChild<ui::VbCombo*>("Combo2");
        auto* exit = home->findChild<QPushButton*>("Command1");
        exit->setFocus();
        settle();
        const QImage rest = combo->grab().toImage();
        combo->setFocus();
        settle();
        QVERIFY(combo->hasFocus());
        const QImage focused = combo->grab().toImage();
        QCOMPARE(rest.size(), focused.size());
        // The frame lies along the edge, inside the control.
        int differ = 0;
        for (int x = 0; x < rest.width(); ++x)
            for (int y : {3, rest.height() - 4})
                differ += rest.pixel(x, y) != focused.pixel(x, y);
        QVERIFY2(differ > rest.width() / 4, qPrintable(QString::number(differ)));
    }

    // No browser on the desktop: Help > Contents opens the page in the
    // program's own help window; with a viewer the desktop is asked.
    void helpWindowWithoutABrowser()
    {
        Session s;
        QVERIFY(s.ok);
        fs::copy_file(std::string(std::getenv("KV_SOURCE_DIR")) + "/data/index.htm", s.f.path("index.htm"));
        std::ofstream(s.f.path("other.htm"))
            << "<html><head><title>Other</title></head><body>Second page</body></html>";
        {
            std::string page = s.f.read("index.htm");
            page.insert(page.find("</body>"), "<p><a href=\"other.htm\">more</a></p>");
            s.f.write("index.htm", page);
        }
        const char* vars[] = {"PATH",   "XDG_DATA_DIRS", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                              "BROWSER"};
        std::vector<std::optional<QByteArray>> saved;
        for (const char* v : vars)
            saved.push_back(qEnvironmentVariableIsSet(v) ? std::optional(qgetenv(v)) : std::nullopt);
        // The media types load from the system's folders before the test's own desktop replaces them.
        QCOMPARE(QMimeDatabase().mimeTypeForFile(QString::fromStdString(s.f.path("index.htm"))).name(),
                 QString("text/html"));
        const QString desk = QString::fromStdString(s.f.env->path()) + "/desktop";
        QDir().mkpath(desk + "/bin");
        QDir().mkpath(desk + "/data/applications");
        qputenv("PATH", (desk + "/bin").toLocal8Bit());
        qputenv("XDG_DATA_DIRS", (desk + "/data").toLocal8Bit());
        qputenv("XDG_DATA_HOME", (desk + "/data").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (desk + "/config").toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", (desk + "/config").toLocal8Bit());
        qunsetenv("BROWSER");
        ui::QtDocumentOpener qt;
        s.f.docs.reset();
        ui::setDocumentOpener(&qt);

        s.toHome();
        QWidget* home = kavora::forms().StartForm->widget();
        QAction* contents = home->findChild<QAction*>("menuHelpContents");
        QVERIFY(contents);
        contents->trigger();
        QWidget* help = ui::helpWindow();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->windowTitle(), QString("Kavora Help"));
        QTextBrowser* browser = ui::helpBrowser();
        QVERIFY(browser->toPlainText().contains("The home card lists the programming cards"));
        // A link to the page beside it stays in the window.
        browser->setFocus();
        QTest::keyClick(browser, Qt::Key_Tab);  // the first link
        QVERIFY(browser->textCursor().hasSelection());
        QTest::keyClick(browser, Qt::Key_Return);
        QTRY_COMPARE(help->windowTitle(), QString("Other"));
        QVERIFY(browser->toPlainText().contains("Second page"));
        if (const char* dir = std::getenv("KV_SCREENSHOTS")) {
            browser->backward();
            browser->verticalScrollBar()->setValue(0);
            help->grab().save(QString::fromLatin1(dir) + "/help-window.png");
        }
        // F1 again: the same window, raised, with the page.
        activate(home);
        QTest::keyClick(focusOf(home), Qt::Key_F1);
        QCOMPARE(ui::helpWindow(), help);
        QCOMPARE(help->windowTitle(), QString("Kavora Help"));
        QTest::keyClick(browser, Qt::Key_Escape);
        QVERIFY(!help->isVisible());
        QVERIFY(s.f.boxes->boxes().empty());

        // A program for web pages: the desktop gets the page, no help window.
        for (const char* program : {"xdg-open", "view"}) {
            QFile exe(desk + "/bin/" + program);
            QVERIFY(exe.open(QIODevice::WriteOnly));
            exe.write("#!/bin/sh\n");
            exe.close();
            exe.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        std::ofstream((desk + "/data/applications/view.desktop").toStdString())
            << "[Desktop Entry]\nType=Application\nName=View\nExec=view %U\nMimeType=text/html;\n";
        QVERIFY(ui::QtDocumentOpener::viewerExists(QString::fromStdString(s.f.path("index.htm"))));
        UrlSink sink;
        QDesktopServices::setUrlHandler("file", &sink, "open");
        contents->trigger();
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(sink.urls.size(), 1);
        QVERIFY(!help->isVisible());
        QVERIFY(s.f.boxes->boxes().empty());

        ui::setDocumentOpener(nullptr);
        for (std::size_t i = 0; i < saved.size(); ++i)
            if (saved[i])
                qputenv(vars[i], *saved[i]);
            else
                qunsetenv(vars[i]);
        delete ui::helpWindow();
    }

    // One card opened again and again, in both window instances, and two
    // cards of one size stand at the same place.
    void oneFramePositionPerCard()
    {
        Session s;
        QVERIFY(s.ok);
        std::set<cards::CardWindow*> instances;
        std::set<std::pair<int, int>> places;
        for (int i = 0; i < 5; ++i) {
            auto* w = open("Time_Preset");
            QVERIFY(w);
            instances.insert(w);
            places.insert({w->widget()->frameGeometry().x(), w->widget()->frameGeometry().y()});
        }
        QCOMPARE(instances.size(), std::size_t(2));
        QCOMPARE(places.size(), std::size_t(1));
        auto* a = open("Department Item");
        const QRect ra = a->widget()->frameGeometry();
        auto* b = open("Function_Text");
        const QRect rb = b->widget()->frameGeometry();
        QVERIFY(a != b);
        if (ra.size() == rb.size())
            QCOMPARE(ra.topLeft(), rb.topLeft());
    }

    // Every card of the shipped set shows a title as a person writes it.
    void cardTitlesAreWritten()
    {
        Session s;
        QVERIFY(s.ok);
        QStringList cards;
        const std::string pgm = s.f.read("DispPgm1.ini");
        for (std::size_t at = pgm.find("\n["); at != std::string::npos; at = pgm.find("\n[", at + 1)) {
            const std::string name = pgm.substr(at + 2, pgm.find(']', at) - at - 2);
            if (name != "TAX Table")
                cards << QString::fromStdString(name);
        }
        QVERIFY(cards.size() >= 18);
        const QRegularExpression glued("[A-Za-z][0-9]|[0-9][A-Za-z]|_");
        for (const QString& card : cards) {
            auto* w = open(card.toStdString());
            QVERIFY2(w, qPrintable(card));
            QString title;
            for (const auto& item : kavora::cardData().DisplayItems)
                if (item.Kind == "Title")
                    title = QString::fromStdString(item.FieldName);
            bool shownOnCard = false;
            for (auto* l : w->widget()->findChildren<ui::VbLabel*>())
                shownOnCard = shownOnCard || (l->isVisible() && l->caption() == title);
            QVERIFY2(shownOnCard, qPrintable(card + ": " + title));
            const QStringList faults = layoutcheck::faults(w->widget());
            QVERIFY2(faults.isEmpty(), qPrintable(card + ": " + faults.join("; ")));
            QVERIFY2(!title.isEmpty(), qPrintable(card));
            QVERIFY2(!glued.match(title).hasMatch(), qPrintable(card + ": " + title));
        }
    }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
