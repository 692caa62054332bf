// Printing in a running kavora: the PDF printer's files and words, the
// set-up dialog, the print-cancel box, a print run through the cards and the
// temporary data clean-up.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <sys/stat.h>

#include "app_fixture.h"
#include "kavora/print.h"
#include "kavora/filelist.h"
#include "kavora/cardlist.h"
#include "kavora/print_qt.h"
#include "kavora/reset.h"
#include "pdfwords.h"
#include "print/qtprinter.h"
#include "print/recording.h"
#include "plat/fs.h"
#include "plat/path.h"
#include <functional>
#include <map>
#include "twips/twips.h"
#include "vbcombo/vbcombo.h"
#include "vblabel/vblabel.h"
#include "vbtextbox/vbtextbox.h"
#include "win_currency.h"

namespace {

// A fixture whose only printer is the PDF printer, writing to a folder inside the test's own
// environment. Tests that want the printer calls instead of a file create a Recorder after it.
struct Session {
    Session()
    {
        // Scale and screen size are fixed so that no expected position depends on the display: the
        // screen is 1024 × 15 = 15360 twips wide.
        ui::twips::setTwipsPerPixelOverride(15);
        ui::twips::setScreenSizeOverride(1024, 768);
        // Only a path at this point. The folder is made when the first document is printed, and
        // cardPrintoutInThePdf checks the rights it gets.
        pdfDir = f.env->path() + "/prints";
        f.env->setSetting("Printer", "Device", "PDF");
        f.env->setSetting("Printer", "PdfFolder", pdfDir);
        service = std::make_unique<ui::print::QtPrinterService>();
        // An empty list of system printers leaves "PDF" as the single name on offer, which
        // setupDialog relies on.
        service->setSystemPrinters(std::make_unique<std::vector<std::string>>());
        ui::print::setPrinterService(service.get());
    }
    ~Session()
    {
        // Both steps run before the members are destroyed, so the service still exists when its
        // registration is taken back.
        kavora::resetProcessState();
        ui::print::setPrinterService(nullptr);
    }
    // The information box the PDF printer shows for each document it ends,
    // answered here: true when the last box names that file.
    bool namedLast(const std::string& file) const
    {
        // Without any box the answer is false, and back() is not called on an empty list.
        const auto& b = f.boxes->boxes();
        return !b.empty() && b.back().text == "The printout was saved as\n" + pdfDir + "/" + file &&
               b.back().caption == "PDF printer" && b.back().style == 64;
    }
    QStringList pdfs() const
    {
        // Sorting by name is sorting by print order, because the numbers are padded to four
        // digits.
        return QDir(QString::fromStdString(pdfDir)).entryList({"*.pdf"}, QDir::Files, QDir::Name);
    }
    // Declared first, so it is built before the members that use its folder and destroyed after
    // them.
    AppFixture f;
    std::string pdfDir;
    std::unique_ptr<ui::print::QtPrinterService> service;
};

// Gives a control its parent, name, Tag and place in twips. The parent owns it from then on, and
// the return keeps the control's own type so that setCaption or setText can follow directly.
template <class W>
W* put(QWidget* parent, W* w, const char* name, const char* tag, double l, double t, double wd, double h)
{
    w->setParent(parent);
    w->setObjectName(name);
    w->setProperty("Tag", QString::fromLatin1(tag));
    ui::twips::setTwipsRect(w, l, t, wd, h);
    return w;
}

// (word, x twips, y twips) expected in the PDF: xMin = (360 + x) / 20 pt
// within 1, yMin within 2 pt of (360 + y) / 20.
bool hasWord(const std::vector<kvtest::PdfWord>& words, const std::string& w, double x, double y)
{
    // For "Start" at 324, 1731 the word must begin near 684 / 20 = 34.2 pt across and 2091 / 20 =
    // 104.55 pt down. Any occurrence of the word will do, so a repeated word may also stand
    // elsewhere.
    for (const auto& p : words)
        if (p.word == w && std::abs(p.xMin - (360 + x) / 20) <= 1 && std::abs(p.yMin - (360 + y) / 20) <= 2)
            return true;
    return false;
}

// Text for failure messages. The positions are in points, as read from the PDF, and not in the
// twips the tests expect.
std::string dump(const std::vector<kvtest::PdfWord>& words)
{
    std::string s;
    for (const auto& p : words)
        s += p.word + "@" + std::to_string(p.xMin) + "," + std::to_string(p.yMin) + " ";
    return s;
}

// The recording printer as the program's only printer.
struct Recorder : ui::print::PrinterService {
    // Registering itself replaces the service set by Session, so a Recorder must be made after the
    // Session. From then on no PDF is written.
    Recorder() { ui::print::setPrinterService(this); }
    std::vector<std::string> installedPrinters() override { return {"Recorder"}; }
    ui::print::Printer& current() override { return p; }
    // Every name is accepted and changes nothing: current() keeps returning the one recorder.
    bool select(const std::string&) override { return true; }
    ui::print::RecordingPrinter p;
};

// From the opening window to the home card, with these cards chosen after a
// transfer.
void toHome(std::initializer_list<const char*> cards)
{
    // The names are those of ModelFileList, such as "Time_Preset"; runFrom takes the titles of the
    // home list, such as "Time presets". Items not named keep the selection they had, as the loop
    // only sets 1.
    for (auto& item : kavora::transferLists().ModelFileList)
        for (const char* n : cards)
            if (item.Name == n)
                item.Selected = 1;
    // Has to follow the loop, since it works from the selections made there.
    kavora::MarkTransferCards();
    kavora::globals().DataOrigin = 3;
    QTest::mouseClick(kavora::forms().OpenForm->widget()->findChild<QPushButton*>("comCancel"), Qt::LeftButton);
    QVERIFY(AppFixture::shown(kavora::forms().StartForm));
}

// A run begun as the print-all begins it, but from the card chosen in the
// home list (the print-all itself opens the first service card).
void runFrom(const char* title)
{
    kavora::ResetPrintState();
    kavora::appState().PrintRunActive = 1;
    kavora::EndPrintDocument();
    // The cancel box is loaded before the card opens but shown only at the end, after the click
    // has returned.
    kavora::forms().PrintCancel->ensureLoaded();
    QWidget* home = kavora::forms().StartForm->widget();
    auto* list = home->findChild<ui::VbCombo*>("Combo2");
    kavora::appState().StartFormLoaded = 0;  // choosing is not yet opening
    // A title that is not in the list leaves the old choice standing without any error; the
    // comparison of the list's text below catches that.
    for (int i = 0; i < list->listCount(); ++i)
        if (list->list(i) == QLatin1String(title))
            list->setListIndex(i);
    kavora::appState().StartFormLoaded = 1;
    QCOMPARE(list->text(), QString(title));
    // The click is handled before this call returns, but the run is not over then. Callers wait
    // for its end with qWaitFor, which keeps the event loop going.
    home->findChild<QPushButton*>("Command4")->click();
    kavora::forms().PrintCancel->show();
}

// n PLUs of the shipped record layout, codes 1 to n.
void writePlus(AppFixture& f, int n)
{
    // All of the file after its first four characters is repeated for each PLU, so the source must
    // hold a single record.
    const std::string rec = AppFixture::readSource("tests/fixtures/records/pludata.lnk");
    std::string b;
    for (int i = 1; i <= n; ++i) {
        const std::string code = std::to_string(i);
        // Pads the code to four digits: 7 becomes "0007" and 250 becomes "0250". n may not exceed
        // 9999, as a fifth digit would make the unsigned subtraction wrap round to a huge length.
        b += std::string(4 - code.size(), '0') + code + rec.substr(4);
    }
    f.write("DATA/pludata.lnk", b);
}

// The PLU numbers printed in a list grid's first column, by document.
std::vector<QStringList> firstColumnByDocument(const ui::print::RecordingPrinter& p)
{
    // The map sorts by document number. A document with no number in this column gets no entry, so
    // the result can be shorter than the count of documents.
    std::map<int, QStringList> byDoc;
    for (const auto& e : p.texts()) {
        bool number = false;
        // Headings fail the conversion and drop out, even where they stand at the same left edge.
        QString::fromStdString(e.text).toInt(&number);
        if (number && e.x == 600)  // the left margin: 5 characters of 120 twips
            byDoc[e.document] << QString::fromStdString(e.text);
    }
    std::vector<QStringList> out;
    for (auto& [doc, numbers] : byDoc)
        out.push_back(numbers);
    return out;
}

// Both ends are included. The numbers have no leading zeros, as the grid prints 1 for the record
// code 0001.
QStringList numbers(int from, int to)
{
    QStringList l;
    for (int i = from; i <= to; ++i)
        l << QString::number(i);
    return l;
}

// True only when the run has been wound up completely. PrintRunActive alone can fall to 0 while
// the home window is still to come back, so tests wait for this before they look at the end state.
bool runEnded()
{
    const kavora::AppState& a = kavora::appState();
    return a.PrintRunActive == 0 && a.PrintRunCardActive == 0 && kavora::printState().PrintLineTop == 0 &&
           !kavora::forms().PrintCancel->isLoaded() && AppFixture::shown(kavora::forms().StartForm);
}

// A window whose controls are made by the test.
class Probe : public ui::FormHost {
public:
    // The function is only stored here and is called when the window is loaded; whatever it
    // captures must live until then.
    explicit Probe(std::function<QWidget*()> make) : FormHost(QStringLiteral("Probe")), make_(std::move(make)) {}

protected:
    QWidget* createWidget() override { return make_(); }

private:
    // Because it runs at loading, a Probe can be a global object: it exists before the
    // QApplication, without which no QWidget may be made.
    std::function<QWidget*()> make_;
};

// Made before any print source exists and destroyed at exit after them, as
// the program's window registry is: its leaving must not touch a freed list.
Probe earlyWindow([] { return new QWidget; });

// Fixture T's tax table 1 (ft0402.dat as a record) on the tax card, the
// only card chosen; then the print-all run, to its end.
void runTaxCard(Session& s)
{
    // The expected amounts carry a dollar sign, so the currency is fixed before the program starts
    // and reads it.
    kvtest::useDollarCurrency();
    QVERIFY(!s.f.start());
    // ft0402.dat as a record: its 29 increments, FF, and zeros.
    std::string table = "00072500,02,000400,0001,000007,000007,"
                        "14,14,14,14,13,14,14,14,14,13,14,14,14,13,14,14,14,14,13,14,14,14,14,13,14,14,14,14,13";
    // 29 increments, FF and 42 zeros make 72 values in the record after its six leading fields.
    table += ",FF";
    for (int i = 0; i < 42; ++i)
        table += ",00";
    // Written before the card is opened, as the card shows what the record file holds.
    s.f.write("DATA/mtaxtbl.lnk", table + "\r\n");
    toHome({"TAX"});
    runFrom("Tax tables");
    // Waits for the run flag only. The way back to the home window may take longer, so both
    // callers wait for runEnded as well.
    QVERIFY(QTest::qWaitFor([] { return kavora::appState().PrintRunActive == 0; }, 30000));
}

}  // namespace

// Tests with only a Session read the finished PDF files; those that add a Recorder read the single
// printer calls, with exact positions and document numbers.
class PrintWindowTest : public QObject {
    Q_OBJECT
private slots:
    void cardPrintoutInThePdf()
    {
        Session s;
        kavora::appState().FirstListComboIndex = 0;
        QWidget w;
        w.setWindowTitle("Group");
        auto* title = put(&w, new ui::VbLabel, "Label9", "Title", 240, 0, 3000, 300);
        title->setCaption("Group");
        put(&w, new QComboBox, "DLCombo", "Grp", 1200, 1200, 2000, 345)->setProperty("Index", 0);
        put(&w, new ui::VbLabel, "Label1", "Start", 240, 1800, 900, 255)->setCaption("Start");
        put(&w, new ui::VbTextBox, "Text1", "Start", 1200, 1800, 900, 285)->setText("0800");
        put(&w, new ui::VbTextBox, "Text2", "Far", 6000, 1800, 900, 285)->setText("far");
        put(&w, new QPushButton("Apply"), "Command1", "Apply", 6000, 200, 900, 375);
        std::vector<QWidget*> controls;
        // Children come in the order in which they were made, and that is the print order this
        // test uses.
        for (QWidget* c : w.findChildren<QWidget*>())
            controls.push_back(c);
        kavora::WidgetPrintableWindow pw(&w, controls);
        // One answer for each of the two documents printed below; the box count at the end shows
        // that no others were asked for.
        s.f.boxes->answer(ui::vbOK).answer(ui::vbOK);
        kavora::PrintCardPage(pw, kavora::WidgetPrintableWindow::describe(title));
        // The line position moves past the last row, which starts at 1731. The text box is 285
        // twips high, enlarged 1.35 times: 1731 + 384.75 = 2115.75, rounded to 2116.
        QCOMPARE(kavora::printState().PrintLineTop, 2116);
        QCOMPARE(s.pdfs(), QStringList{"print-0001.pdf"});
        QVERIFY(s.namedLast("print-0001.pdf"));
        const std::string file = s.pdfDir + "/print-0001.pdf";
        struct stat st {};
        QCOMPARE(::stat(s.pdfDir.c_str(), &st), 0);
        // The mask leaves out the file type bits. The folder is open to its owner alone, and so is
        // the file, which has no execute right either.
        QCOMPARE(int(st.st_mode & 0777), 0700);
        QCOMPARE(::stat(file.c_str(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        const auto words = kvtest::pdfWords(file);
        // Across the page, window positions grow 1.35 times: 240 twips become 324 and 1200 become
        // 1620.
        QVERIFY2(hasWord(words, "Group", 324, 0), dump(words).c_str());
        QVERIFY2(hasWord(words, "Start", 324, 1731), dump(words).c_str());
        QVERIFY2(hasWord(words, "0800", 1620, 1731), dump(words).c_str());
        // Exactly three words: "far" is on the same row but shares its Tag with no label, and
        // neither it nor the button's caption may appear.
        QCOMPARE(int(words.size()), 3);

        // The next document is a new file; an existing one is never written through.
        kavora::printState().PrintLineTop = 0;
        kavora::PrintCardPage(pw, kavora::WidgetPrintableWindow::describe(title));
        QCOMPARE(s.pdfs(), (QStringList{"print-0001.pdf", "print-0002.pdf"}));
        QVERIFY(s.namedLast("print-0002.pdf"));
        QCOMPARE(s.f.boxes->boxes().size(), size_t(2));
        QVERIFY(s.f.boxes->errors().empty());
    }

    void setupDialog()
    {
        Session s;
        int shown = 0;
        std::string seenTitle;
        kavora::services().printerSetupUi =
            [&](QWidget*, const std::string& title, const std::vector<std::string>& printers,
                const kavora::PrinterChoice& seed) -> std::optional<kavora::PrinterChoice> {
            ++shown;
            seenTitle = title;
            if (printers != std::vector<std::string>{"PDF"} || seed.printer != "PDF")
                return std::nullopt;
            return kavora::PrinterChoice{"PDF", true, 1, 2};
        };
        // 0 means the choice was accepted. With 64 the dialog is titled "Print Setup"; without it,
        // further down, "Print".
        QCOMPARE(kavora::PrinterSetupDialog(nullptr, 64), 0);
        QCOMPARE(seenTitle, std::string("Print Setup"));
        ui::print::Printer& p = ui::print::printers().current();
        QCOMPARE(p.copies(), 2);
        // The page is on its side: a sheet of 11 by 8.5 inches is 15840 by 12240 twips, and 360
        // twips off each edge leave 15120 by 11520.
        QCOMPARE(p.pageWidth(), 15120.0);
        QCOMPARE(p.pageHeight(), 11520.0);

        // Cancelled: 12, the printer as it was.
        kavora::services().printerSetupUi = [&](QWidget*, const std::string& title, const std::vector<std::string>&,
                                                const kavora::PrinterChoice&) -> std::optional<kavora::PrinterChoice> {
            seenTitle = title;
            return std::nullopt;
        };
        QCOMPARE(kavora::PrinterSetupDialog(nullptr), 12);
        QCOMPARE(seenTitle, std::string("Print"));
        // Still the 2 from the accepted dialog above, so cancelling neither applied nor reset
        // anything.
        QCOMPARE(ui::print::printers().current().copies(), 2);
        QCOMPARE(ui::print::printers().current().deviceName(), std::string("PDF"));

        // No system printer and no PDF folder: 4104, no dialog.
        const std::string blocker = s.f.env->path() + "/file";
        s.f.write("../file", "x");
        // The folder's parent is an ordinary file, so the folder cannot be made and the PDF
        // printer drops out as well.
        s.f.env->setSetting("Printer", "PdfFolder", blocker + "/prints");
        shown = 0;
        QCOMPARE(kavora::PrinterSetupDialog(nullptr, 64), 4104);
        QCOMPARE(shown, 0);
    }

    void printerNamesMatchExactlyFirst()
    {
        Session s;
        // 35 characters each, differing only in the last, so the first 31 are the same in both.
        const std::vector<std::string> two = {"Office-Laser-Printer-Second-Floor-A",
                                              "Office-Laser-Printer-Second-Floor-B"};
        s.service->setSystemPrinters(std::make_unique<std::vector<std::string>>(two));
        kavora::services().printerSetupUi = [&](QWidget*, const std::string&, const std::vector<std::string>&,
                                                const kavora::PrinterChoice&) -> std::optional<kavora::PrinterChoice> {
            return kavora::PrinterChoice{"Office-Laser-Printer-Second-Floor-A", false, 1, 1};
        };
        QCOMPARE(kavora::PrinterSetupDialog(nullptr, 64), 0);
        // The 31-character rule alone could not tell the two apart and would give the second, as
        // the "C" case below shows; getting the first proves that the full name is tried before
        // it.
        QCOMPARE(ui::print::printers().current().deviceName(), two[0]);
        // Case ignored; the 31-character rule only when nothing matches.
        std::vector<std::string> all = two;
        all.push_back("PDF");
        QCOMPARE(kavora::matchPrinterName(all, "office-laser-printer-second-floor-b").value_or(""), two[1]);
        // No full name ends in "C", so the first 31 characters decide. Both printers fit and the
        // later one in the list is taken.
        QCOMPARE(kavora::matchPrinterName(all, "OFFICE-LASER-PRINTER-SECOND-FLOOR-C").value_or(""), two[1]);
        QVERIFY(!kavora::matchPrinterName(all, "Other"));
    }

    void printCancelBox()
    {
        Session s;
        QVERIFY(!s.f.start());
        ui::FormHost* box = kavora::forms().PrintCancel;
        // Both flags are raised by hand, without a real run, so that the click has something to
        // clear.
        kavora::appState().PrintRunActive = 1;
        kavora::appState().PrintRunCardActive = 1;
        box->show();
        QWidget* w = box->widget();
        QCOMPARE(w->windowTitle(), QString("Print"));
        QCOMPARE(w->findChild<QLabel*>("Label1")->text(), QString("Printing..."));
        QCOMPARE(w->findChild<QPushButton*>("Command1")->text(), QString("Cancel"));
        const auto r = ui::twips::twipsRect(w);
        // Centred on the fixed screen: a box 3000 twips wide would have its left edge at (15360 -
        // 3000) / 2 = 6180.
        QCOMPARE(r.left, (1024 * 15 - r.width) / 2);
        const QString out = QString::fromLocal8Bit(qgetenv("KV_TEST_TMP"));
        QDir().mkpath(out);
        // The picture is there to be looked at; nothing here compares it.
        w->grab().save(out + "/printcancel.png");
        QTest::mouseClick(w->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QVERIFY(!box->isLoaded());
        QCOMPARE(kavora::appState().PrintRunActive, 0);
        QCOMPARE(kavora::appState().PrintRunCardActive, 0);
        // Still 1 although the box is unloaded by now, so this value does not tell whether the box
        // is open; isLoaded() does.
        QCOMPARE(kavora::printState().PrintCancelShown, 1);
    }

    void runThroughTheCards()
    {
        Session s;
        QVERIFY(!s.f.start());
        // Cards chosen after a transfer: Time presets and PLUs.
        s.f.copyRecords("mtimtbl.lnk", "DATA/mtimtbl.lnk");
        s.f.copyRecords("pludata.lnk", "DATA/pludata.lnk");
        toHome({"Time_Preset", "PLU"});
        // Drops the boxes of the start and the way home, so that the count of 1 below is the
        // printout's own box.
        s.f.boxes->clear();
        s.f.boxes->answer(ui::vbOK);
        std::vector<std::string> log;
        // The sink gets a view that need not outlive the call, so each line is copied into the
        // log. The old sink is kept because this lambda refers to a local and has to be replaced
        // before the test ends.
        kavora::LogSink old =
            std::exchange(kavora::services().logSink, [&](std::string_view l) { log.emplace_back(l); });
        runFrom("Time presets");
        QVERIFY(QTest::qWaitFor([] { return kavora::appState().PrintRunActive == 0; }, 30000));
        kavora::services().logSink = old;
        // The first card prints; its Next is unavailable, which ends the run.
        QCOMPARE(log.back(), std::string("Print: the run ends after \"Time_Preset\""));
        QCOMPARE(kavora::appState().PrintRunCardActive, 0);
        QCOMPARE(kavora::printState().PrintLineTop, 0);
        QVERIFY(!kavora::forms().PrintCancel->isLoaded());
        QCOMPARE(s.pdfs(), QStringList{"print-0001.pdf"});
        QVERIFY(s.namedLast("print-0001.pdf"));
        QCOMPARE(s.f.boxes->boxes().size(), size_t(1));
        QVERIFY(s.f.boxes->errors().empty());
        const auto words = kvtest::pdfWords(s.pdfDir + "/print-0001.pdf");
        QVERIFY(!words.empty());
        // The home window may come back after the run flag has fallen, hence a second wait.
        QVERIFY(QTest::qWaitFor([] { return AppFixture::shown(kavora::forms().StartForm); }, 10000));
    }

    void taxPrintout()
    {
        Session s;
        Recorder r;
        const ui::print::RecordingPrinter& rec = r.p;
        runTaxCard(s);
        const auto t = rec.texts();
        // emplace keeps the first place of a text and ignores repeats, so each position below is
        // that of its first printing.
        std::map<std::string, std::pair<double, double>> at;
        for (const auto& e : t)
            at.emplace(e.text, std::pair{e.x, e.y});
        // Makes sure that t[0] exists and that the printout is more than a heading.
        QVERIFY(t.size() > 8);
        QCOMPARE(t[0].text, std::string("Tax Table"));
        QCOMPARE(t[0].x, 324.0);
        QCOMPARE(t[0].y, 0.0);
        QCOMPARE(t[0].size, 13.5);
        QVERIFY(t[0].underline);
        // After "Rate:" the labels are 225 window twips apart, which is 303.75 on paper at 1.35
        // times the size: 1437, 1740.75, 2044.5 and so on.
        const std::pair<const char*, double> labels[] = {
            {"Table No.:", 1113},      {"Rate:", 1437},      {"Calc Type:", 1740.75}, {"Cycle:", 2044.5},
            {"Initial Tax:", 2348.25}, {"Lower Tax:", 2652}, {"Amount:", 2955.75}};
        for (auto [l, y] : labels) {
            QVERIFY2(at.count(l), l);
            QCOMPARE(at[l].first, 324.0);
            // Compared as float, for which QCOMPARE allows a small relative difference, so
            // rounding in the sums does not matter.
            QCOMPARE(float(at[l].second), float(y));
        }
        // Values stand on whole twips: beside the label at 1740.75 is 1741, beside 2044.5 is 2044.
        // The amounts add up the increments: $0.07 + 14 cents = $0.21, then $0.35. All 29 make 23
        // × 14 + 6 × 13 = 400 cents, so the last is $4.07. It stands 28 rows of 324 below the
        // first: 2956 + 9072 = 12028.
        const std::pair<const char*, double> values[] = {{"7.2500", 1437}, {"Tax table", 1741}, {"$4.00", 2044},
                                                         {"$0.07", 2652},  {"$0.21", 2956},     {"$0.35", 3280},
                                                         {"$4.07", 12028}};
        for (auto [v, y] : values) {
            QVERIFY2(at.count(v), v);
            QCOMPARE(at[v].first, 2042.0);
            QCOMPARE(at[v].second, y);
        }
        QCOMPARE(t.back().text, std::string("$4.07"));
        // The last card of the run: its document ended, the run over, home.
        QCOMPARE(rec.documentsEnded(), 1);
        // Ending the document is the last thing the printer is told, so nothing is printed after
        // it.
        QCOMPARE(rec.log().back().op, std::string("endDoc"));
        QVERIFY(QTest::qWaitFor(runEnded, 10000));
    }

    void taxPrintoutInThePdf()
    {
        Session s;
        // Answers every box with OK, however many the run asks for, so that none can hold it up.
        s.f.boxes->answerRestWith(ui::vbOK);
        runTaxCard(s);
        QVERIFY(QTest::qWaitFor(runEnded, 10000));
        QCOMPARE(s.pdfs(), QStringList{"print-0001.pdf"});
        QVERIFY(s.namedLast("print-0001.pdf"));
        const auto words = kvtest::pdfWords(s.pdfDir + "/print-0001.pdf");
        // The PDF is searched by single words, so a label of several words is found by its first:
        // "Table" at 1113 belongs to "Table No.:", not to the title at 0.
        const std::tuple<const char*, double, double> expected[] = {
            {"Tax", 324, 0},           {"Table", 324, 1113},   {"Rate:", 324, 1437},  {"Cycle:", 324, 2044.5},
            {"Amount:", 324, 2955.75}, {"7.2500", 2042, 1437}, {"$4.00", 2042, 2044}, {"$0.21", 2042, 2956},
            {"$0.35", 2042, 3280},     {"$4.07", 2042, 12028}};
        for (auto [w, x, y] : expected)
            QVERIFY2(hasWord(words, w, x, y), (std::string(w) + " in " + dump(words)).c_str());
    }

    void pluListPrintsEachPageOfRecords()
    {
        Session s;
        Recorder r;
        QVERIFY(!s.f.start());
        // 250 records fill two pages of 100 and leave a third with 50, so both a full and a partly
        // filled page are covered.
        writePlus(s.f, 250);
        toHome({"PLU"});
        runFrom("PLUs");
        QVERIFY(QTest::qWaitFor(runEnded, 30000));
        // One grid printout per page of records, each a document of its own.
        const std::vector<QStringList> expected = {numbers(1, 100), numbers(101, 200), numbers(201, 250)};
        QCOMPARE(firstColumnByDocument(r.p), expected);
        // "Print" is the caption of the box that reports a printer failure; the run must not have
        // ended with one.
        QVERIFY(s.f.boxes->boxes().empty() || s.f.boxes->boxes().back().caption != "Print");
    }

    void cancelDuringAGridPrintout()
    {
        Session s;
        Recorder r;
        QVERIFY(!s.f.start());
        writePlus(s.f, 250);
        toHome({"PLU"});
        // The copy serves twice: the replacement passes each call on to it, and it is put back
        // afterwards.
        const kavora::PrintHooks saved = kavora::services().printHooks;
        int calls = 0;
        // The counter makes the click happen once, on the third call. By then the first page has
        // begun, so the cancel falls within a document and not between two.
        kavora::services().printHooks.processEvents = [&] {
            // The user's Cancel, while the first rows are printed.
            if (++calls == 3)
                kavora::forms().PrintCancel->widget()->findChild<QPushButton*>("Command1")->click();
            saved.processEvents();
        };
        runFrom("PLUs");
        QVERIFY(QTest::qWaitFor(runEnded, 30000));
        // Put back before the counter and the saved copy, which the lambda refers to, go out of
        // scope.
        kavora::services().printHooks = saved;
        // The card finished its page and ended its document; no further page,
        // no further card; Home took the user back.
        QCOMPARE(firstColumnByDocument(r.p), std::vector<QStringList>{numbers(1, 100)});
        // One document begun and one ended: the cancel let the page of 100 finish instead of
        // breaking it off.
        QCOMPARE(r.p.documentsEnded(), 1);
        QCOMPARE(r.p.log().back().op, std::string("endDoc"));
        QCOMPARE(kavora::printState().PrintCancelShown, 1);
        QVERIFY(!kavora::forms().Template1->isVisible());
    }

    void printsInTheWindowsOrder()
    {
        Session s;
        Recorder r;
        kavora::appState().FirstListComboIndex = 0;
        // The controls are made when the window is loaded, in an order that differs from their
        // order down the page.
        Probe probe([] {
            auto* w = new QWidget;
            w->setWindowTitle("Group");
            put(w, new ui::VbLabel, "Label9", "Title", 240, 0, 3000, 300)->setCaption("Group");
            put(w, new QComboBox, "DLCombo", "Grp", 1200, 1200, 2000, 345)->setProperty("Index", 0);
            // Made lower first: the window's own order puts it second.
            put(w, new ui::VbLabel, "Label2", "End", 240, 2400, 900, 255)->setCaption("End");
            put(w, new ui::VbLabel, "Label1", "Start", 240, 1800, 900, 255)->setCaption("Start");
            return w;
        });
        QWidget* w = probe.ensureLoaded();
        auto* title = w->findChild<QWidget*>("Label9");
        // Prints the window and returns the texts in the order they reached the printer. The
        // recording is cleared first and the order is asked for anew on each call, so a source set
        // in between takes effect.
        const auto printed = [&] {
            r.p.clear();
            kavora::WidgetPrintableWindow pw(w, kavora::printOrder(probe));
            kavora::PrintCardPage(pw, kavora::WidgetPrintableWindow::describe(title));
            QStringList out;
            for (const auto& e : r.p.texts())
                out << QString::fromStdString(e.text);
            return out;
        };
        QCOMPARE(printed(), (QStringList{"Group", "End", "Start"}));  // as made
        // Only the list of controls is supplied; the other two members stay empty.
        kavora::setPrintSource(&probe, kavora::PrintSource{[&] {
                                                               return std::vector<QWidget*>{
                                                                   title, w->findChild<QWidget*>("Label1"),
                                                                   w->findChild<QWidget*>("Label2")};
                                                           },
                                                           {},
                                                           {}});
        QCOMPARE(printed(), (QStringList{"Group", "Start", "End"}));  // the window's order
        // An empty source takes the registration back, and the order of making applies again. It
        // also drops the lambda, which refers to locals of this test.
        kavora::setPrintSource(&probe, {});
        QCOMPARE(printed(), (QStringList{"Group", "End", "Start"}));
        // Left registered: its destruction at exit runs after the list's.
        kavora::setPrintSource(&earlyWindow, kavora::PrintSource{[] { return std::vector<QWidget*>{}; }, {}, {}});
    }

    void overflowEndsTheRun()
    {
        Session s;
        QVERIFY(!s.f.start());
        kavora::appState().PrintRunActive = 1;
        kavora::forms().PrintCancel->ensureLoaded();
        // Called directly, with no card open, to check the ending by itself; forcedOverflowInARun
        // reaches the same message through a real print.
        kavora::AbortPrintRun();
        QCOMPARE(kavora::appState().PrintRunActive, 0);
        QVERIFY(!kavora::forms().PrintCancel->isLoaded());
        QCOMPARE(s.f.boxes->boxes().back().text, std::string("The printer cannot be used."));
        QCOMPARE(s.f.boxes->boxes().back().caption, std::string("Print"));
    }

    void forcedOverflowInARun()
    {
        Session s;
        Recorder r;
        QVERIFY(!s.f.start());
        s.f.copyRecords("mtimtbl.lnk", "DATA/mtimtbl.lnk");
        toHome({"Time_Preset"});
        // Boxes from the way home must go, because the wait below ends as soon as any box is
        // there.
        s.f.boxes->clear();
        // A print font so large that the title's place leaves 16 bits.
        kavora::globals().PrintFontSize = 30000;
        // A signed 16-bit number ends at 32767, so a position worked out from a font size of 30000
        // soon passes it.
        runFrom("Time presets");
        QVERIFY(QTest::qWaitFor([&] { return !s.f.boxes->boxes().empty(); }, 30000));
        QCOMPARE(s.f.boxes->boxes().back().text, std::string("The printer cannot be used."));
        QCOMPARE(s.f.boxes->boxes().back().caption, std::string("Print"));
        QCOMPARE(kavora::appState().PrintRunActive, 0);
        QCOMPARE(kavora::appState().PrintRunCardActive, 0);
        QVERIFY(!kavora::forms().PrintCancel->isLoaded());
        // The overflow comes up while the title is being placed, before any text is sent to the
        // printer.
        QVERIFY(r.p.texts().empty());
        // The card stays usable.
        QVERIFY(kavora::forms().Template1->widget()->isEnabled());
    }

    void deleteTempDat()
    {
        Session s;
        QVERIFY(!s.f.start());
        s.f.write("TEMP/all.dat", "1");
        // A second file in the same folder shows that only all.dat is removed and not everything
        // in TEMP.
        s.f.write("TEMP/keep.dat", "2");
        kavora::RunDeleteTempDat();
        // The call sets the step number itself, loads the form for its work and unloads it again,
        // so a caller has nothing to prepare or tidy up.
        QCOMPARE(kavora::appState().transfer.ProcMode, 30);
        QVERIFY(!s.f.exists("TEMP/all.dat"));
        QVERIFY(s.f.exists("TEMP/keep.dat"));
        QVERIFY(!kavora::forms().CrTempForm->isLoaded());
    }
};

QTEST_MAIN(PrintWindowTest)
#include "print_window_test.moc"
