// The UI script: boxes, dialogs and modal windows answered line by line;
// anything off the script is reported and answered with Cancel.
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "formhost/formhost.h"
#include "uiscript/uiscript.h"

namespace {

// Captures what the script writes to stderr.
class StderrCapture {
public:
    // Points descriptor 2 at a temporary file. The flush comes first so that text still waiting in
    // the buffer reaches the real stderr and not the capture.
    StderrCapture()
    {
        std::fflush(stderr);
        saved_ = ::dup(2);
        file_ = std::tmpfile();
        ::dup2(::fileno(file_), 2);
    }
    // Ends the capture and returns its text. It may be called once per object, as it closes both
    // the saved descriptor and the file.
    std::string text()
    {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        // Descriptor 2 shared its file position with file_, so the position is at the end of the
        // written text and must go back to the start before reading.
        std::rewind(file_);
        std::string s;
        char buf[512];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0)
            s.append(buf, n);
        std::fclose(file_);
        return s;
    }

private:
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

}  // namespace

class UiScriptTest : public QObject {
    Q_OBJECT
private slots:
    void answersInOrderAndReportsTheRest();
    void modalWindowButtonIsClicked();
    void installFromTheEnvironment();
};

void UiScriptTest::answersInOrderAndReportsTheRest()
{
    StderrCapture err;
    {
        // The inner block matters: the script reports its unused lines when it is destroyed, which
        // has to happen before err.text() ends the capture.
        ui::UiScript s({"box Yes", "open C:\\KAV\\logo\\a.bmp", "save cancel", "box 2", "open C:\\x.bmp"});
        QCOMPARE(s.show("Save?", "T", 4), 6);
        ui::FileDialogRequest open;
        auto r = s.show(open);
        QCOMPARE(QString::fromStdString(r.path), QString("C:\\KAV\\logo\\a.bmp"));
        QCOMPARE(QString::fromStdString(r.title), QString("a.bmp"));
        ui::FileDialogRequest save;
        save.save = true;
        QVERIFY(s.show(save).path.empty());
        // A dialog where a box is due: reported, cancelled, the line stays.
        QVERIFY(s.show(open).path.empty());
        // A box answer may be a number as well as a name: "box 2" returns 2. That it is still
        // available shows that the unexpected dialog before it used up no line.
        QCOMPARE(s.show("Sure?", "T", 1), 2);
        QCOMPARE(s.pending(), std::size_t(1));
    }
    const std::string text = err.text();
    QVERIFY2(text.find("ui-script: box 4 [T] Save?") != std::string::npos, text.c_str());
    QVERIFY2(text.find("ui-script: unexpected open") != std::string::npos, text.c_str());
    QVERIFY2(text.find("ui-script: left over open C:\\x.bmp") != std::string::npos, text.c_str());
}

void UiScriptTest::modalWindowButtonIsClicked()
{
    ui::UiScript s({"form Ask Command1_1", "form Other OK"});
    // The hook holds a reference to the local script, so it is cleared at the end of the test,
    // before s goes out of scope.
    ui::setModalActivationHook([&s](ui::FormHost& f) { s.formActivated(f); });
    ui::LambdaForm ask("Ask");
    int clicked = -1;
    ask.create = [&] {
        auto* w = new QWidget;
        for (int i = 0; i < 2; ++i) {
            auto* b = new QPushButton(w);
            b->setObjectName(QString("Command1_%1").arg(i));
            // The index is captured by value because the loop variable is gone when the click
            // comes. Unloading the form is what lets showModal() return.
            QObject::connect(b, &QPushButton::clicked, &ask, [&, i] {
                clicked = i;
                ask.unload();
            });
        }
        return w;
    };
    ask.showModal();
    QCOMPARE(clicked, 1);
    QVERIFY(!ask.isLoaded());
    // A window the script does not expect next is closed unanswered.
    ui::LambdaForm stray("Stray");
    // The script now waits for a form called Other, so Stray does not match; the capture starts
    // here to hold that report alone.
    StderrCapture err;
    stray.showModal();
    const std::string text = err.text();
    QVERIFY(!stray.isLoaded());
    QVERIFY2(text.find("ui-script: unexpected form Stray") != std::string::npos, text.c_str());
    ui::setModalActivationHook(nullptr);
}

void UiScriptTest::installFromTheEnvironment()
{
    // KV_TEST_TMP must be set for this test, since a std::string cannot be built from a null
    // pointer.
    const std::string file = std::string(std::getenv("KV_TEST_TMP")) + ".script";
    // Windows line ends and a blank line are part of the test: neither may disturb the two
    // answers. The unnamed stream closes at the end of the statement, so the file is complete
    // before it is read.
    std::ofstream(file) << "box OK\r\n\r\nbox No\r\n";
    unsetenv("KAVORA_UI_SCRIPT_PROBE");
    QVERIFY(!ui::installUiScriptFromEnv("probe"));
    setenv("KAVORA_UI_SCRIPT_PROBE", file.c_str(), 1);
    QVERIFY(ui::installUiScriptFromEnv("probe"));
    // The answers come back as button codes, 1 for OK and 7 for No, in the order of the file.
    QCOMPARE(ui::msgBox("a", 1), 1);
    QCOMPARE(ui::msgBox("b", 4), 7);
    ui::setMessageBoxService(nullptr);
    ui::setFileDialogService(nullptr);
    ui::setModalActivationHook(nullptr);
}

QTEST_MAIN(UiScriptTest)
#include "uiscript_test.moc"
