// framework/imaging/GImageGaussianBlur.cpp
#include "GImageGaussianBlur.h"

#include <cmath>
#include <cstring>

GImageGaussianBlur::GImageGaussianBlur(GInStream* source, const GSizeBase<int32_t>& size, int32_t components,
                                       int32_t bits, double radius)
    : mRadius(radius * cRadiusToPixels), mEdge(static_cast<int32_t>(std::ceil(mRadius))),
      mKernelSize(2 * mEdge + 1), mWidth(size.GetWidth()),
      mHeight(size.GetHeight()), mComponents(components), mBits(bits), mBytesPerSample(bits < 8 ? 1 : bits / 8)
{
    mSource = source;
    mOwnsSource = source != nullptr;
    if (bits < 8) ExpandSource(size, components, bits);
    mRowSize = mBytesPerSample * mWidth * components;
    mCache.Initialize(mSource, size, components, mBytesPerSample);
    mCache.SetEdgeSizes(mEdge, mEdge);

    const double sigma = mRadius / cRadiusToPixels;
    const double factor = 1.0 / (std::sqrt(6.283185307179586) * sigma);
    double sum = 0;
    for (int32_t i = 0; i < mKernelSize; ++i) {
        const double d = i - mEdge;
        mKernel.Append(factor * std::pow(2.718281828459045, -d * d / (2 * sigma * sigma)));
    }
    // A radius between whole pixels weighs the outermost pixels by the part that reaches them.
    const double part = mRadius - std::floor(mRadius);
    if (part != 0) {
        mKernel[0] *= part;
        mKernel[mKernelSize - 1] *= part;
    }
    for (int32_t i = 0; i < mKernelSize; ++i) sum += mKernel[i];
    for (int32_t i = 0; i < mKernelSize; ++i) mKernel[i] /= sum;
    mRing.assign(mKernelSize, std::vector<double>(static_cast<size_t>(mWidth) * components));
    mSums.resize(static_cast<size_t>(mWidth) * components);
}

GImageGaussianBlur::GImageGaussianBlur(const GImageGaussianBlur& other, GInStream* source)
    : GImageRowFilter(other)
{
    mSource = source;
    mOwnsSource = true;
    TakeState(other);
    mCache.SetSource(source);
}

void GImageGaussianBlur::TakeState(const GImageGaussianBlur& other)
{
    mRadius = other.mRadius;
    mEdge = other.mEdge;
    mKernelSize = other.mKernelSize;
    mWidth = other.mWidth;
    mHeight = other.mHeight;
    mComponents = other.mComponents;
    mBits = other.mBits;
    mBytesPerSample = other.mBytesPerSample;
    mCache = other.mCache;
    mNextRow = other.mNextRow;
    mRowSize = other.mRowSize;
    mRing = other.mRing;
    mRingStart = other.mRingStart;
    mRingPrimed = other.mRingPrimed;
    mKernel = other.mKernel;
    mSums = other.mSums;
    mLeftover = other.mLeftover;
}

GImageGaussianBlur& GImageGaussianBlur::operator=(GImageGaussianBlur& other)
{
    if (this == &other) return *this;
    TakeSource(other);
    TakeState(other);
    return *this;
}

GInStream* GImageGaussianBlur::CreateClone() const
{
    GInStream* source = mSource ? mSource->CreateClone() : nullptr;
    return source ? new GImageGaussianBlur(*this, source) : nullptr;
}

namespace {

/// into[i] = sum over k of rows[k][i + k * step] * kernel[k], added in the order of k: the same
/// sums as one pass per weight, with no store between the additions. Sixteen outputs at a time
/// give the processor independent sums to overlap.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__)
// Four lanes where the processor has them; multiplications and additions stay separate (no fused
// multiply-add), so every lane rounds as the plain code does.
__attribute__((target_clones("avx2", "default")))
#endif
void Convolve(const double* const* rows, int32_t step, const double* kernel, int32_t taps, int32_t count,
              double* into)
{
    // Four vectors of four sums; each lane adds its products in the order of k, as scalar code
    // would, so the vector form changes no result.
    typedef double Lanes __attribute__((vector_size(32)));
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        Lanes a0 = {0, 0, 0, 0}, a1 = a0, a2 = a0, a3 = a0;
        for (int32_t k = 0; k < taps; ++k) {
            const double w = kernel[k];
            const Lanes weight = {w, w, w, w};
            const double* s = rows[k] + i + k * step;
            Lanes s0, s1, s2, s3;
            std::memcpy(&s0, s, sizeof s0);
            std::memcpy(&s1, s + 4, sizeof s1);
            std::memcpy(&s2, s + 8, sizeof s2);
            std::memcpy(&s3, s + 12, sizeof s3);
            a0 += s0 * weight;
            a1 += s1 * weight;
            a2 += s2 * weight;
            a3 += s3 * weight;
        }
        std::memcpy(into + i, &a0, sizeof a0);
        std::memcpy(into + i + 4, &a1, sizeof a1);
        std::memcpy(into + i + 8, &a2, sizeof a2);
        std::memcpy(into + i + 12, &a3, sizeof a3);
    }
    for (; i < count; ++i) {
        double a = 0;
        for (int32_t k = 0; k < taps; ++k) a += rows[k][i + k * step] * kernel[k];
        into[i] = a;
    }
}

} // namespace

void GImageGaussianBlur::BlurHorizontally(const GScanline& row, std::vector<double>& into) const
{
    // Sample i of the row and sample i of the result are the same component of pixels k apart.
    const uint32_t* samples = row.GetSamples();
    const int32_t total = row.GetSampleCount();
    mRowSamples.resize(static_cast<size_t>(total));
    double* values = mRowSamples.data();
    if (mBytesPerSample < 4) {
        // Samples below 2^31 convert exactly through signed integers, which vector code handles.
        for (int32_t i = 0; i < total; ++i) values[i] = static_cast<int32_t>(samples[i]);
    } else {
        for (int32_t i = 0; i < total; ++i) values[i] = samples[i];
    }
    mRowPointers.assign(static_cast<size_t>(mKernelSize), mRowSamples.data());
    Convolve(mRowPointers.data(), mComponents, mKernel.GetData(), mKernelSize, mWidth * mComponents, into.data());
}

bool GImageGaussianBlur::BlurNextRow()
{
    if (mNextRow >= mHeight) return false;
    const int32_t y = mNextRow++;
    mCache.BuildCache(y - mEdge, y + mEdge);
    if (!mRingPrimed) {
        for (int32_t k = 0; k < mKernelSize; ++k) BlurHorizontally(mCache.Get(k), mRing[k]);
        mRingStart = 0;
        mRingPrimed = true;
    } else {
        // The oldest row's array becomes the newest one's.
        const int32_t newest = mRingStart;
        mRingStart = (mRingStart + 1) % mKernelSize;
        BlurHorizontally(mCache.Get(mKernelSize - 1), mRing[newest]);
    }
    mRowPointers.resize(static_cast<size_t>(mKernelSize));
    for (int32_t k = 0; k < mKernelSize; ++k) mRowPointers[k] = mRing[(mRingStart + k) % mKernelSize].data();
    Convolve(mRowPointers.data(), 0, mKernel.GetData(), mKernelSize, static_cast<int32_t>(mSums.size()), mSums.data());
    return true;
}

bool GImageGaussianBlur::AppendNextRow(GBuffer& out)
{
    if (!BlurNextRow()) return false;
    // Rows of 8 bits and more are written in place at the end of out.
    const bool packed = mBits < 8;
    GBuffer& row = packed ? mPackRow : out;
    const int32_t start = packed ? 0 : out.GetLength();
    row.SetLength(start + mRowSize);
    unsigned char* p = row.GetWritePtr() + start;
    const size_t n = mSums.size();
    const double* sums = mSums.data();
    switch (mBytesPerSample) {
    case 1:
        // Sums of 8-bit samples stay far below 2^31, where truncating through signed integers
        // gives the same result and vectorises.
        for (size_t i = 0; i < n; ++i) p[i] = static_cast<unsigned char>(static_cast<int32_t>(sums[i]));
        break;
    default:
        for (size_t i = 0; i < n; ++i) {
            const uint32_t v = static_cast<uint32_t>(sums[i]);
            for (int32_t b = 0; b < mBytesPerSample; ++b)
                *p++ = static_cast<unsigned char>(v >> (8 * (mBytesPerSample - 1 - b)));
        }
        break;
    }
    if (packed) AppendPacked(row, mBits, out);
    return true;
}

GImageUnsharpMask::GImageUnsharpMask(GInStream* source, const GSizeBase<int32_t>& size, int32_t components,
                                     int32_t bits, int32_t amount, double radius, int32_t threshold)
    : mAmount(amount), mThreshold(threshold), mBits(bits),
      mMaximum(bits < 8 ? MaximumSample(bits) : std::pow(256.0, bits / 8) - 1),
      mBlur(new GImageGaussianBlur(source, size, components, bits, radius))
{
}

GImageUnsharpMask::GImageUnsharpMask(const GImageUnsharpMask& other, GImageGaussianBlur* blur)
    : GImageRowFilter(other), mAmount(other.mAmount), mThreshold(other.mThreshold), mBits(other.mBits),
      mMaximum(other.mMaximum), mBlur(blur)
{
}

GImageUnsharpMask::~GImageUnsharpMask()
{
    delete mBlur;
}

GImageUnsharpMask& GImageUnsharpMask::operator=(GImageUnsharpMask& other)
{
    if (this == &other) return *this;
    *mBlur = *other.mBlur;
    mAmount = other.mAmount;
    mThreshold = other.mThreshold;
    mBits = other.mBits;
    mMaximum = other.mMaximum;
    mLeftover = other.mLeftover;
    return *this;
}

GInStream* GImageUnsharpMask::CreateClone() const
{
    GInStream* blur = mBlur->CreateClone();
    return blur ? new GImageUnsharpMask(*this, static_cast<GImageGaussianBlur*>(blur)) : nullptr;
}

bool GImageUnsharpMask::AppendNextRow(GBuffer& out)
{
    GImageGaussianBlur& blur = *mBlur;
    if (!blur.BlurNextRow()) return false;
    const GScanline& source = blur.Centre();
    GBuffer row;
    row.SetLength(blur.mRowSize);
    GScanline writer(row, blur.mBytesPerSample, blur.mComponents);
    const double h = mThreshold * 0.5;
    for (int32_t x = 0; x < blur.mWidth; ++x)
        for (int32_t c = 0; c < blur.mComponents; ++c) {
            const double s = source.Get(x + blur.mEdge, c);
            // The blurred value as the blur delivers it: truncated.
            const double b = static_cast<uint32_t>(blur.mSums[static_cast<size_t>(x) * blur.mComponents + c]);
            double d = s - b;
            if (d >= 0) {
                d -= h;
                if (d < 0) d = 0;
            } else {
                d += h;
                if (d > 0) d = 0;
            }
            double value = s + d * mAmount / 100.0;
            if (value < 0) value = 0;
            if (value > mMaximum) value = mMaximum;
            writer.Set(x, c, static_cast<uint32_t>(value));
        }
    AppendPacked(row, mBits, out);
    return true;
}
