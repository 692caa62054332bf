// A scratch installation for the sales core: program folder with DATA\ and
// TEMP\, a sales model, the report list of the model, scripted message boxes
// and the Mes_Text keys the conversion shows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "kavora/codetable.h"
#include "kavora/filelist.h"
#include "kavora/kavoraini.h"
#include "kavora/reset.h"
#include "kavora/runtime.h"
#include "msgbox/msgbox.h"
#include "plat/fs.h"
#include "plat/ini.h"
#include "plat/path.h"
#include "plat/testing.h"

class SalesFixture : public ::testing::Test {
protected:
    SalesFixture() { useModel("RQ-K716U"); }

    void useModel(std::string_view model)
    {
        kavora::resetProcessState();
        std::string root = env.winPath();
        if (root.back() != '\\')
            root += '\\';
        kavora::setAllFolders(root);
        auto& g = kavora::globals();
        g.WorkDir = root + "DATA\\";
        g.CommWorkDir = root + "TEMP\\";
        kavora::deriveFolderPaths();
        g.MachineName = std::string(model);
        env.write("TEMP/.keep", "");
        env.write("DATA/.keep", "");
        crlf(
            "Mes_Text.ini",
            "[SaveSales]\nOWmsg=Overwrite?\nOWtitle=Overwrite\n"
            "[ResultULSales]\nTrans=Transaction\nClerk=Clerk\nHourly=Hourly\nDept=Department\nPlu=PLU\nDailyN=Daily Net\n"
            "[Warning Message]\nmes4=(no data)\n[Warning Title]\nmes11=Warning\n"
            "[Sales]\nViewExistFile=The report is switched off.\n");
        plat::ini::clearCache();
        plat::clearPathCache();
        kavora::LoadXchgCodeTable();
        auto& list = kavora::transferLists().SalesFileList;
        list.clear();
        int n = model == "RQ-K516U" ? 5 : 6;
        for (int i = 0; i < n; ++i) {
            kavora::TransferFileItem item;
            item.Name = kavora::GetSalesFileName(i);
            item.FileCount = kavora::GetFileKind(item.Name);
            list.push_back(item);
        }
        list.emplace_back();
    }

    // Writes a file below the scratch root; "\n" becomes CR LF.
    void crlf(std::string_view rel, std::string_view text)
    {
        std::string bytes;
        for (char c : text) {
            if (c == '\n')
                bytes += '\r';
            bytes += c;
        }
        env.write(rel, bytes);
        plat::clearPathCache();
    }
    // A file's bytes with CR LF shown as "|" between lines (and none after the last).
    std::string lines(std::string_view winPath)
    {
        auto b = plat::readFile(winPath);
        if (!b)
            return "<missing>";
        std::string s = *b, out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
                if (i + 2 < s.size())
                    out += '|';
                ++i;
            } else {
                out += s[i];
            }
        }
        return out;
    }
    std::string cw() const { return kavora::globals().CommWorkDir; }

    plat::testing::ScopedEnv env;
    ui::ScriptedMessageBoxes boxes;
};
