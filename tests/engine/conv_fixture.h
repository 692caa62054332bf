// Shared helpers of the conversion tests: table files written on the fly and
// one-call conversions in a scratch folder.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "conv/conversion.h"
#include "plat/testing.h"

namespace convtest {

struct Rec {
    unsigned id = 0;
    std::map<int, int> pattern;
    std::map<int, std::string> pieces;  // index fldMax = closing piece
};

inline std::string tableText(const std::vector<Rec>& recs, int fldMax = 80, bool terminator = true)
{
    std::ostringstream s;
    s << "FLD_MAX: " << fldMax << "\r\n";
    auto emit = [&](const Rec& r) {
        char id[8];
        std::snprintf(id, sizeof id, "%04X", r.id);
        s << "BEGIN:\r\n" << id << "\r\n";
        for (int k = 0; k < fldMax; ++k) {
            auto it = r.pattern.find(k);
            s << (it == r.pattern.end() ? 0 : it->second) << ((k % 16 == 15) ? "\r\n" : " ");
        }
        for (int k = 0; k <= fldMax; ++k) {
            auto it = r.pieces.find(k);
            s << "P" << k << " \"" << (it == r.pieces.end() ? "" : it->second) << "\"\r\n";
        }
        s << "END:\r\n";
    };
    for (const auto& r : recs)
        emit(r);
    if (terminator)
        emit(Rec{0xFFFF, {}, {}});
    return s.str();
}

inline bool fileExists(const std::string& native)
{
    std::ifstream f(native);
    return f.good();
}

// A scratch folder holding MELTRIN.INI and the work files of one conversion.
struct Scratch {
    plat::testing::ScopedEnv env;
    engine::ConversionEngine eng;

    Scratch(int textConv = 1, int pluTextIdx = 0)
    {
        setIni(textConv, pluTextIdx);
        eng.setStartFolder(env.winPath());
    }
    void setIni(int textConv, int pluTextIdx)
    {
        env.write("MELTRIN.INI", "[Meltrin Etc]\r\nTextConv=" + std::to_string(textConv) +
                                     "\r\n[Serial Port Information]\r\nPLUTextIdx=" + std::to_string(pluTextIdx) +
                                     "\r\n");
    }
    // Loads `recs` as the field table (and, when given, `ram` as the RAM table).
    int loadField(const std::vector<Rec>& recs, int fldMax = 80)
    {
        env.write("cnvfiltb.dat", tableText(recs, fldMax));
        return engine::LoadFieldTable(env.winPath());
    }
    int loadRam(const std::vector<Rec>& recs, int fldMax = 80)
    {
        env.write("cnvramtb.dat", tableText(recs, fldMax));
        return engine::LoadRamTable(env.winPath());
    }
    // Converts `input` in `direction` for `dataId`; the output file's bytes in *out
    // ("<none>" when no output file was created).
    int convert(int dataId, int direction, const std::string& input, std::string* out)
    {
        const std::string text = env.path() + "/work.txt", reg = env.path() + "/work.reg";
        std::remove(text.c_str());
        std::remove(reg.c_str());
        env.write(direction == 1 ? "work.txt" : "work.reg", input);
        eng.DataId = dataId;
        eng.TextFormFile = env.winPath() + "\\work.txt";
        eng.RegisterFormFile = env.winPath() + "\\work.reg";
        const int r = direction == 1 ? eng.ConvertToRegisterForm() : eng.ConvertToTextForm();
        const std::string& o = direction == 1 ? reg : text;
        *out = fileExists(o) ? plat::testing::readAll(o) : "<none>";
        return r;
    }
};

}  // namespace convtest
