// The communication program's dialogs driven as the user drives them:
// serial settings, about, dial method, speed dial, dial pad, dialling (over
// the link library's modem exports and a scripted modem), Dial OFF and the
// command wizard. Messages are recorded as "#<number>" plus extra text.
#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

#include "windows/dial_windows.h"
#include "fake_link.h"
#include "layout_check.h"
#include "modemsim.h"
#include "msgbox/msgbox.h"
#include "plat/fs.h"
#include "plat/ini.h"
#include "plat/path.h"
#include "plat/serial.h"
#include "plat/testing.h"
#include "program/shared_procs.h"
#include "wizard_settings.h"

using namespace comm;

namespace {

using Rules = std::vector<modemsim::Rule>;

// Builds a message file of 200 fixed records of 128 bytes each, with no line ends between them.
// Record n starts at (n - 1) * 128, so "#101" begins at byte 12800. Because each text is its own
// number, a test can tell which message was shown from the recorded text alone. The resize pads
// with blanks before the two NULs are set at offsets 120 and 121.
std::string catalogue()
{
    std::string out;
    for (int n = 1; n <= 200; ++n) {
        std::string r = "#" + std::to_string(n);
        r.resize(128, ' ');
        r[120] = r[121] = '\0';
        out += r;
    }
    return out;
}

// KV_SOURCE_DIR must be set, because a std::string cannot be built from a null pointer. An
// unreadable file yields an empty string, so the failure shows up later in a test's checks and not
// here.
std::string shippedIni()
{
    auto b =
        plat::readFile(plat::toWindows(std::string(std::getenv("KV_SOURCE_DIR")) + "/data/communicator/MELTRIN.INI"));
    return b ? *b : std::string();
}

// Modem calls go to the link library, the rest to a script.
struct HybridLink : commtest::FakeLink {
    // Must be filled before one of the four forwarding calls is made, as they dereference it
    // without a check. World's constructor does so before it creates the Program.
    std::unique_ptr<LinkApi> real;
    std::int32_t OpenComm(const std::string& p) override { return real->OpenComm(p); }
    std::int32_t SendModem(const std::string& t) override { return real->SendModem(t); }
    std::int32_t ChkConnect() override { return real->ChkConnect(); }
    std::int32_t CloseComm() override { return real->CloseComm(); }
    // This call and the next are recorded in `calls` and not forwarded, so a test can check both
    // their order and the process number that was passed.
    std::int32_t SetHcomShm() override
    {
        calls.push_back("SetHcomShm");
        return 0;
    }
    std::int32_t SetMMPidShm(std::int32_t pid) override
    {
        calls.push_back("SetMMPidShm " + std::to_string(pid));
        return 0;
    }
};

// Keeps the last caption and text handed to it and ignores the rest, which is enough to check what
// the program puts into the editor on activation.
struct EditorStub : ProgramView {
    std::string caption, text;
    void setCaption(const std::string& c) override { caption = c; }
    void setEditorText(const std::string& t) override { text = t; }
    void applyMenus(const MainScreenTexts&) override {}
    void moveOffScreen() override {}
    void processEvents() override {}
    void runStatus() override {}
    void setEnabled(bool) override {}
};

// Notes the requested pause and returns at once. A 5000 ms wait therefore costs a test no time and
// can still be checked as an entry in `sleeps`.
struct NoSleep : Sleeper {
    std::vector<int> sleeps;
    void sleep(int ms) override { sleeps.push_back(ms); }
};

// One complete program instance for one test. The member order matters: `prog` is built from the
// state, profile, link, sleeper and dialogs, so these are declared before it and destroyed after
// it. `windows` comes last and so goes first, while the counters and vectors its hooks write to
// still exist.
struct World {
    plat::testing::ScopedEnv env;
    CommState st;
    std::unique_ptr<MeltrinProfile> profile;
    HybridLink link;
    NoSleep sleeper;
    ui::ScriptedFileDialogs dialogs;
    ui::ScriptedMessageBoxes boxes{ui::ScriptedMessageBoxes::Unscripted::Record};
    std::unique_ptr<Program> prog;
    modemsim::ModemSim sim;
    std::vector<std::string> editorTexts, captions;
    int statusRuns = 0, closedHooks = 0;
    std::string statusFile, statusText;
    std::unique_ptr<DialWindows> windows;

    // Without modem rules no simulator is started and COM1 gets no device. Tests that dial pass
    // rules; the pure dialog tests leave the argument out.
    explicit World(std::vector<modemsim::Rule> modem = {})
    {
        // Several Worlds live one after another in the same process, so cached settings from an
        // earlier one must be gone before this one's files are read.
        plat::ini::clearCache();
        boxes.answerRestWith(1);
        env.write("P/msgdat/message.dat", catalogue());
        env.write("P/MELTRIN.INI", shippedIni());
        env.write("W/.keep", "");
        QImage picture(33, 18, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        // QImage::save does not create folders, so writing this file first makes sure that
        // imagedat exists for the picture saved below.
        env.write("P/imagedat/.keep", "");
        picture.save(QString::fromStdString(env.path() + "/P/imagedat/wizard.bmp"), "BMP");
        // P serves as the program folder and W as the work folder. The folder is set before the
        // profile is created, since the profile is opened on g_IniPath.
        st.setProgramFolder(env.winPath() + "\\P");
        st.g_ExeTitle = "MELTRIN";
        st.g_ErrorFileMode = -1;
        profile = std::make_unique<MeltrinProfile>(st.g_IniPath);
        // Like KV_SOURCE_DIR, this variable must be set: it is turned into a std::string without a
        // null check. It locates the installed Communicator folder for the modem side of the link.
        const char* inst = std::getenv("KV_INSTALL_DIR");
        link.real = makeMtDllLink(plat::toWindows(std::string(inst) + "/Communicator"));
        prog = std::make_unique<Program>(st, *profile, link, sleeper, dialogs);
        if (!modem.empty()) {
            // The simulator has to be started before its slave path is asked for. That path
            // becomes the device behind COM1, so the link library talks to the script as it would
            // to a serial port.
            sim.start(std::move(modem), 300);
            env.setSetting("Serial", "COM1", sim.slavePath());
        }
        DialWindows::EditorHooks h;
        // Reads the command file at the moment the status window would start, so later changes to
        // the file cannot alter what the test compares. "<missing>" keeps an absent file apart
        // from an empty one.
        h.runStatus = [this] {
            ++statusRuns;
            statusFile = st.g_CmdFilePath;
            auto b = plat::readFile(st.g_CmdFilePath);
            statusText = b ? *b : "<missing>";
        };
        h.setText = [this](const std::string& t) { editorTexts.push_back(t); };
        h.setCaption = [this](const std::string& c) { captions.push_back(c); };
        h.wizardClosed = [this] { ++closedHooks; };
        windows = std::make_unique<DialWindows>(*prog, steadyClock(), std::move(h), nullptr);
    }
    std::string iniPath() const { return env.path() + "/P/MELTRIN.INI"; }
    std::string iniBytes() const
    {
        auto b = plat::readFile(plat::toWindows(iniPath()));
        return b ? *b : std::string();
    }
    // Follows the Windows profile call: a null value removes the key, and a null key removes the
    // whole section. Tests use this to see the built-in defaults in place of the shipped settings.
    void set(const char* sec, const char* key, const char* value)
    {
        plat::WritePrivateProfileString(sec, key, value, st.g_IniPath.c_str());
    }
    // Matches a whole line, not a part of one. The added line breaks let the first and last lines
    // match too. Trailing blanks count: "DataRateIdx=1" does not match a stored "DataRateIdx=1"
    // followed by padding, so callers must spell out the padding they expect.
    bool hasLine(const std::string& line) const
    {
        const std::string all = "\n" + iniBytes() + "\r\n";
        return all.find("\n" + line + "\r\n") != std::string::npos;
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& b : boxes.boxes())
            out.push_back(b.text);
        return out;
    }
    // Takes a fresh copy of the commands the simulator has seen so far. The polling checks depend
    // on this, as they call it again until the list matches or time runs out.
    std::vector<std::string> commands() const
    {
        std::vector<std::string> out;
        for (const auto& c : sim.commands())
            out.push_back(c.text);
        return out;
    }
};

// Searches all descendants for the object name and ends the run if there is no match, so callers
// can use the result without a null check. A renamed control is then reported by name and does not
// crash the test.
template <class T> T* child(QWidget* w, const QString& name)
{
    T* c = w->findChild<T*>(name);
    if (!c)
        qFatal("no control %s", qPrintable(name));
    return c;
}

// A radio button reacts on its indicator and caption, not on its whole width.
void choose(QRadioButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

// Brings a value to exactly n characters: shorter text gets blanks, longer text is cut. pad("1",
// 32) is "1" followed by 31 blanks, the form in which several settings are stored.
std::string pad(const std::string& s, std::size_t n)
{
    std::string r = s;
    r.resize(n, ' ');
    return r;
}

}  // namespace

// Qt Test runs each private slot as a test case. Each one builds its own World with its own
// folder, settings and message log, so a test can be run alone or moved without affecting the
// others.
class DialWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void shippedSettingsAndPictureLoadCleanly();
    void serialSettings();
    void serialSettingsCaptionsAndCancel();
    void aboutWindow();
    void dialMethod();
    void speedDial();
    void speedDialEscRightAfterSave();
    void dialPadKeys();
    void dialPadCaptionsTypeWhatTheySay();
    void dialTimesOutAndHangsUp();
    void dialConnectRunsTheStatusWindow();
    void controlCharacterNumberIsRefused();
    void dialOffHangsUp();
    void wizardRunsTheGeneratedFile();
    void wizardTerminalBoxAndEsc();
    void wizardSavesAndTheEditorCountsItSaved();
    void wizardSaveFailureKeepsTheOldFile();
};

// Loads the windows one after another on the unchanged shipped settings. The message log is
// checked once at the end, so a single complaint from any of the loads fails the test.
void DialWindowsTest::shippedSettingsAndPictureLoadCleanly()
{
    World w;
    const std::string shipped = std::string(std::getenv("KV_INSTALL_DIR")) + "/Communicator/imagedat/wizard.bmp";
    QImage picture(QString::fromStdString(shipped));
    QCOMPARE(picture.size(), QSize(330, 180));
    // World has already put a 33 x 18 picture at this path. Replacing it makes the wizard label
    // load the real 330 x 180 one.
    QVERIFY(plat::copyFile(plat::toWindows(shipped), w.st.inFolder("imagedat\\wizard.bmp"), true));
    QVERIFY(w.windows->initialView().load());
    QVERIFY(w.windows->aboutView().load());
    DialerView& d = w.windows->dialer();
    QVERIFY(d.load());
    QVERIFY(d.dialSetting().load());
    QVERIFY(d.shortCut().load());
    QVERIFY(d.telephone().model().load());
    w.windows->wizardView().openWizard();
    QVERIFY(!child<QLabel>(&w.windows->wizardView(), "imgWiz")->pixmap().isNull());
    QVERIFY(w.texts().empty());
    w.windows->wizardView().close();
}

// Goes through defaults, storing and range handling of the serial settings. With the section
// removed, each of the four groups falls back to option 1, and OK writes these defaults out
// although nothing was clicked.
void DialWindowsTest::serialSettings()
{
    World w;
    w.set("Serial Port Information", nullptr, nullptr);
    InitialView& v = w.windows->initialView();
    v.load();
    v.show();
    for (const char* name : {"optDuplexType_1", "optComPort_1", "optDataRate_1", "optPLUText_1"})
        QVERIFY2(child<QRadioButton>(&v, name)->isChecked(), name);
    QCOMPARE(child<QRadioButton>(&v, "optComPort_1")->text(), QString("COM2"));
    // The tooltip names the device (the test's device tree is empty); the caption stays.
    QCOMPARE(child<QRadioButton>(&v, "optComPort_1")->toolTip(), QString("COM2: no device set and none found"));
    QTest::mouseClick(child<QPushButton>(&v, "cmdOk"), Qt::LeftButton);
    QVERIFY(!v.isVisible());
    // The four values are not stored alike: the duplex and port indexes are padded to 32
    // characters, while the data rate and PLU text indexes are written bare. Because hasLine
    // compares whole lines, these checks pin down both forms.
    QVERIFY(w.hasLine("DuplexTypeIdx=" + pad("1", 32)));
    QVERIFY(w.hasLine("ComPortIdx=" + pad("1", 32)));
    QVERIFY(w.hasLine("DataRateIdx=1"));
    QVERIFY(w.hasLine("PLUTextIdx=1"));

    // Above the range: the first option, and OK stores its index.
    w.set("Serial Port Information", "DataRateIdx", "7");
    v.load();
    v.show();
    QVERIFY(child<QRadioButton>(&v, "optDataRate_0")->isChecked());
    // A click stores the option at once.
    choose(child<QRadioButton>(&v, "optPLUText_0"));
    QTest::mouseClick(child<QPushButton>(&v, "cmdOk"), Qt::LeftButton);
    // The stored 7 was shown as option 0, so OK replaces it with 0. The PLU text is 0 because of
    // the click above.
    QVERIFY(w.hasLine("DataRateIdx=0"));
    QVERIFY(w.hasLine("PLUTextIdx=0"));
    QVERIFY(w.texts().empty());
}

void DialWindowsTest::serialSettingsCaptionsAndCancel()
{
    World w;
    // Setting names count from 01 and the controls from 0, so DataRateName03 belongs to
    // optDataRate_2. Here the part after the comma switches the option off and is not shown:
    // "9600bps,0" gives a disabled "9600bps". A duplex name has no such suffix, so the comma in
    // "Half,duplex" stays in the caption.
    w.set("Initial Screen Information", "DataRateName03", "9600bps,0");
    w.set("Initial Screen Information", "DuplexName01", "Half,duplex");
    InitialView& v = w.windows->initialView();
    const std::string before = w.iniBytes();
    // Cancel, Esc and the close box write nothing.
    for (int way = 0; way < 3; ++way) {
        // Loading again in each round puts the stored choice back, so the click below is a fresh
        // change every time and each way of leaving is tested with something to discard.
        v.load();
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QCOMPARE(child<QRadioButton>(&v, "optDataRate_2")->text(), QString("9600bps"));
        QVERIFY(!child<QRadioButton>(&v, "optDataRate_2")->isEnabled());
        QCOMPARE(child<QRadioButton>(&v, "optDuplexType_0")->text(), QString("Half,duplex"));
        choose(child<QRadioButton>(&v, "optDuplexType_0"));
        if (way == 0)
            QTest::mouseClick(child<QPushButton>(&v, "cmdCan"), Qt::LeftButton);
        else if (way == 1)
            QTest::keyClick(&v, Qt::Key_Escape);
        else
            v.close();
        QVERIFY2(!v.isVisible(), std::to_string(way).c_str());
        QCOMPARE(w.iniBytes(), before);
    }
}

// Compares a missing setting with an empty one. With the section gone, the defaults fill in
// silently and give "Version " plus the numbers. An empty Title is reported as message 101.
void DialWindowsTest::aboutWindow()
{
    World w;
    w.set("About Meltrin Information", nullptr, nullptr);
    VersionInfView& v = w.windows->aboutView();
    v.load();
    const VersionData& d = programVersion();
    const QString numbers = QString("%1.%2.%3").arg(d.major).arg(d.minor).arg(d.revision);
    QCOMPARE(v.windowTitle(), QString("MELTRIN"));
    QCOMPARE(child<QLabel>(&v, "lblVersion")->text(), "Version " + numbers);
    QCOMPARE(child<QPushButton>(&v, "cmdOk")->text(), QString("OK"));
    QCOMPARE(child<QLabel>(&v, "lblProductName")->text(), QString("MELTRIN"));
    QVERIFY(w.texts().empty());

    w.set("About Meltrin Information", "Title", "");
    v.load();
    QCOMPARE(w.texts(), std::vector<std::string>{"#101"});
    // The empty title leaves just the separating blank in front of the numbers.
    QCOMPARE(child<QLabel>(&v, "lblVersion")->text(), " " + numbers);
    // OK closes and writes nothing.
    const std::string before = w.iniBytes();
    v.show();
    QTest::mouseClick(child<QPushButton>(&v, "cmdOk"), Qt::LeftButton);
    QVERIFY(!v.isVisible());
    QCOMPARE(w.iniBytes(), before);
}

// Checks the tone and pulse choice: option 0 is tone and is the default when the section is
// missing, option 1 is pulse.
void DialWindowsTest::dialMethod()
{
    World w;
    w.set("Dial Setting Information", nullptr, nullptr);
    w.windows->dialer().load();
    w.windows->dialer().show();
    DialSettingView& v = w.windows->dialer().dialSetting();
    v.load();
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QApplication::processEvents();  // the first activation
    QVERIFY(child<QRadioButton>(&v, "optDial_0")->isChecked());
    QCOMPARE(child<QRadioButton>(&v, "optDial_0")->text(), QString("Tone"));
    choose(child<QRadioButton>(&v, "optDial_1"));
    QVERIFY(child<QRadioButton>(&v, "optDial_1")->isChecked());
    QTest::mouseClick(child<QPushButton>(&v, "cmdOk"), Qt::LeftButton);
    QVERIFY(!v.isVisible());
    QVERIFY(w.hasLine("DialSetting=" + pad("1", 32)));

    // Unchanged: not a byte written.
    const std::string before = w.iniBytes();
    v.load();
    v.show();
    QApplication::processEvents();
    QVERIFY(child<QRadioButton>(&v, "optDial_1")->isChecked());
    QTest::mouseClick(child<QPushButton>(&v, "cmdOk"), Qt::LeftButton);
    QCOMPARE(w.iniBytes(), before);

    // Any other stored value dials pulse and shows so.
    w.set("Dial Setting Information", "DialSetting", "2");
    v.load();
    v.show();
    QApplication::processEvents();
    QVERIFY(child<QRadioButton>(&v, "optDial_1")->isChecked());
    // Leaving with Esc also ends this part without OK, so the odd value 2 is only displayed as
    // pulse here and not confirmed.
    QTest::keyClick(&v, Qt::Key_Escape);
    QVERIFY(!v.isVisible());
}

// Follows slot 3 through the editor and the dial pad: look up, save, overlong name, refused slot,
// then picking the slot with either mouse button. Slot numbers start at 1 and the buttons at 0, so
// slot 3 is cmdSno_2.
void DialWindowsTest::speedDial()
{
    World w;
    // The Dial button needs a prepared command file as well as a number. Without this path the
    // check near the end, that picking a slot enables Dial, would fail.
    w.st.g_CmdFilePath = "C:\\x.cmd";
    w.set("Shortening Dial Information", "ShorteningName03", nullptr);
    w.set("Shortening Dial Information", "ShorteningNo03", nullptr);
    w.set("Shortening Dial Information", "ItemLen01", "512");
    DialerView& pad3 = w.windows->dialer();
    pad3.load();
    pad3.show();
    ShortCutView& s = pad3.shortCut();
    s.load();
    s.show();
    QApplication::processEvents();
    auto* no = child<QLineEdit>(&s, "txtEditno");
    auto* name = child<QLineEdit>(&s, "txtName");
    auto* tel = child<QLineEdit>(&s, "txtTelNo");
    // The name box stays locked until Search has accepted a slot number.
    QVERIFY(!name->isEnabled());
    no->setFocus();
    QTest::keyClicks(no, "3x");  // the slot box takes digits only
    QCOMPARE(no->text(), QString("3"));
    QTest::mouseClick(child<QPushButton>(&s, "cmdSearch"), Qt::LeftButton);
    QVERIFY(name->isEnabled());
    QTest::keyClicks(name, "Head office");
    QTest::keyClicks(tel, "0123");
    QTest::mouseClick(child<QPushButton>(&s, "cmdSave"), Qt::LeftButton);
    // Both values are padded to 32 characters: "Head office" has 11, so 21 blanks follow, and
    // "0123" has 4, so 28 follow.
    QVERIFY(w.hasLine("ShorteningName03=Head office" + std::string(21, ' ')));
    QVERIFY(w.hasLine("ShorteningNo03=0123" + std::string(28, ' ')));
    QCOMPARE(child<QPushButton>(&pad3, "cmdSno_2")->text(), QString("Head office"));
    QVERIFY(no->text().isEmpty() && name->text().isEmpty());

    // A 40-character name: 32 stored, all 40 on the button.
    const QString forty = QString("N").repeated(40);
    no->setText("3");
    QTest::mouseClick(child<QPushButton>(&s, "cmdSearch"), Qt::LeftButton);
    name->setText(forty);
    QTest::mouseClick(child<QPushButton>(&s, "cmdSave"), Qt::LeftButton);
    QVERIFY(w.hasLine("ShorteningName03=" + std::string(32, 'N')));
    QCOMPARE(child<QPushButton>(&pad3, "cmdSno_2")->text(), forty);

    // Slot 11: refused by Search and by Save, nothing written.
    const std::string before = w.iniBytes();
    no->setText("11");
    QTest::mouseClick(child<QPushButton>(&s, "cmdSearch"), Qt::LeftButton);
    // setText works on a line edit whatever its enabled state, so Save is given a name even though
    // Search has just refused the slot. The two messages below are one from each button.
    name->setText("x");
    QTest::mouseClick(child<QPushButton>(&s, "cmdSave"), Qt::LeftButton);
    QCOMPARE(w.texts(), (std::vector<std::string>{"#107", "#107"}));
    QCOMPARE(w.iniBytes(), before);
    QTest::mouseClick(child<QPushButton>(&s, "cmdCan"), Qt::LeftButton);
    QVERIFY(!s.isVisible());

    // A left click on the named slot picks its number.
    QTest::mouseClick(child<QPushButton>(&pad3, "cmdSno_2"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(&pad3, "txtDial")->text(), QString("0123"));
    QVERIFY(child<QPushButton>(&pad3, "cmdDial")->isEnabled());

    // A right click opens the editor on that slot, looked up.
    QString seen;
    // The right click opens the editor modally and does not return until it closes. The timer must
    // therefore be set beforehand: it fires inside the editor's event loop, notes the contents and
    // closes the window so that the test can go on.
    QTimer::singleShot(50, [&] {
        seen = s.findChild<QLineEdit*>("txtEditno")->text() + "|" + s.findChild<QLineEdit*>("txtTelNo")->text();
        s.reject();
    });
    QTest::mouseClick(child<QPushButton>(&pad3, "cmdSno_2"), Qt::RightButton);
    QCOMPARE(seen, QString("3|0123"));
    // The slot handed to the editor is a one-time request and is back at 0 once the editor has
    // closed.
    QCOMPARE(pad3.shortcutEditNo, 0);
}

// Keyboard only: a slot looked up, filled in and saved, then Esc at once
// (Save has just moved the focus back to the slot box): the editor closes
// and the slot stays saved.
void DialWindowsTest::speedDialEscRightAfterSave()
{
    World w;
    w.set("Shortening Dial Information", "ShorteningName04", nullptr);
    w.set("Shortening Dial Information", "ShorteningNo04", nullptr);
    // This local name hides the pad() helper in this function, which is why the blanks are spelled
    // out in the checks below.
    DialerView& pad = w.windows->dialer();
    pad.load();
    pad.show();
    ShortCutView& s = pad.shortCut();
    s.load();
    s.show();
    // Keys are sent to the focus widget, and Qt reports one only while a window of the application
    // is active. Without activating the editor first, the lambdas would pass a null widget.
    QApplication::setActiveWindow(&s);
    QVERIFY(QTest::qWaitForWindowActive(&s));
    QApplication::processEvents();
    auto* no = child<QLineEdit>(&s, "txtEditno");
    no->setFocus();
    // Both helpers ask for the focus widget on each call, so the keys follow the focus as it
    // moves, just as they would for a user.
    auto typed = [](const char* text) { QTest::keyClicks(QApplication::focusWidget(), text); };
    auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
    typed("4");
    key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(&s, "cmdSearch"));
    key(Qt::Key_Space);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&s, "txtName"));
    typed("Branch");
    // Return acts as a step forward here: from the name to the number, and from the number to
    // Save, where the blank then presses the button.
    key(Qt::Key_Return);
    typed("0456");
    key(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(&s, "cmdSave"));
    key(Qt::Key_Space);
    key(Qt::Key_Escape);
    QVERIFY(!s.isVisible());
    QVERIFY(w.hasLine("ShorteningName04=Branch" + std::string(26, ' ')));
    QVERIFY(w.hasLine("ShorteningNo04=0456" + std::string(28, ' ')));
    QCOMPARE(child<QPushButton>(&pad, "cmdSno_3")->text(), QString("Branch"));
}

// Covers when Dial is enabled and what the keys type. Dial needs both a command file path and a
// non-empty box; the box's content is not judged, so a single blank is enough.
void DialWindowsTest::dialPadKeys()
{
    World w;
    // NumButton11 captions the eleventh key, cmdNo_10. Only the label changes: the key still types
    // "*", as checked below.
    w.set("Dial Information", "NumButton11", "ABC");
    DialerView& d = w.windows->dialer();
    auto* dialBox = child<QLineEdit>(&d, "txtDial");
    auto* dialBtn = child<QPushButton>(&d, "cmdDial");
    // No command file prepared: Dial stays off.
    w.st.g_CmdFilePath.clear();
    d.load();
    d.show();
    QTest::keyClicks(dialBox, "12");
    QVERIFY(!dialBtn->isEnabled());
    w.st.g_CmdFilePath = "C:\\x.cmd";
    // The new path is followed by another load, which also empties the number box. That is why the
    // digits are typed a second time.
    d.load();
    QVERIFY(dialBox->text().isEmpty());
    QTest::keyClicks(dialBox, "12");
    QVERIFY(dialBtn->isEnabled());
    QTest::mouseClick(child<QPushButton>(&d, "cmdNo_5"), Qt::LeftButton);
    QCOMPARE(dialBox->text(), QString("125"));
    QCOMPARE(child<QPushButton>(&d, "cmdNo_10")->text(), QString("ABC"));
    QTest::mouseClick(child<QPushButton>(&d, "cmdNo_10"), Qt::LeftButton);
    QCOMPARE(dialBox->text(), QString("125*"));
    dialBox->clear();
    QVERIFY(!dialBtn->isEnabled());
    QTest::keyClicks(dialBox, " ");
    QVERIFY(dialBtn->isEnabled());
    d.reject();
}

// With the shipped captions, clicking the keys labelled 2, 3, 1 dials 231.
void DialWindowsTest::dialPadCaptionsTypeWhatTheySay()
{
    World w;
    DialerView& d = w.windows->dialer();
    w.st.g_CmdFilePath = "C:\\x.cmd";
    d.load();
    d.show();
    auto* dialBox = child<QLineEdit>(&d, "txtDial");
    // The anchored pattern picks out the digit keys by object name. The count of 12 guards against
    // a renamed or missing key before the captions are searched.
    const auto keys = d.findChildren<QPushButton*>(QRegularExpression("^cmdNo_\\d+$"));
    QCOMPARE(keys.size(), 12);
    // Finds a key by what the user reads on it and not by its index. qFatal does not return, so no
    // value is needed after it.
    auto captioned = [&](const QString& caption) -> QPushButton* {
        for (QPushButton* k : keys)
            if (k->text() == caption)
                return k;
        qFatal("no key captioned %s", qPrintable(caption));
    };
    for (const char* c : {"2", "3", "1"})
        QTest::mouseClick(captioned(c), Qt::LeftButton);
    QCOMPARE(dialBox->text(), QString("231"));

    // The number's caption stands right above its box, however tall the
    // shortcut list makes the window; nothing is cut or overlaps.
    auto* caption = child<QLabel>(&d, "lblTelNo");
    // bottom() is the last pixel row inside the label, top + height - 1. A label at top 10 with
    // height 20 ends at 29, so a box starting at 30 gives a gap of 1. Negative values mean that
    // the box starts above the label's last row.
    const int gap = dialBox->geometry().top() - caption->geometry().bottom();
    QVERIFY2(gap >= 0 && gap <= 12, qPrintable(QString::number(gap)));
    const QStringList faults = layoutcheck::faults(&d);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    // A picture of the pad is kept only when KV_TEST_TMP names a folder. The checks do not depend
    // on it.
    if (const char* out = std::getenv("KV_TEST_TMP")) {
        QDir().mkpath(QString::fromLocal8Bit(out));
        d.grab().save(QString::fromLocal8Bit(out) + "/DialPad.png");
    }
    d.reject();
}

// The modem answers the dial command with nothing and all else with OK, so the attempt has to end
// by time-out. Expected are the reset, the dial command, the hang-up, one message, a released port
// and no status window.
void DialWindowsTest::dialTimesOutAndHangsUp()
{
    World w(Rules{{"ATD", ""}, {"*", "OK"}});
    w.set("Dialing Information", "TimeOut", "1200");
    w.set("Modem Information", "EndCommand", nullptr);
    w.set("Dial Setting Information", "DialSetting", "0");
    w.prog->textEdited("000001,1,2,1,C:\\W\\M.LOG\r\n/99-00/;C:\\W\\status\r\n");
    // Dial ON: the text goes to the private temporary file, then the pad opens.
    QTimer::singleShot(0, [&] {
        DialerView& d = w.windows->dialer();
        // The blanks around the number are deliberate: the modem must receive ATDT0123 without
        // them. The T comes from DialSetting 0, tone dialling.
        QTest::keyClicks(child<QLineEdit>(&d, "txtDial"), " 0123 ");
        QTest::mouseClick(child<QPushButton>(&d, "cmdDial"), Qt::LeftButton);  // returns when dialling ended
        d.reject();
    });
    w.windows->dialOn();
    QCOMPARE(w.st.g_CmdFilePath, CmdTmpPath());
    struct stat st {};
    // If the path cannot be converted, "?" is used and stat fails, so the test reports a failure
    // without reading an empty result.
    QCOMPARE(::stat(plat::toNative(CmdTmpPath()).value_or("?").c_str(), &st), 0);
    // The file holds the command text, and only its owner may read or write it. The mask drops the
    // file type bits before the comparison.
    QCOMPARE(st.st_mode & 0777, 0600u);
    // The simulator receives the bytes on its own side of the line, so the list may lag behind the
    // program. The check polls for up to ten seconds.
    QTRY_COMPARE_WITH_TIMEOUT(w.commands(), (std::vector<std::string>{"ATZ", "ATDT0123", "ATH0"}), 10000);
    QVERIFY(w.sim.received().find("ATDT0123\r") != std::string::npos);
    QCOMPARE(w.sleeper.sleeps, std::vector<int>{5000});
    QCOMPARE(w.texts(), std::vector<std::string>{"#114"});
    QVERIFY(!w.windows->dialer().telephone().isVisible());
    // Opening COM1 here succeeds only if the dialling code has let go of it.
    QVERIFY(plat::SerialPort::open(1).has_value());  // the port is closed
    QCOMPARE(w.statusRuns, 0);
}

// The counterpart to the time-out: CONNECT makes the program pass the port and its process number
// on through the link, set modem mode 1 and run the status window once on the prepared command
// file.
void DialWindowsTest::dialConnectRunsTheStatusWindow()
{
    World w(Rules{{"ATD", "CONNECT 9600"}, {"*", "OK"}});
    w.prog->textEdited("000001,1,2,1,C:\\W\\M.LOG\r\n/99-00/;C:\\W\\status\r\n");
    int modeSeen = -1;
    QTimer::singleShot(0, [&] {
        DialerView& d = w.windows->dialer();
        QTest::keyClicks(child<QLineEdit>(&d, "txtDial"), "0123");
        QTest::mouseClick(child<QPushButton>(&d, "cmdDial"), Qt::LeftButton);
        // Read straight after the click, which returns when dialling has ended, and before the pad
        // closes, so the value is the one that dialling left behind.
        modeSeen = w.st.g_ModemMode;
        d.reject();
    });
    w.windows->dialOn();
    QCOMPARE(w.statusRuns, 1);
    QCOMPARE(modeSeen, 1);
    QCOMPARE(w.statusText, std::string("000001,1,2,1,C:\\W\\M.LOG\r\n/99-00/;C:\\W\\status\r\n"));
    QCOMPARE(w.link.calls, (std::vector<std::string>{"SetHcomShm", "SetMMPidShm " + std::to_string(::getpid())}));
    QVERIFY(w.texts().empty());
    // The line stays up for the engine: no hang-up after CONNECT.
    QCOMPARE(w.commands(), (std::vector<std::string>{"ATZ", "ATDT0123"}));
    // The program leaves the port open on success, so the test closes it itself. HybridLink passes
    // this call to the real library.
    w.link.CloseComm();
}

// A number with a line break would reach the modem as two commands, here a dial command and "ATH".
// It has to be turned down before the port sees a single byte.
void DialWindowsTest::controlCharacterNumberIsRefused()
{
    World w(Rules{{"*", "OK"}});
    w.prog->textEdited("000001,1,2,1,C:\\W\\M.LOG\r\n");
    DialerView& d = w.windows->dialer();
    // run() is called directly, bypassing dialOn, so the two preparations are made by hand: the
    // path is set and the text is written to the temporary file.
    w.st.g_CmdFilePath = CmdTmpPath();
    writeCmdTmp(w.prog->text());
    d.load();
    d.show();
    d.telephone().run("0123\r\nATH", w.st.g_CmdFilePath);
    // Gives the simulator time to receive anything that was sent. Without the pause, the empty
    // check below could pass merely because the bytes were still on their way.
    QTest::qWait(100);
    QCOMPARE(w.texts(), std::vector<std::string>{"The telephone number contains a control character."});
    QVERIFY(w.sim.received().empty());
    QVERIFY(w.sleeper.sleeps.empty());
    QVERIFY(!d.telephone().isVisible());
    d.reject();
}

// Dial OFF works without an earlier Dial ON. Port index 0 is COM1, where the simulator listens.
// The whole received text is compared, so a reset or any other command before the hang-up would
// fail the test.
void DialWindowsTest::dialOffHangsUp()
{
    World w(Rules{{"*", "OK"}});
    w.set("Modem Information", "EndCommand", nullptr);
    w.set("Modem Information", "ModeChangeFlag", nullptr);
    w.set("Serial Port Information", "ComPortIdx", "0");
    w.windows->dialOff();
    QTRY_COMPARE_WITH_TIMEOUT(w.sim.received(), std::string("ATH\r"), 10000);
    QCOMPARE(w.texts(), std::vector<std::string>{"#166"});
}

namespace {

// The walk of the shipped wizard: Start, a list item with its file, the
// terminal number, then the final page.
void walkToFinal(World& w, CmdWizardView& v, int listRow, const std::string& file)
{
    // The answer is queued before the wizard opens because the file dialog appears in the middle
    // of the walk.
    w.dialogs.answer(file);
    v.openWizard();
    // A failed QVERIFY in this helper returns from the helper alone. The calling test carries on,
    // so its later checks may fail as a consequence.
    QVERIFY(v.isVisible());
    QVERIFY(!v.backButton(3)->isEnabled());  // screen 0: nothing set, Back off
    // The button index goes with the kind of page and not with the step: 3 serves both the start
    // and the final page, 2 the list page and 1 the terminal number page.
    QTest::mouseClick(v.nextButton(3), Qt::LeftButton);
    auto* list = child<QListWidget>(&v, "lstWiz2");
    QVERIFY(list->isVisible());
    list->setCurrentRow(listRow);
    QTest::mouseClick(v.nextButton(2), Qt::LeftButton);
    auto* box = child<QLineEdit>(&v, "txtWiz1_0");
    QVERIFY(box->isVisible());
    QCOMPARE(box->text(), QString("000001"));
    QTest::mouseClick(v.nextButton(1), Qt::LeftButton);
    QVERIFY(child<QRadioButton>(&v, "optWiz3_0")->isVisible());
}

}  // namespace

// Walks to the last page and runs the result. The same text must reach three places: the temporary
// command file, the status window and the editor.
void DialWindowsTest::wizardRunsTheGeneratedFile()
{
    World w;
    prepareWizardSettings(w);
    w.prog->textEdited("");
    w.st.g_LoadedText = "";
    CmdWizardView& v = w.windows->wizardView();
    walkToFinal(w, v, 1, "C:\\DATA\\PLU.TXT");
    QCOMPARE(child<QLabel>(&v, "lblWizard_0")->text(), QString("Receive PLU data"));
    QCOMPARE(child<QLabel>(&v, "lblWizard_1")->text(), QString("Terminal No. [000001] "));
    child<QRadioButton>(&v, "optWiz3_0")->setChecked(true);
    QTest::mouseClick(v.nextButton(3), Qt::LeftButton);
    // The chosen C:\DATA\PLU.TXT appears here without its extension, and the same shortened name
    // is stored for the item. The leading 000001 is the terminal number accepted on the way.
    const std::string expected = "000001,1,1,1,C:\\W\\MELTRIN.LOG\r\n/20-00/11///B000/;C:\\DATA\\PLU\r\n";
    QCOMPARE(w.statusRuns, 1);
    QCOMPARE(w.statusFile, CmdTmpPath());
    QCOMPARE(w.statusText, expected);
    QCOMPARE(w.editorTexts, std::vector<std::string>{expected});
    // Modem mode 0 sets this run apart from a dialled one, which leaves 1.
    QCOMPARE(w.st.g_ModemMode, std::int16_t(0));
    QVERIFY(!v.isVisible());
    QCOMPARE(w.closedHooks, 1);
    // List rows count from 0 and items from 01, so row 1 is Item02. File names are padded to 256
    // characters, unlike the 32 used for the short settings.
    QVERIFY(w.hasLine("Item02FileName=" + pad("C:\\DATA\\PLU", 256)));
    // The dialog proposed the stored file of the item.
    QCOMPARE(w.dialogs.requests().size(), std::size_t(1));
    QCOMPARE(w.dialogs.requests()[0].flags, 0x0804);
}

// Checks the terminal number box and then leaving by Esc. Typing filters out non-digits, losing
// the focus pads to six digits ("25" becomes "000025"), and Next refuses 0 with message 103 and
// stays on the page.
void DialWindowsTest::wizardTerminalBoxAndEsc()
{
    World w;
    prepareWizardSettings(w);
    w.dialogs.answer("C:\\DATA\\PLU.TXT");
    CmdWizardView& v = w.windows->wizardView();
    // A leftover text makes the last check meaningful: after Esc it must be empty, so the editor
    // has nothing to take over.
    w.st.g_LoadedText = "handed over";
    v.openWizard();
    QVERIFY(QTest::qWaitForWindowActive(&v));
    QTest::mouseClick(v.nextButton(3), Qt::LeftButton);
    child<QListWidget>(&v, "lstWiz2")->setCurrentRow(1);
    QTest::mouseClick(v.nextButton(2), Qt::LeftButton);
    auto* box = child<QLineEdit>(&v, "txtWiz1_0");
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, "2a5");  // digits only
    QCOMPARE(box->text(), QString("25"));
    v.nextButton(1)->setFocus();  // leaving pads with zeros
    QCOMPARE(box->text(), QString("000025"));
    box->setText("0");
    QTest::mouseClick(v.nextButton(1), Qt::LeftButton);
    QCOMPARE(w.texts(), std::vector<std::string>{"#103"});
    QVERIFY(box->isVisible());
    box->setText("000025");
    QTest::mouseClick(v.nextButton(1), Qt::LeftButton);
    QCOMPARE(child<QLabel>(&v, "lblWizard_1")->text(), QString("Terminal No. [000025] "));
    QCOMPARE(v.model().TerminalNo, 25);
    // Esc is the page's Cancel: the editor keeps its own text.
    QTest::keyClick(&v, Qt::Key_Escape);
    QVERIFY(!v.isVisible());
    QCOMPARE(w.closedHooks, 1);
    QCOMPARE(w.st.g_LoadedText, std::string());
}

// Saves through the last page and then follows the saved state into the editor. The saved file
// must equal the temporary command file byte for byte.
void DialWindowsTest::wizardSavesAndTheEditorCountsItSaved()
{
    World w;
    prepareWizardSettings(w);
    EditorStub editor;
    w.prog->textEdited("");
    // Starts with unsaved changes, so the silent Exit at the end proves that saving in the wizard
    // cleared the flag.
    w.prog->TextChanged = true;
    const std::string target = w.env.winPath() + "\\W\\NEW.CMD";
    CmdWizardView& v = w.windows->wizardView();
    walkToFinal(w, v, 1, "C:\\DATA\\PLU.TXT");
    // The first answer was used up by the list page's file dialog, so the save dialog needs one of
    // its own, queued after the walk.
    w.dialogs.answer(target);
    child<QRadioButton>(&v, "optWiz3_1")->setChecked(true);
    QTest::mouseClick(v.nextButton(3), Qt::LeftButton);
    QVERIFY(!v.isVisible());
    auto saved = plat::readFile(target);
    auto tmp = plat::readFile(CmdTmpPath());
    QVERIFY(saved && tmp);
    QCOMPARE(*saved, *tmp);
    QCOMPARE(w.captions, std::vector<std::string>{"MELTRIN - NEW.CMD"});
    QCOMPARE(w.st.g_CommandLine, target);
    QCOMPARE(w.dialogs.requests().back().flags, 0x0806);
    // The editor takes the text at its next activation; Exit asks nothing.
    w.prog->laterActivation(editor);
    QCOMPARE(editor.text, *saved);
    QVERIFY(!w.prog->TextChanged);
    QVERIFY(w.prog->Exit(editor));
    QVERIFY(w.texts().empty());
}

// When the copy fails, the user keeps the old file and the wizard stays open on its last page for
// another try. The closed callback must not run until the window is really closed.
void DialWindowsTest::wizardSaveFailureKeepsTheOldFile()
{
    World w;
    prepareWizardSettings(w);
    const std::string target = w.env.winPath() + "\\W\\NEW.CMD";
    w.env.write("W/NEW.CMD", "old text\r\n");
    WizardFinish f;
    // Replaces the copy step with one that reports access denied. The view is built directly, not
    // taken from `windows`, so that this replacement can be passed in.
    f.copyFile = [](const std::string&, const std::string&) -> plat::Result<void> {
        return kv::unexpected(plat::Code(plat::kAccessDenied));
    };
    // Declared before the view because the view's callback refers to it and must find it alive
    // until the view is gone.
    int closed = 0;
    CmdWizardView v(*w.prog, f, [&] { ++closed; });
    walkToFinal(w, v, 1, "C:\\DATA\\PLU.TXT");
    w.dialogs.answer(target);
    child<QRadioButton>(&v, "optWiz3_1")->setChecked(true);
    QTest::mouseClick(v.nextButton(3), Qt::LeftButton);
    QCOMPARE(w.texts().size(), std::size_t(1));
    QVERIFY(w.texts()[0].find("NEW.CMD") != std::string::npos);
    QCOMPARE(*plat::readFile(target), std::string("old text\r\n"));
    QVERIFY(v.isVisible());
    QVERIFY(child<QRadioButton>(&v, "optWiz3_1")->isVisible());  // still the final page
    QCOMPARE(closed, 0);
    // The text must not count as saved, or the editor could later drop it without asking.
    QCOMPARE(w.st.g_LoadedTextSaved, false);
    v.close();
    QCOMPARE(closed, 1);
}

// Supplies main() with a QApplication, which the widgets need. As the Q_OBJECT class is declared
// in this .cpp, its moc output has to be included below for the test to link.
QTEST_MAIN(DialWindowsTest)
#include "dial_windows_gui_test.moc"
