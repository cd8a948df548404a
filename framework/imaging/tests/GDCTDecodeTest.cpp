#include "GCodecTestSupport.h"
#include "GDCTDecode.h"
#include "GException.h"
#include "GExceptionTestSupport.h"
#include "GImageTestSupport.h"
#include "GMemoryInStream.h"
#include "GMessageIDs.h"

#include <gtest/gtest.h>

namespace {

/// Decodes the whole stream in reads of the given size.
GBytes Decode(const GBytes& jpeg, GDCTEnums::ColorTransform transform, int32_t piece = 1 << 20)
{
    GCountingSource source(jpeg);
    GDCTDecode decode(source, transform);
    return ReadAll(decode, piece);
}

/// Serves its bytes, then throws instead of reporting the end.
class GThrowingSource : public GCountingSource
{
public:
    using GCountingSource::GCountingSource;
    int32_t Read(GBuffer& buffer, int32_t count) override
    {
        const int32_t got = GCountingSource::Read(buffer, count);
        if (got <= 0) throw GSimpleException(2454);
        return got;
    }
};

// cjpeg made the files and djpeg decoded them (tests/data/jpeg/make-fixtures.sh): the filter gives
// djpeg's bytes exactly, a JFIF YCbCr file coming out as RGB by the automatic transform.
TEST(GDCTDecodeTest, DecodesCjpegFilesToWhatDjpegGives)
{
    struct Row { const char* jpeg; const char* djpeg; int32_t components; };
    for (const Row& row : {Row{"jpeg/rgb.jpg", "jpeg/rgb-djpeg.ppm", 3}, Row{"jpeg/grey.jpg", "jpeg/grey-djpeg.pgm", 1}}) {
        SCOPED_TRACE(row.jpeg);
        GPNMImage expected;
        ASSERT_TRUE(ParsePNM(ReadFixture(row.djpeg), expected));
        ASSERT_EQ(expected.components, row.components);
        GDCTDecode::sEnoughData = true;
        EXPECT_EQ(Decode(ReadFixture(row.jpeg), GDCTEnums::cAutomatic), expected.samples);
        EXPECT_TRUE(GDCTDecode::sEnoughData);
    }
}

// ImageMagick's CMYK file carries an Adobe marker (transform YCCK). The library's choice stands
// whatever the filter's transform says, and the samples come out as stored: Adobe's inverted
// CMYK, so 255 minus what ImageMagick reads back from the file.
TEST(GDCTDecodeTest, AdobeCMYKFileComesOutAsStoredWhateverTheTransform)
{
    const GBytes jpeg = ReadFixture("jpeg/cmyk.jpg");
    GBytes expected = ReadFixture("jpeg/cmyk-imagemagick.cmyk");
    ASSERT_EQ(expected.size(), 37u * 23u * 4u);
    for (uint8_t& sample : expected) sample = static_cast<uint8_t>(255 - sample);
    for (GDCTEnums::ColorTransform t : {GDCTEnums::cAutomatic, GDCTEnums::cNone, GDCTEnums::cTransform}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(Decode(jpeg, t), expected);
    }
}

// Without an Adobe marker a transform of 0 hands out the stored YCbCr samples; turned into RGB
// with the JFIF formulas they give the converted output within rounding.
TEST(GDCTDecodeTest, NoTransformGivesTheStoredYCbCr)
{
    const GBytes jpeg = ReadFixture("jpeg/rgb.jpg");
    const GBytes rgb = Decode(jpeg, GDCTEnums::cTransform);
    EXPECT_EQ(rgb, Decode(jpeg, GDCTEnums::cAutomatic));
    const GBytes ycc = Decode(jpeg, GDCTEnums::cNone);
    ASSERT_EQ(ycc.size(), rgb.size());
    EXPECT_NE(ycc, rgb);
    int worst = 0;
    for (size_t i = 0; i < ycc.size(); i += 3) {
        const double y = ycc[i], cb = ycc[i + 1] - 128.0, cr = ycc[i + 2] - 128.0;
        const double converted[3] = {y + 1.402 * cr, y - 0.344136 * cb - 0.714136 * cr, y + 1.772 * cb};
        for (int c = 0; c < 3; ++c) {
            const int value = static_cast<int>(std::lround(std::fmin(255, std::fmax(0, converted[c]))));
            worst = std::max(worst, std::abs(value - rgb[i + c]));
        }
    }
    EXPECT_LE(worst, 2);
}

/// The file with its frame header's size replaced and, when `cut`, ending after its first
/// scan header.
GBytes Forged(const GBytes& jpeg, uint16_t width, uint16_t height, bool cut)
{
    GBytes out = jpeg;
    for (size_t i = 0; i + 9 < out.size(); ++i) {
        if (out[i] != 0xFF || (out[i + 1] != 0xC0 && out[i + 1] != 0xC2)) continue;
        out[i + 5] = static_cast<uint8_t>(height >> 8), out[i + 6] = static_cast<uint8_t>(height);
        out[i + 7] = static_cast<uint8_t>(width >> 8), out[i + 8] = static_cast<uint8_t>(width);
        break;
    }
    if (cut)
        for (size_t i = 0; i + 3 < out.size(); ++i)
            if (out[i] == 0xFF && out[i + 1] == 0xDA) {
                out.resize(i + 2 + (size_t(out[i + 2]) << 8 | out[i + 3]));
                break;
            }
    return out;
}

/// 0 when decoding the stream fails with the JPEG library's error.
int FailsWithLibraryError(const GBytes& jpeg)
{
    try {
        Decode(jpeg, GDCTEnums::cAutomatic);
    } catch (const GException& e) {
        return e.GetExceptionID() == GMessageID::cJPEGLibraryFailure ? 0 : 1;
    }
    return 2;
}

// A stream cut anywhere after its header is refused, not padded out to the full image, and
// says so in the flag too.
TEST(GDCTDecodeTest, CutStreamIsADataErrorAndClearsTheFlag)
{
    for (const char* name : {"jpeg/rgb.jpg", "jpeg/rgb-progressive.jpg"}) {
        const GBytes jpeg = ReadFixture(name);
        size_t scan = 0;
        for (size_t i = 0; i + 1 < jpeg.size(); ++i)
            if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA && scan == 0) scan = i;
        ASSERT_GT(scan, 0u);
        for (size_t cut : {scan + 14, scan + 100, jpeg.size() / 2 + 200, jpeg.size() - 2}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(cut));
            GDCTDecode::sEnoughData = true;
            EXPECT_EQ(FailsWithLibraryError(GBytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(cut))), 0);
            EXPECT_FALSE(GDCTDecode::sEnoughData);
        }
    }
}

// Headers that claim a huge image over a few hundred bytes: refused before the library makes
// its coefficient buffer (progressive) or the filter hands out rows it never had (baseline),
// within a quarter of a gigabyte. A size within the limit but cut short ends at the cut.
TEST(GDCTDecodeTest, ForgedSizesAreRefusedWithinBoundedMemory)
{
    const GBytes baseline = ReadFixture("jpeg/rgb.jpg"), progressive = ReadFixture("jpeg/rgb-progressive.jpg");
    struct Case { const char* name; GBytes jpeg; };
    const Case cases[] = {
        {"progressive 65500 x 65500", Forged(progressive, 65500, 65500, true)},
        {"baseline 65500 x 65500", Forged(baseline, 65500, 65500, true)},
        {"baseline 65500 x 65500 whole", Forged(baseline, 65500, 65500, false)},
        {"baseline 8000 x 8000 cut", Forged(baseline, 8000, 8000, true)},
        {"progressive 8000 x 8000 cut", Forged(progressive, 8000, 8000, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.jpeg.size(), 2000u);
        EXPECT_EQ(RunWithMemoryLimit(uint64_t(256) << 20, [&] { return FailsWithLibraryError(c.jpeg); }), 0);
    }
}

// The sample limit is the framework's setting: one sample below the image refuses it at the
// header, the image's own count decodes it.
TEST(GDCTDecodeTest, TheSampleLimitMoves)
{
    const GBytes jpeg = ReadFixture("jpeg/rgb.jpg");
    const uint64_t samples = 37 * 23 * 3;
    {
        GSampleLimitScope limit(samples - 1);
        EXPECT_EQ(FailsWithLibraryError(jpeg), 0);
    }
    GSampleLimitScope limit(samples);
    EXPECT_EQ(Decode(jpeg, GDCTEnums::cAutomatic).size(), samples);
}

// Any read size gives the same bytes; a read larger than the image gives it all once, then -1.
TEST(GDCTDecodeTest, ReadsOfEverySizeGiveTheSameBytes)
{
    const GBytes jpeg = ReadFixture("jpeg/rgb.jpg");
    const GBytes whole = Decode(jpeg, GDCTEnums::cAutomatic);
    const int32_t row = 37 * 3;
    for (int32_t piece : {1, 7, row - 1, row, row + 1, 5 * row + 3}) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(Decode(jpeg, GDCTEnums::cAutomatic, piece), whole);
    }
    GCountingSource source(jpeg);
    GDCTDecode decode(source, GDCTEnums::cAutomatic);
    GBuffer out;
    EXPECT_EQ(decode.Read(out, 0x7FFFFFFF), static_cast<int32_t>(whole.size()));
    EXPECT_EQ(ToBytes(out), whole);
    EXPECT_EQ(decode.Read(out, 100), -1);
    EXPECT_TRUE(out.IsEmpty());
}

TEST(GDCTDecodeTest, ResetAndCloneStandWhereTheyShould)
{
    const GBytes jpeg = ReadFixture("jpeg/rgb.jpg");
    const GBytes whole = Decode(jpeg, GDCTEnums::cAutomatic);
    GDCTDecode decode(new GCountingSource(jpeg), GDCTEnums::cAutomatic);
    // A clone of a decoder that has not started starts at the beginning.
    std::unique_ptr<GInStream> early(decode.CreateClone());
    ASSERT_TRUE(early);
    EXPECT_EQ(ReadAll(*early), whole);

    GBuffer out;
    ASSERT_EQ(decode.Read(out, 1000), 1000);
    std::unique_ptr<GInStream> clone(decode.CreateClone());
    ASSERT_TRUE(clone);
    const GBytes rest(whole.begin() + 1000, whole.end());
    EXPECT_EQ(ReadAll(*clone, 77), rest);
    EXPECT_EQ(ReadAll(decode, 500), rest);
    decode.Reset();
    EXPECT_EQ(ReadAll(decode, 300), whole);

    GCountingSource fixed(jpeg, false);
    GDCTDecode unclonable(fixed, GDCTEnums::cAutomatic);
    EXPECT_EQ(unclonable.CreateClone(), nullptr);
}

// Library errors throw 2456 and keep doing so; the source's own exception passes through.
TEST(GDCTDecodeTest, FailuresThrowAndStayFailed)
{
    GBytes notJPEG(500, 0x41);
    GCountingSource source(notJPEG);
    GDCTDecode decode(source, GDCTEnums::cAutomatic);
    GBuffer out;
    EXPECT_EQ(ExceptionIDOf([&] { decode.Read(out, 10); }), 2456);
    EXPECT_EQ(ExceptionIDOf([&] { decode.Read(out, 10); }), 2456);
    EXPECT_TRUE(out.IsEmpty());

    // A baseline file whose scan data is damaged: the library refuses a bad Huffman code only as
    // a warning, so a damaged header field is what is refused (a 0 component count in SOF0).
    GBytes damaged = ReadFixture("jpeg/grey.jpg");
    for (size_t i = 0; i + 9 < damaged.size(); ++i)
        if (damaged[i] == 0xFF && damaged[i + 1] == 0xC0) damaged[i + 9] = 0;
    EXPECT_EQ(ExceptionIDOf([&] { Decode(damaged, GDCTEnums::cAutomatic); }), 2456);

    const GBytes jpeg = ReadFixture("jpeg/rgb.jpg");
    GThrowingSource cut(GBytes(jpeg.begin(), jpeg.begin() + 400));
    GDCTDecode throwing(cut, GDCTEnums::cAutomatic);
    EXPECT_EQ(ExceptionIDOf([&] { ReadAll(throwing); }), 2454);
    EXPECT_EQ(ExceptionIDOf([&] { throwing.Read(out, 10); }), 2456);
    // Reset starts over: the whole source is there again, up to where it throws.
    throwing.Reset();
    EXPECT_EQ(ExceptionIDOf([&] { ReadAll(throwing); }), 2454);
}

} // namespace
