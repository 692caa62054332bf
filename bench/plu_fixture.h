// The PLU fixture the card benchmarks write at start: shipped files in a
// temporary program folder, every message box recorded (a box in a run is a
// fault), and a data file of the shipped PLU layout. The including benchmark
// defines KV_DATA_DIR, the folder of the shipped files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "kavora/carddata.h"
#include "kavora/runtime.h"
#include "boxes.h"
#include "plat/testing.h"

namespace kvbench {

inline void copyShippedFiles(plat::testing::ScopedEnv& env, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        env.write(name, plat::testing::readAll(std::string(KV_DATA_DIR) + "/" + name));
}

// Opens the PLU definitions of a card the way the editor does before its data.
inline bool openPluDefinitions(const char* cardName)
{
    using namespace kavora;
    resetCardData();
    CardData& c = cardData();
    c.CurrentFileCode = "PLU";
    globals().CurrentCardName = cardName;
    c.DataKind = GetCtrlReadWrite("PLU", cardName);
    if (!LoadCtrlData(cardData(), "PLU"))
        return false;
    InitFieldMap(cardData());
    return true;
}

// Record n's code: non-decreasing 4-digit codes over the whole file.
inline std::string spreadCode(int n, int records)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", int(std::int64_t(n) * 9999 / records));
    return buf;
}

// One record of the open layout: the code, then every field at its stored width.
inline std::string pluRecord(int n, const std::string& code)
{
    const auto& fields = kavora::cardData().FieldTable;
    std::string line;
    char buf[32];
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const kavora::FieldDef& f = fields[i];
        std::string v;
        if (i == 0) {
            v = code;
        } else if (f.TypeCode == "X") {
            v = "\"";
            for (int k = 0; k < f.Width; ++k)
                v += k < 4 ? "41" : "20";
            v += "\"";
        } else if (f.TypeCode == "PC") {
            std::snprintf(buf, sizeof buf, "%0*d", int(f.Width), n % 100000);
            v = buf;
        } else {
            v.assign(std::size_t(f.Width), '0');
        }
        if (i != 0)
            line += ',';
        line += v;
    }
    return line + "\r\n";
}

// Records 1..records, each with the code codeOf(n).
template <class CodeOf> std::string pluFile(int records, CodeOf codeOf)
{
    std::string bytes;
    bytes.reserve(std::size_t(records) * pluRecord(1, codeOf(1)).size());
    for (int n = 1; n <= records; ++n)
        bytes += pluRecord(n, codeOf(n));
    return bytes;
}

}  // namespace kvbench
