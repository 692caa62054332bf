// The table converters over lines (no files): receive direction (register
// side -> PC side) and send direction (PC side -> register side). A failure
// carries a short reason; the caller then leaves no output file.
#pragma once

#include <string>

#include "cnv_sub.h"
#include "kv/expected.h"

namespace quastran {

template <class T> using Conv = kv::Expected<T, std::string>;

struct KeyColumns {  // FuncText.lnk and FuncText.bck
    Lines rest, keys;
};

// MtToKvK517V
Conv<Lines> ConvertClerkFromMt(const Lines& in);
Conv<Lines> ConvertJoinedFromMt(const Lines& in);  // LOGO_Text, Slip_Text
Conv<KeyColumns> KeyColumnFile(const Lines& in);   // Function
Conv<Lines> ConvertMessageFromMt(const Lines& in);
Conv<Lines> ConvertStackReportFromMt(const Lines& in);
Conv<Lines> ConvertPluListFromMt(const Lines& in);  // LinkPLU, SetPLU
Conv<Lines> ConvertTrainingFromMt(const Lines& in);

// KvToMtK517V
Conv<Lines> ConvertClerkToMt(const Lines& in);
Conv<Lines> ConvertSplitToMt(const Lines& in, std::string_view indexList);  // LOGO_Text, Slip_Text
Conv<Lines> ConvertFunctionToMt(const Lines& rest, const Lines& keys);
Conv<Lines> ConvertMessageToMt(const Lines& in);
Conv<Lines> ConvertStackReportToMt(const Lines& in);
Conv<Lines> ConvertPluListToMt(const Lines& in);  // LinkPLU, SetPLU
Conv<Lines> ConvertGtToMt(const Lines& in);
Conv<Lines> ConvertTrainingToMt(const Lines& in);

inline constexpr std::string_view kLogoSplit = "2,3,4,5,6";
inline constexpr std::string_view kSlipSplit = "2,3,4,5,6,7,8";

}  // namespace quastran
