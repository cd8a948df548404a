/*
 * Checks the ASCII encoding against Unicode, glyph names and WinAnsi. The shared helpers compare
 * converted text together with the result code: 1 when everything converted, 2 when nothing did, 3
 * for a mix. What cannot be converted becomes '@', so the text alone would not tell a failure from
 * a real '@'.
 */
#include "GEncodingTestSupport.h"

#include <gtest/gtest.h>

namespace {

class GASCIIEncodingTest : public GEncodingTestBase
{
protected:
    static const GASCIIEncoding* ASCII() { return GASCIIEncoding::GetInstance(); }
};

TEST_F(GASCIIEncodingTest, OnlySevenBitBytesFromBellOnConvert)
{
    for (int32_t c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        // Bytes 0 to 6 fail although they are seven-bit.
        const bool mapped = c >= 7 && c <= 0x7F;
        GBuffer units;
        EXPECT_EQ(ASCII()->ConvertTo(Bytes({static_cast<unsigned char>(c)}), GUnicodeEncoding::GetInstance(), units),
                  mapped ? 1 : 2);
        EXPECT_EQ(ToUnits(units), std::u16string(1, mapped ? static_cast<char16_t>(c) : u'@'));
    }
}

TEST_F(GASCIIEncodingTest, GlyphNamesThroughUnicode)
{
    ExpectBytes(ASCII(), {{0x41, u'A', 1, "A"}, {0x20, u' ', 1, "space"}, {0x80, u'@', 2, nullptr}, {0x00, u'@', 2, nullptr}});
    GBuffer name;
    // The value of 'A' again, but as a two-byte code, which has no name here.
    EXPECT_FALSE(ASCII()->GetGlyphName(GCharCode(0x0041u, 2), name));
    EXPECT_EQ(CodeOfName(ASCII(), "A"), (std::vector<unsigned char>{0x41}));
    EXPECT_TRUE(CodeOfName(ASCII(), "Euro").empty());
    EXPECT_TRUE(CodeOfName(ASCII(), "nosuchglyph").empty());
}

TEST_F(GASCIIEncodingTest, FromUnicodeTakesTheDirectPath)
{
    ExpectUnits(ASCII(), {{u'A', {0x41}, 1}, {u'\u00E9', {'@'}, 2}, {u'\u0006', {'@'}, 2}});
    GBuffer out;
    // 0xE9 has no ASCII counterpart and 0x41 does, hence the mixed result 3.
    EXPECT_EQ(ASCII()->ConvertFrom(Bytes({0xE9, 0x41}), GWinAnsiEncoding::GetInstance(), out), 3);
    EXPECT_EQ(Text(out), "@A");
}

} // namespace
