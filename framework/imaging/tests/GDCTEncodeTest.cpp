#include "GCodecTestSupport.h"
#include "GDCTDecode.h"
#include "GDCTEncode.h"
#include "GException.h"
#include "GExceptionTestSupport.h"
#include "GImageTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

GBytes MakePicture(int32_t components)
{
    return SmoothWaves(components, 61, 45);
}

GBytes Encode(const GBytes& samples, int32_t components, int32_t quality, int32_t piece = 1 << 20,
              GDCTEnums::ColorTransform transform = GDCTEnums::cAutomatic, int32_t width = 61, int32_t height = 45)
{
    GCountingSource source(samples);
    GDCTEncode encode(source, width, height, components, transform, quality);
    return ReadAll(encode, piece);
}

/// The markers before the first scan, each as its second byte (0xEE for APP14 ...).
std::vector<uint8_t> HeaderMarkers(const GBytes& jpeg)
{
    std::vector<uint8_t> markers;
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        markers.push_back(jpeg[at + 1]);
        if (jpeg[at + 1] == 0xDA) break;
        at += 2 + (size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    }
    return markers;
}

// The stream starts with an Adobe marker and has no JFIF header; djpeg, a second decoder in a
// second process, reads it back within 38 dB of the input at quality 90.
TEST(GDCTEncodeTest, DjpegReadsTheOutputWithinThePSNR)
{
    if (!HaveProgram("djpeg -version")) GTEST_SKIP() << "no djpeg (libjpeg-turbo-progs)";
    for (int32_t components : {3, 1}) {
        SCOPED_TRACE(components);
        const GBytes samples = MakePicture(components);
        const GBytes jpeg = Encode(samples, components, 90, 333);
        ASSERT_GT(jpeg.size(), 20u);
        const uint8_t start[] = {0xFF, 0xD8, 0xFF, 0xEE};
        EXPECT_EQ(std::memcmp(jpeg.data(), start, 4), 0);
        EXPECT_EQ(std::memcmp(jpeg.data() + 6, "Adobe", 5), 0);
        const std::vector<uint8_t> markers = HeaderMarkers(jpeg);
        EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xE0), 0);  // no JFIF APP0
        EXPECT_EQ(markers.back(), 0xDA);
        EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
        EXPECT_EQ(jpeg.back(), 0xD9);
        // The Adobe transform byte: 1 for YCbCr, 0 for grey.
        EXPECT_EQ(jpeg[6 + 11], components == 3 ? 1 : 0);

        const std::string in = testing::TempDir() + "encoded.jpg", out = testing::TempDir() + "decoded.pnm";
        ASSERT_TRUE(WriteFileBytes(in, jpeg));
        ASSERT_EQ(std::system(("djpeg -pnm -outfile " + out + " " + in).c_str()), 0);
        GPNMImage decoded;
        ASSERT_TRUE(ParsePNM(ReadFileBytes(out), decoded));
        EXPECT_EQ(decoded.width, 61);
        EXPECT_EQ(decoded.height, 45);
        EXPECT_EQ(decoded.components, components);
        EXPECT_GE(PSNR(decoded.samples, samples), 38.0);
    }
}

// CMYK with the transform is stored as YCCK; without it as plain CMYK. Both decode back (through
// the library's Adobe handling) within 30 dB.
TEST(GDCTEncodeTest, FourComponentsRoundTripWithAndWithoutTheTransform)
{
    const GBytes samples = MakePicture(4);
    for (auto [transform, adobe] : {std::pair{GDCTEnums::cTransform, 2}, std::pair{GDCTEnums::cNone, 0}}) {
        SCOPED_TRACE(transform);
        const GBytes jpeg = Encode(samples, 4, 90, 1 << 20, transform);
        EXPECT_EQ(jpeg[6 + 11], adobe);
        GCountingSource source(jpeg);
        GDCTDecode decode(source, GDCTEnums::cAutomatic);
        EXPECT_GE(PSNR(ReadAll(decode), samples), 30.0);
    }
}

TEST(GDCTEncodeTest, QualityIsClampedAndPiecesDoNotChangeTheStream)
{
    const GBytes samples = MakePicture(3);
    const GBytes best = Encode(samples, 3, 95);
    EXPECT_EQ(Encode(samples, 3, 100), best);
    EXPECT_EQ(Encode(samples, 3, -5), Encode(samples, 3, 0));
    EXPECT_LT(Encode(samples, 3, 0).size(), best.size());
    for (int32_t piece : {1, 100, 1023, 1024, 1025})
        EXPECT_EQ(Encode(samples, 3, 95, piece), best) << piece;
}

TEST(GDCTEncodeTest, ShortSourceAndRefusedGeometryThrow)
{
    GBytes samples = MakePicture(3);
    samples.resize(samples.size() - 61 * 3);
    EXPECT_EQ(ExceptionIDOf([&] { Encode(samples, 3, 75); }), 2453);

    GCountingSource source(MakePicture(3));
    GDCTEncode encode(source, 0, 45, 3, GDCTEnums::cAutomatic, 75);
    GBuffer out;
    EXPECT_EQ(ExceptionIDOf([&] { encode.Read(out, 100); }), 2456);
    EXPECT_EQ(ExceptionIDOf([&] { encode.Read(out, 100); }), 2456);
    EXPECT_EQ(encode.CreateClone(), nullptr);
}

// Reset does not start the stream again: what is left goes on where it was.
TEST(GDCTEncodeTest, ResetChangesNothing)
{
    const GBytes samples = MakePicture(1);
    const GBytes whole = Encode(samples, 1, 80);
    GCountingSource source(samples);
    GDCTEncode encode(source, 61, 45, 1, GDCTEnums::cAutomatic, 80);
    GBuffer out;
    ASSERT_EQ(encode.Read(out, 100), 100);
    encode.Reset();
    GBytes all = ToBytes(out);
    const GBytes rest = ReadAll(encode);
    all.insert(all.end(), rest.begin(), rest.end());
    EXPECT_EQ(all, whole);
    EXPECT_EQ(encode.Read(out, 10), -1);
}

} // namespace
