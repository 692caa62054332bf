/*
 * Converts a data file between text form and register form, steered by a small format language.
 * ConvertDataFile builds the expression for DataId from the tables, checks it and compiles it into
 * nodes_, a pool linked by index, before it opens either file. RunFormat then walks the nodes with
 * an explicit stack of repeat counts and hands each element to a field converter. EnsureInput and
 * EnsureOutput refill and flush the two shared buffers, whose state is InputPos, LineLength and
 * OutputLength. A result of 0 means success, other values are error codes, and RunFormat turns
 * kEndOfInput into 0.
 */
#include "conv/conversion.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "conv/convfile.h"
#include "conv/hexdigits.h"
#include "plat/ini.h"
#include "plat/path.h"

namespace engine {

namespace {

// Run-internal marker: the input is used up where the run may end with 0.
constexpr int kEndOfInput = -1;

// Gives '\0' past the end, so the parser can look at the next character without its own bounds
// check.
char at(const std::string& s, std::size_t pos) { return pos < s.size() ? s[pos] : '\0'; }

// A decimal count at the parse position; 9999 and anything above 65535 mean 65535.
std::int32_t ParseCount(const std::string& text, std::size_t& pos)
{
    std::int64_t v = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        v = v * 10 + (text[pos] - '0');
        // The cap stops v from overflowing on long digit runs and is still above 65535, so the
        // clamp below applies: "9999" gives 65535, "10000" stays 10000. Without a digit the result
        // is 0 and pos does not move.
        if (v > 1000000)
            v = 1000000;
        ++pos;
    }
    if (v == 9999 || v > 65535)
        v = 65535;
    return static_cast<std::int32_t>(v);
}

// True when a pass through the chain from start meets an element other than C, directly or in a
// nested group. ValidateNodes uses this to refuse groups that could repeat without using up input.
bool consumes(const std::array<FormatNode, ConversionEngine::kMaxNodes>& nodes, int start)
{
    for (int n = start;;) {
        const FormatNode& node = nodes[static_cast<std::size_t>(n)];
        if (node.Kind == 0 ? (node.Child != 0 && consumes(nodes, node.Child)) : node.Kind != 6)
            return true;
        if (node.Next == 0)
            return false;
        n = node.Next;
    }
}

}  // namespace

ConversionEngine& ConversionEngine::instance()
{
    // Built on the first call. Callers share its buffers and run state, so one conversion must
    // finish before the next begins.
    static ConversionEngine engine;
    return engine;
}

// input_ has one byte more than the size offered to the readers. RunFormat and EnsureInput clear
// that byte too, so even a full buffer has a zero behind it.
ConversionEngine::ConversionEngine()
    : input_(std::make_unique<char[]>(kBufferSize + 1)), output_(std::make_unique<char[]>(kBufferSize))
{
}

ConversionEngine::~ConversionEngine() = default;

// Picks the first table record that fits DataId and joins its pieces into the expression; 14 means
// that none fits. RAM files are matched by id alone, others also by the bytes of FdsRecord from
// index 9 on.
int ConversionEngine::BuildExpression(std::string* expression)
{
    expression->clear();
    const ConversionTables& tables = Tables();
    const int fieldMax = tables.Field.FieldMax;
    const ConversionRecord* chosen = nullptr;
    if (ramFile()) {
        for (const auto& rec : tables.Ram.Records)
            if (rec.Id != 0xFFFF && rec.Id == DataId) {
                chosen = &rec;
                break;
            }
    } else {
        std::uint8_t& textSize = FdsRecord[13];
        bool raised = false;
        if (DataId == 17) {
            std::string ini = plat::appendSlash(startFolder_) + "MELTRIN.INI";
            if (plat::GetPrivateProfileInt("Serial Port Information", "PLUTextIdx", 0, ini.c_str()) == 1 &&
                textSize == 0x30) {
                // Changes the shared FdsRecord for the search only, so that the pattern comparison
                // sees 0x31; the byte is put back after the loop.
                textSize = 0x31;
                raised = true;
            }
        }
        for (const auto& rec : tables.Field.Records) {
            if (rec.Id == 0xFFFF || rec.Id != DataId)
                continue;
            bool fits = true;
            // From 256 on the id alone decides. Below that, a zero byte in FdsRecord fits any
            // pattern, while a non-zero one must be equal.
            if (DataId < 256)
                for (int k = 0; k < fieldMax; ++k) {
                    std::uint8_t v = FdsRecord[static_cast<std::size_t>(9 + k)];
                    if (v != 0 && v != rec.Pattern[static_cast<std::size_t>(k)]) {
                        fits = false;
                        break;
                    }
                }
            if (fits) {
                chosen = &rec;
                break;
            }
        }
        // Also turns a 0x31 that was there from the start into 0x30 once a record is found. Both
        // values are non-zero, so the choice of pieces below is not affected.
        if (DataId == 17 && ((chosen && textSize == 0x31) || raised))
            textSize = 0x30;
    }
    if (!chosen)
        return 14;
    auto piece = [&](int k) -> const std::string& {
        // Static because the lambda returns a reference, which must outlive the call. A record
        // with too few pieces adds nothing for the absent ones.
        static const std::string none;
        return static_cast<std::size_t>(k) < chosen->Pieces.size() ? chosen->Pieces[static_cast<std::size_t>(k)] : none;
    };
    // Below 192 a piece is taken only where its FdsRecord byte is set; from 192 on these bytes do
    // not matter. The piece at fieldMax closes the expression in both cases.
    for (int k = 0; k < fieldMax; ++k)
        if (DataId >= 192 || FdsRecord[static_cast<std::size_t>(9 + k)] != 0)
            *expression += piece(k);
    *expression += piece(fieldMax);
    return 0;
}

// Turns the expression into capitals in place, which CompileFormat relies on, since it compares
// with capitals only. A foreign character (13) outranks unequal numbers of brackets (15).
int ConversionEngine::CheckFormat(std::string& expression)
{
    static const char kAlphabet[] = "0123456789NSBTDCX*+,()";
    int depth = 0;
    bool foreign = false;
    for (char& c : expression) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // strchr also finds the closing zero of kAlphabet, so a '\0' inside the expression needs
        // its own test.
        if (c == '\0' || !std::strchr(kAlphabet, c))
            foreign = true;
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
    }
    if (foreign)
        return 13;
    return depth == 0 ? 0 : 15;
}

// Returns an index into the fixed pool, or -1 when it is full. The slot is reset because it may
// hold a node of an earlier run. Index 0 goes to the first node of the expression, which is why 0
// in Next or Child can mean "none".
int ConversionEngine::NewNode()
{
    if (nodeCount_ >= kMaxNodes) {
        nodeOverflow_ = true;
        return -1;
    }
    nodes_[static_cast<std::size_t>(nodeCount_)] = FormatNode{};
    return nodeCount_++;
}

// Compiles one sequence by recursive descent and stops at its ")", which the caller steps over.
// Kinds are 0 group, 1 N, 2 S, 3 and 30 B, 4 T, 5 D, 6 C. "3*(N2+T4)" gives node 0 as a group with
// Count 3 and Child 1, node 1 as N with Count 2 and Next 2, and node 2 as T with Count 4.
int ConversionEngine::CompileFormat(std::string& text, std::size_t& pos, int depth, int* firstNode)
{
    int cur = NewNode();
    if (cur < 0)
        return -1;
    *firstNode = cur;
    while (pos < text.size() && text[pos] != ')') {
        FormatNode* node = &nodes_[static_cast<std::size_t>(cur)];
        char c = text[pos];
        if (c >= '0' && c <= '9') {
            node->Kind = 0;
            node->Count = ParseCount(text, pos);
            if (at(text, pos) == 'X')
                UntilEnd = 1;
            pos += 2;  // the marker and the "(" (not looked at)
            if (depth + 1 > kMaxStack - 1) {
                nestTooDeep_ = true;
                return -1;
            }
            int child = 0;
            if (CompileFormat(text, pos, depth + 1, &child) < 0)
                return -1;
            nodes_[static_cast<std::size_t>(cur)].Child = child;
            ++pos;  // the ")"
        } else if (c == '+') {
            int n = NewNode();
            if (n < 0)
                return -1;
            nodes_[static_cast<std::size_t>(cur)].Next = n;
            cur = n;
            ++pos;
        } else if (c == 'N' || c == 'S' || c == 'T' || c == 'D' || c == 'C') {
            node->Kind = c == 'N' ? 1 : c == 'S' ? 2 : c == 'T' ? 4 : c == 'D' ? 5 : 6;
            ++pos;
            node->Count = ParseCount(text, pos);
        } else if (c == 'B') {
            // A bit list becomes a group that runs once, with one child node for each
            // comma-separated part. It therefore takes a stack level at run time, which only
            // ValidateNodes counts.
            node->Kind = 0;
            node->Count = 1;
            int bit = NewNode();
            if (bit < 0)
                return -1;
            nodes_[static_cast<std::size_t>(cur)].Child = bit;
            nodes_[static_cast<std::size_t>(bit)].Kind = 3;
            pos += 2;  // "B("
            while (true) {
                // A part is held as a decimal number whose digits name bits, and a number would
                // lose a leading 0. "B(01,23)" thus gives the counts 81 and 23. The text keeps its
                // length, so pos stays right.
                if (at(text, pos) == '0')
                    text[pos] = '8';  // so that a list can begin with bit 0
                nodes_[static_cast<std::size_t>(bit)].Count = ParseCount(text, pos);
                char sep = at(text, pos);
                if (sep == ')') {
                    ++pos;
                    break;
                }
                if (sep == '\0')
                    break;
                int nb = NewNode();
                if (nb < 0)
                    return -1;
                // Kind 30 marks a part that has another after it; the last keeps 3. For "B(01,23)"
                // the kinds are 30 and 3.
                nodes_[static_cast<std::size_t>(bit)].Kind = 30;
                nodes_[static_cast<std::size_t>(bit)].Next = nb;
                nodes_[static_cast<std::size_t>(nb)].Kind = 3;
                bit = nb;
                ++pos;
            }
        } else {
            std::fputs("expression error\n", stdout);
            std::fflush(stdout);
            // Parsing goes on after the bad character; the flag makes ValidateNodes refuse the
            // whole expression later.
            expressionError_ = true;
            ++pos;
        }
    }
    return 0;
}

// Refuses what the run cannot handle safely: elements the compiler could not
// place, bodies without an element (the run would never end), fields wider
// than the buffers, S of width 0 and bit lists naming a bit beyond 7.
int ConversionEngine::ValidateNodes() const
{
    if (expressionError_ || nodeOverflow_ || nestTooDeep_)
        return 13;
    struct Walk {
        const std::array<FormatNode, kMaxNodes>& nodes;
        bool ok(int start, int depth) const
        {
            for (int n = start;;) {
                const FormatNode& node = nodes[static_cast<std::size_t>(n)];
                switch (node.Kind) {
                case 0:
                    // Allows no more nesting than RunFormat's stack can hold, including the level
                    // of a bit list. The child index is tested first, because 0 would lead the
                    // walk back to the start.
                    if (node.Child == 0 || depth + 1 > kMaxStack - 1 || !consumes(nodes, node.Child) ||
                        !ok(node.Child, depth + 1))
                        return false;
                    break;
                case 1:
                case 2:
                case 4:
                case 5:
                    // Computed in 64 bits so that doubling cannot overflow. A count of 100 needs a
                    // buffer of at least 203.
                    if (node.Count < 1 || 2 * static_cast<std::int64_t>(node.Count) + 3 > kBufferSize)
                        return false;
                    break;
                case 3:
                case 30:
                    // Looks at the digits one by one. 8 is allowed because it stands for a leading
                    // bit 0, so 9 is the one digit without a bit.
                    for (std::int32_t v = node.Count; v > 0; v /= 10)
                        if (v % 10 == 9)
                            return false;
                    break;
                default: break;
                }
                if (node.Next == 0)
                    return true;
                n = node.Next;
            }
        }
    };
    return Walk{nodes_}.ok(0, 0) ? 0 : 13;
}

int ConversionEngine::PrepareFormat(std::string& expression)
{
    nodeCount_ = 0;
    nodeOverflow_ = nestTooDeep_ = expressionError_ = false;
    UntilEnd = 0;
    std::size_t pos = 0;
    int first = 0;
    // The result is not needed: each failure also sets a flag, and ValidateNodes turns the flags
    // into 13. UntilEnd must be cleared before this call, since compiling only ever sets it.
    CompileFormat(expression, pos, 0, &first);
    if (nodeCount_ == 0)
        return 13;
    return ValidateNodes();
}

int ConversionEngine::ConvertDataFile(int direction)
{
    Direction = direction;
    std::string expression;
    if (int r = BuildExpression(&expression))
        return r;
    if (expression.size() > static_cast<std::size_t>(kMaxExpression))
        return 13;
    if (int r = CheckFormat(expression))
        return r;
    // Compiled before any file is touched: a refused expression creates nothing.
    if (int r = PrepareFormat(expression))
        return r;

    // Read once per file: communicator writes it before a run, never during one.
    std::string ini = plat::appendSlash(startFolder_) + "MELTRIN.INI";
    textConv_ = plat::GetPrivateProfileInt("Meltrin Etc", "TextConv", 0, ini.c_str());

    InFile in;
    OutFile out;
    // The codes tell which file failed, not whether it was read or written: here 4 is TextFormFile
    // and 5 is RegisterFormFile, in both directions.
    const int inFail = direction == 1 ? 4 : 5;
    const int outFail = direction == 1 ? 5 : 4;
    if (direction == 1) {
        if (!in.open(TextFormFile, ramFile() ? InFile::Mode::Binary : InFile::Mode::Text))
            return inFail;
        if (!out.create(RegisterFormFile))
            return outFail;
    } else {
        if (!in.open(RegisterFormFile, InFile::Mode::Text))
            return inFail;
        if (!out.create(TextFormFile))
            return outFail;
    }
    // The run reaches the files through these pointers to locals, so they must be cleared again
    // before this method returns.
    in_ = &in;
    out_ = &out;
    int r = RunFormat();
    // EnsureOutput writes only when room runs out, so the rest is still in the buffer here. After
    // a failed run that rest is dropped.
    if (r == 0 && OutputLength > 0 && !out.write(output_.get(), static_cast<std::size_t>(OutputLength)))
        r = outFail;
    // What was written stays, also after a failure.
    if (!out.commit() && r == 0)
        r = outFail;
    in_ = nullptr;
    out_ = nullptr;
    return r;
}

// Loads the next line at the start of input_ and sets LineLength; InputPos is left to the caller.
// For RAM lines it also notes in recordStart_ where the output of the new record begins.
int ConversionEngine::ReadFirstPiece()
{
    if (ramLines()) {
        bool lf = false;
        std::size_t n = in_->readUntilLf(input_.get(), kBufferSize, &lf);
        if (in_->error())
            return 4;
        if (!lf || n == 0)
            return kEndOfInput;  // a last line without LF is not converted
        LineLength = static_cast<std::int32_t>(n);
        recordStart_ = OutputLength;
        return 0;
    }
    std::size_t n = in_->readLine(input_.get(), kBufferSize);
    if (n == 0)
        return in_->error() ? (Direction == 1 ? 4 : 5) : kEndOfInput;
    LineLength = static_cast<std::int32_t>(n);
    return 0;
}

int ConversionEngine::ReadNextLine()
{
    std::memset(input_.get(), 0, static_cast<std::size_t>(std::max(LineLength, 0)));
    InputPos = 0;
    LineLength = 0;
    int r = ReadFirstPiece();
    if (r != 0)
        return r;
    // A line holding nothing but a newline ends the input as the end of the file does, even if
    // more lines follow.
    if (!ramLines() && LineLength == 1 && input_[0] == '\n')
        return kEndOfInput;
    return 0;
}

int ConversionEngine::RunFormat()
{
    std::memset(input_.get(), 0, kBufferSize + 1);
    std::memset(output_.get(), 0, kBufferSize);
    InputPos = OutputLength = RecordIndex = LineLength = 0;
    recordStart_ = 0;
    ramShort_ = false;

    int r = ReadFirstPiece();
    if (r == kEndOfInput)
        return 0;
    if (r != 0)
        return r;

    stackSize_ = 1;
    // The bottom frame stands for the whole expression, run once. Top-level groups therefore run
    // at stack size 2, which the end-of-sequence code tests for.
    stack_[0] = Frame{0, 1};
    int cur = 0;
    const bool grouped = Direction == 0 && DataId == 160;
    while (true) {
        FormatNode& node = nodes_[static_cast<std::size_t>(cur)];
        if (node.Kind == 0) {
            if (stackSize_ >= kMaxStack)
                return 13;
            stack_[static_cast<std::size_t>(stackSize_++)] = Frame{cur, node.Count};
            cur = node.Child;
            continue;
        }
        // The change of Kind is made in the node itself and lasts until the next switch. With a
        // count of 3, the first record goes as N and leaves 2 in state 1, the second goes as T and
        // leaves 1 in state 2, and the third reaches 0, which sets state 0 for the next group.
        if (grouped) {
            // Grouped records: the first record of a group carries the group's
            // record count and goes as digits, the others as text.
            if (GroupState == 0) {
                if (node.Kind == 4)
                    node.Kind = 1;
                GroupCounter = ReadGroupCount();
            } else if (GroupState == 1) {
                if (node.Kind == 1)
                    node.Kind = 4;
                if (node.Kind == 1 || node.Kind == 4)
                    GroupState = 2;
            }
        }
        switch (node.Kind) {
        case 2: r = ConvertSField(node.Count); break;
        case 3:
        case 30: r = ConvertBField(node.Count, node.Kind); break;
        case 4: r = ConvertTField(node.Count); break;
        case 5: r = ConvertDField(node.Count); break;
        case 6: r = ConvertCField(); break;
        default: r = ConvertNField(node.Count); break;
        }
        if (grouped && GroupState != 1 && (node.Kind == 1 || node.Kind == 4)) {
            const int before = GroupState;
            ++RecordIndex;
            --GroupCounter;
            if (GroupCounter <= 0) {
                GroupState = 0;
                GroupCounter = 0;
            } else if (before == 0) {
                GroupState = 1;
            }
        }
        if (r != 0) {
            // UntilEnd is 2 only for the first element after a full pass of a top-level group.
            // Failing there means the input ended between passes, so the run goes on behind the
            // first group or ends well. A failure within a pass is returned, as is a RAM line that
            // is too short.
            if (UntilEnd == 2 && !ramShort_) {
                if (nodes_[0].Next == 0)
                    return 0;
                stackSize_ = 1;
                UntilEnd = 0;
                cur = nodes_[0].Next;
                continue;
            }
            return r;
        }
        // Maps 0 to 0 and both 1 and 2 to 1, so the mark set at the end of a pass lasts for one
        // element only.
        UntilEnd = (UntilEnd + 1) / 2;
        if (node.Next != 0) {
            cur = node.Next;
            continue;
        }
        // End of a sequence.
        while (true) {
            if (stackSize_ == 2) {
                // A pass of a top-level group has ended. In direction 1 a used-up line is replaced
                // here, and the end of the input ends the run with 0 even if repeats are left.
                if (Direction == 1 && InputPos >= LineLength) {
                    r = ReadNextLine();
                    if (r == kEndOfInput)
                        return 0;
                    if (r != 0)
                        return r;
                }
                UntilEnd *= 2;
            }
            Frame& top = stack_[static_cast<std::size_t>(stackSize_ - 1)];
            if (--top.left != 0) {
                cur = nodes_[static_cast<std::size_t>(top.group)].Child;
                break;
            }
            const int group = top.group;
            // The last repeat is done, so the frame goes. If the group has no successor, the loop
            // goes on and ends a pass of the enclosing group too.
            if (--stackSize_ == 0)
                return 0;
            if (nodes_[static_cast<std::size_t>(group)].Next != 0) {
                cur = nodes_[static_cast<std::size_t>(group)].Next;
                break;
            }
        }
    }
}

// Makes width characters available from InputPos, or returns 12. At most one more line is joined
// on: with LineLength 80, InputPos 76 and width 6, the 4 characters left move to the front, and a
// next line of 80 gives LineLength 84 and InputPos 0.
int ConversionEngine::EnsureInput(std::uint32_t width)
{
    const std::int32_t w = static_cast<std::int32_t>(width & 0xFFFF);
    const std::int32_t left = LineLength - InputPos;
    if (left >= w)
        return 0;
    if (ramLines()) {
        // A RAM file's line is one record: a field that runs past the end of
        // its line is an error, never taken from the next line.
        ramShort_ = true;
        return 12;
    }
    const std::int32_t rest = std::max(left, 0);
    if (rest > 0)
        std::memmove(input_.get(), input_.get() + InputPos, static_cast<std::size_t>(rest));
    std::memset(input_.get() + rest, 0, static_cast<std::size_t>(kBufferSize + 1 - rest));
    std::size_t n = in_->readLine(input_.get() + rest, static_cast<std::size_t>(kBufferSize - rest));
    InputPos = 0;
    LineLength = rest + static_cast<std::int32_t>(n);
    if (n == 0)
        return 12;
    // The data has moved to the front, so records are counted from there again. A group count
    // taken before the refill may have lacked digits not yet held, hence the second reading.
    RecordIndex = 0;
    if (Direction == 0 && DataId == 160 && GroupState == 0)
        GroupCounter = ReadGroupCount();
    // Width 65535 takes whatever was read, however short.
    if (LineLength < w && w != 65535)
        return 12;
    return 0;
}

// Input comes first, so a field that lacks data fails before the output is flushed for it.
int ConversionEngine::EnsureRoom(std::uint32_t inputWidth, std::uint32_t outputWidth)
{
    if (int r = EnsureInput(inputWidth))
        return r;
    return EnsureOutput(outputWidth);
}

// Makes room for width bytes by writing out what is held. It does not compare width with an empty
// buffer, so a caller must not ask for more than kBufferSize.
int ConversionEngine::EnsureOutput(std::uint32_t width)
{
    const std::int32_t w = static_cast<std::int32_t>(width & 0xFFFF);
    if (kBufferSize - OutputLength >= w)
        return 0;
    bool ok = true;
    if (ramLines() && recordStart_ > 0) {
        // Keep the record being built, so that a record that fails later
        // leaves nothing of itself in the file.
        ok = out_->write(output_.get(), static_cast<std::size_t>(recordStart_));
        // With recordStart_ 900 and OutputLength 1000, 900 bytes are written and the last 100 move
        // to the front. The fields are set before ok is tested, so they match the buffer after a
        // failed write too.
        const std::int32_t held = OutputLength - recordStart_;
        std::memmove(output_.get(), output_.get() + recordStart_, static_cast<std::size_t>(held));
        std::memset(output_.get() + held, 0, static_cast<std::size_t>(kBufferSize - held));
        OutputLength = held;
        recordStart_ = 0;
        if (!ok)
            return 5;
        if (kBufferSize - OutputLength >= w)
            return 0;
    }
    // Reached for a RAM record only if it leaves too little room even at the front of the buffer;
    // then its first part is written before the record is complete.
    ok = out_->write(output_.get(), static_cast<std::size_t>(OutputLength));
    std::memset(output_.get(), 0, kBufferSize);
    OutputLength = 0;
    recordStart_ = 0;
    return ok ? 0 : 5;
}

int ConversionEngine::ReadGroupCount() const
{
    // Records are 60 characters apart, counted from the start of input_, so RecordIndex must go
    // back to 0 whenever the buffer is shifted.
    const std::int64_t base = 60 * static_cast<std::int64_t>(RecordIndex);
    // Positions beyond the held characters count as "0".
    auto digit = [&](int k) {
        const std::int64_t i = base + k;
        return i < LineLength ? HexDigitValue(input_[static_cast<std::size_t>(i)]) : 0;
    };
    // Two hex pairs, the low byte first: "0300" gives 3 and "0201" gives 2 + 256 = 258.
    return digit(56) * 16 + digit(57) + 256 * (digit(58) * 16 + digit(59));
}

}  // namespace engine
