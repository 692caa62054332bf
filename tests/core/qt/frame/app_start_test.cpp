// kavora's start-up: INI rewrite, cipher requests, work files, the first
// window and its caption, a missing model, a second copy.
#include <sys/stat.h>

#include "app_fixture.h"
#include "kavora/mssage.h"

namespace {

// Starts the whole application in a temporary program folder and checks what start-up leaves
// behind: rewritten INI lines, folder globals, cipher requests, deleted work files and the first
// window with its caption. Each test first prepares the files in the fixture, then starts, then
// compares files, message boxes and the stub library's log. Several go on to close the window,
// because the exit question and the final request depend on how the program was started. The last
// tests cover a bad model name, a second copy and an absent cipher library.
std::string replaceLine(std::string text, const std::string& from, const std::string& to)
{
    auto at = text.find(from);
    // Replaces the first match only and returns the text unchanged if there is none. The match is
    // a plain substring, not a whole line, so callers pass enough text to be unique.
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

struct Stamp {
    std::string bytes;
    timespec mtime{};
};

}  // namespace

class AppStartTest : public QObject {
    Q_OBJECT
private slots:
    void iniRewriteKeepsOtherLines()
    {
        AppFixture f;
        // The comment line, the unknown key, the blank line and the second section must survive
        // byte for byte. Only the four folder values may change.
        const std::string kavrsys =
            "; folders\r\n[SYSTEM INFO]\r\nINIDIR=C:\\OLD\\\r\nVCDIR=C:\\OLD\\KAVORA01\r\n"
            "WORKDIR=C:\\OLD\\DATA\r\nMTWORKDIR=C:\\OLD\\TEMP\r\nOther=keep me\r\n\r\n[X]\r\na=1\r\n";
        f.write("Kavrsys.ini", kavrsys);
        // The shipped folder is first turned into an old one, so that the test can tell a
        // rewritten line from an untouched one.
        const std::string meltsys =
            replaceLine(f.read("Meltsys.ini"), "dirname=C:\\KAVORA\\Communicator", "dirname=C:\\OLD\\Communicator");
        f.write("Meltsys.ini", meltsys);
        QVERIFY(!f.start());

        std::string want = kavrsys;
        want = replaceLine(want, "INIDIR=C:\\OLD\\", "INIDIR=C:\\KAVTEST\\");
        want = replaceLine(want, "VCDIR=C:\\OLD\\KAVORA01", "VCDIR=C:\\KAVTEST\\KAVORA01");
        want = replaceLine(want, "WORKDIR=C:\\OLD\\DATA", "WORKDIR=C:\\KAVTEST\\DATA");
        want = replaceLine(want, "MTWORKDIR=C:\\OLD\\TEMP", "MTWORKDIR=C:\\KAVTEST\\TEMP");
        QCOMPARE(f.read("Kavrsys.ini"), want);
        QCOMPARE(f.read("Meltsys.ini"),
                 replaceLine(meltsys, "dirname=C:\\OLD\\Communicator", "dirname=C:\\KAVTEST\\Communicator"));

        const kavora::Globals& g = kavora::globals();
        QCOMPARE(g.ProgramDir, std::string("C:\\KAVTEST\\"));
        QCOMPARE(g.IniDir, std::string("C:\\KAVTEST\\"));
        // The globals end in a backslash even where the INI line has none: VCDIR is stored as
        // C:\KAVTEST\KAVORA01.
        QCOMPARE(g.VcDir, std::string("C:\\KAVTEST\\KAVORA01\\"));
        QCOMPARE(g.WorkDir, std::string("C:\\KAVTEST\\DATA\\"));
        QCOMPARE(g.CommWorkDir, std::string("C:\\KAVTEST\\TEMP\\"));
        QCOMPARE(g.FdsLnkPath, std::string("C:\\KAVTEST\\DATA\\FDS.lnk"));
        QCOMPARE(g.MachineName, std::string("RQ-K517V"));
        QVERIFY(f.boxes->boxes().empty());
    }

    void cipherRequestsAtStartAndExit()
    {
        AppFixture f;
        setenv("KV_STUB_SCRAMBLE_WATCH", f.path("DATA").c_str(), 1);
        QVERIFY(!f.start());
        // Written between the two requests, yet the last field of the stub's line must be 0 for /s
        // just as for /r.
        f.write("DATA/pludata.lnk", "x");
        // One answer is enough: closing the transfer window asks the exit question but no save
        // question.
        f.boxes->answer(ui::vbYes);
        AppFixture::closeBox(kavora::forms().OpenForm);
        const std::string folder = f.dir;
        QCOMPARE(f.stubCalls(), (std::vector<std::string>{folder + "|/r|CUR|0", folder + "|/s|CUR|0"}));
        QCOMPARE(f.endCode, std::optional<int>(0));
        QVERIFY(f.boxes->errors().empty());
    }

    void workFilesGoAtStart()
    {
        AppFixture f;
        // Mixed case shows that the names are matched without regard to case. keep.data tests the
        // other side: it begins like .dat but must stay.
        for (const char* name : {"DATA/a.lnk", "DATA/B.LNK", "DATA/c.bck", "DATA/keep.txt", "TEMP/x.dat", "TEMP/y.FDS",
                                 "TEMP/CsrSal.001", "TEMP/CSRSAL.txt", "TEMP/z.rec", "TEMP/keep.data"})
            f.write(name, "1");
        QVERIFY(!f.start());
        QVERIFY(AppFixture::shown(kavora::forms().OpenForm));
        std::vector<std::string> left;
        for (const char* sub : {"DATA", "TEMP"})
            for (auto& e : fs::directory_iterator(f.path(sub)))
                left.push_back(std::string(sub) + "/" + e.path().filename().string());
        // A directory iterator gives no fixed order, so the names are sorted before comparing.
        std::sort(left.begin(), left.end());
        // The first window's status exchange then clears the register-side
        // files and, once the register answered, the PC work folder.
        QCOMPARE(left, (std::vector<std::string>{"TEMP/COMMAND1.CMD", "TEMP/keep.data"}));
    }

    // Only /s by itself opens the sales window, with surrounding blanks and letter case ignored.
    // "/s x" and "-s" open the transfer window. Without a title section both windows fall back to
    // the same built-in caption.
    void routingAndTitles_data()
    {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<bool>("titles");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::newRow("sales") << " /S " << true << "SalesForm"
                               << "T-SALES";
        QTest::newRow("more than /s") << "/s x" << true << "OpenForm"
                                      << "T-PROG";
        QTest::newRow("dash") << "-s" << true << "OpenForm"
                              << "T-PROG";
        QTest::newRow("no titles") << "" << false << "OpenForm"
                                   << "Setwright";
        QTest::newRow("no titles, sales") << "/s" << false << "SalesForm"
                                          << "Setwright";
    }
    void routingAndTitles()
    {
        QFETCH(QString, tail);
        QFETCH(bool, titles);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        AppFixture f;
        std::string mes = f.read("Mes_Text.ini");
        auto at = mes.find("[Window Title]");
        QVERIFY(at != std::string::npos);
        // The section ends where the next bracket opens. If it were the last one, the count would
        // run past the end and replace() would stop at the end of the text.
        auto end = mes.find('[', at + 1);
        mes.replace(at, end - at, titles ? "[Window Title]\r\nTitle=T-PROG\r\nSalesTitle=T-SALES\r\n\r\n" : "");
        f.write("Mes_Text.ini", mes);
        QVERIFY(!f.start(tail.toStdString()));
        kavora::Forms& forms = kavora::forms();
        ui::FormHost* shown = window == "SalesForm" ? forms.SalesForm : forms.OpenForm;
        ui::FormHost* other = window == "SalesForm" ? forms.OpenForm : forms.SalesForm;
        QVERIFY(AppFixture::shown(shown));
        QVERIFY(!other->isLoaded());
        QCOMPARE(shown->widget()->windowTitle(), caption);
        f.boxes->clear();  // the shipped model has no sales reports: the sales window's load says so

        // The exit question depends on whether there was a command line at all.
        f.boxes->answer(ui::vbNo);
        AppFixture::closeBox(shown);
        QCOMPARE(f.boxes->boxes().size(), std::size_t(1));
        // Any command line counts here, even one that does not lead to the sales window: "-s"
        // opens the transfer window but still gets texts 107 and 103 in place of 7 and 3.
        const bool noArgs = tail.trimmed().isEmpty();
        QCOMPARE(f.box(0).text, kavora::GetMessageText(0, noArgs ? 7 : 107));
        QCOMPARE(f.box(0).caption, kavora::GetMessageText(1, noArgs ? 3 : 103));
        // Two empty texts would also compare equal, so this makes sure that the message exists.
        QVERIFY(f.box(0).text != "");
        QVERIFY(AppFixture::shown(shown));
    }

    void missingModel()
    {
        AppFixture f;
        // A name that begins with NULL is treated as no name at all, so MachineName stays empty.
        f.write("kavora.ini", replaceLine(f.read("kavora.ini"), "MACHINE_ID=RQ-K517V", "MACHINE_ID=NULLX"));
        QVERIFY(!f.start());
        const auto& boxes = f.boxes->boxes();
        // One box reports the model, and six more follow, each naming a page file that could not
        // be found for it. The program still reaches its first window.
        QCOMPARE(boxes.size(), std::size_t(1 + 6));
        QCOMPARE(boxes[0].text, std::string("Nothing KAVORA.ini"));
        QCOMPARE(boxes[0].caption, std::string("Environ Check"));
        QCOMPARE(boxes[0].style, int(ui::vbOKOnly));
        for (std::size_t i = 1; i < boxes.size(); ++i) {
            QVERIFY2(boxes[i].text.rfind("GetFilePageName --", 0) == 0, boxes[i].text.c_str());
            // The length is tested first because size() - 6 is unsigned and would wrap around for
            // a shorter text.
            QVERIFY(boxes[i].text.size() > 6 && boxes[i].text.substr(boxes[i].text.size() - 6) == " is NG");
        }
        QVERIFY(kavora::globals().MachineName.empty());
        QVERIFY(AppFixture::shown(kavora::forms().OpenForm));
    }

    void secondCopyTouchesNothing_data()
    {
        QTest::addColumn<bool>("withTitle");
        QTest::newRow("title") << true;
        QTest::newRow("no title key") << false;
    }
    void secondCopyTouchesNothing()
    {
        QFETCH(bool, withTitle);
        AppFixture f;
        // The line break in front limits the match to the key Title; a bare "Title=" would also
        // match inside SalesTitle=. With the key gone, the caption becomes the word NULL.
        if (!withTitle)
            f.write("Mes_Text.ini", replaceLine(f.read("Mes_Text.ini"), "\r\nTitle=", "\r\nNoTitle="));
        QVERIFY(!f.start());
        // Written after the first start, since a normal start deletes .lnk files in DATA. Its
        // survival shows that the second copy stopped before that step.
        f.write("DATA/a.lnk", "work");
        auto stamp = [&](const char* name) {
            struct stat st {};
            ::stat(f.path(name).c_str(), &st);
            // The time of change is compared along with the bytes, so even a rewrite with
            // identical content would be noticed.
            return std::make_pair(f.read(name), std::make_pair(st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
        };
        const auto kavrsys = stamp("Kavrsys.ini"), meltsys = stamp("Meltsys.ini");
        const auto calls = f.stubCalls();
        f.boxes->clear();

        kavora::StartOptions o;
        o.programFolder = "C:\\KAVTEST";
        o.anotherCopyRunning = [] { return true; };
        // Calls Main directly while the first copy's state stands. The second copy must show one
        // box and end with 0, sending no cipher request.
        QCOMPARE(kavora::Main(o), std::optional<int>(0));

        QCOMPARE(f.boxes->boxes().size(), std::size_t(1));
        QCOMPARE(f.box(0).text, kavora::GetMessageText(0, 6));
        QVERIFY(!f.box(0).text.empty());
        QCOMPARE(f.box(0).caption, withTitle ? kavora::GetMesText("Window Title", "Title") : std::string("NULL"));
        QCOMPARE(f.box(0).style, int(ui::vbOKOnly));
        QVERIFY(stamp("Kavrsys.ini") == kavrsys);
        QVERIFY(stamp("Meltsys.ini") == meltsys);
        QCOMPARE(f.stubCalls(), calls);
        QVERIFY(f.exists("DATA/a.lnk"));
    }

    void missingLibraryStillStartsAndEnds()
    {
        AppFixture f;
        // Without the library neither request can be made, so the log stays empty. Start and exit
        // still go through, with the exit question as the only box answered.
        fs::remove(f.path("libscramble.so"));
        QVERIFY(!f.start());
        QVERIFY(AppFixture::shown(kavora::forms().OpenForm));
        f.boxes->answer(ui::vbYes);
        AppFixture::closeBox(kavora::forms().OpenForm);
        QCOMPARE(f.endCode, std::optional<int>(0));
        QVERIFY(f.stubCalls().empty());
    }
};

QTEST_MAIN(AppStartTest)
#include "app_start_test.moc"
