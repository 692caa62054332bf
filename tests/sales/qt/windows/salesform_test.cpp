// The sales window by itself: its first load, the range controls, the
// stored choice, the input check, the settings dialog, leaving, and the
// report boxes other windows untick.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPaintEvent>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "kavora/filelist.h"
#include "kavora/mssage.h"
#include "sales/sales_views.h"
#include "kavora/startup.h"
#include "sales_app.h"

using namespace salestest;

namespace {

// The question is whether the control would show if the window did, so the answer does not depend
// on the window being on the screen. A name that matches no control also gives false, so the names
// in the negative checks must be spelt as on the form.
bool visible(const char* name)
{
    QWidget* c = form()->widget()->findChild<QWidget*>(QString::fromLatin1(name));
    return c && c->isVisibleTo(form()->widget());
}

// kavora.ini [SalesSetting] key, read back as the file holds it.
std::string setting(const SalesApp& s, const std::string& key)
{
    std::string ini = s.f.read("kavora.ini");
    auto at = ini.find("[SalesSetting]");
    // The search starts at the section, so the same key in an earlier section is not taken. The
    // newline in front and the "=" behind keep a key from matching a part of a longer one.
    auto k = ini.find("\n" + key + "=", at);
    if (at == std::string::npos || k == std::string::npos)
        return "<missing>";
    // k is the newline before the key, so the value starts one newline, the key and one "=" later.
    // For TAB=100 with k at 50 that is 50 + 3 + 2 = 55, and the value runs up to the carriage
    // return at 58.
    auto v = k + key.size() + 2;
    return ini.substr(v, ini.find('\r', v) - v);
}

// A click on the box's square, where the user clicks.
void clickBox(QWidget* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

// The answer is given before the close, because the exit question comes up while the window is
// closing. With vbNo the window stays, with vbYes the program ends.
void closeWith(SalesApp& s, int answer)
{
    s.f.boxes->answer(answer);
    AppFixture::closeBox(kavora::forms().SalesForm);
}

// Answers the sales settings dialog from inside its modal loop.
struct DialogAnswer {
    // The hook keeps its own copy of act. The object has to live until the click that opens the
    // dialog returns, and that click returns only after the dialog is left.
    explicit DialogAnswer(std::function<void(QWidget*)> act)
    {
        ui::setModalActivationHook([act](ui::FormHost& form) {
            // Other modal windows pass through the same hook and are left alone.
            if (form.name() != QLatin1String("SalesCreateCMDForm"))
                return;
            act(form.widget());
        });
    }
    // The callers' functions hold references to locals of the test, so the hook must not outlive
    // the scope that set it.
    ~DialogAnswer() { ui::setModalActivationHook(nullptr); }
};

}  // namespace

// Each test that drives the window builds a SalesApp and calls start() on it. A file the load must
// find changed is written between these two steps. The start itself runs the communication program
// once, as the first test shows, so a commRuns() still at 1 after an upload click means that
// nothing was sent, and 2 means that one upload ran.
class SalesFormTest : public QObject {
    Q_OBJECT
private slots:
    void firstLoadRunsTheStatusExchange()
    {
        SalesApp s;
        s.start();
        QCOMPARE(s.startBoxes, std::size_t(6));  // the start-up's page names, before the window
        // boxTexts() leaves out the six start-up boxes counted above, so an empty list means no
        // box since then.
        QCOMPARE(s.boxTexts(), std::vector<std::string>());
        // The whole file is compared: the header and the status line, with no report line yet.
        QCOMPARE(s.lines("TEMP/COMMAND1.CMD"), (std::vector<std::string>{kHeader, "/99-00/;" + cw("status")}));
        QCOMPARE(s.commRuns(), 1);
        QVERIFY(kavora::appState().transfer.InitialStatusDone);
        QVERIFY(!AppFixture::shown(kavora::forms().StartForm));
        QCOMPARE(form()->widget()->windowTitle(),
                 QString::fromStdString(kavora::GetMesText("Window Title", "SalesTitle")));
        // With seven entries index 6 is the last one, and its name is empty. The size is therefore
        // not the number of named reports, and a walk over the list has to expect the nameless
        // entry.
        QCOMPARE(int(kavora::transferLists().SalesFileList.size()), 7);
        QCOMPARE(kavora::transferLists().SalesFileList[3].Name, std::string("XDept"));
        QCOMPARE(kavora::transferLists().SalesFileList[3].Title, std::string("chkX1Dept.Caption"));
        QVERIFY(kavora::transferLists().SalesFileList[6].Name.empty());
    }

    // For this model the list has one entry only, and both the load and the upload check report it
    // with a box, but neither stops the program.
    void programmingModelOffersNoReports()
    {
        SalesApp s("RQ-K517V");
        s.start();
        QCOMPARE(s.boxTexts(), (std::vector<std::string>{"GetSalesFileNum--is NG"}));
        QCOMPARE(int(kavora::transferLists().SalesFileList.size()), 1);
        // The upload check says so and goes ahead, but nothing is selected:
        // the communication program does not run again.
        s.f.boxes->clear();
        // Emptying the log sets the run count back to zero, so the 0 below speaks of the upload
        // click alone and not of the start.
        std::ofstream(s.f.commLog, std::ios::trunc);
        SalesApp::tick({"chkX1Transaction"});
        SalesApp::uploadClick();
        QCOMPARE(s.boxTexts(), (std::vector<std::string>{"CheckInputData--is NG"}));
        QCOMPARE(s.f.box(0).caption, std::string("Environ Check"));
        QCOMPARE(s.commRuns(), 0);
        QVERIFY(AppFixture::shown(kavora::forms().SalesForm));
    }

    void rangeControlsFollowTheClicks()
    {
        SalesApp s;
        s.start();
        auto* box = form()->checkBox("chkX2PLU");
        auto* all = form()->optionButton("optX2PLUAll");
        auto* range = form()->optionButton("optX2PLURange");
        // Setting the value directly gives a known beginning whatever choice was stored. The steps
        // after it use real clicks, as a user would.
        box->setValue(0);
        QVERIFY(!all->value() && !range->value());
        clickBox(box);
        QCOMPARE(box->value(), 1);
        // A tick with neither option chosen selects All. All needs no bounds, so both boxes and
        // the label between them stay hidden.
        QVERIFY(all->value() && !range->value());
        QVERIFY(!visible("txtX2PLUFrom") && !visible("txtX2PLUTo") && !visible("lblX2PLUFrom"));
        clickBox(range);
        QVERIFY(range->value() && !all->value());
        QVERIFY(visible("txtX2PLUFrom") && visible("txtX2PLUTo") && visible("lblX2PLUFrom"));
        // Unticking clears both options as well as hiding the bounds, so no range stays selected
        // behind an unticked box.
        clickBox(box);
        QCOMPARE(box->value(), 0);
        QVERIFY(!all->value() && !range->value());
        QVERIFY(!visible("txtX2PLUFrom") && !visible("lblX2PLUFrom"));
        // Range on an unticked group ticks its box; All hides the range again.
        clickBox(range);
        QCOMPARE(box->value(), 1);
        QVERIFY(visible("txtX2PLUTo"));
        clickBox(all);
        QVERIFY(all->value() && !range->value() && !visible("txtX2PLUTo"));
        // Unticking through the kind's check-off unticks both PLU boxes.
        SalesApp::range("X1PLU", "1", "2");
        // The argument names a kind of report and not a check box, so X1 and X2 go together:
        // boxes, options and range fields.
        sales::SalesCheckOff("XPlu");
        QCOMPARE(form()->checkBox("chkX1PLU")->value(), 0);
        QCOMPARE(box->value(), 0);
        QVERIFY(!visible("txtX1PLUFrom") && !visible("txtX2PLUFrom"));
        QVERIFY(!form()->optionButton("optX1PLURange")->value());
        // The department box was ticked by the stored choice at the load. It shows that the
        // check-off stays within its own kind.
        QCOMPARE(form()->checkBox("chkX1Dept")->value(), 1);
        QCOMPARE(s.boxTexts(), std::vector<std::string>());
    }

    void smallModelHidesTheX2Controls()
    {
        SalesApp s("RQ-K516U");
        s.start();
        // The first list holds what this model must not offer, the second what must remain, so
        // hiding too much fails as well as hiding too little.
        for (const char* n : {"chkX2Clerk", "chkX2DailyNet", "chkX2PLU", "fraX2PLU", "optX2PLUAll", "optX2PLURange",
                              "txtX2PLUFrom", "txtX2PLUTo", "lblX2PLUFrom"})
            QVERIFY2(!visible(n), n);
        for (const char* n : {"chkX1Transaction", "chkX2Transaction", "chkX1Clerk", "chkX1Hourly", "chkX1Dept",
                              "chkX2Dept", "chkX1PLU"})
            QVERIFY2(visible(n), n);
        // One entry fewer than the seven of the default model in the first test.
        QCOMPARE(int(kavora::transferLists().SalesFileList.size()), 6);
        // With KV_SALES_GRAB set to a folder, a picture of the window is saved there. No check
        // depends on it, and without the variable nothing is written.
        if (const char* out = std::getenv("KV_SALES_GRAB"))
            form()->widget()->grab().save(QString::fromLatin1(out) + "/SalesForm-RQ-K516U.png");
        // A range on the hidden group stays hidden.
        SalesApp::range("X2PLU", "1", "5");
        QVERIFY(!visible("txtX2PLUFrom"));
        // Only the hidden X2 clerk box ticked: nothing to upload.
        SalesApp::tick({"chkX2Clerk"});
        SalesApp::uploadClick();
        QCOMPARE(s.commRuns(), 1);
        QCOMPARE(s.boxTexts(), std::vector<std::string>());
        closeWith(s, ui::vbYes);
        QCOMPARE(s.f.endCode, std::optional<int>(0));
        // Each key has to be in the file after the exit, also those whose controls this model
        // hides.
        for (auto k : sales::kSalesSettingKeys)
            QVERIFY2(setting(s, std::string(k)) != "<missing>", std::string(k).c_str());
        // The exit stores the tick and not the visibility: the hidden box was ticked above, and
        // its 1 is written although it could not start an upload.
        QCOMPARE(setting(s, "X2Clerk"), std::string("1"));
    }

    // Esc is the Cancel button, Enter the OK button, from any control.
    void settingsDialogTakesEscAndEnter()
    {
        SalesApp s;
        s.start();
        // Both keys are tried on the same window, so the second round also shows that the dialog
        // opens again after a Cancel.
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            bool answered = false;
            {
                DialogAnswer answer([&](QWidget* w) {
                    answered = true;
                    // The key goes to a radio button and not to OK or Cancel, so the dialog itself
                    // has to turn it into the right button.
                    QTest::keyClick(w->findChild<QRadioButton*>("optFractionalQty_1"), key);
                });
                QTest::mouseClick(SalesApp::button("CmdSetCom"), Qt::LeftButton);
            }
            // Without this a dialog that never opened could pass the checks below on values left
            // from before.
            QVERIFY(answered);
            QVERIFY(!kavora::forms().SalesCreateCMDForm->isLoaded());
            // Esc has to leave false and Enter true, so the expected value follows from the key.
            QCOMPARE(kavora::appState().transfer.DlgResult, key == Qt::Key_Return);
        }
        closeWith(s, ui::vbYes);
    }

    void storedChoiceComesBackAndIsKept()
    {
        SalesApp s;
        std::string ini = s.f.read("kavora.ini");
        // "X1Dept=all" is ten characters long, and just these are replaced; the rest of the line
        // and of the file stays. This has to come before start(), since the window reads the
        // choice at its load.
        ini.replace(ini.find("X1Dept=all"), 10, "X1Dept=10-20");
        s.f.write("kavora.ini", ini);
        s.start();
        QCOMPARE(form()->checkBox("chkX1Dept")->value(), 1);
        QVERIFY(form()->optionButton("optX1DeptRange")->value());
        // The stored text 10-20 is split at the hyphen into the two bounds, and the Range option
        // is selected instead of All.
        QCOMPARE(form()->textBox("txtX1DeptFrom")->text(), QString("10"));
        QCOMPARE(form()->textBox("txtX1DeptTo")->text(), QString("20"));
        QVERIFY(visible("lblX1DeptFrom"));
        QCOMPARE(form()->widget()->findChild<QLabel*>("lblX1DeptFrom")->text(), QString("~"));
        QCOMPARE(kavora::appState().AmountDivisor, 100);
        if (const char* out = std::getenv("KV_SALES_GRAB"))
            form()->widget()->grab().save(QString::fromLatin1(out) + "/SalesForm-range.png");
        // No to the exit question writes nothing.
        const std::string before = s.f.read("kavora.ini");
        // The changed bound gives the No something to lose: had the file been written, X1Dept
        // would no longer read 10-20 and the comparison below would fail.
        form()->textBox("txtX1DeptFrom")->setText("0");
        closeWith(s, ui::vbNo);
        QVERIFY(AppFixture::shown(kavora::forms().SalesForm));
        QCOMPARE(s.f.read("kavora.ini"), before);
        QCOMPARE(s.f.box(0).text, kavora::GetMessageText(0, 107));
        QCOMPARE(s.f.box(0).caption, kavora::GetMessageText(1, 103));
        // Yes: a range starting at 0 is kept as "false".
        closeWith(s, ui::vbYes);
        QCOMPARE(s.f.endCode, std::optional<int>(0));
        QCOMPARE(setting(s, "X1Dept"), std::string("false"));
        // The key is shorter than the name of its box, chkX1Transaction, so a key cannot be built
        // from the box name.
        QCOMPARE(setting(s, "X1Trans"), std::string("1"));
        QCOMPARE(setting(s, "TAB"), std::string("100"));
        QCOMPARE(setting(s, "FraQty"), std::string("1"));
        // The exit steps ran with the start's switch.
        const auto calls = s.f.stubCalls();
        // back() on an empty list is undefined, so this check has to stand before the next line.
        QVERIFY(!calls.empty());
        QVERIFY2(calls.back().find("|/s|") != std::string::npos, calls.back().c_str());
    }

    void missingSectionShowsTwelveBoxes()
    {
        SalesApp s;
        std::string ini = s.f.read("kavora.ini");
        auto at = ini.find("[SalesSetting]");
        auto end = ini.find("\r\n[", at);
        // The cut takes the line break before the next section but leaves its bracket. With at =
        // 100 and end = 300 it removes 202 characters, 100 to 301, and the "[" at 302 moves to
        // 100. If the section is the last one, everything from at onwards goes.
        ini.erase(at, end == std::string::npos ? std::string::npos : end + 2 - at);
        s.f.write("kavora.ini", ini);
        s.start();
        const auto& all = s.f.boxes->boxes();
        QCOMPARE(all.size(), s.startBoxes + 12);
        // The boxes of the start-up itself come first in the list and have other texts, so the
        // loop begins after them.
        for (std::size_t i = s.startBoxes; i < all.size(); ++i) {
            QCOMPARE(all[i].text, std::string("Nothing KAVORA.ini"));
            QCOMPARE(all[i].caption, std::string("Environ Check"));
        }
        s.f.boxes->clear();
        for (auto n : sales::kSalesCheckBoxes)
            QCOMPARE(form()->checkBox(n)->value(), 0);
        closeWith(s, ui::vbYes);
        // With nothing to read, TAB falls back to 1 and not to the 100 of the usual test file. The
        // exit writes the whole section again, with "false" for a box that is not ticked.
        QCOMPARE(setting(s, "TAB"), std::string("1"));
        QCOMPARE(setting(s, "FraQty"), std::string("1"));
        QCOMPARE(setting(s, "X1Dept"), std::string("false"));
    }

    void settingsDialogKeepsTheDivisors()
    {
        SalesApp s;
        std::string ini = s.f.read("kavora.ini");
        // 5 is not kept: the dialog shows its first choice, "No", and after OK both the divisor
        // and the stored value are 1.
        ini.replace(ini.find("FraQty=1"), 8, "FraQty=5");
        s.f.write("kavora.ini", ini);
        s.start();
        SalesApp::tick({"chkX1Dept"});
        SalesApp::range("X1Dept", "5", "20");
        // Most of these start at the value that fails the test, tabVisible at true because false
        // is wanted, so a dialog that never opened is noticed. fitted starts at true because the
        // loop below can only turn it to false.
        bool checked = false, tabChecked = false, tabVisible = true, ok = false, shownForSettings = false;
        std::string noCaption, com2Tip;
        bool fitted = true;
        {
            // The values are only collected here and checked after the click. A failed check
            // inside would return from this function before OK is pressed, and the dialog would
            // stay open.
            DialogAnswer answer([&](QWidget* w) {
                checked = w->findChild<QRadioButton*>("optFractionalQty_0")->isChecked();
                tabChecked = w->findChild<QRadioButton*>("optTab_2")->isChecked();
                auto* tab = w->findChild<QGroupBox*>("fraTAB");
                // The group's top edge is compared with the dialog's height. A top at or below the
                // lower edge means that the group exists and keeps its choice but cannot be seen.
                tabVisible = tab->geometry().top() < w->height();
                ok = true;
                shownForSettings = w->isVisible();
                if (const char* out = std::getenv("KV_SALES_GRAB"))
                    w->grab().save(QString::fromLatin1(out) + "/SalesCreateCMDForm.png");
                // Every group lies inside the dialog except the cut-off TAB group.
                for (auto* g : w->findChildren<QGroupBox*>())
                    if (g->objectName() != QLatin1String("fraTAB"))
                        fitted = fitted && w->rect().contains(g->geometry());
                noCaption = w->findChild<QRadioButton*>("optFractionalQty_0")->text().toStdString();
                // The test's device tree is empty: no port stands for a device.
                com2Tip = w->findChild<QRadioButton*>("ComPortOptBtn_1")->toolTip().toStdString();
                // OK ends the modal loop, and only then does the click on CmdSetCom below return.
                QTest::mouseClick(w->findChild<QPushButton*>("comOK"), Qt::LeftButton);
            });
            QTest::mouseClick(SalesApp::button("CmdSetCom"), Qt::LeftButton);
        }
        QVERIFY(ok);
        QVERIFY(checked);
        QCOMPARE(noCaption, std::string("No"));
        QCOMPARE(com2Tip, std::string("COM2: no device set and none found"));
        QVERIFY(tabChecked);
        QVERIFY(!tabVisible);
        QVERIFY(shownForSettings);
        QVERIFY(fitted);
        QVERIFY(kavora::appState().transfer.CmdAutoOK);
        QCOMPARE(kavora::appState().QtyDivisor, 1);
        QCOMPARE(kavora::appState().AmountDivisor, 100);
        if (const char* out = std::getenv("KV_SALES_GRAB"))
            form()->widget()->grab().save(QString::fromLatin1(out) + "/SalesForm-range.png");
        // Settings only: the file has the selected kinds' lines (none yet
        // selected here), with no field part.
        QCOMPARE(s.lines("TEMP/COMMAND1.CMD"), (std::vector<std::string>{kHeader}));
        // OK in the settings writes the command file but does not start the communication program;
        // the one run is that of the start.
        QCOMPARE(s.commRuns(), 1);
        closeWith(s, ui::vbYes);
        QCOMPARE(setting(s, "FraQty"), std::string("1"));
        QCOMPARE(setting(s, "TAB"), std::string("100"));
    }

    // From is below To in each refused row that has two numbers, so the refusal comes from the way
    // the bound is written or from its size and not from the order. Read as numbers, &H10 would be
    // 16 against 20 and 1e3 would be 1000 against 2000.
    void inputCheck_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("lastLine");  // "" = no upload
        QTest::newRow("empty") << ""
                               << "9"
                               << "";
        QTest::newRow("letters") << "abc"
                                 << "9"
                                 << "";
        QTest::newRow("decimal") << "5.4"
                                 << "9"
                                 << "";
        QTest::newRow("hex") << "&H10"
                             << "20"
                             << "";
        QTest::newRow("exponent") << "1e3"
                                  << "2000"
                                  << "";
        QTest::newRow("negative") << "-5"
                                  << "9"
                                  << "";
        // 40000 is above 32767, the largest signed 16-bit number.
        QTest::newRow("beyond 16 bits") << "40000"
                                        << "40001"
                                        << "";
        // The blanks go and each bound is filled up to two digits, so " 7 " and "9" become 07-09.
        QTest::newRow("blanks trimmed") << " 7 "
                                        << "9"
                                        << "/20-00/01//07-09/;C:\\KAVTEST\\TEMP\\Dept";
        // From may equal To: a range of a single department is uploaded.
        QTest::newRow("equal") << "12"
                               << "12"
                               << "/20-00/01//12-12/;C:\\KAVTEST\\TEMP\\Dept";
    }
    void inputCheck()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, lastLine);
        SalesApp s;
        // One entry serves one run of the communication program: the first the status exchange of
        // the start, the second the upload with its prepared files.
        s.script({"151", "151 copy=" + s.upload()});
        s.start();
        SalesApp::tick({"chkX1Dept"});
        SalesApp::range("X1Dept", from.toStdString(), to.toStdString());
        SalesApp::uploadClick();
        if (lastLine.isEmpty()) {
            QCOMPARE(s.commRuns(), 1);
            // The two lines are the header and the status line of the start, so a refused range
            // has not touched the command file.
            QCOMPARE(s.lines("TEMP/COMMAND1.CMD").size(), std::size_t(2));
        } else {
            QCOMPARE(s.commRuns(), 2);
            QCOMPARE(QString::fromStdString(s.lines("TEMP/COMMAND1.CMD").back()), lastLine);
        }
        QCOMPARE(s.boxTexts(), std::vector<std::string>());
    }

    void fromAboveToFocusesTheToBox()
    {
        SalesApp s;
        s.start();
        form()->widget()->activateWindow();
        SalesApp::tick({"chkX1Dept", "chkX2Dept"});
        // Only the X1 range is the wrong way round, 12 above 5. The X2 range 3 to 8 is good, so
        // one bad range has to stop the whole upload.
        SalesApp::range("X1Dept", "12", "5");
        SalesApp::range("X2Dept", "3", "8");
        const std::string before = s.f.read("TEMP/COMMAND1.CMD");
        SalesApp::uploadClick();
        QCOMPARE(form()->widget()->focusWidget(), static_cast<QWidget*>(form()->textBox("txtX1DeptTo")));
        // The ranges are checked before the command file is written, so the file of the start is
        // still there unchanged.
        QCOMPARE(s.f.read("TEMP/COMMAND1.CMD"), before);
        QCOMPARE(s.commRuns(), 1);
        // Nothing ticked: no upload, no box.
        SalesApp::tick({});
        SalesApp::uploadClick();
        QCOMPARE(s.commRuns(), 1);
        QCOMPARE(s.boxTexts(), std::vector<std::string>());
    }

    void backAsksAndEnds()
    {
        SalesApp s;
        s.start();
        s.f.boxes->answer(ui::vbNo);
        QTest::mouseClick(SalesApp::button("CmdBack"), Qt::LeftButton);
        QVERIFY(AppFixture::shown(kavora::forms().SalesForm));
        // endCode has no value until the program ends, so an empty one shows that the No was
        // obeyed.
        QVERIFY(!s.f.endCode);
        s.f.boxes->answer(ui::vbYes);
        QTest::mouseClick(SalesApp::button("CmdBack"), Qt::LeftButton);
        QCOMPARE(s.f.endCode, std::optional<int>(0));
        QCOMPARE(s.boxTexts(),
                 (std::vector<std::string>{kavora::GetMessageText(0, 107), kavora::GetMessageText(0, 107)}));
    }

    void helpOpensTheSalesPage()
    {
        SalesApp s;
        s.start();
        QTest::mouseClick(SalesApp::button("cmdHelp"), Qt::LeftButton);
        QCOMPARE(s.f.docs->paths(), (std::vector<std::string>{"C:\\KAVTEST\\salestop.htm"}));
        // F1 from the focused control of the sales window: the same page, once, no box.
        const std::size_t boxes = s.f.boxes->boxes().size();
        // The first opening is taken out of the list, so the check below counts what F1 alone
        // opened.
        s.f.docs->clear();
        QWidget* w = kavora::forms().SalesForm->widget();
        QApplication::setActiveWindow(w);
        // The key is sent to the focused control, from which it has to find its way to the
        // window's help. The window itself gets it only if nothing has the focus.
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_F1);
        QCOMPARE(s.f.docs->paths(), (std::vector<std::string>{"C:\\KAVTEST\\salestop.htm"}));
        QCOMPARE(s.f.boxes->boxes().size(), boxes);
    }

    // kavora /s, then a stored set opened, the tree closed and opened
    // again, the result list, the grid and back: the pointer is normal
    // whenever a window waits for the user.
    void hourglassDownAtEveryStepOfTheStoredSetRoad()
    {
        SalesApp s;
        const std::string golden = "tests/fixtures/sales/rq-k716u/golden/";
        // The golden files are put where an upload would save them, before the start, so the tree
        // has a stored set to show without any upload.
        for (const auto& e : fs::directory_iterator(SalesApp::source(golden)))
            s.f.write(std::string(kSet) + "/" + e.path().filename().string(),
                      AppFixture::readSource(golden + e.path().filename().string()));
        // The window must be shown and enabled, and no override cursor may be left: a missing
        // restore anywhere on the road keeps the hourglass and fails here.
        auto settled = [](ui::FormHost* w) {
            return AppFixture::shown(w) && w->widget()->isEnabled() && !QApplication::overrideCursor();
        };
        auto click = [](ui::FormHost* w, const char* name) {
            auto* b = w->widget()->findChild<QPushButton*>(QString::fromLatin1(name));
            // A button that is missing or hidden is reported by name. The check leaves only this
            // function, so the click is not tried on it.
            QVERIFY2(b && b->isVisible(), name);
            QTest::mouseClick(b, Qt::LeftButton);
        };
        s.start();
        // The windows may still be working through events, so the check is repeated for up to five
        // seconds while the event loop runs.
        QTRY_VERIFY_WITH_TIMEOUT(settled(kavora::forms().SalesForm), 5000);

        // The host object stays while its window is unloaded and loaded again, so this pointer
        // serves both openings of the tree.
        ui::FormHost* tree = kavora::forms().SalesSelEcrDate.get();
        auto openStored = [&] {
            QTest::mouseClick(SalesApp::button("cmdULFromPC"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(settled(tree), 5000);
        };
        openStored();
        click(tree, "CmdBack");
        QTRY_VERIFY_WITH_TIMEOUT(settled(kavora::forms().SalesForm), 5000);

        openStored();
        auto* folders = tree->widget()->findChild<QTreeWidget*>(QStringLiteral("treFolder"));
        // An item under a closed folder has no rectangle to click on, so the tree is opened out
        // before the search.
        folders->expandAll();
        QTreeWidgetItem* set = nullptr;
        // The set is recognised by the data stored with the item and not by its visible text. If
        // several items match, the last one is used.
        for (QTreeWidgetItemIterator it(folders); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString().contains(QLatin1String("_t")))
                set = *it;
        QVERIFY(set);
        // The click below uses viewport coordinates, so the item has to be scrolled into view
        // first.
        folders->scrollToItem(set);
        QTest::mouseClick(folders->viewport(), Qt::LeftButton, {}, folders->visualItemRect(set).center());
        click(tree, "cmdView");
        ui::FormHost* list = kavora::forms().ResultULSales.get();
        QTRY_VERIFY_WITH_TIMEOUT(settled(list), 5000);

        click(list, "cmdX1_3");
        ui::FormHost* grid = sales::viewSales();
        QTRY_VERIFY_WITH_TIMEOUT(settled(grid), 5000);
        // From here the windows are left in the reverse order: grid, result list, tree, sales
        // window.
        click(grid, "CmdBack");
        QTRY_VERIFY_WITH_TIMEOUT(settled(list), 5000);
        click(list, "CmdBack");
        QTRY_VERIFY_WITH_TIMEOUT(settled(tree), 5000);
        click(tree, "CmdBack");
        QTRY_VERIFY_WITH_TIMEOUT(settled(kavora::forms().SalesForm), 5000);
        QCOMPARE(s.boxTexts(), std::vector<std::string>());
    }

    void windowFitsItsControls()
    {
        // Every control lies inside its parent, and the buttons and frames
        // of the window do not overlap.
        SalesApp s;
        s.start();
        QWidget* w = form()->widget();
        for (QWidget* c : w->findChildren<QWidget*>()) {
            // Unnamed children and those named qt_ are inner parts of Qt's own controls and not
            // controls of the form.
            if (!c->parentWidget() || c->objectName().isEmpty() || c->objectName().startsWith("qt_"))
                continue;
            QVERIFY2(c->parentWidget()->rect().contains(c->geometry()), qPrintable(c->objectName()));
        }
        QStringList top = {"lblTitle",      "lblMachine", "lblCaptureFrom", "cmdULFromEcr", "cmdULFromPC", "CmdSetCom",
                           "lblSelectItem", "fraX1",      "fraX2",          "CmdBack",      "cmdHelp",     "Image2"};
        // j starts after i, so each of the 66 pairs of the twelve names is compared once and no
        // control with itself.
        for (int i = 0; i < top.size(); ++i)
            for (int j = i + 1; j < top.size(); ++j) {
                // geometry() is relative to the parent, so a name added to the list must have the
                // same parent as the others.
                QRect a = w->findChild<QWidget*>(top[i])->geometry(), b = w->findChild<QWidget*>(top[j])->geometry();
                QVERIFY2(!a.intersects(b), qPrintable(top[i] + " / " + top[j]));
            }
        if (const char* out = std::getenv("KV_SALES_GRAB"))
            w->grab().save(QString::fromLatin1(out) + "/SalesForm.png");
    }
};

QTEST_MAIN(SalesFormTest)
#include "salesform_test.moc"
