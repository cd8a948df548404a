// framework/imaging/GImageResampler.cpp
#include "GImageResampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <emmintrin.h> // SSE2: both builds have it

#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__)
#define G_RESAMPLER_FLOATS 1
#include <immintrin.h>
#else
#define G_RESAMPLER_FLOATS 0
#endif

namespace {

struct MethodInfo
{
    int32_t leftEdge;
    int32_t rightEdge;
    double lowThreshold;
};

const MethodInfo cMethods[] = {
    {1, 1, 2.0}, {0, 0, 1e37}, {1, 2, 1.5}, {0, 0, 1.5}, {1, 2, 1.5}, {0, 0, 1e37},
};

// Fractions of bilinear weights in whole 1/4096ths: then every step of the formula is exact in
// doubles for 8-bit samples, and 32-bit integers give the same results; in whole 1/256ths the
// blend of two rows fits 16 bits.
constexpr int32_t cWeightBits = 12;
constexpr uint32_t cWeightOne = 1u << cWeightBits;
constexpr int32_t cCoarseWeightBits = 8;
// The block rows whose 8-bit column sums stay within 32 bits.
constexpr int32_t cMaxByteBlockRows = 0xFFFFFFFFu / 255;
// The longest output buffer that rows are made in place at the end of; its room, the next power of
// two, stays far below what a buffer can hold.
constexpr int64_t cMostInPlace = int64_t{1} << 29;
// The largest block area whose averages are looked up by sum rather than divided.
constexpr uint64_t cMaxTableArea = 256;

// The bilinear blend of the two source pixels of each output pixel, from a row already blended
// between two rows in weights of Bits bits, for pixels of Components samples (0: the run-time
// count); the column weights are in 1/4096ths.
template <int32_t Components, int32_t Bits, typename Blend>
void BlendColumns(const Blend* blend, const int32_t* at, const int32_t* next, const uint32_t* weight,
                  int32_t pixels, unsigned char* out, int32_t components = Components)
{
    const int32_t n = Components > 0 ? Components : components;
    for (int32_t x = 0; x < pixels; ++x) {
        const Blend* left = blend + at[x];
        const Blend* right = blend + next[x];
        const uint32_t p = weight[x] >> (cWeightBits - Bits);
        const uint32_t rp = (1u << Bits) - p;
        // Whole pixels: unrolled, the loop costs more than the work.
#pragma GCC unroll 4
        for (int32_t c = 0; c < n; ++c)
            *out++ = static_cast<unsigned char>((left[c] * rp + right[c] * p + (1u << (2 * Bits - 1))) >> (2 * Bits));
    }
}

// The integer form of the bilinear formula for a row, in weights of Bits bits (q, the row's, in
// them): it adds up the same products in any order, so the two rows are blended first along whole
// rows, then the two columns of each pixel. The weights fit 16 bits, which lets the row blend
// multiply in vectors.
template <int32_t Bits, typename Blend>
void BlendBilinear(const unsigned char* upper, const unsigned char* lower, size_t count, uint32_t q,
                   std::vector<Blend>& work, const int32_t* at, const int32_t* next, const uint32_t* weight,
                   int32_t pixels, int32_t components, unsigned char* out)
{
    const uint16_t wq = static_cast<uint16_t>(q);
    const uint16_t rq = static_cast<uint16_t>((1u << Bits) - q);
    work.resize(count);
    Blend* blend = work.data();
    for (size_t i = 0; i < count; ++i)
        blend[i] = static_cast<Blend>(static_cast<uint16_t>(upper[i]) * rq + static_cast<uint16_t>(lower[i]) * wq);
    switch (components) {
    case 1: BlendColumns<1, Bits>(blend, at, next, weight, pixels, out); break;
    case 3: BlendColumns<3, Bits>(blend, at, next, weight, pixels, out); break;
    case 4: BlendColumns<4, Bits>(blend, at, next, weight, pixels, out); break;
    default: BlendColumns<0, Bits>(blend, at, next, weight, pixels, out, components); break;
    }
}

// The sums of columns from to end of the cache's rows of bytes.
template <typename Sum>
void SumColumns(const GScanlineCache& cache, size_t from, size_t end, Sum* sums)
{
    const unsigned char* top = cache.Get(0).GetBytes();
    if (cache.NrLines() == 1) {
        for (size_t i = from; i < end; ++i) sums[i] = top[i];
        return;
    }
    const unsigned char* second = cache.Get(1).GetBytes();
    for (size_t i = from; i < end; ++i) sums[i] = static_cast<Sum>(top[i] + second[i]);
    for (int32_t r = 2; r < cache.NrLines(); ++r) {
        const unsigned char* bytes = cache.Get(r).GetBytes();
        for (size_t i = from; i < end; ++i) sums[i] = static_cast<Sum>(sums[i] + bytes[i]);
    }
}

// The averages of whole blocks of Width pixels of Components samples (0: the run-time values)
// by their column sums, looked up by sum.
template <int32_t Width, int32_t Components>
void LookUpBlocks(const uint16_t* columns, int32_t blocks, const unsigned char* averages, unsigned char* out,
                  int32_t width = Width, int32_t components = Components)
{
    const int32_t w = Width > 0 ? Width : width;
    const int32_t n = Components > 0 ? Components : components;
    for (int32_t x = 0; x < blocks; ++x, columns += w * n)
        for (int32_t c = 0; c < n; ++c) {
            uint32_t sum = 0;
            for (int32_t i = 0; i < w; ++i) sum += columns[i * n + c];
            *out++ = averages[sum];
        }
}

// Runs of Components values (0: the run-time count) that start every stride values, one after
// another.
template <int32_t Components>
void PickRuns(const uint16_t* from, size_t stride, int32_t runs, uint16_t* out, int32_t components = Components)
{
    const size_t n = static_cast<size_t>(Components > 0 ? Components : components);
    for (int32_t x = 0; x < runs; ++x, from += stride, out += n) std::memcpy(out, from, n * sizeof(uint16_t));
}

// The averages of blocks cut short at the right edge, from the formula, and zero samples for
// blocks beyond the row.
template <typename Sum>
void AverageRest(const Sum* columns, int32_t from, int32_t to, int32_t blockWidth, int32_t inWidth, int32_t rows,
                 int32_t components, unsigned char* out)
{
    for (int32_t x = from; x < to; ++x) {
        const int32_t first = x * blockWidth;
        const int32_t cw = blockWidth < inWidth - first ? blockWidth : inWidth - first;
        if (cw <= 0) {
            for (int32_t c = 0; c < components; ++c) *out++ = 0;
            continue;
        }
        const Sum* s = columns + static_cast<size_t>(first) * components;
        const double area = static_cast<double>(cw) * rows;
        for (int32_t c = 0; c < components; ++c) {
            uint64_t sum = 0;
            for (int32_t i = 0; i < cw; ++i) sum += s[i * components + c];
            *out++ = static_cast<unsigned char>(
                static_cast<uint32_t>(0.5 + static_cast<double>(static_cast<int64_t>(sum)) / area));
        }
    }
}

// Four lanes where the processor has them; multiplications and additions stay separate (no fused
// multiply-add), so every lane rounds as the plain formula does.
#if G_RESAMPLER_FLOATS
#define G_RESAMPLER_LANES __attribute__((target_clones("avx2", "default")))
#else
#define G_RESAMPLER_LANES
#endif

typedef double Lanes __attribute__((vector_size(32)));
typedef int32_t IntLanes __attribute__((vector_size(16)));
typedef unsigned char ByteLanes16 __attribute__((vector_size(16)));

// floor((a + b + c + d + 2) / 4) in each byte lane, without widening: the mean of the two rounded
// pair means less one where both roundings went up the same half step.
inline __m128i MeanOfFour(const unsigned char* a, const unsigned char* b, const unsigned char* c,
                          const unsigned char* d)
{
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i vc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
    const __m128i vd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i p = _mm_avg_epu8(va, vc), q = _mm_avg_epu8(vb, vd);
    const __m128i halves = _mm_or_si128(_mm_xor_si128(va, vc), _mm_xor_si128(vb, vd));
    const __m128i fix = _mm_and_si128(_mm_and_si128(halves, _mm_xor_si128(p, q)), _mm_set1_epi8(1));
    return _mm_sub_epi8(_mm_avg_epu8(p, q), fix);
}

// The rounded means of 2 x 2 pixels of Components samples (0: the run-time count) of two rows,
// for pixels output pixels. The means are made at every byte of the rows, then those that start a
// pair of pixels are kept.
template <int32_t Components>
G_RESAMPLER_LANES void MeanOfTwoByTwo(const unsigned char* upper, const unsigned char* lower, int32_t pixels,
                                      unsigned char* out, int32_t components = Components)
{
    const int32_t n = Components > 0 ? Components : components;
    int32_t x = 0;
    // Each step reads one pixel beyond its pairs, so one more pair must follow.
    if (Components == 3) {
        for (; x + 8 < pixels; x += 8) {
            const unsigned char* u = upper + 6 * x;
            const unsigned char* l = lower + 6 * x;
            const ByteLanes16 t0 = reinterpret_cast<ByteLanes16>(MeanOfFour(u, u + 3, l, l + 3));
            const ByteLanes16 t1 = reinterpret_cast<ByteLanes16>(MeanOfFour(u + 16, u + 19, l + 16, l + 19));
            const ByteLanes16 t2 = reinterpret_cast<ByteLanes16>(MeanOfFour(u + 32, u + 35, l + 32, l + 35));
            const ByteLanes16 o0 =
                __builtin_shufflevector(t0, t1, 0, 1, 2, 6, 7, 8, 12, 13, 14, 18, 19, 20, 24, 25, 26, 30);
            const ByteLanes16 o1 =
                __builtin_shufflevector(t1, t2, 15, 16, 20, 21, 22, 26, 27, 28, 0, 0, 0, 0, 0, 0, 0, 0);
            std::memcpy(out + 3 * x, &o0, 16);
            std::memcpy(out + 3 * x + 16, &o1, 8);
        }
    } else if (Components == 1 || Components == 2 || Components == 4) {
        constexpr int32_t c = Components > 0 ? Components : 1;
        for (; x + 16 / c < pixels; x += 16 / c) {
            const unsigned char* u = upper + 2 * c * x;
            const unsigned char* l = lower + 2 * c * x;
            const ByteLanes16 t0 = reinterpret_cast<ByteLanes16>(MeanOfFour(u, u + c, l, l + c));
            const ByteLanes16 t1 = reinterpret_cast<ByteLanes16>(MeanOfFour(u + 16, u + 16 + c, l + 16, l + 16 + c));
            ByteLanes16 o;
            if (c == 1)
                o = __builtin_shufflevector(t0, t1, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
            else if (c == 2)
                o = __builtin_shufflevector(t0, t1, 0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 20, 21, 24, 25, 28, 29);
            else
                o = __builtin_shufflevector(t0, t1, 0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27);
            std::memcpy(out + c * x, &o, 16);
        }
    }
    for (; x < pixels; ++x) {
        const unsigned char* u = upper + static_cast<size_t>(2 * n) * x;
        const unsigned char* l = lower + static_cast<size_t>(2 * n) * x;
        unsigned char* o = out + static_cast<size_t>(n) * x;
        for (int32_t c = 0; c < n; ++c)
            o[c] = static_cast<unsigned char>((u[c] + u[c + n] + l[c] + l[c + n] + 2) >> 2);
    }
}

void MeanOfTwoByTwo(const unsigned char* upper, const unsigned char* lower, int32_t pixels, int32_t components,
                    unsigned char* out)
{
    switch (components) {
    case 1: MeanOfTwoByTwo<1>(upper, lower, pixels, out); break;
    case 2: MeanOfTwoByTwo<2>(upper, lower, pixels, out); break;
    case 3: MeanOfTwoByTwo<3>(upper, lower, pixels, out); break;
    case 4: MeanOfTwoByTwo<4>(upper, lower, pixels, out); break;
    default: MeanOfTwoByTwo<0>(upper, lower, pixels, out, components); break;
    }
}

// The Catmull-Rom pass along a row of bytes: sample i of the result from the four bytes step
// apart that start at at[i], at the fraction of its column.
G_RESAMPLER_LANES
void CatMullAlong(const unsigned char* bytes, int32_t step, const int32_t* at, const double* fraction,
                  int32_t count, double* into)
{
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const unsigned char* s0 = bytes + at[i];
        const unsigned char* s1 = bytes + at[i + 1];
        const unsigned char* s2 = bytes + at[i + 2];
        const unsigned char* s3 = bytes + at[i + 3];
        const int32_t o1 = step, o2 = 2 * step, o3 = 3 * step;
        const IntLanes n0 = {s0[0], s1[0], s2[0], s3[0]};
        const IntLanes n1 = {s0[o1], s1[o1], s2[o1], s3[o1]};
        const IntLanes n2 = {s0[o2], s1[o2], s2[o2], s3[o2]};
        const IntLanes n3 = {s0[o3], s1[o3], s2[o3], s3[o3]};
        const Lanes p0 = __builtin_convertvector(n0, Lanes), p1 = __builtin_convertvector(n1, Lanes);
        const Lanes p2 = __builtin_convertvector(n2, Lanes), p3 = __builtin_convertvector(n3, Lanes);
        Lanes t;
        std::memcpy(&t, fraction + i, sizeof t);
        Lanes v;
        GImageResampler::CatMullOf(t, p0, p1, p2, p3, v);
        std::memcpy(into + i, &v, sizeof v);
    }
    for (; i < count; ++i) {
        const unsigned char* s = bytes + at[i];
        into[i] = GImageResampler::CatMull(fraction[i], s[0], s[step], s[2 * step], s[3 * step]);
    }
}

// The bilinear pass along a row of bytes: sample i of the result is (1 - fx) * a + fx * b of the
// bytes at at[i] and next[i], fx its column's fraction; the pass across then blends two such rows in
// the same steps as the whole formula.
G_RESAMPLER_LANES
void LinearAlong(const unsigned char* bytes, const int32_t* at, const int32_t* next, const double* fraction,
                 int32_t count, double* into)
{
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const IntLanes na = {bytes[at[i]], bytes[at[i + 1]], bytes[at[i + 2]], bytes[at[i + 3]]};
        const IntLanes nb = {bytes[next[i]], bytes[next[i + 1]], bytes[next[i + 2]], bytes[next[i + 3]]};
        const Lanes a = __builtin_convertvector(na, Lanes), b = __builtin_convertvector(nb, Lanes);
        Lanes f;
        std::memcpy(&f, fraction + i, sizeof f);
        const Lanes v = (1 - f) * a + f * b;
        std::memcpy(into + i, &v, sizeof v);
    }
    for (; i < count; ++i) {
        const double f = fraction[i];
        into[i] = (1 - f) * bytes[at[i]] + f * bytes[next[i]];
    }
}

// The bilinear pass along a row widened to doubles, for pixels of 3 or 4 samples: each pixel's
// samples in one vector from at[x] and one from next[x] of the row, blended at its column's fraction
// in the same steps as LinearAlong. Pixels of 3 read and write one double past their samples, so
// the row and the result hold one more.
G_RESAMPLER_LANES
void LinearAlongPixels(const double* row, const int32_t* at, const int32_t* next, const double* fraction,
                       int32_t pixels, int32_t components, double* into)
{
    for (int32_t x = 0; x < pixels; ++x, into += components) {
        Lanes a, b;
        std::memcpy(&a, row + at[x], sizeof a);
        std::memcpy(&b, row + next[x], sizeof b);
        const double f = fraction[x];
        const Lanes ff = {f, f, f, f};
        const Lanes v = (1 - ff) * a + ff * b;
        std::memcpy(into, &v, sizeof v);
    }
}

// Bytes widened to doubles.
G_RESAMPLER_LANES
void Widen(const unsigned char* bytes, size_t count, double* into)
{
    for (size_t i = 0; i < count; ++i) into[i] = bytes[i];
}

// The bilinear pass across two passed rows at fraction fy, rounded, into bytes; the blend of
// samples from 0 to 255 stays within them, so no clamp is needed.
G_RESAMPLER_LANES
void LinearAcross(const double* upper, const double* lower, double fy, int32_t count, unsigned char* out)
{
    const double ry = 1 - fy;
    const Lanes rr = {ry, ry, ry, ry};
    const Lanes ff = {fy, fy, fy, fy};
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        Lanes u, l;
        std::memcpy(&u, upper + i, sizeof u);
        std::memcpy(&l, lower + i, sizeof l);
        const Lanes v = rr * u + ff * l + 0.5;
        const IntLanes n = __builtin_convertvector(v, IntLanes);
        ByteLanes16 b;
        std::memcpy(&b, &n, sizeof b);
        b = __builtin_shufflevector(b, b, 0, 4, 8, 12, 0, 4, 8, 12, 0, 4, 8, 12, 0, 4, 8, 12);
        std::memcpy(out + i, &b, 4);
    }
    for (; i < count; ++i)
        out[i] = static_cast<unsigned char>(static_cast<uint32_t>(ry * upper[i] + fy * lower[i] + 0.5));
}

// The Catmull-Rom pass across four passed rows at fraction t, rounded and clamped to 0 to maximum,
// into bytes; the clamps are selections, since on image data they go either way at random.
G_RESAMPLER_LANES
void CatMullAcross(const double* const* rows, double t, double maximum, int32_t count, unsigned char* out)
{
    const Lanes tt = {t, t, t, t};
    const Lanes zero = {0, 0, 0, 0};
    const Lanes top = {maximum, maximum, maximum, maximum};
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        // Each row loaded into a vector of its own: the stores of a copy through an array would
        // not forward to the wide loads.
        Lanes p0, p1, p2, p3;
        std::memcpy(&p0, rows[0] + i, sizeof p0);
        std::memcpy(&p1, rows[1] + i, sizeof p1);
        std::memcpy(&p2, rows[2] + i, sizeof p2);
        std::memcpy(&p3, rows[3] + i, sizeof p3);
        Lanes v;
        GImageResampler::CatMullOf(tt, p0, p1, p2, p3, v);
        v += 0.5;
        v = v < zero ? zero : v;
        v = top < v ? top : v;
        // The low byte of each lane's integer holds its whole value.
        const IntLanes n = __builtin_convertvector(v, IntLanes);
        ByteLanes16 b;
        std::memcpy(&b, &n, sizeof b);
        b = __builtin_shufflevector(b, b, 0, 4, 8, 12, 0, 4, 8, 12, 0, 4, 8, 12, 0, 4, 8, 12);
        std::memcpy(out + i, &b, 4);
    }
    for (; i < count; ++i) {
        const double v = GImageResampler::CatMull(t, rows[0][i], rows[1][i], rows[2][i], rows[3][i]) + 0.5;
        out[i] = static_cast<unsigned char>(static_cast<uint32_t>(std::min(std::max(v, 0.0), maximum)));
    }
}

// Whether 8-bit Catmull-Rom and bilinear rows are made in floats, below.
bool HasFloatLanes()
{
#if G_RESAMPLER_FLOATS
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
#else
    return false;
#endif
}

#if G_RESAMPLER_FLOATS
// Eight lanes of floats with fused multiply-adds, picked at run time. A float result stands only
// where it lies farther from every whole number than its error can reach; then the doubles of the
// formula, within 1e-11 of the real value, truncate to the same integer. Clamped results sit on
// the halves 0.5 and maximum + 0.5, which truncate as the clamped doubles do.
#define G_RESAMPLER_FLOAT_LANES __attribute__((target("avx2,fma")))

// Bilinear, 8-bit samples: a pass along is fma(t, b - a, a), off by at most 2^-25 * 255 from its
// float fraction and half a unit (2^-17) from rounding; across, fma(1 - fy, h0, fma(fy, h1, 0.5))
// adds 2^-25 * 255 for each float weight and 2^-17 for each rounding (results below 256): at most
// 4.6e-5 in all.
constexpr float cLinearMargin = 1.0f / 8192;
// Catmull-Rom: the four weights made in floats from a float fraction are within 3.1e-7 in sum (their
// own rounding, measured over every float fraction, 2e-7, and the fraction's 2^-25 times the sum of
// the weights' slopes, 3.8), so a pass along is within 255 * 3.1e-7 + 4 * 2^-16 = 1.4e-4 (every
// partial sum below 512); across, weights rounded once from doubles, 1.25 * 1.4e-4 + 2^-25 * 1.25 *
// 320 + 4 * 2^-16 = 2.5e-4.
constexpr float cCatMullMargin = 1.0f / 2048;

// What the doubles of a bilinear row need: its two image rows, the columns' scale and offset, the
// row's fraction. Each sample's column is worked out again as the tables were: those are not in the
// caches by then.
struct LinearRows
{
    const unsigned char* upper;
    const unsigned char* lower;
    double scale;
    double offset;
    double fy;
    int32_t components;
    int32_t lastPixel;
};

// What the doubles of a Catmull-Rom row need: its four image rows, the columns' scale and offset,
// the row's fraction and the clamp.
struct CatMullRows
{
    const unsigned char* rows[4];
    double scale;
    double offset;
    double fy;
    double maximum;
    int32_t components;
};

// Sample i of a row by the doubles, in the steps of the passes in doubles. Not inlined: in a
// function with fused multiply-adds the compiler could contract these steps.
__attribute__((noinline)) unsigned char LinearSample(const LinearRows& rows, int32_t i)
{
    const int32_t n = rows.components, c = i % n;
    const double px = (i / n) * rows.scale + rows.offset;
    const int32_t sx = static_cast<int32_t>(px);
    const double f = px - sx;
    const int32_t at = sx * n + c, next = (sx < rows.lastPixel ? sx + 1 : sx) * n + c;
    const double h0 = (1 - f) * rows.upper[at] + f * rows.upper[next];
    const double h1 = (1 - f) * rows.lower[at] + f * rows.lower[next];
    return static_cast<unsigned char>(static_cast<uint32_t>((1 - rows.fy) * h0 + rows.fy * h1 + 0.5));
}

// The rows have one pixel more on the left, so the first tap's pixel is the column's.
__attribute__((noinline)) unsigned char CatMullSample(const CatMullRows& rows, int32_t i)
{
    const int32_t n = rows.components;
    const double px = (i / n) * rows.scale + rows.offset;
    const int32_t sx = static_cast<int32_t>(px);
    const double f = px - sx;
    const int32_t at = sx * n + i % n;
    double h[4];
    for (int32_t r = 0; r < 4; ++r) {
        const unsigned char* p = rows.rows[r] + at;
        h[r] = GImageResampler::CatMull(f, p[0], p[n], p[2 * n], p[3 * n]);
    }
    const double v = GImageResampler::CatMull(rows.fy, h[0], h[1], h[2], h[3]) + 0.5;
    return static_cast<unsigned char>(static_cast<uint32_t>(std::min(std::max(v, 0.0), rows.maximum)));
}

// The groups of eight samples that a pass along reads: see the resampler's tables.
struct FloatGroups
{
    const int32_t* windows;
    const unsigned char* masks;
    const float* fraction;
    const int32_t* at;
    // The second taps of bilinear rows; null for Catmull-Rom rows.
    const int32_t* next;
    int32_t step;
    // The groups read through windows, then those read sample by sample.
    int32_t count;
    const int32_t* scalar;
    int32_t scalarCount;
};

// A group's two windows, its lower half's in the low lane.
G_RESAMPLER_FLOAT_LANES
inline __m256i Window(const unsigned char* bytes, const int32_t* windows)
{
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + windows[0]));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + windows[1]));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

// A group's picks: its eight offsets, each into the low byte of a lane whose other bytes make zeros.
G_RESAMPLER_FLOAT_LANES
inline __m256i Picks(const unsigned char* offsets)
{
    const __m256i low = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(offsets)));
    return _mm256_or_si256(low, _mm256_set1_epi32(static_cast<int32_t>(0x80808000u)));
}

// Tap k of a group's samples from its window by the picks moved k pixels on (a pick's high bit,
// which makes a zero, stays set).
G_RESAMPLER_FLOAT_LANES
inline __m256 WindowTap(__m256i window, __m256i picks, __m256i pixel, int32_t k)
{
    for (int32_t i = 0; i < k; ++i) picks = _mm256_add_epi8(picks, pixel);
    return _mm256_cvtepi32_ps(_mm256_shuffle_epi8(window, picks));
}

// Tap k of a group's samples from the bytes one by one; a bilinear row's second tap is the last
// pixel again at the right edge.
G_RESAMPLER_FLOAT_LANES
inline __m256 ScalarTap(const unsigned char* bytes, const FloatGroups& groups, int32_t g, int32_t k)
{
    const bool next = k == 1 && groups.next;
    const int32_t* at = (next ? groups.next : groups.at) + 8 * g;
    const int32_t o = next ? 0 : k * groups.step;
    return _mm256_setr_ps(bytes[at[0] + o], bytes[at[1] + o], bytes[at[2] + o], bytes[at[3] + o], bytes[at[4] + o],
                          bytes[at[5] + o], bytes[at[6] + o], bytes[at[7] + o]);
}

G_RESAMPLER_FLOAT_LANES
inline __m256 LinearAlongGroup(__m256 a, __m256 b, const float* t)
{
    return _mm256_fmadd_ps(_mm256_loadu_ps(t), _mm256_sub_ps(b, a), a);
}

// The Catmull-Rom weights of the four taps, each a polynomial in the fraction, and their sum.
G_RESAMPLER_FLOAT_LANES
inline __m256 CatMullAlongGroup(__m256 p0, __m256 p1, __m256 p2, __m256 p3, const float* fraction)
{
    const __m256 half = _mm256_set1_ps(0.5f), one = _mm256_set1_ps(1.0f), two = _mm256_set1_ps(2.0f);
    const __m256 threeHalves = _mm256_set1_ps(1.5f), fiveHalves = _mm256_set1_ps(2.5f);
    const __m256 t = _mm256_loadu_ps(fraction);
    const __m256 t2 = _mm256_mul_ps(t, t);
    // -t/2 + t^2 - t^3/2, 1 - 5t^2/2 + 3t^3/2, t/2 + 2t^2 - 3t^3/2, -t^2/2 + t^3/2.
    const __m256 w0 = _mm256_mul_ps(t, _mm256_fmsub_ps(t, _mm256_fnmadd_ps(half, t, one), half));
    const __m256 w1 = _mm256_fmadd_ps(t2, _mm256_fmsub_ps(threeHalves, t, fiveHalves), one);
    const __m256 w2 = _mm256_mul_ps(t, _mm256_fmadd_ps(t, _mm256_fnmadd_ps(threeHalves, t, two), half));
    const __m256 w3 = _mm256_mul_ps(t2, _mm256_fmsub_ps(half, t, half));
    __m256 h = _mm256_mul_ps(w0, p0);
    h = _mm256_fmadd_ps(w1, p1, h);
    h = _mm256_fmadd_ps(w2, p2, h);
    return _mm256_fmadd_ps(w3, p3, h);
}

// One group of the pass along: bilinear with two taps, Catmull-Rom with four.
template <int32_t Taps>
G_RESAMPLER_FLOAT_LANES inline void StoreAlongGroup(const __m256 (&tap)[Taps], const FloatGroups& groups, int32_t g,
                                                    float* into)
{
    const float* fraction = groups.fraction + 8 * g;
    if constexpr (Taps == 2)
        _mm256_storeu_ps(into + 8 * g, LinearAlongGroup(tap[0], tap[1], fraction));
    else
        _mm256_storeu_ps(into + 8 * g, CatMullAlongGroup(tap[0], tap[1], tap[2], tap[3], fraction));
}

// The pass along a row of bytes in floats, eight samples a group.
template <int32_t Taps>
G_RESAMPLER_FLOAT_LANES void AlongFloats(const unsigned char* bytes, const FloatGroups& groups, float* into)
{
    const __m256i pixel = _mm256_set1_epi8(static_cast<char>(groups.step));
    __m256 tap[Taps];
    for (int32_t g = 0; g < groups.count; ++g) {
        const __m256i window = Window(bytes, groups.windows + 2 * g);
        const __m256i picks = Picks(groups.masks + 8 * g);
        for (int32_t k = 0; k < Taps; ++k) tap[k] = WindowTap(window, picks, pixel, k);
        StoreAlongGroup<Taps>(tap, groups, g, into);
    }
    for (int32_t s = 0; s < groups.scalarCount; ++s) {
        const int32_t g = groups.scalar[s];
        for (int32_t k = 0; k < Taps; ++k) tap[k] = ScalarTap(bytes, groups, g, k);
        StoreAlongGroup<Taps>(tap, groups, g, into);
    }
}

// Lanes that lie within margin of a whole number.
G_RESAMPLER_FLOAT_LANES
inline __m256 NearWhole(__m256 v, __m256 margin)
{
    const __m256 off = _mm256_sub_ps(v, _mm256_round_ps(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
    return _mm256_cmp_ps(_mm256_andnot_ps(_mm256_set1_ps(-0.0f), off), margin, _CMP_LT_OQ);
}

// Four vectors of truncated values from 0 to 255 as 32 bytes in order.
G_RESAMPLER_FLOAT_LANES
inline __m256i PackTruncated(__m256 v0, __m256 v1, __m256 v2, __m256 v3)
{
    const __m256i low = _mm256_packus_epi32(_mm256_cvttps_epi32(v0), _mm256_cvttps_epi32(v1));
    const __m256i high = _mm256_packus_epi32(_mm256_cvttps_epi32(v2), _mm256_cvttps_epi32(v3));
    return _mm256_permutevar8x32_epi32(_mm256_packus_epi16(low, high), _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// A step of 32 samples from i: its bytes, all of them or the row's last.
G_RESAMPLER_FLOAT_LANES
inline void StoreStep(__m256i bytes, int32_t i, int32_t count, unsigned char* out)
{
    if (i + 32 <= count) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), bytes);
        return;
    }
    unsigned char last[32];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(last), bytes);
    std::memcpy(out + i, last, static_cast<size_t>(count - i));
}

// The samples of a step's doubt lanes, one bit each, made again in doubles.
template <typename Rows>
__attribute__((noinline)) void Redo(const Rows& rows, int32_t i, uint32_t lanes, int32_t count, unsigned char* out,
                                    unsigned char (*sample)(const Rows&, int32_t))
{
    for (; lanes; lanes &= lanes - 1) {
        const int32_t j = i + __builtin_ctz(lanes);
        if (j < count) out[j] = sample(rows, j);
    }
}

G_RESAMPLER_FLOAT_LANES
inline uint32_t DoubtLanes(__m256 d0, __m256 d1, __m256 d2, __m256 d3)
{
    const __m256 any = _mm256_or_ps(_mm256_or_ps(d0, d1), _mm256_or_ps(d2, d3));
    if (_mm256_testz_ps(any, any)) return 0;
    return static_cast<uint32_t>(_mm256_movemask_ps(d0)) | static_cast<uint32_t>(_mm256_movemask_ps(d1)) << 8 |
           static_cast<uint32_t>(_mm256_movemask_ps(d2)) << 16 | static_cast<uint32_t>(_mm256_movemask_ps(d3)) << 24;
}

G_RESAMPLER_FLOAT_LANES
inline __m256 LinearBlend(const float* upper, const float* lower, __m256 ry, __m256 fy, __m256 half)
{
    return _mm256_fmadd_ps(ry, _mm256_loadu_ps(upper), _mm256_fmadd_ps(fy, _mm256_loadu_ps(lower), half));
}

// The clamp keeps results on the halves, away from the whole numbers.
G_RESAMPLER_FLOAT_LANES
inline __m256 CatMullBlend(const float* p0, const float* p1, const float* p2, const float* p3, __m256 w0, __m256 w1,
                           __m256 w2, __m256 w3, __m256 half, __m256 top)
{
    __m256 s = _mm256_fmadd_ps(w0, _mm256_loadu_ps(p0), half);
    s = _mm256_fmadd_ps(w1, _mm256_loadu_ps(p1), s);
    s = _mm256_fmadd_ps(w2, _mm256_loadu_ps(p2), s);
    s = _mm256_fmadd_ps(w3, _mm256_loadu_ps(p3), s);
    return _mm256_min_ps(_mm256_max_ps(s, half), top);
}

// The bilinear pass across two passed rows in floats, rows of count samples passed to a whole
// number of steps.
G_RESAMPLER_FLOAT_LANES
void LinearAcrossFloats(const float* upper, const float* lower, const LinearRows& rows, int32_t count,
                        unsigned char* out)
{
    const __m256 ry = _mm256_set1_ps(static_cast<float>(1 - rows.fy));
    const __m256 fy = _mm256_set1_ps(static_cast<float>(rows.fy));
    const __m256 half = _mm256_set1_ps(0.5f), margin = _mm256_set1_ps(cLinearMargin);
    for (int32_t i = 0; i < count; i += 32) {
        const __m256 v0 = LinearBlend(upper + i, lower + i, ry, fy, half);
        const __m256 v1 = LinearBlend(upper + i + 8, lower + i + 8, ry, fy, half);
        const __m256 v2 = LinearBlend(upper + i + 16, lower + i + 16, ry, fy, half);
        const __m256 v3 = LinearBlend(upper + i + 24, lower + i + 24, ry, fy, half);
        StoreStep(PackTruncated(v0, v1, v2, v3), i, count, out);
        const uint32_t lanes =
            DoubtLanes(NearWhole(v0, margin), NearWhole(v1, margin), NearWhole(v2, margin), NearWhole(v3, margin));
        if (lanes) Redo(rows, i, lanes, count, out, LinearSample);
    }
}

// The Catmull-Rom pass across four passed rows in floats, clamped to 0.5 and maximum + 0.5.
G_RESAMPLER_FLOAT_LANES
void CatMullAcrossFloats(const float* const* passed, const CatMullRows& rows, int32_t count, unsigned char* out)
{
    const double t = rows.fy;
    const __m256 w0 = _mm256_set1_ps(static_cast<float>(0.5 * (-t + 2 * t * t - t * t * t)));
    const __m256 w1 = _mm256_set1_ps(static_cast<float>(1 - 2.5 * t * t + 1.5 * t * t * t));
    const __m256 w2 = _mm256_set1_ps(static_cast<float>(0.5 * t + 2 * t * t - 1.5 * t * t * t));
    const __m256 w3 = _mm256_set1_ps(static_cast<float>(0.5 * (t * t * t - t * t)));
    const float* p0 = passed[0];
    const float* p1 = passed[1];
    const float* p2 = passed[2];
    const float* p3 = passed[3];
    const __m256 half = _mm256_set1_ps(0.5f), margin = _mm256_set1_ps(cCatMullMargin);
    const __m256 top = _mm256_set1_ps(static_cast<float>(rows.maximum + 0.5));
    for (int32_t i = 0; i < count; i += 32) {
        const __m256 v0 = CatMullBlend(p0 + i, p1 + i, p2 + i, p3 + i, w0, w1, w2, w3, half, top);
        const __m256 v1 = CatMullBlend(p0 + i + 8, p1 + i + 8, p2 + i + 8, p3 + i + 8, w0, w1, w2, w3, half, top);
        const __m256 v2 = CatMullBlend(p0 + i + 16, p1 + i + 16, p2 + i + 16, p3 + i + 16, w0, w1, w2, w3, half, top);
        const __m256 v3 = CatMullBlend(p0 + i + 24, p1 + i + 24, p2 + i + 24, p3 + i + 24, w0, w1, w2, w3, half, top);
        StoreStep(PackTruncated(v0, v1, v2, v3), i, count, out);
        const uint32_t lanes =
            DoubtLanes(NearWhole(v0, margin), NearWhole(v1, margin), NearWhole(v2, margin), NearWhole(v3, margin));
        if (lanes) Redo(rows, i, lanes, count, out, CatMullSample);
    }
}
#endif

} // namespace

GImageResampler::GImageResampler(GInStream& source, const GSizeBase<int32_t>& inSize, int32_t components,
                                 int32_t bits, const GSizeBase<int32_t>& outSize, ResampleMethod method)
    : mInWidth(inSize.GetWidth()), mInHeight(inSize.GetHeight()),
      mComponents(components), mBits(bits), mOutWidth(outSize.GetWidth()), mOutHeight(outSize.GetHeight()),
      mMethod(method)
{
    mSource = &source;
    SetUp(inSize);
}

GImageResampler::GImageResampler(GInStream* source, const GSizeBase<int32_t>& inSize, int32_t components,
                                 int32_t bits, const GSizeBase<int32_t>& outSize, ResampleMethod method)
    : mInWidth(inSize.GetWidth()), mInHeight(inSize.GetHeight()),
      mComponents(components), mBits(bits), mOutWidth(outSize.GetWidth()), mOutHeight(outSize.GetHeight()),
      mMethod(method)
{
    mSource = source;
    mOwnsSource = true;
    SetUp(inSize);
}

GImageResampler::GImageResampler(const GImageResampler& other, GInStream* source)
    : GImageRowFilter(other)
{
    mSource = source;
    mOwnsSource = true;
    TakeState(other);
    mCache.SetSource(source);
}

void GImageResampler::TakeState(const GImageResampler& other)
{
    mHasInner = other.mHasInner;
    mInWidth = other.mInWidth;
    mInHeight = other.mInHeight;
    mComponents = other.mComponents;
    mBits = other.mBits;
    mBytesPerSample = other.mBytesPerSample;
    mMaximum = other.mMaximum;
    mOutWidth = other.mOutWidth;
    mOutHeight = other.mOutHeight;
    mMethod = other.mMethod;
    mScaleX = other.mScaleX;
    mScaleY = other.mScaleY;
    mOffsetX = other.mOffsetX;
    mOffsetY = other.mOffsetY;
    mOutRowSize = other.mOutRowSize;
    mBlockWidth = other.mBlockWidth;
    mBlockHeight = other.mBlockHeight;
    mLeftEdge = other.mLeftEdge;
    mCache = other.mCache;
    mNextRow = other.mNextRow;
    mLeftover = other.mLeftover;
    // The work space is made again from the new settings.
    mColumnStart.clear();
    for (int32_t& row : mPassedRow) row = INT32_MIN;
}

GImageResampler& GImageResampler::operator=(GImageResampler& other)
{
    if (this == &other) return *this;
    TakeSource(other);
    TakeState(other);
    return *this;
}

GInStream* GImageResampler::CreateClone() const
{
    GInStream* source = mSource->CreateClone();
    return source ? new GImageResampler(*this, source) : nullptr;
}

double GImageResampler::GetLowThreshold(ResampleMethod method)
{
    return cMethods[method].lowThreshold;
}

bool GImageResampler::IsValidBlockSize(uint32_t block, uint32_t size, uint32_t count)
{
    return static_cast<uint64_t>(block) * count >= size && static_cast<uint64_t>(block) * (count - 1) < size;
}

uint32_t GImageResampler::GetInBetweenSize(uint32_t input, uint32_t output, ResampleMethod method)
{
    const double threshold = GetLowThreshold(method);
    if (input < output || input <= threshold * output) return input;
    const uint32_t d = static_cast<uint32_t>(input / (threshold * output));
    return (input + d - 1) / d;
}

double GImageResampler::BSplineWeighingFunction(double x)
{
    const auto cube = [](double v) { return v * v * v; };
    return (cube(PositiveRamp(x + 2)) - 4 * cube(PositiveRamp(x + 1)) + 6 * cube(PositiveRamp(x)) -
            4 * cube(PositiveRamp(x - 1))) /
           6;
}

void GImageResampler::CalculateScales()
{
    mScaleX = static_cast<double>(mInWidth) / mOutWidth;
    mScaleY = static_cast<double>(mInHeight) / mOutHeight;
    mOffsetX = mScaleX < 1 ? 0 : mScaleX * 0.5 - 0.5;
    mOffsetY = mScaleY < 1 ? 0 : mScaleY * 0.5 - 0.5;
}

void GImageResampler::SetUp(const GSizeBase<int32_t>& inSize)
{
    // The widest row held, the input's with its edges as the row cache's 32-bit samples, checked
    // before any is made.
    RowBytes(int64_t(mInWidth) + cMethods[mMethod].leftEdge + cMethods[mMethod].rightEdge, mComponents, 4);
    CalculateScales();
    if (mBits >= 8) {
        mBytesPerSample = mBits / 8;
        mMaximum = std::pow(256.0, mBytesPerSample) - 1;
    } else {
        ExpandSource(inSize, mComponents, mBits);
        mBytesPerSample = 1;
        // Expanded samples keep their depth's range, so clamping stops at its maximum.
        mMaximum = MaximumSample(mBits);
    }
    const int32_t midWidth = static_cast<int32_t>(GetInBetweenSize(mInWidth, mOutWidth, mMethod));
    const int32_t midHeight = static_cast<int32_t>(GetInBetweenSize(mInHeight, mOutHeight, mMethod));
    if (midWidth != mInWidth || midHeight != mInHeight) {
        const GSizeBase<int32_t> mid(midWidth, midHeight);
        const int32_t bits = mBits > 8 ? mBits : 8;
        mSource = mOwnsSource ? new GImageResampler(mSource, inSize, mComponents, bits, mid, cBlockAverage)
                              : new GImageResampler(*mSource, inSize, mComponents, bits, mid, cBlockAverage);
        mOwnsSource = true;
        mHasInner = true;
        mInWidth = midWidth;
        mInHeight = midHeight;
        CalculateScales();
    }
    mOutRowSize = RowBytes(mOutWidth, mComponents, mBytesPerSample);
    mCache.Initialize(mSource, GSizeBase<int32_t>(mInWidth, mInHeight), mComponents, mBytesPerSample);
    mLeftEdge = cMethods[mMethod].leftEdge;
    mCache.SetEdgeSizes(mLeftEdge, cMethods[mMethod].rightEdge);
    if (mMethod == cBlockAverage) {
        mBlockWidth = static_cast<int32_t>(CalculateBlockSize(mInWidth, mOutWidth));
        mBlockHeight = static_cast<int32_t>(CalculateBlockSize(mInHeight, mOutHeight));
    }
    mCache.SetDecoding(!WorksOnBytes());
}

bool GImageResampler::WorksOnBytes() const
{
    return mBytesPerSample == 1 && (mMethod == cBilinear || mMethod == cCatmullRom || mMethod == cBSpline ||
                                    (mMethod == cBlockAverage && mBlockHeight <= cMaxByteBlockRows));
}

double GImageResampler::MakeValue(int32_t x, int32_t c, const double* wy) const
{
    const int32_t sx = mColumnStart[static_cast<size_t>(x)];
    switch (mMethod) {
    case cMean3x3: {
        double sum = 0;
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t i = -1; i <= 1; ++i) sum += Sample(r, sx + i, c);
        return sum / 9 + 0.5;
    }
    case cNearest: return Sample(0, sx, c);
    case cBSpline: {
        const double* wx = &mColumnWeights[static_cast<size_t>(x) * 4];
        double sum = 0;
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t i = 0; i < 4; ++i) sum += Sample(r, sx - 1 + i, c) * wy[r] * wx[i];
        return sum + 0.5;
    }
    default: return 0;
    }
}

void GImageResampler::PrepareColumns()
{
    mColumnStart.resize(static_cast<size_t>(mOutWidth));
    mColumnFraction.resize(static_cast<size_t>(mOutWidth));
    for (int32_t x = 0; x < mOutWidth; ++x) {
        const double px = x * mScaleX + mOffsetX;
        const int32_t sx = static_cast<int32_t>(px);
        mColumnStart[static_cast<size_t>(x)] = sx;
        mColumnFraction[static_cast<size_t>(x)] = px - sx;
    }
    if (mMethod == cBSpline) {
        mColumnWeights.resize(static_cast<size_t>(mOutWidth) * 4);
        for (size_t x = 0; x < mColumnFraction.size(); ++x) {
            const double fx = mColumnFraction[x];
            double* wx = &mColumnWeights[x * 4];
            wx[0] = BSplineWeighingFunction(-fx - 1);
            wx[1] = BSplineWeighingFunction(-fx);
            wx[2] = BSplineWeighingFunction(1 - fx);
            wx[3] = BSplineWeighingFunction(2 - fx);
        }
        return;
    }
    if (mMethod == cCatmullRom && WorksOnBytes()) {
        const size_t n = static_cast<size_t>(mOutWidth) * mComponents;
        mSampleAt.resize(n);
        mSampleFraction.resize(n);
        for (int32_t x = 0; x < mOutWidth; ++x)
            for (int32_t c = 0; c < mComponents; ++c) {
                const size_t i = static_cast<size_t>(x) * mComponents + c;
                mSampleAt[i] = (mColumnStart[static_cast<size_t>(x)] + mLeftEdge - 1) * mComponents + c;
                mSampleFraction[i] = mColumnFraction[static_cast<size_t>(x)];
            }
        PrepareFloatGroups(4);
        return;
    }
    if (mMethod != cBilinear || !WorksOnBytes()) return;
    const size_t n = static_cast<size_t>(mOutWidth);
    mColumnAt.resize(n);
    mColumnNext.resize(n);
    mColumnWeight.resize(n);
    mColumnsExact = true;
    mColumnsCoarse = true;
    mColumnsPaired = true;
    for (size_t x = 0; x < n; ++x) {
        const int32_t sx = mColumnStart[x];
        const double fx = mColumnFraction[x];
        mColumnAt[x] = (sx + mLeftEdge) * mComponents;
        mColumnNext[x] = ((sx + 1 < mInWidth ? sx + 1 : sx) + mLeftEdge) * mComponents;
        const double scaled = fx * cWeightOne;
        mColumnWeight[x] = static_cast<uint32_t>(scaled);
        if (mColumnWeight[x] != scaled) mColumnsExact = false;
        if (mColumnWeight[x] != scaled || mColumnWeight[x] % (1u << (cWeightBits - cCoarseWeightBits)) != 0)
            mColumnsCoarse = false;
        if (scaled != cWeightOne / 2 || mColumnAt[x] != static_cast<int32_t>(2 * x) * mComponents ||
            mColumnNext[x] != mColumnAt[x] + mComponents)
            mColumnsPaired = false;
    }
    // Rows that the integer forms cannot take go through the formula's floats or doubles, pass by
    // pass; in doubles pixels of 3 or 4 samples a pixel at a time, others a sample at a time.
    if (!HasFloatLanes() && (mComponents == 3 || mComponents == 4)) return;
    const size_t samples = n * static_cast<size_t>(mComponents);
    mSampleAt.resize(samples);
    mSampleNext.resize(samples);
    mSampleFraction.resize(samples);
    for (size_t x = 0; x < n; ++x)
        for (int32_t c = 0; c < mComponents; ++c) {
            const size_t i = x * mComponents + c;
            mSampleAt[i] = mColumnAt[x] + c;
            mSampleNext[i] = mColumnNext[x] + c;
            mSampleFraction[i] = mColumnFraction[x];
        }
    PrepareFloatGroups(2);
}

void GImageResampler::PrepareFloatGroups(int32_t taps)
{
    mFloatLanes = HasFloatLanes();
    if (!mFloatLanes) return;
    const int32_t step = mComponents;
    const size_t count = static_cast<size_t>(mOutWidth) * mComponents;
    const size_t padded = (count + 31) / 32 * 32;
    const int32_t rowBytes = (mInWidth + cMethods[mMethod].leftEdge + cMethods[mMethod].rightEdge) * mComponents;
    const int32_t lastAt = mSampleAt[count - 1];
    mSampleAt.resize(padded, lastAt);
    if (taps == 2) {
        const int32_t lastNext = mSampleNext[count - 1];
        mSampleNext.resize(padded, lastNext);
    }
    mFloatFraction.resize(padded);
    for (size_t i = 0; i < padded; ++i) mFloatFraction[i] = static_cast<float>(mSampleFraction[std::min(i, count - 1)]);
    const size_t groups = padded / 8;
    mScalarGroups.clear();
    // Groups read sample by sample read zeros through windows at the row's start first. The picks
    // of later taps add whole pixels to those of the first; a zeroing pick must keep its high bit.
    if (rowBytes < 16 || (taps - 1) * step > 0x7F) {
        mGroupWindows.clear();
        mGroupMasks.clear();
        for (size_t g = 0; g < groups; ++g) mScalarGroups.push_back(static_cast<int32_t>(g));
        return;
    }
    mGroupWindows.assign(2 * groups, 0);
    mGroupMasks.assign(8 * groups, 0x80);
    for (size_t g = 0; g < groups; ++g) {
        int32_t starts[2];
        bool fits = true;
        for (size_t half = 0; half < 2 && fits; ++half) {
            const size_t first = 8 * g + 4 * half;
            int32_t low = INT32_MAX, high = INT32_MIN;
            for (size_t j = first; j < first + 4; ++j) {
                low = std::min(low, mSampleAt[j]);
                high = std::max(high, mSampleAt[j] + (taps - 1) * step);
                if (taps == 2 && mSampleNext[j] != mSampleAt[j] + step) fits = false;
            }
            // A window that would run past the row starts earlier.
            starts[half] = std::min(low, rowBytes - 16);
            if (starts[half] < 0 || high - starts[half] >= 16) fits = false;
        }
        if (!fits) {
            mScalarGroups.push_back(static_cast<int32_t>(g));
            continue;
        }
        for (size_t half = 0; half < 2; ++half) {
            mGroupWindows[2 * g + half] = starts[half];
            for (size_t j = 0; j < 4; ++j)
                mGroupMasks[8 * g + 4 * half + j] =
                    static_cast<unsigned char>(mSampleAt[8 * g + 4 * half + j] - starts[half]);
        }
    }
}

int32_t GImageResampler::PassSlot(int32_t first, int32_t window, bool& fresh)
{
    const int32_t row = first + window;
    fresh = false;
    for (int32_t i = 0; i < 4; ++i)
        if (mPassedRow[i] == row) return i;
    // Rows only move forward: a row outside this window is not needed again.
    int32_t slot = 0;
    while (mPassedRow[slot] >= first && mPassedRow[slot] <= first + 3) ++slot;
    mPassedRow[slot] = row;
    fresh = true;
    return slot;
}

#if G_RESAMPLER_FLOATS
const float* GImageResampler::PassAlongFloats(int32_t first, int32_t window)
{
    bool fresh;
    std::vector<float>& values = mFloatPassed[PassSlot(first, window, fresh)];
    if (!fresh) return values.data();
    values.resize(mFloatFraction.size());
    const bool linear = mMethod == cBilinear;
    const FloatGroups groups = {mGroupWindows.data(),
                                mGroupMasks.data(),
                                mFloatFraction.data(),
                                mSampleAt.data(),
                                linear ? mSampleNext.data() : nullptr,
                                mComponents,
                                static_cast<int32_t>(mGroupWindows.size() / 2),
                                mScalarGroups.data(),
                                static_cast<int32_t>(mScalarGroups.size())};
    const unsigned char* bytes = mCache.Get(window).GetBytes();
    if (linear)
        AlongFloats<2>(bytes, groups, values.data());
    else
        AlongFloats<4>(bytes, groups, values.data());
    return values.data();
}
#endif

const double* GImageResampler::PassAlong(int32_t first, int32_t window)
{
    bool fresh;
    std::vector<double>& values = mPassed[PassSlot(first, window, fresh)];
    if (!fresh) return values.data();
    values.resize(static_cast<size_t>(mOutWidth) * mComponents);
    const GScanline& line = mCache.Get(window);
    if (mMethod == cBilinear && (mComponents == 3 || mComponents == 4)) {
        const size_t count = static_cast<size_t>(line.GetByteCount());
        mWidened.resize(count + 1);
        Widen(line.GetBytes(), count, mWidened.data());
        mWidened[count] = 0;
        values.resize(values.size() + 1);
        LinearAlongPixels(mWidened.data(), mColumnAt.data(), mColumnNext.data(), mColumnFraction.data(), mOutWidth,
                          mComponents, values.data());
        return values.data();
    }
    if (mMethod == cBilinear) {
        LinearAlong(line.GetBytes(), mSampleAt.data(), mSampleNext.data(), mSampleFraction.data(),
                    static_cast<int32_t>(values.size()), values.data());
        return values.data();
    }
    if (WorksOnBytes()) {
        CatMullAlong(line.GetBytes(), mComponents, mSampleAt.data(), mSampleFraction.data(),
                     static_cast<int32_t>(values.size()), values.data());
        return values.data();
    }
    for (int32_t x = 0; x < mOutWidth; ++x) {
        const int32_t sx = mColumnStart[static_cast<size_t>(x)] + mLeftEdge;
        const double fx = mColumnFraction[static_cast<size_t>(x)];
        for (int32_t c = 0; c < mComponents; ++c)
            values[static_cast<size_t>(x) * mComponents + c] =
                CatMull(fx, line.Get(sx - 1, c), line.Get(sx, c), line.Get(sx + 1, c), line.Get(sx + 2, c));
    }
    return values.data();
}

void GImageResampler::WriteBytes(unsigned char* out, int32_t sy, double fy, const double* wy)
{
    switch (mMethod) {
    case cCatmullRom: {
        // Each image row's pass along x serves every output row whose window holds it; sample i of
        // the output row, whatever its pixel and component.
#if G_RESAMPLER_FLOATS
        if (mFloatLanes) {
            const float* passed[4];
            for (int32_t r = 0; r < 4; ++r) passed[r] = PassAlongFloats(sy - 1, r);
            const CatMullRows rows = {{mCache.Get(0).GetBytes(), mCache.Get(1).GetBytes(), mCache.Get(2).GetBytes(),
                                       mCache.Get(3).GetBytes()},
                                      mScaleX, mOffsetX, fy, mMaximum, mComponents};
            CatMullAcrossFloats(passed, rows, mOutWidth * mComponents, out);
            return;
        }
#endif
        const double* h[4];
        for (int32_t r = 0; r < 4; ++r) h[r] = PassAlong(sy - 1, r);
        CatMullAcross(h, fy, mMaximum, mOutWidth * mComponents, out);
        return;
    }
    case cBilinear: WriteBilinearBytes(out, sy, fy); return;
    case cBlockAverage: WriteBlockAverageBytes(out); return;
    default: WriteBSplineBytes(out, wy); return;
    }
}

void GImageResampler::WriteRow(GScanline& writer, int32_t sy, double fy, const double* wy)
{
    switch (mMethod) {
    case cCatmullRom: {
        const double* h[4];
        for (int32_t r = 0; r < 4; ++r) h[r] = PassAlong(sy - 1, r);
        const int32_t n = mOutWidth * mComponents;
        GScanline samples(mRow, mBytesPerSample, 1);
        for (int32_t i = 0; i < n; ++i) {
            const double v = CatMull(fy, h[0][i], h[1][i], h[2][i], h[3][i]) + 0.5;
            samples.Set(i, 0, static_cast<uint32_t>(std::min(std::max(v, 0.0), mMaximum)));
        }
        return;
    }
    case cBilinear: {
        const GScanline& upper = mCache.Get(0);
        const GScanline& lower = mCache.Get(sy < mInHeight - 1 ? 1 : 0);
        for (int32_t x = 0; x < mOutWidth; ++x) {
            const int32_t sx = mColumnStart[static_cast<size_t>(x)];
            const double fx = mColumnFraction[static_cast<size_t>(x)];
            const int32_t next = (sx + 1 < mInWidth ? sx + 1 : sx) + mLeftEdge;
            const int32_t at = sx + mLeftEdge;
            for (int32_t c = 0; c < mComponents; ++c) {
                const double a = upper.Get(at, c), b = upper.Get(next, c);
                const double cc = lower.Get(at, c), d = lower.Get(next, c);
                const double v = (1 - fy) * ((1 - fx) * a + fx * b) + fy * ((1 - fx) * cc + fx * d) + 0.5;
                writer.Set(x, c, static_cast<uint32_t>(v));
            }
        }
        return;
    }
    case cBlockAverage: {
        // 64 bits: a block of 16-bit samples may sum beyond 32 bits. The sums are exact, so adding
        // the block's rows column by column first, then the columns of each block, gives the same
        // values with far less work per pixel.
        const int32_t ch = mCache.NrLines();
        const size_t inCount = static_cast<size_t>(mInWidth) * mComponents;
        mColumnSums.resize(inCount);
        uint64_t* columns = mColumnSums.data();
        const uint32_t* firstRow = mCache.Get(0).GetSamples();
        for (size_t i = 0; i < inCount; ++i) columns[i] = firstRow[i];
        for (int32_t r = 1; r < ch; ++r) {
            const uint32_t* samples = mCache.Get(r).GetSamples();
            for (size_t i = 0; i < inCount; ++i) columns[i] += samples[i];
        }
        const size_t n = static_cast<size_t>(mOutWidth) * mComponents;
        mBlockSums.assign(n, 0);
        uint64_t* sums = mBlockSums.data();
        for (int32_t x = 0; x < mOutWidth; ++x) {
            const int32_t first = x * mBlockWidth;
            const int32_t cw = mBlockWidth < mInWidth - first ? mBlockWidth : mInWidth - first;
            if (cw <= 0) continue;
            const uint64_t* s = columns + static_cast<size_t>(first) * mComponents;
            uint64_t* into = sums + static_cast<size_t>(x) * mComponents;
            for (int32_t i = 0; i < cw; ++i, s += mComponents)
                for (int32_t c = 0; c < mComponents; ++c) into[c] += s[c];
        }
        // The sums stay below 2^63 and convert exactly through signed integers, which is quicker.
        unsigned char* bytes = mRow.GetWritePtr();
        for (int32_t x = 0; x < mOutWidth; ++x) {
            const int32_t first = x * mBlockWidth;
            const int32_t cw = mBlockWidth < mInWidth - first ? mBlockWidth : mInWidth - first;
            const double area = static_cast<double>(cw) * ch;
            for (int32_t c = 0; c < mComponents; ++c) {
                const size_t i = static_cast<size_t>(x) * mComponents + c;
                const double v = cw <= 0 ? 0 : 0.5 + static_cast<double>(static_cast<int64_t>(sums[i])) / area;
                if (mBytesPerSample == 1)
                    bytes[i] = static_cast<unsigned char>(static_cast<uint32_t>(v));
                else
                    writer.Set(x, c, static_cast<uint32_t>(v));
            }
        }
        return;
    }
    default: {
        const bool clamp = mMethod == cBSpline;
        for (int32_t x = 0; x < mOutWidth; ++x)
            for (int32_t c = 0; c < mComponents; ++c) {
                double v = MakeValue(x, c, wy);
                if (clamp) {
                    if (v < 0) v = 0;
                    if (v > mMaximum) v = mMaximum;
                }
                writer.Set(x, c, static_cast<uint32_t>(v));
            }
        return;
    }
    }
}

void GImageResampler::WriteBilinearBytes(unsigned char* out, int32_t sy, double fy)
{
    const unsigned char* upper = mCache.Get(0).GetBytes();
    const unsigned char* lower = mCache.Get(sy < mInHeight - 1 ? 1 : 0).GetBytes();
    const int32_t components = mComponents;
    const double scaledY = fy * cWeightOne;
    const uint32_t q = static_cast<uint32_t>(scaledY);
    const size_t count = static_cast<size_t>(mCache.Get(0).GetByteCount());
    const uint32_t coarse = (1u << (cWeightBits - cCoarseWeightBits)) - 1;
    if (mColumnsPaired && scaledY == cWeightOne / 2) {
        // Halfway between pairs of pixels both ways: the formula is the rounded mean of each 2 x 2.
        MeanOfTwoByTwo(upper, lower, mOutWidth, components, out);
        return;
    }
    if (mColumnsCoarse && q == scaledY && (q & coarse) == 0) {
        BlendBilinear<cCoarseWeightBits>(upper, lower, count, q >> (cWeightBits - cCoarseWeightBits), mCoarseBlend,
                                         mColumnAt.data(), mColumnNext.data(), mColumnWeight.data(), mOutWidth,
                                         components, out);
        return;
    }
    if (mColumnsExact && q == scaledY) {
        BlendBilinear<cWeightBits>(upper, lower, count, q, mBlend, mColumnAt.data(), mColumnNext.data(),
                                   mColumnWeight.data(), mOutWidth, components, out);
        return;
    }
    // The general formula, its steps in the same order as for deeper samples: each image row's
    // pass along x serves every output row that blends it.
#if G_RESAMPLER_FLOATS
    if (mFloatLanes) {
        const float* h0 = PassAlongFloats(sy, 0);
        const float* h1 = sy < mInHeight - 1 ? PassAlongFloats(sy, 1) : h0;
        const LinearRows rows = {upper, lower, mScaleX, mOffsetX, fy, components, mInWidth - 1};
        LinearAcrossFloats(h0, h1, rows, mOutWidth * components, out);
        return;
    }
#endif
    const double* h0 = PassAlong(sy, 0);
    const double* h1 = sy < mInHeight - 1 ? PassAlong(sy, 1) : h0;
    LinearAcross(h0, h1, fy, mOutWidth * components, out);
}

void GImageResampler::WriteBSplineBytes(unsigned char* out, const double* wy)
{
    // The general formula's products and sums in its order, on the bytes.
    const unsigned char* rows[4];
    for (int32_t r = 0; r < 4; ++r) rows[r] = mCache.Get(r).GetBytes();
    const int32_t components = mComponents;
    for (int32_t x = 0; x < mOutWidth; ++x) {
        const double* wx = &mColumnWeights[static_cast<size_t>(x) * 4];
        const int32_t at = (mColumnStart[static_cast<size_t>(x)] + mLeftEdge - 1) * components;
        for (int32_t c = 0; c < components; ++c) {
            double sum = 0;
            for (int32_t r = 0; r < 4; ++r)
                for (int32_t i = 0; i < 4; ++i)
                    sum += static_cast<double>(rows[r][at + i * components + c]) * wy[r] * wx[i];
            double v = sum + 0.5;
            if (v < 0) v = 0;
            if (v > mMaximum) v = mMaximum;
            *out++ = static_cast<unsigned char>(static_cast<uint32_t>(v));
        }
    }
}

void GImageResampler::WriteBlockAverageBytes(unsigned char* out)
{
    // Column sums of the block's rows, as in the general path, then the sums of each block's
    // columns: 16 bits hold those of blocks of up to cMaxTableArea pixels, 32 bits the column
    // sums of up to cMaxByteBlockRows rows.
    const int32_t ch = mCache.NrLines();
    const int32_t components = mComponents;
    const size_t inCount = static_cast<size_t>(mInWidth) * components;
    const uint64_t fullArea = static_cast<uint64_t>(mBlockWidth) * static_cast<uint64_t>(ch);
    if (fullArea > cMaxTableArea) {
        mByteColumnSums.resize(inCount);
        SumColumns(mCache, 0, inCount, mByteColumnSums.data());
        AverageRest(mByteColumnSums.data(), 0, mOutWidth, mBlockWidth, mInWidth, ch, components, out);
        return;
    }
    mSmallColumnSums.resize(inCount);
    uint16_t* columns = mSmallColumnSums.data();
    if (fullArea != mAveragesArea) MakeAverages(fullArea, ch);
    // Blocks wholly inside the row, then at most one cut short, then blocks beyond the row.
    const int32_t inside = mInWidth / mBlockWidth < mOutWidth ? mInWidth / mBlockWidth : mOutWidth;
    const size_t insideCount = static_cast<size_t>(inside) * mBlockWidth * components;
    if (mBlockWidth == 2 && ch == 2 && mAveragesShift == 2 && inside > 0) {
        // Blocks of 2 x 2, the common in-between stage, straight from the two rows.
        MeanOfTwoByTwo(mCache.Get(0).GetBytes(), mCache.Get(1).GetBytes(), inside, components, out);
        SumColumns(mCache, insideCount, inCount, columns);
    } else if (mAveragesShift >= 0 && mBlockWidth <= 4 && inside > 0) {
        // The averages of every run of a block's width along the row, in whole-row passes, then
        // the runs that start the blocks.
        const size_t span = insideCount - static_cast<size_t>(mBlockWidth - 1) * components;
        mBlockSums16.resize(span);
        // The sums, half the area added, stay below 2^16.
        uint16_t* sums = mBlockSums16.data();
        const uint16_t half = static_cast<uint16_t>(fullArea / 2);
        if (mBlockWidth == 1) {
            SumColumns(mCache, 0, inCount, columns);
            for (size_t k = 0; k < span; ++k) sums[k] = static_cast<uint16_t>(columns[k] + half);
        } else {
            SumColumns(mCache, 0, inCount, columns);
            const uint16_t* second = columns + components;
            for (size_t k = 0; k < span; ++k) sums[k] = static_cast<uint16_t>(columns[k] + second[k] + half);
        }
        for (int32_t i = 2; i < mBlockWidth; ++i) {
            const uint16_t* next = columns + static_cast<size_t>(i) * components;
            for (size_t k = 0; k < span; ++k) sums[k] = static_cast<uint16_t>(sums[k] + next[k]);
        }
        const size_t count = static_cast<size_t>(inside) * components;
        mPickedSums.resize(count);
        uint16_t* picked = mPickedSums.data();
        const size_t stride = static_cast<size_t>(mBlockWidth) * components;
        switch (components) {
        case 1: PickRuns<1>(sums, stride, inside, picked); break;
        case 2: PickRuns<2>(sums, stride, inside, picked); break;
        case 3: PickRuns<3>(sums, stride, inside, picked); break;
        case 4: PickRuns<4>(sums, stride, inside, picked); break;
        default: PickRuns<0>(sums, stride, inside, picked, components); break;
        }
        const int32_t shift = mAveragesShift;
        for (size_t j = 0; j < count; ++j) out[j] = static_cast<unsigned char>(picked[j] >> shift);
    } else {
        SumColumns(mCache, 0, inCount, columns);
        const unsigned char* averages = mAverages.data();
        if (mBlockWidth == 2 && components == 3)
            LookUpBlocks<2, 3>(columns, inside, averages, out);
        else if (mBlockWidth == 2 && components == 1)
            LookUpBlocks<2, 1>(columns, inside, averages, out);
        else
            LookUpBlocks<0, 0>(columns, inside, averages, out, mBlockWidth, components);
    }
    AverageRest(columns, inside, mOutWidth, mBlockWidth, mInWidth, ch, components,
                out + static_cast<size_t>(inside) * components);
}

void GImageResampler::MakeAverages(uint64_t area, int32_t rows)
{
    // Each entry from the formula itself; where the area is a power of two, rounding by a shift
    // is used instead when it gives every entry.
    const double size = static_cast<double>(mBlockWidth) * rows;
    mAverages.resize(static_cast<size_t>(255 * area + 1));
    for (size_t sum = 0; sum < mAverages.size(); ++sum) {
        const double v = 0.5 + static_cast<double>(static_cast<int64_t>(sum)) / size;
        mAverages[sum] = static_cast<unsigned char>(static_cast<uint32_t>(v));
    }
    mAveragesArea = area;
    mAveragesShift = -1;
    int32_t shift = 0;
    while ((uint64_t{1} << shift) < area) ++shift;
    if ((uint64_t{1} << shift) != area) return;
    const size_t half = (size_t{1} << shift) >> 1;
    for (size_t sum = 0; sum < mAverages.size(); ++sum)
        if (((sum + half) >> shift) != mAverages[sum]) return;
    mAveragesShift = shift;
}

bool GImageResampler::AppendNextRow(GBuffer& out)
{
    if (mNextRow >= mOutHeight) return false;
    const int32_t y = mNextRow++;
    const double py = y * mScaleY + mOffsetY;
    const int32_t sy = static_cast<int32_t>(py);
    const double fy = py - sy;
    double wy[4] = {0, 0, 0, 0};
    switch (mMethod) {
    case cMean3x3: mCache.BuildCache(sy - 1, sy + 1); break;
    case cNearest: mCache.BuildCache(sy, sy); break;
    case cCatmullRom: mCache.BuildCache(sy - 1, sy + 2); break;
    case cBilinear: mCache.BuildCache(sy, sy + 1); break;
    case cBSpline:
        mCache.BuildCache(sy - 1, sy + 2);
        wy[0] = BSplineWeighingFunction(fy + 1);
        wy[1] = BSplineWeighingFunction(fy);
        wy[2] = BSplineWeighingFunction(fy - 1);
        wy[3] = BSplineWeighingFunction(fy - 2);
        break;
    case cBlockAverage: {
        const int32_t top = y * mBlockHeight;
        const int32_t ch = mBlockHeight < mInHeight - top ? mBlockHeight : mInHeight - top;
        if (ch <= 0) {
            // A block wholly below the image: it repeats the last row.
            mCache.BuildCache(mInHeight - 1 > top ? top : mInHeight - 1, mInHeight - 1);
        } else {
            mCache.BuildCache(top, top + ch - 1);
        }
        break;
    }
    }
    if (mColumnStart.size() != static_cast<size_t>(mOutWidth)) PrepareColumns();
    const int64_t needed = static_cast<int64_t>(out.GetLength()) + mOutRowSize;
    if (mBits == 8 && WorksOnBytes() && needed <= cMostInPlace) {
        // Rows of bytes are made in place at the end of out, which saves copying each. A length
        // allocates just that, so out is given room in powers of two first, lest each row of one
        // read move the whole buffer.
        const int32_t at = out.GetLength();
        int64_t room = 64;
        while (room < needed) room *= 2;
        out.Allocate(static_cast<int32_t>(room));
        out.SetLength(static_cast<int32_t>(needed));
        WriteBytes(out.GetWritePtr() + at, sy, fy, wy);
        return true;
    }
    mRow.SetLength(mOutRowSize);
    if (WorksOnBytes()) {
        WriteBytes(mRow.GetWritePtr(), sy, fy, wy);
    } else {
        GScanline writer(mRow, mBytesPerSample, mComponents);
        WriteRow(writer, sy, fy, wy);
    }
    AppendPacked(mRow, mBits, out);
    return true;
}
