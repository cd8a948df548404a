#include "GAdler32.h"

#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__)
#define G_ADLER32_AVX2 1
#include <immintrin.h>
#else
#define G_ADLER32_AVX2 0
#endif

namespace {

const uint32_t cBase = 65521;
// The most bytes whose sums cannot pass 2^32 from values below the base: 255 n (n + 1) / 2 +
// (n + 1) (cBase - 1) < 2^32.
const size_t cMostBeforeModulo = 5552;

uint32_t UpdatePlain(uint32_t adler, const unsigned char* data, size_t count)
{
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    while (count > 0) {
        size_t n = count < cMostBeforeModulo ? count : cMostBeforeModulo;
        count -= n;
        for (; n >= 8; n -= 8, data += 8) {
            a += data[0]; b += a;
            a += data[1]; b += a;
            a += data[2]; b += a;
            a += data[3]; b += a;
            a += data[4]; b += a;
            a += data[5]; b += a;
            a += data[6]; b += a;
            a += data[7]; b += a;
        }
        for (; n > 0; --n) {
            a += *data++;
            b += a;
        }
        a %= cBase;
        b %= cBase;
    }
    return (b << 16) | a;
}

#if G_ADLER32_AVX2

__attribute__((target("avx2"))) inline uint32_t SumLanes(__m256i v)
{
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(s));
}

// Per 32-byte block: the byte sum by psadbw, and the sum of each byte weighted by 32 less its
// place by pmaddubsw; the high half gains 32 times the low half as it stood before each block.
// The lanes are reduced at the same spacing as the plain loop, so none of them passes 2^32.
__attribute__((target("avx2"))) uint32_t UpdateAVX2(uint32_t adler, const unsigned char* data, size_t count)
{
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15,
                                             14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i zero = _mm256_setzero_si256();
    while (count >= 32) {
        size_t blocks = (count < cMostBeforeModulo ? count : cMostBeforeModulo) / 32;
        count -= blocks * 32;
        __m256i sums = zero, sumsBefore = zero, weighted = zero;
        b += a * 32 * static_cast<uint32_t>(blocks);
        for (; blocks > 0; --blocks, data += 32) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
            sumsBefore = _mm256_add_epi32(sumsBefore, sums);
            sums = _mm256_add_epi32(sums, _mm256_sad_epu8(bytes, zero));
            weighted = _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(bytes, weights), ones));
        }
        a += SumLanes(sums);
        b += 32 * SumLanes(sumsBefore) + SumLanes(weighted);
        a %= cBase;
        b %= cBase;
    }
    return count > 0 ? UpdatePlain((b << 16) | a, data, count) : (b << 16) | a;
}

#endif

} // namespace

uint32_t GAdler32::Update(uint32_t adler, const unsigned char* data, size_t count)
{
#if G_ADLER32_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return UpdateAVX2(adler, data, count);
#endif
    return UpdatePlain(adler, data, count);
}
