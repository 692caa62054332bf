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

namespace cards {

enum class RecordRewrite { Insert, Delete };

// The new bytes of one file of fixed-length records (length bytes each, CR LF
// included). Insert at p: records 1 .. p - 1, record p twice, p + 1 .. end;
// p one past the last record appends a copy of the last one (blanks and CR LF
// in an empty file), which the caller overwrites. Delete at p: record p left
// out. nullopt (refused) when the byte count is no multiple of the length, the
// length is below 2, p < 1, p > records + 1 (insert) or p > records (delete).
std::optional<std::string> rewriteRecordBytes(std::string_view bytes, std::int64_t length, RecordRewrite op,
                                              std::int64_t p);

struct RewriteTarget {
    std::string path;  // Windows form
    std::int64_t length = 0;
};

// Rewrites every target; each new copy is written beside its file before any
// replaces its file. Any failure leaves every file as it was (files already
// replaced get their old bytes back). True when all were rewritten.
bool rewriteRecordFiles(const std::vector<RewriteTarget>& targets, RecordRewrite op, std::int64_t p);

// The files of the open card that hold data: each FieldMap group whose fields
// are stored in a file, with its record length (numbered copies each count).
std::vector<RewriteTarget> cardRewriteTargets();

// Failure injection for tests: the k-th target (from 1) fails while its new
// copy is written, or when it is to replace the file. 0: none.
struct RewriteFault {
    std::int32_t failWrite = 0;
    std::int32_t failCommit = 0;
};
void setRewriteFault(RewriteFault fault);

// The rewriter the card window uses: the open card's files through
// rewriteRecordFiles. recordRewriter() answers with it unless a test installs
// its own.
class FileRecordRewriter : public RecordRewriter {
public:
    bool insertRecord(double p, std::int32_t count) override;
    bool deleteRecord(double p, std::int32_t count) override;
};

}  // namespace cards
