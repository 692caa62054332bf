/*
 * Supplies file names, header lines and default records for the register's record files. The file
 * name and header come from one table row found by findRecordFile, while the default record is
 * chosen by a separate chain of comparisons in GetFlDefaultRecord. A new item therefore needs an
 * entry in both places. Unknown items give 0 or an empty text without a box.
 */
#include <string>

#include "kavora/kavoraini.h"

namespace kavora {

namespace {

// The file names differ from those GetSaveFileName gives: "PLU" is "fl110101" here and "pludata"
// there.
struct RecordFile {
    std::string_view item;
    std::string_view fileName;
    std::string_view header14;  // header fields 1-14
};

// clang-format off
constexpr RecordFile kRecordFiles[] = {
    {"Department", "Deptdata", "01,00,000A,00,0000,01,01,01,0D,00,00,00,00,00"},
    {"PLU", "fl110101", "11,00,01F4,00,0000,01,01,03,25,00,00,00,00,00"},
    {"Link PLU", "fl120101", "12,00,001E,00,0000,01,01,01,0F,00,00,00,00,00"},
    {"COMBO MEAL", "flac0101", "AC,00,0014,00,0000,01,01,01,3D,00,00,00,00,00"},
    {"Condiment", "fl140101", "14,00,000A,00,0000,01,01,01,9B,00,00,00,00,00"},
    {"PLU Menu", "flab0101", "AB,00,0032,00,0000,01,01,01,5A,00,00,00,00,00"},
    {"Mix&Match", "fl150101", "15,00,000A,00,0000,01,01,01,05,00,00,00,00,00"},
    {"Recipe", "fl160101", "16,00,01F4,00,0000,01,01,02,78,00,00,00,00,00"},
    {"Ingredient", "fl170101", "17,00,03E7,00,0000,01,01,02,03,00,00,00,00,00"},
    {"Scale", "flb40101", "B4,00,0009,00,0000,01,01,01,02,00,00,00,00,00"},
    {"Server", "fl510101", "51,00,000A,00,0000,01,01,02,DF,00,00,00,00,00"},
    {"Manager", "fl5a0101", "5A,00,0005,00,0000,01,01,01,02,00,00,00,00,00"},
    {"Employee", "fl5b0101", "5B,00,0014,00,0000,01,01,05,15,00,00,00,00,00"},
    {"Location", "flb20101", "B2,00,0063,00,0000,01,01,01,06,00,00,00,00,00"},
    // sub-files of "Employee": own file names and headers, not record-file items
    {"Employee Sales", "fl5c0101", "5C,00,000E,00,0000,01,01,05,0F,00,00,00,00,00"},
    {"Employee Working1", "fl5d0101", "5D,00,000E,00,0000,01,01,05,17,00,00,00,00,00"},
    {"Employee Working2", "fl600101", "60,00,000E,00,0000,01,01,05,17,00,00,00,00,00"},
};
// clang-format on
constexpr int kRecordFileItems = 14;  // the first fourteen rows

// Searches all rows, including the three sub-files of "Employee" that IsFlRecordFile leaves out.
const RecordFile* findRecordFile(std::string_view item)
{
    for (const RecordFile& r : kRecordFiles)
        if (r.item == item)
            return &r;
    return nullptr;
}

// Puts the comma before each value, so the result can be appended straight to a record: "000000"
// taken twice gives ",000000,000000". A count of 0 gives an empty text.
std::string fields(std::string_view field, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += ',';
        out += field;
    }
    return out;
}

}  // namespace

// Looks at the leading kRecordFileItems rows alone. A new record-file item has to go in front of
// the sub-files, with the count raised, or it will answer 0.
std::int32_t IsFlRecordFile(std::string_view item)
{
    for (int i = 0; i < kRecordFileItems; ++i)
        if (kRecordFiles[i].item == item)
            return 1;
    return 0;
}

std::string GetFlFileName(std::string_view item)
{
    const RecordFile* r = findRecordFile(item);
    return r ? std::string(r->fileName) : std::string();
}

// Builds a line of 87 fields: 14 from the table, then 64, 8 and 1 of "00". The last one is added
// without a comma so that the line does not end in an empty field.
std::string GetFlHeaderRecord(std::string_view item)
{
    const RecordFile* r = findRecordFile(item);
    if (!r)
        return {};
    std::string out(r->header14);
    out += ',';
    for (int i = 0; i < 64; ++i)
        out += "00,";
    for (int i = 0; i < 8; ++i)
        out += "00,";
    out += "00";
    return out;
}

// Each default begins with a comma, which leaves the first field empty unless the caller writes
// something in front. The parts built by fields() must keep their counts: "Server" has 9 written
// fields plus 49 repeated ones, 58 in all.
std::string GetFlDefaultRecord(std::string_view item)
{
    if (item == "Department")
        return ",0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,17,10,00,00,0,0,0,0,0,09,00";
    if (item == "PLU")
        return ",01,0,2,0,0,0,0,0,00,0,0,0,0,0,0,0,0,0,0,0,0,0,000000,0,0,01,0,0,0,0,1,0,00,00,00,0000,0000,0000,"
               "0000,0000,00,00,00,00,00,00,00,0,0,0,0,0,0E,00";
    if (item == "Link PLU")
        return fields("000000", 5);
    if (item == "COMBO MEAL")
        return ",00,0,00,0,0,0,0,0,00,00" + fields("000000", 18);
    if (item == "Condiment")
        return fields("000000", 51) + ",00,01";
    if (item == "PLU Menu")
        return fields("000000", 30);
    if (item == "Mix&Match")
        return ",00,00000000";
    if (item == "Recipe")
        return fields("0000", 20) + fields("00000000", 20);
    if (item == "Ingredient")
        return ",000000";
    if (item == "Scale" || item == "Manager")
        return ",0000";
    if (item == "Server")
        return ",0000,1,0,00000001,00000001,99999999,99999999,000000,00000000" + fields("00000000", 49);
    if (item == "Employee")
        return ",0000,0000,00,0000,0000,0000,0000,00,00,00,00,00,00,00,17";
    if (item == "Location")
        return ",0000,0000,0000";
    // The sub-files hold a single long field, 30 zeros here and 46 for the two working files.
    if (item == "Employee Sales")
        return fields(std::string(30, '0'), 1);
    if (item == "Employee Working1" || item == "Employee Working2")
        return fields(std::string(46, '0'), 1);
    return {};
}

}  // namespace kavora
