// What the sales views show of a stored report: the grid columns of each
// report kind, the rows read from its CSV file and the text forms of codes,
// quantities, amounts, hours and dates. No window: the grid view fills its
// grid from these.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sales/lines.h"

namespace sales {

// Report kind index, the same index as the model's sales file list.
enum ReportKind : int { kTrans = 0, kClerk = 1, kHourly = 2, kDept = 3, kPlu = 4, kDailyN = 5 };

// ---- text forms ----

// An amount in minor units ("+000012345", "-5", "-") with `digits` decimals:
// sign kept, leading zeros dropped, "." as the separator whatever the locale.
std::string FormatSalesAmount(std::string_view amount, int digits);
void FormatSalesAmount(std::string& amount, int digits);
// A code field as a 16-bit whole number; nullopt when it is no number or
// lies outside -32768..32767.
std::optional<std::int16_t> salesCode(std::string_view field);
// "-12" for -12, no leading zeros.
std::string codeText(std::int16_t code);
// A quantity field divided by `divisor` as plain decimal text without
// leading or trailing zeros (1500 / 1000 -> "1.5"); nullopt when the field
// is no number or the divisor is 0.
std::optional<std::string> quantityText(std::string_view field, int divisor = 1);
// The hour number as the hour that starts it: 1 -> "0:00", 24 -> "23:00".
std::string hourText(int hourNumber);
// YYMMDD -> "20YY/MM/DD".
std::string dateText(std::string_view yymmdd);

// ---- columns ----

struct GridColumn {
    std::string_view key;  // [ViewSales] key of the header text
    int width;             // twips
};

struct GridLayout {
    std::vector<GridColumn> columns;
    int centredHeaders = 0;                       // headers 0..centredHeaders-1 are centred
    std::vector<std::pair<int, int>> alignments;  // (column, alignment code) of the data cells
    std::string_view titleBox;                    // the sales window's check box whose caption titles the grid
    std::string_view graphParam;                  // graph parameter string; empty: no charts
    std::size_t fields = 0;                       // fields of one CSV record
};

// The layout of a kind on a model; nullopt for a model outside the sales
// models or a kind the model lacks.
std::optional<GridLayout> gridLayout(std::string_view machineName, int kind);
// Base name of the kind's report files ("Trans", "Clerk", ..., "DailyN").
std::string_view reportBaseName(int kind);
// The CSV file of one period's report ("X1", "X2"), cut from a stored sales
// file whose save name (GetSaveFileName of its kind, 1) is saveName.
std::string reportFileName(std::string_view saveName, std::string_view period);

// ---- rows ----

struct RowTexts {
    int currencyDigits = 2;
    int qtyDivisor = 1;
    std::string overDate = "NULL";  // the date text of an "FFFFFF" record
    // The function name of a transaction code ([fncname] / [fncname2] key & code).
    std::function<std::string(std::int16_t)> functionName;
    // Runs before each PLU record (the window lets its events run there).
    std::function<void()> beforePluRecord;
};

// Reads the records of `in` into grid rows, handing each row to `addRow`
// as soon as it is read (rightAlignFirst: its first cell is right-aligned).
// False on a failure (a record cut short by the end of the file, a bad code
// or quantity, a divisor of 0): the rows handed over so far stay.
bool readReportRows(InputReader& in, std::string_view machineName, int kind, const RowTexts& texts,
                    const std::function<void(const std::vector<std::string>&, bool rightAlignFirst)>& addRow);

// The function name the grid shows for a transaction code: [fncname] "key"
// & code, else [fncname2], else the code itself.
std::string salesFunctionName(std::int16_t code);

}  // namespace sales
