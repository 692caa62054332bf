// The open card: its field, display and option definitions, its record table
// and the readers and writers of its PC data files. One set of tables for the
// whole program, always describing the card being opened or shown. Texts are
// cp1252 bytes; cells of the record table are 84 characters.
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
    std::int32_t cols_ = 0, rows_ = 0;
    std::vector<std::string> cells_;
};

constexpr std::int32_t kPluBlocks = 6;       // blocks 0..5, 1..5 used
constexpr std::int32_t kBlockSlots = 10001;  // slots 0..10000
constexpr std::int32_t kRecordBlockSize = 10000;
constexpr std::int32_t kMaxWindowRows = 300;

struct CardData {
    // card identity
    std::string CurrentFileCode;
    std::int32_t DispMode = 2;
    // field definitions
    std::vector<FieldDef> FieldTable;
    std::int32_t FieldCount = 0;
    std::vector<std::string> LoadedFieldNames;
    std::vector<std::string> FieldNameList;
    std::string FieldMapNames;
    std::int32_t FieldMapCount = 0;
    std::vector<FieldMapRow> FieldMap;
    std::int32_t DataKind = 0;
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

CardData& cardData();
void resetCardData();

// --------------------------------------------------------- field definitions

bool LoadCtrlData(std::string_view fileCode);
// Whether a field definition file gives "num" for the card's section. A card
// without one would open with no fields, as if its data were gone: the field
// definition message is shown with the names of the files read, and false.
bool CtrlDataDefined(std::string_view fileCode);
void AddFieldMapName(std::string_view name);
void InitFieldMap();
std::int32_t GetFieldMapCount();
std::int32_t FindFieldIndex(std::string_view name);
std::int32_t GetFieldColumn(std::string_view groupName, std::int32_t column);
bool IsFieldDataAvailable(std::string_view name, std::int32_t mode);
void BuildFieldNameList(std::int32_t mode);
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
void LoadCtrlDataPages();
// Type code helpers: the decimal count of "PD<n>"/"PF<n>" (0 when absent).
std::int32_t decimalCount(std::string_view typeCode);

// ------------------------------------------------------- display definitions

bool LoadDispDefs(std::string_view cardName);
// As CtrlDataDefined, for the display definition files of the program family
// (DispMode 2; true in the service family).
bool DispDefsDefined(std::string_view cardName);
// Whether the program card has a display definition that opens: "num" and
// lines that parse. When not, the box of a missing definition; nothing else
// changes, so the caller stays where it is.
bool DispDefsUsable(std::string_view cardName);
void ApplyPgmTexts();
std::int32_t FindDisplayItemIndex(std::string_view name);
std::int32_t FindKeyDisplayItem();
bool IsControlFieldAvailable(std::string_view name);
std::int32_t IsApplyOn();
std::int32_t IsCreateDeleteOn();
std::string GetDelReference();
bool IsLabelKeyPresent(std::string_view cardName);
bool LoadDisplaySettings(std::string_view section, std::string_view key, std::int32_t& first, std::int32_t& second);

// ------------------------------------------------------ options and texts

bool LoadBitTable(std::string_view cardName);
void SortOptionsByList(std::int32_t count);
void RefreshOptionList(std::int32_t count);
void AttachFieldOptions(std::int32_t first, std::int32_t total, std::string_view group, std::int32_t listNo);
std::string GetOptionCaption(std::int32_t first, std::int32_t total, double number);
// The position i, relative to `first`, of the first OptionList entry in
// [first, first + count) whose value text reads (Val) as `value`; -1 when
// there is none or count <= 0.
std::int32_t FindOptionIndex(std::int32_t first, std::int32_t count, std::int32_t value);
std::int32_t GetTextKeyList(std::string_view section, std::string& list);
void LoadPgmTextTable(std::string_view cardName);
std::int32_t LoadMesTextLabels(std::string_view section);
std::int32_t LoadMesTextKeys(std::string_view section);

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
bool GetFontMetrics(FontWindow& window);
void InitGridCellInfo(std::int32_t count);
void AddGridCellName(std::int32_t gridNo, std::string_view name);
// What SetGridColumns needs of a grid.
class GridColumns {
public:
    virtual ~GridColumns() = default;
    virtual std::int32_t cols() const = 0;
    virtual std::int32_t colWidth(std::int32_t column) const = 0;
    virtual void setRow(std::int32_t row) = 0;
};
void SetGridColumns(GridColumns& grid);

// ------------------------------------------------------------ record table

void ResetRecordCount();
void IncRecordCount();
void UpdateRecordCount(std::int32_t n);
std::int32_t GetRecordCount();
std::int32_t GotoLastRecord();
bool IsTableFull();
std::int32_t IsTextFieldChanged(std::string_view value, std::int32_t i);
std::int32_t IsCodedTextFieldChanged(std::string_view value, std::int32_t i);
std::int32_t IsNumberFieldChanged(std::string_view value, std::int32_t i);
void StoreFieldValue(std::string_view value, std::int32_t i);
std::string GetFieldByDefName(std::int32_t i, std::int32_t row);
std::int32_t FindColumnFields(std::string_view group, std::int32_t& count);
std::int32_t MatchKeyInColumn(std::string_view value, std::int32_t column, std::string_view typeCode);
std::int32_t LocateRecordByKey(std::string_view value);
std::int32_t FindTableRecordByKey(std::string_view value);
std::int32_t GotoRecordByKey(std::string_view value);
void ClearWorkArrays();
bool isFunctionCard(std::string_view cardName);

// ------------------------------------------------------------ PC data files

// WorkDir path of a file named from definition values; "" when the name is not
// a plain file name (logged), which every caller treats as a missing file.
std::string workPath(std::string_view fileName);
// A data-file name a definition may give: no folder, drive or "..", not "."
// (names starting with \ ^ # [ are items, not files, and are not asked).
bool isPlainDataFileName(std::string_view name);
std::int32_t ProbeDataFile(std::string& name, std::int32_t& fieldCount);
bool OpenBinaryDataFile(std::string_view name, std::string& path);
bool DataFilesExist();
std::int32_t DetectNumberedFiles(std::string_view name);
std::int32_t MarkGroupFileMissing(std::string_view name);
std::int32_t GetGroupFileCount(std::string_view name);
std::int32_t CountStoredFields(std::string_view name);
std::int32_t BuildDefaultRow(std::string_view name, std::int32_t firstColumn);
// Reads the first line of bytes into row `row` from column RecordColumnCount + 1.
void ReadFirstLine(std::string_view bytes, double fileLength, std::int32_t row, std::int32_t& fieldCount,
                   double& recordLength);
// Splits one record (CR LF included) into k fields from column RecordColumnCount + 1.
void SplitRecord(std::string_view record, std::int32_t k, std::int32_t row);

// ------------------------------------------------------------ paged files

bool LoadRecords(std::int32_t mode, std::int32_t first, std::int32_t second);
std::int32_t LoadGroupFirstPage(std::string_view name, std::int32_t first, std::int32_t most, double& recordLength);
std::int32_t LoadGroupPage(std::string_view name, std::int32_t& columns, std::int32_t first, std::int32_t most,
                           double recordLength);
std::int32_t ScrollGroupWindow(std::string_view name, std::int32_t& columns, std::int32_t direction,
                               double recordLength);
std::string pluCode(std::int32_t record);  // the 4 characters of PluCodeList for a record
// Records a paged card can show: the PLU set's code list, or one block of record codes.
std::int32_t PagedCapacity(bool pluSet);
// The record length of a paged file's bytes as the load reads them: whole
// records of the first line's length, CR LF included, each ending in CR LF
// (the last may lack it); 0 for no bytes, nullopt when they are not such records.
std::optional<std::uint64_t> PagedRecordLength(std::string_view bytes);
// The same of an open file, read in chunks: a large file is never held whole.
std::optional<std::uint64_t> PagedRecordLength(const plat::PosFile& file);

// ------------------------------------------------------------ load and store

bool LoadCardData();
void StoreCardData();
void MarkFileForTransfer(std::string_view name);

// ------------------------------------------------------------ stack reports

bool LoadStackReport();
std::int32_t ReadStackBlock(std::string_view name);
std::int32_t LocateStackBlock(std::int32_t block, std::string_view bytes, double& end, std::int32_t& start);
void SaveStackReport();
void WriteStackBlock(std::string_view name);
bool StackBlockHasRoom();

// ------------------------------------------------ whole tables and function texts

void PrepareCardTable();
std::int32_t FillRowNumberColumn(std::string_view name);
std::int32_t LoadTextGroup(std::string_view name);
void WriteTextDataFile(std::string_view name, std::int32_t lastColumn, std::int32_t firstColumn);
std::int32_t CountColumnRecords(std::int32_t column);
std::int32_t ReadFunctionTextFiles(std::string_view name);
void WriteFunctionTextPairs();
std::int32_t FindFunctionItem(std::int32_t& fieldIndex, std::int32_t& direction);
// Function texts read with their key file ("<name>.bck"): every card holds
// each text in its record's own row, none in a separate text row.
bool FunctionTextsInOwnRows();
// The function-key code of a record of a function card (its first column), -1 when none.
std::int32_t FunctionKeyCodeOf(std::int32_t row);
// The first record of a function card whose key has the card name (card "Function" & suffix), 0 when none.
std::int32_t FunctionKeyRecordOf(std::string_view card);

// ------------------------------------------------------------ record paging

void RecordToPageRow(std::int32_t record, std::int32_t& slot, std::int32_t& block);
void GotoPluPage();
void GotoRecordPage();
bool ReadPluRecord(std::int32_t record);
bool ReadRecord(std::int32_t record);
bool ReadCurrentPluRecord(std::int32_t record);
bool ReadCurrentRecord(std::int32_t record);
std::int32_t FindPluRecord(std::string& code, std::int32_t mode, std::int32_t& record);
std::int32_t FindRecord(std::string& code, std::int32_t mode, std::int32_t& record);
void WritePluRecords(std::string_view name, std::int32_t lastColumn, std::int32_t firstColumn, double recordLength);
void WriteRecords(std::string_view name, std::int32_t lastColumn, std::int32_t firstColumn, double recordLength);
bool LoadRecordPage(std::int32_t mode, std::int32_t first, std::int32_t second);

}  // namespace kavora
