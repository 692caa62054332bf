// The items of a transfer, the lists of them, marking the cards of the chosen
// items, the PLU codes edited since the last receive and the PLU send filter.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kavora {

struct TransferFileItem {
    std::string Name;   // Meltsys.ini [FILE] file<n>
    std::string Title;  // Mes_Text.ini [Select File Dialog] file<n>
    std::int32_t PageKind = 0;
    std::string PageNames;  // each page name followed by a TAB
    std::int32_t FileCount = 0;
    std::int32_t Selected = 0;
    std::int32_t HasRecordList = 0;
    std::string SubNames;
};

struct FileInfoEntry {
    std::string Name;
    std::int32_t Count = 0;
};

struct TransferLists {
    std::vector<TransferFileItem> ModelFileList;
    std::vector<TransferFileItem> TransferFileList;
    std::vector<TransferFileItem> SalesFileList;
    std::vector<FileInfoEntry> FileInfoTable;  // entries 1..FileInfoCount; 0 unused
    std::int32_t FileInfoCount = 0;
    // PLU codes chosen since the last receive, keyed by numeric value (-1 = chosen).
    std::map<std::int32_t, std::int16_t> SelectedPluCodes;
    std::int32_t PluHeaderCount = 0;  // record count of the register's PLU header
};

TransferLists& transferLists();

// The item's PageKind page names in order; an empty name where PageNames runs short.
std::vector<std::string> TransferPageNames(const TransferFileItem& item);

void BuildSelectFileList();
void CopyFileListRecords(const std::vector<TransferFileItem>& source, std::vector<TransferFileItem>& dest);
void ClearFileSelection(std::vector<TransferFileItem>& list);
void MarkTransferCards();

void LoadPluFdsHeader();
void SelectPluCode(std::string_view code);
std::int32_t IsPluCodeSelected(std::string_view code);  // -1 chosen, else 0
bool MakePluSendFile();
bool FilterPluFile(std::string_view path);

// Next comma field from position (1-based); position becomes the start of the
// following field, or 0 at the end of the text. Quotes stay in the field.
void SplitCsvLine(std::string_view text, std::int32_t& position, std::string& field);

void LoadFileInfo();

}  // namespace kavora
