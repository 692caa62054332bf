// Uploads through the sales window with the fake communication program,
// which copies a prepared register upload into the work folder: the command
// file, the report folder, the outcomes and the work files.
#include <QTimer>

#include <map>

#include "kavora/filelist.h"
#include "kavora/mssage.h"
#include "kavora/startup.h"
#include "plat/path.h"
#include "sales_app.h"

using namespace salestest;

namespace {

// The choice of the golden sets: every box, X1 Dept 10-20, X2 Dept all,
// X1 PLU all (RQ-K516U: 100-200), X2 PLU 100-200.
void goldenChoice(const std::string& model)
{
    // With X1 PLU on All the PLU line has no range although X2 asks for 100-200. RQ-K516U hides
    // the X2 group, so there X1 carries the range, and its line reads 0100-0200.
    SalesApp::tickAll();
    SalesApp::range("X1Dept", "10", "20");
    SalesApp::all("X2Dept");
    if (model == "RQ-K516U")
        SalesApp::range("X1PLU", "100", "200");
    else
        SalesApp::all("X1PLU");
    SalesApp::range("X2PLU", "100", "200");
}

// Each show of the result list or the tree loads it afresh (Back unloads it).
int shows(const char* window)
{
    const auto& w =
        std::string(window) == "ResultULSales" ? kavora::forms().ResultULSales : kavora::forms().SalesSelEcrDate;
    // A window that was not made yet counts as 0 loads. The count goes on after the window is
    // unloaded, so a number that stays the same shows that it did not open again.
    return w ? w->loadCount() : 0;
}

// The window has to be loaded, as the button is looked up in its widget. The tests need this after
// an upload, because the sales window stays hidden until the result list is left.
void back(ui::FormHost* window)
{
    QVERIFY(window && window->widget());
    QTest::mouseClick(window->widget()->findChild<QPushButton*>("CmdBack"), Qt::LeftButton);
}

std::string stripSlash(std::string s)
{
    // All trailing backslashes go, so "C:\A\" and "C:\A" compare equal and a check need not know
    // which form the current directory has. The test for empty ends the loop on a text of
    // backslashes only.
    while (!s.empty() && s.back() == '\\')
        s.pop_back();
    return s;
}

}  // namespace

// The tests follow one path: prepare a folder with upload(), name it in script(), start, choose
// reports, click upload, then look at the command file, the boxes and the saved set. The script
// has one entry for each run, and the first belongs to the status exchange of the start. Each
// upload() gives a folder of its own, so a test can empty or remove files in one without touching
// another.
class SalesUploadTest : public QObject {
    Q_OBJECT
private slots:
    void everyReportOfAModel_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("commands");
        // These eight lines are the same for the three models, and their order counts, because the
        // test compares the whole file.
        const QStringList common = {"/99-00/;C:\\KAVTEST\\TEMP\\status",    "/21-00/DF/;C:\\KAVTEST\\TEMP\\mtimtbl",
                                    "/21-00/21/;C:\\KAVTEST\\TEMP\\Trans",  "/21-00/A4/;C:\\KAVTEST\\TEMP\\FuncText",
                                    "/21-00/51/;C:\\KAVTEST\\TEMP\\Clerk",  "/21-00/52/;C:\\KAVTEST\\TEMP\\CsrSal",
                                    "/21-00/61/;C:\\KAVTEST\\TEMP\\Hourly", "/21-00/01/;C:\\KAVTEST\\TEMP\\Dept"};
        QTest::newRow("RQ-K716U") << "RQ-K716U"
                                  << common + QStringList{"/21-00/11/;C:\\KAVTEST\\TEMP\\Plu",
                                                          "/20-00/71/;C:\\KAVTEST\\TEMP\\DailyN"};
        QTest::newRow("TW-M880V") << "TW-M880V"
                                  << common + QStringList{"/21-00/11/;C:\\KAVTEST\\TEMP\\Plu",
                                                          "/20-00/71/;C:\\KAVTEST\\TEMP\\DailyN"};
        // This model has no daily line, and its PLU line carries the chosen range where the other
        // two ask for all.
        QTest::newRow("RQ-K516U") << "RQ-K516U" << common + QStringList{"/20-00/11//0100-0200/;C:\\KAVTEST\\TEMP\\Plu"};
    }
    void everyReportOfAModel()
    {
        QFETCH(QString, model);
        QFETCH(QStringList, commands);
        const std::string m = model.toStdString();
        std::string folder = m == "RQ-K716U" ? "rq-k716u" : m == "TW-M880V" ? "tw-m880v" : "rq-k516u";
        SalesApp s(m);
        std::string up = s.upload(folder);
        // A file that belongs to no report is delivered too. It has to be gone from the work
        // folder at the end.
        std::ofstream(up + "/all.dat") << "ram\r\n";
        if (m == "RQ-K516U") {
            // The register sends the PLU range it was asked for.
            std::string plu = AppFixture::readSource("tests/fixtures/sales/rq-k516u/dat/Plu.DAT");
            // The text is cut at the first "0250,", so the lines from there on are not delivered.
            // Binary mode writes the line ends just as they were read.
            std::ofstream(up + "/Plu.DAT", std::ios::binary | std::ios::trunc) << plu.substr(0, plu.find("0250,"));
        }
        s.script({"151", "151 copy=" + up});
        s.start();
        // The folder must be missing here, so that its presence later is the work of this upload.
        QVERIFY(!s.f.exists("DATA/Sales-Report"));
        goldenChoice(m);
        SalesApp::uploadClick();

        std::vector<std::string> want{kHeader};
        for (const auto& c : commands)
            want.push_back(c.toStdString());
        QCOMPARE(s.lines("TEMP/COMMAND1.CMD"), want);
        QCOMPARE(s.commRuns(), 2);
        QCOMPARE(s.boxTexts(), std::vector<std::string>());
        // The set holds exactly the golden files, byte for byte.
        const std::string golden = "tests/fixtures/sales/" + folder + "/golden";
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(SalesApp::source(golden)))
            names.push_back(e.path().filename().string());
        // A directory iterator promises no order, so the names are sorted before they are compared
        // with the list from files().
        std::sort(names.begin(), names.end());
        QCOMPARE(s.files(kSet), names);
        for (const auto& n : names)
            QVERIFY2(s.f.read(std::string(kSet) + "/" + n) == AppFixture::readSource(golden + "/" + n), n.c_str());

        // The upload leaves the current directory in the new set, a folder for the date with one
        // for the time inside it. The two fields below hold the same two names.
        QCOMPARE(stripSlash(plat::currentDirectory()),
                 std::string("C:\\KAVTEST\\DATA\\Sales-Report\\07_15_2003\\09_05"));
        QCOMPARE(form()->strSalesDate, std::string("07_15_2003"));
        QCOMPARE(form()->strSalesTime, std::string("09_05"));
        // The upload leaves this text in Tag, while opening a set from the PC clears it;
        // outcomes() checks that side.
        QCOMPARE(form()->Tag, std::string("I am stay here"));
        QVERIFY(!form()->isVisible());
        // Hidden but still loaded: the choices are kept, and Back can show the same window again.
        QVERIFY(form()->isLoaded());
        QCOMPARE(shows("ResultULSales"), 1);
        QVERIFY(AppFixture::shown(kavora::forms().ResultULSales.get()));
        // For these models the delivered CsrSal.DAT is gone afterwards and two numbered files
        // stand in the work folder.
        if (m != "RQ-K516U") {
            auto temp = s.files("TEMP");
            QVERIFY(std::count(temp.begin(), temp.end(), "CsrSal.001"));
            QVERIFY(std::count(temp.begin(), temp.end(), "CsrSal.002"));
            QVERIFY(!std::count(temp.begin(), temp.end(), "CsrSal.DAT"));
        }
        QVERIFY(!s.f.exists("TEMP/all.dat"));
        // A report without data would have been unticked, so boxes that are all still ticked show
        // that each kind delivered something.
        for (auto n : sales::modelCheckBoxes(m))
            QVERIFY2(form()->checkBox(n)->value() == 1, std::string(n).c_str());

        if (const char* out = std::getenv("KV_SALES_GRAB"))
            kavora::forms().ResultULSales->widget()->grab().save(QString::fromLatin1(out) + "/ResultULSales.png");
        // Back from the result list shows the sales window again.
        back(kavora::forms().ResultULSales);
        QVERIFY(AppFixture::shown(kavora::forms().SalesForm));
        QVERIFY(!kavora::forms().ResultULSales->isLoaded());
    }

    // Each choice is a function and not plain data, because it works on the controls of the window
    // and can run only after the test has started the program.
    void commandLines_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<std::function<void()>>("choose");
        QTest::addColumn<QStringList>("tail");  // the last lines of COMMAND1.CMD
        using std::function;
        // The lower From and the higher To are taken: 5-20 and 1-10 give 01-20. One line then
        // serves both department reports.
        QTest::newRow("dept ranges merge") << "RQ-K716U" << function<void()>([] {
            SalesApp::tick({"chkX1Dept", "chkX2Dept", "chkX1PLU"});
            SalesApp::range("X1Dept", "5", "20");
            SalesApp::range("X2Dept", "1", "10");
        }) << QStringList{"/21-00/01//01-20/;C:\\KAVTEST\\TEMP\\Dept", "/20-00/11/;C:\\KAVTEST\\TEMP\\Plu"};
        // X2 is left on All, so the line names no range at all, and the 5-20 of X1 does not narrow
        // what the register sends.
        QTest::newRow("X2 all wins") << "RQ-K716U" << function<void()>([] {
            SalesApp::tick({"chkX1Dept", "chkX2Dept", "chkX1PLU"});
            SalesApp::range("X1Dept", "5", "20");
        }) << QStringList{"/21-00/01/;C:\\KAVTEST\\TEMP\\Dept", "/20-00/11/;C:\\KAVTEST\\TEMP\\Plu"};
        // 100-200 and 150-300 overlap and become 0100-0300. PLU numbers are filled up to four
        // digits, departments to two.
        QTest::newRow("plu ranges merge") << "TW-M880V" << function<void()>([] {
            SalesApp::tick({"chkX1PLU", "chkX2PLU", "chkX2DailyNet"});
            SalesApp::range("X1PLU", "100", "200");
            SalesApp::range("X2PLU", "150", "300");
        }) << QStringList{"/21-00/11//0100-0300/;C:\\KAVTEST\\TEMP\\Plu", "/20-00/71/;C:\\KAVTEST\\TEMP\\DailyN"};
        // Both upper bounds are ten. The line takes the X2 text as it was typed, so the result is
        // 01-010 and not 01-10.
        QTest::newRow("equal To takes X2") << "RQ-K716U" << function<void()>([] {
            SalesApp::tick({"chkX1Dept", "chkX2Dept"});
            SalesApp::range("X1Dept", "1", "10");
            SalesApp::range("X2Dept", "1", "010");
        }) << QStringList{"/20-00/01//01-010/;C:\\KAVTEST\\TEMP\\Dept"};
        QTest::newRow("only X2 PLU") << "RQ-K716U" << function<void()>([] {
            SalesApp::tick({"chkX2PLU"});
            SalesApp::range("X2PLU", "100", "200");
        })
                                     << QStringList{"/99-00/;C:\\KAVTEST\\TEMP\\status",
                                                    "/21-00/DF/;C:\\KAVTEST\\TEMP\\mtimtbl",
                                                    "/20-00/11//0100-0200/;C:\\KAVTEST\\TEMP\\Plu"};
    }
    void commandLines()
    {
        QFETCH(QString, model);
        QFETCH(std::function<void()>, choose);
        QFETCH(QStringList, tail);
        SalesApp s(model.toStdString());
        s.script({"151", "151 copy=" + s.upload(model == "TW-M880V" ? "tw-m880v" : "rq-k716u")});
        s.start();
        choose();
        SalesApp::uploadClick();
        QCOMPARE(s.commRuns(), 2);
        auto lines = s.lines("TEMP/COMMAND1.CMD");
        // There must be the tail and at least the header. This also has to come before the loop,
        // whose unsigned index would wrap round if the file were shorter than the tail.
        QVERIFY(lines.size() >= std::size_t(tail.size()) + 1);
        QCOMPARE(lines[0], kHeader);
        // The tail is compared from the end of the file: with five lines and a tail of two, the
        // indexes are 3 and 4.
        for (int i = 0; i < tail.size(); ++i)
            QCOMPARE(QString::fromStdString(lines[lines.size() - tail.size() + i]), tail[i]);
        if (QTest::currentDataTag() == QLatin1String("only X2 PLU")) {
            // The header and the three lines of the tail make four, so for this row the whole file
            // is compared and no other report has slipped in.
            QCOMPARE(int(lines.size()), 4);
            // The X2 report of a PLU upload with no X1 report holds every delivered line.
            std::string plu = AppFixture::readSource("tests/fixtures/sales/rq-k716u/dat/Plu.DAT");
            QCOMPARE(s.lines(std::string(kSet) + "/PluX2.csv").size(),
                     std::size_t(std::count(plu.begin(), plu.end(), '\n')));
        }
    }

    void settingsOnlyAfterAnUpload()
    {
        SalesApp s;
        s.script({"151", "151 copy=" + s.upload()});
        s.start();
        SalesApp::tick({"chkX1Dept", "chkX2Dept"});
        SalesApp::range("X1Dept", "5", "20");
        SalesApp::range("X2Dept", "1", "10");
        SalesApp::uploadClick();
        // The upload hid the sales window, and its settings button is needed next.
        back(kavora::forms().ResultULSales);
        // Two leftovers of an earlier exchange are planted, to see that OK in the settings clears
        // them although nothing is sent.
        s.f.write("TEMP/COMMAND2.CMD", "old\r\n");
        s.f.write("TEMP/MELTRIN.LOG", "00001\r\n");
        // The dialog waits in its own modal loop, so OK has to be pressed from inside it. The hook
        // is taken away right after the click, so that no later dialog is answered.
        ui::setModalActivationHook([](ui::FormHost& form) {
            if (form.name() == QLatin1String("SalesCreateCMDForm"))
                QTest::mouseClick(form.widget()->findChild<QPushButton*>("comOK"), Qt::LeftButton);
        });
        QTest::mouseClick(SalesApp::button("CmdSetCom"), Qt::LeftButton);
        ui::setModalActivationHook(nullptr);
        // The kinds and the merged range 01-20 of the upload are kept, but the field part is
        // missing: the clock line has nothing between "/21-00/" and the semicolon, where an upload
        // has DF.
        QCOMPARE(s.lines("TEMP/COMMAND1.CMD"),
                 (std::vector<std::string>{kHeader, "/99-00/;" + cw("status"), "/21-00/;" + cw("mtimtbl"),
                                           "/20-00//01-20;" + cw("Dept")}));
        QVERIFY(!s.f.exists("TEMP/COMMAND2.CMD"));
        QVERIFY(!s.f.exists("TEMP/MELTRIN.LOG"));
        // The start and the one upload make two runs; the settings add none.
        QCOMPARE(s.commRuns(), 2);
    }

    void conversionEdges()
    {
        // No clock file: the save fails and nothing is made.
        {
            SalesApp s;
            std::string up = s.upload();
            // The file is removed from the prepared folder, so the run itself still ends well and
            // only the saving finds something missing.
            fs::remove(up + "/mtimtbl.DAT");
            s.script({"151", "151 copy=" + up});
            s.start();
            SalesApp::tick({"chkX1Dept"});
            SalesApp::uploadClick();
            QCOMPARE(s.boxTexts(), (std::vector<std::string>{kavora::GetMesText("SaveSales", "MV-NGmsg")}));
            QCOMPARE(s.f.box(0).caption, kavora::GetMesText("SaveSales", "MVtitle"));
            QCOMPARE(s.f.box(0).style, 48);
            // The report folder holds nothing after the failure, not even a set that was begun,
            // and the result list never loads.
            QVERIFY(s.files("DATA/Sales-Report").empty());
            QVERIFY(AppFixture::shown(kavora::forms().SalesForm));
            QCOMPARE(shows("ResultULSales"), 0);
        }
        // An empty hourly file switches its report off with a box.
        {
            SalesApp s;
            std::string up = s.upload();
            // Opening with trunc leaves the file there with no bytes, which is a different case
            // from the missing file above.
            std::ofstream(up + "/Hourly.DAT", std::ios::trunc);
            s.script({"151", "151 copy=" + up});
            s.start();
            // The transactions are ticked too, so that something is left to save when the hourly
            // report falls away. With the empty report alone the save would fail, as
            // overwriteAsksFirst shows.
            SalesApp::tick({"chkX1Hourly", "chkX1Transaction"});
            SalesApp::uploadClick();
            QCOMPARE(s.boxTexts(), (std::vector<std::string>{"Hourly (no data)\r\nThe report is switched off."}));
            QCOMPARE(s.f.box(0).caption, std::string("Warning"));
            QCOMPARE(s.f.box(0).style, 48);
            QCOMPARE(form()->checkBox("chkX1Hourly")->value(), 0);
            QVERIFY(!s.f.exists(std::string(kSet) + "/HourlyX1.csv"));
            QVERIFY(s.f.exists(std::string(kSet) + "/TransX1.csv"));
        }
        // An empty PLU file unticks both PLU boxes and hides both ranges.
        {
            SalesApp s;
            std::string up = s.upload();
            std::ofstream(up + "/Plu.DAT", std::ios::trunc);
            s.script({"151", "151 copy=" + up});
            s.start();
            SalesApp::tick({"chkX1PLU", "chkX2PLU", "chkX1Dept"});
            // Both ranges are opened first; otherwise the checks that the fields are hidden
            // afterwards would say nothing.
            SalesApp::range("X1PLU", "100", "200");
            SalesApp::range("X2PLU", "100", "200");
            s.f.boxes->answer(ui::vbOK);
            SalesApp::uploadClick();
            // One empty file serves both PLU reports, so there is one box and not two.
            QCOMPARE(s.boxTexts(), (std::vector<std::string>{"PLU (no data)\r\nThe report is switched off."}));
            for (const char* n : {"chkX1PLU", "chkX2PLU"})
                QCOMPARE(form()->checkBox(n)->value(), 0);
            for (const char* n : {"txtX1PLUFrom", "txtX1PLUTo", "txtX2PLUFrom", "txtX2PLUTo"})
                QVERIFY2(!form()->textBox(n)->isVisibleTo(form()->widget()), n);
            QVERIFY(!form()->optionButton("optX1PLURange")->value() && !form()->optionButton("optX2PLURange")->value());
            QVERIFY(!s.f.exists(std::string(kSet) + "/PluX1.csv"));
            QVERIFY(s.f.exists(std::string(kSet) + "/DeptX1.csv"));
        }
        // A department range the register has no lines in: no X1 report,
        // its box unticked, and so stored at the exit.
        {
            SalesApp s;
            s.script({"151", "151 copy=" + s.upload()});
            s.start();
            SalesApp::tick({"chkX1Dept", "chkX2Dept"});
            // X2 stays on All, so the register is asked for every department. 30-40 then concerns
            // the X1 report alone, and no delivered line falls into it.
            SalesApp::range("X1Dept", "30", "40");
            SalesApp::uploadClick();
            QVERIFY(!s.f.exists(std::string(kSet) + "/DeptX1.csv"));
            QVERIFY(s.f.exists(std::string(kSet) + "/DeptX2.csv"));
            QCOMPARE(form()->checkBox("chkX1Dept")->value(), 0);
            QVERIFY(!form()->optionButton("optX1DeptRange")->value());
            // The sales window has to be back before it can be closed, and it is the exit that
            // writes the unticked box to the file.
            back(kavora::forms().ResultULSales);
            s.f.boxes->answer(ui::vbYes);
            AppFixture::closeBox(kavora::forms().SalesForm);
            QCOMPARE(s.f.endCode, std::optional<int>(0));
            QVERIFY(s.f.read("kavora.ini").find("X1Dept=false\r\n") != std::string::npos);
        }
    }

    void overwriteAsksFirst()
    {
        SalesApp s;
        const std::string up = s.upload(), empty = s.upload();
        std::ofstream(empty + "/Hourly.DAT", std::ios::trunc);
        // After the entry for the start come four uploads, in the order of the clicks below: the
        // first save, the No, the departments alone and the empty hourly file.
        s.script({"151", "151 copy=" + up, "151 copy=" + up, "151 copy=" + up, "151 copy=" + empty});
        s.start();
        SalesApp::tickAll();
        SalesApp::uploadClick();
        back(kavora::forms().ResultULSales);
        const std::string set = kSet;
        // Contents and times are both kept, because a file written again with the same bytes would
        // show only in its time.
        std::map<std::string, std::string> bytes;
        std::map<std::string, fs::file_time_type> times;
        for (const auto& n : s.files(set)) {
            bytes[n] = s.f.read(set + "/" + n);
            times[n] = fs::last_write_time(s.f.path(set + "/" + n));
        }
        // A fixed number makes sure that the loops over this map really check something.
        QCOMPARE(int(bytes.size()), 10);

        // No: the set stays as it was, bytes and times.
        s.f.boxes->answer(ui::vbNo);
        SalesApp::uploadClick();
        // A No ends like a failed save, so the usual failure box follows the question.
        QCOMPARE(s.boxTexts(), (std::vector<std::string>{kavora::GetMesText("SaveSales", "OWmsg"),
                                                         kavora::GetMesText("SaveSales", "MV-NGmsg")}));
        QCOMPARE(s.f.box(0).caption, kavora::GetMesText("SaveSales", "OWtitle"));
        QCOMPARE(s.f.box(0).style, 36);
        for (const auto& [n, b] : bytes) {
            QCOMPARE(s.f.read(set + "/" + n), b);
            QVERIFY(fs::last_write_time(s.f.path(set + "/" + n)) == times[n]);
        }
        QVERIFY(AppFixture::shown(kavora::forms().SalesForm));

        // Yes with only the departments: they are written again, the rest stays.
        s.f.boxes->clear();
        // Other contents are planted, so that finding the old bytes again proves that the file was
        // written.
        s.f.write(set + "/DeptX1.csv", "stale\r\n");
        SalesApp::tick({"chkX1Dept", "chkX2Dept"});
        s.f.boxes->answer(ui::vbYes);
        SalesApp::uploadClick();
        QCOMPARE(s.f.read(set + "/DeptX1.csv"), bytes["DeptX1.csv"]);
        // The transactions were not ticked this time, and an unchanged time shows that a Yes does
        // not touch reports outside the choice.
        QVERIFY(fs::last_write_time(s.f.path(set + "/TransX1.csv")) == times["TransX1.csv"]);
        QCOMPARE(int(s.files(set).size()), 10);
        back(kavora::forms().ResultULSales);

        // Yes with only an empty hourly file: its box, then the save fails;
        // the set and its files stay.
        s.f.boxes->clear();
        SalesApp::tick({"chkX1Hourly"});
        // The answers are given in the order of the boxes: first the overwrite question, then the
        // notice about the hourly file.
        s.f.boxes->answer(ui::vbYes).answer(ui::vbOK);
        SalesApp::uploadClick();
        QCOMPARE(s.boxTexts(), (std::vector<std::string>{kavora::GetMesText("SaveSales", "OWmsg"),
                                                         "Hourly (no data)\r\nThe report is switched off.",
                                                         kavora::GetMesText("SaveSales", "MV-NGmsg")}));
        QCOMPARE(int(s.files(set).size()), 10);
        // The Yes allowed the overwriting, but without data the old report is neither emptied nor
        // deleted.
        QCOMPARE(s.f.read(set + "/HourlyX1.csv"), bytes["HourlyX1.csv"]);
    }

    void outcomes()
    {
        // 113: the register is busy, the wait window says nothing.
        {
            SalesApp s;
            // The second entry has no copy part, so the upload ends without any files.
            s.script({"151", "113"});
            s.start();
            SalesApp::tick({"chkX1Dept"});
            SalesApp::uploadClick();
            QCOMPARE(s.commRuns(), 2);
            QCOMPARE(s.boxTexts(), std::vector<std::string>());
            QVERIFY(!s.f.exists("DATA/Sales-Report"));
            QVERIFY(AppFixture::shown(kavora::forms().SalesForm));
            QCOMPARE(shows("ResultULSales"), 0);
        }
        // 23: the wait window's box, no folder.
        {
            SalesApp s;
            // Like 113 this ends the upload without a folder, but here the user is told with a
            // box.
            s.script({"151", "23"});
            s.start();
            SalesApp::tick({"chkX1Dept"});
            SalesApp::uploadClick();
            QCOMPARE(s.boxTexts(), (std::vector<std::string>{kavora::GetMessageText(90, 8)}));
            QVERIFY(!s.f.exists("DATA/Sales-Report"));
            QVERIFY(AppFixture::shown(kavora::forms().SalesForm));
        }
        // A good upload, Back, then a header with terminal 0: the dialog
        // fails, the communication program does not start and the result
        // list of the earlier upload does not open again.
        {
            SalesApp s;
            s.script({"151", "151 copy=" + s.upload()});
            s.start();
            SalesApp::tick({"chkX1Dept"});
            SalesApp::uploadClick();
            QCOMPARE(shows("ResultULSales"), 1);
            back(kavora::forms().ResultULSales);
            std::string cmd = s.f.read("TEMP/COMMAND1.CMD");
            // Only the first character of the header is replaced; the rest of the file stays as
            // the upload wrote it.
            s.f.write("TEMP/COMMAND1.CMD", "0" + cmd.substr(1));
            SalesApp::uploadClick();
            // Start and first upload make two runs. A third would mean that the program was
            // started in spite of the failed dialog.
            QCOMPARE(s.commRuns(), 2);
            // The count stays at 1, so the success of the earlier upload was not taken for that of
            // this one.
            QCOMPARE(shows("ResultULSales"), 1);
            QVERIFY(AppFixture::shown(kavora::forms().SalesForm));
            QCOMPARE(s.boxTexts(), std::vector<std::string>());
        }
        // From the PC on a fresh installation: the report folder is made and
        // the tree opens.
        {
            SalesApp s;
            s.start();
            // This is what an upload leaves in Tag. It is set by hand to see that opening from the
            // PC clears it.
            form()->Tag = "I am stay here";
            QVERIFY(!s.f.exists("DATA/Sales-Report"));
            QTest::mouseClick(SalesApp::button("cmdULFromPC"), Qt::LeftButton);
            QVERIFY(fs::is_directory(s.f.path("DATA/Sales-Report")));
            QCOMPARE(shows("SalesSelEcrDate"), 1);
            QVERIFY(AppFixture::shown(kavora::forms().SalesSelEcrDate.get()));
            QVERIFY(!form()->isVisible());
            QCOMPARE(form()->Tag, std::string());
            QVERIFY(!kavora::appState().transfer.FilesFromPC);
            QCOMPARE(stripSlash(plat::currentDirectory()), std::string("C:\\KAVTEST\\DATA\\Sales-Report"));
            QCOMPARE(s.commRuns(), 1);
            AppFixture::closeBox(kavora::forms().SalesSelEcrDate.get());  // as its Back
            QVERIFY(AppFixture::shown(kavora::forms().SalesForm));
        }
        // A report folder that cannot be entered: the box, and the window stays.
        {
            SalesApp s;
            s.start();
            // A plain file takes the folder's name, so the folder can be neither made nor entered.
            s.f.write("DATA/Sales-Report", "not a folder");
            QTest::mouseClick(SalesApp::button("cmdULFromPC"), Qt::LeftButton);
            QCOMPARE(s.boxTexts(), (std::vector<std::string>{kavora::GetMessageText(0, 1)}));
            QCOMPARE(s.f.box(0).caption, kavora::GetMessageText(1, 11));
            QCOMPARE(s.f.box(0).style, 16);
            QCOMPARE(shows("SalesSelEcrDate"), 0);
            QVERIFY(AppFixture::shown(kavora::forms().SalesForm));
            // The flag has to be down after the failure too, as it is after the good opening
            // above.
            QVERIFY(!kavora::appState().transfer.FilesFromPC);
        }
    }

    // The count of command files to run is the dialog's to set: an upload
    // runs whatever an earlier exchange left in it.
    void uploadRunsWithTheCommandFileCountAtZero()
    {
        SalesApp s;
        s.script({"151", "151 copy=" + s.upload()});
        s.start();
        // The count is cleared after the start, so the 1 found at the end can only have been set
        // during the upload.
        kavora::appState().transfer.CmdFileCount = 0;
        SalesApp::tick({"chkX1Dept"});
        SalesApp::uploadClick();
        QCOMPARE(s.commRuns(), 2);
        QCOMPARE(kavora::appState().transfer.CmdFileCount, 1);
        QCOMPARE(s.boxTexts(), std::vector<std::string>());
        QVERIFY(s.f.exists(std::string(kSet) + "/DeptX1.csv"));
        QCOMPARE(shows("ResultULSales"), 1);
        QVERIFY(AppFixture::shown(kavora::forms().ResultULSales.get()));
    }

    void workFilesGoBeforeTheRun()
    {
        SalesApp s;
        // The second run reports the same code as a good upload but copies nothing, so the work
        // folder shows what the clearing before the run left.
        s.script({"151", "151"});
        s.start();
        // These are written after the start, so it must be the upload that clears them. keep.txt
        // matches none of the kinds that are cleared and shows that the folder is not simply
        // emptied.
        for (const char* n : {"Plu.012", "x.DAT", "a.fds", "b.rec", "keep.txt", "COMMAND3.CMD", "MELTRIN.LOG"})
            s.f.write(std::string("TEMP/") + n, "x\r\n");
        SalesApp::tick({"chkX1Dept"});
        SalesApp::uploadClick();
        // The communication program copied nothing: what is left is what it found.
        QCOMPARE(s.files("TEMP"), (std::vector<std::string>{"COMMAND1.CMD", "keep.txt"}));
        // The run ended well but delivered no files, so it is the save that fails and shows its
        // box.
        QCOMPARE(s.boxTexts(), (std::vector<std::string>{kavora::GetMesText("SaveSales", "MV-NGmsg")}));
    }

    void automaticDialogNeverPaints()
    {
        SalesApp s;
        s.script({"151", "151 copy=" + s.upload()});
        s.start();
        SalesApp::tick({"chkX1Dept"});
        // Installed on the application, the filter sees the events of each object before that
        // object does. It returns false, so it only counts and holds nothing back. A comparison
        // adds 1 when it is true and 0 otherwise.
        struct Counter : QObject {
            int paints = 0, shows = 0;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                // The dialog is found by its name, so the filter can be in place before the upload
                // loads it.
                if (o->objectName() == QLatin1String("SalesCreateCMDForm")) {
                    paints += e->type() == QEvent::Paint;
                    shows += e->type() == QEvent::Show;
                }
                return false;
            }
        } counter;
        qApp->installEventFilter(&counter);
        SalesApp::uploadClick();
        // The filter goes before the checks, because a failed check returns at once and counter is
        // a local of this test.
        qApp->removeEventFilter(&counter);
        // The second run proves that the dialog did its work. Without it, zero paints could also
        // mean that it was never used.
        QCOMPARE(s.commRuns(), 2);
        QCOMPARE(counter.paints, 0);
        QCOMPARE(counter.shows, 0);
        QVERIFY(!kavora::forms().SalesCreateCMDForm->isLoaded());
    }
};

QTEST_MAIN(SalesUploadTest)
#include "upload_test.moc"
