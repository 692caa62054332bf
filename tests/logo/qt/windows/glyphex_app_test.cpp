// glyphex in process against an installation C:\KAV\ (drive C: mapped to a
// scratch folder): boxes and dialogs scripted, modal windows answered by
// clicking their buttons when they activate.
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>

#include "docopen/docopen.h"
#include "filedlg/filedlg.h"
#include "logo/app.h"
#include "logo/glyphex.h"
#include "logo/layout.h"
#include "logo/picturelib.h"
#include "logo/windows.h"
#include "layout_check.h"
#include "msgbox/msgbox.h"
#include "placement/placement.h"
#include "pictures.h"
#include "plat/fs.h"
#include "plat/ini.h"
#include "plat/path.h"
#include "plat/testing.h"
#include "twips/twips.h"
#include "vbcombo/vbcombo.h"
#include "vblabel/vblabel.h"

namespace fs = std::filesystem;

namespace {

// A picture of a window for looking at it (build/tests/logo/qt/windows/glyphex_app_test.tmp).
void grab(QWidget* w, const std::string& name)
{
    // KV_TEST_TMP has to be set by the test run, because building a std::string from a null
    // pointer is undefined. The result of save is not looked at, so a picture that can't be
    // written doesn't fail a test.
    const std::string dir = std::getenv("KV_TEST_TMP");
    fs::create_directories(dir);
    w->grab().save(QString::fromStdString(dir + "/" + name + ".png"));
}

// One test's world: a scratch drive C:, the two modal forms, and scripted message boxes and file
// dialogs. A test queues its answers first and then calls start() or opens a window. The forms,
// the glyphex state and the picture library are global to the process, so a second Fixture
// replaces the forms of the first even while that one is still in scope.
class Fixture {
public:
    // Declared first and so destroyed last, after the members that work inside its folder.
    std::unique_ptr<plat::testing::ScopedEnv> env;
    // The same folder as P in two spellings: dir is for std::filesystem and streams, P for paths
    // handed to the program and for what it logs.
    std::string dir;  // native C:\KAV
    const std::string P = "C:\\KAV\\";
    std::unique_ptr<ui::ScriptedMessageBoxes> boxes;
    ui::ScriptedFileDialogs dialogs;
    // Holds a pointer to dialogs, so it is declared after it and goes before it.
    std::unique_ptr<ui::ScopedFileDialogService> dialogScope;
    // Answers of modal windows: form name -> button object names, in order.
    std::map<QString, std::deque<QString>> formAnswers;
    // Filled by answer(), which is connected to ImageMsgBox and ImageWindow alone. The main
    // window, the about box and the please-wait box don't appear here.
    std::vector<QString> shown;  // form names in the order they activated
    bool openFormShown = false;

    // realLibrary picks which library is copied in as libimgorax.so. The fake one is steered
    // through the FAKE_IMGORAX_ variables; the real one converts the picture itself.
    explicit Fixture(bool realLibrary = false)
    {
        env = std::make_unique<plat::testing::ScopedEnv>();
        env->setSetting("Drives", "C", env->path());
        dir = env->path() + "/KAV";
        const std::string install = std::getenv("KV_INSTALL_DIR");
        fs::create_directories(dir + "/logo");
        for (const char* f : {"glyphex.ini", "LogoK517V.ini", "LogoM880V.ini", "Mes_Text.ini"})
            fs::copy_file(install + "/" + f, dir + "/" + f);
        fs::copy_file(install + "/logo/shoplogo.bmp", dir + "/logo/shoplogo.bmp");
        fs::copy_file(std::getenv(realLibrary ? "IMGORAX_SO" : "FAKE_IMGORAX_SO"), dir + "/libimgorax.so");
        // Environment variables outlive a test. A duty of 100.0 set by one test would otherwise
        // still steer the fake library in the next one.
        for (const char* v : {"FAKE_IMGORAX_LOG", "FAKE_IMGORAX_DUTY", "FAKE_IMGORAX_R1", "FAKE_IMGORAX_CNV",
                              "FAKE_VESTRO_LOG", "FAKE_VESTRO_COPY", "FAKE_VESTRO_WORKFILES"})
            unsetenv(v);
        setenv("FAKE_IMGORAX_LOG", (env->path() + "/imgorax.log").c_str(), 1);
        write("T.ini", "[SECTION]\r\nMachineName=TEST\r\n[IMAGE LOGO]\r\nTOTALWIDTH=20\r\nTOTALHEIGHT=3\r\n"
                       "DATAWIDTH=40\r\nDATAHEIGHT=6\r\n");
        write("P16x3.bmp", logotest::p16x3());
        logo::clearForms();
        logo::resetGlyphex();
        logo::unloadPictureLibrary();
        plat::ini::clearCache();
        ui::twips::resetOverrides();
        // A fixed screen of 1024 x 768 pixels at 15 twips each, or 15360 x 11520 twips, makes the
        // positions expected in the layout tests independent of the real display.
        ui::twips::setScreenSizeOverride(1024, 768);
        ui::twips::setTwipsPerPixelOverride(15);
        // A box without a scripted answer is recorded instead of stopping the test, so tests can
        // count boxes afterwards or check that there were none.
        boxes = std::make_unique<ui::ScriptedMessageBoxes>(ui::ScriptedMessageBoxes::Unscripted::Record);
        dialogScope = std::make_unique<ui::ScopedFileDialogService>(&dialogs);
        auto& f = logo::forms();
        // Both forms exist before start() runs, so a test can connect its own slot to them first
        // and still see the first activation.
        f.ImageMsgBox = std::make_unique<logo::ImageMsgBoxForm>();
        f.ImageWindow = std::make_unique<logo::ImageWindowForm>();
        for (ui::FormHost* h :
             {static_cast<ui::FormHost*>(f.ImageMsgBox.get()), static_cast<ui::FormHost*>(f.ImageWindow.get())}) {
            // This connection is made before any a test adds, so answer() runs first. It merely
            // queues the click, so the test's own slots still see the window before the button
            // closes it.
            QObject::connect(h, &ui::FormHost::activated, h, [this, h] { answer(h); });
        }
    }
    // The forms go first, while the scripted boxes and dialogs are still in place. The library is
    // unloaded after the forms that use it.
    ~Fixture()
    {
        logo::clearForms();
        logo::unloadPictureLibrary();
        dialogScope.reset();
        boxes.reset();
        ui::twips::resetOverrides();
    }

    // Takes the next queued button for the form that has just activated. With nothing queued the
    // modal window stays up until the test or the form itself closes it, which is how tests with
    // their own slots work.
    void answer(ui::FormHost* h)
    {
        // Noted before the queue is looked at, so windows that get no answer are listed too.
        shown.push_back(h->name());
        auto& q = formAnswers[h->name()];
        if (q.empty())
            return;
        QString button = q.front();
        q.pop_front();
        // The click waits for the event loop, so the window isn't closed in the middle of its own
        // activation signal. With h as context the timer is dropped if the form is destroyed
        // first.
        QTimer::singleShot(0, h, [h, button] {
            // A form can close itself between activation and this call, as the conversion window
            // does when the conversion fails.
            if (!h->isLoaded())
                return;
            // The button is found by object name. A misspelt name clicks nothing and leaves the
            // modal window waiting.
            if (auto* b = h->widget()->findChild<QPushButton*>(button))
                b->click();
        });
    }

    // Replaces the file if it exists and makes missing folders. rel is relative to C:\KAV and may
    // step out of it, as "../ELSE/Image.cnv" does.
    void write(const std::string& rel, const std::string& bytes)
    {
        fs::create_directories(fs::path(dir + "/" + rel).parent_path());
        // Binary mode keeps the CR LF of the ini texts as written. The temporary stream is closed
        // at the end of the statement, so the program can read the file at once.
        std::ofstream(dir + "/" + rel, std::ios::binary) << bytes;
    }
    bool exists(const std::string& rel) const { return fs::exists(dir + "/" + rel); }
    // The default is empty, so a missing key gives "" and can't be mistaken for the "false" that
    // tests expect.
    std::string meltrin() const { return plat::profileString("RESULT", "meltrin", "", 150, P + "glyphex.ini"); }
    std::string imgoraxLog() const { return plat::testing::readAll(env->path() + "/imgorax.log"); }

    // Runs logo::Main as the program would. The result is an exit code when the run is over, and
    // no value when the main window is left open for the test to use. By default no other copy is
    // running; passing {} hands Main an empty function, and then the real folder lock decides.
    std::optional<int> start(
        const std::string& tail, std::function<bool()> another = [] { return false; })
    {
        logo::StartOptions o;
        o.programFolder = "C:\\KAV";
        o.commandTail = tail;
        o.anotherCopyRunning = std::move(another);
        return logo::Main(o);
    }
};

}  // namespace

// Qt Test calls the private slots one after another in the order declared here. A new test needs
// its line in this list as well as its body, or it isn't run.
class GlyphexAppTest : public QObject {
    Q_OBJECT
private slots:
    void modeWordJobNeverShowsTheMainWindow();
    void standAloneClosingQuestion();
    void secondInstance();
    void secondCopyInTheSameFolder();
    void machineListAndEntries();
    void f1InEveryWindow();
    void sendSlotTwoCallsModeThree();
    void conversionWindowDuties();
    void conversionWindowLayout();
    void imageMsgBoxCaptionsCloseAndLayout();
    void boxesAnswerEnterAndEsc();
    void mtHandOverWithTheRealLibrary();
    void standAloneSendThroughVestro();
    void conversionJobWritesTheDataFile();
    void newestBmpWithoutDialog();
    void failures();
    void textsOfAnEncipheredSet();
    void warningLineStaysInsideTheWindow();
};

// Runs the whole job inside start(): ImageMsgBox is answered with Continue, the picture dialog is
// cancelled, and Main returns 0 with the main window made but not loaded.
void GlyphexAppTest::modeWordJobNeverShowsTheMainWindow()
{
    Fixture fx;
    fx.write("glyphex.ini", plat::testing::readAll(fx.dir + "/glyphex.ini"));
    // Set to "true" beforehand, so the "false" found at the end shows that the run itself wrote
    // the value.
    plat::WritePrivateProfileString("RESULT", "meltrin", "true", (fx.P + "glyphex.ini").c_str());
    fx.formAnswers["ImageMsgBox"] = {"Command1_0"};
    fx.dialogs.answer("");  // the picture dialog cancelled
    QString waitText;
    auto* box = logo::forms().ImageMsgBox.get();
    QObject::connect(box, &ui::FormHost::activated, box, [&] {
        // The please-wait box stays up during the whole mode-word job.
        auto& dilg = logo::forms().DilgForm;
        if (dilg && dilg->isVisible()) {
            waitText = dilg->Label1->caption();
            grab(dilg->widget(), "DilgForm");
        }
    });
    // The blanks around the mode word are ignored. Its case is not: the next test passes it in
    // lower case and gets the main window.
    auto code = fx.start(" ChildSendUncndMT ");
    QCOMPARE(waitText, QString("Starting the logo maker..."));
    QCOMPARE(code, std::optional<int>(0));
    QCOMPARE(fx.shown, (std::vector<QString>{"ImageMsgBox"}));
    QVERIFY(!logo::forms().OpenForm->isLoaded());
    QCOMPARE(logo::glyphex().LogoJob, logo::kJobSend);
    QCOMPARE(logo::glyphex().LogoSlot, 1);
    QCOMPARE(fx.dialogs.requests().size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(fx.dialogs.requests()[0].initialDir), QString("C:\\KAV\\logo"));
    QCOMPARE(fx.dialogs.requests()[0].flags, 0x1000);
    QCOMPARE(QString::fromStdString(fx.dialogs.requests()[0].defaultExt), QString("*.*"));
    QCOMPARE(QString::fromStdString(fx.meltrin()), QString("false"));
    QVERIFY(fx.boxes->boxes().empty());
}

// Whether closing asks depends on the command tail. With some text there the main window closes at
// once; with an empty tail it asks first, and Cancel keeps it open.
void GlyphexAppTest::standAloneClosingQuestion()
{
    {
        Fixture fx;
        // No exit code: the lower-case word is not taken as a job, and the main window opens.
        QCOMPARE(fx.start("childsenduncndmt"), std::optional<int>());
        auto* open = logo::forms().OpenForm.get();
        QVERIFY(open->isVisible());
        QVERIFY(open->unload(ui::FormHost::CloseBox));
        QVERIFY(fx.boxes->boxes().empty());
    }
    {
        Fixture fx;
        QCOMPARE(fx.start(""), std::optional<int>());
        auto* open = logo::forms().OpenForm.get();
        // Answers are used in order. The first close gets Cancel and leaves the window loaded, the
        // second gets OK and unloads it.
        fx.boxes->answer(ui::vbCancel).answer(ui::vbOK);
        QVERIFY(!open->unload(ui::FormHost::CloseBox));
        QVERIFY(open->isLoaded());
        QCOMPARE(fx.boxes->boxes().at(0).style, 1);
        QCOMPARE(QString::fromStdString(fx.boxes->boxes()[0].text), QString("Do you want to quit?"));
        QVERIFY(open->unload(ui::FormHost::CloseBox));
        QVERIFY(!open->isLoaded());
    }
}

void GlyphexAppTest::secondInstance()
{
    Fixture fx;
    // A copy that is turned away still resets meltrin, which the "false" below shows.
    plat::WritePrivateProfileString("RESULT", "meltrin", "true", (fx.P + "glyphex.ini").c_str());
    QCOMPARE(fx.start("", [] { return true; }), std::optional<int>(0));
    QCOMPARE(fx.boxes->boxes().size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(fx.boxes->boxes()[0].text), QString("The program is already running."));
    QCOMPARE(fx.boxes->boxes()[0].style, 0);
    QCOMPARE(QString::fromStdString(fx.meltrin()), QString("false"));
    QVERIFY(!logo::forms().OpenForm);
}

// The real lock: a copy that holds glyphex's lock for this folder in another
// process turns this one away.
void GlyphexAppTest::secondCopyInTheSameFolder()
{
    Fixture fx;
    QProcess holder;
    // The holder is given the folder as c:\kav while start() uses C:\KAV, so the lock has to treat
    // both spellings as one folder.
    holder.start(QString::fromStdString(std::string(std::getenv("KV_TOOL_DIR")) + "/platcli"),
                 {"folder-instance", "glyphex", "c:\\kav", "120"});
    QVERIFY(holder.waitForStarted(10000));
    QVERIFY(holder.waitForReadyRead(10000));
    // Waiting for this line makes sure the other process holds the lock before glyphex tries for
    // it. Without it the two would race.
    QCOMPARE(holder.readLine().trimmed(), QByteArray("acquired"));
    // The empty function makes Main use its own lock check instead of a scripted answer.
    const std::optional<int> code = fx.start("", {});
    // The holder is stopped before the comparisons, since a failing QCOMPARE leaves the function
    // at once.
    holder.kill();
    holder.waitForFinished(10000);
    QCOMPARE(code, std::optional<int>(0));
    QCOMPARE(fx.boxes->boxes().size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(fx.boxes->boxes()[0].text), QString("The program is already running."));
    QVERIFY(!logo::forms().OpenForm);
}

void GlyphexAppTest::machineListAndEntries()
{
    Fixture fx;
    // "x" is not a mode word, so the main window opens, and as the tail isn't empty, closing it
    // later raises no question. Other tests start this way for the same reason.
    fx.start("x");
    auto* open = logo::forms().OpenForm.get();
    grab(open->widget(), "OpenForm");
    const QStringList faults = layoutcheck::faults(open->widget());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    QCOMPARE(open->MachineNameCombo->listCount(), 2);
    QCOMPARE(open->MachineNameCombo->list(0), QString("RQ-K517V"));
    QCOMPARE(open->MachineNameCombo->text(), QString("RQ-K517V"));
    QCOMPARE(open->entryList()->listCount(), 2);
    // Choosing another machine loads its ini file again: the entries go from 2 to 4, and help file
    // and data size change with them.
    open->MachineNameCombo->setListIndex(1);
    QCOMPARE(open->entryList()->listCount(), 4);
    QCOMPARE(open->entryList()->list(1), QString("Send a logo picture to the register as logo image 2"));
    QCOMPARE(QString::fromStdString(logo::glyphex().HelpFileName), QString("E_M_TW-M880V.hlp"));
    // 72 * 144 is 10368 bytes, the size for the machine just chosen.
    QCOMPARE(logo::glyphex().Machine.DataSize, std::int64_t(72 * 144));
    // Help opens the machine's page beside the program, when it is there;
    // when the page is missing or nothing can show it, a box names the file.
    ui::RecordingDocumentOpener docs;
    const std::size_t before = fx.boxes->boxes().size();
    // QCOMPARE and QVERIFY2 inside this lambda return from the lambda alone. A failure is still
    // recorded, but the test goes on with the next step.
    auto namesThePage = [&](std::size_t boxes) {
        QCOMPARE(fx.boxes->boxes().size(), boxes);
        const std::string& text = fx.boxes->boxes().back().text;
        QVERIFY2(text.find(fx.dir + "/E_M_TW-M880V.htm") != std::string::npos, text.c_str());
    };
    // The page isn't in the folder yet, so nothing is handed to the opener and the box appears
    // instead.
    open->menuHelpContents->trigger();
    QVERIFY(docs.paths().empty());
    namesThePage(before + 1);
    fs::copy_file(std::string(std::getenv("KV_INSTALL_DIR")) + "/E_M_TW-M880V.htm", fx.dir + "/E_M_TW-M880V.htm");
    // Now the page exists but the opener reports failure. The path is recorded all the same, which
    // is why two equal paths are expected further down: this failed try and the one that succeeds.
    docs.setResult(false);
    open->menuHelpContents->trigger();
    namesThePage(before + 2);
    docs.setResult(true);
    open->menuHelpContents->trigger();
    QCOMPARE(fx.boxes->boxes().size(), before + 2);
    QCOMPARE(docs.paths(), (std::vector<std::string>{"C:\\KAV\\E_M_TW-M880V.htm", "C:\\KAV\\E_M_TW-M880V.htm"}));

    // No NUM: both lists empty and OK does nothing.
    auto& about = logo::forms().AboutForm;
    // Made here, before the menu is used, so that the slot below is connected when the box
    // activates.
    about = std::make_unique<logo::AboutFormWindow>();
    QString aboutLine2;
    QObject::connect(about.get(), &ui::FormHost::activated, about.get(), [&] {
        grab(about->widget(), "AboutForm");
        aboutLine2 = about->Label3->caption();
        // The menu trigger further down doesn't return while the about box is up, so the click
        // that closes it has to be queued from inside its activation.
        QTimer::singleShot(0, about.get(), [&] { about->Command1->click(); });
    });
    open->menuHelpAbout->trigger();
    QCOMPARE(aboutLine2, QString("Register programming and logo tools"));
    QVERIFY(!about->isLoaded());
    // The new fixture replaces the global forms, so open must not be used from here on; the main
    // window is fetched again as o2.
    Fixture empty;
    empty.write("glyphex.ini", "[SECTION]\r\nMachineInfo1=LogoK517V.ini\r\n");
    empty.start("x");
    auto* o2 = logo::forms().OpenForm.get();
    QCOMPARE(o2->MachineNameCombo->listCount(), 0);
    QCOMPARE(o2->entryList()->listCount(), 0);
    o2->comOK->click();
    QVERIFY(empty.shown.empty());
}

// F1 in the main window and in the preview opens the application help
// file's page once, as the main window's Help does.
void GlyphexAppTest::f1InEveryWindow()
{
    Fixture fx;
    fx.start("x");
    // The application help file is the page of the machine shown at start.
    fs::copy_file(std::string(std::getenv("KV_INSTALL_DIR")) + "/E_M_RQ-K517V.htm", fx.dir + "/E_M_RQ-K517V.htm");
    auto* open = logo::forms().OpenForm.get();
    const std::size_t boxes = fx.boxes->boxes().size();
    ui::RecordingDocumentOpener docs;
    const std::vector<std::string> page{"C:\\KAV\\E_M_RQ-K517V.htm"};
    QWidget* w = open->widget();
    // The key goes to the widget with the focus, or to the window itself if none has it, as a real
    // key press would.
    QApplication::setActiveWindow(w);
    QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_F1);
    QCOMPARE(docs.paths(), page);
    // No menu action may carry a shortcut of its own. F1 is handled for the window, and the page
    // has to open once for each press.
    for (QAction* a : w->findChildren<QAction*>())
        QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->objectName()));

    docs.clear();
    auto& g = logo::glyphex();
    g.LogoJob = logo::kJobSend;
    g.LogoSlot = 1;
    // The bytes the fake library hands out as the conversion result, so the preview has data to
    // show.
    fx.write("cnv.bin", std::string(8192, '\0'));
    setenv("FAKE_IMGORAX_CNV", (fx.dir + "/cnv.bin").c_str(), 1);
    auto* preview = logo::forms().ImageWindow.get();
    bool seen = false;
    QObject::connect(preview, &ui::FormHost::activated, preview, [&] {
        seen = true;
        QWidget* pw = preview->widget();
        QTest::keyClick(pw->focusWidget() ? pw->focusWidget() : pw, Qt::Key_F1);
        // Closes the preview after the key press. showImageWindow doesn't return until the window
        // is gone.
        QTimer::singleShot(0, preview, [preview] { (*preview->Command1)[1]->click(); });
    });
    logo::QtJobViews().showImageWindow(4);
    QVERIFY(seen);
    QCOMPARE(docs.paths(), page);
    // Neither F1 press raised a box, so both found the page and opened it.
    QCOMPARE(fx.boxes->boxes().size(), boxes);
}

// Sends to logo slot 2 twice and looks at the third field in the fake library's log. It is 3 with
// the full Mes_Text.ini and 1 when that file holds nothing but the window title.
void GlyphexAppTest::sendSlotTwoCallsModeThree()
{
    for (bool withTexts : {true, false}) {
        Fixture fx;
        if (!withTexts)
            fx.write("Mes_Text.ini", "[Window Title]\r\nTitle=Kavora\r\n");
        // Machine 2 is the default here, so LogoM880V.ini is active right after the start and its
        // second entry is the send to logo 2.
        fx.write("glyphex.ini", "[SECTION]\r\nNUM=2\r\nMachineInfo1=LogoK517V.ini\r\nMachineInfo2=LogoM880V.ini\r\n"
                                "DefaultMachineNumber=2\r\n");
        fx.start("x");
        auto* open = logo::forms().OpenForm.get();
        open->entryList()->setListIndex(1);  // send 2
        fx.formAnswers["ImageMsgBox"] = {"Command1_0"};
        // Cancel is enough: the library has been called and its log line written by the time the
        // conversion window can be answered.
        fx.formAnswers["ImageWindow"] = {"Command1_1"};
        fx.dialogs.answer(fx.P + "P16x3.bmp");
        open->comOK->click();
        const std::string log = fx.imgoraxLog();
        QVERIFY2(log.find("C:\\KAV\\P16x3.bmp|C:\\KAV\\Image.cnv|" + std::string(withTexts ? "3" : "1") +
                          "|-1|C:\\KAV\\LogoM880V.ini|0|0") != std::string::npos,
                 log.c_str());
    }
}

void GlyphexAppTest::conversionWindowDuties()
{
    // closes means the window gives up by itself, and then label1 and sendEnabled are not
    // compared. A null box means that no message box may appear.
    struct Case {
        const char* duty;
        const char* r1;
        bool closes;
        const char* label1;
        const char* box;
        bool sendEnabled;
    } cases[] = {
        {"100.0", "0", false, "Print duty: 100.000%",
         "The print duty is too high. [Duty 100.000%]\rLimit: 30%\rUse a picture with less black.\r", false},
        {"100.5", "0", true, "", nullptr, false},
        {"30.0", "0", false, "Print duty: 30.000%", nullptr, true},
        {"12.3456", "0", false, "Print duty: 12.346%", nullptr, true},
        {"10.5", "2", false, "Print duty: 10.500%",
         "The picture is larger than the logo and was cut.\rUse a smaller picture.\r", false},
        {"31.0", "0", false, "Print duty: 31.000%",
         "The print duty is too high. [Duty 31.000%]\rLimit: 30%\rUse a picture with less black.\r", false},
    };
    for (const auto& c : cases) {
        Fixture fx;
        fx.write("cnv.bin", std::string(8192, '\0'));
        // These variables have to be set after the fixture is made, because its constructor clears
        // them, and before the window converts.
        setenv("FAKE_IMGORAX_CNV", (fx.dir + "/cnv.bin").c_str(), 1);
        setenv("FAKE_IMGORAX_DUTY", c.duty, 1);
        setenv("FAKE_IMGORAX_R1", c.r1, 1);
        fx.start("x");
        auto& g = logo::glyphex();
        g.LogoJob = logo::kJobSend;
        g.LogoSlot = 1;
        g.PicturePath = fx.P + "P16x3.bmp";
        fx.boxes->answerRestWith(ui::vbOK);
        auto* w = logo::forms().ImageWindow.get();
        bool sendEnabled = false;
        QString label1;
        QObject::connect(w, &ui::FormHost::activated, w, [&] {
            // In the failing case the window may be unloaded already, and then there is no button
            // state to read and nothing to click.
            if (w->isLoaded()) {
                sendEnabled = (*w->Command1)[0]->isEnabled();
                label1 = w->Label1->caption();
                QTimer::singleShot(0, w, [w] {
                    if (w->isLoaded())
                        (*w->Command1)[1]->click();
                });
            }
        });
        logo::QtJobViews views;
        // False in every case: either the window closed itself or the queued click pressed Cancel.
        QVERIFY(!views.showImageWindow(4));
        QVERIFY2(w->ConvertFailed == c.closes, c.duty);
        if (!c.closes) {
            QCOMPARE(label1, QString(c.label1));
            QCOMPARE(sendEnabled, c.sendEnabled);
        }
        if (c.box) {
            QCOMPARE(fx.boxes->boxes().size(), std::size_t(1));
            QCOMPARE(QString::fromStdString(fx.boxes->boxes()[0].text), QString(c.box));
            QCOMPARE(QString::fromStdString(fx.boxes->boxes()[0].caption), QString("Logo check"));
        } else {
            QVERIFY2(fx.boxes->boxes().empty(), c.duty);
        }
        // Checked for the failing case as well: the library was called, with mode 1 for slot 1 and
        // the ini file of the machine chosen at start.
        const std::string log = fx.imgoraxLog();
        QVERIFY2(log.find("|1|-1|C:\\KAV\\LogoK517V.ini|0|0") != std::string::npos, log.c_str());
    }
}

// Measures the window in twips while it is up, with the fixture's fixed 15 twips per pixel; the
// picture box of 5460 x 1860 is 364 x 124 pixels.
void GlyphexAppTest::conversionWindowLayout()
{
    Fixture fx;
    fx.write("cnv.bin", std::string(8192, '\0'));
    setenv("FAKE_IMGORAX_CNV", (fx.dir + "/cnv.bin").c_str(), 1);
    fx.start("x");
    auto& g = logo::glyphex();
    g.LogoJob = logo::kJobSend;
    g.LogoSlot = 1;
    auto* w = logo::forms().ImageWindow.get();
    // Filled in the slot below, because the geometry has to be read before the window closes.
    ui::twips::TwipsRect win, box, b0, b1, l1;
    QObject::connect(w, &ui::FormHost::activated, w, [&] {
        win = ui::twips::twipsRect(w->widget());
        box = ui::twips::twipsRect(w->ImageBox);
        b0 = ui::twips::twipsRect((*w->Command1)[0]);
        b1 = ui::twips::twipsRect((*w->Command1)[1]);
        l1 = ui::twips::twipsRect(w->Label1);
        QString path = QString::fromStdString(std::string(std::getenv("KV_TEST_TMP")) + "/ImageWindow.png");
        fs::create_directories(std::getenv("KV_TEST_TMP"));
        w->widget()->grab().save(path);
        QTimer::singleShot(0, w, [w] { (*w->Command1)[1]->click(); });
    });
    logo::QtJobViews().showImageWindow(4);
    QCOMPARE(box.width, 5460.0);
    QCOMPARE(box.height, 1860.0);
    QCOMPARE(win.width, 5610.0);
    QCOMPARE(win.height, 3195.0);
    // Centred vertically: (768 * 15 - 3195) / 2 = 4162.5. The left edge is 4980, not the 4875 that
    // centring the width of 5610 would give.
    QCOMPARE(win.top, 4162.5);
    QCOMPARE(win.left, 4980.0);
    QCOMPARE(b0.top, 2340.0);
    QCOMPARE(b0.left, 120.0);
    QCOMPARE(b1.left, 1335.0);
    QCOMPARE(l1.top, 2100.0);
    QCOMPARE(l1.left, 120.0);
}

void GlyphexAppTest::imageMsgBoxCaptionsCloseAndLayout()
{
    Fixture fx;
    fx.start("x");
    auto& g = logo::glyphex();
    g.LogoSlot = 1;
    g.ImageLogoNum = 1;
    auto* box = logo::forms().ImageMsgBox.get();
    QString caption;
    std::vector<bool> visible;
    ui::twips::TwipsRect r, b0;
    QStringList faults;
    // Titles and faults are gathered over all the boxes shown in this test and judged at the end,
    // while caption, visible, r and b0 hold the values of the latest box.
    bool titleShown = true;
    QObject::connect(box, &ui::FormHost::activated, box, [&] {
        // A box whose lines are all empty holds no text to cut.
        if (g.WindowType != 20)
            faults += layoutcheck::faults(box->widget());
        titleShown = titleShown && ui::titleWidthPixels(*box->widget()) <= box->widget()->width();
        caption = box->widget()->windowTitle();
        visible = {(*box->Command1)[0]->isVisible(), (*box->Command1)[1]->isVisible()};
        r = ui::twips::twipsRect(box->widget());
        b0 = ui::twips::twipsRect((*box->Command1)[0]);
        fs::create_directories(std::getenv("KV_TEST_TMP"));
        box->widget()->grab().save(QString::fromStdString(std::string(std::getenv("KV_TEST_TMP")) + "/ImageMsgBox" +
                                                          std::to_string(g.WindowType) + ".png"));
    });
    logo::QtJobViews views;
    fx.formAnswers["ImageMsgBox"] = {"Command1_0"};
    QVERIFY(views.showImageMsgBox(10));
    QCOMPARE(caption, QString("Send a logo picture to the register"));
    QCOMPARE(visible, (std::vector<bool>{true, true}));
    g.LogoSlot = 2;
    fx.formAnswers["ImageMsgBox"] = {"Command1_1"};
    QVERIFY(!views.showImageMsgBox(10));
    QCOMPARE(caption, QString("Send a logo picture to the register as logo image 2"));
    // The close box after an earlier Continue counts as Cancel.
    g.LogoSlot = 1;
    // Left over from an earlier Continue. If closing the window didn't reset it, the call would
    // report a confirmation nobody gave.
    g.Confirmed = true;
    // No button is queued at this point, so the box stays up until this timer fires inside its
    // modal loop.
    QTimer::singleShot(50, box, [box] { box->unload(ui::FormHost::CloseBox); });
    QVERIFY(!views.showImageMsgBox(10));
    QVERIFY(!g.Confirmed);
    // A notice: one centred OK.
    fx.formAnswers["ImageMsgBox"] = {"Command1_0"};
    QVERIFY(views.showImageMsgBox(1));
    QCOMPARE(visible, (std::vector<bool>{true, false}));
    QCOMPARE(b0.left, (r.width - b0.width) / 2);
    // All five lines empty: 840 + a button high, buttons (720 - 375) / 2 below the top.
    fx.write("Mes_Text.ini", "[Window Title]\r\nTitle=Kavora\r\n");
    fx.formAnswers["ImageMsgBox"] = {"Command1_0"};
    views.showImageMsgBox(20);
    // 840 + 375 gives a height of 1215 twips, and the button sits (720 - 375) / 2 = 172.5 twips
    // from the top.
    QCOMPARE(r.height, 840.0 + 375.0);
    QCOMPARE(b0.top, (720.0 - 375.0) / 2);
    // The whole title shows, and nothing in the box is cut or overlaps.
    QVERIFY(titleShown);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
}

// Enter is Continue (or OK), Esc is Cancel, wherever the focus is.
void GlyphexAppTest::boxesAnswerEnterAndEsc()
{
    Fixture fx;
    fx.start("x");
    auto& g = logo::glyphex();
    g.LogoSlot = 1;
    g.ImageLogoNum = 1;
    auto* box = logo::forms().ImageMsgBox.get();
    Qt::Key key = Qt::Key_Return;
    // One slot serves all the cases. It reads key by reference when the timer fires, so the loop
    // can change the key before each box.
    QObject::connect(box, &ui::FormHost::activated, box, [&] {
        QTimer::singleShot(0, box, [&] {
            if (box->isLoaded())
                QTest::keyClick((*box->Label1)[0], key);
        });
    });
    logo::QtJobViews views;
    struct Case {
        int type;
        Qt::Key key;
        bool confirmed;
    };
    // Both Enter keys confirm a question and Esc refuses it. Type 1 is the notice with a single
    // OK, where Enter confirms too.
    for (const Case& c : {Case{10, Qt::Key_Return, true}, Case{10, Qt::Key_Enter, true},
                          Case{10, Qt::Key_Escape, false}, Case{1, Qt::Key_Return, true}}) {
        key = c.key;
        QCOMPARE(views.showImageMsgBox(c.type), c.confirmed);
        QVERIFY(!box->isLoaded());
    }
}

// Runs the mode-word job to its end with the real conversion. Pressing the first button in the
// conversion window sets meltrin to "true" and leaves Image.cnv and Image.wrk in the folder,
// unlike the stand-alone send, which removes both.
void GlyphexAppTest::mtHandOverWithTheRealLibrary()
{
    Fixture fx(true);
    auto* w = logo::forms().ImageWindow.get();
    QObject::connect(w, &ui::FormHost::activated, w, [w] { grab(w->widget(), "ImageWindowShoplogo"); });
    fx.formAnswers["ImageMsgBox"] = {"Command1_0"};
    fx.formAnswers["ImageWindow"] = {"Command1_0"};
    fx.dialogs.answer(fx.P + "logo\\shoplogo.bmp");
    QCOMPARE(fx.start("ChildSendUncndMT"), std::optional<int>(0));
    QCOMPARE(QString::fromStdString(fx.meltrin()), QString("true"));
    QVERIFY(!fx.exists("VESTRO.$$$"));
    QCOMPARE(fs::file_size(fx.dir + "/Image.cnv"), std::uintmax_t(8192));
    QCOMPARE(fs::file_size(fx.dir + "/Image.wrk"), std::uintmax_t(5760));
    QVERIFY(!fx.exists("Image.bmp"));  // the preview goes with the button press

    // Cancel in the conversion window: meltrin stays false.
    Fixture fx2(true);
    // Queued again because every fixture has its own answers, and the first one's were used up.
    fx2.formAnswers["ImageMsgBox"] = {"Command1_0"};
    fx2.formAnswers["ImageWindow"] = {"Command1_1"};
    fx2.dialogs.answer(fx2.P + "logo\\shoplogo.bmp");
    QCOMPARE(fx2.start("ChildSendUncndMT"), std::optional<int>(0));
    QCOMPARE(QString::fromStdString(fx2.meltrin()), QString("false"));
}

// Follows a send from the OK button through picture choice, conversion and the started vestro to
// the clean-up. The fake vestro logs how it was called and keeps a copy of the data, which must
// equal the Image.cnv seen in the preview.
void GlyphexAppTest::standAloneSendThroughVestro()
{
    Fixture fx(true);
    fs::copy_file(std::getenv("FAKE_VESTRO_EXE"), fx.dir + "/vestro");
    setenv("FAKE_VESTRO_LOG", (fx.env->path() + "/vestro.log").c_str(), 1);
    setenv("FAKE_VESTRO_COPY", (fx.env->path() + "/vestro.copy").c_str(), 1);
    // The fake leaves work files behind, VESTRO.$01 to VESTRO.$03, for glyphex to remove.
    setenv("FAKE_VESTRO_WORKFILES", "3", 1);
    // Not one of the work files of this run, with $04 missing in between. It has to survive the
    // clean-up.
    fx.write("VESTRO.$05", "keep");
    fx.write("Image.cnv", "other folder's");  // replaced by the conversion
    fs::create_directories(fx.env->path() + "/ELSE");
    fx.write("../ELSE/Image.cnv", "not ours");
    fx.start("x");
    fx.formAnswers["ImageMsgBox"] = {"Command1_0"};
    std::string cnvAtSend;
    auto* w = logo::forms().ImageWindow.get();
    // Read while the preview is up, because Image.cnv is deleted once the send is over.
    QObject::connect(w, &ui::FormHost::activated, w,
                     [&] { cnvAtSend = plat::testing::readAll(fx.dir + "/Image.cnv"); });
    fx.formAnswers["ImageWindow"] = {"Command1_0"};
    fx.dialogs.answer(fx.P + "logo\\shoplogo.bmp");
    // The current folder is moved away, to one with an Image.cnv of its own. Work files must still
    // be made and deleted in the program folder, and vestro must start with C:\KAV as its current
    // folder.
    QVERIFY(plat::setCurrentDirectory("C:\\ELSE"));
    // The click returns after vestro has ended and the clean-up is done, so the log and the files
    // can be checked straight away.
    logo::forms().OpenForm->comOK->click();
    const std::string log = plat::testing::readAll(fx.env->path() + "/vestro.log");
    QCOMPARE(QString::fromStdString(log), QString("tail=[T]\r\ncwd=C:\\KAV\r\nshow=show\r\n"));
    QVERIFY(!cnvAtSend.empty());
    QVERIFY(plat::testing::readAll(fx.env->path() + "/vestro.copy") == cnvAtSend);
    for (const char* gone :
         {"VESTRO.$01", "VESTRO.$02", "VESTRO.$03", "MELTRIN.$$$", "VESTRO.$$$", "Image.cnv", "Image.wrk"})
        QVERIFY2(!fx.exists(gone), gone);
    QVERIFY(fx.exists("VESTRO.$05"));
    QVERIFY(fs::exists(fx.env->path() + "/ELSE/Image.cnv"));
    QCOMPARE(QString::fromStdString(fx.meltrin()), QString("false"));
    QVERIFY(!logo::glyphex().SendBusy);
}

void GlyphexAppTest::conversionJobWritesTheDataFile()
{
    Fixture fx(true);
    fs::create_directories(fx.env->path() + "/OUT");
    fx.start("x");
    auto* open = logo::forms().OpenForm.get();
    // The default machine has two entries and the second is the conversion. On the other machine
    // the same index is the send to logo 2.
    open->entryList()->setListIndex(1);  // convert
    fx.formAnswers["ImageMsgBox"] = {"Command1_0"};
    std::string cnv;
    auto* w = logo::forms().ImageWindow.get();
    QObject::connect(w, &ui::FormHost::activated, w, [&] { cnv = plat::testing::readAll(fx.dir + "/Image.cnv"); });
    fx.formAnswers["ImageWindow"] = {"Command1_0"};
    // Two dialogs come in turn: the picture to open, then the data file to save.
    fx.dialogs.answer(fx.P + "logo\\shoplogo.bmp").answer("C:\\OUT\\X.fd");
    open->comOK->click();
    QCOMPARE(cnv.size(), std::size_t(8192));
    // The saved file is byte for byte the converted data, which was read during the preview
    // because Image.cnv is gone by now.
    QVERIFY(plat::testing::readAll(fx.env->path() + "/OUT/X.fd") == cnv);
    QVERIFY(!fx.exists("Image.cnv"));
    QVERIFY(!fx.exists("Image.wrk"));
    QCOMPARE(QString::fromStdString(fx.dialogs.requests()[0].caption), QString("Choose a picture"));
    QCOMPARE(QString::fromStdString(fx.dialogs.requests()[1].caption), QString("Save the logo data file"));
}

// The mode word ending in byDF asks neither by box nor by dialog; it takes the newest bitmap in
// the logo folder and goes straight to the conversion window.
void GlyphexAppTest::newestBmpWithoutDialog()
{
    Fixture fx;
    fx.write("logo/a.bmp", logotest::p16x3());
    fx.write("logo/b.BMP", logotest::p16x3());
    fx.write("logo/c.pcx", "x");
    // c.pcx is the newest file at 1 hour but not a bitmap, so b.BMP at 2 hours wins over a.bmp at
    // 3 and shoplogo.bmp at 5. Its upper-case extension counts as well.
    fs::last_write_time(fx.dir + "/logo/shoplogo.bmp", fs::file_time_type::clock::now() - std::chrono::hours(5));
    fs::last_write_time(fx.dir + "/logo/a.bmp", fs::file_time_type::clock::now() - std::chrono::hours(3));
    fs::last_write_time(fx.dir + "/logo/b.BMP", fs::file_time_type::clock::now() - std::chrono::hours(2));
    fs::last_write_time(fx.dir + "/logo/c.pcx", fs::file_time_type::clock::now() - std::chrono::hours(1));
    fx.write("cnv.bin", std::string(8192, '\0'));
    setenv("FAKE_IMGORAX_CNV", (fx.dir + "/cnv.bin").c_str(), 1);
    fx.formAnswers["ImageWindow"] = {"Command1_0"};
    QCOMPARE(fx.start("ChildSendUncndMTbyDF"), std::optional<int>(0));
    QCOMPARE(fx.shown, (std::vector<QString>{"ImageWindow"}));
    QVERIFY(fx.dialogs.requests().empty());
    // rfind from position 0 tests that the log starts with this path, so b.BMP was the first
    // picture converted.
    QVERIFY(fx.imgoraxLog().rfind("C:\\KAV\\logo\\b.BMP|", 0) == 0);
    QCOMPARE(QString::fromStdString(fx.meltrin()), QString("true"));

    Fixture none;
    // Without a bitmap in the folder the job ends with code 0, shows no window and leaves meltrin
    // at "false".
    fs::remove(none.dir + "/logo/shoplogo.bmp");
    QCOMPARE(none.start("ChildSendUncndMTbyDF"), std::optional<int>(0));
    QVERIFY(none.shown.empty());
    QCOMPARE(QString::fromStdString(none.meltrin()), QString("false"));
}

void GlyphexAppTest::failures()
{
    {  // No vestro: the box, then Cancel closes the main window again.
        Fixture fx;
        fx.write("cnv.bin", std::string(8192, '\0'));
        setenv("FAKE_IMGORAX_CNV", (fx.dir + "/cnv.bin").c_str(), 1);
        fx.start("");
        fx.formAnswers["ImageMsgBox"] = {"Command1_0"};
        fx.formAnswers["ImageWindow"] = {"Command1_0"};
        fx.dialogs.answer(fx.P + "P16x3.bmp");
        // The first answer is for the failed start of vestro, the second for the closing question,
        // which comes because the command tail was empty.
        fx.boxes->answer(ui::vbOK).answer(ui::vbOK);
        auto* open = logo::forms().OpenForm.get();
        open->comOK->click();
        QCOMPARE(QString::fromStdString(fx.boxes->boxes().at(0).text), QString("Shell regist NG!"));
        QCOMPARE(QString::fromStdString(fx.boxes->boxes()[0].caption), QString("Can't start Exe"));
        QCOMPARE(fx.boxes->boxes()[0].style, 17);
        open->comCancel_Click();
        QCOMPARE(fx.boxes->boxes().size(), std::size_t(2));  // ConfirmExit
        QVERIFY(!open->isLoaded());
    }
    {  // No library: the conversion window closes itself; nothing handed over.
        Fixture fx;
        fs::remove(fx.dir + "/libimgorax.so");
        fx.formAnswers["ImageMsgBox"] = {"Command1_0"};
        fx.dialogs.answer(fx.P + "logo\\shoplogo.bmp");
        QCOMPARE(fx.start("ChildSendUncndMT"), std::optional<int>(0));
        // The conversion window does activate before it gives up. No answer is queued for it, so
        // the run can end because it closes itself.
        QCOMPARE(fx.shown, (std::vector<QString>{"ImageMsgBox", "ImageWindow"}));
        QVERIFY(logo::forms().ImageWindow->ConvertFailed);
        QCOMPARE(QString::fromStdString(fx.meltrin()), QString("false"));
        QVERIFY(!fx.exists("VESTRO.$$$"));
    }
    // Two bad machine settings with the real library. The run has to end normally with code 0 and
    // without a hand-over, and ImageLogoNum has to be 1 in both cases, so 99999 is not taken over.
    for (const char* bad : {"TOTALWIDTH=-8", "ImageLogoNum=99999"}) {
        Fixture fx(true);
        std::string k = plat::testing::readAll(fx.dir + "/LogoK517V.ini");
        if (std::string(bad).rfind("TOTAL", 0) == 0)
            k.replace(k.find("TOTALWIDTH=360"), 14, bad);
        else
            k.replace(k.find("ImageLogoNum=1"), 14, bad);
        fx.write("LogoK517V.ini", k);
        fx.formAnswers["ImageMsgBox"] = {"Command1_0"};
        fx.formAnswers["ImageWindow"] = {"Command1_1"};
        fx.dialogs.answer(fx.P + "logo\\shoplogo.bmp");
        QCOMPARE(fx.start("ChildSendUncndMT"), std::optional<int>(0));
        QCOMPARE(logo::glyphex().ImageLogoNum, 1);
        QCOMPARE(QString::fromStdString(fx.meltrin()), QString("false"));
    }
}

// The tests defined below still run, since the class above already declares them as slots.
QTEST_MAIN(GlyphexAppTest)
#include "glyphex_app_test.moc"

// kavora's exit leaves the definition set enciphered, Mes_Text.ini
// included: glyphex deciphers it for its texts through the cipher library
// and leaves it enciphered. A set with plain files in it is kavora's at work
// and is not touched.
void GlyphexAppTest::textsOfAnEncipheredSet()
{
    const std::string install = std::getenv("KV_INSTALL_DIR");
    // With a plain kavora.ini in the folder the enciphered set is left alone and the built-in
    // texts appear; without one the deciphered texts are used.
    for (const bool plainKavoraIni : {false, true}) {
        Fixture fx;
        // The plain text file is removed, so the enciphered INI/mes_text.ini is the one source of
        // texts left.
        fs::remove(fx.dir + "/Mes_Text.ini");
        for (const char* f : {"libscramble.so", "scramble.key", "scramble.ini"})
            fs::copy_file(install + "/" + f, fx.dir + "/" + f);
        fs::copy(install + "/INI", fx.dir + "/INI", fs::copy_options::recursive);
        if (plainKavoraIni)
            fx.write("kavora.ini", "[SYSTEM INFO]\r\nMACHINE_ID=RQ-K517V\r\n");
        // Taken before the start, to show afterwards that the run left both files as they were.
        const std::string enciphered = plat::testing::readAll(fx.dir + "/INI/mes_text.ini");
        const std::string request = plat::testing::readAll(fx.dir + "/scramble.ini");

        QCOMPARE(fx.start(""), std::optional<int>());
        auto* open = logo::forms().OpenForm.get();
        QCOMPARE(open->entryList()->list(0), plainKavoraIni ? QString("Send Image LOGO [From PCX,BMP file To ECR]")
                                                            : QString("Send a logo picture to the register"));
        fx.boxes->answer(ui::vbOK);
        QVERIFY(open->unload(ui::FormHost::CloseBox));
        QCOMPARE(QString::fromStdString(fx.boxes->boxes().at(0).text),
                 plainKavoraIni ? QString() : QString("Do you want to quit?"));

        // The set as it was found.
        QVERIFY(!fx.exists("Mes_Text.ini"));
        QCOMPARE(fx.exists("kavora.ini"), plainKavoraIni);
        QCOMPARE(plat::testing::readAll(fx.dir + "/INI/mes_text.ini"), enciphered);
        const std::string after = plat::testing::readAll(fx.dir + "/scramble.ini");
        // The part from [result] on may change, so just the text before it is compared. Where the
        // section is missing, find gives npos and substr takes the whole file.
        QCOMPARE(after.substr(0, after.find("[result]")), request.substr(0, request.find("[result]")));
    }
}

// A picture larger than the logo: the warning line under the print duty
// stays inside the window and clear of the buttons.
void GlyphexAppTest::warningLineStaysInsideTheWindow()
{
    Fixture fx;
    fx.write("cnv.bin", std::string(8192, '\0'));
    setenv("FAKE_IMGORAX_CNV", (fx.dir + "/cnv.bin").c_str(), 1);
    setenv("FAKE_IMGORAX_R1", "1", 1);
    fx.start("x");
    auto& g = logo::glyphex();
    g.LogoJob = logo::kJobSend;
    g.LogoSlot = 1;
    fx.boxes->answerRestWith(ui::vbOK);
    auto* w = logo::forms().ImageWindow.get();
    QRect window, label2, b0, b1;
    QString warning;
    QObject::connect(w, &ui::FormHost::activated, w, [&] {
        // The window at 0,0 in its own coordinates, so that it can be compared with the geometry
        // of its children, which is relative to their parent.
        window = QRect(QPoint(0, 0), w->widget()->size());
        label2 = w->Label2->geometry();
        warning = w->Label2->caption();
        b0 = (*w->Command1)[0]->geometry();
        b1 = (*w->Command1)[1]->geometry();
        grab(w->widget(), "ImageWindowWarning");
        QTimer::singleShot(0, w, [w] { (*w->Command1)[1]->click(); });
    });
    logo::QtJobViews().showImageWindow(4);
    unsetenv("FAKE_IMGORAX_R1");
    QCOMPARE(warning, QString("This logo cannot be sent as it is."));
    // On failure the message gives the label's position and size, for example "120,900 300x20".
    QVERIFY2(
        window.contains(label2),
        qPrintable(QString("%1,%2 %3x%4").arg(label2.x()).arg(label2.y()).arg(label2.width()).arg(label2.height())));
    QVERIFY(window.contains(b0) && window.contains(b1));
    QVERIFY(!label2.intersects(b0) && !label2.intersects(b1));
}
