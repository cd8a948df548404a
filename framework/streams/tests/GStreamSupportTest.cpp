#include "GStreamSupport.h"

#include "GStreamTestSupport.h"
#include "GStringPool.h"

#include <gtest/gtest.h>

namespace {

GTypeEnums::Types TypeOf(const std::string& text)
{
    const GBuffer bytes = BytesOf(text);
    GMemoryInStream in(bytes);
    return GStreamSupport::GetStreamType(in);
}

/// A font header: the flavour tag, the table count and 16-byte records with small offsets.
std::string Font(const std::string& flavour, std::initializer_list<const char*> tags, size_t padTo = 4000)
{
    std::string f = flavour;
    const size_t n = tags.size();
    f += std::string{char(n >> 8), char(n & 0xFF)} + std::string(6, '\0');
    for (const char* tag : tags) f += std::string(tag, 4) + std::string(4, '\0') + std::string("\0\0\0\x10", 4) + std::string(4, '\0');
    f.resize(padTo, '\0');
    return f;
}

} // namespace

TEST(GStreamSupportTest, SignaturesGiveTheFirstMatchingType)
{
    struct Case { const char* name; std::string bytes; GTypeEnums::Types type; };
    const Case cases[] = {
        {"empty", "", GTypeEnums::cEmpty},
        {"one byte", "x", GTypeEnums::cNotImplemented},
        {"PDF marker anywhere", std::string(1000, ' ') + "%PDF-1.4", GTypeEnums::cPDF},
        {"EPS line", "%!PS-Adobe-3.0 EPSF-3.0\r\n", GTypeEnums::cEPS},
        {"PostScript line", "%!PS-Adobe-3.0\r\nEPSF later", GTypeEnums::cPostScript},
        {"DOS EPS header", std::string("\xC5\xD0\xD3\xC6\x20\0\0\0", 8) + std::string(24, '\0') + "%!PS-Adobe-3.0 EPSF-3.0\n",
         GTypeEnums::cEPS},
        {"CMap", "%!PS-Adobe-3.0 Resource-CMap\n", GTypeEnums::cCMap},
        {"PFB", "\x80\x01" "%!PS-AdobeFont-1.0", GTypeEnums::cWinType1},
        {"PFA", "%!PS-AdobeFont-1.0", GTypeEnums::cPSType1},
        {"multiple master", "\x80\x01" "%!FontType1 /BlendDesignPositions", GTypeEnums::cMMType1},
        {"JPEG", "\xFF\xD8\xFF\xE0rest", GTypeEnums::cJPG},
        {"GIF", "GIF89a...", GTypeEnums::cGIF},
        {"TIFF", std::string("MM\0*", 4), GTypeEnums::cTIFF},
        {"bitmap of the right size", std::string("BM\x0A\0\0\0xxxx", 10), GTypeEnums::cBitmap},
        {"bitmap of another size", std::string("BM\x0B\0\0\0xxxx", 10), GTypeEnums::cNotImplemented},
        {"ICC profile of 127 bytes", std::string("\0\0\0\x7F", 4) + std::string(123, 'x'), GTypeEnums::cICCProfile},
        {"ICC profile of 126 bytes", std::string("\0\0\0\x7E", 4) + std::string(122, 'x'), GTypeEnums::cNotImplemented},
        {"font metrics", "StartFontMetrics 4.1", GTypeEnums::cFontMetrics},
        {"XML", "<?xml version", GTypeEnums::cXML},
        {"TrueType", Font(std::string("\0\1\0\0", 4), {"cmap", "head", "hhea", "hmtx", "maxp", "post", "glyf", "loca"}),
         GTypeEnums::cTrueType},
        {"TrueType of 7 tables", Font(std::string("\0\1\0\0", 4), {"cmap", "head", "hhea", "hmtx", "maxp", "glyf", "loca"}),
         GTypeEnums::cNotImplemented},
        {"OpenType with both outlines",
         Font("OTTO", {"CFF ", "cmap", "head", "hhea", "hmtx", "maxp", "post", "glyf", "loca"}), GTypeEnums::cOpenTypeCFFTrueType},
        {"OpenType CFF", Font("OTTO", {"CFF ", "cmap", "head", "hhea", "hmtx", "maxp", "post", "name"}), GTypeEnums::cOpenTypeCFF},
        {"collection", std::string("ttcf\0\1\0\0\0\0\0\x10", 12) + std::string(20, '\0'), GTypeEnums::cTrueTypeCollection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TypeOf(c.bytes), c.type);
        const GBuffer bytes = BytesOf(c.bytes);
        GMemoryInStream in(bytes);
        if (c.type > GTypeEnums::cEmpty) {
            EXPECT_TRUE(GStreamSupport::StreamIsOfType(in, c.type));
        }
    }
}

TEST(GStreamSupportTest, SingleTestsStandAloneAndLeaveTheStreamInPlace)
{
    const GBuffer bytes = BytesOf("%PDF-1.4\n%!PS-Adobe-3.0 EPSF-3.0\n");
    GMemoryInStream in(bytes);
    in.Skip(3);
    EXPECT_EQ(GStreamSupport::GetStreamType(in), GTypeEnums::cPDF);
    EXPECT_TRUE(GStreamSupport::StreamIsOfType(in, GTypeEnums::cEPS));
    EXPECT_FALSE(GStreamSupport::StreamIsOfType(in, GTypeEnums::cGIF));
    EXPECT_FALSE(GStreamSupport::StreamIsOfType(in, GTypeEnums::cNotImplemented));
    EXPECT_FALSE(GStreamSupport::StreamIsOfType(in, GTypeEnums::cEmpty));
    EXPECT_FALSE(GStreamSupport::StreamIsOfType(in, static_cast<GTypeEnums::Types>(23)));
    GBuffer next;
    in.Read(next, 1);
    EXPECT_EQ(next[0], 'F');
}

TEST(GStreamSupportTest, TypeTextsComeFromTheStringPool)
{
    GStringPool::Initialize();
    EXPECT_EQ(&GStreamSupport::StreamTypeToGString(GTypeEnums::cPDF), &GStringPool::GetString(7203));
    EXPECT_EQ(&GStreamSupport::StreamTypeToGString(GTypeEnums::cXML), &GStringPool::GetString(7100));
    GStringPool::Finalize();
}
