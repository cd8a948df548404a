/*
 * Checks Mac Roman from bytes to Unicode and back, including codes without a character, which give
 * the default '@' and result 2.
 */
#include "GEncodingTestSupport.h"

#include <gtest/gtest.h>

namespace {

class GMacRomanEncodingTest : public GEncodingTestBase
{
protected:
    static const GMacRomanEncoding* MacRoman() { return GMacRomanEncoding::GetInstance(); }
};

TEST_F(GMacRomanEncodingTest, BytesToUnicodeAndGlyphNames)
{
    // 0x01 and 0x7F convert with result 1 yet have no glyph name, so a missing name does not imply
    // a failed conversion.
    ExpectBytes(MacRoman(), {{0xCA, u' ', 1, "space"},
                             {0xDB, u'\u00A4', 1, "currency"},
                             {0xF0, u'@', 2, nullptr},
                             {0xB0, u'@', 2, nullptr},
                             {0xAD, u'@', 2, nullptr},
                             {0x8E, u'\u00E9', 1, "eacute"},
                             {0xDE, u'\uFB01', 1, "fi"},
                             {0x01, u'\u0001', 1, nullptr},
                             {0x7F, u'\u007F', 1, nullptr}});
}

TEST_F(GMacRomanEncodingTest, UnicodeToBytes)
{
    // Both 0x20 and 0xCA decode to a space, but the way back picks 0x20.
    ExpectUnits(MacRoman(), {{u' ', {0x20}, 1}, {u'\u00A4', {0xDB}, 1}, {u'\u20AC', {'@'}, 2}, {u'\u2020', {0xA0}, 1}});
    EXPECT_EQ(CodeOfName(MacRoman(), "space"), (std::vector<unsigned char>{0x20}));
    EXPECT_EQ(CodeOfName(MacRoman(), "currency"), (std::vector<unsigned char>{0xDB}));
}

} // namespace
