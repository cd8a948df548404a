// Blurring and resampling an 8-bit RGB 4000 x 3000 image of noise (the blur also a white page and
// a page of text), read from memory into memory, against OpenCV's GaussianBlur and resize on the
// same pixels.
// OpenCV runs on one thread like the filters, so that both columns of times measure the same work.
#include "GBuffer.h"
#include "GImageGaussianBlur.h"
#include "GImageResampler.h"
#include "GMemoryInStream.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <random>

namespace {

constexpr int32_t cWidth = 4000;
constexpr int32_t cHeight = 3000;

const GBuffer& Image()
{
    static const GBuffer image = [] {
        GBuffer b;
        b.SetLength(cWidth * cHeight * 3);
        std::mt19937 random(7);
        for (int32_t i = 0; i < b.GetLength(); ++i) b[i] = static_cast<unsigned char>(random());
        return b;
    }();
    return image;
}

cv::Mat ImageMat()
{
    return cv::Mat(cHeight, cWidth, CV_8UC3, const_cast<unsigned char*>(Image().GetRawData()));
}

// The filter's whole output in one Read, into a buffer reused from run to run and made the
// output's size before the first, as OpenCV writes into its output image.
void Deliver(GInStream& filter, GBuffer& image, int32_t bytes)
{
    image.Allocate(bytes);
    filter.Read(image, bytes);
    benchmark::DoNotOptimize(image.GetRawData());
    benchmark::ClobberMemory();
}

// A white page: the most common content of all, where every window is flat.
const GBuffer& FlatImage()
{
    static const GBuffer image = [] {
        GBuffer b;
        b.SetLength(cWidth * cHeight * 3);
        std::memset(b.GetWritePtr(), 255, static_cast<size_t>(b.GetLength()));
        return b;
    }();
    return image;
}

// A page of text: black strokes 2 pixels wide on white, in lines 14 rows high every 40 rows, a
// third of the 9-pixel cells of a line inked with an upright stroke, some with a stroke across.
const GBuffer& TextImage()
{
    static const GBuffer image = [] {
        GBuffer b;
        b.SetLength(cWidth * cHeight * 3);
        unsigned char* p = b.GetWritePtr();
        std::memset(p, 255, static_cast<size_t>(b.GetLength()));
        std::mt19937 random(11);
        const auto ink = [&](int32_t x, int32_t y) {
            std::memset(p + (static_cast<size_t>(y) * cWidth + x) * 3, 0, 3);
        };
        for (int32_t top = 8; top + 14 <= cHeight; top += 40)
            for (int32_t cell = 0; cell + 9 <= cWidth; cell += 9) {
                const uint32_t r = random();
                if (r % 3 != 0) continue;
                const int32_t x = cell + static_cast<int32_t>(r / 3 % 6);
                for (int32_t y = top; y < top + 14; ++y) {
                    ink(x, y);
                    ink(x + 1, y);
                }
                if (r / 18 % 2 == 0) continue;
                // A stroke across, at the top, the middle or the foot of the line.
                const int32_t y = top + static_cast<int32_t>(r / 36 % 3) * 6;
                for (int32_t across = cell; across < cell + 8; ++across) {
                    ink(across, y);
                    ink(across, y + 1);
                }
            }
        return b;
    }();
    return image;
}

// Radius 1: a 7-tap kernel of standard deviation 1, edges repeated. Both deliver the whole image
// into memory that was used before.
void Blur(benchmark::State& state, const GBuffer& source)
{
    GBuffer image;
    for (auto _ : state) {
        GImageGaussianBlur blur(new GMemoryInStream(source), GSizeBase<int32_t>(cWidth, cHeight), 3, 8, 1);
        Deliver(blur, image, source.GetLength());
    }
}

void BlurInPeer(benchmark::State& state, const GBuffer& source)
{
    cv::setNumThreads(1);
    const cv::Mat in(cHeight, cWidth, CV_8UC3, const_cast<unsigned char*>(source.GetRawData()));
    cv::Mat out(cHeight, cWidth, CV_8UC3);
    for (auto _ : state) {
        cv::GaussianBlur(in, out, cv::Size(7, 7), 1, 1, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(out.data);
        benchmark::ClobberMemory();
    }
}

void BM_GaussianBlur_Ours(benchmark::State& state)
{
    Blur(state, Image());
}

void BM_GaussianBlur_Peer(benchmark::State& state)
{
    BlurInPeer(state, Image());
}

void BM_GaussianBlurFlat_Ours(benchmark::State& state)
{
    Blur(state, FlatImage());
}

void BM_GaussianBlurFlat_Peer(benchmark::State& state)
{
    BlurInPeer(state, FlatImage());
}

void BM_GaussianBlurText_Ours(benchmark::State& state)
{
    Blur(state, TextImage());
}

void BM_GaussianBlurText_Peer(benchmark::State& state)
{
    BlurInPeer(state, TextImage());
}

// Both sides deliver the whole image into memory used before (a fresh output of an enlargement
// would cost the peer its page faults).
void Resample(benchmark::State& state, GImageResampler::ResampleMethod method, int32_t width, int32_t height)
{
    Image();
    GBuffer image;
    for (auto _ : state) {
        GImageResampler resampler(new GMemoryInStream(Image()), GSizeBase<int32_t>(cWidth, cHeight), 3, 8,
                                  GSizeBase<int32_t>(width, height), method);
        Deliver(resampler, image, width * height * 3);
    }
}

void ResamplePeer(benchmark::State& state, int interpolation, int32_t width, int32_t height)
{
    cv::setNumThreads(1);
    const cv::Mat in = ImageMat();
    cv::Mat out(height, width, CV_8UC3);
    for (auto _ : state) {
        cv::resize(in, out, cv::Size(width, height), 0, 0, interpolation);
        benchmark::DoNotOptimize(out.data);
        benchmark::ClobberMemory();
    }
}

// Down to a quarter each way: bilinear (through a block-averaged in-between size), block averages.
void BM_ResampleBilinear_Ours(benchmark::State& state) { Resample(state, GImageResampler::cBilinear, 1000, 750); }
// OpenCV's linear resize alone samples only a fraction of the pixels of a reduction; the same work
// as ours is its area resize to our in-between size, then its linear resize from there.
void BM_ResampleBilinear_Peer(benchmark::State& state)
{
    cv::setNumThreads(1);
    const cv::Mat in = ImageMat();
    const int width = static_cast<int>(GImageResampler::GetInBetweenSize(cWidth, 1000, GImageResampler::cBilinear));
    const int height = static_cast<int>(GImageResampler::GetInBetweenSize(cHeight, 750, GImageResampler::cBilinear));
    cv::Mat between(height, width, CV_8UC3), out(750, 1000, CV_8UC3);
    for (auto _ : state) {
        cv::resize(in, between, cv::Size(width, height), 0, 0, cv::INTER_AREA);
        cv::resize(between, out, cv::Size(1000, 750), 0, 0, cv::INTER_LINEAR);
        benchmark::DoNotOptimize(out.data);
        benchmark::ClobberMemory();
    }
}
// Up by a third each way: fractions that are no binary fractions, so ours keeps the formula's doubles.
void BM_ResampleBilinearUp_Ours(benchmark::State& state) { Resample(state, GImageResampler::cBilinear, 5333, 4000); }
void BM_ResampleBilinearUp_Peer(benchmark::State& state) { ResamplePeer(state, cv::INTER_LINEAR, 5333, 4000); }
void BM_ResampleBlockAverage_Ours(benchmark::State& state)
{
    Resample(state, GImageResampler::cBlockAverage, 1000, 750);
}
void BM_ResampleBlockAverage_Peer(benchmark::State& state) { ResamplePeer(state, cv::INTER_AREA, 1000, 750); }
// Up by a third each way with Catmull-Rom against OpenCV's bicubic.
void BM_ResampleBicubicUp_Ours(benchmark::State& state) { Resample(state, GImageResampler::cCatmullRom, 5333, 4000); }
void BM_ResampleBicubicUp_Peer(benchmark::State& state) { ResamplePeer(state, cv::INTER_CUBIC, 5333, 4000); }

} // namespace

BENCHMARK(BM_GaussianBlur_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussianBlur_Peer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussianBlurFlat_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussianBlurFlat_Peer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussianBlurText_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussianBlurText_Peer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleBilinear_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleBilinear_Peer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleBilinearUp_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleBilinearUp_Peer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleBlockAverage_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleBlockAverage_Peer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleBicubicUp_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleBicubicUp_Peer)->Unit(benchmark::kMillisecond);
