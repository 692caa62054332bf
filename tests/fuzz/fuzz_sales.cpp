// Fuzzing a sales upload through the sales conversion of each model. The
// input is "<model digit><choice letters>", then sections "Name=bytes", each
// ended by a NUL: the named register file replaces the fixture's (an unnamed
// one is the fixture's own; "-Name" removes it). The set is saved as the
// upload's save does. Oracles: the save leaves no staged or moved-aside set
// and no temporary beside the report set.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "kavora/codetable.h"
#include "kavora/filelist.h"
#include "kavora/kavoraini.h"
#include "kavora/reset.h"
#include "kavora/runtime.h"
#include "msgbox/msgbox.h"
#include "plat/fs.h"
#include "plat/ini.h"
#include "plat/path.h"
#include "fuzz_scratch.h"
#include "plat/testing.h"
#include "sales/convert.h"

using namespace sales;

namespace {

plat::testing::ScopedEnv* g_env = nullptr;
ui::ScriptedMessageBoxes* g_boxes = nullptr;
// kModels, kFolders and g_fixture share one index, the model number; an entry added to one needs
// its partner in the others.
const char* const kModels[] = {"RQ-K716U", "TW-M880V", "RQ-K516U"};
const char* const kFolders[] = {"rq-k716u", "tw-m880v", "rq-k516u"};
// File name to bytes for each model, read once at start-up. Each input edits a copy, so its
// changes cannot reach the next one.
std::map<std::string, std::string> g_fixture[3];

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "oracle failed: %s\n", what);
        std::abort();
    }
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readNative(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Rebuilds the process-wide state for one model, so nothing of the previous input's settings
// remains. WorkDir and CommWorkDir are set before deriveFolderPaths is called, and the transfer
// list is built last.
void useModel(int m)
{
    kavora::resetProcessState();
    std::string root = g_env->winPath() + "\\";
    kavora::setAllFolders(root);
    auto& g = kavora::globals();
    g.WorkDir = root + "DATA\\";
    g.CommWorkDir = root + "TEMP\\";
    kavora::deriveFolderPaths();
    g.MachineName = kModels[m];
    plat::ini::clearCache();
    plat::clearPathCache();
    kavora::LoadXchgCodeTable();
    auto& list = kavora::transferLists().SalesFileList;
    list.clear();
    // The third model has five sales files, the other two have six.
    int n = m == 2 ? 5 : 6;
    for (int i = 0; i < n; ++i) {
        kavora::TransferFileItem item;
        item.Name = kavora::GetSalesFileName(i);
        item.FileCount = kavora::GetFileKind(item.Name);
        list.push_back(item);
    }
    // A blank item closes the list; the selection loop passes over it because it has no name.
    list.emplace_back();
}

RangeGroup range(const char* from, const char* to)
{
    RangeGroup g;
    g.selectRange();
    g.from = from;
    g.to = to;
    return g;
}

// Walks the folder with all its subfolders. A missing folder or an error on the way ends the walk
// quietly instead of throwing. The ".~new" and ".~old" marks count anywhere in a name, so staged
// folders are caught as well as files.
void noLeftovers(const std::filesystem::path& dir)
{
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        check(name.find(".~new") == std::string::npos && name.find(".~old") == std::string::npos,
              "no staged or moved-aside set");
        check(!(name.size() > 4 && name[0] == '.' && name.substr(name.size() - 4) == ".tmp"), "no temporary");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_env = makeFuzzScratch();
    const char* src = std::getenv("KV_SOURCE_DIR");
    if (!src) {
        std::fprintf(stderr, "fuzz_sales: KV_SOURCE_DIR is needed\n");
        std::abort();
    }
    for (int m = 0; m < 3; ++m)
        for (auto& e :
             std::filesystem::directory_iterator(std::string(src) + "/tests/fixtures/sales/" + kFolders[m] + "/dat")) {
            std::string name = e.path().filename().string();
            // Only the extension changes: "A.DAT" becomes "A.dat". The map compares names exactly,
            // so a section must spell a name in this form to replace or remove a fixture file.
            if (name.size() > 4 && name.substr(name.size() - 4) == ".DAT")
                name = name.substr(0, name.size() - 4) + ".dat";
            g_fixture[m][name] = readNative(e.path());
        }
    g_env->write("TEMP/.keep", "");
    g_env->write("DATA/.keep", "");
    // Lies beside TEMP and DATA, not in them, so it survives the emptying of those two folders
    // before each run.
    g_env->write("Mes_Text.ini",
                 "[SaveSales]\r\nOWmsg=Overwrite?\r\nOWtitle=Overwrite\r\n"
                 "[ResultULSales]\r\nTrans=Transaction\r\nClerk=Clerk\r\nHourly=Hourly\r\nDept=Department\r\n"
                 "Plu=PLU\r\nDailyN=Daily Net\r\n[Warning Message]\r\nmes4=(no data)\r\n[Warning Title]\r\n"
                 "mes11=Warning\r\n[Sales]\r\nViewExistFile=The report is switched off.\r\n");
    g_boxes = new ui::ScriptedMessageBoxes(ui::ScriptedMessageBoxes::Unscripted::Record);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Input beyond 65536 bytes is ignored, which bounds the cost of one run.
    std::string_view in(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 65536));
    std::size_t nul = in.find('\0');
    // Without a NUL the whole input is the head, no section follows and the fixture is used as it
    // is.
    std::string_view head = in.substr(0, nul);
    // '0', '1' and '2' are 48, 49 and 50, which give models 0, 1 and 2. Other bytes also land on a
    // model, and an empty head means model 0.
    int m = head.empty() ? 0 : (static_cast<unsigned char>(head[0]) % 3);
    std::map<std::string, std::string> files = g_fixture[m];
    while (nul != std::string_view::npos) {
        std::size_t start = nul + 1;
        // Moves on before the section is looked at, so the continue below cannot loop on the same
        // section.
        nul = in.find('\0', start);
        // The last section may lack its NUL and then runs to the end of the input. A NUL at the
        // very end yields an empty section, which the name check drops.
        std::string_view section = in.substr(start, nul == std::string_view::npos ? nul : nul - start);
        std::size_t eq = section.find('=');
        std::string name(section.substr(0, eq));
        // Only names of the register's files, in the upload folder.
        if (name.empty() || name.size() > 16 || name.find_first_of("\\/:.*?") != name.find('.') ||
            name.find("..") != std::string::npos)
            continue;
        // A section with neither a leading '-' nor a '=' changes nothing.
        if (name[0] == '-')
            files.erase(name.substr(1));
        else if (eq != std::string_view::npos)
            files[name] = std::string(section.substr(eq + 1));
    }
    // The state is reset first; then both folders are emptied and filled from the edited set. The
    // path cache is cleared once more afterwards, since the files on disk have changed since
    // useModel cleared it.
    useModel(m);
    const std::string native = g_env->path();
    std::error_code ec;
    std::filesystem::remove_all(native + "/TEMP", ec);
    std::filesystem::remove_all(native + "/DATA", ec);
    std::filesystem::create_directories(native + "/TEMP", ec);
    std::filesystem::create_directories(native + "/DATA", ec);
    for (const auto& [name, bytes] : files)
        g_env->write("TEMP/" + name, bytes);
    plat::clearPathCache();
    // The choice: every kind and report, or those the letters name.
    auto& list = kavora::transferLists().SalesFileList;
    // With one head character all named items are selected. Otherwise bit i of the second
    // character decides for item i: 'C' is 67, binary 1000011, and selects items 0 and 1 of a list
    // of six.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!list[i].Name.empty())
            list[i].Selected = head.size() < 2 || (static_cast<unsigned char>(head[1]) >> (i % 8)) & 1;
    SalesChoice choice;
    // The same reports are asked for with each input. Departments and PLUs each get a range on one
    // side and all on the other, so both ways of choosing are run.
    choice.x1Trans = choice.x1Clerk = choice.x1Hourly = choice.x2Trans = choice.x2Clerk = choice.x2DailyN = 1;
    choice.x1Dept = range("10", "20");
    choice.x2Dept.selectAll();
    choice.x1Plu.selectAll();
    choice.x2Plu = range("100", "200");
    g_boxes->clear();
    g_boxes->answerRestWith(ui::vbOK);
    SalesConversion conv(choice);
    (void)conv.SaveUploadedSales();
    (void)plat::setCurrentDirectory(g_env->winPath());
    // Checked whatever the save returned: a save that gave up must clean up too.
    noLeftovers(native + "/DATA");
    return 0;
}
