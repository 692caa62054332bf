// kavora in process over a copy of the staged installation with the real
// communication program, engine, converter, cipher library and logo maker,
// and the register simulator on COM1: the start's status exchange, a
// receive, the send after editing (with a record deleted on the PC), and
// the logo send with the fake and with the real logo maker.
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>

#include "app_fixture.h"
#include "flexgrid/flexgrid.h"
#include "kavora/mssage.h"
#include "kavora/startup.h"
#include "plat/ini.h"
#include "plat/testing.h"
#include "vbcombo/vbcombo.h"
#include "vbtextbox/vbtextbox.h"

namespace {

using plat::testing::linesOf;
using plat::testing::readAll;

std::string hexOf(const std::string& bytes)
{
    static const char* h = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += h[c >> 4];
        out += h[c & 15];
    }
    return out;
}

// A memory file's text without its line ends.
std::string digits(std::string s)
{
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; }), s.end());
    return s;
}

std::string zeros(std::size_t n) { return std::string(n, '0'); }

const std::string kHeader = "1,1,1,1,C:\\KAVTEST\\TEMP\\MELTRIN.LOG\r\n/99-00/;C:\\KAVTEST\\TEMP\\status\r\n";

// Runs `step` from the event loop as soon as `ready` holds (the modal
// window it waits for is up); gives up after a generous bound.
void whenReady(std::function<bool()> ready, std::function<void()> step, int triesLeft = 1200)
{
    QTimer::singleShot(50, [=] {
        if (ready())
            step();
        else if (triesLeft > 0)
            whenReady(ready, step, triesLeft - 1);
    });
}

// The dots of a 1-bit BMP whose colour 0 is black, as rows of `stride`
// bytes of which the first `width` bits are used, in uppercase hex.
std::string blackDotsHex(const std::string& bmp, int width, int height, int stride)
{
    const auto u32 = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(bmp[at])) | std::uint32_t(std::uint8_t(bmp[at + 1])) << 8 |
               std::uint32_t(std::uint8_t(bmp[at + 2])) << 16 | std::uint32_t(std::uint8_t(bmp[at + 3])) << 24;
    };
    const std::size_t off = u32(10);
    const std::size_t rowBytes = std::size_t((width + 31) / 32 * 4);
    std::string out;
    static const char* hex = "0123456789ABCDEF";
    for (int y = 0; y < height; ++y) {
        const std::size_t row = off + std::size_t(height - 1 - y) * rowBytes;  // bottom-up
        std::vector<std::uint8_t> o(std::size_t(stride), 0);
        for (int x = 0; x < width; ++x)
            if (!((std::uint8_t(bmp[row + std::size_t(x / 8)]) >> (7 - x % 8)) & 1))
                o[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
        for (std::uint8_t b : o) {
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

// The staged installation over the fixture's C:\KAVTEST\, the converter
// behind a wrapper that logs its tails, and the register simulator on a
// pseudo-terminal of its own as COM1.
struct Road {
    AppFixture f;
    QProcess ecr;
    std::string mem, trace, convLog, snap;

    // makeRun: the simulator as `make run` starts it, at the register's own
    // pace and without a trace.
    explicit Road(const QStringList& simOptions = {}, bool makeRun = false)
    {
        const std::string install = std::getenv("KV_INSTALL_DIR");
        fs::copy(install, f.dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::remove(f.path("Communicator/error.txt"));
        fs::remove(f.path("TEMP/COMMAND1.CMD"));
        convLog = f.env->path() + "/quastran.log";
        fs::rename(f.path("KAVORA01/QUASTRAN"), f.path("KAVORA01/QUASTRAN.bin"));
        f.write("KAVORA01/QUASTRAN", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + convLog +
                                         "'\nexec \"$(dirname \"$0\")/QUASTRAN.bin\" \"$@\"\n");
        fs::permissions(f.path("KAVORA01/QUASTRAN"), fs::perms::owner_all);

        // The send's delete lists are work files the opening window deletes
        // once the send is over: a wrapper keeps what the communication
        // program was handed.
        snap = f.env->path() + "/snap";
        fs::create_directories(snap);
        fs::rename(f.path("Communicator/communicator"), f.path("Communicator/communicator.bin"));
        f.write("Communicator/communicator", "#!/bin/sh\ncp -f '" + f.path("TEMP") + "'/*del.* '" + snap +
                                                 "' 2>/dev/null\nexec \"$(dirname \"$0\")/communicator.bin\" \"$@\"\n");
        fs::permissions(f.path("Communicator/communicator"), fs::perms::owner_all);

        mem = f.env->path() + "/mem";
        trace = f.env->path() + "/trace";
        fs::copy(std::string(std::getenv("KV_SOURCE_DIR")) + "/tools/ecrsim/memory", mem, fs::copy_options::recursive);
        QStringList args{"--memory", QString::fromStdString(mem)};
        if (!makeRun)
            args += {"--trace", QString::fromStdString(trace), "--tick-ms", "20"};
        ecr.start(QString::fromStdString(std::string(std::getenv("KV_TOOL_DIR")) + "/ecrsim"), args + simOptions);
        if (!ecr.waitForStarted(10000))
            qFatal("ecrsim did not start");
        QByteArray out;
        while (!out.contains('\n') && ecr.waitForReadyRead(10000))
            out += ecr.readAllStandardOutput();
        const QList<QByteArray> words = out.trimmed().split(' ');
        if (words.size() < 5 || words[0] != "ecrsim")
            qFatal("ecrsim said: %s", out.constData());
        f.env->setSetting("Serial", "COM1", words[2].toStdString());
        f.env->setSetting("ModemLines", "COM1", "file:" + words[4].toStdString());
    }
    ~Road() { stopRegister(); }

    // The simulator writes its memory and trace when it ends.
    void stopRegister()
    {
        if (ecr.state() != QProcess::NotRunning) {
            ecr.terminate();
            ecr.waitForFinished(20000);
        }
    }
    std::string memory(const std::string& name) const { return readAll(mem + "/" + name); }
    std::string seed(const std::string& name) const
    {
        return readAll(std::string(std::getenv("KV_SOURCE_DIR")) + "/tools/ecrsim/memory/" + name);
    }
    // A delete-list file as the communication program found it.
    std::string handed(const std::string& name) const { return readAll(snap + "/" + name); }
    std::vector<std::string> converterTails() const { return linesOf(readAll(convLog)); }
    // The entries of MELTRIN.LOG (its first line is the count).
    std::vector<std::string> logEntries() const
    {
        std::vector<std::string> l = linesOf(f.read("TEMP/MELTRIN.LOG"));
        if (!l.empty())
            l.erase(l.begin());
        return l;
    }
};

bool allResultsOk(const std::vector<std::string>& entries)
{
    return std::all_of(entries.begin(), entries.end(),
                       [](const std::string& e) { return e.find(",00,000001,") != std::string::npos; });
}

// Update ECR data, the three items chosen in the selection dialog, From ECR.
void receiveThreeItems()
{
    bool chosen = false;
    whenReady([] { return AppFixture::shown(kavora::forms().SelectFileForm); },
              [&] {
                  QWidget* d = kavora::forms().SelectFileForm->widget();
                  auto* list = d->findChild<QListWidget*>("FileList");
                  for (int i = 0; i < list->count(); ++i) {
                      const QString t = list->item(i)->text();
                      list->item(i)->setSelected(t == "Time presets" || t == "Departments" || t == "PLUs");
                  }
                  chosen = true;
                  d->findChild<QPushButton*>("comOK")->click();
              });
    QWidget* w = kavora::forms().OpenForm->widget();
    QTest::mouseClick(w->findChild<QLabel*>("Update_ECR_data"), Qt::LeftButton);
    QVERIFY(chosen);
}

// glyphex started on its own in the installation, sending through the
// logo sender: the confirmation box, the shipped picture and Send, then the
// sender's result box. Returns what glyphex and the sender wrote to stderr.
std::string sendLogoWithGlyphexAlone(Road& r)
{
    const std::string script = r.f.env->path() + "/glyphex-alone.script";
    std::ofstream(script) << "form ImageMsgBox Command1_0\nopen C:\\KAVTEST\\logo\\shoplogo.bmp\n"
                             "form ImageWindow Command1_0\n";
    const std::string vestroScript = r.f.env->path() + "/vestro.script";
    std::ofstream(vestroScript) << "box OK\n";
    QProcess glyphex;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KAVORA_UI_SCRIPT_GLYPHEX", QString::fromStdString(script));
    env.insert("KAVORA_UI_SCRIPT_VESTRO", QString::fromStdString(vestroScript));
    glyphex.setProcessEnvironment(env);
    glyphex.setWorkingDirectory(QString::fromStdString(r.f.dir));
    glyphex.start(QString::fromStdString(r.f.path("glyphex")), {"ChildSendUncnd"});
    if (!glyphex.waitForStarted(10000) || !glyphex.waitForFinished(300000)) {
        glyphex.kill();
        glyphex.waitForFinished(10000);
    }
    return glyphex.readAllStandardError().toStdString();
}

// The shipped text of Mes_Text.ini, "" when absent.
std::string shippedText(const char* section, const char* key)
{
    const std::string bytes = AppFixture::readSource("data/Mes_Text.ini");
    const auto doc = plat::ini::Document::parse(bytes);
    auto v = doc.get(section, key);
    return v ? std::string(*v) : std::string();
}

// What the logo maker's confirmation box shows with the shipped texts, as
// the UI script logs it.
std::string shippedConfirmBoxLine()
{
    std::string line = "ui-script: form ImageMsgBox [" + shippedText("Load/Save", "SendImageFile") + "] ";
    for (int i = 1; i <= 5; ++i)
        line += (i > 1 ? " | " : "") + shippedText("Image Confirm Dialog", ("mes" + std::to_string(i)).c_str());
    return line + "\n";
}

QStringList listed(ui::VbCombo* combo)
{
    QStringList items;
    for (int i = 0; i < combo->listCount(); ++i)
        items << combo->list(i);
    return items;
}

ui::VbCombo* homeCards() { return kavora::forms().StartForm->widget()->findChild<ui::VbCombo*>("Combo2"); }

// The home card's Next on one of its cards, as the user picks it in the list.
void openFromHome(const QString& title)
{
    ui::VbCombo* cards = homeCards();
    cards->setListIndex(listed(cards).indexOf(title));
    QTest::mouseClick(kavora::forms().StartForm->widget()->findChild<QPushButton*>("Command4"), Qt::LeftButton);
}

// The card window on screen, if any.
ui::FormHost* shownCard()
{
    kavora::Forms& f = kavora::forms();
    for (ui::FormHost* t : {static_cast<ui::FormHost*>(f.Template1), static_cast<ui::FormHost*>(f.Template2)})
        if (AppFixture::shown(t))
            return t;
    return nullptr;
}

// The PLU Item card at the first PLU, opened as the home card opens a card.
ui::FormHost* openPluItem()
{
    kavora::globals().CurrentCardName = "StartForm";
    kavora::ClearCardHistory();
    kavora::PushCardHistory("StartForm");
    kavora::SetCurrentCard("PLU Item");
    kavora::cardData().CurrentRecordIndex = 1;
    kavora::ShowCard("PLU Item");
    return shownCard();
}

QWidget* controlTagged(ui::FormHost* card, const char* tag)
{
    for (QWidget* w : card->widget()->findChildren<QWidget*>())
        if (w->isVisible() && w->property("Tag").toString() == QLatin1String(tag))
            return w;
    return nullptr;
}

// The files of a folder, by name.
std::map<std::string, std::string> filesIn(const std::string& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file())
            out[e.path().filename().string()] = readAll(e.path().string());
    return out;
}

// Get data..., the items picked by their lines, From PC.
void fromThePc(const QStringList& items)
{
    bool chosen = false;
    whenReady([] { return AppFixture::shown(kavora::forms().SelectFileForm); },
              [&] {
                  QWidget* d = kavora::forms().SelectFileForm->widget();
                  auto* list = d->findChild<QListWidget*>("FileList");
                  for (int i = 0; i < list->count(); ++i)
                      if (items.contains(list->item(i)->text()))
                          QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                            list->visualItemRect(list->item(i)).center());
                  chosen = true;
                  QTest::mouseClick(d->findChild<QPushButton*>("comOKpc"), Qt::LeftButton);
              });
    QTest::mouseClick(kavora::forms().OpenForm->widget()->findChild<QLabel*>("Update_ECR_data"), Qt::LeftButton);
    if (!chosen)
        qWarning("the selection dialog never showed");
}

// Update ECR data; in the selection dialog `choose` picks the items the way
// a user does, then From ECR. Returns the lines the dialog offered.
QStringList receiveFromTheRegister(const std::function<void(QWidget*, QListWidget*)>& choose)
{
    QStringList offered;
    bool chosen = false;
    whenReady([] { return AppFixture::shown(kavora::forms().SelectFileForm); },
              [&] {
                  QWidget* d = kavora::forms().SelectFileForm->widget();
                  auto* list = d->findChild<QListWidget*>("FileList");
                  for (int i = 0; i < list->count(); ++i)
                      offered << list->item(i)->text();
                  choose(d, list);
                  chosen = true;
                  QTest::mouseClick(d->findChild<QPushButton*>("comOK"), Qt::LeftButton);
              });
    QTest::mouseClick(kavora::forms().OpenForm->widget()->findChild<QLabel*>("Update_ECR_data"), Qt::LeftButton);
    if (!chosen)
        qWarning("the selection dialog never showed");
    return offered;
}

// Every item of the home card's list, as "All items" brings them.
const QStringList kAllHomeCards{"Time presets", "Departments", "PLUs", "Function texts", "Function keys", "Tax tables"};

// Update ECR data, "All items", From ECR.
void receiveAllItems()
{
    receiveFromTheRegister(
        [](QWidget* d, QListWidget*) { QTest::mouseClick(d->findChild<QWidget*>("SelectAllItem"), Qt::LeftButton); });
}

// Update ECR data, "All items", From PC; false when the dialog never showed.
bool allItemsFromThePc()
{
    bool chosen = false;
    whenReady([] { return AppFixture::shown(kavora::forms().SelectFileForm); },
              [&] {
                  QWidget* d = kavora::forms().SelectFileForm->widget();
                  QTest::mouseClick(d->findChild<QWidget*>("SelectAllItem"), Qt::LeftButton);
                  chosen = true;
                  QTest::mouseClick(d->findChild<QPushButton*>("comOKpc"), Qt::LeftButton);
              });
    QTest::mouseClick(kavora::forms().OpenForm->widget()->findChild<QLabel*>("Update_ECR_data"), Qt::LeftButton);
    return chosen;
}

QWidget* shownCardWidget()
{
    ui::FormHost* card = shownCard();
    return card ? card->widget() : nullptr;
}

template <typename T> T* visibleChild(QWidget* w)
{
    for (T* c : w ? w->findChildren<T*>() : QList<T*>())
        if (c->isVisible())
            return c;
    return nullptr;
}

// Opens a card of the home list with Next, as the user does.
void clickButton(QWidget* w, const char* name) { QTest::mouseClick(w->findChild<QPushButton*>(name), Qt::LeftButton); }

// The function texts of a register memory A4.dat: code -> text, blanks cut.
std::map<int, std::string> functionTexts(const std::string& a4)
{
    std::map<int, std::string> out;
    for (const std::string& line : linesOf(a4)) {
        std::string text;
        for (std::size_t i = 2; i + 1 < line.size(); i += 2)
            text += char(std::stoi(line.substr(i, 2), nullptr, 16));
        out[std::stoi(line.substr(0, 2))] = text.substr(0, text.find_last_not_of(' ') + 1);
    }
    return out;
}

// The rows of the Function List grid: key code -> (row, text).
std::map<int, std::pair<int, QString>> functionRows(ui::FlexGrid* g)
{
    std::map<int, std::pair<int, QString>> out;
    for (int r = 1; r < g->rows(); ++r)
        if (!g->textMatrix(r, 0).trimmed().isEmpty())
            out.emplace(g->textMatrix(r, 0).trimmed().toInt(), std::make_pair(r, g->textMatrix(r, 1).trimmed()));
    return out;
}

void clickGridRow(ui::FlexGrid* g, int row)
{
    g->scrollTo(g->model()->index(row, 1));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, 1)).center());
}

// The boxes shown so far, for a failure message.
std::string boxTexts(const Road& r)
{
    std::string out;
    for (const auto& b : r.f.boxes->boxes())
        out += "[" + b.caption + ": " + b.text + "] ";
    return out;
}

// A PC data file of the run, its name matched without regard to case.
std::string dataFile(const Road& r, const std::string& name)
{
    auto lower = [](std::string t) {
        std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return t;
    };
    for (const auto& e : fs::directory_iterator(r.f.path("DATA")))
        if (lower(e.path().filename().string()) == lower(name))
            return readAll(e.path().string());
    return "<missing>";
}

// Every memory file of the register but `except` as the simulator started.
void memoryUnchangedBut(const Road& r, const std::string& except)
{
    for (const auto& e : fs::directory_iterator(std::string(std::getenv("KV_SOURCE_DIR")) + "/tools/ecrsim/memory")) {
        const std::string name = e.path().filename().string();
        if (name != except)
            QVERIFY2(digits(r.memory(name)) == digits(r.seed(name)), name.c_str());
    }
}

}  // namespace

class TransferRoadTest : public QObject {
    Q_OBJECT
private slots:
    void startExchangesStatusWithTheRegister_data()
    {
        QTest::addColumn<QString>("saved");  // COMMAND1.CMD before the start; empty: none
        QTest::newRow("no command file") << QString();
        QTest::newRow("damaged header") << QStringLiteral("garbage\r\n/99-00/;x\r\n");
    }
    void startExchangesStatusWithTheRegister()
    {
        QFETCH(QString, saved);
        Road r;
        if (!saved.isEmpty())
            r.f.write("TEMP/COMMAND1.CMD", saved.toStdString());
        QVERIFY(!r.f.start());
        QCOMPARE(r.f.read("TEMP/COMMAND1.CMD"), kHeader);
        QCOMPARE(r.f.read("Communicator/error.txt"), std::string("151\r\n"));
        const std::vector<std::string> log = r.logEntries();
        QCOMPARE(int(log.size()), 1);
        const std::string entry = ",00,000001,/99-00/";
        QVERIFY2(log[0].size() > entry.size() && log[0].substr(log[0].size() - entry.size()) == entry, log[0].c_str());
        QVERIFY(r.converterTails().empty());
        QVERIFY(r.f.boxes->boxes().empty());
        QVERIFY(AppFixture::shown(kavora::forms().OpenForm));
        QVERIFY(kavora::appState().transfer.InitialStatusDone);
    }

    void registerOfAnotherModelGivesOneBox()
    {
        Road r({"--model", "RQ-K515"});
        QVERIFY(!r.f.start());
        QCOMPARE(int(r.f.boxes->boxes().size()), 1);
        QCOMPARE(r.f.box(0).text, kavora::GetMessageText(90, 8));
        QCOMPARE(r.f.box(0).style, 16);
        QVERIFY(AppFixture::shown(kavora::forms().OpenForm));
        QVERIFY(kavora::appState().transfer.InitialStatusDone);
    }

    // Receive three items; the PC data edited as the PLU card saves it
    // (PLU 0001 at 2.50, PLU 0002 deleted); Exit on the home card, Yes to
    // the send question, No to the save question.
    void receiveEditAndSendBack()
    {
        Road r;
        QVERIFY(!r.f.start());
        receiveThreeItems();
        QCOMPARE(r.f.read("TEMP/COMMAND1.CMD"),
                 kHeader + "/21-00/D0/;C:\\KAVTEST\\TEMP\\mtimtbl\r\n/21-00/01///B000/;C:\\KAVTEST\\TEMP\\deptdata\r\n"
                           "/20-00/11///B000/;C:\\KAVTEST\\TEMP\\pludata\r\n");
        const std::vector<std::string> tails = r.converterTails();
        QCOMPARE(int(tails.size()), 3);
        QCOMPARE(tails[0], std::string("/r C:\\KAVTEST\\Kavrsys.ini Time_Preset"));
        QCOMPARE(tails[1], std::string("/r C:\\KAVTEST\\Kavrsys.ini Department"));
        QCOMPARE(tails[2], std::string("/r C:\\KAVTEST\\Kavrsys.ini PLU"));
        for (const char* f : {"mtimtbl.lnk", "Deptdata.lnk", "pludata.lnk"})
            QVERIFY2(r.f.exists(std::string("DATA/") + f), f);
        QCOMPARE(r.f.read("TEMP/deptdata.rec"), std::string("01,02\r\n"));
        QCOMPARE(r.f.read("TEMP/pludata.rec"), std::string("0001,0002,0003\r\n"));
        std::vector<std::string> log = r.logEntries();
        QCOMPARE(int(log.size()), 4);
        QVERIFY(allResultsOk(log));
        auto* combo = kavora::forms().StartForm->widget()->findChild<ui::VbCombo*>("Combo2");
        QVERIFY(combo);
        QStringList items;
        for (int i = 0; i < combo->listCount(); ++i)
            items << combo->list(i);
        QCOMPARE(items, (QStringList{"Time presets", "Departments", "PLUs"}));
        QVERIFY(!kavora::forms().OpenForm->isLoaded());
        QVERIFY(r.f.boxes->boxes().empty());

        // What the PLU card saves: 0001 at 2.50, 0002 gone.
        std::string edited;
        for (const std::string& line : linesOf(r.f.read("DATA/pludata.lnk"))) {
            if (line.rfind("0002,", 0) == 0)
                continue;
            std::string l = line;
            if (l.rfind("0001,", 0) == 0) {
                const std::size_t at = l.find(",000120,");
                QVERIFY(at != std::string::npos);
                l.replace(at, 8, ",000250,");
            }
            edited += l + "\r\n";
        }
        r.f.write("DATA/pludata.lnk", edited);

        r.f.boxes->answer(ui::vbYes).answer(ui::vbNo);
        kavora::forms().StartForm->widget()->findChild<QPushButton*>("Command1")->click();
        QCOMPARE(int(r.f.boxes->pending()), 0);
        QCOMPARE(int(r.f.boxes->boxes().size()), 2);
        QCOMPARE(r.f.read("TEMP/COMMAND1.CMD"),
                 kHeader + "/10-00/;C:\\KAVTEST\\TEMP\\mtimtbl\r\n/10-00/;C:\\KAVTEST\\TEMP\\deptdata\r\n"
                           "/10-02/;C:\\KAVTEST\\TEMP\\fl110101del\r\n/10-00/;C:\\KAVTEST\\TEMP\\pludata\r\n");
        std::string plu = "11,00,01F4,00,0000,01,01,03,25,00,00,00,00,00,";
        for (int i = 0; i < 73; ++i)
            plu += i ? ",00" : "00";
        QCOMPARE(r.handed("fl110101del.fds"), plu + "\r\n");
        const std::string del = r.handed("fl110101del.dat");
        QVERIFY2(del.rfind("0002,01,0,2,", 0) == 0 && del.size() > 6 && del.substr(del.size() - 8) == ",0E,00\r\n",
                 del.c_str());
        QCOMPARE(int(linesOf(del).size()), 1);
        QVERIFY(fs::exists(r.snap + "/Deptdatadel.dat"));
        QCOMPARE(r.handed("Deptdatadel.dat"), std::string());
        QVERIFY2(r.handed("Deptdatadel.fds").rfind("01,00,000A,", 0) == 0, r.handed("Deptdatadel.fds").c_str());
        QCOMPARE(r.f.read("TEMP/pludata.rec"), std::string("0001,0003\r\n"));
        log = r.logEntries();
        QCOMPARE(int(log.size()), 5);
        QVERIFY(allResultsOk(log));

        r.stopRegister();
        const std::vector<std::string> seedPlu = linesOf(r.seed("11.dat"));
        const std::vector<std::string> plus = linesOf(r.memory("11.dat"));
        QCOMPARE(int(plus.size()), 2);
        std::string first = seedPlu[0];
        first.replace(18, 6, "000250");
        QCOMPARE(plus[0], first);
        QCOMPARE(plus[1], seedPlu[2]);
        QCOMPARE(r.memory("01.dat"), r.seed("01.dat"));
        QCOMPARE(r.memory("D0.dat"), r.seed("D0.dat"));
        QVERIFY(readAll(r.trace).find("F0 /10-02/") != std::string::npos);
    }

    // The natural first step on the simulator `make run` starts: every item
    // of the shipped selection comes from the register's sample memory.
    void allItemsFromTheMakeRunRegister()
    {
        Road r({}, true);
        QVERIFY(!r.f.start());
        receiveAllItems();
        QCOMPARE(r.f.read("Communicator/error.txt"), std::string("151\r\n"));
        QVERIFY(r.f.boxes->boxes().empty());
        QVERIFY(AppFixture::shown(kavora::forms().StartForm));
        QCOMPARE(listed(homeCards()), kAllHomeCards);
        for (const char* f :
             {"mtimtbl.lnk", "Deptdata.lnk", "pludata.lnk", "FuncText.lnk", "mfnctbl.lnk", "mtaxtbl.lnk"})
            QVERIFY2(r.f.exists(std::string("DATA/") + f), f);
        const std::vector<std::string> tax = linesOf(r.f.read("DATA/mtaxtbl.lnk"));
        QCOMPARE(int(tax.size()), 4);
        std::string filler;
        for (int i = 0; i < 65; ++i)
            filler += ",00";
        QCOMPARE(tax[1], "00060000,02,000100,0001,000009,000009,16,17,17,16,17,17,FF" + filler);
        QVERIFY(allResultsOk(r.logEntries()));

        // Each card opens on what came: its values fit the card's definitions.
        kavora::Forms& fm = kavora::forms();
        for (const char* name : {"Time presets", "Departments", "PLUs", "Function texts", "Function keys"}) {
            homeCards()->setListIndex(listed(homeCards()).indexOf(name));
            QTest::mouseClick(fm.StartForm->widget()->findChild<QPushButton*>("Command4"), Qt::LeftButton);
            QVERIFY2(AppFixture::shown(fm.Template1), name);
            QVERIFY2(r.f.boxes->boxes().empty(), name);
            QTest::mouseClick(fm.Template1->widget()->findChild<QPushButton*>("Command2"), Qt::LeftButton);
            QVERIFY2(AppFixture::shown(fm.StartForm), name);
        }
    }

    // Apply without a change on every card writes every data file of a
    // receive back byte for byte; the same on the tax card, its own window.
    void applyWithoutAChangeKeepsTheReceivedFiles()
    {
        Road r({}, true);
        QVERIFY(!r.f.start());
        receiveAllItems();
        QCOMPARE(r.f.read("Communicator/error.txt"), std::string("151\r\n"));
        const std::string set = r.f.env->path() + "/received";
        fs::create_directories(set);
        for (const auto& [name, bytes] : filesIn(r.f.path("DATA")))
            std::ofstream(set + "/" + name, std::ios::binary) << bytes;
        QVERIFY(fs::exists(set + "/FuncText.lnk"));

        // The card window's cards, each in a cardprobe of its own.
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        // Platform settings of its own: this run's map drive C: to the installation.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KAVORA_PLATFORM_INI", QString::fromStdString(r.f.env->path() + "/cardprobe.platform.ini"));
        check.setProcessEnvironment(env);
        check.start("python3", {QString::fromStdString(std::string(std::getenv("KV_SOURCE_DIR")) +
                                                       "/tests/cards/qt/windows/apply_keeps_files.py"),
                                QString::fromStdString(std::string(std::getenv("KV_TOOL_DIR")) + "/cardprobe"),
                                QString::fromStdString(std::string(std::getenv("KV_SOURCE_DIR")) + "/data"),
                                QString::fromStdString(set)});
        QVERIFY(check.waitForFinished(400000));
        QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0, check.readAll().constData());

        // The tax card on the received tables, then on the record fixture.
        for (const bool fixture : {false, true}) {
            if (fixture)
                r.f.copyRecords("mtaxtbl.lnk", "DATA/mtaxtbl.lnk");
            const std::string before = r.f.read("DATA/mtaxtbl.lnk");
            openFromHome("Tax tables");
            ui::FormHost* tax = kavora::forms().TaxForm;
            QVERIFY(AppFixture::shown(tax));
            r.f.boxes->clear();
            QTest::mouseClick(tax->widget()->findChild<QPushButton*>("Command1"), Qt::LeftButton);
            if (!r.f.boxes->boxes().empty()) {
                // The card's own check of a table may refuse it (it then writes
                // nothing): Home without a change leaves the card.
                QVERIFY(AppFixture::shown(tax));
                QTest::mouseClick(tax->widget()->findChild<QPushButton*>("Command2"), Qt::LeftButton);
                QCOMPARE(int(r.f.boxes->boxes().size()), 1);
            }
            QVERIFY(AppFixture::shown(kavora::forms().StartForm));
            QCOMPARE(r.f.read("DATA/mtaxtbl.lnk"), before);
        }
    }

    // A price typed and not applied, then the window's close box: the card's
    // own save question comes first, and a Yes to it and to saving the
    // working data brings the price back in the next run's From PC.
    void quitThroughTheCloseBoxKeepsATypedPrice()
    {
        std::map<std::string, std::string> saved;
        {
            Road r;
            QVERIFY(!r.f.start());
            receiveThreeItems();
            QVERIFY(AppFixture::shown(kavora::forms().StartForm));
            ui::FormHost* card = openPluItem();
            QVERIFY(card);
            QWidget* price = controlTagged(card, "Price");
            QVERIFY(price);
            price->setFocus();
            QTest::keyClick(price, Qt::Key_End);
            QTest::keyClick(price, Qt::Key_Home, Qt::ShiftModifier);
            QTest::keyClicks(price, "345");  // cents
            const std::string asked[] = {kavora::GetMessageText(0, 8), kavora::GetMessageText(0, 7),
                                         kavora::GetMesText("Save tmpfile Dialog", "msg")};
            r.f.boxes->clear();
            r.f.boxes->answer(ui::vbYes).answer(ui::vbYes).answer(ui::vbYes);
            AppFixture::closeBox(card);
            QCOMPARE(int(r.f.boxes->boxes().size()), 3);
            for (int i = 0; i < 3; ++i)
                QCOMPARE(r.f.box(std::size_t(i)).text, asked[i]);
            QVERIFY(r.f.endCode);
            saved = filesIn(r.f.path("CUR"));
            QVERIFY(!saved.empty());
        }
        Road r;
        for (const auto& [name, bytes] : saved)
            r.f.write("CUR/" + name, bytes);
        QVERIFY(!r.f.start());
        fromThePc({"PLUs"});
        QVERIFY(AppFixture::shown(kavora::forms().StartForm));
        QVERIFY(r.f.read("DATA/pludata.lnk").find(",000345,") != std::string::npos);
        ui::FormHost* card = openPluItem();
        QVERIFY(card);
        const QString shown = controlTagged(card, "Price")->property("text").toString();
        QVERIFY2(shown.endsWith("3.45"), qPrintable(shown));
    }

    // All items from the register as `make run` starts it: the function
    // texts card shows the register's codes and texts, the function list each
    // key's text, and a row opens the card of its key with that key's text.
    // A text changed on the texts card reaches the register and nothing else
    // changes there.
    void functionTextsAndKeysFromTheMakeRunRegister()
    {
        Road r({}, true);
        QVERIFY(!r.f.start());
        receiveAllItems();
        QCOMPARE(r.f.read("Communicator/error.txt"), std::string("151\r\n"));
        const std::map<int, std::string> texts = functionTexts(r.seed("A4.dat"));
        QCOMPARE(int(texts.size()), 11);

        openFromHome("Function texts");
        QWidget* card = shownCardWidget();
        QVERIFY(card);
        auto* numbers = visibleChild<ui::VbCombo>(card);
        auto* text = visibleChild<ui::VbTextBox>(card);
        QVERIFY(numbers && text);
        QCOMPARE(numbers->listCount(), 11);
        std::map<int, std::string> shown;
        numbers->setFocus();
        QTest::keyClick(numbers, Qt::Key_Home);
        for (int i = 0; i < numbers->listCount(); ++i) {
            if (i > 0)
                QTest::keyClick(numbers, Qt::Key_Down);
            shown[numbers->text().toInt()] = text->text().trimmed().toStdString();
        }
        QCOMPARE(shown, texts);
        // CASH's text changed and applied
        QTest::keyClick(numbers, Qt::Key_Home);
        while (numbers->text().toInt() != 23)
            QTest::keyClick(numbers, Qt::Key_Down);
        text->setFocus();
        text->selectAll();
        QTest::keyClicks(text, "CASH-T");
        QTest::keyClick(text, Qt::Key_Return);
        clickButton(card, "Command1");
        QVERIFY(AppFixture::shown(kavora::forms().StartForm));

        openFromHome("Function keys");
        card = shownCardWidget();
        auto* grid = visibleChild<ui::FlexGrid>(card);
        QVERIFY(grid);
        auto rows = functionRows(grid);
        for (const auto& [code, t] : texts)
            if (rows.count(code))
                QCOMPARE(rows[code].second.toStdString(), code == 23 ? std::string("CASH-T") : t);
        QVERIFY(rows.count(23) && rows.count(1));
        clickGridRow(grid, rows[23].first);
        QCOMPARE(kavora::globals().CurrentCardName, std::string("Function CASH"));
        QCOMPARE(visibleChild<ui::VbTextBox>(shownCardWidget())->text().trimmed(), QString("CASH-T"));
        clickButton(shownCardWidget(), "Command3");
        QCOMPARE(kavora::globals().CurrentCardName, std::string("Function List"));
        grid = visibleChild<ui::FlexGrid>(shownCardWidget());
        clickGridRow(grid, functionRows(grid)[1].first);
        QCOMPARE(kavora::globals().CurrentCardName, std::string("Function (-)1"));
        QCOMPARE(visibleChild<ui::VbTextBox>(shownCardWidget())->text().trimmed(), QString::fromStdString(texts.at(1)));
        QVERIFY2(r.f.boxes->boxes().empty(), boxTexts(r).c_str());
        clickButton(shownCardWidget(), "Command2");
        QVERIFY(AppFixture::shown(kavora::forms().StartForm));

        r.f.boxes->answer(ui::vbYes).answer(ui::vbNo);
        kavora::forms().StartForm->widget()->findChild<QPushButton*>("Command1")->click();
        QCOMPARE(int(r.f.boxes->boxes().size()), 2);
        QCOMPARE(r.f.read("Communicator/error.txt"), std::string("151\r\n"));
        r.stopRegister();
        std::map<int, std::string> want = texts;
        want[23] = "CASH-T";
        QCOMPARE(functionTexts(r.memory("A4.dat")), want);
        memoryUnchangedBut(r, "A4.dat");
    }

    // The working data saved after All items goes back from the PC in a new run: every
    // item sends (its descriptor from the factory store) and the register
    // ends as it was saved.
    void savedItemsSendBackFromThePc()
    {
        std::map<std::string, std::string> saved;
        {
            Road r({}, true);
            QVERIFY(!r.f.start());
            receiveAllItems();
            QCOMPARE(r.f.read("Communicator/error.txt"), std::string("151\r\n"));
            r.f.boxes->answer(ui::vbNo).answer(ui::vbYes);
            kavora::forms().StartForm->widget()->findChild<QPushButton*>("Command1")->click();
            QCOMPARE(int(r.f.boxes->boxes().size()), 2);
            QVERIFY(AppFixture::shown(kavora::forms().OpenForm));
            saved = filesIn(r.f.path("CUR"));
            QVERIFY(!saved.empty());
        }

        // A new run on the saved set, against a register holding the sample memory again.
        Road r({}, true);
        for (const auto& [name, bytes] : saved)
            r.f.write("CUR/" + name, bytes);
        QVERIFY(!r.f.start());
        QVERIFY(allItemsFromThePc());
        QVERIFY(AppFixture::shown(kavora::forms().StartForm));
        QCOMPARE(listed(homeCards()), kAllHomeCards);

        r.f.boxes->answer(ui::vbYes).answer(ui::vbNo);
        kavora::forms().StartForm->widget()->findChild<QPushButton*>("Command1")->click();
        QCOMPARE(r.f.read("Communicator/error.txt"), std::string("151\r\n"));
        r.stopRegister();
        memoryUnchangedBut(r, "");
    }

    // The factory data set holds every item: each card of the home list
    // opens on it, and its save replaces the whole saved set, so that the
    // next From PC opens the factory values of every item, nothing of the
    // set saved before.
    void factoryDataSetReplacesEverySavedItem()
    {
        Road r({}, true);
        QVERIFY(!r.f.start());
        receiveAllItems();
        // the user's own texts and tax tables, saved
        std::string own = r.f.read("DATA/FuncText.lnk");
        own.replace(0, 26, "\"4F574E202020202020202020\"");
        r.f.write("DATA/FuncText.lnk", own);
        std::string tax = r.f.read("DATA/mtaxtbl.lnk");
        tax.replace(0, 8, "00099000");
        r.f.write("DATA/mtaxtbl.lnk", tax);
        r.f.boxes->answer(ui::vbNo).answer(ui::vbYes);
        kavora::forms().StartForm->widget()->findChild<QPushButton*>("Command1")->click();
        QVERIFY(AppFixture::shown(kavora::forms().OpenForm));

        QTest::mouseClick(kavora::forms().OpenForm->widget()->findChild<QLabel*>("New_ECR_data"), Qt::LeftButton);
        QVERIFY(AppFixture::shown(kavora::forms().StartForm));
        QCOMPARE(listed(homeCards()), kAllHomeCards);
        kavora::Forms& fm = kavora::forms();
        for (const QString& name : kAllHomeCards) {
            openFromHome(name);
            if (name == "Tax tables") {
                QVERIFY(AppFixture::shown(fm.TaxForm));
                clickButton(fm.TaxForm->widget(), "Command3");
            } else {
                QVERIFY2(shownCardWidget(), qPrintable(name));
                clickButton(shownCardWidget(), "Command2");
            }
            QVERIFY2(r.f.boxes->boxes().size() == 2, (name.toStdString() + boxTexts(r)).c_str());
            QVERIFY2(AppFixture::shown(fm.StartForm), qPrintable(name));
        }
        r.f.boxes->answer(ui::vbNo).answer(ui::vbYes);
        fm.StartForm->widget()->findChild<QPushButton*>("Command1")->click();
        QVERIFY(AppFixture::shown(fm.OpenForm));

        QVERIFY(allItemsFromThePc());
        QVERIFY(AppFixture::shown(fm.StartForm));
        QCOMPARE(listed(homeCards()), kAllHomeCards);
        for (const char* name :
             {"mtimtbl.lnk", "pludata.lnk", "FuncText.lnk", "FuncText.bck", "Mfnctbl.lnk", "mtaxtbl.lnk"})
            QVERIFY2(dataFile(r, name) == AppFixture::readSource(std::string("data/mrs/") + name), name);
    }

    // The one tax choice alone: received, the rate of table 1 changed on the
    // tax card and applied, sent on Exit; the register holds the new rate.
    void taxRateChangeReachesTheRegister()
    {
        Road r;
        QVERIFY(!r.f.start());
        const QStringList offered = receiveFromTheRegister([](QWidget*, QListWidget* list) {
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text() == "Tax tables")
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                      list->visualItemRect(list->item(i)).center());
        });
        QCOMPARE(offered.filter("tax", Qt::CaseInsensitive), QStringList{"Tax tables"});
        QCOMPARE(r.f.read("TEMP/COMMAND1.CMD"), kHeader + "/20-00/D7/;C:\\KAVTEST\\TEMP\\mtaxtbl\r\n");
        const std::vector<std::string> tails = r.converterTails();
        QCOMPARE(int(tails.size()), 1);
        QCOMPARE(tails[0], std::string("/r C:\\KAVTEST\\Kavrsys.ini TAX"));
        QCOMPARE(listed(homeCards()), QStringList{"Tax tables"});

        ui::VbCombo* cards = homeCards();
        cards->setFocus();
        QTest::keyClick(cards, Qt::Key_Return);
        ui::FormHost* tax = kavora::forms().TaxForm;
        QVERIFY(AppFixture::shown(tax));
        auto* rate = tax->widget()->findChild<ui::VbTextBox*>("TaxRate");
        QCOMPARE(rate->text(), QString("8.2500"));
        rate->setFocus();
        rate->selectAll();
        QTest::keyClicks(rate, "7.5");
        QTest::keyClick(rate, Qt::Key_Return);
        QTest::mouseClick(tax->widget()->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QVERIFY(AppFixture::shown(kavora::forms().StartForm));
        QCOMPARE(int(linesOf(r.f.read("DATA/mtaxtbl.lnk")).size()), 4);

        r.f.boxes->answer(ui::vbYes).answer(ui::vbNo);
        kavora::forms().StartForm->widget()->findChild<QPushButton*>("Command1")->click();
        QCOMPARE(int(r.f.boxes->boxes().size()), 2);
        QCOMPARE(r.f.read("Communicator/error.txt"), std::string("151\r\n"));
        QCOMPARE(r.f.read("TEMP/COMMAND1.CMD"), kHeader + "/10-00/;C:\\KAVTEST\\TEMP\\mtaxtbl\r\n");

        r.stopRegister();
        std::string want = digits(r.seed("D7.dat"));
        want.replace(0, 8, "00075000");
        QCOMPARE(digits(r.memory("D7.dat")), want);
    }

    // The logo send with the fake logo maker: the MRS descriptor deciphered
    // by the real cipher library, the work file sent to the register.
    void logoSendWithTheFakeLogoMaker()
    {
        Road r;
        QVERIFY(!r.f.start());
        fs::copy_file(KV_FAKE_GLYPHEX, r.f.path("glyphex"), fs::copy_options::overwrite_existing);
        const std::string glog = r.f.env->path() + "/glyphex.log";
        setenv("FAKE_GLYPHEX_LOG", glog.c_str(), 1);
        setenv("FAKE_GLYPHEX_RESULT", "true", 1);
        setenv("FAKE_GLYPHEX_WRK", "5760", 1);
        QTest::mouseClick(kavora::forms().OpenForm->widget()->findChild<QLabel*>("ComLogoMake"), Qt::LeftButton);
        for (const char* v : {"FAKE_GLYPHEX_LOG", "FAKE_GLYPHEX_RESULT", "FAKE_GLYPHEX_WRK"})
            unsetenv(v);
        QCOMPARE(readAll(glog), std::string("tail=[ChildSendUncndMT] show=show\n"));
        QCOMPARE(r.f.read("TEMP/COMMAND1.CMD"), kHeader + "/10-00/;C:\\KAVTEST\\TEMP\\mlgitbl\r\n");
        QVERIFY(r.f.boxes->boxes().empty());
        QVERIFY(!r.f.exists("Image.dat"));
        for (const auto& e : fs::directory_iterator(r.f.path("TEMP"))) {
            std::string ext = e.path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
            QVERIFY2(ext != ".fds" && ext != ".dat", e.path().c_str());
        }
        QVERIFY(!kavora::appState().transfer.LogoTransfer);
        QCOMPARE(kavora::globals().DataOrigin, 0);
        QVERIFY(AppFixture::shown(kavora::forms().OpenForm));

        r.stopRegister();
        QCOMPARE(digits(r.memory("E0.fds")), "00E01680" + zeros(170));
        const std::string wrk = r.f.read("Image.wrk");
        QCOMPARE(int(wrk.size()), 5760);
        const std::string hex = hexOf(wrk);
        QCOMPARE(digits(r.memory("E0.dat")), hex);
    }

    // The whole logo road: the real logo maker as kavora's child, answered
    // by its UI script, converts the shipped picture; kavora sends it.
    void logoRoadWithTheRealLogoMaker()
    {
        Road r;
        QVERIFY(!r.f.start());
        const std::string script = r.f.env->path() + "/glyphex.script";
        std::ofstream(script) << "form ImageMsgBox Command1_0\nopen C:\\KAVTEST\\logo\\shoplogo.bmp\n"
                                 "form ImageWindow Command1_0\n";
        setenv("KAVORA_UI_SCRIPT_GLYPHEX", script.c_str(), 1);
        QTest::mouseClick(kavora::forms().OpenForm->widget()->findChild<QLabel*>("ComLogoMake"), Qt::LeftButton);
        unsetenv("KAVORA_UI_SCRIPT_GLYPHEX");
        const std::string cmd = r.f.read("TEMP/COMMAND1.CMD");
        const std::string tail = "/10-00/;C:\\KAVTEST\\TEMP\\mlgitbl\r\n";
        QVERIFY2(cmd.size() > tail.size() && cmd.substr(cmd.size() - tail.size()) == tail, cmd.c_str());
        QVERIFY(r.f.boxes->boxes().empty());
        QVERIFY(AppFixture::shown(kavora::forms().OpenForm));
        QVERIFY(!kavora::appState().transfer.LogoTransfer);

        r.stopRegister();
        const std::string wrk = r.f.read("Image.wrk");
        QCOMPARE(int(wrk.size()), 5760);
        const std::string hex = hexOf(wrk);
        QCOMPARE(digits(r.memory("E0.dat")), hex);
        QCOMPARE(hex, blackDotsHex(r.f.read("logo/shoplogo.bmp"), 360, 120, 48));
    }

    // A fresh copy of the installation, kavora never started there: the
    // folder keys still hold the shipped C:\KAVORA\ values.
    void glyphexAloneSendsOnAFreshInstallation()
    {
        Road r;
        QVERIFY(r.f.read("Meltsys.ini").find("dirname=C:\\KAVORA\\Communicator") != std::string::npos);
        const std::string err = sendLogoWithGlyphexAlone(r);
        QVERIFY2(err.find(shippedConfirmBoxLine()) != std::string::npos, err.c_str());
        QVERIFY2(err.find("] The logo was sent to the register.\n") != std::string::npos, err.c_str());
        r.stopRegister();
        QCOMPARE(digits(r.memory("E0.dat")), blackDotsHex(r.f.read("logo/shoplogo.bmp"), 360, 120, 48));
    }

    // kavora's exit leaves its definition set enciphered; glyphex alone still
    // shows its texts, sends, and leaves the set enciphered.
    void glyphexAloneAfterKavoraRan()
    {
        Road r;
        QVERIFY(!r.f.start());
        r.f.boxes->answer(ui::vbYes);
        AppFixture::closeBox(kavora::forms().OpenForm);
        QCOMPARE(r.f.endCode, std::optional<int>(0));
        QVERIFY(!r.f.exists("Mes_Text.ini"));
        const std::string enciphered = r.f.read("INI/mes_text.ini");
        QVERIFY(!enciphered.empty());

        const std::string err = sendLogoWithGlyphexAlone(r);
        QVERIFY2(err.find(shippedConfirmBoxLine()) != std::string::npos, err.c_str());
        QVERIFY2(err.find("] The logo was sent to the register.\n") != std::string::npos, err.c_str());
        QVERIFY(!r.f.exists("Mes_Text.ini"));
        QVERIFY(!r.f.exists("kavora.ini"));
        QCOMPARE(r.f.read("INI/mes_text.ini"), enciphered);
        QVERIFY(r.f.read("scramble.ini").find("switch=/s") != std::string::npos);
        r.stopRegister();
        QCOMPARE(digits(r.memory("E0.dat")), blackDotsHex(r.f.read("logo/shoplogo.bmp"), 360, 120, 48));
    }
};

QTEST_MAIN(TransferRoadTest)
#include "road_test.moc"
