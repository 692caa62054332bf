// A scratch installation folder with every kavora folder global pointing at
// it, every process-wide object at its start state, and scripted message boxes (an unexpected box
// fails the test).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "kavora/cardlist.h"
#include "kavora/codetable.h"
#include "kavora/filelist.h"
#include "kavora/reset.h"
#include "kavora/runtime.h"
#include "msgbox/msgbox.h"
#include "plat/ini.h"
#include "plat/testing.h"

class CoreFixture : public ::testing::Test {
protected:
    CoreFixture()
    {
        kavora::resetProcessState();
        kavora::setAllFolders(env.winPath());
        kavora::globals().MachineName = "RQ-K517V";
        plat::ini::clearCache();
    }

    // Writes a file of the installation with CR LF line ends ("\n" in the text).
    void write(std::string_view name, std::string_view text)
    {
        std::string bytes;
        for (char c : text) {
            if (c == '\n')
                bytes += '\r';
            bytes += c;
        }
        env.write(name, bytes);
        plat::ini::clearCache();
    }
    void writeRaw(std::string_view name, std::string_view bytes)
    {
        env.write(name, bytes);
        plat::ini::clearCache();
    }
    std::string winPath(std::string_view name) const { return kavora::globals().ProgramDir + std::string(name); }

    plat::testing::ScopedEnv env;
    ui::ScriptedMessageBoxes boxes;
};
