// Helpers shared by the card-data sources.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kavora/carddata.h"
#include "kavora/runtime.h"

namespace kavora::detail {

// [section] key from the first Ctrldata file that holds it.
std::optional<NumberedHit> ctrlValue(std::string_view section, std::string_view key, std::uint32_t size = kIniBuf);
// OK box: message mes<text> of [Warning Message] under [Warning Title] mes<title>.
void warn(std::int32_t text, std::int32_t title);
// Comma split with the last field running to the end; nullopt when the line has
// fewer than `fields` fields.
std::optional<std::vector<std::string>> splitFields(std::string_view line, std::size_t fields);
// Leading number rounded half to even into 16 bits; nullopt outside the range.
std::optional<std::int32_t> int16Of(std::string_view text);
std::string twoDigits(std::int32_t n);  // "01".."09", then plain
bool startsWith(std::string_view s, std::string_view prefix);
// The byte form of a file's complete records: a last line lacking only its CR LF counts.
std::int32_t wholeRecords(std::uint64_t length, std::uint64_t recordLength);

// The number of lines kv::splitLines would make of a text fed in pieces of
// any size, without building them: CR LF, a lone LF and a lone CR each end a
// line, a last line without an end counts, an end at the very end adds none.
class LineCounter {
public:
    void feed(std::string_view piece);
    std::int64_t count() const { return ends_ + (open_ ? 1 : 0); }

private:
    std::int64_t ends_ = 0;
    bool afterCr_ = false;  // the last byte fed was a CR: an LF first in the next piece ends no line
    bool open_ = false;     // bytes fed since the last line end
};

// LineCounter's count of a file (0 when it cannot be read), kept with the
// file's identity: a card build asks for it on every switch.
std::int32_t dataFileLineCount(const std::string& path);

}  // namespace kavora::detail
