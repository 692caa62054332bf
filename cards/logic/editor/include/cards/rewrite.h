// Inserting and removing a record in the PC data files of a card. Every file
// of the card's column groups is rewritten whole from its own records; either
// all files change or none does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cards/editor.h"
#include "kavora/services.h"

namespace cards {

enum class RecordRewrite { Insert, Delete };

// The new bytes of one file of fixed-length records (length bytes each, CR LF
// included). Insert at p: records 1 .. p - 1, the new record, p .. end. The
// new record is `record` (length bytes) when given; otherwise a copy of record
// p (of the last one when p is one past it; blanks and CR LF in an empty file),
// which the caller overwrites. Delete at p: record p left out. nullopt
// (refused) when the byte count is no multiple of the length, the length is
// below 2, a given record is not length bytes, p < 1, p > records + 1
// (insert) or p > records (delete).
std::optional<std::string> rewriteRecordBytes(std::string_view bytes, std::int64_t length, RecordRewrite op,
                                              std::int64_t p, std::string_view record = {});

struct RewriteTarget {
    std::string path;  // Windows form
    std::int64_t length = 0;
    std::string record;  // insert: the new record's bytes ("" for a copy of the neighbour)
};

// Rewrites every target; each new copy is written beside its file before any
// replaces its file. Any failure leaves every file as it was (files already
// replaced get their old bytes back). True when all were rewritten. A last
// record lacking only its CR LF is written with it.
bool rewriteRecordFiles(const std::vector<RewriteTarget>& targets, RecordRewrite op, std::int64_t p);

// The files of the card that hold data: each FieldMap group whose fields
// are stored in a file, with its record length (numbered copies each count).
// With a row, each target's record is that row's fields of the group as the
// card's writer stores them.
std::vector<RewriteTarget> cardRewriteTargets(const kavora::CardData& card, std::int32_t row = -1);

// Inserts a record holding the fields of the record table's row `row` at p in
// every data file of the card, all files committed together. First it
// checks each file as the card's load does: records of the length the load
// measured, each ending in CR LF, the new record of that length, and room in
// what the card can show. 0 when done; otherwise the [Warning Message] number
// of the refusal, and no file was changed.
std::int32_t insertCardRecord(const kavora::CardData& card, std::int64_t p, std::int32_t row);

// Failure injection for tests: kavora::services().rewriteFault.
using RewriteFault = kavora::RewriteFault;

// The rewriter the card window uses: its card's files through
// rewriteRecordFiles. recordRewriter() answers with it unless a test installs
// its own.
class FileRecordRewriter : public RecordRewriter {
public:
    explicit FileRecordRewriter(const kavora::CardData& card) : card_(card) {}
    std::int32_t insertRecord(double p, std::int32_t count, std::int32_t row) override;
    bool deleteRecord(double p, std::int32_t count) override;

private:
    const kavora::CardData& card_;
};

}  // namespace cards
