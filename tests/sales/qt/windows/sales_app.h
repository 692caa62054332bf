// kavora in process with the real sales windows, a sales model in
// kavora.ini and the fake communication program, which copies a prepared
// register upload into the work folder.
#pragma once

#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "sales/sales_windows.h"
#include "sales/salesform.h"
#include "vbcheckbox/vbcheckbox.h"
#include "vboptionbutton/vboptionbutton.h"
#include "vbtextbox/vbtextbox.h"

// Vectors of texts show their items when a comparison fails.
namespace QTest {
template <> inline char* toString(const std::vector<std::string>& v)
{
    std::string s = "{";
    for (const auto& e : v)
        s += "[" + e + "]";
    return qstrdup((s + "}").c_str());
}
}  // namespace QTest

namespace salestest {

inline sales::SalesForm* form() { return sales::salesForm(); }

// C:\KAVTEST\DATA\Sales-Report\07_15_2003\09_05 of the fixtures' clock.
inline const char* kSet = "DATA/Sales-Report/07_15_2003/09_05";

struct SalesApp {
    explicit SalesApp(const std::string& model = "RQ-K716U") { setModel(model); }

    void setModel(const std::string& model)
    {
        std::string ini = f.read("kavora.ini");
        const std::string key = "MACHINE_ID=";
        auto at = ini.find(key);
        auto end = ini.find('\r', at);
        ini.replace(at + key.size(), end - at - key.size(), model);
        f.write("kavora.ini", ini);
    }

    // Runs of the communication program from the first: each line as the
    // fake program takes it ("151", "151 copy=<folder>", "23", ...).
    void script(const std::vector<std::string>& runs)
    {
        const std::string path = f.env->path() + "/comm.script";
        std::ofstream s(path, std::ios::binary | std::ios::trunc);
        for (const auto& r : runs)
            s << r << "\n";
        setenv("FAKE_COMM_SCRIPT", path.c_str(), 1);
        fs::remove(path + ".runs");
    }

    // A copy of a model's register upload (the engine's text form) that a
    // test may change; its native folder.
    std::string upload(const std::string& model = "rq-k716u")
    {
        const std::string to = f.env->path() + "/upload-" + std::to_string(++uploads);
        fs::create_directories(to);
        for (const auto& e : fs::directory_iterator(source("tests/fixtures/sales/" + model + "/dat")))
            fs::copy_file(e.path(), to + "/" + e.path().filename().string());
        return to;
    }

    static std::string source(const std::string& rel) { return std::string(std::getenv("KV_SOURCE_DIR")) + "/" + rel; }

    // Starts kavora /s. The start-up's own lists name the programming
    // items' pages, which a sales model does not know: one box per item
    // before the sales window loads. They are checked and dropped here.
    void start()
    {
        QVERIFY(!f.start("/s"));
        startBoxes = 0;
        for (const auto& b : f.boxes->boxes())
            startBoxes += b.text.rfind("GetFilePageName --", 0) == 0;
        if (startBoxes && startBoxes == f.boxes->boxes().size())
            f.boxes->clear();
        QVERIFY(form());
        QVERIFY(AppFixture::shown(kavora::forms().SalesForm));
    }

    // The boxes ticked by name; the rest unticked.
    static void tick(std::initializer_list<const char*> names)
    {
        for (auto n : sales::kSalesCheckBoxes)
            form()->checkBox(n)->setValue(0);
        for (auto n : names)
            form()->checkBox(n)->setValue(1);
    }
    static void tickAll()
    {
        for (auto n : sales::kSalesCheckBoxes)
            form()->checkBox(n)->setValue(1);
    }
    // A range group ("X1Dept", ...) set to Range from-to.
    static void range(const std::string& group, const std::string& from, const std::string& to)
    {
        form()->optionButton("opt" + group + "Range")->setValue(true);
        form()->textBox("txt" + group + "From")->setText(QString::fromStdString(from));
        form()->textBox("txt" + group + "To")->setText(QString::fromStdString(to));
    }
    static void all(const std::string& group) { form()->optionButton("opt" + group + "All")->setValue(true); }

    static QPushButton* button(const char* name)
    {
        return form()->widget()->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static void uploadClick() { QTest::mouseClick(button("cmdULFromEcr"), Qt::LeftButton); }

    // The lines of a file (CR LF), "<missing>" when there is none.
    std::vector<std::string> lines(const std::string& rel) const
    {
        if (!f.exists(rel))
            return {"<missing>"};
        std::string s = f.read(rel);
        std::vector<std::string> out;
        std::size_t at = 0;
        while (at < s.size()) {
            auto e = s.find("\r\n", at);
            if (e == std::string::npos) {
                out.push_back(s.substr(at) + "<no CR LF>");
                break;
            }
            out.push_back(s.substr(at, e - at));
            at = e + 2;
        }
        return out;
    }
    std::vector<std::string> files(const std::string& rel) const
    {
        std::vector<std::string> out;
        if (!fs::is_directory(f.path(rel)))
            return out;
        for (const auto& e : fs::directory_iterator(f.path(rel)))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    int commRuns() const
    {
        std::ifstream in(f.commLog);
        int n = 0;
        for (std::string l; std::getline(in, l);)
            ++n;
        return n;
    }
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> out;
        for (const auto& b : f.boxes->boxes())
            out.push_back(b.text);
        return out;
    }

    AppFixture f;
    int uploads = 0;
    std::size_t startBoxes = 0;
};

inline const std::string kHeader = "1,1,1,1,C:\\KAVTEST\\TEMP\\MELTRIN.LOG";
inline std::string cw(const std::string& base) { return "C:\\KAVTEST\\TEMP\\" + base; }

}  // namespace salestest
