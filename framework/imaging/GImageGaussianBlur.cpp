// framework/imaging/GImageGaussianBlur.cpp
#include "GImageGaussianBlur.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef G_BLUR_AVX2
#include <immintrin.h>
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
    mRowSize = RowBytes(mWidth, components, mBytesPerSample);
    mCache.Initialize(mSource, size, components, mBytesPerSample);
    // The rows' edges are repeated in the vertical sums rather than in the cache's rows: a copy
    // of each row less.
    mCache.SetEdgeSizes(0, 0);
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
#ifdef G_BLUR_AVX2
    for (int32_t i = 0; i < mKernelSize; ++i) mSingleKernel.push_back(static_cast<float>(mKernel[i]));
    MakeFlatTable();
#endif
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
    mKernel = other.mKernel;
    mSums = other.mSums;
#ifdef G_BLUR_AVX2
    mSingleKernel = other.mSingleKernel;
    mDoubleWaits = other.mDoubleWaits;
    mSingleFirst = other.mSingleFirst;
    mSingleCount = other.mSingleCount;
    mSingleRows = other.mSingleRows;
    mFlatTable = other.mFlatTable;
    mFlatBelow = other.mFlatBelow;
#endif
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
// vertical sums stay in the first-level cache between the passes.
constexpr int32_t cStripSamples = 256;

typedef double Lanes __attribute__((vector_size(32)));
typedef int32_t Integers __attribute__((vector_size(16)));

/// into[i] = sum over k of rows[k][i + k * step] * kernel[k] for i below count, for a kernel of an
/// odd number of taps that is the same read from either end: the samples that share a weight are
/// added first, so each sum takes ceil(taps / 2) multiplications. Thirty-two outputs at a time give
/// the processor enough independent sums to hide the latency of the arithmetic. With bytes, the
/// sums (of 8-bit samples) go there truncated instead.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__)
// Four lanes, with fused multiply-add where the processor has it: the sums stay in doubles, and
// each fused step rounds once rather than twice.
__attribute__((target_clones("arch=x86-64-v3", "default"), optimize("fp-contract=fast")))
#endif
void Convolve(const double* const* rows, int32_t step, const double* kernel, int32_t taps, int32_t count,
              double* into, unsigned char* bytes)
{
    constexpr int32_t cVectors = 8;
    constexpr int32_t cBlock = cVectors * 4;
    const int32_t half = taps / 2;
    const double* centre = rows[half] + half * step;
    int32_t i = 0;
    for (; i + cBlock <= count; i += cBlock) {
        Lanes a[cVectors];
        {
            const double w = kernel[half];
            const Lanes weight = {w, w, w, w};
#pragma GCC unroll 8
            for (int32_t v = 0; v < cVectors; ++v) {
                std::memcpy(&a[v], centre + i + 4 * v, sizeof a[v]);
                a[v] *= weight;
            }
        }
        for (int32_t k = 0; k < half; ++k) {
            const double w = kernel[k];
            const Lanes weight = {w, w, w, w};
            const double* low = rows[k] + i + k * step;
            const double* high = rows[taps - 1 - k] + i + (taps - 1 - k) * step;
#pragma GCC unroll 8
            for (int32_t v = 0; v < cVectors; ++v) {
                Lanes x, y;
                std::memcpy(&x, low + 4 * v, sizeof x);
                std::memcpy(&y, high + 4 * v, sizeof y);
                a[v] = (x + y) * weight + a[v];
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
        double a = centre[i] * kernel[half];
        for (int32_t k = 0; k < half; ++k)
            a = (rows[k][i + k * step] + rows[taps - 1 - k][i + (taps - 1 - k) * step]) * kernel[k] + a;
        if (bytes)
            bytes[i] = static_cast<unsigned char>(static_cast<int32_t>(a));
        else
            into[i] = a;
    }
}

typedef uint32_t FourSamples __attribute__((vector_size(16)));

/// Sums the window's rows vertically, for samples first ... first + span - 1 of each: output j of
/// rows is into[j * stride + t] = sum over k of sample t of window row j + k times kernel[k], the
/// samples sharing a weight added first. Window rows are bytes, or else samples (below 2^31 when
/// below31). A block of samples at a time: each window row's are converted once, into columns (a
/// block of each window row, where pointers point), for all the outputs that use them. A short
/// end is summed as the last block again, which writes the same values.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v3", "default"), optimize("fp-contract=fast")))
#endif
void SumColumns(const unsigned char* const* bytes, const uint32_t* const* samples, bool below31, int32_t first,
                int32_t span, int32_t rows, const double* kernel, int32_t taps, double* columns,
                const double** pointers, double* into, int32_t stride)
{
    constexpr int32_t cBlock = 32;
    const int32_t half = taps / 2;
    const int32_t window = rows + taps - 1;
    for (int32_t t = 0; t < span;) {
        if (span < cBlock) {
            // Too narrow for a block: one sample at a time.
            for (int32_t j = 0; j < rows; ++j) {
                const int32_t at = first + t;
                const int32_t middle = j + half;
                double a = (bytes ? bytes[middle][at] : static_cast<double>(samples[middle][at])) * kernel[half];
                for (int32_t k = 0; k < half; ++k) {
                    const int32_t low = j + k, high = j + taps - 1 - k;
                    const double pair = bytes ? static_cast<double>(bytes[low][at]) + bytes[high][at]
                                              : static_cast<double>(samples[low][at]) + samples[high][at];
                    a = pair * kernel[k] + a;
                }
                into[static_cast<size_t>(j) * stride + t] = a;
            }
            ++t;
            continue;
        }
        const int32_t at = t + cBlock <= span ? t : span - cBlock;
        for (int32_t r = 0; r < window; ++r) {
            double* column = columns + r * cBlock;
            pointers[r] = column;
            Integers words[cBlock / 4];
            if (bytes) {
                const unsigned char* p = bytes[r] + first + at;
#ifdef __SSE2__
                // Unpacked with zeros: the compiler's own widening of byte vectors goes a byte at a time.
                const __m128i zero = _mm_setzero_si128();
                for (int32_t h = 0; h < cBlock / 16; ++h) {
                    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * h));
                    const __m128i low = _mm_unpacklo_epi8(b, zero), high = _mm_unpackhi_epi8(b, zero);
                    words[4 * h] = reinterpret_cast<Integers>(_mm_unpacklo_epi16(low, zero));
                    words[4 * h + 1] = reinterpret_cast<Integers>(_mm_unpackhi_epi16(low, zero));
                    words[4 * h + 2] = reinterpret_cast<Integers>(_mm_unpacklo_epi16(high, zero));
                    words[4 * h + 3] = reinterpret_cast<Integers>(_mm_unpackhi_epi16(high, zero));
                }
#else
                for (int32_t i = 0; i < cBlock; ++i) words[i / 4][i % 4] = p[i];
#endif
            } else {
                // Samples from 2^31 on are shifted into the signed range and back: exact in doubles.
                const uint32_t* p = samples[r] + first + at;
                const FourSamples sign = {0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u};
                for (int32_t v = 0; v < cBlock / 4; ++v) {
                    FourSamples u;
                    std::memcpy(&u, p + 4 * v, sizeof u);
                    words[v] = reinterpret_cast<Integers>(below31 ? u : u ^ sign);
                }
            }
            const double offset = below31 || bytes ? 0 : 2147483648.0;
            const Lanes shift = {offset, offset, offset, offset};
#pragma GCC unroll 8
            for (int32_t v = 0; v < cBlock / 4; ++v) {
                const Lanes d = __builtin_convertvector(words[v], Lanes) + shift;
                std::memcpy(column + 4 * v, &d, sizeof d);
            }
        }
        for (int32_t j = 0; j < rows; ++j)
            Convolve(pointers + j, 0, kernel, taps, cBlock, into + static_cast<size_t>(j) * stride + at, nullptr);
        t = at + cBlock;
    }
}

#ifdef G_BLUR_AVX2
/// Calls f with a kernel's taps (5, 7 or 9) as a constant, so that each size runs code unrolled
/// for it.
template <typename F>
auto WithTaps(int32_t taps, F&& f)
{
    if (taps == 5) return f(std::integral_constant<int32_t, 5>());
    if (taps == 7) return f(std::integral_constant<int32_t, 7>());
    return f(std::integral_constant<int32_t, 9>());
}

__attribute__((target("avx2,fma"))) inline __m256d LoadLanes(const unsigned char* p)
{
    int32_t four;
    std::memcpy(&four, p, sizeof four);
    return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(four)));
}

// Samples below 2^31.
__attribute__((target("avx2,fma"))) inline __m256d LoadLanes(const uint32_t* p)
{
    return _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

/// SumColumns for a kernel of Taps weights, four samples at a time: going down the rows, each
/// window row's four are converted once and stay in registers for all the outputs that use them.
/// The span is at least four.
template <int32_t Taps, typename Sample>
__attribute__((target("avx2,fma"))) void SumColumnsInRegisters(const Sample* const* window, int32_t first,
                                                              int32_t span, int32_t rows, const double* kernel,
                                                              double* into, int32_t stride)
{
    constexpr int32_t half = Taps / 2;
    __m256d weight[half + 1];
    for (int32_t k = 0; k <= half; ++k) weight[k] = _mm256_set1_pd(kernel[k]);
    for (int32_t t = 0; t < span;) {
        // A short end is summed as the last four again, which writes the same values.
        const int32_t at = t + 4 <= span ? t : span - 4;
        __m256d row[Taps];
#pragma GCC unroll 16
        for (int32_t k = 0; k < Taps - 1; ++k) row[k] = LoadLanes(window[k] + first + at);
        double* out = into + at;
        // Unrolled, the rows move through the registers without copies.
#pragma GCC unroll 8
        for (int32_t j = 0; j < rows; ++j, out += stride) {
            row[Taps - 1] = LoadLanes(window[j + Taps - 1] + first + at);
            __m256d a = _mm256_mul_pd(row[half], weight[half]);
#pragma GCC unroll 16
            for (int32_t k = 0; k < half; ++k)
                a = _mm256_fmadd_pd(_mm256_add_pd(row[k], row[Taps - 1 - k]), weight[k], a);
            _mm256_storeu_pd(out, a);
#pragma GCC unroll 16
            for (int32_t k = 0; k < Taps - 1; ++k) row[k] = row[k + 1];
        }
        t = at + 4;
    }
}

/// Whether SumColumnsInRegisters serves a kernel of taps weights.
bool InRegisters(int32_t taps)
{
    static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return supported && (taps == 5 || taps == 7 || taps == 9);
}

template <typename Sample>
void SumColumnsInRegisters(const Sample* const* window, int32_t first, int32_t span, int32_t rows,
                           const double* kernel, int32_t taps, double* into, int32_t stride)
{
    WithTaps(taps, [&](auto t) { SumColumnsInRegisters<t.value>(window, first, span, rows, kernel, into, stride); });
}

// Eight-lane floats for 8-bit samples, checked against the sums in doubles. With unit roundoff
// u = 2^-24, a kernel of 2h + 1 taps and non-negative terms, every rounding of a float pass is at
// most u times the sum it ends in: h + 1 for the products and sums of the vertical pass (its pairs
// of bytes are exact), one for the pairs of the horizontal pass, h + 1 for its products and sums,
// and one for the weights in floats in each pass. So the float sum f lies within (2h + 5) u f (to
// first order) of the exact sum, and the sums in doubles lie far closer to it. Where f (1 - m) and
// f (1 + m) (each taken exactly, in a fused step) truncate alike, with m = (2h + 10) u to spare
// for the higher orders, the sum in doubles truncates alike too; elsewhere the doubles decide.

/// Whether the float passes serve a kernel of taps weights over pixels of components samples.
bool InSingles(int32_t taps, int32_t components)
{
    return InRegisters(taps) && components <= 4;
}

// A strip row of float sums is held twice, the second copy half a cache line on from the first:
// a horizontal tap that would straddle two lines in one copy reads the other, so that no load
// needs two lines. The first copy starts on a line.
constexpr int32_t cSecondCopy = 296;
constexpr int32_t cSingleStride = 2 * cSecondCopy;
static_assert(cSecondCopy % 16 == 8 && cSingleStride % 16 == 0, "copies half a line apart, rows on lines");
// Nine taps over four components reach 16 samples beyond either side of a strip.
static_assert(cStripSamples + 2 * 16 <= cSecondCopy, "a strip row fits in a copy");

__attribute__((target("avx2,fma"))) inline __m256 LoadSingles(const unsigned char* p)
{
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

/// SumColumnsInRegisters in floats, eight bytes at a time, for Rows outputs into both copies of the
/// strip rows; the span is at least eight. The rows, known when compiled, move through the
/// registers without copies.
template <int32_t Taps, int32_t Rows>
__attribute__((target("avx2,fma"))) void SumColumnsInSingles(const unsigned char* const* window, int32_t first,
                                                            int32_t span, const float* kernel, float* into,
                                                            int32_t stride)
{
    constexpr int32_t half = Taps / 2;
    __m256 weight[half + 1];
    for (int32_t k = 0; k <= half; ++k) weight[k] = _mm256_set1_ps(kernel[k]);
    for (int32_t t = 0; t < span;) {
        const int32_t at = t + 8 <= span ? t : span - 8;
        __m256 row[Taps];
#pragma GCC unroll 16
        for (int32_t k = 0; k < Taps - 1; ++k) row[k] = LoadSingles(window[k] + first + at);
        float* out = into + at;
#pragma GCC unroll 8
        for (int32_t j = 0; j < Rows; ++j, out += stride) {
            row[Taps - 1] = LoadSingles(window[j + Taps - 1] + first + at);
            __m256 a = _mm256_mul_ps(row[half], weight[half]);
#pragma GCC unroll 16
            for (int32_t k = 0; k < half; ++k)
                a = _mm256_fmadd_ps(_mm256_add_ps(row[k], row[Taps - 1 - k]), weight[k], a);
            _mm256_storeu_ps(out, a);
            _mm256_storeu_ps(out + cSecondCopy, a);
#pragma GCC unroll 16
            for (int32_t k = 0; k < Taps - 1; ++k) row[k] = row[k + 1];
        }
        t = at + 8;
    }
}

/// Rows of Full or fewer, each count known when compiled (the rows of a batch left to sum beside
/// flat ones are often fewer).
template <int32_t Taps, int32_t Full>
void SumBatchInSingles(const unsigned char* const* window, int32_t first, int32_t span, int32_t rows,
                       const float* kernel, float* into, int32_t stride)
{
    if constexpr (Full > 1) {
        if (rows < Full) {
            SumBatchInSingles<Taps, Full - 1>(window, first, span, rows, kernel, into, stride);
            return;
        }
    }
    SumColumnsInSingles<Taps, Full>(window, first, span, kernel, into, stride);
}

/// For a kernel of taps weights and batches of Full rows.
template <int32_t Full>
void SumColumnsInSingles(const unsigned char* const* window, int32_t first, int32_t span, int32_t rows,
                         const float* kernel, int32_t taps, float* into, int32_t stride)
{
    WithTaps(taps, [&](auto t) { SumBatchInSingles<t.value, Full>(window, first, span, rows, kernel, into, stride); });
}

/// The horizontal sum in floats of the eight outputs from x, tap k of output i at x[i + k * step].
template <int32_t Taps>
__attribute__((target("avx2,fma"))) inline __m256 SumSingles(const float* x, int32_t step, const __m256* weight)
{
    constexpr int32_t half = Taps / 2;
    __m256 a = _mm256_mul_ps(_mm256_loadu_ps(x + half * step), weight[half]);
#pragma GCC unroll 16
    for (int32_t k = 0; k < half; ++k)
        a = _mm256_fmadd_ps(_mm256_add_ps(_mm256_loadu_ps(x + k * step), _mm256_loadu_ps(x + (Taps - 1 - k) * step)),
                            weight[k], a);
    return a;
}

/// Where tap k of the vector at float offset 8 parity from the start of a line lies, in the copy
/// where the load stays within a line.
constexpr int32_t TapIn(int32_t step, int32_t parity, int32_t k)
{
    return (8 * parity + k * step) % 16 > 8 ? k * step + cSecondCopy : k * step;
}

/// SumSingles for x on a line or half a line on (parity 0 or 1) in the first copy.
template <int32_t Taps, int32_t Step, int32_t Parity>
__attribute__((target("avx2,fma"))) inline __m256 SumSinglesInLines(const float* x, const __m256* weight)
{
    constexpr int32_t half = Taps / 2;
    __m256 a = _mm256_mul_ps(_mm256_loadu_ps(x + TapIn(Step, Parity, half)), weight[half]);
#pragma GCC unroll 16
    for (int32_t k = 0; k < half; ++k)
        a = _mm256_fmadd_ps(_mm256_add_ps(_mm256_loadu_ps(x + TapIn(Step, Parity, k)),
                                          _mm256_loadu_ps(x + TapIn(Step, Parity, Taps - 1 - k))),
                            weight[k], a);
    return a;
}

/// Each end of f (1 -/+ m) truncated in one rounding, with no conversion: z + 2^23 - 1/2, rounded
/// to a float of the binade of unit steps, is 2^23 + trunc(z) for z strictly between whole numbers
/// from 1 on, and for z below 1 one of 2^23 - 1/2 and 2^23. Rounding keeps the order, so where both
/// ends give the same float no whole number lies strictly between them, and the sum in doubles,
/// strictly inside, truncates as they do. Less 2^23's bits, the one below 1 is -1, which the packs
/// saturate to 0; a window of zeros sums to exactly 0. m = (2h + 10) u: 1 + m and 1 - m are floats.
template <int32_t Taps>
struct Truncation
{
    static constexpr float cUp = 1 + (Taps / 2 + 5) / 8388608.0f;
    static constexpr float cDown = 1 - (Taps / 2 + 5) / 8388608.0f;
    static constexpr float cShift = 8388607.5f;
    static constexpr int32_t cUnit = 0x4B000000;
};

/// The horizontal sums of count (at least eight) outputs in floats, sum i reading sums[i + k * Step]
/// for tap k (sums on a line, its row in both copies), truncated into bytes. Returns a bit for each
/// group of eight outputs (group g: those from min(8 g, count - 8) on) that holds a sum too near a
/// whole number for its truncation to be sure; for the outputs of such groups, sure holds 0xFF
/// where an output is sure and 0 where not. Given the outputs' flat windows (FlatOutputs' rows),
/// those that are not sure take the table's bytes, and only a group with an output neither sure
/// nor flat is unsure.
template <int32_t Taps, int32_t Step>
__attribute__((target("avx2,fma"))) uint32_t ConvolveSingles(const float* sums, const float* kernel, int32_t count,
                                                             unsigned char* bytes, unsigned char* sure,
                                                             const unsigned char* values, const unsigned char* flat)
{
    // The packs work in halves of 16 bytes, which this puts back in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    constexpr int32_t half = Taps / 2;
    __m256 weight[half + 1];
    for (int32_t k = 0; k <= half; ++k) weight[k] = _mm256_set1_ps(kernel[k]);
    typedef Truncation<Taps> T;
    const __m256 up = _mm256_set1_ps(T::cUp), down = _mm256_set1_ps(T::cDown), shift = _mm256_set1_ps(T::cShift);
    const __m256i unit = _mm256_set1_epi32(T::cUnit);
    uint32_t unsure = 0;
    int32_t i = 0;
    // Four groups at a time, their checks combined: nearly always all are sure, and only the
    // rare block that is not looks at its groups one by one.
    for (; i + 32 <= count; i += 32) {
        if (flat) {
            // A block whose windows are all flat needs no sums.
            const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(flat + i));
            if (_mm256_movemask_epi8(f) == -1) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes + i),
                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + i)));
                continue;
            }
        }
        __m256 a[4];
        a[0] = SumSinglesInLines<Taps, Step, 0>(sums + i, weight);
        a[1] = SumSinglesInLines<Taps, Step, 1>(sums + i + 8, weight);
        a[2] = SumSinglesInLines<Taps, Step, 0>(sums + i + 16, weight);
        a[3] = SumSinglesInLines<Taps, Step, 1>(sums + i + 24, weight);
        __m256i high[4];
        __m256i alike = _mm256_set1_epi32(-1);
#pragma GCC unroll 4
        for (int32_t v = 0; v < 4; ++v) {
            high[v] = _mm256_castps_si256(_mm256_fmadd_ps(a[v], up, shift));
            const __m256i low = _mm256_castps_si256(_mm256_fmadd_ps(a[v], down, shift));
            alike = _mm256_and_si256(alike, _mm256_cmpeq_epi32(high[v], low));
        }
        // Sums of 8-bit samples stay below 256, where the packs keep them.
        const __m256i words = _mm256_packs_epi32(_mm256_sub_epi32(high[0], unit), _mm256_sub_epi32(high[1], unit));
        const __m256i more = _mm256_packs_epi32(_mm256_sub_epi32(high[2], unit), _mm256_sub_epi32(high[3], unit));
        __m256i packed = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, more), order);
        if (_mm256_movemask_epi8(alike) != -1) {
            // Rare on photographs, common beside flat areas: the checks again, output by output.
            __m256i marks[4];
#pragma GCC unroll 4
            for (int32_t v = 0; v < 4; ++v)
                marks[v] = _mm256_cmpeq_epi32(high[v], _mm256_castps_si256(_mm256_fmadd_ps(a[v], down, shift)));
            const __m256i marked = _mm256_permutevar8x32_epi32(
                _mm256_packs_epi16(_mm256_packs_epi32(marks[0], marks[1]), _mm256_packs_epi32(marks[2], marks[3])),
                order);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(sure + i), marked);
            __m256i settled = marked;
            if (flat) {
                const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(flat + i));
                const __m256i taken = _mm256_andnot_si256(marked, f);
                packed = _mm256_blendv_epi8(packed, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + i)),
                                            taken);
                settled = _mm256_or_si256(marked, f);
            }
            // A group is settled when all eight of its bytes are.
            const int32_t groups =
                _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(settled, _mm256_set1_epi32(-1))));
            unsure |= static_cast<uint32_t>(~groups & 15) << (i / 8);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes + i), packed);
    }
    while (i < count) {
        const int32_t at = i + 8 <= count ? i : count - 8;
        const __m256 a = SumSingles<Taps>(sums + at, Step, weight);
        const __m256i high = _mm256_castps_si256(_mm256_fmadd_ps(a, up, shift));
        const __m256i alike = _mm256_cmpeq_epi32(high, _mm256_castps_si256(_mm256_fmadd_ps(a, down, shift)));
        const __m256i n = _mm256_sub_epi32(high, unit);
        const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(n), _mm256_extracti128_si256(n, 1));
        __m128i packed = _mm_packus_epi16(words, words);
        if (_mm256_movemask_epi8(alike) != -1) {
            const __m128i marks = _mm_packs_epi32(_mm256_castsi256_si128(alike), _mm256_extracti128_si256(alike, 1));
            const __m128i marked = _mm_packs_epi16(marks, marks);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(sure + at), marked);
            __m128i settled = marked;
            if (flat) {
                const __m128i f = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(flat + at));
                packed = _mm_blendv_epi8(packed, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(values + at)),
                                         _mm_andnot_si128(marked, f));
                settled = _mm_or_si128(marked, f);
            }
            if ((_mm_movemask_epi8(settled) & 0xFF) != 0xFF) unsure |= uint32_t{1} << (i / 8);
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + at), packed);
        i = at + 8;
    }
    return unsure;
}

template <int32_t Taps>
uint32_t ConvolveSingles(const float* sums, int32_t step, const float* kernel, int32_t count, unsigned char* bytes,
                         unsigned char* sure, const unsigned char* values, const unsigned char* flat)
{
    if (step == 1) return ConvolveSingles<Taps, 1>(sums, kernel, count, bytes, sure, values, flat);
    if (step == 2) return ConvolveSingles<Taps, 2>(sums, kernel, count, bytes, sure, values, flat);
    if (step == 3) return ConvolveSingles<Taps, 3>(sums, kernel, count, bytes, sure, values, flat);
    return ConvolveSingles<Taps, 4>(sums, kernel, count, bytes, sure, values, flat);
}

uint32_t ConvolveSingles(const float* sums, int32_t step, const float* kernel, int32_t taps, int32_t count,
                         unsigned char* bytes, unsigned char* sure, const unsigned char* values,
                         const unsigned char* flat)
{
    return WithTaps(taps, [&](auto t) {
        return ConvolveSingles<t.value>(sums, step, kernel, count, bytes, sure, values, flat);
    });
}
#endif

/// Fills the positions q of from ... to - 1 of a row of sums whose sample start + q lies beyond
/// the row's samples with the sums of the outer pixel's same component.
template <typename Sum>
void RepeatEdges(Sum* sums, int32_t from, int32_t to, int32_t start, int32_t samples, int32_t components)
{
    for (int32_t q = from; q < to && start + q < 0; ++q)
        sums[q] = sums[((start + q) % components + components) % components - start];
    for (int32_t q = from > samples - start ? from : samples - start; q < to; ++q)
        sums[q] = sums[samples - components + (start + q - samples) % components - start];
}

#ifdef G_BLUR_AVX2
// Rows of the flat check: the least and the greatest sample of each strip position's column, then
// for each output the value of its window where that is flat and whether it is, for one output row
// and for all the rows of a batch, and which of a row's outputs are sure in floats. A vector's
// load may reach 32 bytes beyond what is used.
constexpr int32_t cFlatRow = cStripSamples + 2 * 16 + 32;
constexpr int32_t cFlatRows = 7;
// Unsure groups of a row from which the flat columns of the whole batch are worth finding: a flat
// area is nearly always flat for all the batch's rows.
constexpr int32_t cGroupsForBatchFlats = 4;

/// v - 1 in the lanes of v whose bit in below (low: its bits 0-127, high: 128-255, both in each
/// half) is set, else v.
__attribute__((target("avx2,fma"))) inline __m256i FlatValues(__m256i v, __m256i low, __m256i high)
{
    const __m256i byte = _mm256_and_si256(_mm256_srli_epi16(v, 3), _mm256_set1_epi8(0x1F));
    // Bit 4 of the byte's index, moved to the top, picks the high half of the table.
    const __m256i bits = _mm256_blendv_epi8(_mm256_shuffle_epi8(low, byte), _mm256_shuffle_epi8(high, byte),
                                            _mm256_slli_epi16(byte, 3));
    const __m256i bit = _mm256_shuffle_epi8(_mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64,
                                                             -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16,
                                                             32, 64, -128),
                                            _mm256_and_si256(v, _mm256_set1_epi8(7)));
    return _mm256_add_epi8(v, _mm256_cmpeq_epi8(_mm256_and_si256(bits, bit), bit));
}

/// The least and the greatest of each column of the rows from window (rows of them) at the strip's
/// positions from start, of which first ... end - 1 lie in the row, reach of them used; those
/// beyond the row repeat the outer pixel's. Rows of 0 takes the rows given at run time; a kernel's
/// window knows them when compiled.
template <int32_t Rows>
__attribute__((target("avx2,fma"))) void FlatColumns(const unsigned char* const* window, int32_t given,
                                                     int32_t components, int32_t start, int32_t first,
                                                     int32_t end, int32_t reach, int32_t samples,
                                                     unsigned char* least, unsigned char* most)
{
    const int32_t rows = Rows > 0 ? Rows : given;
    const int32_t span = end - first;
    const int32_t offset = first - start;
    // Columns short of 32 are checked as 32 where the row has room: those beyond are not used.
    const bool vectors = span >= 32 || first + 32 <= samples;
    for (int32_t t = 0; t < span;) {
        if (!vectors) {
            unsigned char low = window[0][first + t], high = low;
            for (int32_t k = 1; k < rows; ++k) {
                const unsigned char s = window[k][first + t];
                low = s < low ? s : low;
                high = s > high ? s : high;
            }
            least[offset + t] = low;
            most[offset + t] = high;
            ++t;
            continue;
        }
        // A short end is checked as the last 32 again.
        const int32_t at = span < 32 ? 0 : (t + 32 <= span ? t : span - 32);
        __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window[0] + first + at)), high = low;
#pragma GCC unroll 16
        for (int32_t k = 1; k < rows; ++k) {
            const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window[k] + first + at));
            low = _mm256_min_epu8(low, s);
            high = _mm256_max_epu8(high, s);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(least + offset + at), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(most + offset + at), high);
        t = at + 32;
    }
    if (offset > 0 || end - start < reach) {
        RepeatEdges(least, 0, reach, start, samples, components);
        RepeatEdges(most, 0, reach, start, samples, components);
    }
}

void FlatColumns(const unsigned char* const* window, int32_t rows, int32_t components, int32_t start, int32_t first,
                 int32_t end, int32_t reach, int32_t samples, unsigned char* least, unsigned char* most)
{
    if (rows == 5)
        FlatColumns<5>(window, rows, components, start, first, end, reach, samples, least, most);
    else if (rows == 7)
        FlatColumns<7>(window, rows, components, start, first, end, reach, samples, least, most);
    else if (rows == 9)
        FlatColumns<9>(window, rows, components, start, first, end, reach, samples, least, most);
    else
        FlatColumns<0>(window, rows, components, start, first, end, reach, samples, least, most);
}

/// For each of count outputs over FlatColumns' columns (tap k of output i at i + k * Step):
/// whether its window of Taps is flat, and the table's byte for it where it is.
template <int32_t Taps, int32_t Step>
__attribute__((target("avx2,fma"))) void FlatOutputs(const unsigned char* least, const unsigned char* most,
                                                     int32_t count, const uint8_t* below, unsigned char* values,
                                                     unsigned char* flat)
{
    const __m256i lowTable = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(below)));
    const __m256i highTable =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(below + 16)));
    for (int32_t i = 0; i < count; i += 32) {
        __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(least + i));
        __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(most + i));
#pragma GCC unroll 16
        for (int32_t k = 1; k < Taps; ++k) {
            low = _mm256_min_epu8(low, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(least + i + k * Step)));
            high = _mm256_max_epu8(high, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(most + i + k * Step)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + i), FlatValues(low, lowTable, highTable));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(flat + i), _mm256_cmpeq_epi8(low, high));
    }
}

template <int32_t Taps>
void FlatOutputs(const unsigned char* least, const unsigned char* most, int32_t components, int32_t count,
                 const uint8_t* below, unsigned char* values, unsigned char* flat)
{
    if (components == 1)
        FlatOutputs<Taps, 1>(least, most, count, below, values, flat);
    else if (components == 2)
        FlatOutputs<Taps, 2>(least, most, count, below, values, flat);
    else if (components == 3)
        FlatOutputs<Taps, 3>(least, most, count, below, values, flat);
    else
        FlatOutputs<Taps, 4>(least, most, count, below, values, flat);
}

void FlatOutputs(const unsigned char* least, const unsigned char* most, int32_t taps, int32_t components,
                 int32_t count, const uint8_t* below, unsigned char* values, unsigned char* flat)
{
    WithTaps(taps, [&](auto t) { FlatOutputs<t.value>(least, most, components, count, below, values, flat); });
}

/// Whether the count (at least one) bytes from a equal those from b.
__attribute__((target("avx2,fma"))) bool SameBytes(const unsigned char* a, const unsigned char* b, int32_t count)
{
    if (count < 32) return std::memcmp(a, b, static_cast<size_t>(count)) == 0;
    for (int32_t i = 0; i < count; i += 32) {
        // A short end is compared as the last 32 again.
        const int32_t at = i + 32 <= count ? i : count - 32;
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + at));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + at));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, y)) != -1) return false;
    }
    return true;
}

/// The table's bytes for the flat windows of count (at least eight) outputs whose value is the
/// sample at the same place of from.
__attribute__((target("avx2,fma"))) void FlatRow(const unsigned char* from, int32_t count, const uint8_t* below,
                                                 unsigned char* out)
{
    if (count < 32) {
        for (int32_t i = 0; i < count; ++i)
            out[i] = static_cast<unsigned char>(from[i] - (below[from[i] / 8] >> (from[i] % 8) & 1));
        return;
    }
    const __m256i lowTable = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(below)));
    const __m256i highTable =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(below + 16)));
    for (int32_t i = 0; i < count; i += 32) {
        const int32_t at = i + 32 <= count ? i : count - 32;
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + at));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at), FlatValues(v, lowTable, highTable));
    }
}

/// FlatRow for a row of samples whose samples repeat the pixel of components from pixel: the
/// pixel's bytes go through the table once, then out is filled with them.
__attribute__((target("avx2,fma"))) void FlatPixelRow(const unsigned char* pixel, int32_t components,
                                                      int32_t samples, const uint8_t* below, unsigned char* out)
{
    // Whole vectors of whole pixels of 1 to 4 samples.
    unsigned char pattern[96];
    for (int32_t i = 0; i < 96; ++i) {
        const unsigned char v = pixel[i % components];
        pattern[i] = static_cast<unsigned char>(v - (below[v / 8] >> (v % 8) & 1));
    }
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pattern));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pattern + 32));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pattern + 64));
    int32_t i = 0;
    for (; i + 96 <= samples; i += 96) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 32), b);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 64), c);
    }
    std::memcpy(out + i, pattern, static_cast<size_t>(samples - i));
}

/// Whether any of count (at least eight) outputs of FlatOutputs is flat.
bool AnyFlat(const unsigned char* flat, int32_t count)
{
    uint64_t any = 0;
    for (int32_t i = 0; i < count; i += 8) {
        uint64_t some;
        std::memcpy(&some, flat + (i + 8 <= count ? i : count - 8), sizeof some);
        any |= some;
    }
    return any != 0;
}

/// Whether each of count (at least eight) outputs of FlatOutputs is flat.
bool AllFlat(const unsigned char* flat, int32_t count)
{
    for (int32_t i = 0; i < count; i += 8) {
        uint64_t all;
        std::memcpy(&all, flat + (i + 8 <= count ? i : count - 8), sizeof all);
        if (all != ~uint64_t{0}) return false;
    }
    return true;
}

/// Whether each of the eight outputs from out is sure in floats or has a flat window; if so, the
/// flat ones take FlatOutputs' bytes.
bool TakeGroup(const unsigned char* values, const unsigned char* flat, const unsigned char* sure, unsigned char* out)
{
    uint64_t v, f, s, o;
    std::memcpy(&f, flat, sizeof f);
    std::memcpy(&s, sure, sizeof s);
    if ((f | s) != ~uint64_t{0}) return false;
    std::memcpy(&v, values, sizeof v);
    std::memcpy(&o, out, sizeof o);
    o = (o & ~f) | (v & f);
    std::memcpy(out, &o, sizeof o);
    return true;
}

/// TakeGroup for the unsure groups of count outputs, FlatOutputs' rows and sure at the strip's
/// positions; returns the groups left unsure.
__attribute__((target("avx2,fma"))) uint32_t TakeFlats(const unsigned char* values, const unsigned char* flat,
                                                       const unsigned char* sure, int32_t count, uint32_t unsure,
                                                       unsigned char* out)
{
    // A block of four groups at once: where one is unsure, sure covers all four, and the table's
    // byte of a flat window is the truncation that a sure sum gives too.
    for (int32_t i = 0; i + 32 <= count; i += 32) {
        const uint32_t four = uint32_t{15} << (i / 8);
        if ((unsure & four) == 0) continue;
        const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(flat + i));
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sure + i));
        if (_mm256_movemask_epi8(_mm256_or_si256(f, s)) != -1) continue;
        const __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_blendv_epi8(o, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + i)), f));
        unsure &= ~four;
    }
    for (uint32_t left = unsure; left != 0; left &= left - 1) {
        const int32_t group = __builtin_ctz(left);
        const int32_t at = 8 * group + 8 <= count ? 8 * group : count - 8;
        if (TakeGroup(values + at, flat + at, sure + at, out + at)) unsure &= ~(uint32_t{1} << group);
    }
    return unsure;
}
#endif

} // namespace

int32_t GImageGaussianBlur::BlurNextRows(unsigned char* bytes)
{
    const int32_t rows = RowsOfNextBatch();
    if (rows == 0) return 0;
    const int32_t y = mNextRow;
    mNextRow += rows;
    // Cache row w is image row y - mEdge + w; output row j sums window rows j ... j + n - 1. The
    // vertical sums come first: the window is then the cache's own rows, and a strip's sums are
    // still in the first-level cache when the horizontal pass reads them.
    mCache.BuildCache(y - mEdge, y + rows - 1 + mEdge);
    const int32_t window = rows + 2 * mEdge;
    const bool ofBytes = mBytesPerSample == 1;
    mWindowBytes.resize(static_cast<size_t>(window));
    mWindowSamples.resize(static_cast<size_t>(window));
    for (int32_t w = 0; w < window; ++w) {
        const GScanline& row = mCache.Get(w);
        mWindowBytes[w] = ofBytes ? row.GetBytes() : nullptr;
        mWindowSamples[w] = ofBytes ? nullptr : row.GetSamples();
    }
    const int32_t samples = mWidth * mComponents;
    const int32_t stride = cStripSamples + 2 * mEdge * mComponents;
    mStrip.resize(static_cast<size_t>(rows) * stride);
    mColumns.resize(static_cast<size_t>(window) * 32);
    mRowPointers.resize(static_cast<size_t>(window));
    mSamplePointers.resize(static_cast<size_t>(mKernelSize));
    // 8-bit sums go straight to the bytes.
    if (!bytes) mSums.resize(static_cast<size_t>(cBatchRows) * samples);
#ifdef G_BLUR_AVX2
    const bool singles = bytes && InSingles(mKernelSize, mComponents);
    if (singles) {
        // Room to start the rows on a cache line.
        mSingleStrip.resize(static_cast<size_t>(rows) * cSingleStride + 16);
        mGroupSums.resize(static_cast<size_t>(stride));
        mDoubleWaits.resize(static_cast<size_t>((samples + cStripSamples - 1) / cStripSamples));
        mFlatWork.resize(cFlatRows * cFlatRow);
    }
    int32_t made = rows;
    mStripSingles = 0;
    if (singles && mFlatTable && samples >= 8) {
        // Rows flat from edge to edge (between the lines of a page) are made whole, with no strips;
        // the strips make the rows from the first to the last of the others.
        const uint32_t flat = WholeFlatRows(y, rows, bytes);
        const uint32_t all = (uint32_t{1} << rows) - 1;
        if (flat == all) return rows;
        const int32_t top = __builtin_ctz(~flat);
        made = 32 - __builtin_clz(~flat & all) - top;
        mStripSingles = mSingleRows >> top;
        mWindowBytes.erase(mWindowBytes.begin(), mWindowBytes.begin() + top);
        mWindowBytes.resize(static_cast<size_t>(made + mKernelSize - 1));
        bytes += static_cast<size_t>(top) * samples;
    }
#else
    const int32_t made = rows;
#endif
    for (int32_t begin = 0; begin < samples; begin += cStripSamples) {
        const int32_t count = samples - begin < cStripSamples ? samples - begin : cStripSamples;
#ifdef G_BLUR_AVX2
        if (singles && count >= 8 && BlurStripInSingles(begin, count, made, bytes)) continue;
#endif
        SumStrip(begin, count, made);
        for (int32_t j = 0; j < made; ++j) {
            mSamplePointers.assign(static_cast<size_t>(mKernelSize), mStrip.data() + static_cast<size_t>(j) * stride);
            Convolve(mSamplePointers.data(), mComponents, mKernel.GetData(), mKernelSize, count,
                     bytes ? nullptr : mSums.data() + static_cast<size_t>(j) * samples + begin,
                     bytes ? bytes + static_cast<size_t>(j) * samples + begin : nullptr);
        }
    }
    return rows;
}

void GImageGaussianBlur::SumStrip(int32_t begin, int32_t count, int32_t rows)
{
    const int32_t samples = mWidth * mComponents;
    const int32_t side = mEdge * mComponents;
    const int32_t stride = cStripSamples + 2 * side;
    // Strip position q holds the sums of row sample begin - side + q; those inside the row are
    // summed, those beyond it repeat the outer pixel's.
    const int32_t start = begin - side;
    const int32_t first = start < 0 ? 0 : start;
    const int32_t end = begin + count + side < samples ? begin + count + side : samples;
    const int32_t span = end - first;
    double* into = mStrip.data() + (first - start);
#ifdef G_BLUR_AVX2
    if (span >= 4 && mBytesPerSample < 4 && InRegisters(mKernelSize)) {
        if (mBytesPerSample == 1)
            SumColumnsInRegisters(mWindowBytes.data(), first, span, rows, mKernel.GetData(), mKernelSize, into,
                                  stride);
        else
            SumColumnsInRegisters(mWindowSamples.data(), first, span, rows, mKernel.GetData(), mKernelSize, into,
                                  stride);
    } else
#endif
        SumColumns(mBytesPerSample == 1 ? mWindowBytes.data() : nullptr,
                   mBytesPerSample == 1 ? nullptr : mWindowSamples.data(), mBytesPerSample < 4, first, span, rows,
                   mKernel.GetData(), mKernelSize, mColumns.data(), mRowPointers.data(), into, stride);
    for (int32_t j = 0; j < rows; ++j)
        RepeatEdges(mStrip.data() + static_cast<size_t>(j) * stride, 0, count + 2 * side, start, samples,
                    mComponents);
}

#ifdef G_BLUR_AVX2
uint32_t GImageGaussianBlur::WholeFlatRows(int32_t y, int32_t rows, unsigned char* bytes)
{
    const int32_t samples = mWidth * mComponents;
    const int32_t window = rows + mKernelSize - 1;
    const int32_t first = y - mEdge;
    // The last batch's window rows that this one keeps were checked there.
    uint32_t single = 0;
    for (int32_t w = 0; w < window; ++w) {
        const int32_t before = first + w - mSingleFirst;
        if (before >= 0 && before < mSingleCount) {
            single |= (mSingleRows >> before & 1) << w;
            continue;
        }
        const unsigned char* row = mWindowBytes[static_cast<size_t>(w)];
        if (SameBytes(row, row + mComponents, samples - mComponents)) single |= uint32_t{1} << w;
    }
    mSingleFirst = first;
    mSingleCount = window;
    mSingleRows = single;
    const uint32_t all = (uint32_t{1} << mKernelSize) - 1;
    uint32_t flat = 0;
    for (int32_t j = 0; j < rows; ++j) {
        if ((single >> j & all) != all) continue;
        const unsigned char* row = mWindowBytes[static_cast<size_t>(j)];
        bool alike = true;
        for (int32_t k = 1; k < mKernelSize && alike; ++k)
            alike = std::memcmp(mWindowBytes[static_cast<size_t>(j + k)], row, static_cast<size_t>(mComponents)) == 0;
        if (!alike) continue;
        flat |= uint32_t{1} << j;
        FlatPixelRow(row, mComponents, samples, mFlatBelow.data(), bytes + static_cast<size_t>(j) * samples);
    }
    return flat;
}

bool GImageGaussianBlur::BlurStripInSingles(int32_t begin, int32_t count, int32_t rows, unsigned char* bytes)
{
    // A strip whose sums lay on whole numbers last time (a flat area, a ramp) is likely to again:
    // it waits a number of batches, doubled each time, before floats are tried on it again.
    Wait& wait = mDoubleWaits[static_cast<size_t>(begin / cStripSamples)];
    if (wait.left > 0) {
        --wait.left;
        return false;
    }
    const int32_t samples = mWidth * mComponents;
    const int32_t side = mEdge * mComponents;
    const int32_t start = begin - side;
    const int32_t first = start < 0 ? 0 : start;
    const int32_t end = begin + count + side < samples ? begin + count + side : samples;
    const int32_t reach = count + 2 * side;
    unsigned char* least = mFlatWork.data();
    unsigned char* most = least + cFlatRow;
    unsigned char* values = least + 2 * cFlatRow;
    unsigned char* flat = least + 3 * cFlatRow;
    unsigned char* batchValues = least + 4 * cFlatRow;
    unsigned char* batchFlat = least + 5 * cFlatRow;
    unsigned char* sure = least + 6 * cFlatRow;
    // The flat windows of the strip's outputs over the window rows from `window` on.
    const auto findFlats = [&](const unsigned char* const* window, int32_t windowRows, unsigned char* flatValues,
                               unsigned char* flatOnes) {
        FlatColumns(window, windowRows, mComponents, start, first, end, reach, samples, least, most);
        FlatOutputs(least, most, mKernelSize, mComponents, count, mFlatBelow.data(), flatValues, flatOnes);
    };
    bool batchFlats = false;
    const auto findBatchFlats = [&] {
        findFlats(mWindowBytes.data(), rows + mKernelSize - 1, batchValues, batchFlat);
        batchFlats = true;
    };
    if (wait.flat) {
        // Where the last batch was flat, the next one mostly is too: then no sum is needed.
        findBatchFlats();
        if (AllFlat(batchFlat, count)) {
            for (int32_t j = 0; j < rows; ++j)
                std::memcpy(bytes + static_cast<size_t>(j) * samples + begin, batchValues, static_cast<size_t>(count));
            return true;
        }
        wait.flat = false;
        wait.flatRows = true;
    }
    // Beside a flat area (above and below a line of text on a page) many rows of a batch see one
    // value only: they take the table's byte for it, with no sums.
    uint32_t flatRows = 0;
    // Then each other row finds its flat windows before its sums, which take the table's bytes
    // there as they go.
    const bool rowFlats = wait.flatRows && mFlatTable;
    bool anyFlat = false;
    if (rowFlats) {
        // A row's windows are flat when each of its window rows holds one value per component
        // (each sample equals the one a pixel before it), the same in all: such rows are alike
        // where their first pixels are.
        const int32_t span = end - first;
        uint32_t single = 0;
        uint32_t pixel[cBatchRows + 8];
        for (int32_t r = 0; r < rows + mKernelSize - 1; ++r) {
            const unsigned char* row = mWindowBytes[static_cast<size_t>(r)] + first;
            if ((mStripSingles >> r & 1) || SameBytes(row, row + mComponents, span - mComponents))
                single |= uint32_t{1} << r;
            pixel[r] = 0;
            std::memcpy(&pixel[r], row, static_cast<size_t>(mComponents));
        }
        const uint32_t all = (uint32_t{1} << mKernelSize) - 1;
        for (int32_t j = 0; j < rows; ++j) {
            if ((single >> j & all) != all) continue;
            bool alike = true;
            for (int32_t k = 1; k < mKernelSize; ++k) alike = alike && pixel[j + k] == pixel[j];
            if (!alike) continue;
            const unsigned char* row = mWindowBytes[static_cast<size_t>(j)];
            flatRows |= uint32_t{1} << j;
            FlatRow(row + begin, count, mFlatBelow.data(), bytes + static_cast<size_t>(j) * samples + begin);
        }
        anyFlat = flatRows != 0;
        if (flatRows == (uint32_t{1} << rows) - 1) {
            wait.flat = true;
            return true;
        }
    }
    // Only the rows from the first to the last that are not flat are summed.
    const int32_t top = flatRows == 0 ? 0 : __builtin_ctz(~flatRows);
    const int32_t bottom = flatRows == 0 ? rows : 32 - __builtin_clz(~flatRows & ((uint32_t{1} << rows) - 1));
    float* strip = reinterpret_cast<float*>((reinterpret_cast<uintptr_t>(mSingleStrip.data()) + 63) & ~uintptr_t{63});
    SumColumnsInSingles<cBatchRows>(mWindowBytes.data() + top, first, end - first, bottom - top, mSingleKernel.data(),
                                    mKernelSize, strip + static_cast<size_t>(top) * cSingleStride + (first - start),
                                    cSingleStride);
    uint32_t unsure[cBatchRows];
    int32_t groups = 0;
    // The row whose flat windows values and flat hold.
    int32_t flatsOf = -2;
    for (int32_t j = 0; j < rows && groups <= cMostGroupsRedone; ++j) {
        unsigned char* out = bytes + static_cast<size_t>(j) * samples + begin;
        if (flatRows >> j & 1) {
            unsure[j] = 0;
            continue;
        }
        float* sums = strip + static_cast<size_t>(j) * cSingleStride;
        if (start < 0 || end < begin + count + side) {
            RepeatEdges(sums, 0, count + 2 * side, start, samples, mComponents);
            RepeatEdges(sums + cSecondCopy, 0, count + 2 * side, start, samples, mComponents);
        }
        if (rowFlats) {
            // The row before's flat windows hold where the window row it leaves equals the one
            // this row takes on: in areas alike from row to row (a ramp across, the inside of a
            // line of text).
            if (flatsOf != j - 1 || !SameBytes(mWindowBytes[static_cast<size_t>(j) - 1] + first,
                                               mWindowBytes[static_cast<size_t>(j + mKernelSize) - 1] + first,
                                               end - first)) {
                findFlats(mWindowBytes.data() + j, mKernelSize, values, flat);
                anyFlat = anyFlat || AnyFlat(flat, count);
            }
            flatsOf = j;
            unsure[j] = ConvolveSingles(sums, mComponents, mSingleKernel.data(), mKernelSize, count, out, sure, values,
                                        flat);
        } else {
            unsure[j] = ConvolveSingles(sums, mComponents, mSingleKernel.data(), mKernelSize, count, out, sure,
                                        nullptr, nullptr);
        }
        // Flat areas sum to whole numbers everywhere, but their bytes are known: a group whose
        // outputs are each sure or flat is settled.
        if (unsure[j] != 0 && mFlatTable && !rowFlats) {
            if (__builtin_popcount(unsure[j]) >= cGroupsForBatchFlats) {
                if (!batchFlats) findBatchFlats();
                unsure[j] = TakeFlats(batchValues, batchFlat, sure, count, unsure[j], out);
            }
            if (__builtin_popcount(unsure[j]) >= cGroupsForBatchFlats) {
                findFlats(mWindowBytes.data() + j, mKernelSize, values, flat);
                unsure[j] = TakeFlats(values, flat, sure, count, unsure[j], out);
            }
            // A few groups (as noise has) are checked each over its own window only.
            for (uint32_t left = unsure[j]; left != 0; left &= left - 1) {
                const int32_t group = __builtin_ctz(left);
                const int32_t at = 8 * group + 8 <= count ? 8 * group : count - 8;
                const int32_t from = start + at;
                FlatColumns(mWindowBytes.data() + j, mKernelSize, mComponents, from, from < 0 ? 0 : from,
                            from + 8 + 2 * side < samples ? from + 8 + 2 * side : samples, 8 + 2 * side, samples,
                            least, most);
                FlatOutputs(least, most, mKernelSize, mComponents, 8, mFlatBelow.data(), values, flat);
                if (TakeGroup(values, flat, sure + at, out + at)) unsure[j] &= ~(uint32_t{1} << group);
            }
        }
        if (unsure[j] != 0) groups += __builtin_popcount(unsure[j]);
    }
    if (groups > cMostGroupsRedone) {
        // Summing the whole strip again in doubles is cheaper than group by group.
        wait.length = wait.length == 0 ? 1 : (2 * wait.length > cLongestWait ? cLongestWait : 2 * wait.length);
        wait.left = wait.length;
        return false;
    }
    wait.length = 0;
    wait.flat = batchFlats && AllFlat(batchFlat, count);
    // Flat windows seen in this batch are looked for row by row in the next.
    wait.flatRows = anyFlat || batchFlats;
    // Each unsure group of 8 sums, in doubles: the vertical sums of the samples it reads (those
    // beyond the row repeat the outer pixel's), then the horizontal ones.
    const int32_t groupReach = 8 + 2 * side;
    double* sums = mGroupSums.data();
    mSamplePointers.assign(static_cast<size_t>(mKernelSize), sums);
    for (int32_t j = 0; j < rows; ++j)
        for (uint32_t left = unsure[j]; left != 0; left &= left - 1) {
            const int32_t group = __builtin_ctz(left);
            const int32_t at = 8 * group + 8 <= count ? 8 * group : count - 8;
            const int32_t from = start + at;
            const int32_t low = from < 0 ? 0 : from;
            const int32_t high = from + groupReach < samples ? from + groupReach : samples;
            SumColumnsInRegisters(mWindowBytes.data() + j, low, high - low, 1, mKernel.GetData(), mKernelSize,
                                  sums + (low - from), 0);
            RepeatEdges(sums, 0, groupReach, from, samples, mComponents);
            Convolve(mSamplePointers.data(), mComponents, mKernel.GetData(), mKernelSize, 8, nullptr,
                     bytes + static_cast<size_t>(j) * samples + begin + at);
        }
    return true;
}
#endif

#ifdef G_BLUR_AVX2
void GImageGaussianBlur::MakeFlatTable()
{
    if (mBits != 8 || !InSingles(mKernelSize, mComponents)) return;
    unsigned char samples[32];
    const unsigned char* window[9];
    double columns[32];
    const double* pointers[9];
    unsigned char out[8];
    std::array<uint8_t, 32> below = {};
    for (int32_t v = 0; v < 256; ++v) {
        std::memset(samples, v, sizeof samples);
        for (int32_t k = 0; k < mKernelSize; ++k) window[k] = samples;
        SumColumnsInRegisters(window, 0, 32, 1, mKernel.GetData(), mKernelSize, columns, 0);
        for (int32_t k = 0; k < mKernelSize; ++k) pointers[k] = columns;
        Convolve(pointers, 1, mKernel.GetData(), mKernelSize, 8, nullptr, out);
        if (out[0] == v) continue;
        // Only v and v - 1 fit the table; a kernel whose flat sums stray further settles none.
        if (out[0] + 1 != v) return;
        below[static_cast<size_t>(v / 8)] |= static_cast<uint8_t>(1 << (v % 8));
    }
    mFlatBelow = below;
    mFlatTable = true;
}
#endif

bool GImageGaussianBlur::AppendNextRow(GBuffer& out)
{
    if (mBits == 8) {
        // 8-bit rows are written in place at the end of out, straight from the sums.
        const int32_t rows = RowsOfNextBatch();
        if (rows == 0) return false;
        BlurNextRows(AppendRoom(out, int64_t(rows) * mRowSize));
        return true;
    }
    const int32_t rows = BlurNextRows(nullptr);
    if (rows == 0) return false;
    const size_t n = static_cast<size_t>(mWidth) * mComponents;
    for (int32_t j = 0; j < rows; ++j) {
        // Rows of 16 and 32 bits are written in place at the end of out.
        const bool packed = mBits < 8;
        GBuffer& row = packed ? mPackRow : out;
        if (packed) row.SetLength(0);
        unsigned char* p = AppendRoom(row, mRowSize);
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
        const unsigned char* bytes = source.GetBytes();
        for (int32_t x = 0; x < blur.mWidth; ++x)
            for (int32_t c = 0; c < blur.mComponents; ++c) {
                // Rows of bytes are not decoded.
                const double s =
                    blur.mBytesPerSample == 1 ? bytes[x * blur.mComponents + c] : source.Get(x, c);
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
