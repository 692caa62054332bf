// kavora's window registry and run state: one record position, the run
// globals at start-up, a real window in every slot, the character pad, the
// print flags and the fixture's installation.
#include <QLineEdit>
#include <QTimer>

#include <cstdlib>

#include "app_fixture.h"
#include "kavora/carddata.h"
#include "kavora/mssage.h"
#include "kavora/print.h"
#include "plat/fs.h"
#include "plat/settings.h"
#include "vbcombo/vbcombo.h"

namespace {

// The record positions live only in cardData().
template <class S> constexpr bool hasRecordPositions = requires(S s) { s.CurrentRecordIndex; }
|| requires(S s) { s.PluCurrentRecord; }
|| requires(S s) { s.PluRecordNo; };
// Breaks the build as soon as AppState gains one of the three names, since a single match makes
// the check true.
static_assert(!hasRecordPositions<kavora::AppState>);
// Guards the check itself: were all three members renamed, the line above would still pass, and
// this one would fail.
static_assert(hasRecordPositions<kavora::CardData>);

// The search goes by object name through all descendants. A null host, a host with no widget and
// an unknown name all give null.
QPushButton* buttonOf(ui::FormHost* f, const char* name)
{
    return f && f->widget() ? f->widget()->findChild<QPushButton*>(name) : nullptr;
}

// Opens the PLU card by the clicks a user would make. The record file is put in place before the
// card is opened from the home list.
void goOnPlus(AppFixture& f)
{
    // The selection has to be set before MarkTransferCards, which works from the marks in this
    // list.
    for (auto& item : kavora::transferLists().ModelFileList)
        if (item.Name == "PLU")
            item.Selected = 1;
    kavora::MarkTransferCards();
    f.copyRecords("pludata.lnk", "DATA/pludata.lnk");
    QTest::mouseClick(buttonOf(kavora::forms().OpenForm, "comCancel"), Qt::LeftButton);
    auto* combo = kavora::forms().StartForm->widget()->findChild<ui::VbCombo*>("Combo2");
    // The entry is found by its text, so its place in the list does not matter; -1 remains if it
    // is absent.
    int plus = -1;
    for (int i = 0; i < combo->listCount(); ++i)
        if (combo->list(i) == "PLUs")
            plus = i;
    // A failure here leaves only this helper; the calling test goes on to its own checks.
    QVERIFY(plus >= 0);
    combo->setListIndex(plus);
    QTest::mouseClick(buttonOf(kavora::forms().StartForm, "Command4"), Qt::LeftButton);
}

}  // namespace

// The state under test is process-wide, so every test builds its own AppFixture first and plants
// its stale values only after that.
class AppWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void recordPositionIsTheCardDataOne()
    {
        AppFixture f;
        // 9 is a stale value: the checks for 1 can pass only if start() writes both fields.
        kavora::cardData().PluRecordNo = 9;
        kavora::cardData().PluCurrentRecord = 9;
        QVERIFY(!f.start());
        QCOMPARE(kavora::cardData().PluCurrentRecord, 1);
        QCOMPARE(kavora::cardData().PluRecordNo, 1);

        // Opening the card, not the start-up, has to bring this position back to the first record.
        kavora::cardData().CurrentRecordIndex = 7;
        goOnPlus(f);
        QCOMPARE(kavora::cardData().CurrentRecordIndex, 1);
        // The fixture's records open the card: the real window keeps this Tag too.
        QCOMPARE(kavora::forms().Template1->widget()->property("Tag").toString(), QString("PLU List"));
    }

    void runStateAtStart()
    {
        AppFixture f;
        // Planted as true: if start-up left it alone, the exchange would be skipped, and ProcMode
        // and error.txt would show that.
        kavora::appState().transfer.InitialStatusDone = true;
        QVERIFY(!f.start());
        const kavora::AppState& s = kavora::appState();
        // Main cleared InitialStatusDone, so the first window ran the status
        // exchange (a receive step) and set it again.
        QCOMPARE(s.transfer.ProcMode, 50);
        // The comparison includes the CR LF, so the file must hold exactly this one line.
        QCOMPARE(f.read("Communicator/error.txt"), std::string("151\r\n"));
        QCOMPARE(s.transfer.CmdAutoOK, true);
        QCOMPARE(s.AmountDivisor, 1);
        QCOMPARE(s.QtyDivisor, 1);
        QCOMPARE(s.GridTopRow, 1);
        QCOMPARE(s.FirstListComboIndex, -1);
        QCOMPARE(s.transfer.InitialStatusDone, true);
        QCOMPARE(s.PrintRunActive, 0);
        QCOMPARE(s.PadText, std::string());
    }

    void clearPrintFlagsEndsTheRun()
    {
        AppFixture f;
        kavora::appState().PrintRunActive = 1;
        kavora::appState().PrintRunCardActive = 1;
        // The line position belongs to printState() and the two flags to appState(); one call has
        // to reach both.
        kavora::printState().PrintLineTop = 500;
        kavora::ClearPrintFlags();
        QCOMPARE(kavora::appState().PrintRunActive, 0);
        QCOMPARE(kavora::appState().PrintRunCardActive, 0);
        QCOMPARE(kavora::printState().PrintLineTop, 0);
    }

    void printStepIsANoOpUntilInstalled()
    {
        AppFixture f;
        ui::FormHost* about = kavora::forms().AboutForm;
        kavora::RunPrintStep(*about);  // nothing installed: nothing happens
        int runs = 0;
        ui::FormHost* seen = nullptr;
        kavora::services().printStep = [&](ui::FormHost& w) {
            ++runs;
            // The address is kept to prove that the step gets the same window and not another one.
            seen = &w;
        };
        kavora::RunPrintStep(*about);
        QCOMPARE(runs, 1);
        QCOMPARE(seen, about);
        // The lambda refers to locals of this test, so it must be gone from the process-wide
        // services before they are.
        kavora::services().printStep = nullptr;
    }

    void everySlotIsFilled()
    {
        AppFixture f;
        kavora::Forms& fm = kavora::forms();
        // The slots have different pointer types, and the casts give the list one common type. The
        // loop loads no window: a filled slot is enough.
        for (ui::FormHost* h :
             {static_cast<ui::FormHost*>(fm.OpenForm), static_cast<ui::FormHost*>(fm.SalesForm),
              static_cast<ui::FormHost*>(fm.StartForm), static_cast<ui::FormHost*>(fm.TaxForm),
              static_cast<ui::FormHost*>(fm.Template1), static_cast<ui::FormHost*>(fm.Template2),
              static_cast<ui::FormHost*>(fm.MeltrinWaitForm), static_cast<ui::FormHost*>(fm.AboutForm),
              static_cast<ui::FormHost*>(fm.DilgForm), static_cast<ui::FormHost*>(fm.CodeInForm),
              static_cast<ui::FormHost*>(fm.CrTempForm), static_cast<ui::FormHost*>(fm.SelectFileForm),
              static_cast<ui::FormHost*>(fm.CreateCMDForm), static_cast<ui::FormHost*>(fm.SettingsForm),
              static_cast<ui::FormHost*>(fm.PLUTextSizeForm), static_cast<ui::FormHost*>(fm.MakeLOGOdata),
              static_cast<ui::FormHost*>(fm.PrintCancel)})
            QVERIFY(h);
        // This is a function that makes template windows on demand, not a window, so it is checked
        // apart from the loop.
        QVERIFY(fm.makeTemplate);
    }

    void crTempFormCleansUpOnlyForItsStep()
    {
        AppFixture f;
        QVERIFY(!f.start());
        kavora::AppState& s = kavora::appState();
        ui::FormHost* cr = kavora::forms().CrTempForm;

        // (ProcMode 50 runs a whole receive: tests/transfer drives it.)
        f.write("TEMP/all.dat", "1");
        // The step number is read while the form loads, so it must be set before ensureLoaded. The
        // load does the whole job and the form stays hidden.
        s.transfer.ProcMode = 30;
        cr->ensureLoaded();
        QVERIFY(!f.exists("TEMP/all.dat"));
        QVERIFY(s.transfer.TransferOK);
        QVERIFY(!cr->isVisible());

        // Nothing to delete is no failure.
        cr->unload();
        // Put back to false so that the second load has to set it again. The unload before it
        // matters too, as a form that is still loaded would not run its load step.
        s.transfer.TransferOK = false;
        cr->ensureLoaded();
        QVERIFY(s.transfer.TransferOK);
    }

    void openFormSkipsTheSendQuestionOnce()
    {
        AppFixture f;
        QVERIFY(!f.start());
        kavora::Forms& fm = kavora::forms();
        QVERIFY(kavora::appState().transfer.InitialStatusDone);
        // Box counts are compared with this one, as start-up may already have shown some.
        const std::size_t before = f.boxes->boxes().size();
        // Needed before each unload of the opening window, which would otherwise end the program;
        // the endCode check at the end covers both unloads.
        kavora::SuspendExitOnUnload();
        fm.OpenForm->unload();
        kavora::globals().DataOrigin = 3;
        // One show uses the flag up: it is false afterwards, no box has appeared and the choice is
        // 2.
        kavora::appState().transfer.SkipSendQuestion = true;
        fm.OpenForm->show();
        QCOMPARE(f.boxes->boxes().size(), before);
        QVERIFY(!kavora::appState().transfer.SkipSendQuestion);
        QCOMPARE(kavora::appState().transfer.OpenFormChoice, 2);
        // Without a home card whose list is enabled nothing is open in the
        // cards: there is nothing to offer to send either.
        kavora::SuspendExitOnUnload();
        fm.OpenForm->unload();
        // The flag is already cleared here, so this time the unchanged box count has the other
        // cause.
        fm.OpenForm->show();
        QCOMPARE(f.boxes->boxes().size(), before);
        QCOMPARE(kavora::appState().transfer.OpenFormChoice, 2);
        QVERIFY(!f.endCode);
    }

    void fixtureHoldsTheWholeIniSet()
    {
        AppFixture f;
        for (const char* name : AppFixture::kIniFiles)
            QVERIFY2(plat::exists(std::string("C:\\KAVTEST\\") + name), name);
        // Pins the length of the list, so that a name dropped from it cannot quietly shrink the
        // loop above.
        QCOMPARE(std::size(AppFixture::kIniFiles), std::size_t(13));
        // Documents are recorded and file dialogs scripted.
        QVERIFY(ui::openDocument("C:\\KAVTEST\\index.htm"));
        QCOMPARE(f.docs->paths(), (std::vector<std::string>{"C:\\KAVTEST\\index.htm"}));
        QCOMPARE(ui::fileDialogService(), static_cast<ui::FileDialogService*>(f.dialogs.get()));
    }

    void clearFormsDeletesEveryWindow()
    {
        AppFixture f;
        // A QPointer turns null when its object is destroyed, so this proves a real deletion and
        // not just an emptied slot.
        QPointer<ui::FormHost> settings(kavora::forms().SettingsForm.get());
        // The widget is made only on loading; without this there would be no widget whose deletion
        // could be seen.
        QPointer<QWidget> w(kavora::forms().SettingsForm->ensureLoaded());
        kavora::clearForms();
        QVERIFY(!settings);
        QVERIFY(!w);
        QVERIFY(!kavora::forms().SettingsForm);
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(AppWindowsTest)
#include "app_windows_test.moc"
