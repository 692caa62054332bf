// The open card: its field, display and option definitions, its record table
// and the readers and writers of its PC data files. Every operation takes the
// card it works on as its first parameter. The program keeps one card, the one
// being opened or shown (cardData, below). Texts are cp1252 bytes; cells of
// the record table are 84 characters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class PosFile;
}

namespace kavora {

constexpr std::size_t kCellWidth = 84;

// ---------------------------------------------------------------- definitions

struct FieldDef {
    std::string Name;
    std::string ColumnName;
    std::int32_t Column = 0;
    std::string LinkKey = "0";
    std::string TypeCode;
    std::int32_t Width = 0;
    double Maximum = 0;
    double Minimum = 0;
    std::string ControlField;
    std::int32_t FirstOption = -1;
    std::int32_t OptionTotal = 0;
    std::int32_t GroupFileCount = 0;  // 1: no data in the group's file; >= 2: numbered copies
};

struct FieldMapRow {
    std::string Name;
    std::int32_t LastColumn = 0;
    double RecordLength = 0;
    // Fields of a whole-table group's records as its file held them (0: no
    // record read); the store writes that many back.
    std::int32_t FileFieldCount = 0;
};

struct PageLimit {
    std::string Text;
    std::string Letter;
    double Maximum = 0;
    double Minimum = 0;
};

struct DisplayItem {
    std::string FieldName;
    std::int32_t KeyFlag = 0;
    std::int32_t CaptionSide = 0;  // line field 3
    std::string Kind;
    std::int32_t CellColumn = 0;  // field 5
    std::int32_t CellRow = 0;     // field 6
    std::int32_t SpaceAbove = 0;  // field 7, quarter rows
    std::int32_t SpaceLeft = 0;   // field 8, quarter characters
    std::int32_t WidthChars = 0;  // field 9
    std::int32_t FieldIndex = -1;
    std::int32_t ControlIndex = -1;
};

struct OptionEntry {
    std::int32_t ListNo = 0;
    std::string Group;
    std::string ValueText;
    std::string Caption;
};

struct PgmTextEntry {
    std::string Key;
    std::string Text;
};

struct GridCellEntry {
    std::int32_t GridNo = 0;
    std::string GridName;
    std::string GridNames;
};

// ---------------------------------------------------------------- record table

// Cells addressed (column, row) from 0, each exactly 84 characters. Every
// access is checked: outside the shape a read gives "" and a write fails.
class RecordTable {
public:
    void recreate(std::int32_t lastColumn, std::int32_t lastRow);  // bounds inclusive
    void release();
    bool empty() const { return cells_.empty(); }
    std::int32_t lastColumn() const { return cols_ - 1; }
    std::int32_t lastRow() const { return rows_ - 1; }
    bool inside(std::int32_t column, std::int32_t row) const;
    std::string cell(std::int32_t column, std::int32_t row) const;  // 84 characters, "" outside
    std::string rtrimmed(std::int32_t column, std::int32_t row) const;
    std::string trimmed(std::int32_t column, std::int32_t row) const;
    bool set(std::int32_t column, std::int32_t row, std::string_view value);  // padded or cut to 84

private:
    std::size_t offset(std::int32_t column, std::int32_t row) const;
    std::int32_t cols_ = 0, rows_ = 0;
    std::string cells_;
    std::size_t written_ = 0;  // every cell from here on is blank
};

constexpr std::int32_t kPluBlocks = 6;       // blocks 0..5, 1..5 used
constexpr std::int32_t kBlockSlots = 10001;  // slots 0..10000
constexpr std::int32_t kRecordBlockSize = 10000;
constexpr std::int32_t kMaxWindowRows = 300;

// DataKind, how the open card holds its data file: the "ReadWrite" number of
// its field definitions, plus kListCardOffset when the card name contains "List".
// It comes from the INI and may hold any value: one not named here is a record file.
constexpr std::int32_t kTableKind = 0;          // table card: the whole data file is held in the record table
constexpr std::int32_t kRecordFileKind = 1;     // record file, read a page at a time
constexpr std::int32_t kPluRecordFileKind = 2;  // record file whose records use PLU data
constexpr std::int32_t kPluFileKind = 4;        // PLU-like file, read a page of codes at a time
constexpr std::int32_t kPluRefFileKind = 5;     // PLU-like file whose code boxes other than the key refer to PLU codes
constexpr std::int32_t kListCardOffset = 10;    // added for a list card, shown as a grid
constexpr std::int32_t kTableListKind = kTableKind + kListCardOffset;                  // list card of a table
constexpr std::int32_t kRecordFileListKind = kRecordFileKind + kListCardOffset;        // list card of a record file
constexpr std::int32_t kPluRecordFileListKind = kPluRecordFileKind + kListCardOffset;  // list card over PLU data
constexpr std::int32_t kPluFileListKind = kPluFileKind + kListCardOffset;              // list card of a PLU-like file
constexpr std::int32_t kPluRefFileListKind = kPluRefFileKind + kListCardOffset;        // as kPluRefFileKind, as a list

// A table card, list or not: its whole data file is in the record table.
constexpr bool isWholeTableKind(std::int32_t kind) { return kind == kTableKind || kind == kTableListKind; }
// A PLU-like file, list or not: paged by its codes.
constexpr bool isPluLikeKind(std::int32_t kind)
{
    return kind == kPluFileKind || kind == kPluRefFileKind || kind == kPluFileListKind || kind == kPluRefFileListKind;
}
// A record file whose records use PLU data: the PLU definitions are loaded first.
constexpr bool usesPluDataKind(std::int32_t kind)
{
    return kind == kPluRecordFileKind || kind == kPluRecordFileListKind;
}
// A list card: the card name contains "List".
constexpr bool isListCardKind(std::int32_t kind) { return kind >= kListCardOffset; }

// DispMode, the family of display definition files the card is read from.
constexpr std::int32_t kDispModeService = 1;  // service family, DispSrv and SRV_Text
constexpr std::int32_t kDispModeProgram = 2;  // program family, DispPgm and PGM_Text
constexpr std::int32_t kDispModeNone = 3;     // no display settings: texts from Mes_Text only

struct CardData {
    // card identity
    std::string CurrentFileCode;
    std::int32_t DispMode = kDispModeProgram;
    // field definitions
    std::vector<FieldDef> FieldTable;
    std::int32_t FieldCount = 0;
    std::vector<std::string> LoadedFieldNames;
    std::vector<std::string> FieldNameList;
    std::string FieldMapNames;
    std::int32_t FieldMapCount = 0;
    std::vector<FieldMapRow> FieldMap;
    std::int32_t DataKind = kTableKind;  // access kind: kTableKind or another code above
    std::vector<PageLimit> PageLimitList;
    // display definitions
    std::vector<DisplayItem> DisplayItems;
    std::int32_t DisplayItemCount = 0;
    std::int32_t LayoutMax1 = 0, LayoutMax2 = 0;
    // options and texts
    std::vector<OptionEntry> OptionList;
    std::int32_t OptionCount = 0;
    bool BitTableFound = false;
    std::vector<PgmTextEntry> PgmTextTable;
    std::int32_t PgmTextCount = 0;
    // geometry
    std::int32_t CharHeight = 0, CharWidth = 0;
    std::vector<GridCellEntry> GridCellInfo;
    std::vector<std::int32_t> GridColumnWidths;
    // record table
    RecordTable RecordData;
    std::int32_t RecordColumnCount = 0;
    std::vector<std::int32_t> ColumnAttributes;
    std::int32_t RecordsLoaded = 0;
    std::int32_t LoadedRecordCount = 0;
    std::int32_t CurrentRecordIndex = 1;
    std::int32_t MaxRecordCount = 300;
    std::int32_t FunctionTextRow = 0;
    double PluRecordCount = 0;
    std::int32_t RecordFileCount = 0;
    std::string DataBlockSuffix = "01";
    // PLU set
    std::vector<char> PluCodeList;  // kPluBlocks x kBlockSlots x 4 characters
    std::int32_t PluRecordNo = 0, PluRecordOffset = 0, PluCurrentRecord = 1;
    std::int32_t PluPageNo = 0, PluPageFirst = 0, PluPageLast = 0;
    std::string PluPageFromCode, PluPageToCode;
    std::int32_t PluScrollBase = 0;
    // record set
    std::vector<std::string> RecordCodeList;  // slots 0..10000, 12 characters
    std::int32_t RecordKeyLength = 0;
    std::int32_t RecordNo = 0, RecordOffset = 0, RecordPosition = 1;
    std::int32_t RecPageNo = 0;
    double RecPageFirst = 0, RecPageLast = 0;
    std::string RecPageFromCode, RecPageToCode;
    std::int32_t RecScrollBase = 0;
    // function texts
    std::vector<std::string> FunctionTextLines;  // rows 0..384
    RecordTable FunctionTextPairs;               // addressed (column, row) here: columns 0..4
    // The function texts of a function-key card in file order: the code of
    // each (its "<name>.bck" line) and its text cells. The card's rows show
    // the text of their key's code; a store writes this table back.
    struct KeyedText {
        std::string code;
        std::vector<std::string> cells;
    };
    std::vector<KeyedText> FunctionKeyTexts;
    bool FunctionTextsKeyed = false;
    // stack reports
    double StackRecordLength = 0;
    std::int32_t SaveState = 0;
    // link state
    std::string LinkSection;
    std::int32_t LinkRecordLimit = 0;
    std::int32_t LinkRecordCount = 0;
    bool LinkDeleteMode = false;
    std::int32_t LinkMode = 0;
};

// The program's one open card, handed to the operations below by their callers.
CardData& cardData();
void resetCardData();

// --------------------------------------------------------- field definitions

bool LoadCtrlData(CardData& c, std::string_view fileCode);
// Whether a field definition file gives "num" for the card's section. A card
// without one would open with no fields, as if its data were gone: the field
// definition message is shown with the names of the files read, and false.
bool CtrlDataDefined(std::string_view fileCode);
void AddFieldMapName(CardData& c, std::string_view name);
void InitFieldMap(CardData& c);
std::int32_t GetFieldMapCount(const CardData& c);
std::int32_t FindFieldIndex(const CardData& c, std::string_view name);
std::int32_t GetFieldColumn(const CardData& c, std::string_view groupName, std::int32_t column);
bool IsFieldDataAvailable(const CardData& c, std::string_view name, std::int32_t mode);
void BuildFieldNameList(CardData& c, std::int32_t mode);
std::int32_t GetCtrlReadWrite(std::string_view fileCode, std::string_view cardName);
std::string GetCtrlBlock(std::string_view section);
std::int32_t GetCtrlBlockNumber(std::string_view section);
bool IsCtrlModeNotFile(std::string_view section);
inline bool isModeFile(std::string_view section) { return !IsCtrlModeNotFile(section); }
bool IsPluCodeCheckOn(std::string_view section);
// True when the section's "HourMinute" list (field names, comma-separated)
// names the field: its value is a time of day written hhmm.
bool IsHourMinuteField(std::string_view section, std::string_view fieldName);
bool GetStackRangeType(std::string_view key, std::int32_t& number);
std::string GetStackRangeDefs(std::string_view key, std::int32_t width, std::string& fromCode, std::string& toCode);
void LoadCtrlDataPages(CardData& c);
// Type code helpers: the decimal count of "PD<n>"/"PF<n>" (0 when absent).
std::int32_t decimalCount(std::string_view typeCode);

// ------------------------------------------------------- display definitions

bool LoadDispDefs(CardData& c, std::string_view cardName);
// As CtrlDataDefined, for the display definition files of the program family
// (DispMode 2; true in the service family).
bool DispDefsDefined(const CardData& c, std::string_view cardName);
// Whether the program card has a display definition that opens: "num" and
// lines that parse. When not, the box of a missing definition; nothing else
// changes, so the caller stays where it is.
bool DispDefsUsable(const CardData& c, std::string_view cardName);
void ApplyPgmTexts(CardData& c);
std::int32_t FindDisplayItemIndex(const CardData& c, std::string_view name);
std::int32_t FindKeyDisplayItem(const CardData& c);
bool IsControlFieldAvailable(const CardData& c, std::string_view name);
std::int32_t IsApplyOn();
std::int32_t IsCreateDeleteOn();
std::string GetDelReference();
bool IsLabelKeyPresent(const CardData& c, std::string_view cardName);
bool LoadDisplaySettings(const CardData& c, std::string_view section, std::string_view key, std::int32_t& first,
                         std::int32_t& second);

// ------------------------------------------------------ options and texts

bool LoadBitTable(CardData& c, std::string_view cardName);
void SortOptionsByList(CardData& c, std::int32_t count);
void RefreshOptionList(CardData& c, std::int32_t count);
void AttachFieldOptions(CardData& c, std::int32_t first, std::int32_t total, std::string_view group,
                        std::int32_t listNo);
std::string GetOptionCaption(const CardData& c, std::int32_t first, std::int32_t total, double number);
// The position i, relative to `first`, of the first OptionList entry in
// [first, first + count) whose value text reads (Val) as `value`; -1 when
// there is none or count <= 0.
std::int32_t FindOptionIndex(const CardData& c, std::int32_t first, std::int32_t count, std::int32_t value);
std::int32_t GetTextKeyList(const CardData& c, std::string_view section, std::string& list);
void LoadPgmTextTable(CardData& c, std::string_view cardName);
std::int32_t LoadMesTextLabels(CardData& c, std::string_view section);
std::int32_t LoadMesTextKeys(CardData& c, std::string_view section);

// ------------------------------------------------------ font and grid geometry

// What GetFontMetrics needs of a window: its font and the metrics of its
// device context (pixels). Each step reports failure with false.
class FontWindow {
public:
    virtual ~FontWindow() = default;
    virtual bool setFontName(std::string_view name) = 0;
    virtual bool setFontSize(double points) = 0;
    virtual bool setFontStyle(bool bold, bool italic) = 0;
    virtual bool fontSize(double& points) const = 0;
    virtual bool textMetrics(std::int32_t& tmHeight, std::int32_t& tmAveCharWidth) const = 0;
};
bool GetFontMetrics(CardData& c, FontWindow& window);
void InitGridCellInfo(CardData& c, std::int32_t count);
void AddGridCellName(CardData& c, std::int32_t gridNo, std::string_view name);
// What SetGridColumns needs of a grid.
class GridColumns {
public:
    virtual ~GridColumns() = default;
    virtual std::int32_t cols() const = 0;
    virtual std::int32_t colWidth(std::int32_t column) const = 0;
    virtual void setRow(std::int32_t row) = 0;
};
void SetGridColumns(CardData& c, GridColumns& grid);

}  // namespace kavora

// The record store, one header per concern.
#include "kavora/records/card_store.h"
#include "kavora/records/data_files.h"
#include "kavora/records/function_texts.h"
#include "kavora/records/paged_files.h"
#include "kavora/records/record_paging.h"
#include "kavora/records/record_table.h"
#include "kavora/records/stack_reports.h"
#include "kavora/records/whole_tables.h"
