// framework/imaging/GImageGaussianBlur.cpp
#include "GImageGaussianBlur.h"

#include <cmath>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
    mCache.SetDecoding(mBytesPerSample != 1);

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
    mRing.assign(static_cast<size_t>(2 * mEdge), std::vector<double>(static_cast<size_t>(mWidth) * components));
    mSums.resize(static_cast<size_t>(cBatchRows) * mWidth * components);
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

// Samples of a strip: a batch is made strip after strip, both passes, so that the strip's
// horizontally blurred rows stay in the first-level cache between the passes.
constexpr int32_t cStripSamples = 256;

typedef double Lanes __attribute__((vector_size(32)));
typedef int32_t Integers __attribute__((vector_size(16)));

/// into[i] = sum over k of rows[k][i + k * step] * kernel[k] for i below count, added in the
/// order of k: the same sums as one pass per weight, with no store between the additions. The
/// first product starts the sum, which is what adding it to 0 gives, as products are never -0.
/// Thirty-two outputs at a time give the processor enough independent sums to hide the latency
/// of the additions. With bytes, the sums (of 8-bit samples) go there truncated instead.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__)
// Four lanes where the processor has them; multiplications and additions stay separate (no fused
// multiply-add), so every lane rounds as the plain code does.
__attribute__((target_clones("avx2", "default")))
#endif
void Convolve(const double* const* rows, int32_t step, const double* kernel, int32_t taps, int32_t count,
              double* into, unsigned char* bytes)
{
    // Eight vectors of four sums; each lane adds its products in the order of k, as scalar code
    // would, so the vector form changes no result.
    constexpr int32_t cVectors = 8;
    constexpr int32_t cBlock = cVectors * 4;
    int32_t i = 0;
    for (; i + cBlock <= count; i += cBlock) {
        Lanes a[cVectors];
        {
            const double w = kernel[0];
            const Lanes weight = {w, w, w, w};
            const double* s = rows[0] + i;
#pragma GCC unroll 8
            for (int32_t v = 0; v < cVectors; ++v) {
                std::memcpy(&a[v], s + 4 * v, sizeof a[v]);
                a[v] *= weight;
            }
        }
        for (int32_t k = 1; k < taps; ++k) {
            const double w = kernel[k];
            const Lanes weight = {w, w, w, w};
            const double* s = rows[k] + i + k * step;
#pragma GCC unroll 8
            for (int32_t v = 0; v < cVectors; ++v) {
                Lanes x;
                std::memcpy(&x, s + 4 * v, sizeof x);
                a[v] += x * weight;
            }
        }
        if (bytes) {
            // Sums of 8-bit samples stay far below 2^31, where truncating through signed
            // integers is truncating toward zero; below 256, narrowing with saturation keeps them.
            Integers t[cVectors];
#pragma GCC unroll 8
            for (int32_t v = 0; v < cVectors; ++v) t[v] = __builtin_convertvector(a[v], Integers);
#ifdef __SSE2__
            for (int32_t v = 0; v < cVectors; v += 4) {
                const __m128i low = _mm_packs_epi32(reinterpret_cast<__m128i>(t[v]), reinterpret_cast<__m128i>(t[v + 1]));
                const __m128i high =
                    _mm_packs_epi32(reinterpret_cast<__m128i>(t[v + 2]), reinterpret_cast<__m128i>(t[v + 3]));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i + 4 * v), _mm_packus_epi16(low, high));
            }
#else
            typedef unsigned char Bytes __attribute__((vector_size(4)));
            for (int32_t v = 0; v < cVectors; ++v) {
                const Bytes b = __builtin_convertvector(t[v], Bytes);
                std::memcpy(bytes + i + 4 * v, &b, sizeof b);
            }
#endif
        } else {
#pragma GCC unroll 8
            for (int32_t v = 0; v < cVectors; ++v) std::memcpy(into + i + 4 * v, &a[v], sizeof a[v]);
        }
    }
    for (; i < count; ++i) {
        double a = rows[0][i] * kernel[0];
        for (int32_t k = 1; k < taps; ++k) a += rows[k][i + k * step] * kernel[k];
        if (bytes)
            bytes[i] = static_cast<unsigned char>(static_cast<int32_t>(a));
        else
            into[i] = a;
    }
}

/// Widens count samples to doubles, sixteen at a time; a short end is widened as the last sixteen
/// again, which writes the same values, rather than one by one.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void Widen(const unsigned char* bytes, int32_t count, double* into)
{
    constexpr int32_t cBlock = 16;
    for (int32_t i = 0; i < count;) {
        if (count < cBlock) {
            into[i] = bytes[i];
            ++i;
            continue;
        }
        const int32_t at = i + cBlock <= count ? i : count - cBlock;
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const __m128i words[2] = {_mm_unpacklo_epi8(b, zero), _mm_unpackhi_epi8(b, zero)};
        for (int32_t h = 0; h < 2; ++h) {
            const __m128i low = _mm_unpacklo_epi16(words[h], zero), high = _mm_unpackhi_epi16(words[h], zero);
            const Lanes d0 = __builtin_convertvector(reinterpret_cast<Integers>(low), Lanes);
            const Lanes d1 = __builtin_convertvector(reinterpret_cast<Integers>(high), Lanes);
            std::memcpy(into + at + 8 * h, &d0, sizeof d0);
            std::memcpy(into + at + 8 * h + 4, &d1, sizeof d1);
        }
#else
        for (int32_t j = 0; j < cBlock; ++j) into[at + j] = bytes[at + j];
#endif
        i = at + cBlock;
    }
}

#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void Widen(const uint32_t* samples, int32_t count, bool below31, double* into)
{
    if (below31) {
        // Samples below 2^31 convert exactly through signed integers, which vector code handles.
        for (int32_t i = 0; i < count; ++i) into[i] = static_cast<int32_t>(samples[i]);
    } else {
        for (int32_t i = 0; i < count; ++i) into[i] = samples[i];
    }
}

} // namespace

void GImageGaussianBlur::BlurHorizontally(const GScanline& row, int32_t first, int32_t count, double* into) const
{
    // Sample i of the row and sample i of the result are the same component of pixels k apart.
    // Rows of bytes are not decoded: the bytes are the samples.
    const int32_t total = count + 2 * mEdge * mComponents;
    if (mBytesPerSample == 1)
        Widen(row.GetBytes() + first, total, mRowSamples.data());
    else
        Widen(row.GetSamples() + first, total, mBytesPerSample < 4, mRowSamples.data());
    Convolve(mSamplePointers.data(), mComponents, mKernel.GetData(), mKernelSize, count, into, nullptr);
}

int32_t GImageGaussianBlur::BlurNextRows(unsigned char* bytes)
{
    const int32_t rows = RowsOfNextBatch();
    if (rows == 0) return 0;
    const int32_t y = mNextRow;
    mNextRow += rows;
    // Cache row w is image row y - mEdge + w. Window rows below 2 x mEdge were blurred
    // horizontally for the batch before, which left them in the ring; the rest are blurred here.
    mCache.BuildCache(y - mEdge, y + rows - 1 + mEdge);
    const int32_t window = rows + 2 * mEdge;
    const int32_t kept = mRingPrimed ? 2 * mEdge : 0;
    mRingPrimed = true;
    const int32_t samples = mWidth * mComponents;
    const size_t strip = cStripSamples;
    mStrip.resize(static_cast<size_t>(window) * strip);
    mRowSamples.resize(strip + static_cast<size_t>(2 * mEdge * mComponents));
    mSamplePointers.assign(static_cast<size_t>(mKernelSize), mRowSamples.data());
    mRowPointers.resize(static_cast<size_t>(window));
    // The window's last 2 x mEdge rows are the next batch's first: blurred straight into the
    // next ring, or copied there when the last batch left them.
    mNextRing.resize(mRing.size());
    for (std::vector<double>& array : mNextRing) array.resize(static_cast<size_t>(samples));
    for (int32_t begin = 0; begin < samples; begin += cStripSamples) {
        const int32_t count = samples - begin < cStripSamples ? samples - begin : cStripSamples;
        for (int32_t w = 0; w < window; ++w) {
            double* into = w >= rows ? mNextRing[w - rows].data() + begin : mStrip.data() + w * strip;
            if (w < kept) {
                const double* from = mRing[w].data() + begin;
                if (w >= rows) std::memcpy(into, from, count * sizeof(double));
                mRowPointers[w] = from;
            } else {
                BlurHorizontally(mCache.Get(w), begin, count, into);
                mRowPointers[w] = into;
            }
        }
        // Output row j sums window rows j ... j + n - 1.
        for (int32_t j = 0; j < rows; ++j)
            Convolve(mRowPointers.data() + j, 0, mKernel.GetData(), mKernelSize, count,
                     mSums.data() + static_cast<size_t>(j) * samples + begin,
                     bytes ? bytes + static_cast<size_t>(j) * samples + begin : nullptr);
    }
    std::swap(mRing, mNextRing);
    return rows;
}

bool GImageGaussianBlur::AppendNextRow(GBuffer& out)
{
    if (mBits == 8) {
        // 8-bit rows are written in place at the end of out, straight from the sums.
        const int32_t start = out.GetLength();
        const int32_t rows = RowsOfNextBatch();
        if (rows == 0) return false;
        out.SetLength(start + rows * mRowSize);
        BlurNextRows(out.GetWritePtr() + start);
        return true;
    }
    const int32_t rows = BlurNextRows(nullptr);
    if (rows == 0) return false;
    const size_t n = static_cast<size_t>(mWidth) * mComponents;
    for (int32_t j = 0; j < rows; ++j) {
        // Rows of 16 and 32 bits are written in place at the end of out.
        const bool packed = mBits < 8;
        GBuffer& row = packed ? mPackRow : out;
        const int32_t start = packed ? 0 : out.GetLength();
        row.SetLength(start + mRowSize);
        unsigned char* p = row.GetWritePtr() + start;
        const double* sums = Sums(j);
        if (packed) {
            for (size_t i = 0; i < n; ++i) p[i] = static_cast<unsigned char>(static_cast<int32_t>(sums[i]));
            AppendPacked(row, mBits, out);
            continue;
        }
        for (size_t i = 0; i < n; ++i) {
            const uint32_t v = static_cast<uint32_t>(sums[i]);
            for (int32_t b = 0; b < mBytesPerSample; ++b)
                *p++ = static_cast<unsigned char>(v >> (8 * (mBytesPerSample - 1 - b)));
        }
    }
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
    const int32_t rows = blur.BlurNextRows(nullptr);
    if (rows == 0) return false;
    GBuffer row;
    row.SetLength(blur.mRowSize);
    GScanline writer(row, blur.mBytesPerSample, blur.mComponents);
    const double h = mThreshold * 0.5;
    for (int32_t j = 0; j < rows; ++j) {
        const GScanline& source = blur.Centre(j);
        const double* sums = blur.Sums(j);
        const unsigned char* bytes = source.GetBytes() + blur.mEdge * blur.mComponents;
        for (int32_t x = 0; x < blur.mWidth; ++x)
            for (int32_t c = 0; c < blur.mComponents; ++c) {
                // Rows of bytes are not decoded.
                const double s =
                    blur.mBytesPerSample == 1 ? bytes[x * blur.mComponents + c] : source.Get(x + blur.mEdge, c);
                // The blurred value as the blur delivers it: truncated.
                const double b = static_cast<uint32_t>(sums[static_cast<size_t>(x) * blur.mComponents + c]);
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
    }
    return true;
}
