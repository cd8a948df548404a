/*
 * Checks codes of the standard encoding in both directions, mostly where they differ from ASCII or
 * have no mapping.
 */
#include "GEncodingTestSupport.h"

#include <gtest/gtest.h>

namespace {

class GStandardEncodingTest : public GEncodingTestBase
{
protected:
    static const GStandardEncoding* Standard() { return GStandardEncoding::GetInstance(); }
};

TEST_F(GStandardEncodingTest, BytesToUnicodeAndGlyphNames)
{
    // 0x27 gives a curly quote, not the ASCII apostrophe. The unmapped 0x80 gives '@' with result
    // 2 and no glyph name.
    ExpectBytes(Standard(), {{0x27, u'\u2019', 1, "quoteright"},
                             {0x60, u'\u2018', 1, "quoteleft"},
                             {0xC1, u'`', 1, "grave"},
                             {0xA4, u'\u2044', 1, "fraction"},
                             {0x80, u'@', 2, nullptr},
                             {0xE1, u'\u00C6', 1, "AE"}});
}

TEST_F(GStandardEncodingTest, UnicodeToBytes)
{
    ExpectUnits(Standard(), {{u'`', {0xC1}, 1}, {u'\u2019', {0x27}, 1}, {u'\u00E9', {'@'}, 2}});
}

} // namespace
