// An installation C:\KAVTEST\ (drive C: mapped to a scratch folder) holding
// the whole shipped INI set and the stub cipher library, scripted message
// boxes, kavora's windows as installWindows() fills them, and a recorded end
// of the process. Every process-wide object starts and ends at its start
// state (resetProcessState).
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kavora/app.h"
#include "kavora/carddata.h"
#include "kavora/cardlist.h"
#include "kavora/codetable.h"
#include "kavora/filelist.h"
#include "kavora/print.h"
#include "kavora/reset.h"
#include "kavora/runtime.h"
#include "kavora/windows.h"
#include "docopen/docopen.h"
#include "filedlg/filedlg.h"
#include "msgbox/msgbox.h"
#include "print/qtprinter.h"
#include "twips/twips.h"
#include "plat/ini.h"
#include "plat/testing.h"

namespace fs = std::filesystem;

class AppFixture {
public:
    // Every INI file the programs read from the installation folder.
    static constexpr const char* kIniFiles[] = {
        "kavora.ini",   "Kavrsys.ini",   "Meltsys.ini", "Mes_Text.ini",  "Code.ini",     "DispPgm1.ini", "DispSrv1.ini",
        "scramble.ini", "Ctrldata1.ini", "BitTbl.ini",  "PGM_Text1.ini", "SRV_Text.ini", "LINKING.INI"};

    AppFixture()
    {
        env = std::make_unique<plat::testing::ScopedEnv>();
        env->setSetting("Drives", "C", env->path());
        dir = env->path() + "/KAVTEST";
        const std::string data = std::string(std::getenv("KV_SOURCE_DIR")) + "/data/";
        fs::create_directories(dir);
        for (const char* f : kIniFiles)
            fs::copy_file(data + f, dir + "/" + f);
        for (const char* d : {"DATA", "TEMP", "KAVORA01", "Communicator"})
            fs::create_directories(dir + "/" + d);
        fs::copy_file(KV_STUB_SCRAMBLE, dir + "/libscramble.so");
        // The communication program: kavora's first window talks to the
        // register at once. The double answers 151 unless a test scripts it.
        fs::copy_file(KV_FAKE_COMMUNICATOR, dir + "/Communicator/communicator");
        commLog = env->path() + "/communicator.log";
        setenv("FAKE_COMM_LOG", commLog.c_str(), 1);
        unsetenv("FAKE_COMM_SCRIPT");
        stubLog = env->path() + "/stub.log";
        setenv("KV_STUB_SCRAMBLE_LOG", stubLog.c_str(), 1);
        unsetenv("KV_STUB_SCRAMBLE_RETURN");
        unsetenv("KV_STUB_SCRAMBLE_WRITE_RESULT");
        unsetenv("KV_STUB_SCRAMBLE_WATCH");

        kavora::resetProcessState();
        kavora::installWindows();
        // The printers as the program installs them at start.
        ui::print::installQtPrinters();
        kavora::services().endProcess = [this](int code) { endCode = code; };
        boxes = std::make_unique<ui::ScriptedMessageBoxes>(ui::ScriptedMessageBoxes::Unscripted::Record);
        docs = std::make_unique<ui::RecordingDocumentOpener>();
        dialogs = std::make_unique<ui::ScriptedFileDialogs>();
        dialogsScope = std::make_unique<ui::ScopedFileDialogService>(dialogs.get());
    }

    ~AppFixture()
    {
        kavora::resetProcessState();
        dialogsScope.reset();
        dialogs.reset();
        docs.reset();
        boxes.reset();
        unsetenv("KV_STUB_SCRAMBLE_LOG");
        unsetenv("KV_STUB_SCRAMBLE_RETURN");
        unsetenv("KV_STUB_SCRAMBLE_WRITE_RESULT");
        unsetenv("KV_STUB_SCRAMBLE_WATCH");
        unsetenv("FAKE_COMM_LOG");
        unsetenv("FAKE_COMM_SCRIPT");
        env.reset();
    }

    std::optional<int> start(const std::string& tail = {})
    {
        kavora::StartOptions o;
        o.programFolder = "C:\\KAVTEST";
        o.commandTail = tail;
        o.anotherCopyRunning = [] { return false; };
        return kavora::Main(o);
    }

    std::string path(const std::string& rel) const { return dir + "/" + rel; }
    std::string read(const std::string& rel) const
    {
        std::ifstream f(path(rel), std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // A record file of tests/fixtures/records copied into the installation.
    void copyRecords(const std::string& fixture, const std::string& rel)
    {
        write(rel, readSource("tests/fixtures/records/" + fixture));
    }
    static std::string readSource(const std::string& rel)
    {
        std::ifstream f(std::string(std::getenv("KV_SOURCE_DIR")) + "/" + rel, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    void write(const std::string& rel, const std::string& bytes)
    {
        fs::create_directories(fs::path(path(rel)).parent_path());
        std::ofstream(path(rel), std::ios::binary) << bytes;
        plat::ini::clearCache();
    }
    bool exists(const std::string& rel) const { return fs::exists(path(rel)); }
    std::vector<std::string> stubCalls() const
    {
        std::vector<std::string> lines;
        std::ifstream f(stubLog);
        for (std::string l; std::getline(f, l);)
            lines.push_back(l);
        return lines;
    }
    // The close box of a window: its unload query, mode 0.
    static void closeBox(ui::FormHost* f)
    {
        QVERIFY(f && f->widget());
        f->widget()->close();
    }
    static bool shown(ui::FormHost* f) { return f && f->isLoaded() && f->isVisible(); }
    const ui::ScriptedMessageBoxes::Box& box(std::size_t i) const { return boxes->boxes().at(i); }

    std::unique_ptr<plat::testing::ScopedEnv> env;
    std::string dir;  // native folder of C:\KAVTEST
    std::string stubLog;
    std::string commLog;  // one line per run of the communication program
    std::optional<int> endCode;
    std::unique_ptr<ui::ScriptedMessageBoxes> boxes;
    // Documents the windows open are recorded, never shown; file dialogs
    // answer from a script (none scripted: cancelled).
    std::unique_ptr<ui::RecordingDocumentOpener> docs;
    std::unique_ptr<ui::ScriptedFileDialogs> dialogs;
    std::unique_ptr<ui::ScopedFileDialogService> dialogsScope;
};
