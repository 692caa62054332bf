// The record store tests' fixture: the card fixture plus transfer items.
#pragma once

#include "card_fixture.h"
#include "kavora/filelist.h"

// Holds the INI text of a three-field card and a fixture helper that adds a transfer item, given
// just its name, to two lists.
inline constexpr const char* kTimePreset = "[Time_Preset]\nReadWrite=0\nnum=3\nkey1=Preset No.,^mtimtbl,1,0,P,2,1,99\n"
                                           "key2=Start,mtimtbl,1,0,P,4,0,2359\nkey3=End,mtimtbl,2,0,P,4,0,2359\n";

class Records : public CardFixture {
protected:
    void transferItem(const char* name)
    {
        kavora::TransferFileItem item;
        item.Name = name;
        kavora::transferLists().ModelFileList.push_back(item);
        // Both lists take the same item, so they stay in step.
        kavora::transferLists().TransferFileList.push_back(item);
    }
};
