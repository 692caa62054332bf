#include "transfer/commwait.h"

#include <cstdint>

#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "link/cmdfile.h"
#include "plat/ansi.h"
#include "plat/fs.h"
#include "plat/serial.h"
#include "transfer/convert.h"
#include "msgbox/msgbox.h"
#include "kv/text.h"
#include "kv/vb.h"

namespace transfer {

using namespace kavora;

CommProgram LoadCommProgramSettings()
{
    CommProgram p = ReadCommProgramSettings();
    PrepareCommFolder(p);
    return p;
}

CommProgram ReadCommProgramSettings()
{
    CommProgram p;
    const std::string dir = readIni(meltsysPath(), "MELTRIN", "dirname", kIniBufLong);
    if (!isMissing(dir)) {
        p.folder = dir;
        if (p.folder.back() != '\\')
            p.folder += '\\';
    } else {
        p.folder = globals().ProgramDir;
    }
    const std::string exe = readIni(meltsysPath(), "MELTRIN", "exename", kIniBufLong);
    if (!isMissing(exe))
        p.name = exe;
    return p;
}

void PrepareCommFolder(const CommProgram& p)
{
    // A result left by an earlier run must never be read as this one's.
    if (plat::exists(p.folder + "error.txt"))
        (void)plat::deleteFile(p.folder + "error.txt");
    const std::string meltrinIni = p.folder + "Meltrin.ini";
    if (plat::exists(meltrinIni)) {
        const std::string select = readIni(globals().FileInfoIniPath, "FILE3 INFO", "SELECT");
        SwapIniValue(meltrinIni, "Serial Port Information", "PLUTextIdx", isMissing(select) ? "0" : select);
    }
}

std::string CommCommandLine(const CommProgram& program, int n)
{
    return program.folder + program.name + " /p " + globals().CommWorkDir + "COMMAND" + std::to_string(n) + ".CMD";
}

std::string CommCatalogueText(const std::string& folder, int number)
{
    // msgdat\message.dat: records of 128 bytes, the text blank-padded to 120.
    constexpr std::size_t kRecord = 128, kText = 120;
    if (number < 1)
        return {};
    auto bytes = plat::readFile(folder + "msgdat\\message.dat");
    const std::size_t at = std::size_t(number - 1) * kRecord;
    if (!bytes || bytes->size() < at + kText)
        return {};
    std::string text = bytes->substr(at, kText);
    if (const auto nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    return kv::trimBlanks(text);
}

int CommandFilePort(const std::string& path)
{
    auto bytes = plat::readFile(path);
    if (!bytes)
        return 0;
    cmdfile::CommandHeader header;
    const std::string_view text = *bytes;
    if (cmdfile::ParseCommandHeader(text.substr(0, text.find_first_of("\r\n")), header) != cmdfile::kHeaderOk)
        return 0;
    return header.port;
}

CommResult ReadCommResult(const std::string& folder, int port)
{
    CommResult r;
    auto bytes = plat::readFile(folder + "error.txt");
    if (!bytes) {
        // The program ended without a result: nothing says which register is on the line.
        r.message = 9;
        return r;
    }
    std::string_view text = *bytes;
    std::string_view first = text.substr(0, text.find_first_of(",\r\n"));
    int value = -1;  // "any other value"
    if (auto v = vb::cint(vb::val(first)))
        value = *v;
    switch (value) {
    case 151:
        r.ok = true;
        r.failed = false;
        break;
    case 113: break;
    case 23: r.message = 8; break;
    case 35: r.message = 3; break;
    case 37: r.message = 4; break;
    case 38:
        r.message = 5;
        r.withSub = true;
        break;
    case 39: r.message = 6; break;
    case 40: r.message = 7; break;
    default:
        r.message = 2;
        // The communication program's own words for the number say why.
        r.detail = CommCatalogueText(folder, value);
        if (value == cmdfile::kPortOpen && port > 0) {
            // Which device the port stands for, why it does not open and where it is set.
            const std::string why = plat::ansi::fromUtf8(plat::portCheckText(plat::checkSerialPort(port)));
            r.detail = r.detail.empty() ? why : r.detail + "\r\n" + why;
        }
        break;
    }
    return r;
}

void ShowCommResult(const CommResult& result)
{
    if (result.message == 0)
        return;
    std::string text = GetMessageText(90, result.message);
    if (result.withSub)
        text += "\r\n" + GetSubMessageText(90, result.message);
    if (!result.detail.empty())
        text += "\r\n" + result.detail;
    ui::msgBox(text, ui::vbCritical, GetMesText("Window Title", "Title"));
}

void ShowCommStartFailure(const CommProgram& program)
{
    ui::msgBox(GetMessageText(90, 1) + program.folder + program.name, ui::vbCritical,
               GetMesText("Window Title", "Title"));
}

}  // namespace transfer

namespace transfer {

CommWaitLogic::Process::~Process() = default;

void CommWaitLogic::load()
{
    program_ = ReadCommProgramSettings();
    // Without a lock file (a folder we may not write) the run goes on as
    // before locks: nothing is taken from the other starters.
    resultLock_ = plat::SideLock::tryExclusive(program_.folder + "error.txt");
    if (resultLock_.status() != plat::SideLock::Status::Busy)
        PrepareCommFolder(program_);
    started_ = 0;
}

bool CommWaitLogic::tick()
{
    if (started_ > 0 && process_.running())
        return true;
    if (started_ == 0 && resultLock_.status() == plat::SideLock::Status::Busy) {
        // Another starter's run is under way: what the second copy would
        // have written (115, the program already running), and nothing of
        // that run's files touched.
        CommResult r;
        r.message = 2;
        r.detail = CommCatalogueText(program_.folder, 115);
        commOK_ = false;
        commFailed_ = true;
        ShowCommResult(r);
        return false;
    }
    if (started_ > 0) {
        const CommResult r = ReadCommResult(
            program_.folder, CommandFilePort(globals().CommWorkDir + "COMMAND" + std::to_string(started_) + ".CMD"));
        commOK_ = r.ok;
        commFailed_ = r.failed;
        // Read: the other starters need not wait for our box.
        if (!(commOK_ && started_ < count_))
            resultLock_.release();
        ShowCommResult(r);
    }
    if ((commOK_ || started_ == 0) && started_ < count_) {
        ++started_;
        // Each run must write its own result: the last run's 151 would pass
        // a run that wrote none.
        if (plat::exists(program_.folder + "error.txt"))
            (void)plat::deleteFile(program_.folder + "error.txt");
        if (!program_.name.empty() && process_.start(CommCommandLine(program_, started_)))
            return true;
        ShowCommStartFailure(program_);
        commFailed_ = true;
    }
    resultLock_.release();
    return false;
}

}  // namespace transfer
