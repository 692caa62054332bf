/*
 * Parses three character tables and two conversion tables from text files into the process-wide
 * Tables(). Each loader clears its table, parses into a local copy and moves that in only after
 * the whole table was accepted, so a failed load leaves the table empty. LoadConversionTables()
 * runs the loaders in a fixed order and returns at the first failure with a step number and a
 * result. The field table must be loaded before the RAM table, which is checked against its
 * FLD_MAX.
 */
#include "conv/convtables.h"

#include <clocale>
#include <cstdio>
#include <cstring>

#include "conv/convfile.h"
#include "plat/path.h"

namespace engine {

namespace {

// One less than the buffer, for the terminator that next() writes. A longer line arrives in
// pieces, each handled as a line of its own.
constexpr std::size_t kLineMax = 249;

// Reads the table files line by line like fgets with a 250-byte buffer.
class LineSource {
public:
    bool open(std::string_view folder, const char* name)
    {
        std::string path = plat::appendSlash(folder) + name;
        return file_.open(path, InFile::Mode::Text);
    }
    // False at the end of the file.
    bool next()
    {
        std::size_t n = file_.readLine(line_, kLineMax);
        line_[n] = '\0';
        return n > 0;
    }
    const char* line() const { return line_; }
    bool holds(const char* marker) const { return std::strstr(line_, marker) != nullptr; }

private:
    InFile file_;
    char line_[kLineMax + 1] = {};
};

// The formats below must read numbers the C way whatever the host locale says.
class CLocale {
public:
    // uselocale() affects the calling thread only; the locale it replaces is kept for the
    // destructor.
    CLocale() : loc_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))) { old_ = uselocale(loc_); }
    ~CLocale()
    {
        // The old locale goes back first, because a locale still in use must not be freed.
        uselocale(old_);
        freelocale(loc_);
    }

private:
    locale_t loc_, old_;
};

const char* const kCharFiles[3] = {"charcnv1.dat", "charcnv2.dat", "charcnv3.dat"};

int loadChar(int which, std::string_view folder)
{
    CharTable& table = Tables().Char[which];
    table = CharTable{};
    CLocale c;
    LineSource src;
    if (!src.open(folder, kCharFiles[which]))
        return 60;
    while (true) {
        if (!src.next())
            return 64;
        if (src.holds("TBL_SIZ:"))
            break;
    }
    char word[kLineMax + 1];
    int size = 0;
    // The marker and the number need white space between them: "TBL_SIZ: 256" gives two items,
    // while in "TBL_SIZ:256" the word takes the digits too and the result is 63.
    if (std::sscanf(src.line(), "%249s%d", word, &size) != 2)
        return 63;
    if (size < 1 || size > 65536)
        return 62;
    CharTable loaded;
    loaded.TableSize = size;
    loaded.Entries.reserve(static_cast<std::size_t>(size));
    while (true) {
        if (!src.next())
            return 64;
        if (src.holds("BEGIN:"))
            break;
    }
    while (true) {
        if (!src.next())
            return 64;
        if (src.holds("END:"))
            break;
        unsigned v[4];
        // The word after the four hexadecimal numbers must be there but is not kept. Of each
        // number only the low byte is stored.
        if (std::sscanf(src.line(), "%x%x%x%x%249s", &v[0], &v[1], &v[2], &v[3], word) != 5)
            return 63;
        if (static_cast<int>(loaded.Entries.size()) >= size)
            return 62;
        loaded.Entries.push_back({static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1]),
                                  static_cast<std::uint8_t>(v[2]), static_cast<std::uint8_t>(v[3])});
    }
    // Too few entries give the same result as too many, so an accepted table holds exactly
    // TableSize entries.
    if (static_cast<int>(loaded.Entries.size()) != size)
        return 62;
    table = std::move(loaded);
    return 0;
}

// Reads one conversion table file into `table`; `fieldMaxRequired` (when not
// 0) is the FLD_MAX the file must declare.
int loadConversion(ConversionTable& out, std::string_view folder, const char* name, int fieldMaxRequired,
                   int* fieldMaxRead)
{
    out = ConversionTable{};
    CLocale c;
    LineSource src;
    if (!src.open(folder, name))
        return 60;
    bool sawBegin = false, sawEnd = false, refused = false;
    ConversionTable table;
    // Marks a result that has to survive the check after read(), which otherwise replaces it with
    // 64 when no BEGIN: or END: was seen.
    auto refuse = [&](int r) {
        refused = true;
        return r;
    };

    // A record is a BEGIN: line, the id in hexadecimal, the pattern lines of 16 numbers each, the
    // quoted pieces and an END: line. Records are read until the one with id FFFF.
    auto read = [&]() -> int {
        char word[kLineMax + 1];
        while (true) {
            if (!src.next())
                return 61;
            if (src.holds("FLD_MAX:"))
                break;
        }
        int fieldMax = 0;
        if (std::sscanf(src.line(), "%249s%d", word, &fieldMax) != 2)
            return 63;
        // Only 16 and 80 fit the record layout, and both tables must agree:
        // refused as it stands, whatever else the file holds.
        if (fieldMax != 16 && fieldMax != 80)
            return refuse(63);
        if (fieldMaxRequired != 0 && fieldMax != fieldMaxRequired)
            return refuse(63);
        *fieldMaxRead = fieldMax;
        table.FieldMax = fieldMax;
        // Id line, pattern lines and FieldMax + 1 pieces: 1 + 1 + 17 = 19 for 16 fields, 1 + 5 +
        // 81 = 87 for 80.
        table.RecordLines = fieldMax == 80 ? 87 : fieldMax + 3;
        const int patternLines = fieldMax / 16;

        while (true) {
            while (true) {
                // Lines between records are skipped. Running out of file here is a failure,
                // because only the record with id FFFF ends the table properly.
                if (!src.next())
                    return 61;
                if (src.holds("BEGIN:")) {
                    sawBegin = true;
                    break;
                }
            }
            if (static_cast<int>(table.Records.size()) >= kMaxRecords)
                return 62;
            ConversionRecord rec;
            int lines = 0;
            // id line
            if (!src.next())
                return 61;
            if (src.holds("END:")) {
                sawEnd = true;
                return 62;
            }
            unsigned id = 0;
            if (std::sscanf(src.line(), "%x", &id) != 1)
                return 63;
            rec.Id = static_cast<std::uint16_t>(id);
            ++lines;
            for (int p = 0; p < patternLines; ++p) {
                if (!src.next())
                    return 61;
                if (src.holds("END:")) {
                    sawEnd = true;
                    return 62;
                }
                int v[16];
                if (std::sscanf(src.line(), "%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d", &v[0], &v[1], &v[2], &v[3], &v[4],
                                &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14],
                                &v[15]) != 16)
                    return 63;
                for (int k = 0; k < 16; ++k)
                    rec.Pattern[static_cast<std::size_t>(p * 16 + k)] = static_cast<std::uint8_t>(v[k]);
                ++lines;
            }
            while (true) {
                if (!src.next())
                    return 61;
                if (src.holds("END:")) {
                    sawEnd = true;
                    break;
                }
                // BEGIN: and END: are not counted. One line too many stops here; one too few is
                // found after the loop.
                if (++lines > table.RecordLines)
                    return 62;
                // A blank line gives 63 here, whereas a line with text but without two quotes
                // gives 65 below.
                if (std::sscanf(src.line(), "%249s", word) != 1)
                    return 63;
                const char* q1 = std::strchr(src.line(), '"');
                const char* q2 = q1 ? std::strchr(q1 + 1, '"') : nullptr;
                if (!q2)
                    return 65;
                rec.Pieces.emplace_back(q1 + 1, q2);
            }
            if (lines != table.RecordLines)
                return 62;
            table.Records.push_back(std::move(rec));
            // The terminator is stored too and needs its full number of lines like the other
            // records. Whatever follows it in the file is not read.
            if (table.Records.back().Id == 0xFFFF)
                return 0;
        }
    };

    int r = read();
    // Without both markers the file counts as incomplete, and 64 replaces the more specific
    // result. A successful read has seen both, so 0 is never changed here.
    if (!refused && (!sawBegin || !sawEnd))
        r = 64;
    if (r == 0)
        out = std::move(table);
    return r;
}

}  // namespace

ConversionTables& Tables()
{
    static ConversionTables tables;
    return tables;
}

int LoadCharTable1(std::string_view folder) { return loadChar(0, folder); }
int LoadCharTable2(std::string_view folder) { return loadChar(1, folder); }
int LoadCharTable3(std::string_view folder) { return loadChar(2, folder); }

int LoadFieldTable(std::string_view folder)
{
    int fieldMax = 0;
    int r = loadConversion(Tables().Field, folder, "cnvfiltb.dat", 0, &fieldMax);
    // fieldMax is set as soon as FLD_MAX is accepted, so the length follows the file even if a
    // later record fails: 25 for 16 fields, 89 for 80. If FLD_MAX was not accepted, the previous
    // length stays.
    if (fieldMax != 0)
        Tables().FdsLength = fieldMax + 9;
    return r;
}

int LoadRamTable(std::string_view folder)
{
    int fieldMax = 0;
    // Both tables are read with cnvfiltb's FLD_MAX, so cnvramtb must agree.
    int required = Tables().Field.FieldMax != 0 ? Tables().Field.FieldMax : 0;
    // When the field table did not load, `required` is 0 and the RAM file may declare either 16 or
    // 80.
    return loadConversion(Tables().Ram, folder, "cnvramtb.dat", required, &fieldMax);
}

LoadResult LoadConversionTables(std::string_view folder)
{
    if (int r = LoadCharTable1(folder))
        return {10, r};
    if (int r = LoadCharTable2(folder))
        return {11, r};
    if (int r = LoadCharTable3(folder))
        return {12, r};
    const auto& ch = Tables().Char;
    // Comparing neighbours is enough to show that all three sizes agree. On a mismatch the
    // character tables stay loaded.
    if (ch[0].TableSize != ch[1].TableSize || ch[1].TableSize != ch[2].TableSize)
        return {13, 66};
    if (int r = LoadFieldTable(folder))
        return {14, r};
    if (int r = LoadRamTable(folder))
        return {15, r};
    return {0, 0};
}

}  // namespace engine
