// The converter between the text form of a data file (comma-separated lines)
// and its register form (one run of hexadecimal digits). The layout of a file
// is a format expression taken from the conversion tables by data id and, for
// register data files, by the field sizes of the file's descriptor record.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "conv/convtables.h"

namespace engine {

class InFile;
class OutFile;

struct FormatNode {
    std::int32_t Kind = 0;  // 0 group, 1 N, 2 S, 3 B (last group of a byte), 30 B, 4 T, 5 D, 6 C
    std::int32_t Count = 0;
    std::int32_t Child = 0;
    std::int32_t Next = 0;
};

class ConversionEngine {
public:
    static constexpr int kBufferSize = 65535;
    static constexpr int kMaxExpression = 1999;
    static constexpr int kMaxNodes = 256;
    static constexpr int kMaxStack = 255;

    // The process-wide engine.
    static ConversionEngine& instance();

    ConversionEngine();
    ~ConversionEngine();
    ConversionEngine(const ConversionEngine&) = delete;
    ConversionEngine& operator=(const ConversionEngine&) = delete;

    // MELTRIN.INI (TextConv, PLUTextIdx) is read from this folder (Windows form).
    void setStartFolder(std::string folder) { startFolder_ = std::move(folder); }
    const std::string& startFolder() const { return startFolder_; }

    // Inputs, set by the caller before each call.
    std::int32_t DataId = 0;
    std::int32_t Direction = 0;  // 1 text form -> register form, 0 the reverse
    std::string TextFormFile;
    std::string RegisterFormFile;
    std::array<std::uint8_t, kMaxFieldMax + 9> FdsRecord{};

    // Kept across files for grouped records (data id 160); reset every pass 3.
    std::int32_t GroupState = 0;
    std::int32_t GroupCounter = 0;
    void ResetGroupState()
    {
        GroupState = 0;
        GroupCounter = 0;
    }

    // 0 or a result number.
    int ConvertToRegisterForm() { return ConvertDataFile(1); }
    int ConvertToTextForm() { return ConvertDataFile(0); }
    int ConvertDataFile(int direction);

    // Exposed for tests: the text of the expression for the current inputs
    // (empty and a result when there is none).
    int BuildExpression(std::string* expression);
    static int CheckFormat(std::string& expression);

private:
    int PrepareFormat(std::string& expression);
    int CompileFormat(std::string& text, std::size_t& pos, int depth, int* firstNode);
    int NewNode();
    int ValidateNodes() const;
    int RunFormat();
    int ReadFirstPiece();
    int ReadNextLine();
    int EnsureInput(std::uint32_t width);
    int EnsureOutput(std::uint32_t width);
    // Both, input first: a field's room on either side.
    int EnsureRoom(std::uint32_t inputWidth, std::uint32_t outputWidth);
    int ReadGroupCount() const;

    int ConvertNField(int count);
    int ConvertSField(int count);
    int ConvertBField(int count, int kind);
    int ConvertTField(int count);
    int ConvertDField(int count);
    int ConvertCField();

    bool ramFile() const { return DataId >= 192 && DataId <= 255; }
    bool ramLines() const { return Direction == 1 && ramFile(); }

    std::string startFolder_ = ".";
    std::int32_t textConv_ = 0;

    std::array<FormatNode, kMaxNodes> nodes_{};
    int nodeCount_ = 0;
    bool nodeOverflow_ = false, nestTooDeep_ = false, expressionError_ = false;
    std::int32_t UntilEnd = 0;

    std::unique_ptr<char[]> input_;   // kBufferSize + terminator
    std::unique_ptr<char[]> output_;  // kBufferSize
    std::int32_t InputPos = 0;
    std::int32_t LineLength = 0;
    std::int32_t OutputLength = 0;
    std::int32_t RecordIndex = 0;
    std::int32_t recordStart_ = 0;  // output position where the current RAM line's record began
    bool ramShort_ = false;         // a RAM line too short for its fields

    struct Frame {
        std::int32_t group;
        std::int32_t left;
    };
    std::array<Frame, kMaxStack> stack_{};
    int stackSize_ = 0;

    InFile* in_ = nullptr;
    OutFile* out_ = nullptr;
};

// PC character -> register code and back, used by T fields unless TextConv is 1.
extern const std::array<std::uint8_t, 256> kPcToRegister;
extern const std::array<std::uint8_t, 256> kRegisterToPc;

}  // namespace engine
