// Turning an upload into a report set: the folder named after the register's
// clock under SalesReportDir, one CSV file per kind, the merges of the
// transaction texts and the clerk sales, and the X1/X2 files cut from them.
// The choice of reports is read from, and unticked in, a SalesChoice; every
// untick is also passed to onUntick so the window's boxes follow.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sales/choice.h"

namespace sales {

struct CodeRange {
    long from = 0, to = 0;  // 1-9999 = every line, 0-0 = report not made
    bool all() const { return from == 1 && to == 9999; }
    bool none() const { return from == 0 && to == 0; }
};
struct ReportRanges {
    CodeRange x1, x2;
};

class SalesConversion {
public:
    explicit SalesConversion(SalesChoice& choice) : choice_(choice) {}

    std::function<void(std::string_view box)> onUntick;
    std::string strSalesDate, strSalesTime;

    // False: no clock file, an odd clock, the user keeps an existing set, a
    // folder that cannot be made, or no selected kind with data: nothing was
    // saved, and the caller shows [SaveSales] MV-NGmsg. True: the set is
    // stored; setEntered tells whether its folder became the current one
    // (when not, a box has said so and the viewers cannot open it now).
    bool SaveUploadedSales();
    bool setEntered = false;
    // "MM_DD_20YY_hh_mm" from the clock file in the current folder; "" when it
    // is missing, holds fewer than five values or a value out of its range.
    static std::string GetEcrDateTimeFolder();
    bool ConvertUploadedSales(const std::string& folder);
    bool ConvertDatToCsv(std::string_view kind, std::string_view base, const std::string& folder,
                         std::string_view cutList);
    bool MergeTransFiles(std::string_view base1, std::string_view base2, const std::string& folder,
                         std::string_view cutList);
    bool MergeClerkFiles(std::string_view base1, std::string_view base2, const std::string& folder,
                         std::string_view cutList);

    void CreateX1X2File(std::string_view base, const std::string& folder, int index);
    ReportRanges GetDeptRange() const { return rangesOf(choice_.x1Dept, choice_.x2Dept); }
    ReportRanges GetPluRange() const { return rangesOf(choice_.x1Plu, choice_.x2Plu); }
    static bool SplitX1X2File(std::string_view base, const std::string& folder, std::string_view suffix,
                              std::string_view cutList, CodeRange range);

    // Unticks the boxes of a kind (an empty main file).
    void checkOff(std::string_view kind);

private:
    static ReportRanges rangesOf(const RangeGroup& x1, const RangeGroup& x2);
    void untick(std::string_view box);
    bool writeKindCsv(const std::string& path, std::string_view bytes);
    bool keepKindCsvs();
    SalesChoice& choice_;
    // Inside SaveUploadedSales: a kind's own CSV goes to the staged set
    // without waiting for the disk (listed in kindCsvs_); one still there after
    // the conversion is written durably before the set is committed.
    bool staging_ = false;
    std::vector<std::string> kindCsvs_;
};

// Creates a folder and the missing folders above it (Windows path).
bool makeFolders(std::string_view folder);

}  // namespace sales
