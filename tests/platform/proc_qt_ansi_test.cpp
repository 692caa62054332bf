// Code page 1252 <-> QString.
#include <gtest/gtest.h>

#include "plat/qt_ansi.h"

namespace {

TEST(QtAnsiTest, ConvertsBothWays)
{
    // Byte 0x80 becomes U+20AC; 0x81, unassigned in the code page, maps to U+0081 and back.
    QString s = plat::fromAnsi("Caf\xe9 \x80 \x81");
    EXPECT_EQ(s, QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac \xc2\x81"));
    // Starts true, so the check proves a lossless conversion clears it.
    bool lossy = true;
    EXPECT_EQ(plat::toAnsi(s, &lossy), "Caf\xe9 \x80 \x81");
    EXPECT_FALSE(lossy);
    EXPECT_EQ(plat::toAnsi(QString::fromUtf8("\xce\xa9x"), &lossy), "?x");
    EXPECT_TRUE(lossy);
}

}  // namespace
