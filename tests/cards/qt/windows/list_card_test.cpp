// List cards on the real program: rows that open item cards, the code page
// and its buttons, the code box, the list grid's refill look, the record
// clipboard through the Edit menu, and the Edit menu's item states.
#include <QAbstractItemModel>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <map>

#include "card_fixture.h"
#include "cards/clipboard.h"
#include "clipboard/clipboard.h"
#include "cards/card_window.h"
#include "kavora/cardlist.h"
#include "kavora/carddata.h"
#include "kavora/mssage.h"
#include "msgbox/msgbox.h"
#include "plat/fs.h"
#include "plat/ini.h"
#include "twips/twips.h"

namespace {

// Left-pads a number with zeros to four characters, so 7 gives "0007". n must lie in 0 to 9999,
// because the pad width is an unsigned subtraction and a longer number would wrap it. Callers that
// need a two-digit code take substr(2) of the result, so 26 gives "0026" and then "26".
std::string code4(int n)
{
    std::string s = std::to_string(n);
    return std::string(4 - s.size(), '0') + s;
}

// A list card case: the fixed metrics, no beeps counted yet, an empty record clipboard.
class Window : public cardtest::FixedMetrics {
public:
    // Beep counts checked in the tests are running totals from this reset on, so the Window has to
    // be built before the first key that may beep.
    explicit Window(AppFixture& f) : f_(f) { ui::resetBeepCount(); }
    // PLUs of the shipped record layout with the given codes.
    void plus(const std::vector<int>& codes)
    {
        // The whole fixture file serves as one record. Its first four characters are the code and
        // are replaced for each PLU, while the rest, with whatever line end the file has, is
        // repeated unchanged.
        const std::string rec = AppFixture::readSource("tests/fixtures/records/pludata.lnk");
        // Record n of the written file therefore starts at byte (n - 1) * L, which the tests use
        // to find and compare single records.
        L = rec.size();
        std::string b;
        for (int c : codes)
            b += code4(c) + rec.substr(4);
        f_.write("DATA/pludata.lnk", b);
    }
    // PLUs 0001 up to `count`.
    void plusUpTo(int count)
    {
        std::vector<int> codes;
        for (int i = 1; i <= count; ++i)
            codes.push_back(i);
        plus(codes);
    }
    // Writes departments 01 up to `n` from the shipped record. The code here is two digits wide,
    // so only the first two characters are replaced, and n must stay below 100 to keep the records
    // equally long.
    void depts(int n)
    {
        const std::string rec = AppFixture::readSource("tests/fixtures/records/deptdata.lnk");
        std::string b;
        for (int i = 1; i <= n; ++i)
            b += (i < 10 ? "0" : "") + std::to_string(i) + rec.substr(2);
        f_.write("DATA/deptdata.lnk", b);
    }
    void open(const std::string& card, int record = 1) { cardtest::open(card, record); }
    static cards::CardWindow* shown() { return cardtest::shown(); }
    // The list grid is one element of the control array "Grid1", and its index is the editor's
    // CodePageRow. The result is null if there is no such widget or it is not a FlexGrid, so tests
    // check it before use.
    static ui::FlexGrid* grid(cards::CardWindow* w)
    {
        return qobject_cast<ui::FlexGrid*>(w->widgetNamed("Grid1", w->editor().CodePageRow));
    }
    static QString label(cards::CardWindow* w)
    {
        auto* l = qobject_cast<ui::VbLabel*>(w->widgetNamed("Label1", kavora::cardData().GridCellInfo[0].GridNo));
        return l ? l->caption() : QString("<none>");
    }
    // Finds a paging button: index 0 goes to the next page and index 1 to the previous one. `code`
    // picks the buttons of the code page used by the PLU list, and false picks those of the record
    // page.
    static QPushButton* page(cards::CardWindow* w, int i, bool code = true)
    {
        return qobject_cast<QPushButton*>(w->widgetNamed(code ? "PLUPageButtom" : "RecPageButtom", i));
    }
    // Finds the input box for jumping to a row. As with page(), `code` chooses between the code
    // page's box and the record page's box, which are separate widgets.
    static ui::VbTextBox* codeBox(cards::CardWindow* w, bool code = true)
    {
        return qobject_cast<ui::VbTextBox*>(w->widgetNamed(code ? "CodeInputText" : "RecCodeInputText"));
    }
    // Collects the first column from row 1 down, leaving out row 0, which is the header.
    static QStringList column0(ui::FlexGrid* g)
    {
        QStringList out;
        for (int r = 1; r < g->rows(); ++r)
            out << g->textMatrix(r, 0);
        return out;
    }
    static void settle() { cardtest::settle(); }
    // Types into the focused code box as the user does.
    static void type(ui::VbTextBox* box, const char* keys)
    {
        box->setFocus();
        settle();
        // Everything is selected so the new keys replace the old text. Without this the digits
        // would join those of an earlier entry and could hit the box's four-digit limit.
        box->selectAll();
        QTest::keyClicks(box, keys);
        // Return is what submits the typed code; the keys alone do not move the list.
        QTest::keyClick(box, Qt::Key_Return);
        settle();
    }
    // Length in bytes of one PLU record, zero until plus() has run.
    std::size_t L = 0;

private:
    // Held by reference, so the fixture must outlive the Window. Tests declare the fixture first
    // for that reason.
    AppFixture& f_;
};

// The whole numbers from `from` to `to`, both included, as the texts a list's first column shows.
QStringList numbers(int from, int to)
{
    QStringList l;
    for (int i = from; i <= to; ++i)
        l << QString::number(i);
    return l;
}

// A text of 12 register codes as the data files hold it.
std::string hexText(const std::string& t)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out = "\"";
    for (std::size_t i = 0; i < 12; ++i) {
        // The cast to unsigned keeps characters above 0x7F positive, so the shift below yields an
        // index from 0 to 15.
        const unsigned char ch = i < t.size() ? static_cast<unsigned char>(t[i]) : ' ';
        out += digits[ch >> 4];
        out += digits[ch & 15];
    }
    return out + "\"";
}

// The texts of a window's visible text boxes.
QStringList texts(QWidget* w)
{
    QStringList out;
    for (auto* t : w->findChildren<ui::VbTextBox*>())
        if (t->isVisible())
            out << t->text().trimmed();
    return out;
}

// A mouse click on a grid row, as the user picks it.
void clickRow(ui::FlexGrid* g, int row)
{
    const QPoint at = g->visualRect(g->model()->index(row, 1)).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    cardtest::settle();
}

}  // namespace

// Each slot builds its own fixture and Window, starts the program, writes the data files and only
// then opens a card, since the card has to find its data in place. State kept in kavora's globals,
// such as the PLU page number, is set by a test that depends on it.
class ListCardTest : public QObject {
    Q_OBJECT
private slots:
    // Pages through 250 PLUs, which make pages of 100, 100 and 50, and checks caption, rows and
    // button states at each end. Then it opens an item from the last page and applies it to see
    // that the list returns to that page.
    void codePageAndItsButtons()
    {
        AppFixture f;
        Window win(f);
        QVERIFY(!f.start());
        win.plusUpTo(250);
        win.open("PLU List");
        auto* w = Window::shown();
        QVERIFY(w);
        auto* g = Window::grid(w);
        QVERIFY(g);
        // A full page holds 100 records plus the header row.
        QCOMPARE(g->rows(), 101);
        QCOMPARE(Window::column0(g), numbers(1, 100));
        QCOMPARE(Window::label(w), QString("  PLU No. 0001 - 0100"));
        QVERIFY(!Window::page(w, 1)->isEnabled());
        QVERIFY(Window::page(w, 0)->isEnabled());
        // Keeps a picture of the card in the fixture's folder; setting KV_CARD_PNG to a path saves
        // a second copy there.
        w->widget()->grab().save(QString::fromStdString(f.path("plu_list.png")));
        if (const char* out = std::getenv("KV_CARD_PNG"))
            w->widget()->grab().save(QString::fromLatin1(out));

        QTest::mouseClick(Window::page(w, 0), Qt::LeftButton);
        Window::settle();
        QCOMPARE(Window::label(w), QString("  PLU No. 0101 - 0200"));
        QCOMPARE(g->row(), 1);
        QCOMPARE(g->topRow(), 1);
        QCOMPARE(g->textMatrix(1, 0), QString("101"));
        // The header row stays on screen above the rows of the new page.
        QCOMPARE(g->indexAt(QPoint(2, 2)), g->model()->index(0, 0));
        // Row heights are in twips, 15 to a pixel at 96 dpi. The first data row has to begin just
        // where the header row ends.
        QCOMPARE(g->visualRect(g->model()->index(1, 1)).top(), g->rowHeight(0) / 15);
        QTest::mouseClick(Window::page(w, 0), Qt::LeftButton);
        Window::settle();
        QCOMPARE(Window::label(w), QString("  PLU No. 0201 - 0250"));
        // The last page holds PLUs 201 to 250, so 50 rows and the header.
        QCOMPARE(g->rows(), 51);
        QVERIFY(!Window::page(w, 0)->isEnabled());
        QVERIFY(Window::page(w, 1)->isEnabled());
        QVERIFY(g->isVisible());

        // An item opened from this page and applied: the list comes back on it.
        g->setFocus();
        // Row 3 of the third page is record 2 * 100 + 3, so the item card must open on PLU 0203
        // and not on 0003.
        g->setRow(3);
        w->listPage().gridDblClick(w->editor().CodePageRow);
        Window::settle();
        auto* item = Window::shown();
        QVERIFY(item && item != w);
        QCOMPARE(kavora::globals().CurrentCardName, std::string("PLU Item"));
        QCOMPARE(kavora::pluCode(kavora::cardData(), kavora::cardData().PluCurrentRecord), std::string("0203"));
        item->applyClick();
        Window::settle();
        // Apply goes home; the list card opened again keeps its page.
        win.open("PLU List");
        w = Window::shown();
        QCOMPARE(Window::label(w), QString("  PLU No. 0201 - 0250"));
    }

    // Checks the two counts around a page boundary: 100 PLUs fill one page exactly and offer no
    // next page, while 101 put a single PLU on a second page. The last part checks the caption
    // when the text file has no word for the range.
    void pageEdgesAndRangeWord()
    {
        struct Case {
            int count;
            bool next;
            int lastPageRows;
        } cases[] = {{100, false, 101}, {101, true, 2}};
        // For 100 records lastPageRows is 100 + 1 header row on the only page; for 101 it is 1 + 1
        // on the second.
        for (const auto& k : cases) {
            AppFixture f;
            Window win(f);
            QVERIFY(!f.start());
            win.plusUpTo(k.count);
            // The list remembers its page between openings, so the number is reset to make the
            // card start on the first page.
            kavora::cardData().PluPageNo = 0;
            win.open("PLU List");
            auto* w = Window::shown();
            QCOMPARE(Window::page(w, 0)->isEnabled(), k.next);
            if (k.next) {
                QTest::mouseClick(Window::page(w, 0), Qt::LeftButton);
                Window::settle();
                QVERIFY(Window::page(w, 1)->isEnabled());
                QVERIFY(!Window::page(w, 0)->isEnabled());
            }
            QCOMPARE(Window::grid(w)->rows(), k.lastPageRows);
        }
        // Without the range word the fixed text.
        AppFixture f;
        Window win(f);
        QVERIFY(!f.start());
        // Replaces the text file with one that lacks the range word. The ini cache is then
        // cleared, because texts read earlier would otherwise still be used.
        f.write("PGM_Text1.ini", "[Other]\r\nKey1=x\r\n");
        plat::ini::clearCache();
        win.plus({1, 2, 3});
        kavora::cardData().PluPageNo = 0;
        win.open("PLU List");
        QCOMPARE(Window::label(Window::shown()), QString("  Code Range : 0001 - 0003"));
    }

    // Covers the code box on the code page: a jump within the page, a jump to another page, the
    // limits on what may be typed, and the entries that are refused with a beep.
    void codeBox()
    {
        AppFixture f;
        Window win(f);
        QVERIFY(!f.start());
        win.plusUpTo(250);
        kavora::cardData().PluPageNo = 0;
        win.open("PLU List");
        auto* w = Window::shown();
        auto* g = Window::grid(w);
        auto* box = Window::codeBox(w);
        QVERIFY(box->isVisible());
        // PLU 7 is on the page already shown, so only the row changes. The row found also becomes
        // the top row and is remembered in GridTopRow.
        Window::type(box, "7");
        QCOMPARE(g->topRow(), 7);
        QCOMPARE(g->row(), 7);
        QCOMPARE(kavora::appState().GridTopRow, 7);
        QCOMPARE(ui::beepCount(), 0);

        // PLU 150 is on the second page, where it is row 150 - 100 = 50.
        Window::type(box, "150");
        QCOMPARE(Window::label(w), QString("  PLU No. 0101 - 0200"));
        QCOMPARE(g->row(), 50);
        QCOMPARE(g->topRow(), 50);
        // Even with row 50 scrolled to the top, the header stays in place and row 50 sits directly
        // below it.
        QCOMPARE(g->indexAt(QPoint(2, 2)), g->model()->index(0, 0));
        QCOMPARE(g->visualRect(g->model()->index(50, 1)).top(), g->rowHeight(0) / 15);
        QVERIFY(Window::page(w, 0)->isEnabled());
        QVERIFY(Window::page(w, 1)->isEnabled());

        // A fifth digit with nothing selected is refused; all selected replaces.
        box->setFocus();
        Window::settle();
        box->setTextCp1252("1234");
        // The caret goes to the end with nothing selected, so a further digit would make the text
        // five characters long.
        box->setSelStart(4);
        QTest::keyClick(box, Qt::Key_5);
        QCOMPARE(box->text(), QString("1234"));
        QCOMPARE(ui::beepCount(), 1);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_5);
        QCOMPARE(box->text(), QString("5"));
        // A letter is refused whatever the length of the text, and it beeps too.
        QTest::keyClick(box, Qt::Key_A);
        QCOMPARE(box->text(), QString("5"));
        QCOMPARE(ui::beepCount(), 2);
        // No PLU has code 0, so submitting it beeps; an empty box, tried next, does the same. The
        // counts go on from the two refused keys above.
        Window::type(box, "0");
        QCOMPARE(ui::beepCount(), 3);
        box->setFocus();
        box->setTextCp1252("");
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(ui::beepCount(), 4);
    }

    // The PLUs have even codes only, so the typed 7 matches none. By number it would fall between
    // row 3 (0006) and row 4 (0008). As text, "7" sorts after each code that starts with "0", and
    // the expected result is the last row of the first page, row 100 with PLU 0200.
    void codeBoxWalksWithTheTypedText()
    {
        AppFixture f;
        Window win(f);
        QVERIFY(!f.start());
        std::vector<int> codes;
        for (int i = 1; i <= 250; ++i)
            codes.push_back(2 * i);
        win.plus(codes);
        kavora::cardData().PluPageNo = 0;
        win.open("PLU List");
        auto* w = Window::shown();
        Window::type(Window::codeBox(w), "7");
        QCOMPARE(Window::label(w), QString("  PLU No. 0002 - 0200"));
        QCOMPARE(Window::grid(w)->row(), 100);
    }

    // Adds a made-up file "Recs" with a list and an item card to the shipped definitions, to test
    // lists that page by record position. These have their own buttons and code box, and unlike
    // the PLU list they do not keep their page when opened again.
    void recordPage()
    {
        AppFixture f;
        Window win(f);
        QVERIFY(!f.start());
        // The new sections are appended to the shipped files, each after a line break so that its
        // header starts on a line of its own.
        f.write("Ctrldata1.ini", AppFixture::readSource("data/Ctrldata1.ini") +
                                     "\r\n[Recs]\r\nReadWrite=1\r\nnum=2\r\nkey1=Rec No.,recdata,1,0,P,4,1,9999\r\n"
                                     "key2=Amount,recdata,2,0,P,4,0,9999\r\n");
        f.write("DispPgm1.ini",
                AppFixture::readSource("data/DispPgm1.ini") +
                    "\r\n[Recs List]\r\nGrid1-3=2,12\r\nnum=4\r\nkey1=Recs List,0,0,Title,1,1,0,0,20\r\n"
                    "key2=Line1,0,0,Line,1,2,0,0,40\r\nkey3=Rec No.,1,0,Grid,1,3,0,0,6\r\n"
                    "key4=Amount,0,0,Grid,1,3,0,0,6\r\n"
                    "\r\n[Recs Item]\r\nnum=4\r\nkey1=Recs Item,0,0,Title,1,1,0,0,20\r\n"
                    "key2=Line1,0,0,Line,1,2,0,0,40\r\nkey3=Rec No.,1,1,DropDownList,2,3,2,4,4\r\n"
                    "key4=Amount,0,1,TextNum,2,4,2,4,6\r\n");
        // The definitions were changed after the program started, so cached ini contents have to
        // be dropped before the card is opened.
        plat::ini::clearCache();
        std::string recs;
        for (int i = 1; i <= 250; ++i)
            recs += code4(i) + "," + code4(i * 2) + "\r\n";
        f.write("DATA/recdata.lnk", recs);
        win.open("Recs List");
        auto* w = Window::shown();
        QVERIFY(w);
        QCOMPARE(kavora::cardData().DataKind, 11);
        auto* g = Window::grid(w);
        QCOMPARE(g->rows(), 101);
        QCOMPARE(Window::label(w), QString("  Code Range : 0001 - 0100        "));
        auto* box = Window::codeBox(w, false);
        QVERIFY(box->isVisible());
        // Valid entries run from 1 to 250. Zero and 251 lie just outside and beep once each, and
        // 250, the last valid one, must add no beep.
        Window::type(box, "0");
        Window::type(box, "251");
        QCOMPARE(ui::beepCount(), 2);
        Window::type(box, "250");
        QCOMPARE(ui::beepCount(), 2);
        QCOMPARE(Window::label(w), QString("  Code Range : 0201 - 0250        "));
        QVERIFY(Window::page(w, 1, false)->isEnabled());
        QVERIFY(!Window::page(w, 0, false)->isEnabled());
        QCOMPARE(g->rows(), 51);

        // The item card of row 37; back on the list the record page starts at page 0 again
        // and the next page shows the remembered row at the top.
        win.open("Recs List");
        w = Window::shown();
        g = Window::grid(w);
        // setRow only moves the current row; the click signal sent next is what opens the item
        // card.
        g->setRow(37);
        emit g->click();
        Window::settle();
        QCOMPARE(kavora::globals().CurrentCardName, std::string("Recs Item"));
        QCOMPARE(kavora::cardData().RecordPosition, 37);
        win.open("Recs List");
        w = Window::shown();
        QCOMPARE(Window::label(w), QString("  Code Range : 0001 - 0100        "));
        QTest::mouseClick(Window::page(w, 0, false), Qt::LeftButton);
        Window::settle();
        g = Window::grid(w);
        QCOMPARE(Window::label(w), QString("  Code Range : 0101 - 0200        "));
        QCOMPARE(g->row(), 37);
        QCOMPARE(g->topRow(), 37);
        // Row 37 is remembered as a row of the page and not as a record, so on the second page it
        // shows record 100 + 37.
        QCOMPARE(g->textMatrix(37, 0), QString("137"));
    }

    // Opens the item card from the list in three ways, by click, Enter and the Next button. Each
    // time the chosen row has to become the current record index. It ends with a list over an
    // empty file, where a click must not open anything.
    void rowsOpenCards()
    {
        AppFixture f;
        Window win(f);
        QVERIFY(!f.start());
        win.depts(5);
        win.open("Department List");
        auto* w = Window::shown();
        auto* g = Window::grid(w);
        QVERIFY(g);
        const int el = w->editor().CodePageRow;
        g->setRow(2);
        emit g->click();
        Window::settle();
        QCOMPARE(kavora::globals().CurrentCardName, std::string("Department Item"));
        QCOMPARE(kavora::cardData().CurrentRecordIndex, 2);
        QCOMPARE(kavora::appState().GridTopRow, 2);
        {
            auto* item = Window::shown();
            ui::VbCombo* key = nullptr;
            // Controls past designedCount() are the ones created while the card was built, so the
            // search starts there. The key box is recognised by its Tag property, as its index is
            // not fixed here.
            for (int i = item->designedCount(); i < static_cast<int>(item->collection().size()); ++i)
                if (auto* c = qobject_cast<ui::VbCombo*>(item->widgetAt(i)); c && c->property("Tag") == "Dept No.")
                    key = c;
            QVERIFY(key);
            // The list index counts from zero, so department 2 is entry 1.
            QCOMPARE(key->listIndex(), 1);
        }

        // Enter in the grid opens the current row.
        win.open("Department List");
        w = Window::shown();
        g = Window::grid(w);
        g->setFocus();
        Window::settle();
        g->setRow(3);
        QTest::keyClick(g, Qt::Key_Return);
        Window::settle();
        QCOMPARE(kavora::globals().CurrentCardName, std::string("Department Item"));
        QCOMPARE(kavora::cardData().CurrentRecordIndex, 3);

        // Next opens the current row too.
        win.open("Department List");
        w = Window::shown();
        Window::grid(w)->setRow(4);
        w->nextClick();
        Window::settle();
        QCOMPARE(kavora::globals().CurrentCardName, std::string("Department Item"));
        QCOMPARE(kavora::cardData().CurrentRecordIndex, 4);
        (void)el;

        // Over an empty file a click opens nothing.
        f.write("DATA/deptdata.lnk", "");
        win.open("Department List");
        w = Window::shown();
        g = Window::grid(w);
        // Rows are added by hand so that row 3 can be current although the file has no record
        // behind it.
        g->setRows(4);
        g->setRow(3);
        emit g->click();
        Window::settle();
        QCOMPARE(kavora::globals().CurrentCardName, std::string("Department List"));
    }

    // On the function list a row opens the card of the key code it shows,
    // at that row's record, and the card shows the text whose code (in
    // FuncText.bck) is the key's code. A card whose display definition is
    // missing gives the box and leaves the list as it was, working.
    void functionRowsOpenTheCardOfTheirCode()
    {
        AppFixture f;
        Window win(f);
        QVERIFY(!f.start());
        const std::string fn = AppFixture::readSource("tests/fixtures/records/Mfnctbl.lnk");
        // rows 1..5 hold the keys 26, 01, 23, 30 (no card of its own), 28
        const int codes[] = {26, 1, 23, 30, 28};
        std::string fns;
        // Function codes are two digits, so the first two characters of the shipped record are
        // replaced by the last two of code4.
        for (int k : codes)
            fns += code4(k).substr(2) + fn.substr(2);
        f.write("DATA/Mfnctbl.lnk", fns);
        // Line n of FuncText.bck names the code whose text is on line n of FuncText.lnk. That
        // order differs from the rows: key 01 is row 2 but its text comes first, so a text looked
        // up by row would show PCT1 instead of MINUS.
        const std::pair<int, const char*> named[] = {
            {1, "MINUS"}, {2, "PCT1"}, {23, "CASH"}, {26, "CREDIT"}, {28, "EXCHANGE"}};
        std::string keys, lines;
        for (const auto& [k, t] : named) {
            keys += code4(k).substr(2) + "\r\n";
            lines += hexText(t) + "\r\n";
        }
        f.write("DATA/FuncText.bck", keys);
        f.write("DATA/FuncText.lnk", lines);
        // a dealer's edited set without the Credit1 card
        std::string disp = f.read("DispPgm1.ini");
        const std::size_t at = disp.find("[Function Credit1]");
        QVERIFY(at != std::string::npos);
        // Cuts from the section's header up to the next "[". The search starts one character later
        // so that it does not find the header's own bracket.
        disp.erase(at, disp.find("[", at + 1) - at);
        f.write("DispPgm1.ini", disp);

        // Row 1 is left out because its card was just removed; it is tried after the loop. Key 30
        // in row 4 falls back to the general "Function Item" card, and its empty text means that
        // no text is checked.
        struct Case {
            int row;
            const char* card;
            const char* text;
        } cases[] = {{3, "Function CASH", "CASH"},
                     {2, "Function (-)1", "MINUS"},
                     {5, "Function Exchange", "EXCHANGE"},
                     {4, "Function Item", ""}};
        for (const auto& k : cases) {
            win.open("Function List");
            auto* w = Window::shown();
            QVERIFY(w);
            auto* g = Window::grid(w);
            QVERIFY(g);
            QVERIFY(g->textMatrix(3, 1).contains("CASH"));
            QVERIFY(g->textMatrix(1, 1).contains("CREDIT"));
            clickRow(g, k.row);
            QCOMPARE(kavora::globals().CurrentCardName, std::string(k.card));
            QCOMPARE(kavora::cardData().CurrentRecordIndex, k.row);
            auto* card = Window::shown();
            QVERIFY(card && card != w);
            if (*k.text)
                QVERIFY2(texts(card->widget()).contains(QString::fromLatin1(k.text)),
                         qPrintable(texts(card->widget()).join('|')));
            // nothing changed: Prev goes back without asking
            QTest::mouseClick(qobject_cast<QPushButton*>(card->widgetNamed("Command3")), Qt::LeftButton);
            QCOMPARE(kavora::globals().CurrentCardName, std::string("Function List"));
            // Boxes add up over the whole loop, so a box raised by an earlier card would show here
            // as well; the message names the card being tried.
            QVERIFY2(f.boxes->boxes().empty(), k.card);
        }
        QVERIFY(f.boxes->boxes().empty());

        win.open("Function List");
        auto* w = Window::shown();
        clickRow(Window::grid(w), 1);
        QCOMPARE(f.boxes->boxes().size(), std::size_t(1));
        QCOMPARE(f.boxes->boxes()[0].caption, std::string("is not correct."));
        QVERIFY(f.boxes->boxes()[0].text.find("The display definition is not correct.") == 0);
        QCOMPARE(kavora::globals().CurrentCardName, std::string("Function List"));
        // The same window object must still be shown, not a new one opened in its place.
        QCOMPARE(Window::shown(), w);
        // the list still works: the next row opens its card
        clickRow(Window::grid(w), 3);
        QCOMPARE(kavora::globals().CurrentCardName, std::string("Function CASH"));
    }

    // The function texts card walks through the codes of FuncText.bck and
    // shows each one's text; nothing changed, nothing is asked.
    // After a receive a row opens its item card with the card window shown
    // once (one Show of a window, none hidden and shown again): by Enter, and
    // by a double click whose second press reaches the list's grid after its
    // first click has already switched to the item card.
    void listToItemAfterReceiveShowsOnce()
    {
        // An application-wide event filter that counts Show events of top-level windows, leaving
        // out popups and tooltips. isWidgetType() makes the static_cast valid, and returning false
        // lets every event go on to its receiver.
        struct Shows : QObject {
            int windows = 0;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (e->type() == QEvent::Show && o->isWidgetType()) {
                    auto* w = static_cast<QWidget*>(o);
                    if (w->isWindow() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
                        ++windows;
                }
                return false;
            }
        };
        for (bool doubleClick : {false, true}) {
            AppFixture f;
            Window win(f);
            QVERIFY(!f.start());
            win.plusUpTo(5);
            // The received file and DataOrigin have to be in place before the list opens, since
            // they put the program in its state after a receive.
            f.write("TEMP/pludata.fds", "00,01,0005,0000\r\n");
            kavora::globals().DataOrigin = 3;
            win.open("PLU List");
            auto* g = Window::grid(Window::shown());
            QVERIFY(g);
            g->setFocus();
            Window::settle();
            g->setRow(2);
            // The filter is installed only now, so the showing of the list card itself is not
            // counted.
            Shows shows;
            qApp->installEventFilter(&shows);
            if (doubleClick)
                QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(2, 1)).center());
            else
                QTest::keyClick(g, Qt::Key_Return);
            Window::settle();
            qApp->removeEventFilter(&shows);
            QCOMPARE(kavora::globals().CurrentCardName, std::string("PLU Item"));
            QCOMPARE(kavora::appState().GridTopRow, 2);
            QVERIFY(Window::shown());
            // One Show is expected. Zero would mean that no window was shown again for the item
            // card, and two that it was hidden and shown a second time.
            QCOMPARE(shows.windows, 1);
        }
    }

    void functionTextsCardShowsEachCodesText()
    {
        AppFixture f;
        Window win(f);
        QVERIFY(!f.start());
        for (const char* name : {"Mfnctbl.lnk", "FuncText.lnk", "FuncText.bck"})
            f.write(std::string("DATA/") + name, AppFixture::readSource(std::string("data/mrs/") + name));
        win.open("Function_Text");
        auto* w = Window::shown();
        QVERIFY(w);
        auto* numbers = qobject_cast<ui::VbCombo*>(w->widgetNamed("DLCombo", 3));
        QVERIFY(numbers);
        QCOMPARE(numbers->listCount(), 11);
        QStringList seen;
        numbers->setFocus();
        // The first code is read as the card opened, and each later one after a Down key, so the
        // card's own reaction to the key is tested. Joining all visible texts makes an unexpected
        // second box show up as an extra "|" part.
        for (int i = 0; i < numbers->listCount(); ++i) {
            if (i > 0)
                QTest::keyClick(numbers, Qt::Key_Down);
            seen << numbers->text() + "=" + texts(w->widget()).join("|");
        }
        // The codes as the register has them, at their stored width.
        QStringList codes;
        for (int i = 0; i < numbers->listCount(); ++i)
            codes << numbers->list(i);
        QCOMPARE(codes.join(','), QString("01,02,03,21,22,23,24,25,26,27,28"));
        QCOMPARE(seen.first(), QString("01=(-)"));
        // Index 5 is the sixth code in the list: 01, 02, 03, 21, 22, 23.
        QCOMPARE(seen[5], QString("23=CASH"));
        QCOMPARE(seen.last(), QString("28=EXCHANGE"));
        QTest::mouseClick(qobject_cast<QPushButton*>(w->widgetNamed("Command3")), Qt::LeftButton);
        QVERIFY(f.boxes->boxes().empty());
    }

    // A card's window has one size in a run, however often it opens and in
    // whichever of the two card windows.
    void cardWindowKeepsItsSizeOnEveryOpening()
    {
        AppFixture f;
        Window win(f);
        QVERIFY(!f.start());
        for (const char* name : {"Mfnctbl.lnk", "FuncText.lnk", "FuncText.bck"})
            f.write(std::string("DATA/") + name, AppFixture::readSource(std::string("data/mrs/") + name));
        // Sizes are grouped by card, since different cards may differ in size. Every opening is
        // compared with the first one of the same card.
        std::map<std::string, std::vector<QSize>> sizes;
        for (int round = 0; round < 3; ++round)
            for (const char* card : {"Function List", "Function CASH", "Function_Text"}) {
                win.open(card);
                QVERIFY(Window::shown());
                sizes[card].push_back(Window::shown()->widget()->size());
            }
        for (const auto& [card, seen] : sizes)
            for (const QSize& s : seen)
                QVERIFY2(s == seen.front(), qPrintable(QString("%1: %2x%3, first %4x%5")
                                                           .arg(card.c_str())
                                                           .arg(s.width())
                                                           .arg(s.height())
                                                           .arg(seen.front().width())
                                                           .arg(seen.front().height())));
    }

    // The arrow keys move by rows in the list grid, each time selecting the
    // whole row they land on.
    void keysSelectWholeRows()
    {
        AppFixture f;
        Window win(f);
        QVERIFY(!f.start());
        win.plusUpTo(8);
        kavora::cardData().PluPageNo = 0;
        win.open("PLU List");
        auto* w = Window::shown();
        auto* g = Window::grid(w);
        QVERIFY(g);
        cardtest::enter(g);
        QVERIFY(g->hasFocus());
        const int start = g->row();
        QCOMPARE(start, 1);
        // True if row r, and no other, is selected in full. It checks every cell below the header
        // from column 1 on, then that the selection runs from column 1 to the last column with row
        // r current at both ends.
        auto wholeRow = [g](int r) {
            for (int row = 1; row < g->rows(); ++row)
                for (int c = 1; c < g->cols(); ++c)
                    if (g->isSelectedCell(row, c) != (row == r))
                        return false;
            return g->row() == r && g->rowSel() == r && g->col() == 1 && g->colSel() == g->cols() - 1;
        };
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(g, Qt::Key_Down);
        Window::settle();
        QVERIFY(wholeRow(start + 3));
        QCOMPARE(g->textMatrix(start + 3, 0), QString("4"));
        // Across the row and back up: still whole rows.
        QTest::keyClick(g, Qt::Key_End);
        // End must not shrink or move the selection, although in a plain grid it would change the
        // current column.
        QVERIFY(wholeRow(start + 3));
        QTest::keyClick(g, Qt::Key_Up);
        QVERIFY(wholeRow(start + 2));
        // Moving by keys only selects; no item card may have opened on the way.
        QCOMPARE(kavora::globals().CurrentCardName, std::string("PLU List"));
    }

    // While the list is refilled for another page the grid is painted in one grey without fixed
    // grid lines, and afterwards its normal look returns. The test samples the look in the middle
    // of the refill and again at the end, then checks how the text column is shown.
    void refillLook()
    {
        AppFixture f;
        Window win(f);
        QVERIFY(!f.start());
        win.plusUpTo(120);
        // PLU 101's text holds a NUL after its first character.
        std::string bytes = f.read("DATA/pludata.lnk");
        // Record 101 starts at byte 100 * L. The search finds the opening quote and the hex digits
        // of "PLU", and the added 1 steps over the quote to the first digit.
        const std::size_t text101 = 100 * win.L + bytes.substr(100 * win.L, win.L).find("\"504C55") + 1;
        // "504C" is "PL" and "5000" is "P" followed by a NUL. Both have four digits, so the record
        // keeps its length and those after it stay in place.
        bytes.replace(text101, 4, "5000");
        f.write("DATA/pludata.lnk", bytes);
        kavora::cardData().PluPageNo = 0;
        win.open("PLU List");
        auto* w = Window::shown();
        auto* g = Window::grid(w);
        QList<QColor> seen;
        int linesFixed = -1;
        bool first = true;
        // The first inserted row falls within the refill, so the colours are read there; later
        // insertions are ignored.
        auto conn = QObject::connect(g->model(), &QAbstractItemModel::rowsInserted, g, [&] {
            if (!first)
                return;
            first = false;
            seen = {g->backColor(),      g->backColorFixed(), g->backColorSel(), g->foreColor(),
                    g->foreColorFixed(), g->foreColorSel(),   g->gridColor(),    g->gridColorFixed()};
            linesFixed = g->gridLinesFixed();
        });
        QTest::mouseClick(Window::page(w, 0), Qt::LeftButton);
        Window::settle();
        QObject::disconnect(conn);
        // Also proves that the handler ran, since the loop below would pass on an empty list.
        QCOMPARE(seen.size(), 8);
        for (const QColor& c : seen)
            QCOMPARE(c, QColor(0x80, 0x80, 0x80));
        QCOMPARE(linesFixed, 0);
        QCOMPARE(g->gridLinesFixed(), 2);
        QCOMPARE(g->backColor(), QApplication::palette().color(QPalette::Base));
        QCOMPARE(g->gridColor(), QColor(0xC0, 0xC0, 0xC0));
        // The text column of the PLU list is left-aligned.
        int textCol = -1;
        for (int c = 0; c < g->cols(); ++c)
            if (g->textMatrix(0, c) == "Text")
                textCol = c;
        QVERIFY(textCol > 0);
        QCOMPARE(g->colAlignment(textCol), 1);
        // A text is shown up to its first NUL.
        QCOMPARE(g->textMatrix(1, 0), QString("101"));
        QCOMPARE(g->textMatrix(1, textCol), QString("P"));
        // PLU 102 still has the text of the shipped record, so only the changed record is cut
        // short.
        QCOMPARE(g->textMatrix(2, textCol), QString("PLU0001"));
    }

    // Copies record 2 in the list and pastes it over record 5, first answering No and then Yes,
    // and compares the file's bytes each time. Then it tries targets where a paste must do nothing
    // and ask nothing.
    void recordClipboard()
    {
        AppFixture f;
        Window win(f);
        QVERIFY(!f.start());
        win.plusUpTo(250);
        // Record 2 with its own price, so the paste shows.
        std::string bytes = f.read("DATA/pludata.lnk");
        kavora::cardData().PluPageNo = 0;
        win.open("PLU List");
        auto* w = Window::shown();
        auto* g = Window::grid(w);
        const QString text2 = g->textMatrix(2, 1);
        g->setFocus();
        Window::settle();
        g->setRow(2);
        w->menus().editCopy();
        QCOMPARE(w->listPage().CopiedRecordNo, 2);
        QVERIFY(w->menuEntry("menuEditPast")->isEnabled());

        // No: nothing changes.
        g->setRow(5);
        // The answer has to be set before the paste, which asks its question during the call.
        f.boxes->answer(ui::vbNo);
        w->menus().editPaste();
        QCOMPARE(f.boxes->boxes().size(), std::size_t(1));
        QCOMPARE(f.box(0).text, kavora::GetMessageText(0, 23));
        QCOMPARE(f.box(0).caption, kavora::GetMessageText(1, 13));
        // Style 4 is Visual Basic's vbYesNo, a box with Yes and No buttons.
        QCOMPARE(f.box(0).style, 4);
        QCOMPARE(f.read("DATA/pludata.lnk"), bytes);

        // Yes: record 5 becomes record 2 with its own code.
        f.boxes->answer(ui::vbYes);
        w->menus().editPaste();
        const std::string after = f.read("DATA/pludata.lnk");
        // Record 5 starts at 4 * L. It must hold its own code and then record 2 without its code,
        // which is the L - 4 bytes from L + 4 on.
        QCOMPARE(after.substr(4 * win.L, win.L), "0005" + bytes.substr(win.L + 4, win.L - 4));
        // The record is overwritten in place, not inserted or appended.
        QCOMPARE(after.size(), bytes.size());
        QCOMPARE(g->textMatrix(5, 1), text2.trimmed());

        // The header row, or another card's file: nothing, no box.
        g->setRow(0);
        w->menus().editPaste();
        QCOMPARE(f.boxes->boxes().size(), std::size_t(2));
        win.depts(5);
        win.open("Department List");
        w = Window::shown();
        g = Window::grid(w);
        g->setFocus();
        Window::settle();
        g->setRow(2);
        // The record number is set by hand, so the paste cannot be stopped merely by there being
        // no copied number on this card.
        w->listPage().CopiedRecordNo = 2;
        w->menus().editPaste();
        QCOMPARE(f.boxes->boxes().size(), std::size_t(2));
    }

    // The Edit menu's items are set when the menu is about to open, depending on whether the code
    // box or the grid has the focus. The test sends that signal itself, without opening the menu.
    void editMenuStates()
    {
        AppFixture f;
        Window win(f);
        ui::MemoryClipboard clip;
        QVERIFY(!f.start());
        win.plus({1, 2, 3});
        kavora::cardData().PluPageNo = 0;
        win.open("PLU List");
        auto* w = Window::shown();
        QAction* cut = w->menuEntry("menuEditCut");
        QAction* copy = w->menuEntry("menuEditCopy");
        QAction* paste = w->menuEntry("menuEditPast");
        QAction* pad = w->menuEntry("menuEditCharacter");
        Window::codeBox(w)->setFocus();
        Window::settle();
        QVERIFY(w->listPage().CodeBoxFocused);
        // All items are switched on first, so that finding them off afterwards shows that the
        // menu's handler did it.
        for (QAction* a : {cut, copy, paste})
            a->setEnabled(true);
        pad->setEnabled(true);
        emit w->menu("menuEditItem")->aboutToShow();
        QVERIFY(!cut->isEnabled() && !copy->isEnabled() && !paste->isEnabled());
        QVERIFY(pad->isEnabled());

        // The grid: Copy on, Paste only after a record Copy.
        Window::grid(w)->setFocus();
        Window::settle();
        QVERIFY(!w->listPage().CodeBoxFocused);
        emit w->menu("menuEditItem")->aboutToShow();
        QVERIFY(!cut->isEnabled());
        // Copy was off after the check with the code box, so the handler has to switch items on as
        // well as off.
        QVERIFY(copy->isEnabled());
        QVERIFY(!paste->isEnabled());
    }
};

// Supplies main() with an application object and runs the private slots in the order they are
// declared. The .moc file has to be included here because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(ListCardTest)
#include "list_card_test.moc"
