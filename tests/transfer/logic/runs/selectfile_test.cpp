// The selection dialog's logic.
#include <gtest/gtest.h>

#include "transfer/selectfile.h"
#include "transfer_fixture.h"

using namespace kavora;
using namespace transfer;

namespace {

// Tests drive SelectFileLogic without a window: the fixture writes the ini files, fills a
// three-item list and loads, then each test calls the logic and reads the outcome from three
// flags, the shared transfer list and the recorded message boxes. The flags are declared before
// the logic, which is built from them, and load runs last because the files and the list must be
// there first.
class SelectFile : public TransferFixture {
protected:
    SelectFile()
    {
        write("Meltsys.ini", "[FILE]\nfile1maxnum=10\nfile2maxnum=0\nfile3maxnum=500\n");
        write("Mes_Text.ini", "[SelectFile]\nMSGNoFile=Nothing to send\nTitleNoFile=Items\n");
        setItems({item("Time_Preset", 0), item("Department", 0), item("PLU", 0)});
        logic.load();
    }
    // fromPC starts true so that the false seen at the top of the first test can only come from
    // load.
    bool dlg = false, fromPC = true, pluRec = false;
    SelectFileLogic logic{dlg, fromPC, pluRec};
};

TEST_F(SelectFile, OkTakesTheSelectionAndWhereFrom)
{
    EXPECT_FALSE(fromPC);  // load
    EXPECT_FALSE(logic.ok({false, false, false}, true, 2));
    EXPECT_FALSE(dlg);
    EXPECT_FALSE(fromPC);  // From PC with nothing chosen decides nothing
    ASSERT_TRUE(logic.ok({true, false, true}, false, 2));
    EXPECT_TRUE(dlg);
    EXPECT_FALSE(fromPC);
    EXPECT_FALSE(pluRec);
    const auto& l = transferLists().TransferFileList;
    EXPECT_EQ(l[0].Selected, 1);
    EXPECT_EQ(l[1].Selected, 0);
    EXPECT_EQ(l[2].Selected, 1);

    ASSERT_TRUE(logic.ok({false, true, false}, true, 1));
    EXPECT_TRUE(fromPC);
    EXPECT_TRUE(pluRec);
    EXPECT_EQ(l[0].Selected, 1);  // never cleared here
    logic.cancel();
    EXPECT_FALSE(dlg);
    EXPECT_TRUE(fromPC);
}

TEST_F(SelectFile, NothingToTransferWarnsOnMouseOnly)
{
    boxes.answer(ui::vbOK);
    logic.mouseUp(1, true);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Nothing to send");
    EXPECT_EQ(boxes.boxes()[0].caption, "Items");
    EXPECT_EQ(boxes.boxes()[0].style, ui::vbInformation);
    logic.mouseUp(1, false);
    logic.mouseUp(0, true);
    EXPECT_EQ(boxes.boxes().size(), 1u);

    std::vector<bool> sel{false, false, false};
    // The second item has file2maxnum=0, so selecting all from nothing gives true, false, true.
    logic.selectAll(sel);
    EXPECT_EQ(sel, (std::vector<bool>{true, false, true}));
    sel = {false, true, false};
    logic.selectAll(sel);
    EXPECT_EQ(sel, (std::vector<bool>{true, true, true}));  // All-item never unselects
}

}  // namespace
