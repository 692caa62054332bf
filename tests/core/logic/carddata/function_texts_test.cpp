// Function texts: items moved between the table and the text lines or pairs.
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "kv/text.h"
#include "kv/vb.h"
#include "plat/path.h"
#include "records_fixture.h"

using namespace kavora;

namespace {

// Checks FindFunctionItem, which moves one field's text between the record table and the function
// texts. With a plain section the target is a text line; in File mode it is a row of the pairs,
// found by comparing the field's link key with the key column. The steps share one cardData() and
// build on each other, so their order matters.
TEST_F(Records, FunctionTextsMoveOnlyToRowsThatExist)
{
    write("Ctrldata1.ini", "[Function]\nnum=3\nkey1=T,FuncText,1,0,X,12,0,0\nkey2=K,Mfnctbl,1,12,P,2,0,99\n"
                           "key3=L,FuncText,2,5,X,12,0,0\n[FunctionF]\nMode=File\n");
    openDefs("Function", "Function Item");
    auto& c = cardData();
    c.RecordData.recreate(4, 20);
    c.FunctionTextLines.assign(385, std::string(84, ' '));
    c.FunctionTextRow = 4;
    c.RecordData.set(2, 4, "\"CASH\"");
    std::int32_t i = 0, dir = 0;
    EXPECT_EQ(FindFunctionItem(cardData(), i, dir), 0);
    EXPECT_EQ(kv::rtrimBlanks(c.FunctionTextLines[4]), "\"CASH\"");
    c.FunctionTextLines[4] = std::string(84, ' ');
    // With dir -1 the line stays blank and the cell keeps its text, since the next call still
    // finds CASH.
    dir = -1;
    FindFunctionItem(cardData(), i, dir);
    EXPECT_EQ(kv::rtrimBlanks(c.FunctionTextLines[4]), "");
    i = 1;
    dir = 0;
    FindFunctionItem(cardData(), i, dir);
    EXPECT_EQ(kv::rtrimBlanks(c.FunctionTextLines[12]), "\"CASH\"");

    // File mode: the key is looked up in the pairs
    c.CurrentFileCode = "FunctionF";
    c.FunctionTextPairs.recreate(4, 384);
    c.FunctionTextPairs.set(1, 1, "NULL");
    for (int r = 1; r <= 5; ++r)
        c.FunctionTextPairs.set(3, r, r == 5 ? "5" : "x");
    // Ends the keys after row 5, where the matching "5" stands.
    c.FunctionTextPairs.set(3, 6, "NULL");
    c.FieldMap[0].LastColumn = 2;
    c.RecordData.set(2, 1, " text ");
    i = 2;  // LinkKey 5, column 2 of FuncText
    EXPECT_EQ(FindFunctionItem(cardData(), i, dir), 1);
    EXPECT_EQ(c.FunctionTextPairs.rtrimmed(2, 5), "text");
    EXPECT_EQ(c.CurrentRecordIndex, 1);
    c.FunctionTextPairs.set(3, 5, "6");  // key absent: nothing moves
    c.CurrentRecordIndex = 3;
    EXPECT_EQ(FindFunctionItem(cardData(), i, dir), 0);
    EXPECT_EQ(c.CurrentRecordIndex, 3);
}

}  // namespace
