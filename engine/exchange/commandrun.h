// One command-file run: the three passes, the handlers of every command code,
// the work files and the log.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/cmdfile.h"
#include "exchange/line.h"
#include "exchange/protocol.h"

namespace plat {
class FileGroupWriter;
}

namespace engine {

class ConversionEngine;

constexpr std::string_view kModelText = "52512D4B3531372020202020";  // "RQ-K517" padded to 12

constexpr int kLogoWidth = 576;
constexpr int kLogoHeight = 240;
constexpr int kLogoRowBytes = 72;

struct LogoImage {
    std::array<std::array<std::uint8_t, kLogoRowBytes>, kLogoHeight> rows{};  // row 0 = bottom
    int width = 0;
    int height = 0;
};
// 0 loaded, 1 too large, -1 not a usable picture.
int LoadLogoImage(std::string_view bytes, LogoImage& image);

struct Names {
    std::string base;  // "#" + NAME
    std::string TextFormFile;
    std::string RegisterFormFile;
};
void MakeWorkFileNames(Names& n, std::string base, int generation);
void MakeLogoFileNames(Names& n, std::string base);
// Everything from the first "." of `file` replaced by `ext` (".FDS", ".$$$").
std::string ReplaceExtension(std::string_view file, std::string_view ext);

class Transfer {
public:
    Transfer(LinkCells& cells, ConversionEngine& conv, PortOpener opener = openSerialPort,
             PortAdopter adopter = adoptSerialPort);

    int RunCommandFile(std::string_view path);

    // Parts, exposed for tests.
    int LoadHeaderFrame(int generation, std::string& payload);
    int SendDataRecords(std::string_view data);
    int SendDataBlocks(std::string_view data);
    int SendDataFile();
    int ReceiveDataFiles();
    int SendLogoFile();
    int SendLogoImage(LogoImage& image, std::uint8_t c);
    int SendLogoBlock(const std::uint8_t* bytes, int count);
    int SendTextLines();
    int ReceiveTextLines();
    int ReceiveBinaryFile();
    int SendFixedBlocks();
    int ReceiveStatus();
    int ReceiveJournal();

    CommandHeader header;
    std::array<std::uint8_t, 89> FdsRecord{};
    std::string FileStem;
    Names names;
    Line& line() { return line_; }
    Link& link() { return link_; }
    // Where the journal looks for ESC; -1 for none.
    int consoleFd = 0;

private:
    int EnterWorkDir();
    void LeaveWorkDir();
    int ConvertForSend(const std::vector<std::string>& lines);
    int TransferCommands(const std::vector<std::string>& lines);
    int ConvertReceived(const std::vector<std::string>& lines);
    int ExecuteCommandLine(const CommandLine& c, bool otherCodeSeen, int index);
    int LoadFdsRecord();
    int fdsLength() const;
    int dataIdOf() const;
    int lastGeneration() const;
    bool CopyFdsIn();
    bool CopyDataIn();
    bool CopyResultOut();
    bool StageResultOut(plat::FileGroupWriter& group);
    void RemoveEngineWorkFiles();
    void useStem(std::string stem);
    bool consoleEscape();
    // The wait between two failed set-ups of the journal; true when ESC ended it.
    bool escapeWhileWaiting();

    LinkCells& cells_;
    ConversionEngine& conv_;
    Line line_;
    Link link_;
    std::string savedDir_;
    bool enteredWorkDir_ = false;
    std::set<std::string> bases_;  // work bases of this run
    std::string intentPath_;       // the received group's intent, in the start folder
};

}  // namespace engine
