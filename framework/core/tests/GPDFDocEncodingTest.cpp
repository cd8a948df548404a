/*
 * Checks the PDFDoc encoding in both directions with the shared table helpers, and shows that
 * converting U+2212 gives a different result depending on which encoding is asked.
 */
#include "GEncodingTestSupport.h"

#include <gtest/gtest.h>

namespace {

class GPDFDocEncodingTest : public GEncodingTestBase
{
protected:
    static const GPDFDocEncoding* PDFDoc() { return GPDFDocEncoding::GetInstance(); }
};

TEST_F(GPDFDocEncodingTest, BytesToUnicodeAndGlyphNames)
{
    // 0x8A decodes to the plain hyphen but keeps the name "minus". Rows with result 2 have no
    // character and yield the default '@', while 0x0A decodes exactly and still has no glyph name.
    ExpectBytes(PDFDoc(), {{0x18, u'\u02D8', 1, "breve"},
                           {0x87, u'\u2044', 1, "fraction"},
                           {0x8A, u'-', 1, "minus"},
                           {0xA0, u'\u20AC', 1, "Euro"},
                           {0xAD, u'@', 2, nullptr},
                           {0x7F, u'@', 2, nullptr},
                           {0x9F, u'@', 2, nullptr},
                           {0x80, u'\u2022', 1, "bullet"},
                           {0x0A, u'\n', 1, nullptr},
                           {0x17, u'@', 2, nullptr},
                           {0x27, u'\'', 1, "quotesingle"}});
}

TEST_F(GPDFDocEncodingTest, MinusFindsItsCodeThroughTheGlyphName)
{
    // U+2212 has no code by value, but it is named "minus" and so is 0x8A.
    ExpectUnits(PDFDoc(), {{u'\u2212', {0x8A}, 1}, {u'-', {0x2D}, 1}, {u'\u00F7', {0xF7}, 1}, {u'\u2022', {0x80}, 1}});
    // Asked from the Unicode side, the same character is substituted instead of becoming 0x8A.
    GBuffer out;
    EXPECT_EQ(GUnicodeEncoding::GetInstance()->ConvertTo(Units(u"\u2212"), PDFDoc(), out), 2);  // the direct path
    EXPECT_EQ(Text(out), "@");
}

} // namespace
