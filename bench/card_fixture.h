// What the card window benchmarks share beside the PLU fixture: the
// start-up's folders and tables as the card editor finds them, the card
// window on show, and the time since a start.
#pragma once

#include <QComboBox>
#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "kavora/app.h"
#include "cards/card_window.h"
#include "kavora/cardlist.h"
#include "kavora/carddata.h"
#include "kavora/codetable.h"
#include "kavora/filelist.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"
#include "kavora/windows.h"
#include "form/form.h"
#include "plat/ini.h"
#include "plat/path.h"
#include "plat/posfile.h"
#include "plat/testing.h"
#include "plu_fixture.h"

namespace kvbench {

// Writes the shipped INI set and the data folders into env, then sets the
// folders and loads the tables as kavora's start-up does. Record the boxes
// first: a table that does not load says so in one.
inline void startCardEditor(plat::testing::ScopedEnv& env)
{
    using namespace kavora;
    using namespace cards;
    copyShippedFiles(env, {"kavora.ini", "Kavrsys.ini", "Meltsys.ini", "Mes_Text.ini", "Code.ini", "DispPgm1.ini",
                           "DispSrv1.ini", "scramble.ini", "Ctrldata1.ini", "BitTbl.ini", "PGM_Text1.ini",
                           "SRV_Text.ini", "LINKING.INI"});
    for (const char* d : {"DATA", "TEMP", "KAVORA01"})
        std::filesystem::create_directories(env.path() + "/" + d);
    plat::ini::clearCache();

    Globals& g = globals();
    setAllFolders(env.winPath());
    g.FileInfoIniPath = g.IniDir + "KAVORA.INI";
    g.WorkDir = g.ProgramDir + "DATA\\";
    g.CommWorkDir = g.ProgramDir + "TEMP\\";
    g.VcDir = g.ProgramDir + "KAVORA01\\";
    g.PcDataExt = ".lnk";
    g.ItemSuffix = " Item";
    deriveFolderPaths();
    g.MachineName = iniValue(g.ProgramDir + "kavora.ini", "SYSTEM INFO", "MACHINE_ID", kIniBufLong).value_or("");
    g.CurrencyDigits = 2;
    g.CurrencyDivisor = 100;
    g.DecimalPoint = ".";
    SetDefaultCardFont();
    LoadXchgCodeTable();
    LoadCardList();
    LoadCardTitles();
    BuildSelectFileList();
    LoadFileInfo();
}

// The card window on show (Template1 or Template2), or nullptr.
inline cards::CardWindow* shownCard()
{
    auto& f = kavora::forms();
    for (kavora::TemplateWindow* t : {f.Template1.get(), f.Template2.get()})
        if (t && t->isLoaded() && t->isVisible())
            return static_cast<cards::CardWindow*>(t);
    return nullptr;
}

// True when the file's last change is old enough for a first load to keep
// its code list (see plat::identityIsSettled).
inline bool settled(const std::string& nativePath)
{
    auto f = plat::PosFile::openRead(plat::toWindows(nativePath));
    if (!f)
        return false;
    auto id = f->identity();
    return id && plat::identityIsSettled(*id);
}

inline double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Runs the events a switch leaves behind (show, layout, paint).
inline void settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Opens `card` as the home card's Go leaves it; the card window on show.
inline cards::CardWindow* openFromHome(const std::string& card, int record = 1)
{
    using namespace kavora;
    ClearCardHistory();
    PushCardHistory("StartForm");
    globals().CurrentCardName = "StartForm";
    SetCurrentCard(card);
    cardData().CurrentRecordIndex = record;
    ShowCard(globals().CurrentCardName);
    settle();
    return shownCard();
}

// How a data file stands when the user works on it.
enum class FileAge {
    Settled,     // has lain there a while: a load keeps its code list
    JustWritten  // changed a moment ago (right after a receive or an Apply): read again at each card build
};

// Writes the PLU data file and the register's descriptor of what it sent, as
// a receive leaves them; for FileAge::Settled waits until the data file has
// settled (a file changed a moment ago is read again each time, since its
// time stamp could hide a change). Returns the data file's path.
inline std::string writeReceivedPlus(plat::testing::ScopedEnv& env, const std::string& bytes,
                                     FileAge age = FileAge::Settled)
{
    const std::string data = env.write("DATA/pludata.lnk", bytes);
    env.write("TEMP/pludata.fds", "00,01,C350,0000\r\n");
    for (int i = 0; age == FileAge::Settled && i < 100 && !settled(data); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return data;
}

// The PLU card's code box (an editable drop-down list), or nullptr.
inline QComboBox* pluCodeBox(cards::CardWindow* w)
{
    for (int i = w->designedCount(); i < static_cast<int>(w->collection().size()); ++i)
        if (QWidget* c = w->widgetAt(i); c && ui::form::tagOf(c) == "PLU Code")
            return qobject_cast<QComboBox*>(c);
    return nullptr;
}

// The editor's state after "From Register" of the PLUs: data origin 3, the
// received cards offered, the descriptor's header read.
inline void asReceived()
{
    using namespace kavora;
    resetCardData();
    globals().DataOrigin = 3;
    for (auto& item : transferLists().ModelFileList)
        item.Selected = item.Name == "PLU" ? 1 : 0;
    MarkTransferCards();
    LoadPluFdsHeader();
}

}  // namespace kvbench
