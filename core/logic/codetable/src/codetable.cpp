/*
 * Translates text between PC characters and the register's codes, one byte for one byte, through
 * two 256-entry tables in the shared CodeTables object. The tables start as the identity, so
 * characters pass unchanged until LoadXchgCodeTable has applied Code.ini. TextToEcrHex and
 * EcrHexToText carry the codes as two hexadecimal digits per character, while HexToText turns such
 * digits into bytes without using a table.
 */
#include "kavora/codetable.h"

#include <string>

#include "kavora/reset.h"
#include "kavora/runtime.h"

namespace kavora {

namespace {

// Every code exchanged as itself until Code.ini is read.
CodeTables startTables()
{
    CodeTables c;
    for (int i = 0; i < 256; ++i)
        c.XchgTableToEcr[i] = c.XchgTableToPc[i] = static_cast<std::uint8_t>(i);
    return c;
}

[[maybe_unused]] const bool kReset = addProcessReset(ResetStage::State, [] { codeTables() = startTables(); });

}  // namespace

CodeTables& codeTables()
{
    static CodeTables t = startTables();
    return t;
}

namespace {

// Splits at commas; the fourth field is kept as text.
std::vector<std::string> splitFields(std::string_view v)
{
    // Empty fields count: 1,,3 gives three fields, a final comma adds an empty one, and an empty
    // text gives a single empty field.
    std::vector<std::string> out;
    std::size_t from = 0;
    while (true) {
        std::size_t comma = v.find(',', from);
        out.emplace_back(v.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
        if (comma == std::string_view::npos)
            break;
        from = comma + 1;
    }
    return out;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// "&H" value of up to two hexadecimal digits.
std::int32_t hexCode(std::string_view digits)
{
    // Two plain digits, the usual case, without the general parser.
    if (digits.size() == 2 && hexDigit(digits[0]) >= 0 && hexDigit(digits[1]) >= 0)
        return hexDigit(digits[0]) * 16 + hexDigit(digits[1]);
    // Reached for the single digit left at the end of an odd-length text and for characters that
    // are not hexadecimal.
    return intValue("&H" + std::string(digits));
}

}  // namespace

void LoadXchgCodeTable()
{
    CodeTables& t = codeTables();
    // Back to the identity first, so a mapping removed from Code.ini does not survive a second
    // load.
    for (int i = 0; i < 256; ++i)
        t.XchgTableToEcr[i] = t.XchgTableToPc[i] = static_cast<std::uint8_t>(i);
    // Cleared before the resize so that all n entries start at their defaults; a missing or
    // skipped key leaves such a default entry in its slot.
    t.XchgCodeTable.clear();
    const std::string file = globals().IniDir + "Code.ini";
    auto num = iniValue(file, "XCHG CODE", "num", kIniBuf);
    std::int32_t n = num ? countValue(*num, "Code.ini [XCHG CODE] num") : 0;
    t.XchgCodeTable.resize(static_cast<std::size_t>(n));
    t.XchgCodeCount = n;
    std::int32_t skipped = 0;
    std::string firstBad;
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::string key = "C" + std::to_string(i);
        auto v = iniValue(file, "XCHG CODE", key, kIniBuf);
        if (!v)
            continue;
        std::vector<std::string> f = splitFields(*v);
        if (f.size() < 5) {
            ++skipped;
            if (firstBad.empty())
                firstBad = key;
            continue;
        }
        XchgCodeEntry e{intValue(f[0]), intValue(f[1]), intValue(f[2]), f[3], intValue(f[4])};
        // Both codes index the 256-entry tables below, so the range has to be checked before the
        // casts.
        if (e.EcrCode < 0 || e.EcrCode > 255 || e.PcCode < 0 || e.PcCode > 255) {
            ++skipped;
            if (firstBad.empty())
                firstBad = key;
            continue;
        }
        t.XchgCodeTable[static_cast<std::size_t>(i - 1)] = e;
        // Register code 65 with PC code 97 sets XchgTableToPc[65] to 97 and XchgTableToEcr[97] to
        // 65, while XchgTableToPc[97] and XchgTableToEcr[65] keep what they had. A later entry for
        // the same code wins.
        t.XchgTableToPc[static_cast<std::size_t>(e.EcrCode)] = static_cast<std::uint8_t>(e.PcCode);
        t.XchgTableToEcr[static_cast<std::size_t>(e.PcCode)] = static_cast<std::uint8_t>(e.EcrCode);
    }
    if (skipped != 0)
        logLine("Code.ini [XCHG CODE]: " + std::to_string(skipped) +
                " entries skipped (need five fields, codes 0-255), first " + firstBad);
}

std::uint8_t PcToEcrCode(char ch, std::int32_t& count)
{
    count = 1;
    // Goes through unsigned char because a plain char above 127 may be negative and would index
    // outside the table.
    return codeTables().XchgTableToEcr[static_cast<unsigned char>(ch)];
}

std::string EcrToPcCode(std::int32_t ecrCode, std::int32_t& count)
{
    count = 1;
    // The mask keeps the index within the table: 0x141 is looked up as 0x41.
    return std::string(1, static_cast<char>(codeTables().XchgTableToPc[static_cast<std::size_t>(ecrCode & 0xFF)]));
}

std::string TextToEcrHex(std::string_view text)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 2);
    std::size_t i = 0;
    while (i < text.size()) {
        std::int32_t count = 1;
        std::uint8_t code = PcToEcrCode(text[i], count);
        out += kDigits[code >> 4];
        out += kDigits[code & 0xF];
        // The count must be at least 1, or the loop would not end.
        i += static_cast<std::size_t>(count);
    }
    return out;
}

std::string EcrHexToText(std::string_view hex)
{
    std::string out;
    std::size_t i = 0;
    while (i < hex.size()) {
        std::int32_t count = 1;
        out += EcrToPcCode(hexCode(hex.substr(i, 2)), count);
        i += 2 * static_cast<std::size_t>(count);
    }
    return out;
}

std::string HexToText(std::string_view hex)
{
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        out += static_cast<char>(hexCode(hex.substr(i, 2)) & 0xFF);
    return out;
}

}  // namespace kavora
