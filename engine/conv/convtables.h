// The five conversion table files beside the communication program: three
// character tables (loaded and checked only) and the two tables of format
// expressions the converter looks up by data id.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

constexpr int kMaxFieldMax = 80;
constexpr int kMaxRecords = 100;  // terminator included

struct ConversionRecord {
    std::uint16_t Id = 0;
    std::array<std::uint8_t, kMaxFieldMax> Pattern{};
    std::vector<std::string> Pieces;  // FieldMax + 1; the last one closes the expression
};

struct ConversionTable {
    int FieldMax = 0;
    int RecordLines = 0;
    std::vector<ConversionRecord> Records;  // terminator included; empty when the load failed
};

struct CharTable {
    int TableSize = 0;
    std::vector<std::array<std::uint8_t, 4>> Entries;
};

struct ConversionTables {
    std::array<CharTable, 3> Char;
    ConversionTable Field;  // cnvfiltb.dat
    ConversionTable Ram;    // cnvramtb.dat
    int FdsLength = kMaxFieldMax + 9;
};

// The process-wide tables.
ConversionTables& Tables();

// Each loader reads its file by bare name in `folder` (Windows form) and
// returns 0 or a table-load result (55, 60..65).
int LoadCharTable1(std::string_view folder);
int LoadCharTable2(std::string_view folder);
int LoadCharTable3(std::string_view folder);
int LoadFieldTable(std::string_view folder);
int LoadRamTable(std::string_view folder);

struct LoadResult {
    int step = 0;    // 10..15, 0 when everything loaded
    int result = 0;  // 0 or the failing step's result
};

// Loads all five files in their order and stops at the first failure; the
// tables loaded before it stay.
LoadResult LoadConversionTables(std::string_view folder);

}  // namespace engine
