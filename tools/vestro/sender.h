// What vestro does besides its window: check the hand-over file, write the
// logo send files and the command file, read the communication result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vestro {

struct HandOver {
    int mode = 0;
    bool infoRecord = false;
    std::int64_t dataSize = 0;
    std::string picture;  // the picture bytes
};

// Whole 4096-byte blocks whose first trailer starts "KVLG", with a usable
// DataSize; nullopt otherwise.
std::optional<HandOver> readHandOver(std::string_view file);

// Text of the logo record's descriptor: "00,E0,<size, 4 hex digits>,00,0000,00,00,00"
// and 79 ",00", CR LF.
std::string fdsText(std::int64_t dataSize);

// The first four fields of line 1 of programDir & "TEMP\COMMAND1.CMD" (the
// work folder kavora's start-up sets), else "1,1,1,1".
std::string commandHeader(std::string_view programDir);
std::string commandFile(std::string_view programDir, std::string_view header);

// programDir & "Communicator\" (the folder kavora's start-up writes into
// Meltsys.ini [MELTRIN] dirname, so a fresh installation sends too) with
// Meltsys.ini [MELTRIN] exename; "" when exename is absent.
std::string communicatorProgram(std::string_view programDir);
std::string communicatorFolder(std::string_view programDir);

// The number error.txt holds; nullopt when it is missing or empty.
std::optional<int> readResult(std::string_view errorTxt);
// The result box: its text and style.
struct Box {
    std::string text;
    int style;
};
Box resultBox(std::optional<int> number);

// vestro.ini [vestro] TimeLimit in seconds (600 when absent or below 1).
int timeLimitSeconds(std::string_view programDir);

}  // namespace vestro
