// The command-file editor window driven through its menus, over the real
// link library and the stand-in engine (every run answers 0): the ER-OFF
// file and its unseen status run, the 32000-byte limit, byte-exact saves and
// the save query.
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/views.h"
#include "windows/dial_windows.h"
#include "filedlg/filedlg.h"
#include "msgbox/msgbox.h"
#include "plat/ini.h"
#include "plat/init.h"
#include "plat/path.h"
#include "plat/qt_ansi.h"
#include "plat/testing.h"
#include "program/program.h"
#include "program/shared_procs.h"

namespace fs = std::filesystem;

namespace {

std::string readBytes(const std::string& native)
{
    std::ifstream in(native, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Record {
    std::string text;
    int style = 0;
};

// A catalogue record as the message box should show it.
Record catalogueRecord(const std::string& catalogue, int number)
{
    std::string all = readBytes(catalogue);
    std::string rec = all.substr(std::size_t(number - 1) * 128, 128);
    Record r;
    r.text = rec.substr(0, 120);
    r.text.erase(r.text.find_last_not_of(' ') + 1);
    r.style = static_cast<std::int16_t>(std::uint8_t(rec[120]) | std::uint8_t(rec[121]) << 8);
    return r;
}

// Notes every dialog that is shown.
class DialogWatch : public QObject {
public:
    int shown = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && qobject_cast<QDialog*>(o))
            ++shown;
        return false;
    }
};

// Answers every box through the scripted service, then re-activates the
// editor as a window manager does when a box closes: at once, and once more
// from the event queue after the caller has gone on.
class ReactivatingBoxes : public ui::MessageBoxService {
public:
    ReactivatingBoxes(ui::MessageBoxService& inner, QWidget* window) : inner_(inner), window_(window) {}
    int show(std::string_view text, std::string_view caption, int style) override
    {
        const int r = inner_.show(text, caption, style);
        QEvent now(QEvent::WindowActivate);
        QCoreApplication::sendEvent(window_, &now);
        QCoreApplication::postEvent(window_, new QEvent(QEvent::WindowActivate));
        return r;
    }

private:
    ui::MessageBoxService& inner_;
    QWidget* window_;
};

template <class T> T* child(QWidget* w, const QString& name)
{
    T* c = w->findChild<T*>(name);
    if (!c)
        qFatal("no control %s", qPrintable(name));
    return c;
}

}  // namespace

class EditorWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void erOffRunsUnseenWithTheHeaderOfTheSettings();
    void logPathRelativeToTheProgramIsStoredOthersAreNot();
    void longFileIsCutAndSavedCut();
    void openThenSaveKeepsEveryByte();
    void cancelledSaveAsStopsTheOpen();
    void untitledSaveAsksForAName();
    void saveAsWithoutAnExtensionWritesACmdFileThatRuns();
    void wizardKeepsTypedLinesWhateverTheActivationOrder();

private:
    std::string iniNative() const { return p_ + "/MELTRIN.INI"; }
    std::string iniWin() const { return st_.g_IniPath; }
    std::string editorBytes() const
    {
        QString t = form_->editor()->toPlainText();
        t.replace("\n", "\r\n");
        return plat::toAnsi(t);
    }
    std::string cmdTmpBytes() const { return readBytes(*plat::toNative(comm::CmdTmpPath())); }
    void setIni(const char* section, const char* key, const char* value)
    {
        QVERIFY(plat::WritePrivateProfileString(section, key, value, iniWin().c_str()));
    }
    void expectOneBox(int number, int style)
    {
        const Record r = catalogueRecord(p_ + "/msgdat/message.dat", number);
        QCOMPARE(int(boxes_->boxes().size()), 1);
        QCOMPARE(boxes_->boxes()[0].text, r.text);
        QCOMPARE(boxes_->boxes()[0].style, style);
    }

    std::unique_ptr<plat::testing::ScopedEnv> env_;
    std::string p_;  // the program folder, native
    comm::CommState st_;
    std::unique_ptr<comm::MeltrinProfile> profile_;
    std::unique_ptr<comm::LinkApi> link_;
    comm::QtSleeper sleeper_;
    ui::ScriptedFileDialogs dialogs_;
    std::unique_ptr<ui::ScriptedMessageBoxes> boxes_;
    std::unique_ptr<comm::Program> prog_;
    std::unique_ptr<comm::MeltrinForm> form_;
};

void EditorWindowTest::initTestCase()
{
    env_ = std::make_unique<plat::testing::ScopedEnv>();
    // A program folder of its own: the staged files, the link library, the
    // real timer program and the stand-in engine.
    const std::string staged = std::string(std::getenv("KV_INSTALL_DIR")) + "/Communicator";
    p_ = env_->path() + "/Comm";
    fs::create_directories(p_ + "/msgdat");
    for (const char* f : {"MELTRIN.INI", "msgdat/message.dat", "libmt_dll.so", "MeltrnTm"})
        fs::copy_file(staged + "/" + f, p_ + "/" + f);
    fs::copy_file(std::string(std::getenv("KV_TOOL_DIR")) + "/fake_engine", p_ + "/MeltrnRs");
    ::setenv("FAKE_ENGINE_MODE", "answer=0,0,0", 1);
    ::setenv("FAKE_ENGINE_LOG", (env_->path() + "/engine.log").c_str(), 1);

    st_.setProgramFolder(plat::toWindows(p_));
    setIni("Serial Port Information", "ComPortIdx", "1");
    setIni("Serial Port Information", "DataRateIdx", "2");
    setIni("Serial Port Information", "DuplexTypeIdx", "0");
    setIni("Wizard comm Information", "LogFilePath", "C:\\LOG\\M.LOG");
    QVERIFY(plat::WritePrivateProfileString("CmdFile Data Information", "ER-OFF(PC)", nullptr, iniWin().c_str()));

    boxes_ = std::make_unique<ui::ScriptedMessageBoxes>(ui::ScriptedMessageBoxes::Unscripted::Record);
    profile_ = std::make_unique<comm::MeltrinProfile>(st_.g_IniPath);
    link_ = comm::makeMtDllLink(st_.programFolder);
    prog_ = std::make_unique<comm::Program>(st_, *profile_, *link_, sleeper_, dialogs_);
    form_ = std::make_unique<comm::MeltrinForm>(*prog_);
    QCOMPARE(prog_->load(*form_, false), comm::Program::LoadResult::Loaded);
    form_->show();
    form_->firstActivation(" ");
    QCOMPARE(int(st_.g_ErrorFileMode), -1);
    QVERIFY(boxes_->boxes().empty());
}

void EditorWindowTest::cleanup()
{
    boxes_->clear();
    prog_->TextChanged = false;
    form_->action(0, 2)->trigger();  // Close
}

void EditorWindowTest::cleanupTestCase()
{
    const std::string tmp = *plat::toNative(comm::CmdTmpPath());
    prog_->unload();
    QVERIFY(!fs::exists(tmp));
    form_.reset();
    prog_.reset();
    link_.reset();
    env_.reset();
}

void EditorWindowTest::erOffRunsUnseenWithTheHeaderOfTheSettings()
{
    DialogWatch watch;
    qApp->installEventFilter(&watch);
    form_->action(0, 9)->trigger();  // ER Off
    qApp->removeEventFilter(&watch);

    QCOMPARE(cmdTmpBytes(), std::string("000000,2,2,0,C:\\LOG\\M.LOG\r\n/FF-00/\r\n"));
    struct stat sb {};
    QCOMPARE(::stat(plat::toNative(comm::CmdTmpPath())->c_str(), &sb), 0);
    QCOMPARE(int(sb.st_mode & 07777), 0600);
    // Terminal 000000: the status window runs without being shown.
    QCOMPARE(watch.shown, 0);
    expectOneBox(151, 64);
}

void EditorWindowTest::logPathRelativeToTheProgramIsStoredOthersAreNot()
{
    setIni("Wizard comm Information", "LogFilePath", "..\\MELTRIN.LOG");
    form_->action(0, 9)->trigger();
    const std::string resolved = st_.programFolder + "\\MELTRIN.LOG";
    QCOMPARE(cmdTmpBytes(), "000000,2,2,0," + resolved + "\r\n/FF-00/\r\n");
    std::string stored = resolved;
    stored.resize(256, ' ');
    const std::string ini = readBytes(iniNative());
    QVERIFY2(ini.find("\r\nLogFilePath=" + stored + "\r\n") != std::string::npos, ini.c_str());
    expectOneBox(151, 64);

    boxes_->clear();
    setIni("Wizard comm Information", "LogFilePath", "C:\\A\\..\\B.LOG");
    const std::string before = readBytes(iniNative());
    form_->action(0, 9)->trigger();
    QCOMPARE(cmdTmpBytes(), std::string("000000,2,2,0,C:\\A\\..\\B.LOG\r\n/FF-00/\r\n"));
    QCOMPARE(readBytes(iniNative()), before);
    expectOneBox(151, 64);
}

void EditorWindowTest::longFileIsCutAndSavedCut()
{
    std::string big;
    while (big.size() < 32001)
        big += "/20-00/01///B000/;\r\n";
    big.resize(32001);
    const std::string native = env_->write("W/BIG.CMD", big);
    dialogs_.answer(plat::toWindows(native));
    form_->action(0, 1)->trigger();  // Open
    const Record r = catalogueRecord(p_ + "/msgdat/message.dat", 105);
    expectOneBox(105, r.style);
    const std::string first = big.substr(0, 32000);
    QCOMPARE(editorBytes(), first);
    QVERIFY(!prog_->TextChanged);

    form_->action(0, 3)->trigger();  // Save
    QCOMPARE(readBytes(native), first);
}

void EditorWindowTest::openThenSaveKeepsEveryByte()
{
    // CR LF, a lone LF, a lone CR, bytes 0x80-0x9F (some undefined in the
    // code page) and no final line end.
    std::string bytes = "000001,1,1,1,C:\\W\\M.LOG\r\n/FF-00/\n/99-00/\r;";
    for (int c = 0x80; c <= 0x9F; ++c)
        bytes += char(c);
    bytes += "\r\n/10-00/";
    const std::string native = env_->write("W/MIX.CMD", bytes);
    dialogs_.answer(plat::toWindows(native));
    form_->action(0, 1)->trigger();  // Open
    QVERIFY(boxes_->boxes().empty());
    QVERIFY(form_->windowTitle().endsWith(" - MIX.CMD"));
    fs::remove(native);
    form_->action(0, 3)->trigger();  // Save
    QCOMPARE(readBytes(native), bytes);
}

void EditorWindowTest::cancelledSaveAsStopsTheOpen()
{
    const std::size_t asked = dialogs_.requests().size();
    form_->editor()->setFocus();
    QTest::keyClicks(form_->editor(), "/FF-00/");
    QVERIFY(prog_->TextChanged);

    boxes_->answer(ui::vbYes);
    dialogs_.answer("");             // Save As cancelled
    form_->action(0, 1)->trigger();  // Open
    expectOneBox(104, ui::vbYesNoCancel | ui::vbQuestion);
    // Only the save dialog was shown; no open dialog followed.
    QCOMPARE(dialogs_.requests().size(), asked + 1);
    QVERIFY(dialogs_.requests().back().save);
    QCOMPARE(form_->editor()->toPlainText(), QString("/FF-00/"));
    QVERIFY(prog_->TextChanged);
    QVERIFY(st_.g_CommandLine.empty());
}

// A blank command line is an untitled text: Save is Save As, and a
// cancelled Save As keeps the window and the text.
void EditorWindowTest::untitledSaveAsksForAName()
{
    form_->firstActivation("  ");  // as started with a command line of blanks
    QVERIFY(st_.g_CommandLine.empty());
    form_->editor()->setFocus();
    QTest::keyClicks(form_->editor(), "/FF-00/");
    QTest::keyClick(form_->editor(), Qt::Key_Return);
    QTest::keyClicks(form_->editor(), "/99-00/");
    const std::size_t asked = dialogs_.requests().size();
    dialogs_.answer("");
    form_->action(0, 3)->trigger();  // Save
    QCOMPARE(dialogs_.requests().size(), asked + 1);
    QVERIFY(dialogs_.requests().back().save);
    QVERIFY(boxes_->boxes().empty());
    QVERIFY(form_->isVisible());
    QCOMPARE(form_->editor()->toPlainText(), QString("/FF-00/\n/99-00/"));
    QVERIFY(prog_->TextChanged);

    // Exit: "save?" Yes, Save As cancelled: the window stays, asked once.
    boxes_->answer(ui::vbYes);
    dialogs_.answer("");
    form_->action(0, 10)->trigger();  // Exit
    QCOMPARE(int(boxes_->boxes().size()), 1);
    QVERIFY(form_->isVisible());
    QVERIFY(prog_->TextChanged);

    const std::string native = env_->path() + "/W/UNTITLED.CMD";
    fs::create_directories(env_->path() + "/W");
    dialogs_.answer(plat::toWindows(native));
    form_->action(0, 3)->trigger();  // Save
    QCOMPARE(readBytes(native), std::string("/FF-00/\r\n/99-00/"));
    QVERIFY(form_->windowTitle().endsWith(" - UNTITLED.CMD"));
    QVERIFY(!prog_->TextChanged);
}

// The engine runs NAME.CMD for a name without an extension: a file saved
// as plain "plu" could never run, so Save As makes it plu.cmd.
void EditorWindowTest::saveAsWithoutAnExtensionWritesACmdFileThatRuns()
{
    form_->editor()->setFocus();
    QTest::keyClicks(form_->editor(), "000001,1,1,1,C:\\W\\M.LOG");
    QTest::keyClick(form_->editor(), Qt::Key_Return);
    QTest::keyClicks(form_->editor(), "/99-00/");
    fs::create_directories(env_->path() + "/W");
    const std::string chosen = plat::toWindows(env_->path() + "/W/plu");
    dialogs_.answer(chosen);
    form_->action(0, 4)->trigger();  // Save As
    QCOMPARE(dialogs_.requests().back().defaultExt, std::string("cmd"));
    const std::string saved = env_->path() + "/W/plu.cmd";
    QVERIFY(!fs::exists(env_->path() + "/W/plu"));
    QCOMPARE(readBytes(saved), std::string("000001,1,1,1,C:\\W\\M.LOG\r\n/99-00/"));
    QVERIFY(form_->windowTitle().endsWith(" - plu.cmd"));
    QVERIFY(!prog_->TextChanged);

    dialogs_.answer(chosen + ".cmd");
    form_->action(0, 6)->trigger();  // Open & Comm
    expectOneBox(151, 64);
    QVERIFY(readBytes(env_->path() + "/engine.log").find("run path=" + chosen + ".cmd ") != std::string::npos);

    // A dialog that hands back the bare name is given the extension as well.
    for (const auto& [in, out] :
         std::vector<std::pair<std::string, std::string>>{{"C:\\W\\plu", "C:\\W\\plu.cmd"},
                                                          {"C:\\my.dir\\plu", "C:\\my.dir\\plu.cmd"},
                                                          {"C:\\W\\plu.txt", "C:\\W\\plu.txt"},
                                                          {"C:\\W\\plu.", "C:\\W\\plu."},
                                                          {"", ""}})
        QCOMPARE(comm::withCmdExtension(in), out);
}

// Typed lines, then the wizard after "No" to the save question, with the
// editor re-activated between the question and the wizard: the wizard adds
// its line to the typed ones and the saved file holds them all.
void EditorWindowTest::wizardKeepsTypedLinesWhateverTheActivationOrder()
{
    setIni("Serial Port Information", "ComPortIdx", "0");
    setIni("Serial Port Information", "DataRateIdx", "1");
    setIni("Serial Port Information", "DuplexTypeIdx", "1");
    setIni("Wizard comm Information", "LogFilePath", "C:\\W\\MELTRIN.LOG");
    fs::create_directories(p_ + "/imagedat");
    fs::copy_file(std::string(std::getenv("KV_INSTALL_DIR")) + "/Communicator/imagedat/wizard.bmp",
                  p_ + "/imagedat/wizard.bmp", fs::copy_options::overwrite_existing);
    const std::string header = "000001,1,1,1,C:\\W\\M.LOG";
    const std::string line = "/99-00/;C:\\W\\status";
    form_->editor()->setFocus();
    QTest::keyClicks(form_->editor(), QString::fromStdString(header));
    QTest::keyClick(form_->editor(), Qt::Key_Return);
    QTest::keyClicks(form_->editor(), QString::fromStdString(line));
    QVERIFY(prog_->TextChanged);

    ReactivatingBoxes reactivating(*boxes_, form_.get());
    ui::ScopedMessageBoxService scope(&reactivating);
    boxes_->answer(ui::vbNo);
    dialogs_.answer("C:\\DATA\\DEPT.TXT");
    form_->action(0, 7)->trigger();     // Command Wizard
    QCoreApplication::processEvents();  // the queued re-activation arrives while the wizard is up
    expectOneBox(104, ui::vbYesNoCancel | ui::vbQuestion);
    boxes_->clear();

    comm::CmdWizardView& v = form_->dialWindows().wizardView();
    QVERIFY(v.isVisible());
    QTest::mouseClick(v.nextButton(3), Qt::LeftButton);
    child<QListWidget>(&v, "lstWiz2")->setCurrentRow(0);  // Receive department data
    QTest::mouseClick(v.nextButton(2), Qt::LeftButton);
    QTest::mouseClick(v.nextButton(1), Qt::LeftButton);
    QCoreApplication::processEvents();
    const std::string native = env_->path() + "/W/DEPT.CMD";
    fs::create_directories(env_->path() + "/W");
    dialogs_.answer(plat::toWindows(native));
    child<QRadioButton>(&v, "optWiz3_1")->setChecked(true);  // Save as a file
    QTest::mouseClick(v.nextButton(3), Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(!v.isVisible());
    QVERIFY(boxes_->boxes().empty());

    const std::string saved = readBytes(native);
    const std::string typed = header + "\r\n" + line + "\r\n";
    QCOMPARE(saved.substr(0, typed.size()), typed);
    const std::string added = saved.substr(typed.size());
    QVERIFY2(added.find("/") == 0 && added.find("C:\\DATA\\DEPT") != std::string::npos &&
                 added.find("\r\n") == added.size() - 2,
             added.c_str());
    QCOMPARE(editorBytes(), saved);
    QVERIFY(!prog_->TextChanged);
}

int main(int argc, char** argv)
{
    plat::init(argc, argv);
    QApplication app(argc, argv);
    EditorWindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "editor_window_test.moc"
