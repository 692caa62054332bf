/*
 * Opens the card named in the global state: it picks the file code, loads control data and
 * records, then the bit table, display definitions and texts that belong to the card name.
 * Progress is kept in the card, so a later open can continue at the same record. A failing step
 * ends the open at once, and what was loaded before it stays in the card.
 */
#include "cards/opencard.h"

#include "cards/values.h"
#include "kavora/carddata.h"
#include "kavora/runtime.h"
#include "kavora/startup.h"

namespace cards {

using kavora::globals;

void ToggleTemplate()
{
    auto& s = kavora::appState();
    s.TemplateToggle = (s.TemplateToggle + 1) % 2;
}

OpenCardResult OpenCardData(kavora::CardData& card, bool printRunActive)
{
    auto& c = card;
    auto& g = globals();
    auto& s = kavora::appState();
    OpenCardResult result;
    auto fail = [&] {
        s.CardOpenState = kavora::kCardOpenFailed;
        c.CurrentFileCode.clear();  // the next open resets the record positions
        result.outcome = OpenCardResult::Failed;
        return result;
    };
    c.RecordsLoaded = 0;
    const std::string fileCode = fileCodeOf(g.CurrentCardName);
    // Record positions go back to 1 only when the file code changes; another card of the same file
    // stays on its record.
    if (fileCode != c.CurrentFileCode) {
        c.CurrentFileCode = fileCode;
        c.RecordFileCount = 0;
        c.PluCurrentRecord = c.PluRecordNo = c.RecordPosition = c.RecordNo = 1;
    }
    const std::string prevCode = firstWordOf(g.PrevCardName);
    // The two function codes are reloaded only when the code changes: "Function" after "Function"
    // skips the load, "Function" after "Function_Preset" does not.
    const bool needLoad = (fileCode != "Function" && fileCode != "Function_Preset") || prevCode != fileCode;
    c.DataBlockSuffix = "01";
    c.DataKind = kavora::GetCtrlReadWrite(c.CurrentFileCode, g.CurrentCardName);
    if (needLoad) {
        if (kavora::usesPluDataKind(c.DataKind)) {
            if (!kavora::LoadCtrlData(card, "PLU"))
                return fail();
            kavora::ReadPluRecord(card, 1);
        }
        if (!kavora::LoadCtrlData(card, c.CurrentFileCode) || !kavora::CtrlDataDefined(c.CurrentFileCode))
            return fail();
        c.FieldMapCount = kavora::GetFieldMapCount(card);
        kavora::InitFieldMap(card);
    } else {
        // Without a reload the field names are put back from the loaded list, stopping at the
        // shortest of the three lengths.
        for (std::int32_t i = 0; i < c.FieldCount && i < static_cast<std::int32_t>(c.FieldTable.size()) &&
                                 i < static_cast<std::int32_t>(c.LoadedFieldNames.size());
             ++i)
            c.FieldTable[static_cast<std::size_t>(i)].Name = c.LoadedFieldNames[static_cast<std::size_t>(i)];
    }
    // Unlike a failure, a skip keeps CurrentFileCode, so the record positions survive it.
    if (printRunActive && !kavora::DataFilesExist(card)) {
        s.CardOpenState = kavora::kCardOpenSkipped;
        result.outcome = OpenCardResult::SkippedInPrintRun;
        return result;
    }
    if (needLoad) {
        if (fileCode.find("Stack_Report") != std::string::npos) {
            c.DataBlockSuffix = kavora::GetCtrlBlock(fileCode);
            if (!kavora::LoadCardData(card))
                return fail();
            if (!kavora::LoadStackReport(card))
                return fail();
            result.applyEnabled = false;
        } else if (kavora::isPluLikeKind(c.DataKind)) {
            if (c.PluRecordNo != 0)
                kavora::ReadPluRecord(card, c.PluCurrentRecord);
        } else if (kavora::isWholeTableKind(c.DataKind)) {
            if (!kavora::LoadCardData(card))
                return fail();
        } else if (c.RecordNo != 0) {
            kavora::ReadRecord(card, c.RecordPosition);
        }
    }
    // The name is cut to 50 characters before trimming; a shorter one is taken whole.
    const std::string name = kavora::trimBlanks(std::string_view(g.CurrentCardName).substr(0, 50));
    if (!kavora::LoadBitTable(card, name))
        return fail();
    if (!kavora::LoadDispDefs(card, name) || !kavora::DispDefsDefined(card, name))
        return fail();
    kavora::LoadPgmTextTable(card, name);
    kavora::ApplyPgmTexts(card);
    if (c.OptionCount > 0) {
        kavora::SortOptionsByList(card, c.OptionCount);
        kavora::RefreshOptionList(card, c.OptionCount);
    }
    result.outcome = OpenCardResult::Loaded;
    return result;
}

}  // namespace cards
