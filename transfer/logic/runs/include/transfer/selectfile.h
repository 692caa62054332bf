// The data item selection dialog's logic: the list it shows, what OK takes,
// the All-item choice and the warning for items with nothing to transfer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace transfer {

class SelectFileLogic {
public:
    SelectFileLogic(bool& dlgResult, bool& filesFromPC, bool& pluRecChecked)
        : dlgResult_(dlgResult), filesFromPC_(filesFromPC), pluRecChecked_(pluRecChecked)
    {
    }
    // The lines of the list: the titles of ModelFileList, in order.
    std::vector<std::string> titles() const;
    // Meltsys.ini [FILE] "file" & (line + 1) & "maxnum" is "0".
    static bool hasNothing(std::size_t line);

    void load();
    // OK from the register (fromPC false) or from the PC. False, changing
    // nothing, when no line is selected; else the items are marked, the
    // flags set and the dialog closes.
    bool ok(const std::vector<bool>& selected, bool fromPC, int pluRecValue);
    void cancel();
    // The mouse released over the list: the warning when the current line is
    // selected and has nothing to transfer.
    void mouseUp(int current, bool currentSelected);
    // All-item: every line that has something to transfer becomes selected.
    void selectAll(std::vector<bool>& selected) const;

private:
    bool& dlgResult_;
    bool& filesFromPC_;
    bool& pluRecChecked_;
};

}  // namespace transfer
