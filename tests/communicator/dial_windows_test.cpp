/*
 * Checks the models behind the settings, short-dial, dialer and about windows. A test sets up an
 * INI profile and a message recorder, hands both to a model, calls load() first and then compares
 * the model's fields, the values written and the boxes recorded. A refused load or save shows as a
 * false return or a focus value plus a recorded box, for example 101 for an empty caption and 106
 * for a failed write. The last test loads the models from the INI file of the source tree, so it
 * needs KV_SOURCE_DIR.
 */
#include <gtest/gtest.h>

#include "about/version_model.h"
#include "dial/dialer_model.h"
#include "dial_support/dial_fakes.h"
#include "settings/initial_model.h"

using namespace comm;
using namespace comm::testing;

namespace {

const char* kSerial = "Serial Port Information";

TEST(Initial, DefaultsSelectedAndWrittenPadded)
{
    MemProfile ini;
    RecordMessages msg;
    InitialModel m(ini, msg);
    ASSERT_TRUE(m.load());
    // With nothing stored, every group falls back to index 1, the second option.
    EXPECT_EQ(m.selected, (std::array<int, 4>{1, 1, 1, 1}));
    EXPECT_EQ(m.captions[InitialModel::ComPort][1], "COM2");
    EXPECT_EQ(m.captions[InitialModel::DataRate][1], "19200bps");
    EXPECT_EQ(m.captions[InitialModel::PluText][1], "16character");
    ASSERT_TRUE(m.save());
    // The digit and 31 blanks make a 32-character value, while data rate and PLU text are written
    // as the bare digit. The vector also fixes the order of the four writes.
    EXPECT_EQ(ini.writes,
              (std::vector<std::string>{"DuplexTypeIdx=1" + std::string(31, ' '), "ComPortIdx=1" + std::string(31, ' '),
                                        "DataRateIdx=1", "PLUTextIdx=1"}));
    EXPECT_TRUE(msg.boxes.empty());
}

TEST(Initial, StoredValuesOutOfRangeAndFlags)
{
    // Names in the file count from 1 and options in the model from 0: DataRateName03=9600bps,0
    // becomes caption 2, "9600bps", with its flag off.
    MemProfile ini("[Serial Port Information]\r\nDataRateIdx=7\r\nPLUTextIdx=2\r\nDuplexTypeIdx=0\r\nComPortIdx=0\r\n"
                   "[Initial Screen Information]\r\nDataRateName03=9600bps,0\r\nDataRateName04=4800bps,1\r\n"
                   "DuplexName01=Half,duplex\r\nPLUTextName02=16ch,x0y\r\n");
    RecordMessages msg;
    InitialModel m(ini, msg);
    ASSERT_TRUE(m.load());
    // The stored 7 and 2 are past the last option and become 0, not the 1 that a missing key gets.
    EXPECT_EQ(m.selected, (std::array<int, 4>{0, 0, 0, 0}));
    // Duplex names carry no flag, so the comma belongs to the caption.
    EXPECT_EQ(m.captions[InitialModel::Duplex][0], "Half,duplex");
    EXPECT_EQ(m.captions[InitialModel::DataRate][2], "9600bps");
    EXPECT_FALSE(m.enabled[InitialModel::DataRate][2]);
    EXPECT_TRUE(m.enabled[InitialModel::DataRate][3]);
    EXPECT_EQ(m.captions[InitialModel::PluText][1], "16ch");
    // The flag text is x0y, not a bare 0, and the option still ends up disabled.
    EXPECT_FALSE(m.enabled[InitialModel::PluText][1]);
    m.click(InitialModel::DataRate, 4);
    ASSERT_TRUE(m.save());
    EXPECT_EQ(ini.raw(kSerial, "DataRateIdx"), "4");
    // Saving also replaces the stored 2 with the corrected 0, although this group was never
    // clicked.
    EXPECT_EQ(ini.raw(kSerial, "PLUTextIdx"), "0");
}

TEST(Initial, DisabledOptionIsStillSelectedAndValuesPersistAcrossOpenings)
{
    MemProfile ini("[Serial Port Information]\r\nDataRateIdx=2\r\n[Initial Screen Information]\r\n"
                   "DataRateName03=9600bps,0\r\n");
    RecordMessages msg;
    InitialModel m(ini, msg);
    ASSERT_TRUE(m.load());
    // Flag 0 disables the option, but the stored index is in range and is therefore kept as the
    // selection.
    EXPECT_EQ(m.selected[InitialModel::DataRate], 2);
    // Next opening stops at an empty caption: the values of the last opening stay.
    ini.doc.set("Initial Screen Information", "FrameName01", "");
    EXPECT_FALSE(m.load());
    EXPECT_EQ(msg.numbers(), std::vector<int>{101});
    // After a failed load, selected is -1 in each group while values still holds the 2 read
    // before, so the two arrays can disagree.
    EXPECT_EQ(m.selected, (std::array<int, 4>{-1, -1, -1, -1}));
    EXPECT_EQ(m.frames[InitialModel::Duplex], "");
    EXPECT_EQ(m.values[InitialModel::DataRate], 2);
}

TEST(Initial, BadIndexAndFailedWrites)
{
    {
        MemProfile ini("[Serial Port Information]\r\nComPortIdx=x\r\n");
        RecordMessages msg;
        InitialModel m(ini, msg);
        EXPECT_FALSE(m.load());
        ASSERT_EQ(msg.boxes.size(), 1u);
        // An index that is not a number gives box number 0 with its own text and the caption
        // "Initial", not one of the numbered messages.
        EXPECT_EQ(msg.boxes[0], (Box{0, "Initial", "Type mismatch"}));
    }
    // The writer failing at any of the four keys: the file keeps every old value.
    for (int failAt : {0, 1, 2, 3}) {
        const std::string old = "[Serial Port Information]\r\nDuplexTypeIdx=0\r\nComPortIdx=0\r\nDataRateIdx=0\r\n"
                                "PLUTextIdx=0\r\n";
        MemProfile ini(old);
        RecordMessages msg;
        InitialModel m(ini, msg);
        m.load();
        // Each group moves from 0 to 1, so a save that was only partly applied would show up in
        // the serialized text.
        for (auto g : {InitialModel::Duplex, InitialModel::ComPort, InitialModel::DataRate, InitialModel::PluText})
            m.click(g, 1);
        // The count starts at 0: with 2, the third write is the first to fail, and the two before
        // it must leave no trace.
        ini.failFromWrite = failAt;
        EXPECT_FALSE(m.save());
        EXPECT_EQ(msg.numbers(), std::vector<int>{106});
        EXPECT_EQ(ini.doc.serialize(), old) << failAt;
    }
}

TEST(DialSetting, WritesOnlyAChange)
{
    // shown is the option after load(), chosen is what ok() receives. A stored 2 is shown as 1,
    // and confirming 1 writes nothing, so the 2 stays in the file. With an empty Msg01 the stored
    // 1 is not reached: 0 is shown, and choosing 0 is no change.
    struct Case {
        const char* ini;
        int shown, chosen;
        std::vector<std::string> writes;
    } cases[] = {
        {"", 0, 1, {"DialSetting=1" + std::string(31, ' ')}},
        {"", 0, 0, {}},
        {"[Dial Setting Information]\r\nDialSetting=1\r\n", 1, 0, {"DialSetting=0" + std::string(31, ' ')}},
        {"[Dial Setting Information]\r\nDialSetting=2\r\n", 1, 1, {}},
        {"[Dial Setting Information]\r\nDialSetting=2\r\n", 1, 0, {"DialSetting=0" + std::string(31, ' ')}},
        {"[Dial Setting Information]\r\nMsg01=\r\nDialSetting=1\r\n", 0, 0, {}},
    };
    for (const auto& c : cases) {
        MemProfile ini(c.ini);
        RecordMessages msg;
        DialSettingModel m(ini, msg);
        m.load();
        EXPECT_EQ(m.storedOption(), c.shown) << c.ini;
        EXPECT_TRUE(m.ok(c.chosen));
        EXPECT_EQ(ini.writes, c.writes) << c.ini;
    }
    MemProfile ini;
    RecordMessages msg;
    DialSettingModel m(ini, msg);
    m.load();
    ini.failFromWrite = 0;
    // Only a changed option is written, so 1 has to be chosen over the default 0 for the write to
    // fail at all.
    EXPECT_FALSE(m.ok(1));
    EXPECT_EQ(msg.numbers(), std::vector<int>{106});
}

TEST(ShortCut, SaveWritesPaddedValuesAndReportsTheFullName)
{
    MemProfile ini;
    RecordMessages msg;
    ShortCutModel m(ini, msg);
    ASSERT_TRUE(m.load());
    EXPECT_EQ(m.nameMaxLength, 512);
    int slot = 0;
    const std::string longName(40, 'N');
    EXPECT_EQ(m.save("3", "Head office", "0123", slot), ShortCutModel::Focus::EditNo);
    EXPECT_EQ(slot, 3);
    // Values are padded to 32 characters: 11 + 21 for the name, 4 + 28 for the number. Slot 3
    // becomes the key suffix 03.
    EXPECT_EQ(ini.raw("Shortening Dial Information", "ShorteningName03"), "Head office" + std::string(21, ' '));
    EXPECT_EQ(ini.raw("Shortening Dial Information", "ShorteningNo03"), "0123" + std::string(28, ' '));
    m.save("4", longName, "", slot);
    // The length limit of 512 does not apply to the stored value: 40 characters are cut to 32, and
    // an empty number becomes 32 blanks.
    EXPECT_EQ(ini.raw("Shortening Dial Information", "ShorteningName04"), std::string(32, 'N'));
    EXPECT_EQ(ini.raw("Shortening Dial Information", "ShorteningNo04"), std::string(32, ' '));

    std::string name, number;
    // A leading blank in the slot is accepted, and the padding is removed from the values read
    // back.
    EXPECT_EQ(m.search(" 3", name, number), ShortCutModel::Focus::Name);
    EXPECT_EQ(name, "Head office");
    EXPECT_EQ(number, "0123");
    EXPECT_TRUE(m.entryEnabled);
}

TEST(ShortCut, SlotOutsideOneToTenIsRefusedBySearchAndSave)
{
    for (const char* slot : {"0", "11", "1a", "-1"}) {
        MemProfile ini;
        RecordMessages msg;
        ShortCutModel m(ini, msg);
        m.load();
        // The preset texts show that a refused search leaves the name alone, while the preset -1
        // below shows that a refused save sets the slot to 0.
        std::string name = "keep", number = "keep";
        EXPECT_EQ(m.search(slot, name, number), ShortCutModel::Focus::EditNo);
        EXPECT_EQ(name, "keep");
        int saved = -1;
        EXPECT_EQ(m.save(slot, "x", "1", saved), ShortCutModel::Focus::EditNo);
        EXPECT_EQ(saved, 0);
        EXPECT_TRUE(ini.writes.empty()) << slot;
        // One box comes from the search and one from the save.
        EXPECT_EQ(msg.numbers(), (std::vector<int>{107, 107})) << slot;
    }
    MemProfile ini;
    RecordMessages msg;
    ShortCutModel m(ini, msg);
    m.load();
    std::string n, t;
    int saved = 0;
    // A blank slot is no error: both calls return without a box, and the save gives Focus::None.
    EXPECT_EQ(m.search("  ", n, t), ShortCutModel::Focus::EditNo);
    EXPECT_EQ(m.save("  ", "x", "1", saved), ShortCutModel::Focus::None);
    EXPECT_TRUE(msg.boxes.empty());
    // A refused number keeps the name out too.
    ini.failFromWrite = 1;
    EXPECT_EQ(m.save("2", "x", "1", saved), ShortCutModel::Focus::Cancel);
    EXPECT_FALSE(ini.doc.get("Shortening Dial Information", "ShorteningName02"));
    EXPECT_EQ(msg.numbers(), std::vector<int>{106});
}

TEST(ShortCut, EmptyTitleStopsLoading)
{
    MemProfile ini("[Shortening Dial Information]\r\nTitle=\r\n");
    RecordMessages msg;
    ShortCutModel m(ini, msg);
    EXPECT_FALSE(m.load());
    EXPECT_EQ(msg.boxes, (std::vector<Box>{{101, "", ""}}));
    EXPECT_EQ(m.nameMsg, "");
}

TEST(Dialer, CaptionsSlotsAndDialEnabling)
{
    MemProfile ini("[Shortening Dial Information]\r\nShorteningName03=Head office           \r\n"
                   "ShorteningNo03=0123    \r\nShorteningName05=NoNumber\r\n[Dial Information]\r\n"
                   "NumButton11=ABC\r\n");
    RecordMessages msg;
    DialerModel m(ini, msg);
    ASSERT_TRUE(m.load());
    EXPECT_EQ(m.slotButtons[2], "Head office");
    EXPECT_EQ(m.slotButtons[0], "");
    EXPECT_EQ(m.slotLabels[9], "10");
    // A changed caption has no effect on the character typed: key 10 reads "ABC" here and still
    // gives '*'.
    EXPECT_EQ(m.numButtons[10], "ABC");
    EXPECT_EQ(DialerModel::keypadChar(10), '*');
    EXPECT_EQ(DialerModel::keypadChar(11), '#');

    std::string name, number;
    EXPECT_EQ(m.pickSlot(2, name, number), 0);
    EXPECT_EQ(name, "Head office");
    EXPECT_EQ(number, "0123");
    // Slot 5 has a name but no number. It counts as filled, so 0 is returned and the earlier
    // "0123" is overwritten with an empty text.
    EXPECT_EQ(m.pickSlot(4, name, number), 0);
    EXPECT_EQ(number, "");
    EXPECT_EQ(m.pickSlot(0, name, number), 1);  // free: the editor opens on slot 1

    EXPECT_FALSE(m.dialEnabled());
    m.numberChanged("12", "");  // no command file prepared
    EXPECT_FALSE(m.dialEnabled());
    // The number is not trimmed: one blank is enough to enable dialling once a command file is
    // given, while an empty text is not.
    m.numberChanged(" ", "c:\\cmd.tmp");
    EXPECT_TRUE(m.dialEnabled());
    m.numberChanged("", "c:\\cmd.tmp");
    EXPECT_FALSE(m.dialEnabled());
}

TEST(About, DefaultsAndEmptyTitle)
{
    VersionData v{"MELTRIN", "(c)", "comments", 1, 2, 3};
    {
        MemProfile ini;
        RecordMessages msg;
        VersionModel m(ini, msg);
        EXPECT_TRUE(m.load(v));
        EXPECT_EQ(m.title, "MELTRIN");
        EXPECT_EQ(m.version, "Version 1.2.3");
        EXPECT_EQ(m.okButton, "OK");
        EXPECT_EQ(m.productName, "MELTRIN");
    }
    MemProfile ini("[About Meltrin Information]\r\nTitle=\r\n");
    RecordMessages msg;
    VersionModel m(ini, msg);
    EXPECT_FALSE(m.load(v));
    EXPECT_EQ(msg.boxes, (std::vector<Box>{{101, "", ""}}));
    // The numbers are filled in even though loading stopped at the title; only the word in front
    // of them is missing.
    EXPECT_EQ(m.version, " 1.2.3");
    EXPECT_EQ(m.okButton, "");
}

}  // namespace

#include <cstdlib>

#include "dial/telephone_model.h"
#include "plat/path.h"

namespace {

TEST(ShippedSettings, EveryWindowLoadsWithoutAnEmptyKey)
{
    const char* src = std::getenv("KV_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    comm::IniProfile ini(plat::toWindows(std::string(src) + "/data/communicator/MELTRIN.INI"));
    RecordMessages msg;
    FakeClock clock;
    // The link and the sleeper are given the same clock and the same log.
    std::vector<std::string> log;
    FakeLink link(clock, log);
    FakeSleeper sleeper(clock, log);
    comm::TelePhoneModel tel(ini, msg, link, sleeper, clock);
    EXPECT_TRUE(tel.load());
    comm::DialerModel dialer(ini, msg);
    EXPECT_TRUE(dialer.load());
    // A key's caption is the character the key types.
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(dialer.numButtons[k], std::string(1, comm::DialerModel::keypadChar(k))) << "cmdNo " << k;
    EXPECT_TRUE(comm::ShortCutModel(ini, msg).load());
    EXPECT_TRUE(comm::DialSettingModel(ini, msg).load());
    comm::InitialModel initial(ini, msg);
    EXPECT_TRUE(initial.load());
    EXPECT_TRUE(comm::VersionModel(ini, msg).load());
    // All six models report to the same recorder, so this check covers every load above.
    EXPECT_TRUE(msg.boxes.empty());
}

}  // namespace
