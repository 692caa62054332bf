// Helpers shared by the record store's files (record table, data files, paged
// files, card load and store, stack reports, whole tables, function texts,
// record paging), grouped by the file that defines them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kavora/carddata.h"

namespace plat {
class PosFile;
}

namespace kavora::detail {

constexpr std::int32_t kTableRecords = 300;  // rows 1..300, 301 for the terminator

// record_table.cpp
std::int32_t fieldColumnOf(const CardData& c, std::int32_t i);
bool validField(const CardData& c, std::int32_t i);
bool isFunctionListOrItem(std::string_view card);

// data_files.cpp
bool noFileGroup(std::string_view name);
std::string ext();
// A group's data file: the name and the PC data extension; a name that
// carries an extension of its own ("FuncText.bck") names its file as is.
std::string dataFile(std::string_view name);
bool fileThere(const std::string& path);
// Something stands under a data file's name (or its numbered name) that
// cannot be read as a file: the box says which file and why.
bool dataFileUnreadable(const CardData& c, std::string_view name);
// The most a whole-table file of this card can hold.
std::uint64_t tableFileBound(const CardData& c, std::int32_t records);
std::int32_t commaFields(std::string_view line);
// Field count and record length L of a file's first line (L includes CR LF).
void firstLineShape(std::string_view bytes, std::int32_t& fields, std::uint64_t& length);
std::string join(const RecordTable& t, std::int32_t first, std::int32_t last, std::int32_t row);
// The file a writer of a group uses: plain, else "fl" & name & block.
std::string writerPath(const CardData& c, std::string_view name);
std::int32_t copiesOf(const CardData& c, std::string_view name);
std::string numberedPath(std::string_view name, std::int32_t copy);

// paged_files.cpp
// Whole records of L bytes, the last one possibly lacking its CR LF.
bool lengthFits(std::uint64_t length, std::uint64_t L, bool endsWithLineEnd);
bool firstLineEndsInCrLf(std::string_view head);
bool endsInCrLf(std::string_view rec);
bool endsWithLineEnd(const plat::PosFile& f);

// card_store.cpp
// A card's key file group "<name>.bck" and the text group <name> it keys.
bool keyedTextGroups(const CardData& c, std::size_t& keys, std::size_t& texts);
// Writes the key file or the text file of keyed texts; false when the group is neither.
bool writeKeyedTexts(CardData& c, std::string_view name);

}  // namespace kavora::detail
