// Linked data: the list links and companion records of LINKING.INI, the
// record counts of FDS.lnk and the register files' .fds descriptors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavora {

struct CardData;

// What the list link needs of a window: its controls by index, each with a
// tag and (for list controls) a list position.
class LinkControl {
public:
    virtual ~LinkControl() = default;
    virtual std::string tag() const = 0;
    virtual std::int32_t listIndex() const = 0;
    virtual void setListIndex(std::int32_t index) = 0;
};
class LinkForm {
public:
    virtual ~LinkForm() = default;
    virtual std::int32_t controlCount() const = 0;
    virtual LinkControl* control(std::int32_t index) = 0;
};

struct LinkDescriptor {
    std::int32_t KeyLength = 0;  // bytes; codes are written with twice as many digits
    std::int32_t Capacity = 0;
};

std::string linkingIniPath();  // IniDir & "LINKING.INI"
void CheckLinkDataType(const CardData& c, std::string_view section, LinkForm& form, LinkControl& box);
void UpdateLinkedControls(const CardData& c, std::string_view section, LinkForm& form, LinkControl& box);
void ReadLinkDataType(CardData& c, std::string_view section, std::int32_t& maximum, std::int32_t& count);
void ReadFdsFile(const CardData& c, std::string_view section, std::int32_t& maximum, std::int32_t& count);
void UpdateRecordInFile(std::string_view fileCode, std::int32_t count);
bool CollectLinkedFiles(const CardData& c);
// false when a linked file could not be rewritten (the file is then unchanged
// and later linked files are not touched; a box has told the user).
bool RewriteLinkedFiles(const CardData& c, double code);
bool DeleteLinkedRecords(const CardData& c, double code);
// false when no descriptor exists for the code (descriptor then all 0).
bool ReadLinkedRecords(LinkDescriptor& descriptor, std::string_view fileCode);
std::int32_t GetFileInfoWidth(const CardData& c, std::int32_t fieldIndex);
void ResetLinkMode(CardData& c);

}  // namespace kavora
