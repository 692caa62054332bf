// The exit protocol: the exit and save questions, window swaps that never
// end the program, the safety net for a window-less run, ShellAndWait.
#include <QElapsedTimer>
#include <QTimer>

#include "app_fixture.h"
#include "kavora/mssage.h"

namespace {

std::vector<std::string> switches(const AppFixture& f)
{
    std::vector<std::string> out;
    for (const std::string& l : f.stubCalls())
        out.push_back(l.substr(f.dir.size() + 1));
    return out;
}

// From the transfer window to the Home card through its swap button.
void toHomeCard()
{
    QWidget* w = kavora::forms().OpenForm->widget();
    QTest::mouseClick(w->findChild<QPushButton*>("comCancel"), Qt::LeftButton);
    QVERIFY(AppFixture::shown(kavora::forms().StartForm));
    QVERIFY(!kavora::forms().OpenForm->isLoaded());
    QCoreApplication::processEvents();
}

}  // namespace

class AppExitTest : public QObject {
    Q_OBJECT
private slots:
    void exitQuestionNoKeepsWindow()
    {
        AppFixture f;
        QVERIFY(!f.start());
        f.boxes->answer(ui::vbNo);
        AppFixture::closeBox(kavora::forms().OpenForm);
        QCOMPARE(f.boxes->boxes().size(), std::size_t(1));
        QCOMPARE(f.box(0).text, kavora::GetMessageText(0, 7));
        QCOMPARE(f.box(0).caption, kavora::GetMessageText(1, 3));
        QCOMPARE(f.box(0).style, int(ui::vbYesNo));
        QVERIFY(AppFixture::shown(kavora::forms().OpenForm));
        QCOMPARE(switches(f), std::vector<std::string>{"/r|CUR"});
        QVERIFY(!f.endCode);
    }

    void saveLoopRepeatsUntilStored_data()
    {
        QTest::addColumn<bool>("writesResult");
        QTest::newRow("no [result]: asked again") << false;
        QTest::newRow("[result] written: done") << true;
    }
    void saveLoopRepeatsUntilStored()
    {
        QFETCH(bool, writesResult);
        AppFixture f;
        QVERIFY(!f.start());
        toHomeCard();
        QVERIFY(!f.endCode);  // the swap did not end the program
        setenv("KV_STUB_SCRAMBLE_RETURN", "-1", 1);
        setenv("KV_STUB_SCRAMBLE_WRITE_RESULT", writesResult ? "1" : "0", 1);
        f.boxes->answer(ui::vbYes).answer(ui::vbYes).answer(ui::vbNo);
        AppFixture::closeBox(kavora::forms().StartForm);

        const auto& boxes = f.boxes->boxes();
        QCOMPARE(boxes.size(), std::size_t(writesResult ? 2 : 3));
        QCOMPARE(boxes[1].text, kavora::GetMesText("Save tmpfile Dialog", "msg"));
        QCOMPARE(boxes[1].caption, kavora::GetMesText("Save tmpfile Dialog", "title"));
        QCOMPARE(boxes[1].style, int(ui::vbYesNo | ui::vbQuestion));
        if (!writesResult)
            QCOMPARE(boxes[2].text, boxes[1].text);
        QCOMPARE(switches(f), (std::vector<std::string>{"/r|CUR", "/e|CUR", "/s|CUR"}));
        QCOMPARE(f.endCode, std::optional<int>(0));
    }

    void failingCipherKeepsAsking()
    {
        // The library reports failure (0) even though [result] is there.
        AppFixture f;
        f.write("scramble.ini", f.read("scramble.ini") + "[result]\r\nfile2enc_dec=true\r\n");
        QVERIFY(!f.start());
        toHomeCard();
        setenv("KV_STUB_SCRAMBLE_RETURN", "0", 1);
        f.boxes->answer(ui::vbYes).answer(ui::vbYes).answer(ui::vbNo);
        AppFixture::closeBox(kavora::forms().StartForm);
        QCOMPARE(f.boxes->boxes().size(), std::size_t(3));
        QCOMPARE(f.endCode, std::optional<int>(0));
    }

    void exitQuestionNoOnCardWindowAsksNothingMore()
    {
        AppFixture f;
        QVERIFY(!f.start());
        toHomeCard();
        f.boxes->answer(ui::vbNo);
        AppFixture::closeBox(kavora::forms().StartForm);
        QCOMPARE(f.boxes->boxes().size(), std::size_t(1));
        QVERIFY(AppFixture::shown(kavora::forms().StartForm));
        QVERIFY(!f.endCode);
    }

    void salesFormAsksAlsoForUnloadFromCode()
    {
        AppFixture f;
        QVERIFY(!f.start("/s"));
        f.boxes->clear();  // the shipped model has no sales reports: the window's load says so
        f.boxes->answer(ui::vbNo).answer(ui::vbYes);
        QVERIFY(!kavora::forms().SalesForm->unload(ui::FormHost::FromCode));
        QVERIFY(!f.endCode);
        QVERIFY(kavora::forms().SalesForm->unload(ui::FormHost::FromCode));
        QCOMPARE(f.boxes->boxes().size(), std::size_t(2));
        QCOMPARE(f.box(0).text, kavora::GetMessageText(0, 107));
        QCOMPARE(f.endCode, std::optional<int>(0));
    }

    void cancelledSwapRearms()
    {
        // The sales window asks even for an unload from code; No cancels the
        // swap, and the flag must not stay cleared.
        AppFixture f;
        QVERIFY(!f.start("/s"));
        f.boxes->answer(ui::vbNo);
        QVERIFY(!kavora::SwapUnload(kavora::forms().SalesForm));
        QVERIFY(kavora::appState().ExitOnUnload);
        QVERIFY(kavora::forms().SalesForm->isLoaded());
        // A swap of a window that is not loaded suspends nothing.
        QVERIFY(kavora::SwapUnload(kavora::forms().TaxForm));
        QVERIFY(kavora::appState().ExitOnUnload);
        QVERIFY(!f.endCode);
    }

    void swapConsumesExactlyOneUnload()
    {
        AppFixture f;
        QVERIFY(!f.start());
        toHomeCard();
        QVERIFY(kavora::appState().ExitOnUnload);
        // The next unload after the swap ends the program.
        QVERIFY(kavora::forms().StartForm->unload(ui::FormHost::FromCode));
        QCOMPARE(f.endCode, std::optional<int>(0));
        QCOMPARE(switches(f).back(), std::string("/s|CUR"));
    }

    void suspensionWithoutWindowStillEnds()
    {
        // The wait window clears the flag and no unload follows; the user
        // then closes the last window, whose unload only re-arms the flag.
        AppFixture f;
        QVERIFY(!f.start());
        toHomeCard();
        kavora::forms().MeltrinWaitForm->ensureLoaded();
        QVERIFY(!kavora::appState().ExitOnUnload);
        f.boxes->answer(ui::vbYes).answer(ui::vbNo);
        AppFixture::closeBox(kavora::forms().StartForm);
        QVERIFY(!kavora::forms().StartForm->isLoaded());
        QVERIFY(!f.endCode);
        QTRY_COMPARE(f.endCode, std::optional<int>(0));
        QCOMPARE(switches(f).back(), std::string("/s|CUR"));
    }

    void swapWithWindowOnScreenDoesNotEnd()
    {
        AppFixture f;
        QVERIFY(!f.start());
        toHomeCard();
        QTest::qWait(50);
        QVERIFY(!f.endCode);
        QCOMPARE(switches(f), std::vector<std::string>{"/r|CUR"});
    }

    void shellAndWaitWaitsAndKeepsWindowsAlive()
    {
        AppFixture f;
        const std::string out = f.env->path() + "/tail.txt";
        setenv("TAILECHO_OUT", out.c_str(), 1);
        fs::copy_file(std::string(std::getenv("KV_TOOL_DIR")) + "/tailecho", f.path("tailecho"));
        const std::string tool = "C:\\KAVTEST\\tailecho";
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(20);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(kavora::ShellAndWait(tool + " sleep=400"));
        QVERIFY(clock.elapsed() >= 350);
        QVERIFY(fs::exists(out));
        QVERIFY(ticks >= 3);  // events ran while it waited
        QVERIFY(!kavora::ShellRunning());

        clock.restart();
        // A program that cannot be started fails the caller's step at once.
        QVERIFY(!kavora::ShellAndWait("C:\\no\\such\\program.exe x"));
        QVERIFY(clock.elapsed() < 5000);
        unsetenv("TAILECHO_OUT");
    }

    void endWaitsForRunningConverter()
    {
        AppFixture f;
        QVERIFY(!f.start());
        const std::string out = f.env->path() + "/tail.txt";
        setenv("TAILECHO_OUT", out.c_str(), 1);
        fs::copy_file(std::string(std::getenv("KV_TOOL_DIR")) + "/tailecho", f.path("tailecho"));
        const std::string tool = "C:\\KAVTEST\\tailecho";
        f.boxes->answer(ui::vbYes);
        // The user closes the window while the converter runs.
        QTimer::singleShot(30, [] { AppFixture::closeBox(kavora::forms().OpenForm); });
        kavora::ShellAndWait(tool + " sleep=400");
        QCOMPARE(f.endCode, std::optional<int>(0));
        QVERIFY(fs::exists(out));  // the converter finished before the exit steps
        unsetenv("TAILECHO_OUT");
    }
};

QTEST_MAIN(AppExitTest)
#include "app_exit_test.moc"
