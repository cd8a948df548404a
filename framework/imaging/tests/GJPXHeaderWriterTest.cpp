/*
 * Checks the JPX header writer byte by byte and then parses its output, so that writer and reader
 * are held to one layout. Header collects what the writer sends to a memory stream, the tests
 * compare it with boxes put together by hand, and ReadBack runs the parser over the same bytes.
 * Further tests cover how image info holds and shares its colour table, and the option text made
 * from the encoder options, down to word order and number format.
 */
#include "GCodecTestSupport.h"
#include "GImageTestSupport.h"
#include "GJPXEncOptions.h"
#include "GJPXHeaderWriter.h"
#include "GJPXParser.h"
#include "GOutStream.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

/// Keeps every Write as a piece of its own.
class GPieceStream : public GOutStream
{
public:
    int32_t Write(const GBuffer& buffer) override
    {
        mPieces.push_back(ToBytes(buffer));
        return buffer.GetLength();
    }
    GBytes All() const
    {
        GBytes all;
        for (const GBytes& p : mPieces) all.insert(all.end(), p.begin(), p.end());
        return all;
    }
    std::vector<GBytes> mPieces;
};

// Joins the pieces into one run of bytes. The count of five is expected for every image here:
// colour, palette, mapping and channel boxes add no write of their own.
GBytes Header(const GJPXImageInfo& info)
{
    GPieceStream out;
    GJPXHeaderWriter::WriteJP2Header(info, out);
    EXPECT_EQ(out.mPieces.size(), 5u);
    return out.All();
}

GSmartPtr<GJPXImageInfo> ReadBack(const GBytes& header)
{
    // The header ends in a code stream box with nothing behind it, so the parser has to hand out a
    // stream even though it has no bytes to give.
    GCountingSource source(header);
    GSmartPtr<GInStream> codestream;
    GJPXParser parser(source, codestream);
    EXPECT_TRUE(parser.IsValid());
    EXPECT_TRUE(codestream.Get());  // the empty box that runs to the end of the file
    return parser.GetImageInfo();
}

// Signature, file type and reader requirements: the same for every image.
const GBytes cLeadingBoxes = {
    0x00, 0x00, 0x00, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A,
    0x00, 0x00, 0x00, 0x1C, 'f', 't', 'y', 'p', 'j', 'p', '2', ' ', 0x00, 0x00, 0x00, 0x00,
    'j', 'p', '2', ' ', 'j', 'p', 'x', 'b', 'j', 'p', 'x', ' ',
    0x00, 0x00, 0x00, 0x1E, 'r', 'r', 'e', 'q', 0x01, 0xF8, 0xF8, 0x00, 0x05,
    0x00, 0x01, 0x80, 0x00, 0x05, 0x40, 0x00, 0x0C, 0x20, 0x00, 0x12, 0x10, 0x00, 0x2C, 0x08, 0x00, 0x00};
const GBytes cCodestreamBox = {0x00, 0x00, 0x00, 0x00, 'j', 'p', '2', 'c'};

// The length 0x16 is 22: 8 bytes of box header and 14 of content. Height comes before width, 0x17
// for 23 and then 0x25 for 37. bpc is the depth less one, so 8 bits are passed as 0x07 and 16 bits
// as 0x0F.
GBytes ImageHeaderBox(uint8_t components, uint8_t bpc)
{
    return {0x00, 0x00, 0x00, 0x16, 'i', 'h', 'd', 'r', 0x00, 0x00, 0x00, 0x17, 0x00, 0x00, 0x00, 0x25,
            0x00, components, bpc, 0x07, 0x00, 0x00};
}

// Images without a colour-specification table, 37 x 23 at 8 bits, get the colour box of their
// component count; the bytes are built by hand from the box layouts.
TEST(GJPXHeaderWriterTest, HeadersForOneToFourComponentsMatchHandBuiltBytes)
{
    struct Row { uint8_t components; GBytes colour; GJPXEnums::ColourSpace space; };
    // An enumerated box takes 8 header bytes, 3 for method, precedence and approximation, and 4
    // for the colour space: 15, or 0x0F. Two components get method 4 instead, with 16 zero bytes
    // and a 4-byte 2 after the same 3 bytes: 8 + 3 + 16 + 4 = 31, or 0x1F.
    const Row rows[] = {
        {1, {0x00, 0x00, 0x00, 0x0F, 'c', 'o', 'l', 'r', 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x11}, GJPXEnums::cGreyscale},
        {2, {0x00, 0x00, 0x00, 0x1F, 'c', 'o', 'l', 'r', 0x04, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
             0x00, 0x00, 0x00, 0x02},
         GJPXEnums::cNoColourSpace},
        {3, {0x00, 0x00, 0x00, 0x0F, 'c', 'o', 'l', 'r', 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x10}, GJPXEnums::csRGB},
        {4, {0x00, 0x00, 0x00, 0x0F, 'c', 'o', 'l', 'r', 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0C}, GJPXEnums::cCMYK},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.components));
        const GJPXImageInfo info(row.components, 37, 23, 8, GSmartPtr<GTable<GJPXImageInfo::ColourSpaceInfo>>());
        // Counts the header box's own 8 bytes too: 8 + 22 + 15 = 45, or 61 for two components.
        // Just the lowest length byte is filled in, so the sum has to stay below 256.
        const uint8_t headerLength = static_cast<uint8_t>(8 + 22 + row.colour.size());
        const GBytes expected = Cat({cLeadingBoxes, {0x00, 0x00, 0x00, headerLength, 'j', 'p', '2', 'h'},
                                     ImageHeaderBox(row.components, 0x07), row.colour, cCodestreamBox});
        const GBytes header = Header(info);
        EXPECT_EQ(Hex(header), Hex(expected));

        const GSmartPtr<GJPXImageInfo> back = ReadBack(header);
        EXPECT_EQ(back->mWidth, 37u);
        EXPECT_EQ(back->mHeight, 23u);
        EXPECT_EQ(back->mComponents, row.components);
        EXPECT_EQ(back->mBitsPerComponent, 8);
        EXPECT_EQ(back->GetColourSpaceType(), row.space);
    }
}

TEST(GJPXHeaderWriterTest, TablesPaletteMappingAndChannelsAreWrittenAndReadBack)
{
    // An empty table gives no colour box at all.
    const GJPXImageInfo bare;
    // Here the table exists without records. That differs from the null table of the test above,
    // for which the writer picks a box by component count. The header box shrinks to 8 + 22 = 30
    // bytes, or 0x1E.
    GJPXImageInfo grey = bare;
    grey.mComponents = 1;
    grey.mWidth = 37;
    grey.mHeight = 23;
    grey.mBitsPerComponent = 16;
    EXPECT_EQ(Hex(Header(grey)), Hex(Cat({cLeadingBoxes, {0x00, 0x00, 0x00, 0x1E, 'j', 'p', '2', 'h'},
                                          ImageHeaderBox(1, 0x0F), cCodestreamBox})));

    // An ICC profile, Lab with its ranges at 2 bits, a palette, mapping and channel definitions.
    GJPXImageInfo info(3, 37, 23, 2, GSmartPtr<GTable<GJPXImageInfo::ColourSpaceInfo>>(new GTable<GJPXImageInfo::ColourSpaceInfo>()));
    info.SetColourSpace(GJPXEnums::cICCProfile, GBuffer("profile"));
    GJPXImageInfo::ColourSpaceInfo lab;
    lab.mMethod = 1;
    // Goes out as the byte 0xFF and has to come back as a signed number. The parser puts higher
    // precedence first, so the profile's 0 stays ahead of -1 and Lab is found at index 1 again.
    lab.mPrecedence = -1;
    lab.mEnumeratedColourSpace = 14;
    info.mColourSpecifications->Append(lab);
    info.mPaletteEntries = 2;
    info.mPaletteColumns = 3;
    const unsigned char entries[] = {0, 1, 2, 3, 2, 1};
    info.mPaletteData = new GBuffer(entries, 6);
    // Not written as a plain big-endian number: the low 16 bits go first, then bits 16 to 23, then
    // the top byte. The 0x02010000 below becomes 0, 0, 1, 2 in the box.
    info.mComponentMapping.Append(0x00010000u);
    info.mComponentMapping.Append(0x02010000u);
    info.mChannelDefinitions.Append({0, 0, 1});
    info.mResolutionData = new GBuffer("never written");
    const GBytes header = Header(info);
    const GBytes icc = {0x00, 0x00, 0x00, 0x12, 'c', 'o', 'l', 'r', 0x03, 0x00, 0x01, 'p', 'r', 'o', 'f', 'i', 'l', 'e'};
    const GBytes labBox = {0x00, 0x00, 0x00, 0x2B, 'c', 'o', 'l', 'r', 0x01, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x0E,
                           0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 170, 0, 0, 0, 1, 0, 0, 0, 200, 0, 0, 0, 1, 0x00, 0x44, 0x35, 0x30};
    const GBytes palette = {0x00, 0x00, 0x00, 0x14, 'p', 'c', 'l', 'r', 0x00, 0x02, 0x03, 0x01, 0x01, 0x01, 0, 1, 2, 3, 2, 1};
    const GBytes mapping = {0x00, 0x00, 0x00, 0x10, 'c', 'm', 'a', 'p', 0, 0, 1, 0, 0, 0, 1, 2};
    const GBytes channels = {0x00, 0x00, 0x00, 0x10, 'c', 'd', 'e', 'f', 0, 1, 0, 0, 0, 0, 0, 1};
    // Adds up to 8 + 22 + 18 + 43 + 20 + 16 + 16 = 143, which still fits the single length byte.
    const size_t headerLength = 8 + 22 + icc.size() + labBox.size() + palette.size() + mapping.size() + channels.size();
    EXPECT_EQ(Hex(header), Hex(Cat({cLeadingBoxes, {0x00, 0x00, 0x00, static_cast<uint8_t>(headerLength), 'j', 'p', '2', 'h'},
                                    ImageHeaderBox(3, 0x01), icc, labBox, palette, mapping, channels, cCodestreamBox})));

    const GSmartPtr<GJPXImageInfo> back = ReadBack(header);
    EXPECT_EQ(back->GetColourSpaceType(), GJPXEnums::cICCProfile);
    EXPECT_EQ(ToBytes(back->GetICCProfileData()), ToBytes(GBuffer("profile")));
    ASSERT_EQ(back->mColourSpecifications->GetCount(), 2);
    EXPECT_EQ((*back->mColourSpecifications)[1].mEnumeratedColourSpace, 14u);
    EXPECT_EQ(back->mPaletteEntries, 2);
    EXPECT_EQ(ToBytes(*back->mPaletteData), GBytes(entries, entries + 6));
    EXPECT_EQ(back->mComponentMapping.GetCount(), 2);
    EXPECT_EQ(back->mComponentMapping[1], 0x02010000u);
    ASSERT_EQ(back->mChannelDefinitions.GetCount(), 1);
    EXPECT_EQ(back->mChannelDefinitions[0].mAssociation, 1);
    EXPECT_EQ(back->mResolutionData.Get(), nullptr);
}

TEST(GJPXHeaderWriterTest, SetColourSpaceRewritesTheFirstRecord)
{
    GJPXImageInfo info;
    info.SetColourSpace(GJPXEnums::csRGB, GBuffer());
    EXPECT_EQ(info.GetColourSpaceType(), GJPXEnums::csRGB);
    EXPECT_TRUE(info.GetICCProfileData().IsEmpty());
    info.SetColourSpace(GJPXEnums::cICCProfile, GBuffer("icc"));
    EXPECT_EQ(info.GetColourSpaceType(), GJPXEnums::cICCProfile);
    EXPECT_EQ(ToBytes(info.GetICCProfileData()), ToBytes(GBuffer("icc")));
    info.SetColourSpace(static_cast<GJPXEnums::ColourSpace>(13), GBuffer());  // not one of the spaces
    EXPECT_EQ(info.GetColourSpaceType(), GJPXEnums::cICCProfile);
    // A copy shares the table.
    const GJPXImageInfo copy = info;
    // Rewrites the record in place, so the copy turns grey as well. Copying an info doesn't give
    // it colours of its own.
    info.SetColourSpace(GJPXEnums::cGreyscale, GBuffer());
    EXPECT_EQ(copy.GetColourSpaceType(), GJPXEnums::cGreyscale);
    // Drops the table instead of emptying it. The getters have to cope with the null pointer and
    // report no colour space and an empty profile.
    info.SetColourSpace(GJPXEnums::cNoColourSpace, GBuffer());
    EXPECT_EQ(info.GetColourSpaceType(), GJPXEnums::cNoColourSpace);
    EXPECT_EQ(info.mColourSpecifications.Get(), nullptr);
    EXPECT_TRUE(info.GetICCProfileData().IsEmpty());
}

std::string Options(const GJPXEncOptions& options, uint8_t bits)
{
    const GJPXImageInfo info(3, 10, 10, bits, GSmartPtr<GTable<GJPXImageInfo::ColourSpaceInfo>>());
    const GBuffer text = options.GetOptions(info);
    return std::string(reinterpret_cast<const char*>(text.GetRawData()), static_cast<size_t>(text.GetLength()));
}

TEST(GJPXEncOptionsTest, OptionTextInItsOrder)
{
    const GJPXEncOptions defaults(0.5);
    EXPECT_EQ(Options(defaults, 8),
              " imgareatlx=0 imgareatly=0 tilegrdtlx=0 tilegrdtly=0 tilewidth=256 tileheight=256 prcwidth=32768 "
              "prcheight=32768 cblkwidth=8 cblkheight=8 mode=real rate=0.5 prg=rlcp numrlvls=6 numgbits=2");

    // 0.0625 lies exactly between 0.062 and 0.063, and the rate is rounded up to three decimals,
    // while layer rates are written with six. At 12 bits the mode is int, where the 8-bit image
    // above got real.
    GJPXEncOptions layered(0.0625);
    layered.mLayerRates.Append(0.1);
    layered.mLayerRates.Append(0.2);
    layered.mProgression = 4;
    const std::string twelve = Options(layered, 12);
    EXPECT_NE(twelve.find(" mode=int rate=0.063 ilyrrates=0.100000,0.200000 prg=cprl numrlvls=6"), std::string::npos)
        << twelve;
    // A copy copies the layer rates.
    GJPXEncOptions copy = layered;
    layered.mLayerRates.RemoveAll();
    EXPECT_EQ(Options(copy, 12), twelve);

    GJPXEncOptions lossless(2);
    lossless.mLossy = false;
    lossless.mProgression = 7;
    lossless.mMultiComponentTransform = false;
    lossless.mSOPMarkers = lossless.mEPHMarkers = lossless.mLazyCoding = lossless.mTerminateAllPasses = true;
    lossless.mSegmentationSymbols = lossless.mVerticallyCausal = lossless.mPredictableTermination = true;
    lossless.mResetProbabilities = true;
    lossless.mGuardBits = 3;
    lossless.mTileWidth = -1;
    EXPECT_EQ(Options(lossless, 8),
              " imgareatlx=0 imgareatly=0 tilegrdtlx=0 tilegrdtly=0 tilewidth=-1 tileheight=256 prcwidth=32768 "
              "prcheight=32768 cblkwidth=8 cblkheight=8 mode=int numrlvls=6 nomct sop eph lazy termall segsym "
              "vcausal pterm resetprob numgbits=3");
}

// Number text ignores the C locale: a German locale's decimal comma never reaches the options.
TEST(GJPXEncOptionsTest, NumbersIgnoreTheLocale)
{
    // With a null pointer this just asks for the current locale. The text belongs to the C library
    // and a later setlocale may overwrite it, so it is copied before the locale changes.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale";
    GJPXEncOptions options(1.25);
    options.mLayerRates.Append(0.5);
    const std::string text = Options(options, 8);
    // The locale belongs to the whole process, so it is put back before the text is checked and
    // later tests keep their decimal point.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_NE(text.find(" rate=1.25 ilyrrates=0.500000 "), std::string::npos) << text;
}

} // namespace
