/*
 * Takes the user's choice from a list of titles and marks the matching entries of the transfer
 * list for the run. The window's lines follow ModelFileList while the marks go to
 * TransferFileList, so both must keep their titles in the same order.
 */
#include "transfer/selectfile.h"

#include "kavora/filelist.h"
#include "kavora/mssage.h"
#include "kavora/runtime.h"
#include "transfer/convert.h"
#include "msgbox/msgbox.h"

namespace transfer {

using namespace kavora;

std::vector<std::string> SelectFileLogic::titles() const
{
    std::vector<std::string> out;
    for (const TransferFileItem& item : transferLists().ModelFileList)
        out.push_back(item.Title);
    return out;
}

bool SelectFileLogic::hasNothing(std::size_t line)
{
    return readIni(meltsysPath(), "FILE", "file" + std::to_string(line + 1) + "maxnum", kIniBufLong) == "0";
}

void SelectFileLogic::load() { filesFromPC_ = false; }

bool SelectFileLogic::ok(const std::vector<bool>& selected, bool fromPC, int pluRecValue)
{
    auto& list = transferLists().TransferFileList;
    const std::vector<std::string> lines = titles();
    bool any = false;
    for (std::size_t i = 0; i < selected.size(); ++i)
        any = any || selected[i];
    if (!any || list.empty())
        return false;
    // Each line finds its item by title; the search never looks past the
    // last entry.
    std::size_t j = 0;
    // The search goes on behind the previous hit, so two lines with one title mark two entries in
    // turn. Marks are only added here; the driver clears the old ones before a receive.
    for (std::size_t i = 0; i < lines.size() && i < selected.size(); ++i) {
        while (j + 1 < list.size() && list[j].Title != lines[i])
            ++j;
        if (selected[i])
            list[j].Selected = 1;
        if (j + 1 < list.size())
            ++j;
    }
    // Where the data come from is decided only when the choice is accepted.
    filesFromPC_ = fromPC;
    pluRecChecked_ = pluRecValue == 1;
    dlgResult_ = true;
    return true;
}

void SelectFileLogic::cancel() { dlgResult_ = false; }

void SelectFileLogic::mouseUp(int current, bool currentSelected)
{
    if (current < 0 || !currentSelected || !hasNothing(static_cast<std::size_t>(current)))
        return;
    ui::msgBox(GetMesText("SelectFile", "MSGNoFile"), ui::vbInformation, GetMesText("SelectFile", "TitleNoFile"));
}

void SelectFileLogic::selectAll(std::vector<bool>& selected) const
{
    // Ticks already set stay, even on a line with nothing behind it.
    for (std::size_t p = 0; p < selected.size(); ++p)
        if (!hasNothing(p))
            selected[p] = true;
}

}  // namespace transfer
