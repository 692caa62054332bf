// Fuzzing the open card's readers and writers with damaged data and
// definition files. The first byte picks the road: a paged PLU file (load,
// scroll, window loads, search, write back), a whole table (load, store), a
// record set, a stack block file (load, save) or a card's definition and
// display sections. Oracles: the in-place writers never change a file's
// length, and a load that raised a box wrote nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "kavora/carddata.h"
#include "kavora/runtime.h"
#include "msgbox/msgbox.h"
#include "plat/fs.h"
#include "plat/ini.h"
#include "plat/testing.h"

using namespace kavora;

namespace {

// Created once in LLVMFuzzerInitialize and never deleted, so its files outlive a single input.
// Each road therefore writes its own data file again before it opens a card.
plat::testing::ScopedEnv* g_env = nullptr;
ui::ScriptedMessageBoxes* g_boxes = nullptr;

// The section names are the codes the roads hand to openCard, and the second field of a key line
// (pludata, mtimtbl, emp, stk) is the stem of the .lnk file that road writes. Change both sides
// together, or a road opens a card whose data file it never filled.
const char* const kDefinitions =
    "[PLU]\r\nReadWrite=4\r\nnum=3\r\nkey1=Code,pludata,1,0,P,4,1,9999\r\nkey2=Price,pludata,2,0,PC,6,0,999999\r\n"
    "key3=Text,pludata,3,0,X,4,0,0\r\n"
    "[Time_Preset]\r\nReadWrite=0\r\nnum=3\r\nkey1=Preset No.,^mtimtbl,1,0,P,2,1,99\r\n"
    "key2=Start,mtimtbl,1,0,P,4,0,2359\r\nkey3=End,mtimtbl,2,0,P,4,0,2359\r\n"
    "[Emp]\r\nReadWrite=1\r\nnum=2\r\nkey1=Code,emp,1,0,X,6,0,0\r\nkey2=N,emp,2,0,P,2,0,99\r\n"
    "[Stack_Report]\r\nnum=1\r\nkey1=Item,stk,1,0,P,2,0,99\r\nblock=2\r\n"
    "[Stack_Range Type]\r\n07=03,3,3\r\n";

// Aborting makes libFuzzer stop and keep the input that broke the oracle; a plain return would let
// the run go on and lose it.
void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "oracle failed: %s\n", what);
        std::abort();
    }
}

// The loop variable is unsigned so that a byte such as 0x80 prints as \x80; a negative char would
// widen to \xffffff80 and be cut by the small buffer. CR LF comes out as \x0d\x0a. A backslash in
// the data is printed as it is.
std::string printable(const std::string& s)
{
    std::string out;
    char buf[8];
    for (unsigned char ch : s) {
        if (ch >= 32 && ch < 127) {
            out += char(ch);
        } else {
            std::snprintf(buf, sizeof buf, "\\x%02x", ch);
            out += buf;
        }
    }
    return out;
}

// A file that is gone gives a marker text instead of an empty string, so the callers' comparisons
// tell a deleted file from an emptied one. The name is joined on without a separator, so WorkDir
// has to end in one.
std::string fileBytes(const char* name)
{
    auto b = plat::readFile(globals().WorkDir + name);
    return b ? *b : std::string("<missing>");
}

// Starts from reset card data, so nothing of the previous input's card is carried over. The codes
// and DataKind are filled in before the definitions are loaded, and the field map is built only
// from definitions that did load. A failure is not reported: the caller goes on and tries its load
// on the card as it stands.
void openCard(const char* code, const char* card)
{
    resetCardData();
    CardData& c = cardData();
    c.CurrentFileCode = code;
    globals().CurrentCardName = card;
    c.DataKind = GetCtrlReadWrite(code, card);
    if (LoadCtrlData(cardData(), code))
        InitFieldMap(cardData());
}

void pagedFile(FuzzedDataProvider& in, const std::string& bytes)
{
    g_env->write("pludata.lnk", bytes);
    openCard("PLU", "PLU Item");
    // Both numbers reach below zero, to try the loader with a first record and a count no real
    // window has. When the input has run out, the provider gives the lower bound, here -2.
    const std::int32_t first = in.ConsumeIntegralInRange<std::int32_t>(-2, 400);
    const std::int32_t most = in.ConsumeIntegralInRange<std::int32_t>(-2, 400);
    if (!LoadRecords(cardData(), 0, first, most)) {
        check(fileBytes("pludata.lnk") == bytes, "a refused load changed the file");
        return;
    }
    // Ends on its own: the switch takes at least one byte on each pass, whichever case follows.
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 4)) {
        case 0: LoadRecords(cardData(), 2, 0, in.ConsumeIntegralInRange(-2, 2)); break;
        case 1:
            LoadRecords(cardData(), 1, in.ConsumeIntegralInRange(-2, 400), in.ConsumeIntegralInRange(-2, 400));
            break;
        case 2: {
            std::string code = in.ConsumeRandomLengthString(8);
            std::int32_t record = 0;
            FindPluRecord(cardData(), code, in.ConsumeIntegralInRange(-1, 1), record);
            break;
        }
        case 3:
            // The row and column may be -1. Several edits can pile up in RecordData before the
            // default case stores them.
            cardData().RecordData.set(in.ConsumeIntegralInRange(-1, 4), in.ConsumeIntegralInRange(-1, 302),
                                      in.ConsumeRandomLengthString(12));
            break;
        default: {
            // Counted just before the store, so that only a box raised by this store excuses a
            // changed length.
            const std::size_t boxesBefore = g_boxes->boxes().size();
            StoreCardData(cardData());
            const std::string after = fileBytes("pludata.lnk");
            // a last record lacking its CR LF gets it back
            const bool ended = bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0;
            // The length is held against the input, not against the previous store. An input of 20
            // bytes ending in CR LF must stay at 20; one without that ending may be 20 or 22, and
            // still 22 after a second store.
            if (!(after.size() == bytes.size() || (!ended && after.size() == bytes.size() + 2) ||
                  g_boxes->boxes().size() != boxesBefore)) {
                std::fprintf(stderr, "before [%s]\nafter  [%s]\n", printable(bytes).c_str(), printable(after).c_str());
                check(false, "the paged writer changed the file's length");
            }
            break;
        }
        }
    }
}

void wholeTable(FuzzedDataProvider& in, const std::string& bytes)
{
    g_env->write("mtimtbl.lnk", bytes);
    openCard("Time_Preset", "Time_Preset");
    const std::size_t before = g_boxes->boxes().size();
    const bool loaded = LoadCardData(cardData());
    // A load can return true and still have raised a box, so either sign counts as a refusal: the
    // file must be untouched and nothing is stored.
    if (!loaded || g_boxes->boxes().size() != before) {
        check(fileBytes("mtimtbl.lnk") == bytes, "a refused load changed the file");
        return;
    }
    for (int n = in.ConsumeIntegralInRange(0, 4); n > 0; --n)
        cardData().RecordData.set(in.ConsumeIntegralInRange(-1, 3), in.ConsumeIntegralInRange(-1, 302),
                                  in.ConsumeRandomLengthString(6));
    // No oracle follows this store; here only a crash, a hang or a sanitizer report fails the run.
    StoreCardData(cardData());
}

void recordSet(FuzzedDataProvider& in, const std::string& bytes)
{
    g_env->write("emp.lnk", bytes);
    openCard("Emp", "Emp");
    // Mode 0 makes the first load, and the loop below uses modes 1 and 2 only once that has
    // succeeded. This road calls no store, so it has no file to compare.
    if (!LoadRecordPage(cardData(), 0, in.ConsumeIntegralInRange(-2, 400), in.ConsumeIntegralInRange(-2, 400)))
        return;
    while (in.remaining_bytes() > 0) {
        if (in.ConsumeBool()) {
            std::string code = in.ConsumeRandomLengthString(14);
            std::int32_t record = 0;
            FindRecord(cardData(), code, in.ConsumeIntegralInRange(-1, 1), record);
        } else {
            LoadRecordPage(cardData(), in.ConsumeIntegralInRange(1, 2), in.ConsumeIntegralInRange(-2, 400),
                           in.ConsumeIntegralInRange(-2, 2));
        }
    }
}

void stackBlocks(FuzzedDataProvider& in, const std::string& bytes)
{
    g_env->write("stk.lnk", bytes);
    openCard("Stack_Report", "Stack_Report 1");
    // Has to come after openCard, which resets the card data first.
    cardData().DataBlockSuffix = "01";
    if (!LoadStackReport(cardData()))
        return;
    for (int n = in.ConsumeIntegralInRange(0, 6); n > 0; --n)
        cardData().RecordData.set(in.ConsumeIntegralInRange(0, 4), in.ConsumeIntegralInRange(0, 40),
                                  in.ConsumeRandomLengthString(8));
    SaveStackReport(cardData());
    // the block is rewritten in place; a file holding it keeps its length
    const double L = cardData().StackRecordLength;
    // Two record lengths are the least a file must have to be checked. With a length of 10, a file
    // of 25 bytes is checked and one of 15 is not; a length of zero or less skips the check too.
    if (L > 0 && double(bytes.size()) >= 2 * L)
        check(fileBytes("stk.lnk").size() == bytes.size(), "the block writer changed the file's length");
}

void definitions(FuzzedDataProvider& in, const std::string& bytes)
{
    const std::string disp = in.ConsumeRandomLengthString(2048);
    // The header line puts the fuzzed text into the section the card looks up, though the text may
    // open further sections of its own. The fixed definitions in Ctrldata1.ini are not
    // overwritten.
    g_env->write("Ctrldata2.ini", "[Fz]\r\n" + bytes);
    g_env->write("DispPgm1.ini", "[Fz]\r\n" + disp);
    g_env->write("BitTbl.ini", "[g]\r\n" + disp);
    // The files were just rewritten under the same names, so anything cached from an earlier input
    // must go before they are read.
    plat::ini::clearCache();
    resetCardData();
    CardData& c = cardData();
    c.CurrentFileCode = "Fz";
    globals().CurrentCardName = "Fz";
    c.DataKind = GetCtrlReadWrite("Fz", "Fz");
    // Each stage works on what the one before it filled in: the field map and options need the
    // definitions, and the program texts are applied only when the display definitions have
    // loaded.
    if (LoadCtrlData(cardData(), "Fz")) {
        InitFieldMap(cardData());
        LoadCtrlDataPages(cardData());
        LoadBitTable(cardData(), "Fz");
        SortOptionsByList(cardData(), c.OptionCount);
        RefreshOptionList(cardData(), c.OptionCount);
        if (LoadDispDefs(cardData(), "Fz")) {
            LoadPgmTextTable(cardData(), "Fz");
            ApplyPgmTexts(cardData());
            FindKeyDisplayItem(cardData());
        }
        std::string from, to;
        GetStackRangeDefs(in.ConsumeRandomLengthString(4), in.ConsumeIntegralInRange(-1, 8), from, to);
    }
}

}  // namespace

// libFuzzer calls this once, before the first input. The folders are set and the message texts and
// definitions written before the INI cache is cleared, so the first card reads them fresh.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_env = new plat::testing::ScopedEnv();
    setAllFolders(g_env->winPath());
    g_env->write("Mes_Text.ini", "[Warning Message]\r\nmes4=READ\r\nmes5=WRITE\r\nmes10=LINE\r\nmes11=NG\r\n"
                                 "mes12=DEF\r\nmes13=DISP\r\nmes29=BIG\r\nmes200=MANY\r\nmes201=LENGTH\r\n"
                                 "[Warning Title]\r\nmes10=SAVE\r\nmes11=ERR\r\n");
    g_env->write("Ctrldata1.ini", kDefinitions);
    plat::ini::clearCache();
    g_boxes = new ui::ScriptedMessageBoxes(ui::ScriptedMessageBoxes::Unscripted::Record);
    // Every box is answered at once, so no road can wait for a user.
    g_boxes->answerRestWith(ui::vbOK);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    // The provider takes integers from the end of the input and strings from the front, so it is
    // the last byte that picks the road: 7 gives 7 % 5 = 2, the record set. Keep this in mind when
    // making seeds by hand.
    const int road = in.ConsumeIntegralInRange(0, 4);
    const std::string bytes = in.ConsumeRandomLengthString(4096);
    // Boxes of the previous input are dropped and the answer is set again, so each input starts
    // from the same state.
    g_boxes->clear();
    g_boxes->answerRestWith(ui::vbOK);
    switch (road) {
    case 0: pagedFile(in, bytes); break;
    case 1: wholeTable(in, bytes); break;
    case 2: recordSet(in, bytes); break;
    case 3: stackBlocks(in, bytes); break;
    default: definitions(in, bytes); break;
    }
    return 0;
}
