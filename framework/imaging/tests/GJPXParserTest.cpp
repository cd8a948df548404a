/*
 * Builds small JPX files in memory, box by box, and checks what the parser makes of them. Bytes,
 * Long and Text make raw content, Box and ExtendedBox put a length and a type in front, and Parse
 * runs the parser and collects the validity flag, the image info and the code stream. The tests
 * tell three outcomes apart: a file without the signature is not valid, an unsupported part stops
 * the walk but leaves the parser valid with what it has read, and a wrong length throws 2453.
 */
#include "GCodecTestSupport.h"
#include "GException.h"
#include "GExceptionTestSupport.h"
#include "GImageTestSupport.h"
#include "GJPXParser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

GBytes Bytes(std::initializer_list<uint32_t> values)
{
    GBytes out;
    for (uint32_t v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

GBytes Long(uint32_t v)
{
    return Bytes({v >> 24, v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF});
}

GBytes Text(const char* s)
{
    return GBytes(s, s + std::strlen(s));
}

/// A box with a 4-byte length.
GBytes Box(const char* type, const GBytes& content)
{
    // The length counts its own 8 header bytes, so 9 bytes of content give 17 and an empty box
    // gives 8.
    return Cat({Long(static_cast<uint32_t>(content.size() + 8)), Text(type), content});
}

/// A box with LBox 1 and the 64-bit XLBox.
GBytes ExtendedBox(const char* type, const GBytes& content)
{
    // The header takes 16 bytes here: the 1, the type and both halves of XLBox. The upper half
    // stays 0, and 9 bytes of content give 25.
    return Cat({Long(1), Text(type), Long(0), Long(static_cast<uint32_t>(content.size() + 16)), content});
}

const GBytes cSignature = Box("jP  ", Long(0x0D0A870A));

GBytes FileType(const char* brand, std::initializer_list<const char*> compatible)
{
    GBytes content = Cat({Text(brand), Long(0)});
    for (const char* c : compatible) content = Cat({content, Text(c)});
    return Box("ftyp", content);
}

GBytes ImageHeader(uint32_t height, uint32_t width, uint32_t components, uint32_t bpc)
{
    // The box stores height before width, and bpc is the raw byte, the depth less one.
    // ImageHeader(5, 6, 1, 7) therefore means height 5, width 6 and 8 bits.
    return Box("ihdr", Cat({Long(height), Long(width), Bytes({components >> 8, components & 0xFF, bpc, 7, 0, 0})}));
}

GBytes EnumeratedColour(int precedence, int approximation, uint32_t space)
{
    return Box("colr", Cat({Bytes({1, static_cast<uint32_t>(precedence & 0xFF), static_cast<uint32_t>(approximation)}),
                            Long(space)}));
}

const GBytes cCodestream = Bytes({0xFF, 0x4F, 0xFF, 0x51, 1, 2, 3, 4, 5});

struct GParsed
{
    bool valid = false;
    GSmartPtr<GJPXImageInfo> info;
    GSmartPtr<GInStream> codestream;
    GBytes code;
};

// The source lives only as long as this call, so the stream is read out into code here. After the
// return the tests use the stream pointer just to see whether there was one.
GParsed Parse(const GBytes& file)
{
    GCountingSource source(file);
    GParsed parsed;
    GJPXParser parser(source, parsed.codestream);
    parsed.valid = parser.IsValid();
    parsed.info = parser.GetImageInfo();
    if (parsed.codestream.Get()) parsed.code = ReadAll(*parsed.codestream);
    return parsed;
}

// Files that opj_compress made (tests/data/jpx/make-fixtures.sh).
TEST(GJPXParserTest, OpjCompressFilesParseToTheirDescription)
{
    struct Row { const char* file; uint16_t components; uint8_t bits; GJPXEnums::ColourSpace space; };
    for (const Row& row : {Row{"jpx/rgb8.jp2", 3, 8, GJPXEnums::csRGB}, Row{"jpx/grey8.jp2", 1, 8, GJPXEnums::cGreyscale},
                           Row{"jpx/grey16.jp2", 1, 16, GJPXEnums::cGreyscale},
                           Row{"jpx/grey1.jp2", 1, 1, GJPXEnums::cGreyscale}}) {
        SCOPED_TRACE(row.file);
        const GBytes file = ReadFixture(row.file);
        ASSERT_FALSE(file.empty());
        const GParsed parsed = Parse(file);
        EXPECT_TRUE(parsed.valid);
        const GJPXImageInfo& info = *parsed.info;
        EXPECT_EQ(info.mWidth, 37u);
        EXPECT_EQ(info.mHeight, 23u);
        EXPECT_EQ(info.mComponents, row.components);
        EXPECT_EQ(info.mBitsPerComponent, row.bits);
        EXPECT_EQ(info.GetColourSpaceType(), row.space);
        // The code stream is the rest of the file, from its SOC and SIZ markers on.
        ASSERT_GE(parsed.code.size(), 4u);
        EXPECT_EQ(GBytes(parsed.code.begin(), parsed.code.begin() + 4), Bytes({0xFF, 0x4F, 0xFF, 0x51}));
        EXPECT_EQ(GBytes(file.end() - static_cast<std::ptrdiff_t>(parsed.code.size()), file.end()), parsed.code);
    }
}

TEST(GJPXParserTest, OnlyTheSignatureDecidesValidity)
{
    EXPECT_FALSE(Parse(cCodestream).valid);  // a raw code stream
    EXPECT_FALSE(Parse(Text("%PDF-1.4 and the rest of a file")).valid);
    // The last signature byte is 0x0B instead of 0x0A, which is enough to refuse the file. The
    // three bytes below are too few for a box length and are refused the same way, without an
    // exception.
    EXPECT_FALSE(Parse(Box("jP  ", Long(0x0D0A870B))).valid);
    EXPECT_FALSE(Parse(Bytes({0, 0, 0})).valid);
    // An image header that is not supported stops the walk; the parser stays valid, keeps what it
    // had and never reads the code stream.
    const GBytes bpcc = Cat({cSignature, FileType("jp2 ", {}),
                             Box("jp2h", Cat({ImageHeader(5, 6, 3, 0xFF), Box("bpcc", Bytes({7, 7, 15}))})),
                             Box("jp2c", cCodestream)});
    const GParsed parsed = Parse(bpcc);
    EXPECT_TRUE(parsed.valid);
    EXPECT_EQ(parsed.info->mWidth, 6u);
    EXPECT_EQ(parsed.info->mBitsPerComponent, 0);  // 0xFF: the depths vary
    EXPECT_EQ(parsed.codestream.Get(), nullptr);
}

TEST(GJPXParserTest, FileTypeNeedsAJP2OrJPXBaselineBrand)
{
    const GBytes rest = Cat({Box("jp2h", ImageHeader(5, 6, 1, 7)), Box("jp2c", cCodestream)});
    // Brand jpx with nothing but jpx in its list is the one row that stops: the parser stays
    // valid, but the width stays 0 and no code stream comes out. A file with no file type box at
    // all is still walked, as later tests show.
    struct Row { GBytes fileType; bool walks; };
    for (const Row& row : {Row{FileType("jpx ", {"jpx ", "jp2 "}), true}, Row{FileType("jpx ", {"jpxb"}), true},
                           Row{FileType("jpx ", {"jpx "}), false}, Row{FileType("jp2 ", {}), true}}) {
        const GParsed parsed = Parse(Cat({cSignature, row.fileType, rest}));
        EXPECT_TRUE(parsed.valid);
        EXPECT_EQ(parsed.info->mWidth, row.walks ? 6u : 0u);
        EXPECT_EQ(parsed.code, row.walks ? cCodestream : GBytes());
    }
}

TEST(GJPXParserTest, ColourSpecificationsAreSortedBestFirst)
{
    // Space 12 comes first by its precedence of 2, although its approximation is 1. Spaces 17 and
    // 14 tie on both values and keep their file order, so the sort has to be stable. Space 16
    // comes last for its approximation of 1. The first record then decides the type that
    // GetColourSpaceType gives.
    const GBytes header = Box("jp2h", Cat({ImageHeader(5, 6, 3, 7), EnumeratedColour(0, 1, 16), EnumeratedColour(0, 0, 17),
                                           EnumeratedColour(2, 1, 12), EnumeratedColour(0, 0, 14)}));
    const GParsed parsed = Parse(Cat({cSignature, FileType("jp2 ", {}), header}));
    const GTable<GJPXImageInfo::ColourSpaceInfo>& colours = *parsed.info->mColourSpecifications;
    ASSERT_EQ(colours.GetCount(), 4);
    // Precedence 2 first; then among precedence 0 the approximation-0 ones, in file order.
    const uint32_t expected[] = {12, 17, 14, 16};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(colours[i].mEnumeratedColourSpace, expected[i]) << i;
    EXPECT_EQ(parsed.info->GetColourSpaceType(), GJPXEnums::cCMYK);
}

TEST(GJPXParserTest, ICCProfilePaletteMappingChannelsAndResolution)
{
    const GBytes profile = Text("an ICC profile's bytes");
    const GBytes palette = Cat({Bytes({0, 3, 2, 7, 7}), Bytes({10, 20, 30, 40, 50, 60})});  // 3 entries, 2 columns
    const GBytes resolution = Box("resc", Bytes({0, 1, 0, 2, 0, 3, 0, 4, 0, 0}));
    const GBytes header = Box(
        "jp2h", Cat({ImageHeader(5, 6, 1, 7), Box("colr", Cat({Bytes({2, 0, 0}), profile})), Box("pclr", palette),
                     Box("cmap", Bytes({0, 0, 1, 0, 0, 0, 1, 1})), Box("lbl ", Text("label")),
                     Box("cdef", Bytes({0, 2, 0, 0, 0, 0, 0, 1, 0, 1, 0, 2, 0, 0})), Box("res ", resolution),
                     Box("unkn", Text("passed over"))}));
    const GParsed parsed = Parse(Cat({cSignature, FileType("jp2 ", {}), header, Box("jp2c", cCodestream)}));
    const GJPXImageInfo& info = *parsed.info;
    EXPECT_EQ(info.GetColourSpaceType(), GJPXEnums::cICCProfile);
    EXPECT_EQ(ToBytes(info.GetICCProfileData()), profile);
    EXPECT_EQ(info.mPaletteEntries, 3);
    EXPECT_EQ(info.mPaletteColumns, 2);
    EXPECT_EQ(ToBytes(*info.mPaletteData), Bytes({10, 20, 30, 40, 50, 60}));
    // The box has no count of its own: 8 bytes at 4 per entry give 2. The component lands in the
    // low 16 bits and the entry's last byte on top, so 0, 0, 1, 1 reads as 0x01010000.
    ASSERT_EQ(info.mComponentMapping.GetCount(), 2);
    EXPECT_EQ(info.mComponentMapping[0], 0x00010000u);
    EXPECT_EQ(info.mComponentMapping[1], 0x01010000u);
    ASSERT_EQ(info.mChannelDefinitions.GetCount(), 2);
    EXPECT_EQ(info.mChannelDefinitions[1].mChannel, 1);
    EXPECT_EQ(info.mChannelDefinitions[1].mType, 2);
    EXPECT_EQ(info.mChannelDefinitions[1].mAssociation, 0);
    EXPECT_EQ(ToBytes(*info.mResolutionData), resolution);
    EXPECT_EQ(parsed.code, cCodestream);

    // A palette of more entries than 256, or of another depth than the image, stops the walk.
    for (const GBytes& bad : {Cat({Bytes({1, 1, 1, 7}), GBytes(257, 0)}), Bytes({0, 1, 1, 3, 9}), Bytes({0, 1, 1, 0x87, 9})}) {
        // The palettes have 0x0101 = 257 entries, a depth of 4 bits against the image's 8, and a
        // depth byte of 0x87, which is 7 with the top bit set. Each ends the walk without an
        // exception, before the code stream box is reached.
        const GBytes file = Cat({cSignature, Box("jp2h", Cat({ImageHeader(5, 6, 1, 7), Box("pclr", bad)})),
                                 Box("jp2c", cCodestream)});
        EXPECT_EQ(Parse(file).codestream.Get(), nullptr);
    }
}

TEST(GJPXParserTest, CodestreamBoxesOfEveryLengthForm)
{
    // LBox 0 at the end: the rest of the file. XLBox: the 64-bit length. A second box replaces the first.
    const GBytes head = Cat({cSignature, FileType("jp2 ", {}), Box("jp2h", ImageHeader(5, 6, 1, 7))});
    const GBytes big(70000, 0x5A);
    EXPECT_EQ(Parse(Cat({head, Long(0), Text("jp2c"), big})).code, big);
    EXPECT_EQ(Parse(Cat({head, ExtendedBox("jp2c", cCodestream)})).code, cCodestream);
    EXPECT_EQ(Parse(Cat({head, Box("jp2c", big), Box("xml ", Text("<x/>")), Box("jp2c", cCodestream)})).code, cCodestream);
    // An extended sub-box inside the header is read the same way.
    const GParsed extended = Parse(Cat({cSignature, Box("jp2h", Cat({ExtendedBox("ihdr", Cat({Long(5), Long(6), Bytes({0, 1, 7, 7, 0, 0})}))}))}));
    EXPECT_EQ(extended.info->mWidth, 6u);
    // A sub-box with LBox 0 is the file's last box: nothing after its box is read.
    const GBytes last = Cat({cSignature, Box("jp2h", Cat({ImageHeader(5, 6, 1, 7), Long(0), Text("colr"), Bytes({1, 0, 0}), Long(16)})),
                             Box("jp2c", cCodestream)});
    const GParsed parsedLast = Parse(last);
    EXPECT_EQ(parsedLast.info->GetColourSpaceType(), GJPXEnums::csRGB);
    EXPECT_EQ(parsedLast.codestream.Get(), nullptr);
}

// Lengths that do not cover their own header, boxes that run past what holds them and values read
// past the end of their box are refused with 2453, at once and without asking for the memory.
TEST(GJPXParserTest, LengthsAreBoundedByWhatHoldsThem)
{
    const GBytes head = Cat({cSignature, FileType("jp2 ", {})});
    std::vector<std::pair<std::string, GBytes>> rows;
    // LBox 0 and 1 have meanings of their own, the rest of the file and an XLBox, so the lengths
    // too short for the 8-byte header are 2 to 7. With XLBox the header is 16 bytes, which makes
    // 15 the largest wrong value.
    for (uint32_t length = 2; length < 8; ++length)
        rows.push_back({"box LBox " + std::to_string(length), Cat({head, Long(length), Text("jp2c"), cCodestream})});
    for (uint32_t length : {0u, 8u, 15u})
        rows.push_back({"box XLBox " + std::to_string(length), Cat({head, Long(1), Text("jp2c"), Long(0), Long(length), cCodestream})});
    for (uint32_t length : {2u, 7u})
        rows.push_back({"sub-box LBox " + std::to_string(length),
                        Cat({head, Box("jp2h", Cat({Long(length), Text("ihdr"), Long(0), Long(0)}))})});
    rows.push_back({"sub-box XLBox 9", Cat({head, Box("jp2h", Cat({Long(1), Text("ihdr"), Long(0), Long(9), Long(0)}))})});
    rows.push_back({"sub-box past its box", Cat({head, Box("jp2h", Cat({Long(100), Text("ihdr"), Long(0)}))})});
    rows.push_back({"sub-box header cut", Cat({head, Box("jp2h", Bytes({0, 0, 0, 9, 'i'}))})});
    // The colour box ends after its 3 leading bytes. A reader that watched the outer box alone
    // would take the length of the image header behind it for the colour space.
    rows.push_back({"value past its sub-box", Cat({head, Box("jp2h", Cat({Box("colr", Bytes({1, 0, 0})), ImageHeader(5, 6, 1, 7)}))})});
    // Nine channels at 6 bytes each need 54 bytes, but the box has 6 left after the count.
    rows.push_back({"channel count past its box", Cat({head, Box("jp2h", Box("cdef", Bytes({0, 9, 0, 0, 0, 0, 0, 0})))})});
    rows.push_back({"forged 4 GB box", Cat({head, Long(0xFFFFFFF0u), Text("jp2c"), cCodestream})});
    // An upper half of 0x80000000 makes 2^63, which is negative in a signed 64-bit number and
    // would pass a plain signed check against the file size.
    rows.push_back({"forged 2^63 box", Cat({head, Long(1), Text("jp2c"), Long(0x80000000u), Long(0), cCodestream})});
    rows.push_back({"XLBox cut", Cat({head, Long(1), Text("jp2c"), Long(0)})});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        EXPECT_EQ(ExceptionIDOf([&] { Parse(row.second); }), 2453);
    }
}

TEST(GJPXParserTest, BoxReaderValuesSkipsAndCopies)
{
    const GBytes file = Cat({Box("abcd", Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})), Box("efgh", {})});
    GCountingSource source(file);
    GJPXBoxReader reader(source);
    EXPECT_EQ(reader.ReadBox(), 0x61626364u);
    EXPECT_EQ(reader.GetBoxLength(), 16u);
    EXPECT_EQ(reader.GetByteValue(), 1);
    EXPECT_EQ(reader.GetWordValue(), 0x0203);
    // GetBoxData looks ahead without moving: bytes 4 to 6 are read again as part of the long value
    // that follows.
    EXPECT_EQ(ToBytes(*reader.GetBoxData(3)), Bytes({4, 5, 6}));
    EXPECT_EQ(reader.GetLongValue(), 0x04050607u);
    // The copy has a position of its own, 7 bytes into the 16. Its Skip(100) is cut to the 9 that
    // are left and returns that number, and GetBoxData at the end gives an empty buffer instead of
    // throwing.
    GJPXBoxReader copy(reader);
    EXPECT_EQ(reader.GetLongLongValue(), 0x08090A0B0C0D0E0Full);
    // One byte is left, so the word is refused. The refused read uses nothing up: the next call
    // still gets the 16.
    EXPECT_EQ(ExceptionIDOf([&] { reader.GetWordValue(); }), 2453);
    EXPECT_EQ(reader.GetByteValue(), 16);
    EXPECT_EQ(copy.Skip(100), 9);
    EXPECT_EQ(ToBytes(*copy.GetBoxData(5)), GBytes());
    // Goes on to the next box, whatever the copy has skipped. A type of 0 means there is none
    // left, both inside the empty box and at the end of the file.
    EXPECT_EQ(reader.ReadBox(), 0x65666768u);
    EXPECT_EQ(reader.GetBoxLength(), 0u);
    EXPECT_EQ(reader.NextSubBox(), 0u);
    EXPECT_EQ(reader.ReadBox(), 0u);
}

} // namespace
