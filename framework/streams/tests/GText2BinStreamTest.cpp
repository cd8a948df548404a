#include "GText2BinStream.h"

#include "GStreamTestSupport.h"

#include <gtest/gtest.h>

namespace {
class GText2BinStreamTest : public GEncodingTestBase
{
};
} // namespace

TEST_F(GText2BinStreamTest, UnicodeStreamStartsWithTheMarkAndWritesCRLF)
{
    GBuffer bytes;
    GMemoryOutStream target(bytes);
    GText2BinStream out(target, GUnicodeEncoding::GetInstance());
    EXPECT_EQ(ToBytes(bytes), ToBytes(Bytes({0xFF, 0xFE})));
    out.Write("A");
    out.WriteEOL();
    EXPECT_EQ(ToBytes(bytes), ToBytes(Bytes({0xFF, 0xFE, 0x41, 0x00, 0x0D, 0x00, 0x0A, 0x00})));
    out.SetEncoding(GUnicodeEncoding::GetInstance(), false);
    EXPECT_EQ(bytes.GetLength(), 8);
}

TEST_F(GText2BinStreamTest, EightBitStreamsWriteNoMark)
{
    GBuffer bytes;
    GMemoryOutStream target(bytes);
    GText2BinStream out(target, GUTF8Encoding::GetInstance());
    EXPECT_EQ(bytes.GetLength(), 0);
    out.Write(GString(Bytes({0xC3, 0xA9}), GUTF8Encoding::GetInstance(), true));
    out.Write(Bytes({0x01}));
    EXPECT_EQ(ToBytes(bytes), ToBytes(Bytes({0xC3, 0xA9, 0x01})));
}

TEST_F(GText2BinStreamTest, QuotedStringsAreEscaped)
{
    GBuffer bytes;
    GMemoryOutStream target(bytes);
    GText2BinStream out(target, GWinAnsiEncoding::GetInstance());
    out.WriteQuotedString(GString("\t\r\n\""));
    out.WriteQuotedString(GString("\\"));
    EXPECT_EQ(ToBytes(bytes),
              ToBytes(Bytes({0x22, 0x5C, 0x74, 0x5C, 0x6E, 0x5C, 0x22, 0x22, 0x22, 0x5C, 0x5C, 0x22})));

    GTextReader in(bytes, GWinAnsiEncoding::GetInstance());
    GString back;
    EXPECT_TRUE(in->ReadQuotedString(back));
    EXPECT_EQ(UTF8Of(back), "\t\r\n\"");
}
