/*
 * Checks how a stream's type is recognised from its leading bytes, and the helpers that measure,
 * copy, compare and load streams. Small builders put together headers for fonts, bitmaps,
 * profiles, JPEGs and resource forks, and tables then pair each byte string with the type
 * expected. GetStreamType searches the types in a fixed order and gives the first match, while
 * StreamIsOfType asks about one type alone. Neither may move the stream, whereas the length and
 * content helpers leave it at the start.
 */
#include "GStreamSupport.h"

#include "GMacResourceTestSupport.h"
#include "GStreamTestSupport.h"
#include "GMessageTestSupport.h"
#include "GStringLookup.h"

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
    // With eight tags the header takes 12 bytes and the records 8 * 16 = 128, so zeros fill the
    // string from byte 140 up to padTo. A padTo smaller than the directory would cut records off.
    std::string f = flavour;
    const size_t n = tags.size();
    f += std::string{char(n >> 8), char(n & 0xFF)} + std::string(6, '\0');
    // Each record is the tag, a zero checksum, the offset 16 in big-endian order and a zero
    // length. The explicit count of 4 is needed because the offset begins with zero bytes, at
    // which a plain literal would end.
    for (const char* tag : tags) f += std::string(tag, 4) + std::string(4, '\0') + std::string("\0\0\0\x10", 4) + std::string(4, '\0');
    f.resize(padTo, '\0');
    return f;
}

} // namespace

TEST(GStreamSupportTest, SignaturesGiveTheFirstMatchingType)
{
    struct Case { const char* name; std::string bytes; GTypeEnums::Types type; };
    // Literals with zero bytes inside carry an explicit length, or the string would stop at the
    // first zero. Several rows sit just on either side of a limit: the bitmap's size field must
    // equal the real 10 bytes, so 0x0B fails, and a profile needs at least 127 bytes. The
    // PostScript row has EPSF only on its second line, which does not make it an EPS.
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
        // A type found by the full search must also hold when it is asked for alone; values up to
        // cEmpty are left out of this second check.
        if (c.type > GTypeEnums::cEmpty) {
            EXPECT_TRUE(GStreamSupport::StreamIsOfType(in, c.type));
        }
    }
}

TEST(GStreamSupportTest, SingleTestsStandAloneAndLeaveTheStreamInPlace)
{
    // The bytes hold both a PDF marker and an EPS line, so the order of the search decides for
    // PDF, while the single test for EPS still says yes.
    const GBuffer bytes = BytesOf("%PDF-1.4\n%!PS-Adobe-3.0 EPSF-3.0\n");
    GMemoryInStream in(bytes);
    // Three bytes are skipped so that a moved position would show: after all six queries the next
    // byte must still be the F of %PDF. The marker is found although the position is already past
    // its start.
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
    GTestStringPool::Initialize();
    GTestStringPool::SetString(GString("enUS"), 7203, GString("PDF"));
    GTestStringPool::SetString(GString("enUS"), 7100, GString("other"));
    // The addresses are compared, not the texts, so the function must hand out the pool's own
    // string and not an equal copy. That also means the pool has to stay alive until both checks
    // are done.
    EXPECT_EQ(&GStreamSupport::StreamTypeToGString(GTypeEnums::cPDF), &GStringLookup::GetString(7203));
    // XML yields string 7100, the one filled with "other" above, and not a text of its own.
    EXPECT_EQ(&GStreamSupport::StreamTypeToGString(GTypeEnums::cXML), &GStringLookup::GetString(7100));
    GTestStringPool::Finalize();
}

namespace {

// Each conversion to char keeps the low eight bits, so the shifts pick out one byte at a time.
std::string LittleEndian32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string BigEndian32(uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

/// A 2x1 24-bit bitmap as a paint program writes it.
std::string Bitmap()
{
    // The info header has ten 32-bit slots, 40 bytes in all. The third line end of numbers is
    // width 2, height 1, one plane and 24 bits (0x18) per pixel; the image size is 8 because a row
    // of 2 * 3 = 6 bytes is padded to a multiple of four.
    std::string info = LittleEndian32(40) + LittleEndian32(2) + LittleEndian32(1) + std::string("\1\0\x18\0", 4) +
                       LittleEndian32(0) + LittleEndian32(8) + LittleEndian32(2835) + LittleEndian32(2835) +
                       LittleEndian32(0) + LittleEndian32(0);
    std::string pixels("\xFF\0\0\0\xFF\0\0\0", 8);
    // The size field is 14 + 40 + 8 = 62, the true length of the string, which the bitmap test
    // insists on. The pixels start at 14 + 40 = 54.
    return "BM" + LittleEndian32(14 + 40 + 8) + LittleEndian32(0) + LittleEndian32(54) + info + pixels;
}

/// A display profile header with an empty tag table.
std::string Profile()
{
    // The pieces before the last one add up to 40 bytes, with "acsp" at offset 36 where the ICC
    // format has its signature. The 92 zeros complete the 128-byte header and the four-byte tag
    // count, giving the declared 132.
    std::string p = BigEndian32(132) + "none" + BigEndian32(0x02100000) + "mntrRGB XYZ " + std::string(12, '\0') + "acsp" +
                    std::string(92, '\0');
    return p;
}

std::string Jpeg(char app)
{
    // Both segment bodies are 14 bytes long. The length field written below is 16, since a JPEG
    // segment length counts its own two bytes; for the same reason the quantisation table says
    // 0x43 = 67 for 65 bytes of data.
    std::string segment = app == '\xE0' ? std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14) : std::string("Exif\0\0MM\0*\0\0\0\x08", 14);
    return std::string("\xFF\xD8\xFF", 3) + app + std::string{0, char(segment.size() + 2)} + segment + std::string("\xFF\xDB\0\x43", 4) +
           std::string(65, '\x10');
}

} // namespace

TEST(GStreamSupportTest, SmallRealHeaders)
{
    const std::string dosEps = std::string("\xC5\xD0\xD3\xC6", 4) + LittleEndian32(30) + LittleEndian32(40) + std::string(18, '\0') +
                               std::string("\xFF\xFF", 2) + "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 0 0 10 10\r\n";
    const std::string pfb = std::string("\x80\x01", 2) + LittleEndian32(40) + "%!PS-AdobeFont-1.0: Test 001.000\r\n" +
                            std::string("/FontName /Test def\r\n");
    // The POST resource contains a Type 1 signature of its own, yet the whole must be reported as
    // a resource fork and not as a font.
    const std::string fork = GBuildResourceFork({{"POST", 501, nullptr, std::string("\2\0%!PS-AdobeFont-1.0", 21)},
                                                 {"FOND", 128, "Test", std::string(16, '\0')}});
    struct Case { const char* name; std::string bytes; GTypeEnums::Types type; };
    // The application segments 0xE0 and 0xE1 are accepted after the JPEG start, but the row with
    // 0xE2 is not.
    const Case cases[] = {
        {"TrueType directory", Font(std::string("\0\1\0\0", 4), {"OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp",
                                                                   "name", "post"}),
         GTypeEnums::cTrueType},
        {"PFB", pfb, GTypeEnums::cWinType1},
        {"DOS EPS", dosEps, GTypeEnums::cEPS},
        {"ICC profile", Profile(), GTypeEnums::cICCProfile},
        {"BMP", Bitmap(), GTypeEnums::cBitmap},
        {"XML", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>\n", GTypeEnums::cXML},
        {"PDF", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<<>>\nendobj\n", GTypeEnums::cPDF},
        {"JPEG with JFIF", Jpeg('\xE0'), GTypeEnums::cJPG},
        {"JPEG with Exif", Jpeg('\xE1'), GTypeEnums::cJPG},
        {"JPEG with another segment first", std::string("\xFF\xD8\xFF\xE2", 4) + std::string(20, '\0'), GTypeEnums::cNotImplemented},
        {"resource fork", fork, GTypeEnums::cMacResourceFork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TypeOf(c.bytes), c.type);
        const GBuffer bytes = BytesOf(c.bytes);
        GMemoryInStream in(bytes);
        // The fork test is asked about every sample, so it must say no to all the other headers
        // here as well.
        EXPECT_EQ(GStreamSupport::StreamIsOfType(in, GTypeEnums::cMacResourceFork), c.type == GTypeEnums::cMacResourceFork);
    }
}

TEST(GStreamSupportTest, DamagedResourceForksAreNotForks)
{
    // The builder fills in where it put the data and the length fields, so the damage below can
    // hit exact places without fixed offsets into the body.
    GTestForkLayout layout;
    const std::string fork = GBuildResourceFork({{"POST", 501, nullptr, "abcd"}, {"POST", 502, nullptr, "efgh"}}, &layout);
    EXPECT_EQ(TypeOf(fork), GTypeEnums::cMacResourceFork);
    struct Damage { const char* name; size_t at; uint32_t value; int width; };
    // A resource fork starts with four big-endian words: data offset, map offset, data length and
    // map length, at 0, 4, 8 and 12. The third row therefore moves the map onto the start of the
    // data, and the last one makes a four-byte resource claim 256 bytes.
    const Damage damages[] = {
        {"data beyond the end", 8, 0x10000, 4},
        {"map beyond the end", 12, 0x10000, 4},
        {"map over the data", 4, layout.dataOffset, 4},
        {"a resource longer than the data", layout.lengthFieldOffsets[1], 0x100, 4},
    };
    for (const Damage& d : damages) {
        // Each damage starts from a fresh copy, so every row proves that its single change is
        // enough.
        std::string bad = fork;
        GPutBigEndian(bad, d.at, d.value, d.width);
        EXPECT_NE(TypeOf(bad), GTypeEnums::cMacResourceFork) << d.name;
    }
    // Losing just the last byte is enough to fail, since the lengths in the header must fit the
    // stream.
    EXPECT_NE(TypeOf(fork.substr(0, fork.size() - 1)), GTypeEnums::cMacResourceFork);
}

TEST(GStreamSupportTest, LengthCopyCompareAndContent)
{
    std::string text(250000, 'a');
    // The pattern repeats only after 256 bytes, so byte 0 is zero while byte 10 is 70 and byte
    // 125000 is 248. That lets a single read tell whether a stream is back at its start.
    for (size_t i = 0; i < text.size(); ++i) text[i] = char(i * 7);
    const GBuffer bytes = BytesOf(text);
    GMemoryInStream in(bytes);
    in.Skip(10);
    // The length counts from the current position: 250000 - 10 = 249990.
    EXPECT_EQ(GStreamSupport::GetStreamLength(in), 249990u);
    GBuffer first;
    in.Read(first, 1);
    EXPECT_EQ(first[0], 0);  // at the start afterwards

    GBuffer copy("x");
    GMemoryOutStream out(copy);
    // One byte was read above, so 249999 remain; they are appended to the "x" already in the
    // buffer, which gives 250000.
    EXPECT_EQ(GStreamSupport::CopyStream(in, out), 249999);
    EXPECT_EQ(copy.GetLength(), 250000);

    GMemoryInStream a(bytes), b(bytes);
    EXPECT_TRUE(GStreamSupport::StreamsAreEqual(a, b));
    // The streams differ only by one extra byte at the end. Both orders are tried, because a
    // comparison that stops when one side runs out would call them equal.
    const GBuffer longer = BytesOf(text + "z");
    GMemoryInStream c(bytes), d(longer);
    EXPECT_FALSE(GStreamSupport::StreamsAreEqual(c, d));
    GMemoryInStream e(longer), f(bytes);
    EXPECT_FALSE(GStreamSupport::StreamsAreEqual(e, f));

    GMemoryInStream half(bytes);
    half.Skip(125000);
    GBuffer content("pre");
    // Unlike the copy, this takes the whole stream although half of it was skipped. It appends to
    // the three bytes already in the buffer and leaves the stream at the start.
    EXPECT_EQ(GStreamSupport::GetContent(half, content), 250000);
    EXPECT_EQ(content.GetLength(), 250003);
    EXPECT_EQ(half.Read(first, 1), 1);
    EXPECT_EQ(first[0], 0);
}

TEST(GStreamSupportTest, OpenTypeEmbeddingNeedsFewerTables)
{
    // These seven tables lack "post", which keeps GetStreamType from calling the font TrueType,
    // but embedding does without it.
    const std::string seven = Font(std::string("\0\1\0\0", 4), {"cmap", "head", "hhea", "hmtx", "maxp", "glyf", "loca"});
    const GBuffer bytes = BytesOf(seven);
    GMemoryInStream in(bytes);
    int32_t length = 0;
    EXPECT_TRUE(GStreamSupport::StreamIsOpenTypeEmbeddable(in, length));
    EXPECT_EQ(length, static_cast<int32_t>(seven.size()));
    EXPECT_NE(GStreamSupport::GetStreamType(in), GTypeEnums::cTrueType);
    // For CFF outlines the two tables "CFF " and "cmap" are enough here.
    const GBuffer cff = BytesOf(Font("OTTO", {"CFF ", "cmap"}));
    GMemoryInStream cffIn(cff);
    EXPECT_TRUE(GStreamSupport::StreamIsOpenTypeEmbeddable(cffIn, length));
    // The header announces one table, but the stream ends after its 12 bytes, before any record.
    const GBuffer short12 = BytesOf(std::string("\0\1\0\0\0\1", 6) + std::string(6, '\0'));
    GMemoryInStream shortIn(short12);
    EXPECT_FALSE(GStreamSupport::StreamIsOpenTypeEmbeddable(shortIn, length));
}
