#include "GImageResampler.h"

#include "GImageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using R = GImageResampler;

// Serves rows of one 16-bit sample per pixel, all at the maximum, without holding the image.
class GFullSource : public GInStream
{
public:
    explicit GFullSource(int64_t bytes) : mLeft(bytes) {}
    GInStream* CreateClone() const override { return nullptr; }
    int32_t Read(GBuffer& buffer, int32_t count) override
    {
        buffer.Clear();
        const int32_t n = static_cast<int32_t>(count < mLeft ? count : mLeft);
        if (n <= 0) return -1;
        buffer.SetLength(n);
        for (int32_t i = 0; i < n; ++i) buffer[i] = 0xFF;
        mLeft -= n;
        return n;
    }
    void Reset() override {}

private:
    int64_t mLeft;
};

std::vector<uint8_t> Resample(const std::vector<uint8_t>& image, GSizeBase<int32_t> in, int32_t bits,
                              GSizeBase<int32_t> out, R::ResampleMethod method)
{
    R resampler(new GCountingSource(image), in, 1, bits, out, method);
    return ReadAll(resampler, 3);
}

} // namespace

TEST(GImageResamplerTest, InBetweenSizes)
{
    struct Case
    {
        uint32_t input, output;
        R::ResampleMethod method;
        uint32_t between;
    };
    const Case cases[] = {
        {1000, 100, R::cMean3x3, 200},    {1000, 100, R::cCatmullRom, 167}, {1000, 100, R::cBSpline, 167},
        {1000, 100, R::cBilinear, 167},   {1000, 100, R::cNearest, 1000},   {1000, 100, R::cBlockAverage, 1000},
        {300, 200, R::cCatmullRom, 300},  {10, 10, R::cMean3x3, 10},        {2, 4, R::cBilinear, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(R::GetInBetweenSize(c.input, c.output, c.method), c.between) << c.input << " " << c.method;
    EXPECT_EQ(R::GetLowThreshold(R::cNearest), 1e37);

    std::vector<uint8_t> image(1000 * 1000, 7);
    R mean(new GCountingSource(image), GSizeBase<int32_t>(1000, 1000), 1, 8, GSizeBase<int32_t>(100, 100),
           R::cMean3x3);
    EXPECT_TRUE(mean.HasInBetweenStage());
    EXPECT_EQ(mean.GetWorkingInputSize(), GSizeBase<int32_t>(200, 200));
    const std::vector<uint8_t> out = ReadAll(mean);
    EXPECT_EQ(out, std::vector<uint8_t>(100 * 100, 7));
    R nearest(new GCountingSource(image), GSizeBase<int32_t>(1000, 1000), 1, 8, GSizeBase<int32_t>(100, 100),
              R::cNearest);
    EXPECT_FALSE(nearest.HasInBetweenStage());
}

TEST(GImageResamplerTest, FourByFourToTwoByTwoPerMethod)
{
    // Pixel (x, y) is 10 x + 40 y. Scale 2, offset 0.5: output pixels sit at 0.5 and 2.5, so sx
    // is 0 and 2 and every fraction is 0.5. The kernels are linear and their weights sum to 1,
    // so each result is a horizontal part plus a vertical part, edges repeating row and column 3:
    // - mean: (0 0 10) / 3 = 3.33 and (10 20 30) / 3 = 20; rows 13.33 and 80;
    // - Catmull-Rom at 0.5 of (0 0 10 20) = 4.375, of (10 20 30 30) = 25.625; rows times 4;
    // - B-spline weights 1/48, 23/48, 23/48, 1/48: 250 / 48 and 1190 / 48; rows times 4;
    // - bilinear and block average: 5 and 25; rows 20 and 100.
    std::vector<uint8_t> image;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) image.push_back(static_cast<uint8_t>(10 * x + 40 * y));
    const std::vector<std::vector<uint8_t>> expected = {
        {17, 33, 83, 100},  // 16.67 33.33 83.33 100, + 0.5, truncated
        {0, 20, 80, 100},   // the pixels at 0 and 2
        {22, 43, 107, 128}, // 21.875 43.125 106.875 128.125
        {25, 45, 105, 125},
        {26, 46, 104, 124}, // 26.04 45.63 104.38 123.96
        {25, 45, 105, 125},
    };
    for (int32_t m = 0; m < 6; ++m)
        EXPECT_EQ(Resample(image, GSizeBase<int32_t>(4, 4), 8, GSizeBase<int32_t>(2, 2),
                           static_cast<R::ResampleMethod>(m)),
                  expected[m])
            << "method " << m;
}

TEST(GImageResamplerTest, EdgesBlocksAndOvershoot)
{
    // Upscaling 2 to 4 bilinearly maps to 0, 0.5, 1, 1.5; past the last column pixel 1 stands in.
    EXPECT_EQ(Resample({0, 100}, GSizeBase<int32_t>(2, 1), 8, GSizeBase<int32_t>(4, 1), R::cBilinear),
              (std::vector<uint8_t>{0, 50, 100, 100}));
    // Five rows to six: row 1 lies 0.8333... of the way from 53 to 2, exactly 10.5 in real numbers,
    // but the formula's doubles make 10.4999..., which truncates to 10 after the half is added,
    // where floats make 11; Catmull-Rom between rows of 31, 31, 206 and 58 there is exactly 193.5,
    // which the doubles make 193. In rows of 5 samples and of 40, whole steps of lanes and more.
    for (const int32_t width : {5, 40}) {
        SCOPED_TRACE(width);
        const auto rows = [width](std::initializer_list<uint8_t> values) {
            std::vector<uint8_t> image;
            for (const uint8_t v : values) image.insert(image.end(), static_cast<size_t>(width), v);
            return image;
        };
        const std::vector<uint8_t> linear =
            Resample(rows({53, 2, 0, 0, 0}), GSizeBase<int32_t>(width, 5), 8, GSizeBase<int32_t>(width, 6), R::cBilinear);
        ASSERT_EQ(linear.size(), 6u * width);
        EXPECT_EQ(std::vector<uint8_t>(linear.begin() + width, linear.begin() + 2 * width),
                  std::vector<uint8_t>(width, 10));
        const std::vector<uint8_t> cubic = Resample(rows({31, 206, 58, 200, 117}), GSizeBase<int32_t>(width, 5), 8,
                                                    GSizeBase<int32_t>(width, 6), R::cCatmullRom);
        ASSERT_EQ(cubic.size(), 6u * width);
        EXPECT_EQ(std::vector<uint8_t>(cubic.begin() + width, cubic.begin() + 2 * width),
                  std::vector<uint8_t>(width, 193));
    }
    // 10 to 4 in blocks of 3: the last block is one pixel wide.
    std::vector<uint8_t> row;
    for (int x = 0; x < 10; ++x) row.push_back(static_cast<uint8_t>(x * 10));
    EXPECT_EQ(Resample(row, GSizeBase<int32_t>(10, 1), 8, GSizeBase<int32_t>(4, 1), R::cBlockAverage),
              (std::vector<uint8_t>{10, 40, 70, 90}));
    // Catmull-Rom overshoots a step edge; the values stay within the depth.
    const std::vector<uint8_t> step = {0, 0, 255, 255};
    const std::vector<uint8_t> up = Resample(step, GSizeBase<int32_t>(4, 1), 8, GSizeBase<int32_t>(7, 1), R::cCatmullRom);
    EXPECT_EQ(up.size(), 7u);
    // B-spline on a flat image gives the same value.
    EXPECT_EQ(Resample(std::vector<uint8_t>(25, 77), GSizeBase<int32_t>(5, 5), 8, GSizeBase<int32_t>(3, 4), R::cBSpline),
              std::vector<uint8_t>(12, 77));
    // After the last output row, nothing more.
    R done(new GCountingSource({1, 2, 3, 4}), GSizeBase<int32_t>(2, 2), 1, 8, GSizeBase<int32_t>(1, 1), R::cNearest);
    GBuffer out;
    EXPECT_EQ(done.Read(out, 10), 1);
    EXPECT_EQ(done.Read(out, 10), -1);
}

TEST(GImageResamplerTest, LowBitImagesClampAtTheirMaximum)
{
    // 2 bits, a 0 | 3 step upscaled with Catmull-Rom overshoots above 3; it must clamp, not wrap.
    // Samples 0 0 3 3 packed: 0x0F. Output 7 samples, 14 bits in 2 bytes.
    const std::vector<uint8_t> up = Resample({0x0F}, GSizeBase<int32_t>(4, 1), 2, GSizeBase<int32_t>(7, 1), R::cCatmullRom);
    ASSERT_EQ(up.size(), 2u);
    EXPECT_EQ(up[1] & 0x03, 0);  // padding bits zero
    // The last samples are 3 rather than wrapped to 0: bits 11..8 of the row.
    EXPECT_EQ(up[1] >> 2 & 0x0F, 0x0F);

    // 4 bits in rows wide enough for whole steps of lanes: runs of 0 and 15 overshoot both ways,
    // and each sample is the formula's, clamped at 15.
    const int32_t inWidth = 64, inHeight = 2, outWidth = 100, outHeight = 3;
    std::vector<uint8_t> samples;
    for (int32_t i = 0; i < inWidth * inHeight; ++i) samples.push_back((i / 3) % 2 ? 15 : (i % 5 == 0 ? 6 : 0));
    std::vector<uint8_t> packed;
    for (size_t i = 0; i < samples.size(); i += 2) packed.push_back(static_cast<uint8_t>(samples[i] << 4 | samples[i + 1]));
    const std::vector<uint8_t> out = Resample(packed, GSizeBase<int32_t>(inWidth, inHeight), 4,
                                              GSizeBase<int32_t>(outWidth, outHeight), R::cCatmullRom);
    ASSERT_EQ(out.size(), static_cast<size_t>(outWidth * outHeight / 2));
    const auto at = [&](int32_t x, int32_t y) -> double {
        return samples[static_cast<size_t>(std::clamp(y, 0, inHeight - 1) * inWidth + std::clamp(x, 0, inWidth - 1))];
    };
    for (int32_t y = 0; y < outHeight; ++y)
        for (int32_t x = 0; x < outWidth; ++x) {
            const double px = x * (static_cast<double>(inWidth) / outWidth);
            const double py = y * (static_cast<double>(inHeight) / outHeight);
            const int32_t sx = static_cast<int32_t>(px), sy = static_cast<int32_t>(py);
            double h[4];
            for (int32_t r = 0; r < 4; ++r)
                h[r] = R::CatMull(px - sx, at(sx - 1, sy - 1 + r), at(sx, sy - 1 + r), at(sx + 1, sy - 1 + r),
                                  at(sx + 2, sy - 1 + r));
            const uint32_t expected = static_cast<uint32_t>(std::clamp(R::CatMull(py - sy, h[0], h[1], h[2], h[3]) + 0.5, 0.0, 15.0));
            const size_t i = static_cast<size_t>(y * outWidth + x);
            EXPECT_EQ((out[i / 2] >> (i % 2 ? 0 : 4)) & 0x0F, expected) << x << " " << y;
        }
}

TEST(GImageResamplerTest, SixteenBitBlockOfNineMillionSamples)
{
    // 3000 x 3000 samples of 65535 in one block sum to about 5.9e11, beyond 32 bits.
    R whole(new GFullSource(int64_t{3000} * 3000 * 2), GSizeBase<int32_t>(3000, 3000), 1, 16,
            GSizeBase<int32_t>(1, 1), R::cBlockAverage);
    EXPECT_EQ(ReadAll(whole), (std::vector<uint8_t>{0xFF, 0xFF}));
}

TEST(GImageResamplerTest, CloneContinuesAtTheSameRow)
{
    // Decoded rows and the 8-bit paths' undecoded ones, with fractions of both kinds, in doubles and
    // in floats.
    struct Case
    {
        R::ResampleMethod method;
        int32_t inSize, outSize;
    };
    const Case cases[] = {
        {R::cBSpline, 12, 5},    {R::cBilinear, 12, 5},    {R::cBilinear, 24, 12},
        {R::cBlockAverage, 12, 5}, {R::cCatmullRom, 24, 41}, {R::cBilinear, 24, 41}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        std::vector<uint8_t> image;
        for (int i = 0; i < c.inSize * c.inSize; ++i) image.push_back(static_cast<uint8_t>(i * 13));
        R resampler(new GCountingSource(image), GSizeBase<int32_t>(c.inSize, c.inSize), 1, 8,
                    GSizeBase<int32_t>(c.outSize, c.outSize), c.method);
        GBuffer first;
        resampler.Read(first, 7);
        GInStream* clone = resampler.CreateClone();
        ASSERT_NE(clone, nullptr);
        const std::vector<uint8_t> rest = ReadAll(resampler);
        EXPECT_EQ(rest.size(), static_cast<size_t>(c.outSize * c.outSize - 7));
        EXPECT_EQ(ReadAll(*clone), rest);
        delete clone;
    }
}

TEST(GImageResamplerTest, NoiseImagesGiveEachMethodsFormula)
{
    // Each output sample computed on its own from its method's formula, against the filter's
    // row-wise work: 8-bit RGB and 16-bit grey noise, up and down, with no in-between stage.
    struct Case
    {
        R::ResampleMethod method;
        int32_t inWidth, inHeight, outWidth, outHeight, components, bits;
    };
    const Case cases[] = {
        {R::cCatmullRom, 17, 13, 29, 31, 3, 8}, {R::cCatmullRom, 23, 19, 20, 15, 1, 16},
        {R::cBilinear, 17, 13, 29, 31, 3, 8},   {R::cBilinear, 23, 19, 20, 15, 1, 16},
        // Fractions in whole 1/8ths, and in 1/1024ths across with 1/32nds down.
        {R::cBilinear, 20, 15, 16, 12, 3, 8},   {R::cBilinear, 513, 17, 512, 16, 3, 8},
        {R::cBlockAverage, 36, 24, 9, 6, 3, 8}, {R::cBlockAverage, 23, 19, 5, 4, 1, 16},
        // Halves both ways, as 2 x 2 means, for each pixel size; blocks of 2 x 2 cut short at the
        // right and bottom; fractions that are no binary fractions, wide enough for whole steps, in
        // sixths among them, where blends land on halves and the doubles' rounding decides.
        {R::cBilinear, 74, 30, 37, 15, 3, 8},   {R::cBilinear, 70, 8, 35, 4, 1, 8},
        {R::cBilinear, 40, 6, 20, 3, 2, 8},     {R::cBilinear, 42, 6, 21, 3, 4, 8},
        {R::cBlockAverage, 75, 31, 38, 16, 3, 8}, {R::cBlockAverage, 67, 10, 34, 5, 1, 8},
        {R::cBlockAverage, 50, 5, 25, 3, 2, 8}, {R::cBlockAverage, 41, 6, 21, 3, 4, 8},
        {R::cBilinear, 29, 7, 50, 12, 1, 8},    {R::cBilinear, 31, 23, 41, 30, 3, 8},
        {R::cBilinear, 50, 40, 60, 48, 3, 8},
        // Rows in lanes of floats: wide rows of each pixel size, up and down; rows just longer than
        // a window of 16 bytes; pixels too wide for windows, read sample by sample.
        {R::cCatmullRom, 50, 40, 67, 53, 3, 8}, {R::cCatmullRom, 61, 9, 45, 7, 1, 8},
        {R::cCatmullRom, 33, 8, 47, 11, 2, 8},  {R::cCatmullRom, 40, 12, 53, 16, 4, 8},
        {R::cCatmullRom, 70, 6, 48, 5, 3, 8},   {R::cCatmullRom, 6, 5, 8, 7, 3, 8},
        {R::cBilinear, 6, 5, 8, 7, 3, 8},       {R::cBilinear, 70, 6, 48, 5, 3, 8},
        {R::cCatmullRom, 20, 7, 27, 9, 5, 8},   {R::cCatmullRom, 7, 4, 10, 5, 43, 8},
        {R::cBilinear, 20, 7, 27, 9, 5, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        SCOPED_TRACE(c.bits);
        const int32_t bytes = c.bits / 8;
        const std::vector<uint8_t> image =
            NoiseBytes(static_cast<size_t>(c.inWidth) * c.inHeight * c.components * bytes, 5);
        R resampler(new GCountingSource(image), GSizeBase<int32_t>(c.inWidth, c.inHeight), c.components, c.bits,
                    GSizeBase<int32_t>(c.outWidth, c.outHeight), c.method);
        ASSERT_FALSE(resampler.HasInBetweenStage());
        auto sample = [&](int32_t px, int32_t py, int32_t k) -> double {
            return EdgeSample(image, c.inWidth, c.inHeight, c.components, bytes, px, py, k);
        };
        const double scaleX = static_cast<double>(c.inWidth) / c.outWidth;
        const double scaleY = static_cast<double>(c.inHeight) / c.outHeight;
        const double offsetX = scaleX < 1 ? 0 : scaleX * 0.5 - 0.5, offsetY = scaleY < 1 ? 0 : scaleY * 0.5 - 0.5;
        const double maximum = bytes == 1 ? 255 : 65535;
        const int32_t blockWidth = static_cast<int32_t>(R::CalculateBlockSize(c.inWidth, c.outWidth));
        const int32_t blockHeight = static_cast<int32_t>(R::CalculateBlockSize(c.inHeight, c.outHeight));
        std::vector<uint8_t> expected;
        for (int32_t oy = 0; oy < c.outHeight; ++oy)
            for (int32_t ox = 0; ox < c.outWidth; ++ox)
                for (int32_t k = 0; k < c.components; ++k) {
                    const double px = ox * scaleX + offsetX, py = oy * scaleY + offsetY;
                    const int32_t sx = static_cast<int32_t>(px), sy = static_cast<int32_t>(py);
                    const double fx = px - sx, fy = py - sy;
                    double v = 0;
                    if (c.method == R::cCatmullRom) {
                        double h[4];
                        for (int32_t r = 0; r < 4; ++r)
                            h[r] = R::CatMull(fx, sample(sx - 1, sy - 1 + r, k), sample(sx, sy - 1 + r, k),
                                              sample(sx + 1, sy - 1 + r, k), sample(sx + 2, sy - 1 + r, k));
                        v = std::clamp(R::CatMull(fy, h[0], h[1], h[2], h[3]) + 0.5, 0.0, maximum);
                    } else if (c.method == R::cBilinear) {
                        const double a = sample(sx, sy, k), b = sample(sx + 1, sy, k);
                        const double cc = sample(sx, sy + 1, k), d = sample(sx + 1, sy + 1, k);
                        v = (1 - fy) * ((1 - fx) * a + fx * b) + fy * ((1 - fx) * cc + fx * d) + 0.5;
                    } else {
                        const int32_t left = ox * blockWidth, top = oy * blockHeight;
                        const int32_t cw = std::min(blockWidth, c.inWidth - left);
                        const int32_t ch = std::min(blockHeight, c.inHeight - top);
                        uint64_t sum = 0;
                        for (int32_t j = 0; j < ch; ++j)
                            for (int32_t i = 0; i < cw; ++i) sum += static_cast<uint64_t>(sample(left + i, top + j, k));
                        v = 0.5 + static_cast<double>(sum) / (static_cast<double>(cw) * ch);
                    }
                    const uint32_t out = static_cast<uint32_t>(v);
                    if (bytes == 2) expected.push_back(static_cast<uint8_t>(out >> 8));
                    expected.push_back(static_cast<uint8_t>(out));
                }
        EXPECT_EQ(ReadAll(resampler, 1001), expected);
    }
}

TEST(GImageResamplerTest, OutputsMatchTheirPinnedChecksums)
{
    // FNV-1a digests of outputs made by the plain per-sample loops, which every faster loop must
    // reproduce byte for byte: reductions through an in-between stage and without, scales whose
    // fractions are exact binary fractions and ones that are not, blocks cut short at the right and
    // bottom edges, blocks beyond the image, large blocks, one-pixel images and every depth.
    struct Case
    {
        R::ResampleMethod method;
        int32_t inWidth, inHeight, outWidth, outHeight, components, bits;
        uint32_t seed;
        uint64_t digest;
    };
    const Case cases[] = {
        {R::cBilinear, 400, 300, 100, 75, 3, 8, 1, 0x3d39de051a6f3b6f},
        {R::cBilinear, 97, 61, 23, 17, 3, 8, 2, 0xe67a5457fbf46e52},
        {R::cBilinear, 37, 29, 29, 23, 1, 8, 3, 0xf2c96d1bee1b6959},
        {R::cBilinear, 13, 11, 31, 29, 4, 8, 4, 0x1d82c0035ba714b5},
        {R::cBilinear, 64, 48, 16, 12, 2, 8, 5, 0xb9f77c894e914458},
        {R::cBilinear, 1, 50, 1, 7, 3, 8, 6, 0x679e56b427c5f40c},
        {R::cBilinear, 50, 1, 7, 1, 1, 8, 7, 0x427577d733d6b3f0},
        {R::cBilinear, 101, 77, 25, 19, 3, 16, 8, 0x3183ca5a778e1fd0},
        {R::cBilinear, 45, 33, 15, 11, 1, 32, 9, 0xe007824bac3e7471},
        {R::cBilinear, 83, 59, 20, 14, 1, 1, 10, 0xb7a67068dc982f02},
        {R::cBilinear, 83, 59, 20, 14, 3, 2, 11, 0x6a08658dd68ef96d},
        {R::cBilinear, 83, 59, 20, 14, 1, 4, 12, 0x8ef656d19a4af1ed},
        {R::cBilinear, 1000, 7, 3, 2, 3, 8, 13, 0x782de9b510c3c6b3},
        {R::cBlockAverage, 400, 300, 100, 75, 3, 8, 14, 0xe0135e28a18cfd54},
        {R::cBlockAverage, 97, 61, 23, 17, 3, 8, 15, 0x30c53b6929f3d7b2},
        {R::cBlockAverage, 64, 48, 16, 12, 4, 8, 16, 0x4eadf1420610089e},
        {R::cBlockAverage, 1000, 7, 3, 2, 3, 8, 17, 0xf898cd5c9f9e51d4},
        {R::cBlockAverage, 300, 300, 1, 1, 1, 8, 18, 0xaf63f24c860211ee},
        {R::cBlockAverage, 5, 3, 7, 5, 2, 8, 19, 0xcb0d54f7ac68f511},
        {R::cBlockAverage, 1, 50, 1, 7, 1, 8, 20, 0x2ebd47e4d2dc66e2},
        {R::cBlockAverage, 101, 77, 25, 19, 3, 16, 21, 0x16affc96178854cd},
        {R::cBlockAverage, 45, 33, 15, 11, 2, 32, 22, 0x7b9f1120eb41e22d},
        {R::cBlockAverage, 83, 59, 20, 14, 1, 1, 23, 0xc25edc0c9db62268},
        {R::cBlockAverage, 83, 59, 20, 14, 3, 2, 24, 0x7d557408fd35de43},
        {R::cBlockAverage, 83, 59, 20, 14, 1, 4, 25, 0x66caf89c7a3bdd6a},
        {R::cMean3x3, 97, 61, 23, 17, 3, 8, 26, 0xdeb5a101a67c1d1f},
        {R::cCatmullRom, 97, 61, 23, 17, 3, 8, 27, 0x14a661afd1186f5e},
        {R::cBSpline, 97, 61, 23, 17, 3, 8, 28, 0x5f6ce0657f8feb75},
        {R::cNearest, 97, 61, 23, 17, 3, 8, 29, 0x917a178078c9d34b},
    };
    for (const Case& c : cases) {
        const int32_t bytes = c.bits >= 8 ? c.bits / 8 : 1;
        const int32_t rowBytes = c.bits >= 8 ? c.inWidth * c.components * bytes
                                             : GImageRowFilter::PackedRowBytes(c.inWidth * c.components, c.bits);
        std::vector<uint8_t> image = NoiseBytes(static_cast<size_t>(rowBytes) * c.inHeight, c.seed);
        // Runs of the largest and smallest samples, where rounding and clamping have the most to do.
        for (size_t i = 0; i < image.size() / 4; ++i) image[i] = (i / 97) % 2 ? 0xFF : 0;
        R resampler(new GCountingSource(image), GSizeBase<int32_t>(c.inWidth, c.inHeight), c.components, c.bits,
                    GSizeBase<int32_t>(c.outWidth, c.outHeight), c.method);
        const std::vector<uint8_t> out = ReadAll(resampler, 777);
        uint64_t digest = 14695981039346656037u;
        for (uint8_t b : out) digest = (digest ^ b) * 1099511628211u;
        EXPECT_EQ(digest, c.digest) << "case " << (&c - cases) << ": 0x" << std::hex << digest;
    }
}
