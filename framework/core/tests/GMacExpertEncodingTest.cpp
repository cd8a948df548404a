/*
 * Checks the expert encoding in both directions and by glyph name.
 */
#include "GEncodingTestSupport.h"

#include <gtest/gtest.h>

namespace {

class GMacExpertEncodingTest : public GEncodingTestBase
{
protected:
    static const GMacExpertEncoding* MacExpert() { return GMacExpertEncoding::GetInstance(); }
};

TEST_F(GMacExpertEncodingTest, BytesToUnicodeAndGlyphNames)
{
    // 0x41 has no character here, so it yields the default '@' with result 2 and no name; 'A' does
    // the same in reverse.
    ExpectBytes(MacExpert(), {{0x61, u'\uF761', 1, "Asmall"}, {0x41, u'@', 2, nullptr}, {0x20, u' ', 1, "space"}});
}

TEST_F(GMacExpertEncodingTest, UnicodeToBytes)
{
    ExpectUnits(MacExpert(), {{u'A', {'@'}, 2}, {u'\uF761', {0x61}, 1}});
    EXPECT_EQ(CodeOfName(MacExpert(), "Asmall"), (std::vector<unsigned char>{0x61}));
    EXPECT_EQ(CodeOfName(MacExpert(), "zerosuperior"), (std::vector<unsigned char>{0xE2}));
}

} // namespace
