/*
 * Checks the WinAnsi encoding from bytes to characters and glyph names, and back. Several bytes
 * can read as the same character, while each character or name has one code at most, so the two
 * directions are tested with tables of their own.
 */
#include "GEncodingTestSupport.h"

#include <gtest/gtest.h>

namespace {

class GWinAnsiEncodingTest : public GEncodingTestBase
{
protected:
    static const GWinAnsiEncoding* WinAnsi() { return GWinAnsiEncoding::GetInstance(); }
};

TEST_F(GWinAnsiEncodingTest, BytesToUnicodeAndGlyphNames)
{
    // Each row has the byte, the character, the conversion result and the glyph name, null for
    // none. The bytes 0x7F, 0x81 and 0x9D read as bullets, just like 0x95.
    ExpectBytes(WinAnsi(), {{0x80, u'\u20AC', 1, "Euro"},
                            {0x81, u'\u2022', 1, "bullet"},
                            {0x7F, u'\u2022', 1, "bullet"},
                            {0x9D, u'\u2022', 1, "bullet"},
                            {0x95, u'\u2022', 1, "bullet"},
                            {0x01, u'@', 2, nullptr},
                            {0x09, u'\t', 1, nullptr},
                            {0x20, u' ', 1, "space"},
                            {0xA0, u' ', 1, "space"},
                            {0xAD, u'-', 1, "hyphen"},
                            {0x92, u'\u2019', 1, "quoteright"},
                            {0xE9, u'\u00E9', 1, "eacute"}});
}

TEST_F(GWinAnsiEncodingTest, UnicodeToBytesTakesTheFirstCode)
{
    // The bullet gets 0x95, although the lower bytes 0x7F and 0x81 also read as one.
    ExpectUnits(WinAnsi(), {{u'\u2022', {0x95}, 1},
                            {u' ', {0x20}, 1},
                            {u'-', {0x2D}, 1},
                            {u'\u20AC', {0x80}, 1},
                            {u'\u00A0', {'@'}, 2},
                            {u'\u4E00', {'@'}, 2}});
}

TEST_F(GWinAnsiEncodingTest, CodesOfGlyphNames)
{
    EXPECT_EQ(CodeOfName(WinAnsi(), "Euro"), (std::vector<unsigned char>{0x80}));
    EXPECT_EQ(CodeOfName(WinAnsi(), "bullet"), (std::vector<unsigned char>{0x95}));
    EXPECT_EQ(CodeOfName(WinAnsi(), "space"), (std::vector<unsigned char>{0x20}));
    EXPECT_EQ(CodeOfName(WinAnsi(), "hyphen"), (std::vector<unsigned char>{0x2D}));
    EXPECT_TRUE(CodeOfName(WinAnsi(), "minus").empty());
}

TEST_F(GWinAnsiEncodingTest, EveryCodeAboveTheSpaceHasAName)
{
    // The counter is wider than a byte, as an unsigned char would wrap from 255 to 0 and never end
    // the loop.
    for (int32_t c = 33; c < 256; ++c) {
        GBuffer name;
        EXPECT_TRUE(WinAnsi()->GetGlyphName(GCharCode(static_cast<unsigned char>(c)), name)) << c;
    }
}

} // namespace
