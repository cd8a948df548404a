#include "GImageGaussianBlur.h"

#include "GImageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {

std::vector<uint8_t> Blur(const std::vector<uint8_t>& image, int32_t width, int32_t height, int32_t components,
                          int32_t bits, double radius)
{
    GImageGaussianBlur blur(new GCountingSource(image), GSizeBase<int32_t>(width, height), components, bits, radius);
    return ReadAll(blur, 5);
}

/// The blur's sums computed pixel by pixel as the two passes are defined, weight after weight from
/// 0, for samples of 1, 2 or 4 bytes.
std::vector<double> ReferenceSums(const std::vector<uint8_t>& image, int32_t width, int32_t height,
                                  int32_t components, int32_t bytes, const GTable<double>& w)
{
    const int32_t n = w.GetCount(), edge = n / 2;
    std::vector<double> sums;
    for (int32_t py = 0; py < height; ++py)
        for (int32_t px = 0; px < width; ++px)
            for (int32_t k = 0; k < components; ++k) {
                double sum = 0;
                for (int32_t r = 0; r < n; ++r) {
                    double row = 0;
                    for (int32_t j = 0; j < n; ++j)
                        row += EdgeSample(image, width, height, components, bytes, px - edge + j, py - edge + r, k) * w[j];
                    sum += row * w[r];
                }
                sums.push_back(sum);
            }
    return sums;
}

/// The filter may add its products in another order than the reference, which moves a sum by a
/// few units of the last place of a double. Truncated, that changes a result only where the sum
/// lies that close to a whole number: there, either side of a bound of 1e-12 of the sum (far
/// above the rounding of a few dozen additions, far below a sample step) may come out.
std::pair<uint32_t, uint32_t> TruncationsOf(double sum)
{
    const double bound = 1e-12 * (sum > 1 ? sum : 1);
    return {static_cast<uint32_t>(sum - bound > 0 ? sum - bound : 0), static_cast<uint32_t>(sum + bound)};
}

uint32_t SampleAt(const std::vector<uint8_t>& out, int32_t bytes, size_t i)
{
    uint32_t v = 0;
    for (int32_t b = 0; b < bytes; ++b) v = v << 8 | out[i * bytes + b];
    return v;
}

/// Blurs the image and checks each output against the truncations of the reference sums; the
/// output does not depend on the pieces it is read in.
void ExpectTheSumsAsWrittenOut(const std::vector<uint8_t>& image, int32_t width, int32_t height, int32_t components,
                               int32_t bits, double radius)
{
    const int32_t bytes = bits / 8;
    GImageGaussianBlur blur(new GCountingSource(image), GSizeBase<int32_t>(width, height), components, bits, radius);
    const std::vector<double> sums = ReferenceSums(image, width, height, components, bytes, blur.GetKernel());
    const std::vector<uint8_t> out = ReadAll(blur, 777);
    ASSERT_EQ(out.size(), sums.size() * bytes);
    int32_t wrong = 0;
    for (size_t i = 0; i < sums.size(); ++i) {
        const std::pair<uint32_t, uint32_t> allowed = TruncationsOf(sums[i]);
        const uint32_t v = SampleAt(out, bytes, i);
        if (v != allowed.first && v != allowed.second && ++wrong <= 3)
            ADD_FAILURE() << "sample " << i << ": " << v << " for the sum " << sums[i];
    }
    EXPECT_EQ(wrong, 0);
    GImageGaussianBlur again(new GCountingSource(image), GSizeBase<int32_t>(width, height), components, bits, radius);
    EXPECT_EQ(ReadAll(again, 7), out);
    // Read whole into storage of its size, the image is written there, not moved in.
    GImageGaussianBlur whole(new GCountingSource(image), GSizeBase<int32_t>(width, height), components, bits, radius);
    GBuffer into;
    const int32_t length = static_cast<int32_t>(out.size());
    into.Allocate(length);
    const unsigned char* storage = into.GetRawData();
    ASSERT_EQ(whole.Read(into, length), length);
    EXPECT_EQ(into.GetRawData(), storage);
    EXPECT_EQ(std::vector<uint8_t>(into.GetRawData(), into.GetRawData() + length), out);
}

std::vector<uint8_t> Sharpen(const std::vector<uint8_t>& image, int32_t width, int32_t height, int32_t bits,
                             int32_t amount, double radius, int32_t threshold, bool clonable = true)
{
    GImageUnsharpMask mask(new GCountingSource(image, clonable), GSizeBase<int32_t>(width, height), 1, bits, amount,
                           radius, threshold);
    return ReadAll(mask, 5);
}

} // namespace

TEST(GImageGaussianBlurTest, KernelWeights)
{
    // Radius 1: 7 weights e^(-d^2 / 2) for d = -3..3, normalised.
    // Radius 0.5: 1.5 pixels, 5 weights e^(-2 d^2), the outer two halved, normalised.
    const std::vector<std::vector<double>> expected = {
        {0.004433048175, 0.054005582622, 0.242036229376, 0.399050279652, 0.242036229376, 0.054005582622,
         0.004433048175},
        {0.000131967363, 0.106478868029, 0.786778329216, 0.106478868029, 0.000131967363},
    };
    const double radii[] = {1, 0.5};
    for (int i = 0; i < 2; ++i) {
        GImageGaussianBlur blur(new GCountingSource({0}), GSizeBase<int32_t>(1, 1), 1, 8, radii[i]);
        const GTable<double>& kernel = blur.GetKernel();
        ASSERT_EQ(static_cast<size_t>(kernel.GetCount()), expected[i].size());
        for (int32_t k = 0; k < kernel.GetCount(); ++k) EXPECT_NEAR(kernel[k], expected[i][k], 1e-11);
    }
}

TEST(GImageGaussianBlurTest, FlatImagesStayFlatAndEdgesRepeat)
{
    // Sums are truncated: v or v - 1, never more.
    const std::vector<uint8_t> flat(6 * 5 * 3, 200);
    for (uint8_t v : Blur(flat, 6, 5, 3, 8, 1)) EXPECT_TRUE(v == 200 || v == 199);
    // One row is blurred against copies of itself, one column likewise.
    const std::vector<uint8_t> row = {0, 0, 255, 0, 0};
    const std::vector<uint8_t> rowOut = Blur(row, 5, 1, 1, 8, 0.5);
    const std::vector<uint8_t> columnOut = Blur(row, 1, 5, 1, 8, 0.5);
    EXPECT_EQ(rowOut, columnOut);
    EXPECT_EQ(rowOut[2], static_cast<uint8_t>(255 * 0.786778329216));
    EXPECT_EQ(rowOut[1], static_cast<uint8_t>(255 * 0.106478868029));
    // 16-bit samples are big-endian.
    const std::vector<uint8_t> wide = {0x12, 0x34, 0x12, 0x34};
    const std::vector<uint8_t> wideOut = Blur(wide, 2, 1, 1, 16, 1);
    EXPECT_TRUE(wideOut[0] == 0x12 && (wideOut[1] == 0x34 || wideOut[1] == 0x33));
}

TEST(GImageGaussianBlurTest, LowBitImagesKeepTheirLayout)
{
    // 1 bit, 3 pixels: a lone set pixel in the middle blurs to 0; padding stays zero.
    EXPECT_EQ(Blur({0x40, 0xE0}, 3, 2, 1, 1, 1), (std::vector<uint8_t>{0x00, 0x00}));
    EXPECT_EQ(Blur({0xE0, 0xE0}, 3, 2, 1, 1, 1).size(), 2u);
}

TEST(GImageGaussianBlurTest, CloneContinuesAtTheSameRow)
{
    // Taken between reads, with rows made ahead waiting and more batches of rows to come.
    std::vector<uint8_t> image;
    for (int i = 0; i < 8 * 30; ++i) image.push_back(static_cast<uint8_t>(i * 37));
    GImageGaussianBlur blur(new GCountingSource(image), GSizeBase<int32_t>(8, 30), 1, 8, 1);
    GBuffer first;
    blur.Read(first, 20);
    GInStream* clone = blur.CreateClone();
    ASSERT_NE(clone, nullptr);
    const std::vector<uint8_t> rest = ReadAll(blur, 7);
    EXPECT_EQ(ReadAll(*clone, 13), rest);
    EXPECT_EQ(rest.size(), 220u);
    GImageGaussianBlur whole(new GCountingSource(image), GSizeBase<int32_t>(8, 30), 1, 8, 1);
    std::vector<uint8_t> all(first.GetRawData(), first.GetRawData() + first.GetLength());
    all.insert(all.end(), rest.begin(), rest.end());
    EXPECT_EQ(ReadAll(whole), all);
    delete clone;
    GImageGaussianBlur unclonable(new GCountingSource(image, false), GSizeBase<int32_t>(8, 8), 1, 8, 1);
    EXPECT_EQ(unclonable.CreateClone(), nullptr);
}

TEST(GImageUnsharpMaskTest, ThresholdAmountAndClamping)
{
    // Amount 0 gives the input back.
    const std::vector<uint8_t> ramp = {0, 50, 100, 150, 200, 250};
    EXPECT_EQ(Sharpen(ramp, 6, 1, 8, 0, 1, 0), ramp);
    // Differences up to half the threshold change nothing: a 5 step against a wide blur.
    const std::vector<uint8_t> small = {100, 100, 100, 105, 105, 105};
    EXPECT_EQ(Sharpen(small, 6, 1, 8, 100, 1, 10), small);
    // A large amount clamps at 0 and 255.
    const std::vector<uint8_t> step = {10, 10, 10, 245, 245, 245};
    const std::vector<uint8_t> sharp = Sharpen(step, 6, 1, 8, 500, 1, 0);
    EXPECT_EQ(sharp[2], 0);
    EXPECT_EQ(sharp[3], 255);
}

TEST(GImageUnsharpMaskTest, ReadsASourceThatCannotBeCloned)
{
    // The mask reads its source once, so a codec that cannot clone can be sharpened.
    const std::vector<uint8_t> step = {10, 10, 10, 245, 245, 245};
    EXPECT_EQ(Sharpen(step, 6, 1, 8, 500, 1, 0, false), Sharpen(step, 6, 1, 8, 500, 1, 0, true));
    GImageUnsharpMask mask(new GCountingSource(step, false), GSizeBase<int32_t>(6, 1), 1, 8, 100, 1, 0);
    EXPECT_EQ(mask.CreateClone(), nullptr);
}

TEST(GImageUnsharpMaskTest, LowBitResultsClampAtTheDepthsMaximum)
{
    // 2 bits: a 0 | 3 edge sharpened hard must stay within 0..3 rather than wrap.
    // Samples 0 0 3 3 packed: 00 00 11 11.
    EXPECT_EQ(Sharpen({0x0F}, 4, 1, 2, 500, 1, 0), (std::vector<uint8_t>{0x0F}));
    // 4 bits, 4 pixels 2 2 13 13: blurred 2 5 9 12, sharpened to 2 0 15 15 (33 and 18 clamped).
    EXPECT_EQ(Sharpen({0x22, 0xDD}, 4, 1, 4, 500, 1, 0), (std::vector<uint8_t>{0x20, 0xFF}));
}

TEST(GImageGaussianBlurTest, NoiseImagesGiveTheSumsAsWrittenOut)
{
    // The filter's work against the sums as defined, truncated, for noise of 8, 16 and 32 bits:
    // images wider than a strip of the passes, taller than a batch of rows with a short last
    // batch, kernels whose window spans more rows than a batch makes, a column narrower than the
    // kernel, kernel sizes with and without a register form of the vertical pass, and 8-bit pixels
    // of 1 to 4 samples in floats.
    struct Case
    {
        int32_t width, height, components, bits;
        double radius;
    };
    for (const Case& c : {Case{37, 23, 3, 8, 1.0}, Case{29, 17, 1, 16, 0.5}, Case{5, 40, 3, 8, 2.2},
                          Case{100, 21, 3, 8, 3.0}, Case{300, 3, 1, 16, 1.0}, Case{3, 9, 1, 8, 4.0},
                          Case{1, 12, 1, 16, 1.5}, Case{70, 11, 1, 32, 1.0}, Case{33, 10, 4, 32, 0.7},
                          Case{290, 13, 3, 8, 1.2}, Case{61, 19, 3, 8, 0.5}, Case{150, 11, 1, 8, 1.0},
                          Case{90, 10, 2, 8, 1.2}, Case{70, 12, 4, 8, 0.5}}) {
        SCOPED_TRACE(c.width);
        const std::vector<uint8_t> image =
            NoiseBytes(static_cast<size_t>(c.width) * c.height * c.components * (c.bits / 8), 99);
        ExpectTheSumsAsWrittenOut(image, c.width, c.height, c.components, c.bits, c.radius);
    }
}

TEST(GImageGaussianBlurTest, SumsOnAndNearWholeNumbersTruncateAsWrittenOut)
{
    // Flat areas and ramps put the sums on whole numbers, lone pixels a step off a flat ground a
    // small weight off them (sparse ones leave most windows flat, a few unsure groups in most
    // rows); noise beside flat blocks mixes such sums with ordinary ones; upright stripes below a
    // flat area give rows alike from one to the next but not flat, flat bands across rows flat
    // but not alike. Images wider than a strip and taller than a batch, for kernels of 5, 7 and 9
    // taps.
    const int32_t width = 190, height = 45;
    const std::vector<uint8_t> noise = NoiseBytes(static_cast<size_t>(width) * height * 3, 17);
    std::vector<std::vector<uint8_t>> images(8, std::vector<uint8_t>(noise.size()));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < 3; ++c) {
                const size_t i = (static_cast<size_t>(y) * width + x) * 3 + c;
                images[0][i] = 200;
                images[1][i] = static_cast<uint8_t>(x + c);
                images[2][i] = static_cast<uint8_t>(x + 2 * y + 40 * c);
                images[3][i] = x % 9 == 4 && y % 7 == 3 ? (x % 18 == 4 ? 101 : 99) : 100;
                images[4][i] = (x / 40 + y / 20) % 2 ? noise[i] : 50;
                images[5][i] = x % 31 == 5 && y % 23 == 11 ? 99 : 100;
                images[6][i] = y < 20 ? 100 : (x % 5 < 2 ? 60 : 200);
                images[7][i] = y / 12 % 2 ? 100 : 160;
            }
    for (double radius : {0.5, 1.0, 1.2})
        for (size_t k = 0; k < images.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "radius " << radius << ", image " << k);
            ExpectTheSumsAsWrittenOut(images[k], width, height, 3, 8, radius);
        }
}

TEST(GImageGaussianBlurTest, FlatAreasTruncateAsNarrowImagesDo)
{
    // A flat window sums to its value but for the last places of a double, which truncates to the
    // value or one below it. Every value, in bands taller than a batch beside noise, must come
    // out as it does from an image too narrow to be blurred in any way but pixel by pixel; the
    // narrower image ends its strip in single groups of outputs. Without the noise, the bands'
    // rows are flat from edge to edge.
    const int32_t bandRows = 40, bands = 86, height = bandRows * bands;
    for (double radius : {0.5, 1.0, 1.2}) {
        uint8_t narrow[256];
        for (int32_t v = 0; v < 256; ++v)
            narrow[v] = Blur(std::vector<uint8_t>(2 * 9 * 3, static_cast<uint8_t>(v)), 2, 9, 3, 8, radius)[0];
        const std::pair<int32_t, int32_t> layouts[] = {{150, 20}, {80, 20}, {40, 0}};
        for (const auto& [width, noisy] : layouts) {
            SCOPED_TRACE(testing::Message() << "width " << width << ", noise " << noisy << ", radius " << radius);
            std::vector<uint8_t> image = NoiseBytes(static_cast<size_t>(width) * height * 3, 23);
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = noisy; x < width; ++x)
                    for (int32_t c = 0; c < 3; ++c)
                        image[(static_cast<size_t>(y) * width + x) * 3 + c] =
                            static_cast<uint8_t>((3 * (y / bandRows) + c) % 256);
            const std::vector<uint8_t> out = Blur(image, width, height, 3, 8, radius);
            const int32_t edge = static_cast<int32_t>(std::ceil(radius * GImageGaussianBlur::cRadiusToPixels));
            int32_t wrong = 0;
            for (int32_t y = 0; y < height; ++y) {
                if (y % bandRows < edge || y % bandRows >= bandRows - edge) continue;
                for (int32_t x = noisy == 0 ? 0 : noisy + edge; x < width; ++x)
                    for (int32_t c = 0; c < 3; ++c) {
                        const int32_t v = (3 * (y / bandRows) + c) % 256;
                        const uint8_t got = out[(static_cast<size_t>(y) * width + x) * 3 + c];
                        if (got != narrow[v] && ++wrong <= 3)
                            ADD_FAILURE() << "value " << v << " at " << x << ", " << y << ": " << int(got)
                                          << " for " << int(narrow[v]);
                    }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(GImageUnsharpMaskTest, NoiseImagesGiveTheFormulasResults)
{
    // Each row sharpened against its own blurred row, over several batches of rows. Where the
    // blurred sum lies at the bound of a whole number, the result of either truncation is right.
    for (int32_t bits : {8, 16}) {
        SCOPED_TRACE(bits);
        const int32_t width = 41, height = 19, bytes = bits / 8, amount = 150, threshold = 6;
        const std::vector<uint8_t> image = NoiseBytes(static_cast<size_t>(width) * height * bytes, 5);
        GImageGaussianBlur kernelOf(new GCountingSource({0}), GSizeBase<int32_t>(1, 1), 1, 8, 1.5);
        const std::vector<double> sums = ReferenceSums(image, width, height, 1, bytes, kernelOf.GetKernel());
        const double maximum = bits == 8 ? 255 : 65535;
        const std::vector<uint8_t> out = Sharpen(image, width, height, bits, amount, 1.5, threshold);
        ASSERT_EQ(out.size(), image.size());
        for (int32_t i = 0; i < width * height; ++i) {
            const double s = EdgeSample(image, width, height, 1, bytes, i % width, i / width, 0);
            const std::pair<uint32_t, uint32_t> blurred = TruncationsOf(sums[static_cast<size_t>(i)]);
            uint32_t allowed[2];
            for (int32_t e = 0; e < 2; ++e) {
                double d = s - (e == 0 ? blurred.first : blurred.second);
                d = d >= 0 ? (d - threshold * 0.5 < 0 ? 0 : d - threshold * 0.5)
                           : (d + threshold * 0.5 > 0 ? 0 : d + threshold * 0.5);
                double value = s + d * amount / 100.0;
                value = value < 0 ? 0 : (value > maximum ? maximum : value);
                allowed[e] = static_cast<uint32_t>(value);
            }
            const uint32_t v = SampleAt(out, bytes, static_cast<size_t>(i));
            ASSERT_TRUE(v == allowed[0] || v == allowed[1]) << "sample " << i << ": " << v;
        }
    }
}
