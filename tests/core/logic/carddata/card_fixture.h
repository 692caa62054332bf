// The core fixture plus a fresh open-card state and the message texts the
// card readers show.
#pragma once

#include "core_fixture.h"
#include "kavora/carddata.h"
#include "plat/fs.h"

class CardFixture : public CoreFixture {
protected:
    CardFixture()
    {
        write("Mes_Text.ini", "[Warning Message]\nmes4=READ\nmes5=WRITE\nmes10=LINE\nmes11=NG\nmes12=DEF\nmes13=DISP\n"
                              "mes29=BIG\nmes31=RANGE\nmes38=NUM\nmes200=MANY\nmes201=LENGTH\n"
                              "[Warning Title]\nmes10=SAVE\nmes11=ERR\nmes21=CHECK\n");
    }
    // Opens a card the way the editor does up to its data: definitions and field map.
    void openDefs(std::string_view fileCode, std::string_view cardName)
    {
        auto& c = kavora::cardData();
        c.CurrentFileCode = std::string(fileCode);
        kavora::globals().CurrentCardName = std::string(cardName);
        c.DataKind = kavora::GetCtrlReadWrite(fileCode, cardName);
        ASSERT_TRUE(kavora::LoadCtrlData(kavora::cardData(), fileCode));
        kavora::InitFieldMap(kavora::cardData());
    }
    std::string read(std::string_view name)
    {
        auto b = plat::readFile(winPath(name));
        return b ? *b : std::string("<missing>");
    }
    std::string cell(std::int32_t col, std::int32_t row) { return kavora::cardData().RecordData.rtrimmed(col, row); }
};
