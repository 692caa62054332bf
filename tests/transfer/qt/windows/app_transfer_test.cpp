// kavora's start and logo send on the real transfer windows, with the fake
// communication program and the fake logo maker.
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include "app_fixture.h"
#include "kavora/mssage.h"
#include "kavora/startup.h"
#include "kavora/runtime.h"
#include "vbcombo/vbcombo.h"

// Starts the application in process, clicks the opening window's labels and judges the result by
// what is left behind: the command file in TEMP, the fake programs' logs, the recorded message
// boxes, the visible form and the transfer state. The fakes are steered through environment
// variables, which belong to the whole process. A click on a label returns only when the dialogs
// and programs it started are through, so whatever must happen meanwhile is put on a timer before
// the click.
class AppTransferTest : public QObject {
    Q_OBJECT
private slots:
    void startRunsTheStatusExchange()
    {
        AppFixture f;
        QVERIFY(!f.start());
        QCOMPARE(f.read("TEMP/COMMAND1.CMD"),
                 std::string("1,1,1,1,C:\\KAVTEST\\TEMP\\MELTRIN.LOG\r\n/99-00/;C:\\KAVTEST\\TEMP\\status\r\n"));
        QCOMPARE(f.read("Communicator/error.txt"), std::string("151\r\n"));
        std::ifstream log(f.commLog);
        std::string line, rest;
        std::getline(log, line);
        QCOMPARE(line, std::string("tail=[/p C:\\KAVTEST\\TEMP\\COMMAND1.CMD] show=hide plutextidx=-"));
        // A second line would mean that the communication program ran twice for one start.
        QVERIFY(!std::getline(log, rest));
        QVERIFY(f.boxes->boxes().empty());
        QVERIFY(AppFixture::shown(kavora::forms().OpenForm));
        QVERIFY(kavora::appState().transfer.InitialStatusDone);
        QVERIFY(!kavora::appState().transfer.CommDone);
    }

    void wrongRegisterModelShowsOneBox()
    {
        AppFixture f;
        const std::string script = f.env->path() + "/script";
        // With 23 in its script the fake's run ends in one critical box (style 16), and the
        // opening window still comes up with the status exchange marked done.
        std::ofstream(script) << "23\n";
        setenv("FAKE_COMM_SCRIPT", script.c_str(), 1);
        QVERIFY(!f.start());
        QCOMPARE(int(f.boxes->boxes().size()), 1);
        QCOMPARE(f.box(0).text, kavora::GetMessageText(90, 8));
        QCOMPARE(f.box(0).style, 16);
        QVERIFY(AppFixture::shown(kavora::forms().OpenForm));
        QVERIFY(kavora::appState().transfer.InitialStatusDone);
    }

    // Clicks on the choices while the converter runs (events are processed
    // during the wait) start nothing: no second selection dialog, no
    // second exchange.
    void clicksDuringAConversionStartNothing()
    {
        AppFixture f;
        QVERIFY(!f.start());
        fs::copy_file(KV_TAILECHO, f.path("KAVORA01/tailecho"));
        // The converter named in Meltsys.ini becomes one that sleeps 2000 ms, which at a 20 ms
        // timer leaves about a hundred ticks to click in.
        kavora::SwapIniValue("C:\\KAVTEST\\Meltsys.ini", "MELTRIN", "convexename", "tailecho sleep=2000");
        // The converter writes this file as it starts, then sleeps.
        const std::string started = f.env->path() + "/converter.out";
        setenv("TAILECHO_OUT", started.c_str(), 1);
        QWidget* w = kavora::forms().OpenForm->widget();
        int dialogs = 0, clicksDuring = 0;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            ui::FormHost* sel = kavora::forms().SelectFileForm;
            // The property marks a dialog already counted, as the timer ticks many times while it
            // is up. The branch below clears it once the dialog is hidden, so a second showing
            // would raise dialogs to 2.
            if (AppFixture::shown(sel) && !sel->property("seen").toBool()) {
                sel->setProperty("seen", true);
                ++dialogs;
                auto* list = sel->widget()->findChild<QListWidget*>("FileList");
                // A second dialog would be cancelled, so that a failure ends in a wrong count and
                // not in a test that waits on a modal window.
                QPushButton* button = sel->widget()->findChild<QPushButton*>(dialogs == 1 ? "comOK" : "comCancel");
                for (int i = 0; i < list->count(); ++i)
                    list->item(i)->setSelected(list->item(i)->text() == "Departments");
                // Queued and not clicked here, so that this callback can return before the dialog
                // closes.
                QTimer::singleShot(0, button, &QPushButton::click);
            } else if (!AppFixture::shown(sel) && sel) {
                sel->setProperty("seen", false);
            }
            if (clicksDuring == 0 && fs::exists(started)) {
                // Counted before clicking, so a tick that comes in while the clicks are handled
                // does not click again.
                ++clicksDuring;
                QTest::mouseClick(w->findChild<QLabel*>("Update_ECR_data"), Qt::LeftButton);
                QTest::mouseClick(w->findChild<QLabel*>("New_ECR_data"), Qt::LeftButton);
            }
        });
        watch.start();
        QTest::mouseClick(w->findChild<QLabel*>("Update_ECR_data"), Qt::LeftButton);
        watch.stop();
        unsetenv("TAILECHO_OUT");
        QCOMPARE(clicksDuring, 1);
        QCOMPARE(dialogs, 1);
        std::ifstream cl(f.commLog);
        int runs = 0;
        for (std::string l; std::getline(cl, l);)
            ++runs;
        QCOMPARE(runs, 2);  // the start's status exchange and the one receive
    }

    // From PC over a saved set whose PLU file was cut short: one box names
    // PLU, and the home card offers every other item of the set.
    void damagedSavedItemIsNamedFromThePc()
    {
        AppFixture f;
        const std::string install = std::getenv("KV_INSTALL_DIR");
        // The real cipher library and key; the factory set, enciphered, as the saved set.
        fs::copy_file(install + "/libscramble.so", f.path("libscramble.so"), fs::copy_options::overwrite_existing);
        fs::copy_file(install + "/scramble.key", f.path("scramble.key"), fs::copy_options::overwrite_existing);
        fs::create_directories(f.path("CUR"));
        fs::copy(install + "/MRS", f.path("MRS"), fs::copy_options::recursive);
        // Only the .lnk and .bck files of the factory set make up the saved set; pludata.lnk is
        // then cut to half its size, so that this one item cannot be read.
        for (const auto& e : fs::directory_iterator(install + "/MRS"))
            if (e.path().extension() == ".lnk" || e.path().extension() == ".bck")
                fs::copy_file(e.path(), f.path("CUR/" + e.path().filename().string()));
        fs::resize_file(f.path("CUR/pludata.lnk"), fs::file_size(f.path("CUR/pludata.lnk")) / 2);
        QVERIFY(!f.start());

        QString pluTitle;
        bool chosen = false;
        // Queued before the click on Update_ECR_data, which stays in the modal dialog until this
        // has run.
        QTimer::singleShot(0, [&] {
            // On a timeout this leaves the lambda alone, not the test, so the test learns of it
            // through chosen, checked after the click.
            QTRY_VERIFY_WITH_TIMEOUT(AppFixture::shown(kavora::forms().SelectFileForm), 60000);
            QWidget* d = kavora::forms().SelectFileForm->widget();
            auto* list = d->findChild<QListWidget*>("FileList");
            // The title is taken from the dialog because the box must name the item by the same
            // text.
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text().startsWith("PLU"))
                    pluTitle = list->item(i)->text();
            QTest::mouseClick(d->findChild<QWidget*>("SelectAllItem"), Qt::LeftButton);
            chosen = true;
            QTest::mouseClick(d->findChild<QPushButton*>("comOKpc"), Qt::LeftButton);
        });
        QTest::mouseClick(kavora::forms().OpenForm->widget()->findChild<QLabel*>("Update_ECR_data"), Qt::LeftButton);
        QVERIFY(chosen);
        QVERIFY(!pluTitle.isEmpty());
        QCOMPARE(int(f.boxes->boxes().size()), 1);
        QCOMPARE(f.box(0).text,
                 "These items could not be read from the data saved on this PC: " + pluTitle.toStdString());
        QCOMPARE(f.box(0).caption, std::string("Saved Data"));
        QVERIFY(AppFixture::shown(kavora::forms().StartForm));
        auto* combo = kavora::forms().StartForm->widget()->findChild<QWidget*>("Combo2");
        QVERIFY(combo);
        QStringList items;
        // The comparison below covers order as well, so the home card must list these five in this
        // sequence with no PLU entry among them.
        for (const char* name : {"Time presets", "Departments", "Function texts", "Function keys", "Tax tables"})
            items << name;
        QStringList listed;
        auto* vb = qobject_cast<ui::VbCombo*>(combo);
        QVERIFY(vb);
        for (int i = 0; i < vb->listCount(); ++i)
            listed << vb->list(i);
        QCOMPARE(listed, items);
    }

    void logoSend()
    {
        AppFixture f;
        QVERIFY(!f.start());
        fs::copy_file(KV_FAKE_GLYPHEX, f.path("glyphex"));
        const std::string glog = f.env->path() + "/glyphex.log";
        setenv("FAKE_GLYPHEX_LOG", glog.c_str(), 1);
        setenv("FAKE_GLYPHEX_RESULT", "true", 1);
        setenv("FAKE_GLYPHEX_WRK", "5760", 1);
        // What deciphering the factory data set leaves in TEMP (the stub
        // cipher library deciphers nothing); a stale descriptor gives way.
        std::string fds = "00,E0,1680,00,0000,00,00,00";
        // Eight fields and 79 more make 87. The third, 1680, is hexadecimal for 5760 (4096 + 1536
        // + 128), the work file size set above; the 5700 tried further down is refused.
        for (int i = 0; i < 79; ++i)
            fds += ",00";
        f.write("TEMP/_mlgitbl.fds", fds + "\r\n");
        f.write("TEMP/mlgitbl.fds", "stale\r\n");
        QWidget* w = kavora::forms().OpenForm->widget();
        QTest::mouseClick(w->findChild<QLabel*>("ComLogoMake"), Qt::LeftButton);
        std::ifstream gl(glog);
        std::string line;
        std::getline(gl, line);
        QCOMPARE(line, std::string("tail=[ChildSendUncndMT] show=show"));
        QCOMPARE(f.read("TEMP/COMMAND1.CMD"),
                 std::string("1,1,1,1,C:\\KAVTEST\\TEMP\\MELTRIN.LOG\r\n/99-00/;C:\\KAVTEST\\TEMP\\status\r\n"
                             "/10-00/;C:\\KAVTEST\\TEMP\\mlgitbl\r\n"));
        QVERIFY(!f.exists("Image.dat"));
        QVERIFY(!f.exists("TEMP/mlgitbl.fds"));  // the send's clean-up: DeleteTempFiles
        QVERIFY(!kavora::appState().transfer.LogoTransfer);
        QCOMPARE(kavora::globals().DataOrigin, 0);
        QVERIFY(AppFixture::shown(kavora::forms().OpenForm));
        std::ifstream cl(f.commLog);
        int runs = 0;
        for (std::string l; std::getline(cl, l);)
            ++runs;
        QCOMPARE(runs, 2);  // the start's status exchange and the logo send
        QVERIFY(f.boxes->boxes().empty());

        // A work file of the wrong size: mes203, nothing sent, flags reset.
        setenv("FAKE_GLYPHEX_WRK", "5700", 1);
        // Written again so that the second try starts from the same descriptor and differs only in
        // the size of the work file.
        f.write("TEMP/_mlgitbl.fds", fds + "\r\n");
        f.boxes->answer(ui::vbOK);
        QTest::mouseClick(w->findChild<QLabel*>("ComLogoMake"), Qt::LeftButton);
        QCOMPARE(int(f.boxes->boxes().size()), 1);
        QCOMPARE(f.box(0).text, kavora::GetMessageText(0, 203));
        QCOMPARE(f.box(0).style, 48);
        QVERIFY(!kavora::appState().transfer.LogoTransfer);
        QCOMPARE(kavora::globals().DataOrigin, 0);
        std::ifstream cl2(f.commLog);
        runs = 0;
        for (std::string l; std::getline(cl2, l);)
            ++runs;
        // Still 2: the picture is refused before the communication program is run, so its log
        // gains no line.
        QCOMPARE(runs, 2);
        for (const char* v : {"FAKE_GLYPHEX_LOG", "FAKE_GLYPHEX_RESULT", "FAKE_GLYPHEX_WRK"})
            unsetenv(v);
    }

    // A two-logo model: the shipped factory set carries a descriptor for
    // each image, so image 2 is sent when the picture fits it and refused,
    // with the size reason, when it does not.
    void secondLogoImage()
    {
        AppFixture f;
        f.write("kavora.ini", "[SYSTEM INFO]\r\nMACHINE_ID=TW-M880V\r\n");
        // Any box the start shows is answered OK and cleared below, so the test does not depend on
        // how many there are.
        f.boxes->answerRestWith(ui::vbOK);
        QVERIFY(!f.start());
        f.boxes->clear();
        fs::copy_file(KV_FAKE_GLYPHEX, f.path("glyphex"));
        setenv("FAKE_GLYPHEX_RESULT", "true", 1);
        struct Case {
            const char* wrk;
            bool sent;
        };
        // 5760 is the size that logoSend sends as the first image; as image 2 it is refused, while
        // 10368 goes through.
        for (const Case c : {Case{"10368", true}, Case{"5760", false}}) {
            setenv("FAKE_GLYPHEX_WRK", c.wrk, 1);
            // Both descriptors are put back for each case, so neither depends on what the one
            // before left in TEMP.
            for (const char* d : {"_mlgitbl.fds", "_mlgi2tbl.fds"})
                f.write(std::string("TEMP/") + d, AppFixture::readSource(std::string("data/mrs/") + d));
            // Emptied first, so that the empty string expected of a refused picture proves that
            // the click wrote no command.
            f.write("TEMP/COMMAND1.CMD", "");
            f.boxes->clear();
            // No to the choice question picks the second logo; the OK after it answers the size
            // message of the refused case.
            f.boxes->answer(ui::vbNo).answerRestWith(ui::vbOK);  // logo 2
            QTest::mouseClick(kavora::forms().OpenForm->widget()->findChild<QLabel*>("ComLogoMake"), Qt::LeftButton);
            QVERIFY(!f.boxes->boxes().empty());
            QCOMPARE(f.box(0).text, kavora::GetMesText("Choise Logo1or2", "msg"));
            const std::string cmd = f.read("TEMP/COMMAND1.CMD");
            if (c.sent) {
                QCOMPARE(int(f.boxes->boxes().size()), 1);
                QVERIFY2(cmd.find("/10-00/;C:\\KAVTEST\\TEMP\\mlgi2tbl\r\n") != std::string::npos, cmd.c_str());
            } else {
                QCOMPARE(int(f.boxes->boxes().size()), 2);
                QCOMPARE(f.box(1).text, kavora::GetMessageText(0, 203));
                QCOMPARE(cmd, std::string());
            }
        }
        unsetenv("FAKE_GLYPHEX_RESULT");
        unsetenv("FAKE_GLYPHEX_WRK");
    }
};

QTEST_MAIN(AppTransferTest)
#include "app_transfer_test.moc"
