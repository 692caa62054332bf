// The core fixture with the folders a transfer uses: the program folder P,
// CommWorkDir P\TEMP\ and WorkDir P\DATA\, and the transfer list of the
// shipped Meltsys.ini items a test needs.
#pragma once

#include <string>
#include <string_view>

#include "core_fixture.h"
#include "kavora/filelist.h"
#include "plat/fs.h"

// Builds on the core fixture so that transfer code finds its folders and lists in the global
// state. The constructor derives the paths from ProgramDir, which must already be set and end in a
// separator, and leaves TEMP and DATA empty. Tests then fill the lists with item and setItems and
// check files by names relative to the program folder.
class TransferFixture : public CoreFixture {
protected:
    TransferFixture()
    {
        kavora::Globals& g = kavora::globals();
        g.CommWorkDir = g.ProgramDir + "TEMP\\";
        g.WorkDir = g.ProgramDir + "DATA\\";
        g.VcDir = g.ProgramDir + "KAVORA01\\";
        env.write("TEMP/.keep", "");
        env.write("DATA/.keep", "");
        // The placeholders only served to create the folders; a test starts with both empty.
        plat::deleteFile(g.CommWorkDir + ".keep");
        plat::deleteFile(g.WorkDir + ".keep");
    }

    static kavora::TransferFileItem item(std::string name, int selected, int files = 1, int recordList = 0,
                                         std::string subs = {})
    {
        kavora::TransferFileItem i;
        i.Name = name;
        i.Title = name;
        i.FileCount = files;
        i.Selected = selected;
        i.HasRecordList = recordList;
        i.SubNames = std::move(subs);
        return i;
    }
    void setItems(std::vector<kavora::TransferFileItem> items)
    {
        kavora::transferLists().TransferFileList = items;
        kavora::transferLists().ModelFileList = items;
    }

    std::string read(std::string_view rel) const
    {
        auto r = plat::readFile(kavora::globals().ProgramDir + std::string(rel));
        // A missing file gives a marker and not "", so it cannot pass for an empty one.
        return r ? *r : std::string("<missing>");
    }
    bool has(std::string_view rel) const { return plat::exists(kavora::globals().ProgramDir + std::string(rel)); }
    std::string P() const { return kavora::globals().ProgramDir; }
};
