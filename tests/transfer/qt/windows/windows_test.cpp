// The transfer windows offscreen over C:\KAV\ (drive C: mapped to a scratch
// folder): what they show, what they write, and the wait window running the
// fake communication program.
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "fake_device_tree.h"
#include "kavora/app.h"
#include "kavora/filelist.h"
#include "kavora/mssage.h"
#include "kavora/reset.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"
#include "layout_check.h"
#include "msgbox/msgbox.h"
#include "plat/fs.h"
#include "plat/ini.h"
#include "plat/testing.h"
#include "formhost/formhost.h"
#include "transfer/views.h"

namespace fs = std::filesystem;
using namespace kavora;
using namespace transfer;

namespace {

// A fresh installation built by each test for itself. Tests change values after construction and
// expect the windows to act on the change, so the windows, tenv and values have to stay one
// connected set. Members are destroyed in reverse order, so tenv goes before the values it was
// built over.
struct Install {
    Install()
    {
        // This has to come first: it gives the scratch folder, and the drive setting after it
        // makes C:\KAV\DATA and dir + "/DATA" the same place. The tests use both spellings, the
        // windows' one for ini values and the plain one for file checks.
        env = std::make_unique<plat::testing::ScopedEnv>();
        env->setSetting("Drives", "C", env->path());
        dir = env->path() + "/KAV";
        // KV_SOURCE_DIR must be set in the environment by whoever runs the test. The inis are
        // copied from there, so a test can rewrite or cut them without touching the source tree.
        const std::string data = std::string(std::getenv("KV_SOURCE_DIR")) + "/data/";
        for (const char* d : {"DATA", "TEMP", "KAVORA01", "Communicator"})
            fs::create_directories(dir + "/" + d);
        for (const char* f : {"kavora.ini", "Kavrsys.ini", "Meltsys.ini", "Mes_Text.ini"})
            fs::copy_file(data + f, dir + "/" + f);
        // Reset before the assignments below, so that they land on a cleared state and are not
        // wiped by it.
        resetProcessState();
        setAllFolders("C:\\KAV\\");
        // Set after setAllFolders, so that the two working folders win over whatever it gave them.
        // Command files and the communication log are then expected in TEMP, the record files in
        // DATA.
        globals().CommWorkDir = "C:\\KAV\\TEMP\\";
        globals().WorkDir = "C:\\KAV\\DATA\\";
        globals().FileInfoIniPath = "C:\\KAV\\kavora.ini";
        globals().MachineName = "RQ-K517V";
        // The tests that run the communication program copy the fake one into this folder. There
        // is no backslash at the end here, while the settings window saves one; programSettings
        // covers both forms.
        SwapIniValue("C:\\KAV\\Meltsys.ini", "MELTRIN", "dirname", "C:\\KAV\\Communicator");
        // In Record mode a box nobody scripted an answer for is kept in the list, so a test can
        // count the boxes and compare their texts without preparing each one.
        boxes = std::make_unique<ui::ScriptedMessageBoxes>(ui::ScriptedMessageBoxes::Unscripted::Record);
        tenv = std::make_unique<Env>(values, values.DataOrigin, values.PluRecChecked);
        // The windows have to exist before their pointers are taken below. The pointers are read
        // once, so a test that later puts another form into forms() leaves the old address in
        // tenv.
        createTransferWindows(*tenv);
        Forms& f = forms();
        tenv->OpenForm = openFormWindow();
        tenv->CrTempForm = f.CrTempForm;
        tenv->MeltrinWaitForm = f.MeltrinWaitForm;
        tenv->CreateCMDForm = f.CreateCMDForm;
        tenv->SelectFileForm = f.SelectFileForm;
        tenv->SettingsForm = f.SettingsForm;
        tenv->MakeLOGOdata = f.MakeLOGOdata;
    }
    ~Install()
    {
        // Done in the body, while tenv, values, the scripted boxes and the scratch folder all
        // still exist; member destruction starts after it. The environment goes last because paths
        // and settings lead into it.
        resetProcessState();
        boxes.reset();
        env.reset();
    }
    std::string file(const std::string& rel) const { return plat::testing::readAll(dir + "/" + rel); }
    // Writes the bytes as they are, so the \r\n in the tests' strings reach the file unchanged,
    // and replaces what was there. The ini cache is dropped afterwards, since a file changed
    // behind its back would otherwise still be read with its old values.
    void write(const std::string& rel, const std::string& bytes) const
    {
        std::ofstream(dir + "/" + rel, std::ios::binary | std::ios::trunc) << bytes;
        plat::ini::clearCache();
    }
    // Saves a picture for looking at by eye when KV_TEST_TMP names a folder, and does nothing
    // without it. No check depends on the picture.
    void grab(QWidget* w, const char* name) const
    {
        const char* out = std::getenv("KV_TEST_TMP");
        if (out) {
            fs::create_directories(out);
            w->grab().save(QString::fromStdString(std::string(out) + "/" + name + ".png"));
        }
    }

    std::unique_ptr<plat::testing::ScopedEnv> env;
    std::string dir;
    std::unique_ptr<ui::ScriptedMessageBoxes> boxes;
    // The run state and the two design globals the windows share.
    struct Values : TransferRun {
        // These two are passed to Env beside the run itself, so they live in the same object and
        // last as long as it does.
        std::int32_t DataOrigin = 0;
        bool PluRecChecked = false;
    } values;
    // The windows' environment, and the windows as forms() holds them.
    struct Env : TransferEnv {
        using TransferEnv::TransferEnv;
        // Null until Install's constructor fills them after createTransferWindows. They are plain
        // pointers that own nothing.
        OpenFormWindow* OpenForm = nullptr;
        ui::FormHost *CrTempForm = nullptr, *MeltrinWaitForm = nullptr, *CreateCMDForm = nullptr,
                     *SelectFileForm = nullptr, *SettingsForm = nullptr, *MakeLOGOdata = nullptr;
    };
    std::unique_ptr<Env> tenv;
};

// A home card whose list is enabled: the cards hold data the opening window
// offers to send.
class HomeWithCards : public HomeWindow {
public:
    HomeWithCards() : HomeWindow(QStringLiteral("StartForm")) {}
    // One entry is enough to count as holding data. Choosing an entry does nothing, so no real
    // list has to stand behind the number.
    int combo2ListCount() const override { return 1; }
    void setCombo2ListIndex(int) override {}

protected:
    QWidget* createWidget() override
    {
        // A plain child with the right object name is enough: a new widget is enabled unless told
        // otherwise, and that is all the enabled list comes down to here.
        auto* w = new QWidget;
        (new QWidget(w))->setObjectName(QStringLiteral("Combo2"));
        return w;
    }
};

template <class T> T* child(ui::FormHost* f, const char* name)
{
    // The search goes through all levels and matches both the object name and the class, so a
    // control of another class counts as missing. The form must be loaded, and the pointer is good
    // until it unloads; after a reload the control has to be looked up again. The end is qFatal
    // because QVERIFY returns without a value and cannot be used in a function that returns one.
    T* w = f->widget()->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// No control of the window reaches past its edges or over another one of
// the same parent.
void checkLayout(QWidget* w)
{
    // Direct children are enough and also needed: their geometry is in the window's own
    // coordinates, the same as w->rect(), while deeper ones count from another parent. Controls
    // that merely touch pass: one at x 0 with width 10 covers 0 to 9 and does not meet a neighbour
    // starting at 10. Hidden controls are left out, as they may share a place with a visible one.
    const QList<QWidget*> kids = w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* k : kids) {
        if (k->isHidden())
            continue;
        QVERIFY2(w->rect().contains(k->geometry()), qPrintable(k->objectName() + " cut off"));
        for (QWidget* o : kids)
            if (o != k && !o->isHidden())
                QVERIFY2(!k->geometry().intersects(o->geometry()),
                         qPrintable(k->objectName() + " overlaps " + o->objectName()));
    }
}

}  // namespace

// QTest runs the private slots one after another in one process. The FAKE_COMM_ variables belong
// to that process and are inherited by the fake program, so a test that sets them takes them away
// at its end.
class TransferWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void openingWindowLooks()
    {
        Install in;
        in.values.InitialStatusDone = true;  // no first exchange here
        QWidget* w = in.tenv->OpenForm->ensureLoaded();
        w->show();
        QCOMPARE(child<QLabel>(in.tenv->OpenForm, "lblMachine")->text(), QStringLiteral("RQ-K517V"));
        QVERIFY(child<QLabel>(in.tenv->OpenForm, "Update_ECR_data")->text().contains(QStringLiteral("register")));
        checkLayout(w);
        const QStringList faults = layoutcheck::faults(w);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
        in.grab(w, "OpenForm");
        // Loading and showing the window must not choose a task by itself.
        QCOMPARE(in.tenv->OpenForm->logic().selectedOperation(), OpenFormLogic::Operation::None);
        in.tenv->OpenForm->hide();
    }

    // Each task is reached by Tab, in order, marked while it has the focus,
    // and started by Enter (Space does the same) as its click does.
    void openingWindowByKeyboard()
    {
        Install in;
        in.values.InitialStatusDone = true;
        int driverLoads = 0;
        // Stands in for the driver's window: a started transfer is seen as one more load, and no
        // communication takes place.
        auto driver = std::make_unique<ui::LambdaForm>(QStringLiteral("CrTempForm"));
        driver->load = [&] { ++driverLoads; };
        // From here the driver is reached through forms(); tenv->CrTempForm still names the form
        // this one replaced and must not be used in this test.
        forms().CrTempForm = std::move(driver);
        forms().CreateCMDForm = nullptr;  // the settings dialog has its own tests
        QWidget* w = in.tenv->OpenForm->ensureLoaded();
        w->show();
        // Focus is given out in the active window alone. Without this, focusWidget() would stay
        // null and the key events would have no target.
        QApplication::setActiveWindow(w);
        const char* const tasks[] = {"New_ECR_data", "Update_ECR_data", "ComLogoMake", "SettingCOM"};
        child<QLabel>(in.tenv->OpenForm, tasks[0])->setFocus();
        // Each pass checks the label that the Tab of the pass before should have reached. Pressing
        // Tab on New_ECR_data must remove its frame, and the next pass then finds the focus and
        // the frame on Update_ECR_data. The Tab from the last task is checked after the loop.
        for (const char* t : tasks) {
            auto* l = child<QLabel>(in.tenv->OpenForm, t);
            QCOMPARE(QApplication::focusWidget(), l);
            QCOMPARE(l->frameShape(), QFrame::Box);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(l->frameShape(), QFrame::NoFrame);
        }
        // All memory has no action and is shown disabled: Tab passes it.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("comOK"));

        struct Case {
            const char* task;
            Qt::Key key;
        };
        for (const Case& c : {Case{"New_ECR_data", Qt::Key_Return}, Case{"Update_ECR_data", Qt::Key_Space},
                              Case{"ComLogoMake", Qt::Key_Enter}, Case{"SettingCOM", Qt::Key_Return}}) {
            driverLoads = 0;
            in.values.NewDataMode = !in.values.NewDataMode;
            // 99 is a value none of the tasks sets, so it shows who wrote ProcMode: the two data
            // tasks leave 50, the settings 0, and the logo task leaves the 99 alone.
            in.values.ProcMode = 99;
            // Cleared for each case, so that the single box expected from the logo task cannot
            // come from an earlier one.
            in.boxes->clear();
            auto* l = child<QLabel>(in.tenv->OpenForm, c.task);
            l->setFocus();
            QTest::keyClick(l, c.key);
            const std::string task = c.task;
            QCOMPARE(driverLoads, task == "New_ECR_data" || task == "Update_ECR_data" ? 1 : 0);
            if (driverLoads)
                QCOMPARE(in.values.NewDataMode, task == "New_ECR_data");
            if (task == "ComLogoMake") {  // no logo maker in the scratch folder: its box says so
                QCOMPARE(in.boxes->boxes().size(), std::size_t(1));
                QCOMPARE(in.boxes->boxes()[0].caption, std::string("Can't start Exe"));
            }
            QCOMPARE(in.values.ProcMode, task == "SettingCOM" ? 0 : task == "ComLogoMake" ? 99 : 50);
        }
        in.tenv->OpenForm->hide();
    }

    void settingsDialogReadsAndWrites()
    {
        Install in;
        // The file as a former run might leave it: a plus sign in front, another log name and a
        // command line after the settings. None of these may survive the save, while the four
        // numbers must.
        in.write("TEMP/COMMAND1.CMD", "+7,2,3,0,X.LOG\r\n/99-00/;x\r\n");
        in.write("TEMP/COMMAND2.CMD", "x");
        in.write("TEMP/MELTRIN.LOG", "x");
        in.values.CmdAutoOK = false;
        in.values.ProcMode = 0;
        ui::FormHost* f = in.tenv->CreateCMDForm;
        QWidget* w = f->ensureLoaded();
        w->show();
        // The fields of 7,2,3,0 against the buttons: the port 2 counts from one and checks button
        // 1, while the speed 3 and the duplex 0 are button numbers as they stand. The leading 7
        // has no visible control, since its box is hidden, yet it is written back.
        QVERIFY(child<QRadioButton>(f, "ComPortOptBtn_1")->isChecked());
        QVERIFY(child<QRadioButton>(f, "BaudrateOptBtn_3")->isChecked());
        QVERIFY(child<QRadioButton>(f, "DuplexTypeOptBtn_0")->isChecked());
        QVERIFY(child<QLineEdit>(f, "TNoTextBox")->isHidden());
        QVERIFY(child<QLabel>(f, "TerminalNoLabel")->isHidden());
        checkLayout(w);
        in.grab(w, "CreateCMDForm");
        QTest::mouseClick(child<QPushButton>(f, "comOK"), Qt::LeftButton);
        QVERIFY(!f->isLoaded());
        QVERIFY(in.values.DlgResult);
        // OK writes the first line alone, with the log path of the working folder, and clears the
        // second command file and the old log so that the next run does not meet them.
        QCOMPARE(in.file("TEMP/COMMAND1.CMD"), std::string("7,2,3,0,C:\\KAV\\TEMP\\MELTRIN.LOG\r\n"));
        QVERIFY(!fs::exists(in.dir + "/TEMP/COMMAND2.CMD"));
        QVERIFY(!fs::exists(in.dir + "/TEMP/MELTRIN.LOG"));

        // usebps 24: only 9600, 4800, 2400; a saved 38400 stays chosen.
        SwapIniValue("C:\\KAV\\Meltsys.ini", "MELTRIN", "usebps", "24");
        in.write("TEMP/COMMAND1.CMD", "1,1,0,1,X.LOG\r\n");
        f->ensureLoaded();
        // The form was unloaded by OK, so this load reads the new usebps and the new command file.
        // Buttons 2 to 4 stay enabled. Button 0 is disabled yet checked, because the saved speed
        // is 0, and the OK below must write that 0 back instead of moving to an allowed speed.
        for (int i = 0; i < 6; ++i)
            QCOMPARE(child<QRadioButton>(f, ("BaudrateOptBtn_" + std::to_string(i)).c_str())->isEnabled(),
                     i >= 2 && i <= 4);
        QVERIFY(child<QRadioButton>(f, "BaudrateOptBtn_0")->isChecked());
        QTest::mouseClick(child<QPushButton>(f, "comOK"), Qt::LeftButton);
        QCOMPARE(in.file("TEMP/COMMAND1.CMD"), std::string("1,1,0,1,C:\\KAV\\TEMP\\MELTRIN.LOG\r\n"));
    }

    // COM1 and COM2 name the device each stands for: a found one, none, a set one.
    void settingsDialogNamesTheDevices()
    {
        Install in;
        kvtest::FakeDeviceTree tree(in.env->path() + "/tree", false);
        // An empty file is enough to be found as a device. It has to exist before the dialog
        // loads, because the captions are expected right after loading.
        std::ofstream(tree.dev("ttyACM0")) << "";
        in.values.CmdAutoOK = false;
        in.values.ProcMode = 0;
        ui::FormHost* f = in.tenv->CreateCMDForm;
        QWidget* w = f->ensureLoaded();
        w->show();
        QRadioButton* com1 = child<QRadioButton>(f, "ComPortOptBtn_0");
        QRadioButton* com2 = child<QRadioButton>(f, "ComPortOptBtn_1");
        QCOMPARE(com1->toolTip().toStdString(), "COM1 = " + tree.dev("ttyACM0") + ", found");
        QCOMPARE(com2->toolTip(), QString("COM2: no device set and none found"));
        // The caption has room for the short device name; the full path and how it was found are
        // in the tooltip.
        QCOMPARE(com1->text(), QString::fromUtf8("COM1 \u2013 ttyACM0"));
        QCOMPARE(com2->text(), QString::fromUtf8("COM2 \u2013 no device"));
        const QStringList faults = layoutcheck::faults(w);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
        in.grab(w, "CreateCMDForm-devices");
        // Cancel unloads the dialog, so the next ensureLoaded builds it again and takes in the
        // setting made in between.
        QTest::mouseClick(child<QPushButton>(f, "comCancel"), Qt::LeftButton);

        // The test creates no file for this device: a name that was set is shown as set, with the
        // ini it came from, and is not reported as found.
        in.env->setSetting("Serial", "COM2", tree.dev("ttyUSB0"));
        w = f->ensureLoaded();
        // The dialog was built anew, so the button pointer from the first load no longer points to
        // a living control.
        com2 = child<QRadioButton>(f, "ComPortOptBtn_1");
        QCOMPARE(com2->toolTip().toStdString(),
                 "COM2 = " + tree.dev("ttyUSB0") + ", set in " + in.env->path() + "/platform.ini");
        QCOMPARE(com2->text(), QString::fromUtf8("COM2 \u2013 ttyUSB0"));
        QTest::mouseClick(child<QPushButton>(f, "comCancel"), Qt::LeftButton);
    }

    void settingsDialogInAutomaticUse()
    {
        Install in;
        // With CmdAutoOK the dialog needs no click: loading and unloading it must write the file
        // and report success. TEMP holds no command file yet, so the 1,1,1,1 below comes from no
        // saved choice. As the first status exchange is still due, the status request is added as
        // the second line.
        in.values.CmdAutoOK = true;
        in.values.ProcMode = 50;
        in.values.InitialStatusDone = false;
        in.tenv->CreateCMDForm->ensureLoaded();
        in.tenv->CreateCMDForm->unload();
        QVERIFY(in.values.DlgResult);
        QCOMPARE(in.values.CmdFileCount, 1);
        QCOMPARE(in.file("TEMP/COMMAND1.CMD"),
                 std::string("1,1,1,1,C:\\KAV\\TEMP\\MELTRIN.LOG\r\n/99-00/;C:\\KAV\\TEMP\\status\r\n"));
    }

    void waitWindowRunsTheCommunicationProgram()
    {
        Install in;
        fs::copy_file(KV_FAKE_COMMUNICATOR, in.dir + "/Communicator/communicator");
        const std::string log = in.env->path() + "/comm.log", script = in.env->path() + "/script";
        // One line for each run of the fake program: the first ends with 38, the second with 151,
        // which counts as success, and the third with 23 after a pause of 3000.
        std::ofstream(script) << "38\n151\n23 sleep=3000\n";
        setenv("FAKE_COMM_LOG", log.c_str(), 1);
        setenv("FAKE_COMM_SCRIPT", script.c_str(), 1);
        // With this section in place the log below shows plutextidx=0. The first status exchange,
        // which writes no such file, expects a dash there.
        in.write("Communicator/MELTRIN.INI", "[Serial Port Information]\r\n");
        // A leftover success. If the window took it for the result before the program had written
        // its own, the first run would pass as good, but it is expected to fail with 38.
        in.write("Communicator/error.txt", "151\r\n");  // stale
        in.values.CmdFileCount = 1;
        // Returns when the window has closed itself, so the result flags can be read on the next
        // line.
        in.tenv->MeltrinWaitForm->showModal();
        QVERIFY(!in.tenv->MeltrinWaitForm->isLoaded());
        QVERIFY(!in.values.CommOK);
        QVERIFY(in.values.CommFailed);
        QCOMPARE(int(in.boxes->boxes().size()), 1);
        QCOMPARE(in.boxes->boxes()[0].style, 16);
        in.tenv->MeltrinWaitForm->showModal();
        QVERIFY(in.values.CommOK);
        QVERIFY(!in.values.CommFailed);
        // Still one: the successful run adds no box.
        QCOMPARE(int(in.boxes->boxes().size()), 1);
        // A run that outlasts many timer ticks still reports its result once.
        in.tenv->MeltrinWaitForm->showModal();
        QVERIFY(!in.values.CommOK);
        QVERIFY(in.values.CommFailed);
        QCOMPARE(int(in.boxes->boxes().size()), 2);
        QCOMPARE(in.boxes->boxes()[1].text, GetMessageText(90, 8));
        // Three runs, three lines: each showing of the window starts the program once, even when
        // the run is slow, and starts it hidden.
        QCOMPARE(plat::testing::readAll(log),
                 std::string("tail=[/p C:\\KAV\\TEMP\\COMMAND1.CMD] show=hide plutextidx=0\n"
                             "tail=[/p C:\\KAV\\TEMP\\COMMAND1.CMD] show=hide plutextidx=0\n"
                             "tail=[/p C:\\KAV\\TEMP\\COMMAND1.CMD] show=hide plutextidx=0\n"));
        unsetenv("FAKE_COMM_LOG");
        unsetenv("FAKE_COMM_SCRIPT");
    }

    // Results without a message of their own: the box says the transfer
    // failed and gives the communication program's reason for the number.
    void failureBoxGivesTheProgramsReason()
    {
        Install in;
        fs::copy_file(KV_FAKE_COMMUNICATOR, in.dir + "/Communicator/communicator");
        // The reasons are looked up in the catalogue beside the program, so it has to be in the
        // scratch folder before the first run.
        fs::create_directories(in.dir + "/Communicator/msgdat");
        fs::copy_file(KV_MESSAGE_DAT, in.dir + "/Communicator/msgdat/message.dat");
        // The catalogue's readable source says what each number means.
        std::map<int, std::string> catalogue;
        std::ifstream src(std::string(std::getenv("KV_SOURCE_DIR")) + "/data/communicator/msgdat/messages.txt");
        for (std::string line; std::getline(src, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // A line is number, bar, something, bar, text: in 4|x|abc the key is 4 and the text
            // abc. Without a bar the first search gives npos, and npos + 1 wraps to 0, so the
            // second search also finds nothing and the line is passed over.
            const auto bar = line.find('|'), bar2 = line.find('|', bar + 1);
            if (!line.empty() && line[0] != '#' && bar2 != std::string::npos)
                catalogue[std::stoi(line.substr(0, bar))] = line.substr(bar2 + 1);
        }
        const std::string script = in.env->path() + "/script";
        // The last run, none, leaves no result behind; the other three give numbers that have a
        // catalogue text.
        std::ofstream(script) << "4\n12\n71\nnone\n";
        setenv("FAKE_COMM_SCRIPT", script.c_str(), 1);
        in.values.CmdFileCount = 1;
        std::vector<std::string> want;
        for (int n : {4, 12, 71}) {
            // Indexing the map adds an empty text for an unknown number. This check stops a
            // missing entry from becoming an expected box without a reason.
            QVERIFY(!catalogue[n].empty());
            want.push_back(GetMessageText(90, 2) + "\r\n" + catalogue[n]);  // these texts are ASCII
            in.tenv->MeltrinWaitForm->showModal();
            QVERIFY(in.values.CommFailed);
        }
        // No result at all: not taken for a register of another model.
        in.tenv->MeltrinWaitForm->showModal();
        QVERIFY(in.values.CommFailed);
        want.push_back(GetMessageText(90, 9));
        QCOMPARE(int(in.boxes->boxes().size()), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(in.boxes->boxes()[std::size_t(i)].text, want[std::size_t(i)]);
            QCOMPARE(in.boxes->boxes()[std::size_t(i)].style, 16);
        }
        // If both texts were the same, the comparison above could not tell the missing result from
        // a register of another model.
        QVERIFY(GetMessageText(90, 9) != GetMessageText(90, 8));
        unsetenv("FAKE_COMM_SCRIPT");
    }

    // A Mes_Text.ini from before the "no result" text (or one a dealer
    // edited): a run that leaves no error.txt still gets a box that says
    // what happened, never an empty one.
    void noResultBoxWithAnOlderMesText()
    {
        Install in;
        fs::copy_file(KV_FAKE_COMMUNICATOR, in.dir + "/Communicator/communicator");
        std::string mes = in.file("Mes_Text.ini");
        // The search starts at the section heading, as other sections can have a mes9 of their
        // own. If the heading is missing, the outer search starts at npos, finds nothing, and the
        // check below reports it.
        const auto at = mes.find("mes9=", mes.find("[Communication Wait Dialog]"));
        QVERIFY(at != std::string::npos);
        // Erases up to and including the line feed, so the whole line goes and no empty one is
        // left in its place.
        mes.erase(at, mes.find('\n', at) + 1 - at);
        in.write("Mes_Text.ini", mes);
        const std::string script = in.env->path() + "/script";
        std::ofstream(script) << "none\n";
        setenv("FAKE_COMM_SCRIPT", script.c_str(), 1);
        in.values.CmdFileCount = 1;
        in.tenv->MeltrinWaitForm->showModal();
        QVERIFY(in.values.CommFailed);
        QCOMPARE(int(in.boxes->boxes().size()), 1);
        // With the line gone from the ini this text has to come from the program itself.
        QCOMPARE(in.boxes->boxes()[0].text, std::string("The communication program ended without a result."));
        QCOMPARE(in.boxes->boxes()[0].style, 16);
        unsetenv("FAKE_COMM_SCRIPT");
    }

    void selectionDialog()
    {
        Install in;
        TransferFileItem a, b, c;
        a.Name = a.Title = "Time presets";
        b.Name = b.Title = "Departments";
        c.Name = c.Title = "PLUs";
        transferLists().ModelFileList = transferLists().TransferFileList = {a, b, c};
        SwapIniValue("C:\\KAV\\Meltsys.ini", "FILE", "file2maxnum", "0");
        ui::FormHost* f = in.tenv->SelectFileForm;
        QWidget* w = f->ensureLoaded();
        w->show();
        auto* list = child<QListWidget>(f, "FileList");
        QCOMPARE(list->count(), 3);
        // With file2maxnum at 0 the box is neither on nor off, and the user cannot change it.
        QCOMPARE(child<QCheckBox>(f, "PLURecChkBtn")->checkState(), Qt::PartiallyChecked);
        QVERIFY(!child<QCheckBox>(f, "PLURecChkBtn")->isEnabled());
        checkLayout(w);
        in.grab(w, "SelectFileForm");
        // Scripted before the click, because choosing the second row brings up a box that needs an
        // answer.
        in.boxes->answer(ui::vbOK);
        // Item views take the mouse on their viewport, and visualItemRect is in viewport
        // coordinates, so the click goes there and not to the list itself. The box may come up
        // later through the event loop, hence the waiting comparison below.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QTRY_COMPARE(int(in.boxes->boxes().size()), 1);
        QCOMPARE(in.boxes->boxes()[0].style, 64);
        QVERIFY(list->item(1)->isSelected());
        QTest::mouseClick(child<QRadioButton>(f, "SelectAllItem"), Qt::LeftButton);
        QVERIFY(list->item(0)->isSelected() && list->item(1)->isSelected() && list->item(2)->isSelected());
        QTest::mouseClick(child<QPushButton>(f, "comOKpc"), Qt::LeftButton);
        QVERIFY(!f->isLoaded());
        QVERIFY(in.values.DlgResult);
        QVERIFY(in.values.FilesFromPC);
        // The choice is in the shared list and outlasts the dialog. The third entry was never
        // clicked, so its mark comes from selecting all.
        QCOMPARE(transferLists().TransferFileList[2].Selected, 1);
    }

    void programSettings()
    {
        Install in;
        // No answer is scripted, so a request is recorded and counts as cancelled.
        ui::ScriptedFileDialogs dialogs;
        in.tenv->fileDialog = [&](const ui::FileDialogRequest& r) { return dialogs.show(r); };
        ui::FormHost* f = in.tenv->SettingsForm;
        QWidget* w = f->ensureLoaded();
        w->show();
        // The folder and the program name are two ini values, shown as one path with a single
        // backslash between them.
        QCOMPARE(child<QLineEdit>(f, "ExeNameTextBox")->text(), QStringLiteral("C:\\KAV\\Communicator\\communicator"));
        checkLayout(w);
        in.grab(w, "SettingsForm");
        child<QLineEdit>(f, "ExeNameTextBox")->setText(QStringLiteral("C:\\COMM\\PROG"));
        QTest::mouseClick(child<QPushButton>(f, "BrowseBtn"), Qt::LeftButton);  // cancelled
        QCOMPARE(int(dialogs.requests().size()), 1);
        QCOMPARE(dialogs.requests()[0].initialDir, std::string("C:\\COMM\\"));
        QCOMPARE(dialogs.requests()[0].caption, std::string("Browse"));
        QCOMPARE(dialogs.requests()[0].flags, 0x1004);
        QCOMPARE(child<QLineEdit>(f, "ExeNameTextBox")->text(), QStringLiteral("C:\\COMM\\PROG"));
        // The whole file is compared, so Cancel may not change any entry, not just the two shown
        // in the window.
        const std::string before = in.file("Meltsys.ini");
        QTest::mouseClick(child<QPushButton>(f, "comCancel"), Qt::LeftButton);
        QCOMPARE(in.file("Meltsys.ini"), before);
        f->ensureLoaded();
        child<QLineEdit>(f, "ExeNameTextBox")->setText(QStringLiteral("C:\\COMM\\PROG"));
        QTest::mouseClick(child<QPushButton>(f, "comOK"), Qt::LeftButton);
        plat::ini::clearCache();
        // The path is split after its last backslash: the folder keeps the backslash and PROG is
        // left as the name. The cache was dropped first, so the values come from the file.
        QCOMPARE(readIni("C:\\KAV\\Meltsys.ini", "MELTRIN", "dirname"), std::string("C:\\COMM\\"));
        QCOMPARE(readIni("C:\\KAV\\Meltsys.ini", "MELTRIN", "exename"), std::string("PROG"));
    }

    void logoChoiceKeepsItsDesignCaptions()
    {
        Install in;
        // Replaces the copied texts with a file that has none for this window. Whatever it shows
        // then is built in, and is compared character for character, dashes included.
        in.write("Mes_Text.ini", "[Window Title]\r\nTitle=Kavora\r\n");
        ui::FormHost* f = in.tenv->MakeLOGOdata;
        QWidget* w = f->ensureLoaded();
        w->show();
        QCOMPARE(w->windowTitle(), QStringLiteral("-Make LOGO data-"));
        QCOMPARE(child<QLabel>(f, "Label1")->text(), QStringLiteral("-Click Bottons&change ECR mode-"));
        QCOMPARE(child<QPushButton>(f, "ExecGlyphex")->text(), QStringLiteral("-Send or Convert-"));
        checkLayout(w);
        in.grab(w, "MakeLOGOdata");
        QTest::mouseClick(child<QPushButton>(f, "ExecGlyphex"), Qt::LeftButton);
        QVERIFY(!f->isLoaded());
    }

    // The driver's window over the real dialogs and wait window, with the
    // fake communication program.
    void firstStatusExchange()
    {
        Install in;
        fs::copy_file(KV_FAKE_COMMUNICATOR, in.dir + "/Communicator/communicator");
        const std::string log = in.env->path() + "/comm.log";
        setenv("FAKE_COMM_LOG", log.c_str(), 1);
        // Without a script the fake program ends with 151, as the error.txt check below shows.
        unsetenv("FAKE_COMM_SCRIPT");
        int converterRuns = 0;
        in.tenv->runAndWait = [&](std::string_view) { return ++converterRuns, true; };
        in.values.ProcMode = 50;
        in.values.InitialStatusDone = false;
        // Loading the driver's window runs the whole exchange: the settings dialog writes the
        // command file and the wait window runs the program. When ensureLoaded returns, it is
        // over.
        in.tenv->CrTempForm->ensureLoaded();
        in.tenv->CrTempForm->unload();
        QCOMPARE(in.file("TEMP/COMMAND1.CMD"),
                 std::string("1,1,1,1,C:\\KAV\\TEMP\\MELTRIN.LOG\r\n/99-00/;C:\\KAV\\TEMP\\status\r\n"));
        QCOMPARE(in.file("Communicator/error.txt"), std::string("151\r\n"));
        QCOMPARE(plat::testing::readAll(log),
                 std::string("tail=[/p C:\\KAV\\TEMP\\COMMAND1.CMD] show=hide plutextidx=-\n"));
        // A status request has no record data to convert. The done and OK flags are expected clear
        // although the program reported success, so this exchange does not pass for a finished
        // transfer.
        QCOMPARE(converterRuns, 0);
        QVERIFY(!in.values.CommDone);
        QVERIFY(!in.values.CommOK);
        QVERIFY(in.boxes->boxes().empty());
        unsetenv("FAKE_COMM_LOG");
    }

    void sendRetriesOnTheRealWindows()
    {
        Install in;
        fs::copy_file(KV_FAKE_COMMUNICATOR, in.dir + "/Communicator/communicator");
        const std::string log = in.env->path() + "/comm.log", script = in.env->path() + "/script";
        // Two failures, then success.
        std::ofstream(script) << "38\n38\n151\n";
        setenv("FAKE_COMM_LOG", log.c_str(), 1);
        setenv("FAKE_COMM_SCRIPT", script.c_str(), 1);
        in.tenv->runAndWait = [](std::string_view) { return true; };
        TransferFileItem dept;
        dept.Name = "Department";
        dept.Title = "Departments";
        dept.FileCount = 1;
        dept.HasRecordList = 1;
        dept.Selected = 1;
        transferLists().ModelFileList = transferLists().TransferFileList = {dept};
        in.write("DATA/Deptdata.lnk", "01,A\r\n");
        in.boxes->clear();
        // Answers in the order the boxes ask: for each of the two failed runs, OK to the failure
        // and Yes to trying again. None may be left at the end, or a question was not asked.
        in.boxes->answer(ui::vbOK).answer(ui::vbYes).answer(ui::vbOK).answer(ui::vbYes);
        in.values.ProcMode = 51;
        in.values.InitialStatusDone = true;
        in.tenv->CrTempForm->ensureLoaded();
        in.tenv->CrTempForm->unload();
        // The fake program logs one line for each run, so counting lines counts the runs.
        std::istringstream lines(plat::testing::readAll(log));
        int runs = 0;
        for (std::string l; std::getline(lines, l);)
            ++runs;
        QCOMPARE(runs, 3);
        QVERIFY(!in.values.CommFailed);
        // Built from the data file written above: of 01,A the record list keeps the part before
        // the comma.
        QCOMPARE(in.file("TEMP/deptdata.rec"), std::string("01\r\n"));
        QCOMPARE(int(in.boxes->pending()), 0);
        unsetenv("FAKE_COMM_LOG");
        unsetenv("FAKE_COMM_SCRIPT");
    }

    // Both [Load/Save] captions alike: Yes to the send question after the
    // editor still sends (a receive would empty the edited data first).
    void equalCaptionsStillSend()
    {
        Install in;
        // With both captions alike, a choice made by comparing caption texts could no longer tell
        // sending from receiving.
        SwapIniValue("C:\\KAV\\Mes_Text.ini", "Load/Save", "ECRReceiveRSFile", "Transfer");
        SwapIniValue("C:\\KAV\\Mes_Text.ini", "Load/Save", "ECRSendRSFile", "Transfer");
        fs::copy_file(KV_FAKE_COMMUNICATOR, in.dir + "/Communicator/communicator");
        const std::string log = in.env->path() + "/comm.log";
        setenv("FAKE_COMM_LOG", log.c_str(), 1);
        unsetenv("FAKE_COMM_SCRIPT");
        std::vector<std::string> converter;
        in.tenv->runAndWait = [&](std::string_view line) {
            converter.emplace_back(line);
            return true;
        };
        TransferFileItem dept;
        dept.Name = "Department";
        dept.Title = "Departments";
        dept.FileCount = 1;
        dept.HasRecordList = 1;
        dept.Selected = 1;
        transferLists().ModelFileList = transferLists().TransferFileList = {dept};
        in.write("DATA/Deptdata.lnk", "01,A\r\n");
        in.values.InitialStatusDone = true;
        in.values.DataOrigin = 3;
        // Has to be in place before the opening window is shown, since that window looks at the
        // home cards to decide whether to offer the sending.
        forms().StartForm = std::make_unique<HomeWithCards>();
        forms().StartForm->ensureLoaded();
        in.boxes->answer(ui::vbYes).answer(ui::vbNo);
        in.tenv->OpenForm->show();
        QCOMPARE(in.values.OpenFormChoice, 6);
        const std::string cmd = in.file("TEMP/COMMAND1.CMD");
        // The 10-00 line sends the department data; a 21-00 line would be the receive that must
        // not happen. The converter's /s below has to agree with the sending direction.
        QVERIFY2(cmd.find("/10-00/;C:\\KAV\\TEMP\\deptdata\r\n") != std::string::npos, cmd.c_str());
        QVERIFY2(cmd.find("/21-00/") == std::string::npos, cmd.c_str());
        QCOMPARE(int(converter.size()), 1);
        QVERIFY2(converter[0].find(" /s ") != std::string::npos, converter[0].c_str());
        QCOMPARE(int(in.boxes->boxes().size()), 2);  // then the save question, answered No
        QCOMPARE(in.boxes->boxes()[1].text, GetMesText("Save tmpfile Dialog", "msg"));
        in.tenv->OpenForm->hide();
        unsetenv("FAKE_COMM_LOG");
    }

    void waitWindowLooks()
    {
        Install in;
        // Loaded and not run with showModal, so no event loop runs here and the timer has no
        // chance to tick before the checks.
        QWidget* w = in.tenv->MeltrinWaitForm->ensureLoaded();
        // No program: the start fails at the first tick; look before it.
        in.boxes->answerRestWith(ui::vbOK);
        checkLayout(w);
        // Above the screen's middle, where the communication program's
        // centred status window does not cover its title or text.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Leaves at least 60 pixels above the centre line. On a screen 800 pixels high the centre
        // is y 399, so the window's bottom may be at 338 at most.
        QVERIFY2(w->geometry().bottom() + 60 < screen.center().y(),
                 qPrintable(QStringLiteral("%1 / %2").arg(w->geometry().bottom()).arg(screen.center().y())));
        in.grab(w, "MeltrinWaitForm");
        in.tenv->MeltrinWaitForm->unload();
    }
};

// Creates the QApplication the windows need and runs the slots. The class is defined in this
// source file, so its moc output is included right after.
QTEST_MAIN(TransferWindowsTest)
#include "windows_test.moc"
