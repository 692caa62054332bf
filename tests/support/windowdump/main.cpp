// windowdump: prints the widget tree of every kavora, communicator and
// glyphex window, one line per widget, so that a reshaping of the code can be
// shown to leave every window as it was (diff the output of two builds).
//
// Build:  cmake --build build --target windowdump
// Run:    build/bin/windowdump [part...] > dump.txt
//         (it runs on the offscreen platform and finds the source and the
//         built installation by itself; KV_SOURCE_DIR / KV_INSTALL_DIR
//         override them). Two runs print the same bytes. The parts are
//         kavora, cards, sales, communicator and glyphex, in that order;
//         without one, all of them.
//
// Per window: "== <label>", then the window's class, object name, window
// flags, fixed size (minimumSize == maximumSize) and geometry; then every
// descendant widget depth-first in children() order, indented by depth:
// class, object name, geometry relative to the parent and whether it is
// visible to its parent. Message boxes and modal windows met on the way are
// answered automatically and listed as "box" / "modal" lines.
//
// The windows are found through the registries in kavoraWindows(),
// salesAreaWindows(), communicatorWindows() and glyphexWindows() only: when a
// registry changes, those functions are all that need to follow.
#include <QAction>
#include <QApplication>
#include <QFont>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "kavora/cardlist.h"
#include "kavora/filelist.h"
#include "kavora/runtime.h"
#include "sales/sales_views.h"
#include "plat/path.h"
#include "sales/salesform.h"
#include "vbcheckbox/vbcheckbox.h"
#include "vbcombo/vbcombo.h"
#include "vboptionbutton/vboptionbutton.h"
#include "vbtextbox/vbtextbox.h"

#include "app/views.h"
#include "fake_link.h"
#include "filedlg/filedlg.h"
#include "logo/app.h"
#include "logo/glyphex.h"
#include "logo/picturelib.h"
#include "logo/windows.h"
#include "program/program.h"
#include "windows/dial_windows.h"

namespace {

// ---------------------------------------------------------------- the dump

std::string text(const QString& s) { return s.toUtf8().toStdString(); }

std::string rect(const QRect& r)
{
    std::ostringstream o;
    o << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
    return o.str();
}

// A child that is a window of its own (a dialog owned by this window) is
// named only: it has its own dump.
bool ownWindow(const QWidget* w) { return w->windowType() == Qt::Window || w->windowType() == Qt::Dialog; }

void dumpChildren(std::ostream& out, const QObject* parent, int depth)
{
    for (const QObject* o : parent->children()) {
        const auto* w = qobject_cast<const QWidget*>(o);
        if (!w)
            continue;
        out << std::string(std::size_t(depth) * 2, ' ');
        if (ownWindow(w)) {
            out << "(window " << w->metaObject()->className() << " \"" << text(w->objectName()) << "\")\n";
            continue;
        }
        out << w->metaObject()->className() << " \"" << text(w->objectName()) << "\" " << rect(w->geometry())
            << (w->isVisibleTo(w->parentWidget()) ? " shown" : " hidden") << '\n';
        dumpChildren(out, w, depth + 1);
    }
}

void dumpWindow(std::ostream& out, const std::string& label, const QWidget* w)
{
    out << "== " << label << '\n';
    if (!w) {
        out << "(no window)\n";
        return;
    }
    char flags[16];
    std::snprintf(flags, sizeof flags, "0x%08x", unsigned(w->windowFlags().toInt()));
    out << "window " << w->metaObject()->className() << " \"" << text(w->objectName()) << "\" flags=" << flags
        << " fixed=";
    if (w->minimumSize() == w->maximumSize())
        out << w->minimumWidth() << 'x' << w->minimumHeight();
    else
        out << "no";
    out << ' ' << rect(w->geometry()) << '\n';
    dumpChildren(out, w, 1);
}

// Lets queued handlers (activations, posted checks) run.
void settle()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

// Waits for a window the program opens when its work is done (a bound
// against hangs only), then lets the queued handlers run.
void waitFor(std::ostream& out, const std::function<bool()>& done)
{
    if (!QTest::qWaitFor(done, 20000))
        out << "(the window did not come)\n";
    settle();
}

// Message boxes and modal windows met since the last call, as lines.
struct Answered {
    ui::ScriptedMessageBoxes* boxes = nullptr;
    std::vector<std::string> modals;
    void flush(std::ostream& out)
    {
        if (boxes) {
            for (const auto& b : boxes->boxes())
                out << "box " << b.style << " \"" << b.text << "\"\n";
            boxes->clear();
        }
        for (const auto& m : modals)
            out << "modal " << m << '\n';
        modals.clear();
    }
};
Answered answered;

// What a part does with a modal window besides noting it (glyphex dumps its
// modal windows and answers them); unset: the window is noted and closed.
std::function<void(ui::FormHost&)> modalHandler;

// ------------------------------------------------------------ the registries

struct Entry {
    std::string label;
    ui::FormHost* host;
};

// Every slot of kavora's window registry but the card editor instances
// (kavoraCards dumps those with a card in them).
std::vector<Entry> kavoraWindows()
{
    auto& f = kavora::forms();
    return {{"OpenForm", f.OpenForm},
            {"SalesForm", f.SalesForm},
            {"StartForm", f.StartForm},
            {"TaxForm", f.TaxForm},
            {"MeltrinWaitForm", f.MeltrinWaitForm},
            {"AboutForm", f.AboutForm},
            {"DilgForm", f.DilgForm},
            {"CodeInForm", f.CodeInForm},
            {"CrTempForm", f.CrTempForm},
            {"SelectFileForm", f.SelectFileForm},
            {"CreateCMDForm", f.CreateCMDForm},
            {"SettingsForm", f.SettingsForm},
            {"PLUTextSizeForm", f.PLUTextSizeForm},
            {"MakeLOGOdata", f.MakeLOGOdata},
            {"PrintCancel", f.PrintCancel}};
}

// The card editor instances: the one on the screen, and which one it is.
std::vector<Entry> kavoraTemplates()
{
    auto& f = kavora::forms();
    return {{"Template1", f.Template1}, {"Template2", f.Template2}};
}

// The windows only the sales windows open.
std::vector<Entry> salesAreaWindows()
{
    auto& f = kavora::forms();
    return {{"SalesCrTempForm", f.SalesCrTempForm.get()},
            {"SalesCreateCMDForm", f.SalesCreateCMDForm.get()},
            {"ResultULSales", f.ResultULSales.get()},
            {"SalesSelEcrDate", f.SalesSelEcrDate.get()},
            {"ViewSales", f.ViewSales.get()},
            {"ViewGraph", f.ViewGraph.get()},
            {"ChoiceMachine", f.ChoiceMachine.get()}};
}

// A window of the lists above by its label (nullptr: none).
ui::FormHost* kavoraWindow(const std::string& label)
{
    for (const auto& list : {kavoraWindows(), kavoraTemplates(), salesAreaWindows()})
        for (const Entry& e : list)
            if (e.label == label)
                return e.host;
    return nullptr;
}

// The communicator's windows: the editor, the status window and the windows
// the editor's menus open (created as the editor creates them).
struct CommWindow {
    std::string label;
    QWidget* widget;
    std::function<void()> load;  // what the program runs before showing it
};
std::vector<CommWindow> communicatorWindows(comm::MeltrinForm& form, comm::CommStsView& status)
{
    comm::DialWindows& d = form.dialWindows();
    comm::DialerView& dialer = d.dialer();
    return {{"MeltrinForm", &form, [] {}},
            {"CommSts", &status, [] {}},
            {"Initial", &d.initialView(), [&d] { d.initialView().load(); }},
            {"VersionInf", &d.aboutView(), [&d] { d.aboutView().load(); }},
            {"Dialer", &dialer, [&dialer] { dialer.load(); }},
            {"DialSetting", &dialer.dialSetting(), [&dialer] { dialer.dialSetting().load(); }},
            {"ShortCut", &dialer.shortCut(), [&dialer] { dialer.shortCut().load(); }},
            // Its texts and place are set where it dials (run): shown as built.
            {"TelePhone", &dialer.telephone(), [&dialer] { dialer.telephone().model().load(); }},
            {"CmdWizard", &d.wizardView(), [&d] { d.wizardView().openWizard(); }}};
}

// ------------------------------------------------------------------ kavora

// The fixed metrics the window tests use: 15 twips a pixel, a 1024 x 768 screen.
void fixedMetrics()
{
    ui::twips::setTwipsPerPixelOverride(15);
    ui::twips::setScreenSizeOverride(1024, 768);
}

// The card editor instance on the screen, if any.
const Entry* shownTemplate(const std::vector<Entry>& templates)
{
    for (const Entry& e : templates)
        if (AppFixture::shown(e.host))
            return &e;
    return nullptr;
}

// Opens a card as the home card's Go leaves it.
void openCard(const std::string& card)
{
    kavora::ClearCardHistory();
    kavora::PushCardHistory("StartForm");
    kavora::globals().CurrentCardName = "StartForm";
    kavora::SetCurrentCard(card);
    kavora::cardData().CurrentRecordIndex = 1;
    kavora::ShowCard(card);
    settle();
}

// A fresh installation, kavora started on it: its first window shows.
struct Started {
    AppFixture f;
    explicit Started(std::ostream& out, const char* what)
    {
        answered.boxes = f.boxes.get();
        fixedMetrics();
        f.boxes->answerRestWith(1);
        out << "# kavora: " << what << '\n';
        if (auto code = f.start())
            out << "start ended " << *code << '\n';
        settle();
        answered.flush(out);
    }
    ~Started() { answered.boxes = nullptr; }
};

// Every window of the registries as its Load leaves it, right after the start.
void dumpKavoraWindows(std::ostream& out)
{
    Started s(out, "every window after the start");
    for (const Entry& e : kavoraWindows()) {
        if (e.host)
            e.host->ensureLoaded();
        settle();
        dumpWindow(out, e.label, e.host ? e.host->widget() : nullptr);
        answered.flush(out);
    }
    for (const Entry& e : salesAreaWindows()) {
        if (e.host)
            e.host->ensureLoaded();
        settle();
        dumpWindow(out, e.label, e.host ? e.host->widget() : nullptr);
        answered.flush(out);
    }
}

// The tax card and the card editor with shipped records in them.
void dumpKavoraCards(std::ostream& out)
{
    Started s(out, "the cards with records");
    AppFixture& f = s.f;
    // The start-up clears the work files: the records come after it.
    f.copyRecords("mtimtbl.lnk", "DATA/mtimtbl.lnk");
    f.copyRecords("pludata.lnk", "DATA/pludata.lnk");
    f.copyRecords("deptdata.lnk", "DATA/deptdata.lnk");
    f.copyRecords("mtaxtbl.lnk", "DATA/mtaxtbl.lnk");

    // The tax card as the home card opens it after a transfer of the tax item.
    for (auto& item : kavora::transferLists().ModelFileList)
        if (item.Name == "TAX")
            item.Selected = 1;
    kavora::MarkTransferCards();
    kavora::globals().DataOrigin = 3;
    if (ui::FormHost* open = kavoraWindow("OpenForm"); open && open->widget())
        if (auto* cancel = open->widget()->findChild<QPushButton*>("comCancel"))
            QTest::mouseClick(cancel, Qt::LeftButton);
    settle();
    answered.flush(out);
    if (ui::FormHost* home = kavoraWindow("StartForm"); home && home->widget())
        if (auto* cards = home->widget()->findChild<ui::VbCombo*>("Combo2")) {
            cards->setFocus();
            int at = -1;
            for (int i = 0; i < cards->listCount(); ++i)
                if (cards->list(i) == "Tax tables")
                    at = i;
            while (at >= 0 && cards->listIndex() < at)
                QTest::keyClick(cards, Qt::Key_Down);
            if (at >= 0)
                QTest::keyClick(cards, Qt::Key_Return);
            settle();
        }
    ui::FormHost* tax = kavoraWindow("TaxForm");
    dumpWindow(out, "TaxForm with the tax tables", tax && tax->isVisible() ? tax->widget() : nullptr);
    answered.flush(out);

    // The card editor with shipped cards, whichever instance shows each.
    for (const char* card : {"Time_Preset", "PLU Item", "PLU List", "Department List", "Department Item"}) {
        openCard(card);
        const std::vector<Entry> templates = kavoraTemplates();
        const Entry* t = shownTemplate(templates);
        dumpWindow(out, std::string("card ") + card + (t ? " in " + t->label : std::string()),
                   t ? t->host->widget() : nullptr);
        answered.flush(out);
    }
}

// The report windows after a full upload of the golden RQ-K716U set through
// the sales window (kavora /s, the fake communication program copying the
// register's upload), as the sales tests drive it.
void dumpSalesSet(std::ostream& out)
{
    namespace fs = std::filesystem;
    AppFixture f;
    answered.boxes = f.boxes.get();
    fixedMetrics();
    f.boxes->answerRestWith(1);
    out << "# kavora /s: a full upload of a sales set\n";
    std::string ini = f.read("kavora.ini");
    const std::string key = "MACHINE_ID=";
    const auto at = ini.find(key) + key.size();
    ini.replace(at, ini.find('\r', at) - at, "RQ-K716U");
    f.write("kavora.ini", ini);
    const std::string up = f.env->path() + "/upload";
    fs::create_directories(up);
    for (const auto& e :
         fs::directory_iterator(std::string(std::getenv("KV_SOURCE_DIR")) + "/tests/fixtures/sales/rq-k716u/dat"))
        fs::copy_file(e.path(), up + "/" + e.path().filename().string());
    const std::string script = f.env->path() + "/comm.script";
    std::ofstream(script, std::ios::binary) << "151\n151 copy=" << up << "\n";
    ::setenv("FAKE_COMM_SCRIPT", script.c_str(), 1);
    if (auto code = f.start("/s"))
        out << "start ended " << *code << '\n';
    settle();
    answered.flush(out);

    auto host = [](const char* label) { return kavoraWindow(label); };
    auto* sales = dynamic_cast<sales::SalesForm*>(kavoraWindow("SalesForm"));
    if (!sales) {
        out << "(no sales window)\n";
        return;
    }
    for (const char* n : {"chkX1Transaction", "chkX2Transaction", "chkX1Clerk", "chkX2Clerk", "chkX1Hourly",
                          "chkX1Dept", "chkX2Dept", "chkX1PLU", "chkX2PLU", "chkX2DailyNet"})
        if (auto* b = sales->checkBox(n))
            b->setValue(1);
    auto option = [&](const char* n) {
        if (auto* o = sales->optionButton(n))
            o->setValue(true);
    };
    auto range = [&](const char* from, const char* fromText, const char* to, const char* toText) {
        if (auto* t = sales->textBox(from))
            t->setText(QString::fromLatin1(fromText));
        if (auto* t = sales->textBox(to))
            t->setText(QString::fromLatin1(toText));
    };
    option("optX1DeptRange");
    range("txtX1DeptFrom", "10", "txtX1DeptTo", "20");
    option("optX2DeptAll");
    option("optX1PLUAll");
    option("optX2PLURange");
    range("txtX2PLUFrom", "100", "txtX2PLUTo", "200");
    settle();
    dumpWindow(out, "SalesForm of kavora /s", sales->widget());
    answered.flush(out);
    if (sales->widget())
        if (auto* upload = sales->widget()->findChild<QPushButton*>(QStringLiteral("cmdULFromEcr")))
            QTest::mouseClick(upload, Qt::LeftButton);
    ui::FormHost* list = host("ResultULSales");
    waitFor(out, [&] { return list && list->isVisible() && list->widget()->isEnabled(); });
    answered.flush(out);
    dumpWindow(out, "ResultULSales after the upload", list && list->isVisible() ? list->widget() : nullptr);
    answered.flush(out);
    // The Dept X1 grid (it has charts), then its bar charts.
    ui::FormHost* grid = host("ViewSales");
    if (list && list->widget())
        if (auto* b = list->widget()->findChild<QPushButton*>(QStringLiteral("cmdX1_3")))
            b->click();
    waitFor(out, [&] { return grid && grid->isVisible() && grid->widget()->isEnabled(); });
    dumpWindow(out, "ViewSales with Dept X1", grid && grid->isVisible() ? grid->widget() : nullptr);
    answered.flush(out);
    ui::FormHost* charts = host("ViewGraph");
    if (grid && grid->widget())
        if (auto* b = grid->widget()->findChild<QPushButton*>(QStringLiteral("cmdShowGraph1")))
            b->click();
    waitFor(out, [&] { return charts && charts->isVisible() && charts->widget()->isEnabled(); });
    dumpWindow(out, "ViewGraph with Dept X1", charts && charts->isVisible() ? charts->widget() : nullptr);
    answered.flush(out);
    ::unsetenv("FAKE_COMM_SCRIPT");
    answered.boxes = nullptr;
}

// ------------------------------------------------------------- communicator

void dumpCommunicator(std::ostream& out)
{
    namespace fs = std::filesystem;
    plat::testing::ScopedEnv env;
    const std::string staged = std::string(std::getenv("KV_INSTALL_DIR")) + "/Communicator";
    const std::string p = env.path() + "/Comm";
    for (const char* d : {"msgdat", "imagedat"})
        fs::create_directories(p + "/" + d);
    for (const char* file : {"MELTRIN.INI", "msgdat/message.dat", "imagedat/wizard.bmp"})
        fs::copy_file(staged + "/" + file, p + "/" + file);
    plat::ini::clearCache();

    ui::ScriptedMessageBoxes boxes(ui::ScriptedMessageBoxes::Unscripted::Record);
    boxes.answerRestWith(1);
    answered.boxes = &boxes;
    ui::ScriptedFileDialogs dialogs;
    comm::CommState st;
    st.setProgramFolder(plat::toWindows(p));
    comm::MeltrinProfile profile(st.g_IniPath);
    commtest::FakeLink link;
    comm::QtSleeper sleeper;
    comm::Program prog(st, profile, link, sleeper, dialogs);
    comm::MeltrinForm form(prog);
    out << "# communicator\n";
    if (prog.load(form, false) != comm::Program::LoadResult::Loaded)
        out << "load did not end on the editor\n";
    settle();
    answered.flush(out);
    comm::CommStsView status(st, prog.ini, link, sleeper);
    // Shown, so that their layouts have placed the controls.
    form.show();
    form.firstActivation(" ");
    settle();
    answered.flush(out);
    for (const CommWindow& w : communicatorWindows(form, status)) {
        w.load();
        w.widget->show();
        settle();
        dumpWindow(out, w.label, w.widget);
        answered.flush(out);
    }
    for (const CommWindow& w : communicatorWindows(form, status))
        w.widget->hide();
    settle();
    answered.boxes = nullptr;
}

// ------------------------------------------------------------------ glyphex

// glyphex's windows but the main window (dumped as the start leaves it): each
// is opened as the program opens it, the modal ones answered by a click.
struct GlyphexWindow {
    std::string label;
    std::function<void()> open;
    const char* answer;  // the button that closes it
};
std::vector<GlyphexWindow> glyphexWindows(const std::string& programDir)
{
    auto& f = logo::forms();
    auto& g = logo::glyphex();
    auto box = [&g](int type) {
        return [&g, type] {
            g.LogoSlot = 1;
            logo::QtJobViews().showImageMsgBox(type);
        };
    };
    auto conversion = [&g, programDir](int type, int job) {
        return [&g, programDir, type, job] {
            g.LogoJob = job;
            g.LogoSlot = 1;
            g.PicturePath = programDir + "logo\\shoplogo.bmp";
            logo::QtJobViews().showImageWindow(type);
        };
    };
    return {{"DilgForm",
             [&f] {
                 f.DilgForm = std::make_unique<logo::DilgFormWindow>();
                 f.DilgForm->ensureLoaded();
                 logo::SetDialogMessage(logo::GetMessageText(30, 4));
             },
             nullptr},
            {"AboutForm", [&f] { f.OpenForm->menuHelpAbout->trigger(); }, "Command1"},
            {"ImageMsgBox 10", box(10), "Command1_1"},
            {"ImageMsgBox 20", box(20), "Command1_1"},
            {"ImageMsgBox 1", box(1), "Command1_0"},
            {"ImageMsgBox 2", box(2), "Command1_0"},
            {"ImageWindow 4 with shoplogo.bmp", conversion(4, logo::kJobSend), "Command1_1"},
            {"ImageWindow 5 with shoplogo.bmp", conversion(5, logo::kJobConvert), "Command1_1"}};
}

// glyphex started on its own in a fresh installation C:\KAV (the shipped
// files and the built picture library): the main window for each machine of
// the list, then the other windows.
void dumpGlyphex(std::ostream& out)
{
    namespace fs = std::filesystem;
    plat::testing::ScopedEnv env;
    env.setSetting("Drives", "C", env.path());
    const std::string install = std::getenv("KV_INSTALL_DIR");
    const std::string dir = env.path() + "/KAV";
    fs::create_directories(dir + "/logo");
    for (const char* file :
         {"glyphex.ini", "LogoK517V.ini", "LogoM880V.ini", "Mes_Text.ini", "logo/shoplogo.bmp", "libimgorax.so"})
        fs::copy_file(install + "/" + file, dir + "/" + file);
    plat::ini::clearCache();
    fixedMetrics();
    logo::clearForms();
    logo::unloadPictureLibrary();
    ui::ScriptedMessageBoxes boxes(ui::ScriptedMessageBoxes::Unscripted::Record);
    boxes.answerRestWith(1);
    answered.boxes = &boxes;
    ui::ScriptedFileDialogs dialogs;
    ui::ScopedFileDialogService dialogScope(&dialogs);

    out << "# glyphex\n";
    logo::StartOptions options;
    options.programFolder = "C:\\KAV";
    options.anotherCopyRunning = [] { return false; };
    if (auto code = logo::Main(options))
        out << "start ended " << *code << '\n';
    settle();
    answered.flush(out);
    auto& f = logo::forms();
    if (!f.OpenForm || !f.OpenForm->isLoaded()) {
        out << "(no main window)\n";
        answered.boxes = nullptr;
        return;
    }
    ui::VbCombo* machines = f.OpenForm->MachineNameCombo;
    const int shownMachine = machines->listIndex();
    for (int i = 0; i < machines->listCount(); ++i) {
        machines->setListIndex(i);
        settle();
        dumpWindow(out, "OpenForm with " + text(machines->list(i)), f.OpenForm->widget());
        answered.flush(out);
    }
    machines->setListIndex(shownMachine);
    settle();

    const char* answer = nullptr;
    std::string label;
    bool dumped = false;
    modalHandler = [&](ui::FormHost& form) {
        dumped = true;
        dumpWindow(out, label, form.widget());
        if (auto* b = answer ? form.widget()->findChild<QPushButton*>(QString::fromLatin1(answer)) : nullptr)
            QTimer::singleShot(0, b, [b] { QTest::mouseClick(b, Qt::LeftButton); });
        else
            out << "(no button to close it)\n";
    };
    const std::string programDir = logo::glyphex().ProgramDir;
    for (const GlyphexWindow& w : glyphexWindows(programDir)) {
        label = w.label;
        answer = w.answer;
        dumped = false;
        w.open();
        settle();
        if (answer && !dumped)
            dumpWindow(out, w.label, nullptr);
        if (!answer) {
            // Not modal: dumped as it stands, then closed as the program does.
            dumpWindow(out, w.label, f.DilgForm && f.DilgForm->isLoaded() ? f.DilgForm->widget() : nullptr);
            if (f.DilgForm)
                f.DilgForm->unload();
            settle();
        }
        answered.flush(out);
    }
    modalHandler = nullptr;
    logo::clearForms();
    logo::unloadPictureLibrary();
    settle();
    answered.boxes = nullptr;
}

void setDefault(const char* name, const char* value)
{
    if (!std::getenv(name))
        ::setenv(name, value, 1);
}

}  // namespace

int main(int argc, char** argv)
{
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("KV_SOURCE_DIR", KV_DEFAULT_SOURCE_DIR);
    setDefault("KV_INSTALL_DIR", KV_DEFAULT_INSTALL_DIR);
    ::setenv("QT_FONT_DPI", "96", 1);
    ::setenv("QT_SCALE_FACTOR", "1", 1);
    ::unsetenv("QT_SCREEN_SCALE_FACTORS");
    ::unsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    // A modal window met on the way is noted and closed at once, but for the
    // wait window, which closes itself when the communication program ends.
    ui::setModalActivationHook([](ui::FormHost& f) {
        answered.modals.push_back(text(f.name()));
        if (modalHandler)
            modalHandler(f);
        else if (f.name() != QLatin1String("MeltrinWaitForm"))
            f.hide();
    });
    const std::vector<std::pair<std::string, void (*)(std::ostream&)>> parts = {{"kavora", dumpKavoraWindows},
                                                                                {"cards", dumpKavoraCards},
                                                                                {"sales", dumpSalesSet},
                                                                                {"communicator", dumpCommunicator},
                                                                                {"glyphex", dumpGlyphex}};
    std::vector<std::string> wanted(argv + 1, argv + argc);
    for (const std::string& w : wanted)
        if (std::none_of(parts.begin(), parts.end(), [&](const auto& p) { return p.first == w; })) {
            std::cerr << "windowdump: no part " << w << " (kavora, cards, sales, communicator, glyphex)\n";
            return 2;
        }
    for (const auto& [name, dump] : parts)
        if (wanted.empty() || std::find(wanted.begin(), wanted.end(), name) != wanted.end())
            dump(std::cout);
    ui::setModalActivationHook(nullptr);
    std::cout.flush();
    return 0;
}
