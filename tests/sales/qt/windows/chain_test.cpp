// The whole road of a sales upload for one model (KV_SALES_MODEL): kavora in
// process with its sales windows, the real communication program, link
// library and engine of the staged installation, and the register simulator
// holding the model's sales memory on a pseudo-terminal as COM1.
#include <QProcess>

#include <sstream>

#include "kavora/filelist.h"
#include "kavora/startup.h"
#include "plat/path.h"
#include "sales_app.h"

using namespace salestest;

namespace {

// Names the model's folder below the sales fixtures, which supplies both the register memory and
// the golden files. Any model other than the first two gets the rq-k516u folder, so a new model
// needs its own branch here.
std::string folderOf(const std::string& model)
{
    return model == "RQ-K716U" ? "rq-k716u" : model == "TW-M880V" ? "tw-m880v" : "rq-k516u";
}

// MELTRIN.LOG: the count line, then "<result>,<terminal>,<line>" per entry.
std::vector<std::string> logSummary(const SalesApp& s)
{
    // Date and time are cut off so that the expectations do not depend on when the run took place:
    // an entry keeps what follows its second comma, as in "00,000001,/99-00/". A line with fewer
    // than two commas is kept whole.
    std::vector<std::string> out;
    bool first = true;
    std::vector<std::string> raw;
    std::istringstream in(s.f.read("TEMP/MELTRIN.LOG"));
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        raw.push_back(l);
    }
    for (const auto& l : raw) {
        if (first) {
            out.push_back(l);
            first = false;
            continue;
        }
        // date,time,result,terminal,line...
        std::size_t a = l.find(','), b = a == std::string::npos ? a : l.find(',', a + 1);
        out.push_back(b == std::string::npos ? l : l.substr(b + 1));
    }
    return out;
}

}  // namespace

class SalesChainTest : public QObject {
    Q_OBJECT
private slots:
    void fullChain()
    {
        const std::string model = KV_SALES_MODEL;
        const std::string folder = folderOf(model);
        SalesApp s(model);
        // The real communication side of the staged installation.
        const std::string comm = s.f.path("Communicator");
        // The fixture's own Communicator folder goes first, so that nothing of it mixes with the
        // installed one. KV_INSTALL_DIR must be set, as must KV_TOOL_DIR below.
        fs::remove_all(comm);
        fs::copy(std::string(std::getenv("KV_INSTALL_DIR")) + "/Communicator", comm, fs::copy_options::recursive);
        const std::string mem = s.f.env->path() + "/mem";
        // The simulator gets a scratch copy of the register memory, which keeps the source
        // fixtures out of its reach.
        fs::create_directories(mem);
        for (const auto& e : fs::directory_iterator(SalesApp::source("tests/fixtures/sales/" + folder + "/ecr")))
            fs::copy_file(e.path(), mem + "/" + e.path().filename().string());
        QProcess ecr;
        ecr.start(QString::fromStdString(std::string(std::getenv("KV_TOOL_DIR")) + "/ecrsim"),
                  {"--memory", QString::fromStdString(mem), "--tick-ms", "20"});
        QVERIFY(ecr.waitForStarted(5000));
        QByteArray out;
        // The greeting line may arrive in pieces, so reading goes on until a line end is there or
        // 10 seconds pass without data. After a timeout the check below fails and shows what did
        // arrive.
        while (!out.contains('\n') && ecr.waitForReadyRead(10000))
            out += ecr.readAllStandardOutput();
        const QList<QByteArray> words = out.trimmed().split(' ');
        QVERIFY2(words.size() >= 5 && words[0] == "ecrsim", out.constData());
        // Word 2 of the greeting is the device to use as COM1 and word 4 the file with its modem
        // lines. Both settings must be in place before start(), since the first load already talks
        // to the register.
        s.f.env->setSetting("Serial", "COM1", words[2].toStdString());
        s.f.env->setSetting("ModemLines", "COM1", "file:" + words[4].toStdString());
        // A failed QVERIFY or QCOMPARE returns from the test at once; the destructor ends the
        // simulator on that way out too. It is declared after the process, so it runs while the
        // process object still exists.
        struct Stop {
            QProcess& p;
            ~Stop()
            {
                p.terminate();
                if (!p.waitForFinished(5000))
                    p.kill();
            }
        } stop{ecr};

        // The first load: the status exchange with the register.
        s.start();
        // start() has already dropped the boxes of the start-up lists, so an empty list means that
        // loading the sales window raised none.
        QCOMPARE(s.boxTexts(), std::vector<std::string>());
        QCOMPARE(s.lines("TEMP/COMMAND1.CMD"), (std::vector<std::string>{kHeader, "/99-00/;" + cw("status")}));
        QCOMPARE(logSummary(s), (std::vector<std::string>{"00001", "00,000001,/99-00/"}));
        QVERIFY(!s.files("TEMP").empty());
        auto temp = s.files("TEMP");
        QVERIFY(std::count(temp.begin(), temp.end(), "status.DAT"));

        // Every report of the model.
        QVERIFY(!s.f.exists("DATA/Sales-Report"));
        const bool small = model == "RQ-K516U";
        SalesApp::tickAll();
        SalesApp::range("X1Dept", "10", "20");
        SalesApp::all("X2Dept");
        if (small)
            SalesApp::range("X1PLU", "100", "200");
        else
            SalesApp::all("X1PLU");
        SalesApp::range("X2PLU", "100", "200");
        SalesApp::uploadClick();
        QCOMPARE(s.boxTexts(), std::vector<std::string>());

        // One command serves X1 and X2 of a report. Dept is asked for without a range although X1
        // wants only 10-20, because X2 wants all. PLU gets a range, padded to four digits as
        // 0100-0200, only on RQ-K516U, where both sides want 100-200.
        std::vector<std::string> cmd{kHeader,
                                     "/99-00/;" + cw("status"),
                                     "/21-00/DF/;" + cw("mtimtbl"),
                                     "/21-00/21/;" + cw("Trans"),
                                     "/21-00/A4/;" + cw("FuncText"),
                                     "/21-00/51/;" + cw("Clerk"),
                                     "/21-00/52/;" + cw("CsrSal"),
                                     "/21-00/61/;" + cw("Hourly"),
                                     "/21-00/01/;" + cw("Dept")};
        if (small) {
            cmd.push_back("/20-00/11//0100-0200/;" + cw("Plu"));
        } else {
            cmd.push_back("/21-00/11/;" + cw("Plu"));
            cmd.push_back("/20-00/71/;" + cw("DailyN"));
        }
        QCOMPARE(s.lines("TEMP/COMMAND1.CMD"), cmd);
        auto log = logSummary(s);
        // The log's count line matches the header line of the command file, and each command has
        // one entry, so the sizes are equal. RQ-K516U has 10 lines and a count of 00009, the
        // others 11 and 00010.
        QCOMPARE(log.size(), cmd.size());
        char count[8];
        std::snprintf(count, sizeof count, "%05d", int(cmd.size() - 1));
        QCOMPARE(log[0], std::string(count));
        for (std::size_t i = 1; i < log.size(); ++i)
            QVERIFY2(log[i].rfind("00,", 0) == 0, log[i].c_str());

        const std::string golden = "tests/fixtures/sales/" + folder + "/golden";
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(SalesApp::source(golden)))
            names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order, and files() returns its names sorted. Comparing
        // whole lists also catches a file too many.
        std::sort(names.begin(), names.end());
        QCOMPARE(s.files(kSet), names);
        for (const auto& n : names)
            QVERIFY2(s.f.read(std::string(kSet) + "/" + n) == AppFixture::readSource(golden + "/" + n), n.c_str());

        // The upload leaves the stored set's folder as the current directory. Trailing backslashes
        // are dropped so that the comparison holds with or without them.
        std::string here = plat::currentDirectory();
        while (!here.empty() && here.back() == '\\')
            here.pop_back();
        QCOMPARE(here, std::string("C:\\KAVTEST\\DATA\\Sales-Report\\07_15_2003\\09_05"));
        QCOMPARE(form()->strSalesDate, std::string("07_15_2003"));
        QCOMPARE(form()->strSalesTime, std::string("09_05"));
        QCOMPARE(form()->Tag, std::string("I am stay here"));
        QVERIFY(!form()->isVisible());
        // The result window has been loaded exactly once, while the sales window is hidden but
        // keeps its date, time and ticks.
        QCOMPARE(kavora::forms().ResultULSales->loadCount(), 1);
        temp = s.files("TEMP");
        // CsrSal.DAT no longer exists under that name after the upload; numbered files remain, a
        // second one only on models other than RQ-K516U.
        QVERIFY(std::count(temp.begin(), temp.end(), "CsrSal.001"));
        if (!small)
            QVERIFY(std::count(temp.begin(), temp.end(), "CsrSal.002"));
        QVERIFY(!std::count(temp.begin(), temp.end(), "CsrSal.DAT"));
        QVERIFY(!std::count(temp.begin(), temp.end(), "all.dat"));
        for (auto n : sales::modelCheckBoxes(model))
            QVERIFY2(form()->checkBox(n)->value() == 1, std::string(n).c_str());
    }
};

// Supplies main() and runs the private slots. The .moc file has to be included here because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(SalesChainTest)
#include "chain_test.moc"
