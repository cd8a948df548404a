// Tests of the text-codec functions the zip layer uses.
#include "GBQCEncode.h"

#include <gtest/gtest.h>

namespace {

TEST(GBQCEncodeTest, Utf8Validity)
{
    EXPECT_TRUE(GBQCEncode::isValidUtf8(QByteArray("plain")));
    EXPECT_TRUE(GBQCEncode::isValidUtf8(QByteArray("caf\xc3\xa9")));
    EXPECT_FALSE(GBQCEncode::isValidUtf8(QByteArray("\xc3\x28")));
    EXPECT_TRUE(GBQCEncode::isValidUtf8(QByteArray("\xc3")));   // cut off at the end: pending
    EXPECT_FALSE(GBQCEncode::isValidUtf8(QByteArray("\x81" "ber")));
    EXPECT_FALSE(GBQCEncode::isValidEncoding("no such codec", QByteArray("a")));
}

TEST(GBQCEncodeTest, Utf8WithAndWithoutMark)
{
    EXPECT_EQ(GBQCEncode::toUtf8(QStringLiteral("abc"), true), QByteArray("\xef\xbb\xbf" "abc"));
    EXPECT_EQ(GBQCEncode::toUtf8(QStringLiteral("abc"), false), QByteArray("abc"));
    const char bytes[] = {'a', 'b', '\0', 'c'};
    EXPECT_EQ(GBQCEncode::fromUtf8(bytes, -1), QStringLiteral("ab"));
    EXPECT_EQ(GBQCEncode::fromUtf8(bytes, 4).size(), 4);
}

TEST(GBQCEncodeTest, FilepathForLocal)
{
    struct Row { QString in, out; };
    const Row rows[] = {
        {QStringLiteral("C:\\a:b\\c"), QStringLiteral("C:\\a_b\\c")},
        {QStringLiteral("x/C:/y"), QStringLiteral("x/C_/y")},
        {QStringLiteral("C:x"), QStringLiteral("C_x")},
        {QStringLiteral("a.b./c."), QStringLiteral("a.b./c")},
        {QStringLiteral("dir/.."), QStringLiteral("dir/")},
        {QStringLiteral("..."), QString()},
        {QStringLiteral("t\tq?s*\"<>|"), QStringLiteral("t_q_s_____")},
        {QString::fromUtf16(u"\xfffd\xfffc"), QStringLiteral("__")},
        {QString::fromUtf16(u"e\x0301"), QString::fromUtf16(u"\x00e9")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in.toStdString());
        EXPECT_EQ(GBQCEncode::normalizeFilepathForLocal(row.in), row.out);
    }
}

} // namespace
