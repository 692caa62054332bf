#include "cards/opencard.h"

#include "cards/values.h"
#include "kavora/carddata.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"

namespace cards {

using kavora::cardData;
using kavora::globals;

void ToggleTemplate()
{
    auto& s = kavora::appState();
    s.TemplateToggle = (s.TemplateToggle + 1) % 2;
}

OpenCardResult OpenCardData(bool printRunActive)
{
    auto& c = cardData();
    auto& g = globals();
    auto& s = kavora::appState();
    OpenCardResult result;
    auto fail = [&] {
        s.CardOpenState = -1;
        c.CurrentFileCode.clear();  // the next open resets the record positions
        result.outcome = OpenCardResult::Failed;
        return result;
    };
    c.RecordsLoaded = 0;
    const std::string fileCode = fileCodeOf(g.CurrentCardName);
    if (fileCode != c.CurrentFileCode) {
        c.CurrentFileCode = fileCode;
        c.RecordFileCount = 0;
        c.PluCurrentRecord = c.PluRecordNo = c.RecordPosition = c.RecordNo = 1;
    }
    const std::string prevCode = firstWordOf(g.PrevCardName);
    const bool needLoad = (fileCode != "Function" && fileCode != "Function_Preset") || prevCode != fileCode;
    c.DataBlockSuffix = "01";
    c.DataKind = kavora::GetCtrlReadWrite(c.CurrentFileCode, g.CurrentCardName);
    if (needLoad) {
        if (c.DataKind == 2 || c.DataKind == 12) {
            if (!kavora::LoadCtrlData(cardData(), "PLU"))
                return fail();
            kavora::ReadPluRecord(cardData(), 1);
        }
        if (!kavora::LoadCtrlData(cardData(), c.CurrentFileCode) || !kavora::CtrlDataDefined(c.CurrentFileCode))
            return fail();
        c.FieldMapCount = kavora::GetFieldMapCount(cardData());
        kavora::InitFieldMap(cardData());
    } else {
        for (std::int32_t i = 0; i < c.FieldCount && i < static_cast<std::int32_t>(c.FieldTable.size()) &&
                                 i < static_cast<std::int32_t>(c.LoadedFieldNames.size());
             ++i)
            c.FieldTable[static_cast<std::size_t>(i)].Name = c.LoadedFieldNames[static_cast<std::size_t>(i)];
    }
    if (printRunActive && !kavora::DataFilesExist(cardData())) {
        s.CardOpenState = 3;
        result.outcome = OpenCardResult::SkippedInPrintRun;
        return result;
    }
    if (needLoad) {
        if (fileCode.find("Stack_Report") != std::string::npos) {
            c.DataBlockSuffix = kavora::GetCtrlBlock(fileCode);
            if (!kavora::LoadCardData(cardData()))
                return fail();
            if (!kavora::LoadStackReport(cardData()))
                return fail();
            result.applyEnabled = false;
        } else if (c.DataKind == 4 || c.DataKind == 14 || c.DataKind == 5 || c.DataKind == 15) {
            if (c.PluRecordNo != 0)
                kavora::ReadPluRecord(cardData(), c.PluCurrentRecord);
        } else if (c.DataKind == 0 || c.DataKind == 10) {
            if (!kavora::LoadCardData(cardData()))
                return fail();
        } else if (c.RecordNo != 0) {
            kavora::ReadRecord(cardData(), c.RecordPosition);
        }
    }
    const std::string name = kavora::trimBlanks(std::string_view(g.CurrentCardName).substr(0, 50));
    if (!kavora::LoadBitTable(cardData(), name))
        return fail();
    if (!kavora::LoadDispDefs(cardData(), name) || !kavora::DispDefsDefined(cardData(), name))
        return fail();
    kavora::LoadPgmTextTable(cardData(), name);
    kavora::ApplyPgmTexts(cardData());
    if (c.OptionCount > 0) {
        kavora::SortOptionsByList(cardData(), c.OptionCount);
        kavora::RefreshOptionList(cardData(), c.OptionCount);
    }
    result.outcome = OpenCardResult::Loaded;
    return result;
}

}  // namespace cards
