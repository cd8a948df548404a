#include "GCodecTestSupport.h"
#include "GExceptionTestSupport.h"
#include "GImageRowFilter.h"
#include "GImageTestSupport.h"
#include "GJPXDecode.h"
#include "GJPXEncode.h"
#include "GJPXParser.h"
#include "GJPXTestSupport.h"
#include "GMemoryOutStream.h"

#include <gtest/gtest.h>


namespace {

class GJPXEncodeTest : public GJPXFilterTest {};

GSmartPtr<GJPXImageInfo> Description(uint16_t components, uint32_t width, uint32_t height, uint8_t bits)
{
    return GSmartPtr<GJPXImageInfo>(
        new GJPXImageInfo(components, width, height, bits, GSmartPtr<GTable<GJPXImageInfo::ColourSpaceInfo>>()));
}

GBytes Encode(const GBytes& rows, const GSmartPtr<GJPXImageInfo>& info, const GJPXEncOptions& options, int32_t piece = 1 << 20)
{
    GCountingSource source(rows);
    GJPXEncode encode(source, info, options);
    return ReadAll(encode, piece);
}

GBytes Decode(const GBytes& file)
{
    GCountingSource source(file);
    GJPXDecode decode(source);
    return ReadAll(decode);
}

GJPXEncOptions Lossless()
{
    GJPXEncOptions options(1);
    options.mLossy = false;
    return options;
}

/// opj_decompress's reading of the file, as a PNM.
bool DecodeWithOpenJPEGTool(const GBytes& file, const char* extension, GPNMImage& image)
{
    const std::string in = testing::TempDir() + "encoded.jp2", out = testing::TempDir() + "decoded." + extension;
    std::remove(out.c_str());
    if (!WriteFileBytes(in, file)) return false;
    const bool ran = std::system(("opj_decompress -quiet -i " + in + " -o " + out + " >/dev/null 2>&1").c_str()) == 0;
    const bool parsed = ran && ParsePNM(ReadFileBytes(out), image);
    std::remove(in.c_str());
    std::remove(out.c_str());
    return parsed;
}

// Our lossless output decodes to its input through our decoder and through opj_decompress (a
// second implementation's reading of our header and code stream, in a second process).
TEST_F(GJPXEncodeTest, LosslessOutputDecodesToItsInputBothWays)
{
    const bool haveTool = HaveProgram("command -v opj_decompress");
    struct Row { const char* pnm; const char* extension; };
    for (const Row& row : {Row{"jpx/rgb8.ppm", "ppm"}, Row{"jpx/grey8.pgm", "pgm"}, Row{"jpx/grey16.pgm", "pgm"},
                           Row{"jpx/grey1.pbm", "pgm"}}) {
        SCOPED_TRACE(row.pnm);
        GPNMImage source;
        ASSERT_TRUE(ParsePNM(ReadFixture(row.pnm), source));
        const auto info = Description(static_cast<uint16_t>(source.components), 37, 23, static_cast<uint8_t>(source.bits));
        const GBytes file = Encode(source.samples, info, Lossless(), 500);
        EXPECT_EQ(Hex(Decode(file)), Hex(source.samples));
        if (!haveTool) continue;
        GPNMImage theirs;
        ASSERT_TRUE(DecodeWithOpenJPEGTool(file, row.extension, theirs));
        EXPECT_EQ(theirs.width, 37);
        EXPECT_EQ(theirs.components, source.components);
        if (source.bits == 1) {
            // The tool writes 1-bit grey as one byte per sample: compare the unpacked bits.
            GBuffer expanded;
            for (int32_t y = 0; y < 23; ++y) GImageRowFilter::ExpandRow(source.samples.data() + y * 5, 37, 1, expanded);
            EXPECT_EQ(Hex(theirs.samples), Hex(ToBytes(expanded)));
        } else {
            EXPECT_EQ(Hex(theirs.samples), Hex(source.samples));
        }
    }
    if (!haveTool) GTEST_SKIP() << "no opj_decompress (libopenjp2-tools)";
}

// Depths the row format has no packing for: 5 bits a byte per sample, 12 bits two bytes
// big-endian; 2 bits packed; and 8-bit rows of four components and of one pixel, which are
// interleaved a pixel at a time.
TEST_F(GJPXEncodeTest, OtherDepthsRoundTripLosslessly)
{
    struct Row { uint8_t bits; uint16_t components; uint32_t width; int32_t rowBytes; };
    for (const Row& row : {Row{5, 3, 61, 61 * 3}, Row{12, 3, 61, 61 * 3 * 2}, Row{2, 3, 61, (61 * 3 * 2 + 7) / 8},
                           Row{8, 4, 61, 61 * 4}, Row{8, 3, 1, 3}}) {
        SCOPED_TRACE(int(row.bits));
        SCOPED_TRACE(row.components);
        GBytes rows;
        for (int32_t y = 0; y < 45; ++y)
            for (int32_t i = 0; i < row.rowBytes; ++i) {
                const uint32_t value = static_cast<uint32_t>(y * 131 + i * 7);
                if (row.bits == 12)
                    rows.push_back(static_cast<uint8_t>(i % 2 == 0 ? (value >> 8) & 0x0F : value & 0xFF));
                else if (row.bits == 5)
                    rows.push_back(static_cast<uint8_t>(value & 0x1F));
                else if (row.bits == 2 && i + 1 == row.rowBytes)  // the last byte's two padding bits stay zero
                    rows.push_back(static_cast<uint8_t>(value & 0xF0));
                else
                    rows.push_back(static_cast<uint8_t>(value));
            }
        EXPECT_EQ(Hex(Decode(Encode(rows, Description(row.components, row.width, 45, row.bits), Lossless()))),
                  Hex(rows));
    }
}

// At the rate 0.5 the irreversible wavelet keeps smooth pictures within 40 dB.
TEST_F(GJPXEncodeTest, LossyRateDecodesWithinThePSNR)
{
    for (uint16_t components : {3, 1}) {
        SCOPED_TRACE(components);
        const GBytes samples = SmoothWaves(components, 61, 45);
        const GBytes file = Encode(samples, Description(components, 61, 45, 8), GJPXEncOptions(0.5));
        EXPECT_LT(file.size(), samples.size() / 2 + 200);
        EXPECT_GE(PSNR(Decode(file), samples), 40.0);
    }
}

// The file starts with the header writer's boxes; options reach the code stream.
TEST_F(GJPXEncodeTest, HeaderAndOptionsShowInTheFile)
{
    const auto info = Description(3, 61, 45, 8);
    GBuffer header;
    GMemoryOutStream headerOut(header);
    GJPXEncode::WriteJP2Header(*info, headerOut);
    GJPXEncOptions options(0.25);
    options.mSOPMarkers = true;
    options.mProgression = 4;
    options.mLayerRates.Append(0.05);
    const GBytes file = Encode(SmoothWaves(3, 61, 45), info, options);
    ASSERT_GT(file.size(), static_cast<size_t>(header.GetLength()));
    EXPECT_EQ(GBytes(file.begin(), file.begin() + header.GetLength()), ToBytes(header));
    const GBytes code(file.begin() + header.GetLength(), file.end());
    // COD: SOP on in Scod, progression CPRL (4), two layers, the colour transform on.
    size_t cod = 0;
    while (cod + 10 < code.size() && !(code[cod] == 0xFF && code[cod + 1] == 0x52)) ++cod;
    ASSERT_LT(cod + 10, code.size());
    EXPECT_EQ(code[cod + 4] & 0x02, 0x02);
    EXPECT_EQ(code[cod + 5], 4);
    EXPECT_EQ(code[cod + 7], 2);
    EXPECT_EQ(code[cod + 8], 1);
    bool sop = false;
    for (size_t i = 0; i + 1 < code.size(); ++i) sop = sop || (code[i] == 0xFF && code[i + 1] == 0x91);
    EXPECT_TRUE(sop);
    EXPECT_GE(PSNR(Decode(file), SmoothWaves(3, 61, 45)), 30.0);
}

TEST_F(GJPXEncodeTest, RefusedInputThrowsAndLeavesNoFile)
{
    GBytes samples = SmoothWaves(3, 61, 45);
    samples.resize(samples.size() - 61 * 3);
    struct Row { const char* name; GBytes rows; GSmartPtr<GJPXImageInfo> info; GJPXEncOptions options; };
    GJPXEncOptions badBlocks(0.5);
    badBlocks.mCodeBlockWidth = 3;
    GJPXEncOptions badProgression(0.5);
    badProgression.mProgression = 9;
    for (const Row& row : {Row{"one row short", samples, Description(3, 61, 45, 8), GJPXEncOptions(0.5)},
                           Row{"no depth", SmoothWaves(3, 61, 45), Description(3, 61, 45, 0), GJPXEncOptions(0.5)},
                           Row{"no components", GBytes(), Description(0, 61, 45, 8), GJPXEncOptions(0.5)},
                           Row{"code blocks", SmoothWaves(3, 61, 45), Description(3, 61, 45, 8), badBlocks}}) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ExceptionIDOf([&] { Encode(row.rows, row.info, row.options); }), 2462);
        EXPECT_EQ(CountTemporaryFiles(), mTemporaryFiles);
    }
    // A progression that names none is left out of the options: the library's default stands.
    EXPECT_FALSE(Encode(SmoothWaves(3, 61, 45), Description(3, 61, 45, 8), badProgression).empty());
}

TEST_F(GJPXEncodeTest, ResetRewindsTheFinishedFile)
{
    const GBytes samples = SmoothWaves(1, 61, 45);
    const auto info = Description(1, 61, 45, 8);
    const GBytes whole = Encode(samples, info, Lossless());
    GCountingSource source(samples);
    GJPXEncode encode(source, info, Lossless());
    GBuffer out;
    encode.Reset();  // before the first Read: nothing
    ASSERT_EQ(encode.Read(out, 50), 50);
    encode.Reset();
    EXPECT_EQ(ReadAll(encode, 77), whole);
    EXPECT_EQ(source.GetConsumed(), samples.size());  // read once
    EXPECT_EQ(encode.CreateClone(), nullptr);
}

} // namespace
