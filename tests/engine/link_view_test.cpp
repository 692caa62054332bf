// The engine's window in process: debug text, timer buttons, frame place,
// and the run and load handlers against the shared objects.
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine_core.h"
#include "engine_view.h"
#include "plat/path.h"
#include "plat/qt_ansi.h"
#include "plat/testing.h"
#include "plat/winmsg.h"
#include "plat/winmsg_qt.h"
#include "results/results.h"

using namespace kv::link;

namespace {

// The view only passes the path on and shows the result: a run that ends
// as one without a serial line does, and a load that always succeeds.
class NoLineRunner : public engine::CommandRunner {
public:
    // The path is ignored. The returned value is what runMessageLeavesTheResult later finds as 71
    // in the return cell.
    int run(std::string_view) override { return engine::kPortOpen; }
};

// A default-built outcome counts as a successful load, so the core starts without any table files.
engine::TableLoadOutcome LoadNothing(std::string_view) { return {}; }

}  // namespace

class EngineViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<plat::testing::ScopedEnv> env;
    kv::link::SharedObjects linkSide;  // what InitMT would have made
    std::unique_ptr<engine::EngineCore> core;
    // The frame refers to the core, so it is declared after it and goes first when members are
    // destroyed.
    std::unique_ptr<engine::CMainFrame> frame;
    std::vector<std::uint32_t> timerMsgs;
    plat::WindowId timerWnd = 0;

private slots:
    // The order matters: the environment and its namespace are set before the shared objects are
    // opened, and those exist before the core starts and publishes its window in them. The frame
    // needs the core and comes after it.
    void initTestCase()
    {
        env = std::make_unique<plat::testing::ScopedEnv>();
        ::setenv("KAVORA_IPC_NAMESPACE", "engine-view", 1);
        plat::enableQtMessageDelivery();
        QCOMPARE(linkSide.open(SharedObjects::Mode::CreateOrOpen, -1, -11), 0);
        QVERIFY(linkSide.initialise(0));
        core = std::make_unique<engine::EngineCore>(std::make_unique<NoLineRunner>(), LoadNothing);
        // The callbacks look up the frame when they are called, not when they are set. It is
        // therefore enough that the frame exists before the first message is handled.
        QCOMPARE(core->start({[this](const std::string& s) { frame->view()->setCommandFile(plat::fromAnsi(s)); },
                              [this](const std::string& s) { frame->view()->setDebugText(plat::fromAnsi(s)); }, [] {}}),
                 0);
        QCOMPARE(linkSide.GetManageWnd(1), core->window());
        frame = std::make_unique<engine::CMainFrame>(*core);
        timerWnd = plat::WindowPort::create(
            "T", "T", [this](std::uint32_t m, std::uint32_t, std::int32_t) { timerMsgs.push_back(m); });
        // The window above only records the messages it gets. Writing its id into the shared block
        // makes it the target of the engine's timer messages.
        linkSide.writeS32(kManage, kTimerWnd, static_cast<std::int32_t>(timerWnd));
    }

    void cleanupTestCase()
    {
        // Taken down in reverse: the frame before the core it refers to, the core before the
        // shared objects, and the environment last.
        frame.reset();
        core->stop();
        plat::WindowPort::destroy(timerWnd);
        linkSide.close();
        env.reset();
    }

    void debugMessageShowsInItem1007()
    {
        QVERIFY(plat::postMessage(core->window(), UM_DEBUGMSG, 3, -1));
        // The message is posted, not sent, so the text changes only once the event loop has run;
        // QTRY_COMPARE keeps it running until then.
        QTRY_COMPARE(frame->view()->item(1007)->text(), QStringLiteral("Debug kind=<3>,value=<-1>"));
    }

    void timerButtonsPostWithoutTouchingTheReturnCell()
    {
        // 5 and 7 are marker values. If a timer button wrote to the return cell, the comparison at
        // the end would show it.
        linkSide.SetReturnCell(5, 7);
        timerMsgs.clear();
        QTest::mouseClick(frame->view()->button(1004), Qt::LeftButton);
        QTest::mouseClick(frame->view()->button(1008), Qt::LeftButton);
        QTRY_COMPARE(timerMsgs.size(), std::size_t(2));
        QCOMPARE(timerMsgs[0], UM_TIMERSTART);
        QCOMPARE(timerMsgs[1], UM_TIMEREND);
        QCOMPARE(linkSide.GetReturnCell(), std::make_pair(5, 7));
        linkSide.SetReturnCell(0, 0);
    }

    void frameKeepsItsPlace()
    {
        // The frame is moved and resized before each show, and the second round proves that the
        // fixed place is restored every time it is shown, not just the first.
        for (int round = 0; round < 2; ++round) {
            frame->move(30, 30);
            frame->resize(200, 100);
            frame->show();
            QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
            QCOMPARE(frame->pos(), QPoint(0, 400));
            QCOMPARE(frame->size(), QSize(455, 340));
            frame->hide();
            QCOMPARE(frame->pos(), QPoint(0, 400));
        }
        QCOMPARE(frame->windowTitle(), QStringLiteral("Mt_rs"));
        // Dialog units: 1.5 px across, 1.625 px down.
        QCOMPARE(frame->view()->button(1004)->geometry(), QRect(15, 98, 83, 24));
        QCOMPARE(frame->view()->button(1004)->text(), QStringLiteral("Timer Start"));
        QCOMPARE(frame->view()->item(1000)->text(), QStringLiteral("MELTRIN Data Transmission Application"));
    }

    void runMessageLeavesTheResult()
    {
        const QByteArray path = plat::toWindows(std::string(std::getenv("LINK_FIXTURES")) + "/CODE01.CMD").c_str();
        linkSide.write(kManage, [&](std::uint8_t* p, std::size_t) {
            // The extra byte copies the terminating zero that QByteArray keeps behind its data, so
            // a longer path left there before cannot show through.
            std::memcpy(p + kCmdFilePath, path.constData(), static_cast<std::size_t>(path.size()) + 1);
            putU32(p + kUseModemHandle, 1);
        });
        // A value other than zero goes into the timer first, as the modem flag is set to 1 above,
        // so that the zeros checked after the run can only come from the run handler.
        linkSide.StartTimer(2, 99);
        timerMsgs.clear();
        QVERIFY(plat::postMessage(core->window(), UM_RUNCMDFILE));
        // The first half going back to 0 marks the end of the run and the second is its result.
        // Waiting for this pair makes the plain comparisons that follow valid.
        QTRY_COMPARE(linkSide.GetReturnCell(), std::make_pair(0, 71));
        QCOMPARE(frame->view()->item(1002)->text(), QString::fromLatin1(path));
        QCOMPARE(linkSide.readS32(kManage, kUseModemHandle), 0);
        QCOMPARE(linkSide.readS32(kTimerCell1 + 2, 0), 0);
        // The start and end messages are posted to the timer window, so they may arrive after the
        // return cell is written and need a wait of their own.
        QTRY_COMPARE(timerMsgs, (std::vector<std::uint32_t>{UM_TIMERSTART, UM_TIMEREND}));
    }
};

QTEST_MAIN(EngineViewTest)
#include "link_view_test.moc"
