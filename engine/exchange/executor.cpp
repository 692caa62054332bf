// RunCommandFile: header, work folder, the three passes and the clean-up.
#include <algorithm>
#include <cctype>

#include "conv/conversion.h"
#include "conv/convtables.h"
#include "conv/hexdigits.h"
#include "plat/filegroup.h"
#include "plat/fs.h"
#include "plat/handoff.h"
#include "plat/path.h"
#include "plat/wildcard.h"
#include "results/results.h"
#include "exchange/commandrun.h"
#include "exchange/translog.h"

namespace engine {

namespace {

// Compares without regard to case, as Windows does for file names. The casts matter: toupper is
// undefined for negative char values other than EOF.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string extensionOf(std::string_view file)
{
    auto dot = file.find('.');
    return dot == std::string_view::npos ? std::string() : std::string(file.substr(dot));
}

bool hasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

}  // namespace

// The base comes by value: callers pass n.base itself, which the first
// assignment would otherwise free under a long name.
void MakeWorkFileNames(Names& n, std::string base, int generation)
{
    n.TextFormFile = base;
    // Generations 0 and 1 share .DAT and 12 gives .012; the modulo keeps the number at three
    // digits, so it fits ext.
    if (generation <= 1) {
        n.TextFormFile += ".DAT";
    } else {
        char ext[8];
        std::snprintf(ext, sizeof ext, ".%03d", generation % 1000);
        n.TextFormFile += ext;
    }
    n.RegisterFormFile = "$" + n.TextFormFile;
    n.base = std::move(base);
}

void MakeLogoFileNames(Names& n, std::string base)
{
    n.TextFormFile = base + ".BMP";
    n.RegisterFormFile = "$" + n.TextFormFile;
    n.base = std::move(base);
}

std::string ReplaceExtension(std::string_view file, std::string_view ext)
{
    auto dot = file.find('.');
    return std::string(file.substr(0, dot)) + std::string(ext);
}

Transfer::Transfer(LinkCells& cells, ConversionEngine& conv, PortOpener opener, PortAdopter adopter)
    : cells_(cells), conv_(conv), line_(cells, std::move(opener), std::move(adopter)), link_(line_)
{
}

// Descriptor length in bytes: nine leading bytes, then one length byte for each field. FdsLength
// serves when the tables give no field maximum.
int Transfer::fdsLength() const
{
    int fm = Tables().Field.FieldMax;
    return fm > 0 ? fm + 9 : Tables().FdsLength;
}

int Transfer::dataIdOf() const { return FdsRecord[0] != 0 ? FdsRecord[0] : FdsRecord[1]; }

int Transfer::lastGeneration() const { return FdsRecord[7] >= 2 ? FdsRecord[7] : 1; }

// Starts a line's names afresh: D:\A\ABC stays whole in FileStem for the user's files and gives
// #ABC as work base. The base is remembered so that RemoveEngineWorkFiles can find its files after
// the passes.
void Transfer::useStem(std::string stem)
{
    std::string last = LastComponent(stem);
    FileStem = std::move(stem);
    names = {};
    names.base = "#" + last;
    bases_.insert(names.base);
}

// The passes run in a fixed order, and r lets each one start only if the one before gave 0. A
// failed transfer therefore leaves even files already received unconverted, and the clean-up
// removes their work copies.
int Transfer::RunCommandFile(std::string_view path)
{
    // A port handed over for this run is closed with it, used or not (the
    // port in use goes with the end of the pass): no copy outlives the run.
    struct HandOverSweep {
        ~HandOverSweep() { plat::closeHandedOver(); }
    } sweep;
    // A cancel is only wiped here: one asked for later stays until it is seen.
    cells_.SetManageFlag(0, 0);
    // Received files a killed run left half placed are finished first.
    intentPath_ = plat::currentDirectory();
    // Fixed to the start folder before EnterWorkDir moves away, so that the next run started there
    // finds the same intent. A root folder already ends in a backslash.
    if (!intentPath_.empty() && intentPath_.back() != '\\')
        intentPath_ += '\\';
    intentPath_ += cmdfile::kReceivedGroupIntent;
    (void)plat::rollFileGroup(intentPath_);
    bases_.clear();
    enteredWorkDir_ = false;
    link_.SendSequence = 0;
    std::string p(path);
    if (!p.empty() && p[0] == '/')
        p = plat::toWindows(p);
    std::string resolved = ResolveCommandPath(p, plat::currentDirectory());
    auto text = plat::readFile(resolved);
    if (!text || text->empty())
        return kCommandFileOpen;
    std::vector<std::string> lines = ReadCommandLines(*text);
    if (lines.empty())
        return kCommandFileOpen;
    header = {};
    int r = ParseCommandHeader(lines[0], header);
    if (r == 0)
        r = EnterWorkDir();
    lines.erase(lines.begin());
    if (r == 0)
        r = ConvertForSend(lines);
    if (r == 0)
        r = TransferCommands(lines);
    if (r == 0)
        r = ConvertReceived(lines);
    // Work names are relative, so the files must go before LeaveWorkDir changes the folder back.
    // If the work folder was never reached, bases_ is still empty and nothing is deleted.
    RemoveEngineWorkFiles();
    // Whatever failed, the next file finds the line down and the port closed.
    if (line_.portOpen())
        line_.EndOfPass();
    LeaveWorkDir();
    return r;
}

int Transfer::EnterWorkDir()
{
    const std::string& w = header.EngineWorkDir;
    if (w.empty())
        return 0;
    // Saved and marked before the first change, so that LeaveWorkDir also undoes a drive change
    // whose folder then fails.
    savedDir_ = plat::currentDirectory();
    enteredWorkDir_ = true;
    if (w.size() >= 2 && w[1] == ':' && !plat::changeDrive(w[0]))
        return kCommandFileFormat;
    if (!plat::setCurrentDirectory(w))
        return kCommandFileFormat;
    return 0;
}

void Transfer::LeaveWorkDir()
{
    if (enteredWorkDir_)
        (void)plat::setCurrentDirectory(savedDir_);
    enteredWorkDir_ = false;
}

bool Transfer::CopyFdsIn()
{
    std::string src = FileStem + ".FDS";
    std::string dst = names.base + ".FDS";
    if (sameName(src, dst))
        return true;
    return bool(plat::copyFile(src, dst, true));
}

// The work name's extension picks the generation: for stem ABC, #ABC.002 is filled from ABC.002.
// Where both names are equal there is nothing to copy.
bool Transfer::CopyDataIn()
{
    std::string src = FileStem + extensionOf(names.TextFormFile);
    if (sameName(src, names.TextFormFile))
        return true;
    return bool(plat::copyFile(src, names.TextFormFile, true));
}

bool Transfer::CopyResultOut()
{
    std::string dst = FileStem + extensionOf(names.TextFormFile);
    if (sameName(dst, names.TextFormFile))
        return true;
    return bool(plat::copyFile(names.TextFormFile, dst, true));
}

// Same naming as CopyResultOut, but the bytes only join the group; the target is placed with the
// others at commit().
bool Transfer::StageResultOut(plat::FileGroupWriter& group)
{
    std::string dst = FileStem + extensionOf(names.TextFormFile);
    if (sameName(dst, names.TextFormFile))
        return true;
    auto bytes = plat::readFile(names.TextFormFile);
    return bytes && group.stage(dst, *bytes);
}

// Turns the text descriptor into hex and fills FdsRecord from it. The text form must be in place:
// CopyFdsIn brings it when sending, ReceiveDataFiles makes it when receiving.
int Transfer::LoadFdsRecord()
{
    conv_.TextFormFile = names.base + ".FDS";
    conv_.RegisterFormFile = "$" + names.base + ".FDS";
    conv_.DataId = 256;
    if (int r = conv_.ConvertToRegisterForm())
        return r;
    auto text = plat::readFile(conv_.RegisterFormFile);
    int len = fdsLength();
    if (!text || static_cast<int>(text->size()) < 2 * len)
        return kDescriptorFile;
    FdsRecord.fill(0);
    HexToBytes(text->data(), FdsRecord.data(), len);
    return 0;
}

void Transfer::RemoveEngineWorkFiles()
{
    // Only this run's names: one listing per pattern, failures ignored.
    for (const std::string& base : bases_) {
        // A stem of * would make the pattern #*.*, which takes in the files of other bases.
        if (hasWildcard(base))
            continue;
        plat::deleteFiles("$" + base + ".*");
        plat::deleteFiles(base + ".*");
    }
}

// Makes the register forms before the line is opened, so a missing file or a failed conversion
// stops the run with nothing sent. Only codes 10 and 92 have something to convert.
int Transfer::ConvertForSend(const std::vector<std::string>& lines)
{
    for (const std::string& text : lines) {
        CommandLine c = ParseCommandLine(text);
        if (c.fields < 2)
            continue;
        if (c.FileStem.size() > kMaxFileStem || c.CommandField.size() > kMaxCommandField)
            return kCommandFileFormat;
        if (c.fields > 2)
            continue;
        if (c.code != 0x10 && c.code != 0x92)
            continue;
        useStem(c.FileStem);
        MakeWorkFileNames(names, names.base, 1);
        FdsRecord.fill(0);
        if (c.code == 0x10) {
            if (!CopyFdsIn())
                return kWorkFileCopy;
            if (int r = LoadFdsRecord())
                return r;
            // A count of 3 in byte 7 prepares .DAT, .002 and .003, and SendDataFile reads them
            // under the same names.
            int last = lastGeneration();
            // Every generation is made ready now; they all go out within the line.
            for (int g = 1; g <= last; ++g) {
                MakeWorkFileNames(names, names.base, g);
                if (!CopyDataIn())
                    return kWorkFileCopy;
                conv_.TextFormFile = names.TextFormFile;
                conv_.RegisterFormFile = names.RegisterFormFile;
                conv_.DataId = dataIdOf();
                conv_.FdsRecord = FdsRecord;
                if (int r = conv_.ConvertToRegisterForm())
                    return r;
            }
        } else {
            if (!CopyDataIn())
                return kWorkFileCopy;
            conv_.TextFormFile = names.TextFormFile;
            conv_.RegisterFormFile = names.RegisterFormFile;
            conv_.DataId = 512;
            if (int r = conv_.ConvertToRegisterForm())
                return r;
        }
    }
    return 0;
}

int Transfer::TransferCommands(const std::vector<std::string>& lines)
{
    int index = 0;
    bool otherCodeSeen = false;
    int r = 0;
    for (const std::string& text : lines) {
        CommandLine c = ParseCommandLine(text);
        // Leaves the loop rather than the method, so that an open line is still ended below.
        if (c.check) {
            r = c.check;
            break;
        }
        // Names belong to this line only; a line without a stem gets the bare "#".
        useStem(c.FileStem);
        // Codes 60 and 40 work from the stem itself, since ConvertForSend makes no "#" copy for
        // them.
        if (c.code == 0x60)
            MakeLogoFileNames(names, FileStem);
        else if (c.code == 0x40)
            MakeWorkFileNames(names, FileStem, 1);
        else
            MakeWorkFileNames(names, names.base, 1);
        // The command runs as an argument of the log call; what WriteLogEntry returns decides
        // whether the pass goes on.
        r = WriteLogEntry(header.logPath, ExecuteCommandLine(c, otherCodeSeen, index), header.TerminalId,
                          c.CommandField);
        if (r)
            break;
        ++index;
        // Set after the line has run, so CallResult hears only of the codes of earlier lines.
        if (c.code != 0x10 && c.code != 0x99)
            otherCodeSeen = true;
    }
    if (line_.portOpen())
        line_.EndOfPass();
    return r;
}

// FF only drops the line and F0 goes straight to the journal; other codes connect, call and send
// the command field before their data phase. A code with no case ends there with 0, its command
// already sent.
int Transfer::ExecuteCommandLine(const CommandLine& c, bool otherCodeSeen, int index)
{
    if (c.code == 0xFF) {
        line_.DisconnectLine();
        return 0;
    }
    if (c.code != 0xF0) {
        int r = ConnectResult(line_.ConnectLine(header.mode, header.speedIndex, header.port, index));
        if (r)
            return r;
        line_.PauseMilliseconds(1000);
        if ((r = link_.CallResult(otherCodeSeen, header.TerminalId)))
            return r;
        if ((r = link_.SendFrameResult(c.CommandField)))
            return r;
    }
    // Cleared after the command frame, so that the handler starts without a mark left by an
    // earlier line.
    link_.DataFrameSeen = false;
    switch (c.code) {
    case 0x10: return SendDataFile();
    case 0x20:
    case 0x21: return ReceiveDataFiles();
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x91: return link_.SendEotResult();
    case 0x40: return SendTextLines();
    case 0x50: return ReceiveTextLines();
    case 0x60: return SendLogoFile();
    case 0x90: return ReceiveBinaryFile();
    case 0x92: return SendFixedBlocks();
    case 0x99: return ReceiveStatus();
    case 0xF0: return ReceiveJournal();
    default: return 0;
    }
}

int Transfer::ConvertReceived(const std::vector<std::string>& lines)
{
    conv_.ResetGroupState();
    for (const std::string& text : lines) {
        CommandLine c = ParseCommandLine(text);
        if (c.fields < 2)
            continue;
        if (c.FileStem.size() > kMaxFileStem)
            return kCommandFileFormat;
        useStem(c.FileStem);
        MakeWorkFileNames(names, names.base, 1);
        FdsRecord.fill(0);
        switch (c.code) {
        case 0x20:
        case 0x21: {
            if (int r = LoadFdsRecord())
                return r;
            std::string prefix = "$" + names.base + ".";
            auto found = plat::findFiles(prefix + "*");
            if (!found)
                break;
            // The files of one register file are placed together or not at all.
            plat::FileGroupWriter group(intentPath_);
            for (const std::string& name : *found) {
                // Keeps only names that begin with the prefix; the length test also makes sure
                // there is a character to read as kind.
                if (name.size() <= prefix.size() || !sameName(name.substr(0, prefix.size()), prefix))
                    continue;
                names.RegisterFormFile = name;
                // Dropping the $ gives the text name: $#ABC.002 becomes #ABC.002 and is staged as
                // ABC.002.
                names.TextFormFile = name.substr(1);
                char kind = name[prefix.size()];
                // An extension starting with F is taken as the descriptor, whose text form
                // LoadFdsRecord has just read, so it is only staged.
                if (kind != 'F' && kind != 'f') {
                    conv_.TextFormFile = names.TextFormFile;
                    conv_.RegisterFormFile = names.RegisterFormFile;
                    conv_.DataId = dataIdOf();
                    conv_.FdsRecord = FdsRecord;
                    if (int r = conv_.ConvertToTextForm())
                        return r;
                }
                if (!StageResultOut(group))
                    return kWorkFileCopy;
                (void)plat::deleteFile(name);
            }
            if (!group.commit())
                return kWorkFileCopy;
            break;
        }
        case 0x90:
        case 0x99:
        case 0xF0: {
            // The journal's text goes to $#ABC.$$$, which the "$" clean-up pattern still covers,
            // and from there to ABC.$$$.
            if (c.code == 0xF0)
                names.TextFormFile = ReplaceExtension(names.RegisterFormFile, ".$$$");
            conv_.TextFormFile = names.TextFormFile;
            conv_.RegisterFormFile = names.RegisterFormFile;
            conv_.DataId = c.code == 0x90 ? 256 : c.code == 0x99 ? 768 : 1024;
            int r = conv_.ConvertToTextForm();
            // Copied out before r is looked at: text left by a conversion that reports an error
            // still reaches the user, and a failed copy hides that error.
            if (!CopyResultOut())
                return kWorkFileCopy;
            if (r)
                return r;
            break;
        }
        // Code 50 needs no conversion; the .DAT work file is copied out as it stands.
        case 0x50:
            if (!CopyResultOut())
                return kWorkFileCopy;
            break;
        default: break;
        }
    }
    return 0;
}

}  // namespace engine
