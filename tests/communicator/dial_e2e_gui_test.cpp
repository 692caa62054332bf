// The modem road through the real main window and its menus, over the real
// link library in a copy of the staged program folder: a time-out that leaves
// the port free for the next opening and for Dial OFF; a connected dial whose
// status exchange runs through the real engine and the scripted modem to the
// register simulator; the same run with a stand-in engine that reports the
// port it was handed; and the wizard's generated command lines.
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "app/views.h"
#include "windows/dial_windows.h"
#include "filedlg/filedlg.h"
#include "modemsim.h"
#include "msgbox/msgbox.h"
#include "plat/ini.h"
#include "plat/init.h"
#include "plat/modemlines.h"
#include "plat/path.h"
#include "plat/qt_ansi.h"
#include "plat/testing.h"
#include "program/shared_procs.h"
#include "wizard_settings.h"

namespace fs = std::filesystem;
using namespace comm;

namespace {

using Rules = std::vector<modemsim::Rule>;

std::string readBytes(const std::string& native)
{
    std::ifstream in(native, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string catalogueText(const std::string& catalogue, int number)
{
    std::string t = readBytes(catalogue).substr(std::size_t(number - 1) * 128, 120);
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
}

// The pause after the init command is shown with real time by the modem road
// tests; here it is cut so a run stays short. Every other wait is real.
struct ShortInitPause : Sleeper {
    QtSleeper real;
    void sleep(int ms) override { real.sleep(ms >= 5000 ? 100 : ms); }
};

// What the status window showed when it appeared.
struct StatusWatch : QObject {
    QString title, text;
    int shown = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            if (auto* v = qobject_cast<CommStsView*>(o)) {
                ++shown;
                title = v->windowTitle();
                for (QLabel* l : v->findChildren<QLabel*>())
                    if (l->isVisibleTo(v))
                        text += l->text();
            }
        return false;
    }
};

// Descriptors of this process on the character device `rdev`, but `except`.
int fdsOnDevice(dev_t rdev, int except)
{
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(e.path().filename().c_str());
        struct stat st {};
        if (fd != except && ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == rdev)
            ++n;
    }
    return n;
}

// A copy of the staged program folder with its own engine, the main window
// over it, COM1 on a scripted modem whose lines report DSR, CTS and DCD on.
struct Rig {
    enum class Engine { Real, Fake };
    std::unique_ptr<plat::testing::ScopedEnv> env = std::make_unique<plat::testing::ScopedEnv>();
    std::string p;  // program folder, native
    CommState st;
    std::unique_ptr<MeltrinProfile> profile;
    std::unique_ptr<LinkApi> link;
    ShortInitPause sleeper;
    ui::ScriptedFileDialogs dialogs;
    ui::ScriptedMessageBoxes boxes{ui::ScriptedMessageBoxes::Unscripted::Record};
    std::unique_ptr<Program> prog;
    std::unique_ptr<MeltrinForm> form;
    modemsim::ModemSim sim;
    std::optional<plat::LinesFile> lines;
    QProcess ecr;
    std::string ecrSlave, ecrLines;  // the register simulator's pty and its modem lines

    Rig(Engine engine, Rules modem)
    {
        plat::ini::clearCache();
        boxes.answerRestWith(1);
        env->setSetting("Drives", "C", env->path());
        fs::create_directories(env->path() + "/W");
        p = env->path() + "/Comm";
        fs::copy(std::string(std::getenv("KV_INSTALL_DIR")) + "/Communicator", p, fs::copy_options::recursive);
        if (engine == Engine::Fake) {
            fs::remove(p + "/MeltrnRs");
            fs::copy_file(std::string(std::getenv("KV_TOOL_DIR")) + "/fake_engine_modem", p + "/MeltrnRs");
            ::setenv("FAKE_ENGINE_LOG", (env->path() + "/engine.log").c_str(), 1);
        }
        auto lf = plat::LinesFile::create(env->path() + "/lines", true, true, true);
        if (lf)
            lines.emplace(std::move(*lf));
        env->setSetting("ModemLines", "COM1", "file:" + env->path() + "/lines");
        if (!sim.start(std::move(modem), 300))
            qFatal("modemsim did not start");
        env->setSetting("Serial", "COM1", sim.slavePath());

        st.setProgramFolder(plat::toWindows(p));
        set("Modem Information", "InitCommand", "ATZ");
        set("Dial Setting Information", "DialSetting", "0");
        profile = std::make_unique<MeltrinProfile>(st.g_IniPath);
        link = makeMtDllLink(st.programFolder);
        prog = std::make_unique<Program>(st, *profile, *link, sleeper, dialogs);
        form = std::make_unique<MeltrinForm>(*prog);
        if (prog->load(*form, false) != Program::LoadResult::Loaded)
            qFatal("the program did not load");
        form->show();
        form->firstActivation(" ");
    }
    ~Rig()
    {
        prog->unload();
        form.reset();
        prog.reset();
        link.reset();
        sim.stop();
        if (ecr.state() != QProcess::NotRunning) {
            ecr.terminate();
            ecr.waitForFinished(5000);
        }
        ::unsetenv("FAKE_ENGINE_LOG");
    }
    void set(const char* sec, const char* key, const char* value)
    {
        plat::WritePrivateProfileString(sec, key, value, st.g_IniPath.c_str());
    }
    // The register simulator on a pty of its own; the modem relays to it after CONNECT.
    bool startRegister()
    {
        const std::string mem = env->path() + "/mem";
        fs::create_directories(mem);
        for (const char* f : {"01.dat", "01.fds", "11.dat", "11.fds", "11.002", "D0.dat", "D0.fds"})
            fs::copy_file(std::string(std::getenv("KV_SOURCE_DIR")) + "/tests/fixtures/ecr/" + f, mem + "/" + f);
        ecr.start(QString::fromStdString(std::string(std::getenv("KV_TOOL_DIR")) + "/ecrsim"),
                  {"--memory", QString::fromStdString(mem), "--tick-ms", "20"});
        if (!ecr.waitForStarted(5000))
            return false;
        QByteArray out;
        while (!out.contains('\n') && ecr.waitForReadyRead(5000))
            out += ecr.readAllStandardOutput();
        const QList<QByteArray> words = out.trimmed().split(' ');
        if (words.size() < 3 || words[0] != "ecrsim")
            return false;
        ecrSlave = words[2].toStdString();
        if (words.size() >= 5)
            ecrLines = words[4].toStdString();
        sim.setRelay(ecrSlave);
        return true;
    }
    void setEditorText(const QString& text) { form->editor()->setPlainText(text); }
    // Dial ON from the menu, the number typed into the pad, Dial; returns when
    // the pad is closed again.
    void dialFromMenu(const QString& number)
    {
        QTimer::singleShot(0, [&] {
            DialerView& d = form->dialWindows().dialer();
            QTest::keyClicks(d.findChild<QLineEdit*>("txtDial"), number);
            QTest::mouseClick(d.findChild<QPushButton*>("cmdDial"), Qt::LeftButton);  // returns when dialling ended
            d.reject();
        });
        form->action(2, 1)->trigger();
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& b : boxes.boxes())
            out.push_back(b.text);
        return out;
    }
    std::string catalogue(int n) const { return catalogueText(p + "/msgdat/message.dat", n); }
    std::vector<std::string> commands() const
    {
        std::vector<std::string> out;
        for (const auto& c : sim.commands())
            out.push_back(c.text);
        return out;
    }
    dev_t portDevice() const
    {
        struct stat st {};
        ::fstat(sim.slaveFd(), &st);
        return st.st_rdev;
    }
    std::string cmdTmpBytes() const { return readBytes(*plat::toNative(CmdTmpPath())); }
};

const QString kStatusText = "000001,1,2,1,C:\\W\\M.LOG\n/99-00/;C:\\W\\status";

}  // namespace

class DialEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void timeOutLeavesThePortForTheNextOpeningAndDialOff();
    void connectedDialRunsTheStatusExchangeThroughTheEngine();
    void connectedDialHandsThePortToTheEngine();
    void wizardRewritesTheLastReceiveOfTheEditorText();
    void wizardFileChoices();
    void savedWizardFilesRunAgainstTheRegister();
};

void DialEndToEndTest::timeOutLeavesThePortForTheNextOpeningAndDialOff()
{
    Rig r(Rig::Engine::Fake, Rules{{"ATD", ""}, {"*", "OK"}});
    r.set("Dialing Information", "TimeOut", "1200");
    r.set("Modem Information", "EndCommand", nullptr);
    r.set("Modem Information", "ModeChangeFlag", nullptr);
    r.set("Serial Port Information", "ComPortIdx", "0");
    r.setEditorText(kStatusText);
    r.dialFromMenu(" 0123 ");
    QTRY_COMPARE_WITH_TIMEOUT(r.commands(), (std::vector<std::string>{"ATZ", "ATDT0123", "ATH0"}), 10000);
    QCOMPARE(r.texts(), std::vector<std::string>{r.catalogue(114)});
    QVERIFY(!r.form->dialWindows().dialer().telephone().isVisible());

    // The same settings once more on the same line: the opening succeeds.
    QCOMPARE(r.link->OpenComm(CmdTmpPath()), 0);
    QCOMPARE(r.link->SendModem("AT\r"), 0);
    QCOMPARE(r.link->CloseComm(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(r.commands().size(), std::size_t(4), 10000);

    // Dial OFF after the dial opens the port again and hangs up.
    r.boxes.clear();
    const std::size_t before = r.sim.received().size();
    r.form->action(2, 2)->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(r.sim.received().substr(before), std::string("ATH\r"), 10000);
    QCOMPARE(r.texts(), std::vector<std::string>{r.catalogue(166)});
}

void DialEndToEndTest::connectedDialRunsTheStatusExchangeThroughTheEngine()
{
    Rig r(Rig::Engine::Real, Rules{{"ATD", "CONNECT 9600"}, {"*", "OK"}});
    QVERIFY(r.startRegister());
    r.setEditorText(kStatusText);
    StatusWatch watch;
    qApp->installEventFilter(&watch);
    r.dialFromMenu("0123");
    qApp->removeEventFilter(&watch);

    QCOMPARE(r.commands(), (std::vector<std::string>{"ATZ", "ATDT0123"}));
    QVERIFY(r.sim.connected());
    QCOMPARE(watch.shown, 1);
    QCOMPARE(watch.title, QString("Communication Status"));
    QCOMPARE(watch.text, QString("Now Communicating..."));
    QCOMPARE(r.texts(), std::vector<std::string>{r.catalogue(151)});
    const std::string log = readBytes(r.env->path() + "/W/M.LOG");
    QVERIFY2(log.find(",00,000001,/99-00/\n") != std::string::npos, log.c_str());
    QVERIFY(fs::exists(r.env->path() + "/W/status.DAT"));
    // The engine drove the lines configured for COM1 on the port it was
    // handed, and lowered DTR at the end of its pass.
    QVERIFY(r.lines && !r.lines->get(plat::LinesFile::kDtrAt));
    QCOMPARE(fdsOnDevice(r.portDevice(), r.sim.slaveFd()), 0);
}

void DialEndToEndTest::connectedDialHandsThePortToTheEngine()
{
    Rig r(Rig::Engine::Fake, Rules{{"ATD", "CONNECT 9600"}, {"*", "OK"}});
    r.setEditorText(kStatusText);
    r.dialFromMenu("0123");

    QCOMPARE(r.texts(), std::vector<std::string>{r.catalogue(151)});
    struct stat port {};
    QCOMPARE(::fstat(r.sim.slaveFd(), &port), 0);
    const std::string log = readBytes(r.env->path() + "/engine.log");
    const std::string want = "run use=1 owner=" + std::to_string(::getpid()) + " handle=";
    QVERIFY2(log.rfind(want, 0) == 0, log.c_str());
    const std::string device = " fd=" + std::to_string(port.st_dev) + ":" + std::to_string(port.st_ino) + " extra=0\n";
    QVERIFY2(log.find(device) != std::string::npos, log.c_str());
    // Our own copy went with CloseComm after the run; only the modem's end is left.
    QCOMPARE(fdsOnDevice(port.st_rdev, r.sim.slaveFd()), 0);
}

namespace {

// Start, the list item `row` with `file` chosen, the terminal number, then
// "Run now": the generated text runs unseen-free through the status window.
// With `saveAs`, "Save as a file" under that name instead.
void walkAndRun(Rig& r, int row, const std::string& file, const std::string& saveAs = {})
{
    r.form->action(0, 7)->trigger();  // Command Wizard
    CmdWizardView& v = r.form->dialWindows().wizardView();
    QVERIFY(v.isVisible());
    QTest::mouseClick(v.nextButton(3), Qt::LeftButton);
    v.findChild<QListWidget*>("lstWiz2")->setCurrentRow(row);
    r.dialogs.answer(file);
    QTest::mouseClick(v.nextButton(2), Qt::LeftButton);
    QVERIFY(v.findChild<QLineEdit*>("txtWiz1_0")->isVisible());
    QTest::mouseClick(v.nextButton(1), Qt::LeftButton);
    v.findChild<QRadioButton*>(saveAs.empty() ? "optWiz3_0" : "optWiz3_1")->setChecked(true);
    if (!saveAs.empty())
        r.dialogs.answer(saveAs);
    QTest::mouseClick(v.nextButton(3), Qt::LeftButton);
    if (saveAs.empty())
        QVERIFY(!v.isVisible());
}

}  // namespace

void DialEndToEndTest::wizardRewritesTheLastReceiveOfTheEditorText()
{
    Rig r(Rig::Engine::Fake, Rules{{"*", "OK"}});
    prepareWizardSettings(r);
    struct Case {
        QString editor;
        std::string expected;
    } cases[] = {
        {"000001,1,1,1,M.LOG\n/20-00/01///B000/;C:\\D\\DEPT",
         "000001,1,1,1,M.LOG\r\n/21-00/01///B000/;C:\\D\\DEPT\r\n/20-00/11///B000/;C:\\DATA\\PLU\r\n"},
        {"000001,1,1,1,M.LOG\n/20-00/01///B000/;C:\\D\\DEPT\n/10-00/;C:\\D\\X",
         "000001,1,1,1,M.LOG\r\n/20-00/01///B000/;C:\\D\\DEPT\r\n/10-00/;C:\\D\\X\r\n"
         "/20-00/11///B000/;C:\\DATA\\PLU\r\n"},
    };
    for (const auto& c : cases) {
        r.boxes.clear();
        r.prog->TextChanged = false;
        r.form->action(0, 2)->trigger();  // Close: untitled
        r.setEditorText(c.editor);
        r.boxes.answer(ui::vbNo);  // the changed text is not saved first
        walkAndRun(r, 1, "C:\\DATA\\PLU.TXT");
        QCOMPARE(r.cmdTmpBytes(), c.expected);
        QString shown = r.form->editor()->toPlainText();
        shown.replace("\n", "\r\n");
        QCOMPARE(plat::toAnsi(shown), c.expected);
        QCOMPARE(r.texts(), (std::vector<std::string>{r.catalogue(104), r.catalogue(151)}));
    }
}

void DialEndToEndTest::wizardFileChoices()
{
    Rig r(Rig::Engine::Fake, Rules{{"*", "OK"}});
    prepareWizardSettings(r);
    // An item of screen 1 that takes no file.
    r.set("Screen 001 Information", "Item04", "Read the register status,112,0");
    r.form->action(0, 7)->trigger();  // Command Wizard
    CmdWizardView& v = r.form->dialWindows().wizardView();
    auto* list = v.findChild<QListWidget*>("lstWiz2");
    QTest::mouseClick(v.nextButton(3), Qt::LeftButton);

    // A name holding ";" is refused and the page stays.
    list->setCurrentRow(1);
    r.dialogs.answer("C:\\W\\a;b.txt");
    QTest::mouseClick(v.nextButton(2), Qt::LeftButton);
    QCOMPARE(r.texts().size(), std::size_t(1));
    QVERIFY2(r.texts()[0].find("C:\\W\\a;b.txt") != std::string::npos, r.texts()[0].c_str());
    QVERIFY(list->isVisible());

    // Only the extension goes, dots in folders stay.
    r.dialogs.answer("C:\\MY.DATA\\PLU.TXT");
    QTest::mouseClick(v.nextButton(2), Qt::LeftButton);
    QVERIFY(v.findChild<QLineEdit*>("txtWiz1_0")->isVisible());
    QCOMPARE(v.model().ItemFileName, std::string("C:\\MY.DATA\\PLU"));

    // Back past the page where the file was chosen, then an item without a
    // file: the abandoned file does not follow the command.
    QTest::mouseClick(v.backButton(1), Qt::LeftButton);
    QVERIFY(list->isVisible());
    list->setCurrentRow(3);
    const std::size_t asked = r.dialogs.requests().size();
    QTest::mouseClick(v.nextButton(2), Qt::LeftButton);
    QCOMPARE(r.dialogs.requests().size(), asked);
    QTest::mouseClick(v.nextButton(1), Qt::LeftButton);
    v.findChild<QRadioButton*>("optWiz3_0")->setChecked(true);
    r.boxes.clear();
    QTest::mouseClick(v.nextButton(3), Qt::LeftButton);
    QCOMPARE(r.cmdTmpBytes(), std::string("000001,1,1,1,C:\\W\\MELTRIN.LOG\r\n/99-00/;\r\n"));

    // The first choice, run to the end: the line keeps the folder's dot.
    walkAndRun(r, 1, "C:\\MY.DATA\\PLU.TXT");
    const std::string text = r.cmdTmpBytes();
    QVERIFY2(text.find("\r\n/20-00/11///B000/;C:\\MY.DATA\\PLU\r\n") != std::string::npos, text.c_str());
}

// Files saved by the wizard from an editor holding blanks only, a header line
// alone, or a header and lines, run by a second copy of the program with /f
// against the register simulator on a direct line.
void DialEndToEndTest::savedWizardFilesRunAgainstTheRegister()
{
    Rig r(Rig::Engine::Real, Rules{{"*", "OK"}});
    prepareWizardSettings(r);
    QVERIFY(r.startRegister());
    // The saved files go straight to the register's pty, not through the modem.
    QVERIFY(!r.ecrSlave.empty() && !r.ecrLines.empty());
    fs::create_directories(r.env->path() + "/DATA");
    struct Case {
        const char* name;
        QString editor;
        std::string file;
    } cases[] = {
        {"blanks", "   ", "000001,1,1,1,C:\\W\\MELTRIN.LOG\r\n/20-00/11///B000/;C:\\DATA\\PLU\r\n"},
        {"header", "000001,1,1,1,C:\\W\\M.LOG\n", "000001,1,1,1,C:\\W\\M.LOG\r\n/20-00/11///B000/;C:\\DATA\\PLU\r\n"},
        {"lines", "000001,1,1,1,C:\\W\\M.LOG\n/99-00/;C:\\W\\status\n",
         "000001,1,1,1,C:\\W\\M.LOG\r\n/99-00/;C:\\W\\status\r\n/20-00/11///B000/;C:\\DATA\\PLU\r\n"},
    };
    for (const auto& c : cases) {
        r.boxes.clear();
        r.prog->TextChanged = false;
        r.form->action(0, 2)->trigger();  // Close: untitled
        r.setEditorText(c.editor);
        r.boxes.answer(ui::vbNo);  // the changed text is not saved first
        const std::string saved = std::string("C:\\W\\") + c.name + ".CMD";
        walkAndRun(r, 1, "C:\\DATA\\PLU.TXT", saved);
        const std::string native = r.env->path() + "/W/" + c.name + ".CMD";
        QCOMPARE(readBytes(native), c.file);

        // The saved file, run by the program itself as a user would.
        fs::remove(r.p + "/error.txt");
        fs::remove(r.env->path() + "/DATA/PLU.DAT");
        QProcess run;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("KAVORA_IPC_NAMESPACE", QString("wizard-run-%1-%2").arg(c.name).arg(::getpid()));
        run.setProcessEnvironment(e);
        r.env->setSetting("Serial", "COM1", r.ecrSlave);
        r.env->setSetting("ModemLines", "COM1", "file:" + r.ecrLines);
        run.start(QString::fromStdString(r.p + "/communicator"), {"/f", QString::fromStdString(saved)});
        QVERIFY(run.waitForFinished(120000));
        r.env->setSetting("Serial", "COM1", r.sim.slavePath());
        r.env->setSetting("ModemLines", "COM1", "file:" + r.env->path() + "/lines");
        const std::string result = readBytes(r.p + "/error.txt");
        QVERIFY2(
            result == "151\r\n",
            (std::string(c.name) + ": error.txt " + result + " " + run.readAllStandardError().toStdString()).c_str());
        QVERIFY2(fs::exists(r.env->path() + "/DATA/PLU.DAT"), c.name);
        if (std::string(c.name) == "lines")
            QVERIFY(fs::exists(r.env->path() + "/W/status.DAT"));
    }
}

int main(int argc, char** argv)
{
    plat::init(argc, argv);
    QApplication app(argc, argv);
    DialEndToEndTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "dial_e2e_gui_test.moc"
