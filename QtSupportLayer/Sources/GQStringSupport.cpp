// QtSupportLayer/Sources/GQStringSupport.cpp - text conversions between the framework and Qt.
#include "GQStringSupport.h"

#include "GBQCStringSupport.h"
#include "GStringPool.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include <immintrin.h>

namespace GQStringSupport {

namespace {

/// What the units of a text hold before their first U+0000.
struct UnitScan
{
    int32_t length = 0;      ///< the units before the first U+0000
    int32_t utf8Length = 0;  ///< their UTF-8 bytes
    bool hasLoneSurrogate = false;
};

/// Whether the processor has 256-bit integer vectors.
bool HasWideVectors()
{
    static const bool wide = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return wide;
}

/// What the blocks of units before `next` hold: the bytes their UTF-8 takes fewer than three a
/// unit (a surrogate counts two, so that a pair takes four), and whether one of them is a zero
/// or a surrogate out of a pair (a high one last counts as out of a pair).
struct BlockSums
{
    int32_t next = 0;
    int64_t saved = 0;
    bool special = false;
};

/// Whether, in units of which `highs` and `lows` mark the high and low surrogates (bits 2k and
/// 2k + 1 for unit k, as a byte mask of 16-bit compares gives them), every low one follows a
/// high one; `carry` is whether the unit before them was a high one, and becomes whether their
/// last is.
template <typename Mask>
bool LowsFollowHighs(Mask highs, Mask lows, Mask& carry)
{
    constexpr int bits = int(sizeof(Mask) * 8);
    const bool paired = Mask(highs << 2 | carry) == lows;
    carry = highs >> (bits - 2);
    return paired;
}

/// The byte marks of the units of a and then b whose top six bits are those of `kind` (0xD800
/// for high surrogates, 0xDC00 for low ones).
uint32_t SurrogateMarks(__m128i a, __m128i b, uint16_t kind)
{
    const __m128i bits = _mm_set1_epi16(static_cast<short>(0xFC00));
    const __m128i value = _mm_set1_epi16(static_cast<short>(kind));
    return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(a, bits), value))) |
           uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(b, bits), value))) << 16;
}

/// BlockSums of the whole blocks of sixteen units, without a branch inside a block; the sums of
/// up to 4096 blocks are added up in 16-bit lanes before they can wrap.
BlockSums SumBlocks(const unsigned char* units, int32_t n)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i asciiBits = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i twoByteBits = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
    BlockSums sums;
    __m128i zeros = zero;
    uint32_t carry = 0;
    bool unpaired = false;
    int32_t i = 0;
    while (n - i >= 16) {
        __m128i lanes = zero;  // minus the bytes saved
        for (const int32_t end = n - i >= 16 * 4096 ? i + 16 * 4096 : n - 15; i < end; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * i + 16));
            zeros = _mm_or_si128(zeros, _mm_or_si128(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero)));
            for (const __m128i v : {a, b}) {
                const __m128i high = _mm_and_si128(v, twoByteBits);
                const __m128i surrogates = _mm_cmpeq_epi16(high, surrogate);
                lanes = _mm_add_epi16(lanes, _mm_add_epi16(_mm_cmpeq_epi16(_mm_and_si128(v, asciiBits), zero),
                                                           _mm_add_epi16(_mm_cmpeq_epi16(high, zero), surrogates)));
            }
            const uint32_t highs = SurrogateMarks(a, b, 0xD800), lows = SurrogateMarks(a, b, 0xDC00);
            if ((highs | lows | carry) != 0) unpaired |= !LowsFollowHighs(highs, lows, carry);
        }
        alignas(16) int32_t total[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(total), _mm_madd_epi16(lanes, _mm_set1_epi16(1)));
        sums.saved -= int64_t(total[0]) + total[1] + total[2] + total[3];
    }
    sums.next = i;
    sums.special = unpaired || carry != 0 || _mm_movemask_epi8(zeros) != 0;
    return sums;
}

/// SumBlocks with 256-bit vectors, for processors that have them.
__attribute__((target("avx2"))) BlockSums SumBlocksWide(const unsigned char* units, int32_t n)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i asciiBits = _mm256_set1_epi16(static_cast<short>(0xFF80));
    const __m256i twoByteBits = _mm256_set1_epi16(static_cast<short>(0xF800));
    const __m256i surrogate = _mm256_set1_epi16(static_cast<short>(0xD800));
    const __m256i kind = _mm256_set1_epi16(static_cast<short>(0xFC00));
    const __m256i lowSurrogate = _mm256_set1_epi16(static_cast<short>(0xDC00));
    BlockSums sums;
    __m256i zeros = zero;
    uint32_t carry = 0;
    bool unpaired = false;
    int32_t i = 0;
    while (n - i >= 16) {
        __m256i lanes = zero;  // minus the bytes saved
        for (const int32_t end = n - i >= 16 * 4096 ? i + 16 * 4096 : n - 15; i < end; i += 16) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units + 2 * i));
            const __m256i high = _mm256_and_si256(v, twoByteBits);
            const __m256i surrogates = _mm256_cmpeq_epi16(high, surrogate);
            zeros = _mm256_or_si256(zeros, _mm256_cmpeq_epi16(v, zero));
            lanes = _mm256_add_epi16(lanes, _mm256_add_epi16(_mm256_cmpeq_epi16(_mm256_and_si256(v, asciiBits), zero),
                                                             _mm256_add_epi16(_mm256_cmpeq_epi16(high, zero), surrogates)));
            if (_mm256_testz_si256(surrogates, surrogates) && carry == 0) continue;
            const uint32_t highs = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi16(_mm256_and_si256(v, kind), surrogate)));
            const uint32_t lows = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi16(_mm256_and_si256(v, kind), lowSurrogate)));
            unpaired |= !LowsFollowHighs(highs, lows, carry);
        }
        alignas(32) int32_t total[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(total), _mm256_madd_epi16(lanes, _mm256_set1_epi16(1)));
        for (int32_t k = 0; k < 8; ++k) sums.saved -= total[k];
    }
    sums.next = i;
    sums.special = unpaired || carry != 0 || _mm256_movemask_epi8(zeros) != 0;
    return sums;
}

/// The unit at i of n, 0 beyond them.
uint16_t UnitAt(const unsigned char* units, int32_t i, int32_t n)
{
    uint16_t u = 0;
    if (i < n) std::memcpy(&u, units + 2 * i, 2);
    return u;
}

/// Whether the unit at i of n is a surrogate out of a pair; a high one of a pair moves i to its
/// low one.
bool LoneSurrogateAt(const unsigned char* units, int32_t& i, int32_t n)
{
    const uint16_t u = UnitAt(units, i, n);
    if ((u & 0xFC00) != 0xD800 || (UnitAt(units, i + 1, n) & 0xFC00) != 0xDC00) return true;
    ++i;
    return false;
}

/// The units up to the first U+0000, their UTF-8 length and whether a surrogate out of a pair
/// is among them. The blocks are summed first without looking for the zero; only when a zero
/// or a lone surrogate is among the units does a second pass look at them one by one.
UnitScan ScanUnits(const unsigned char* units, int32_t n)
{
    const BlockSums sums = HasWideVectors() ? SumBlocksWide(units, n) : SumBlocks(units, n);
    UnitScan scan;
    // A pair's four bytes are its units' three each less two.
    int64_t saved = sums.saved;
    bool rare = sums.special;
    for (int32_t k = sums.next; k < n && !rare; ++k) {
        const uint16_t u = UnitAt(units, k, n);
        rare = u == 0 || ((u & 0xF800) == 0xD800 && LoneSurrogateAt(units, k, n));
        saved += (u < 0x80) + (u < 0x800) + ((u & 0xF800) == 0xD800 ? 2 : 0);
    }
    if (rare) {
        saved = 0;
        int32_t i = 0;
        for (; i < n; ++i) {
            const uint16_t u = UnitAt(units, i, n);
            if (u == 0) break;
            if ((u & 0xF800) == 0xD800) {
                if (LoneSurrogateAt(units, i, n)) scan.hasLoneSurrogate = true;
                else saved += 2;
            }
            saved += (u < 0x80) + (u < 0x800);
        }
        n = i;
    }
    scan.length = n;
    scan.utf8Length = static_cast<int32_t>(3 * int64_t(n) - saved);
    return scan;
}

/// Copies the leading blocks of sixteen units that hold no zero, no surrogate out of a pair and,
/// when `cr` is not 0, no CR; returns the number of units copied, which never end in a high
/// surrogate.
int32_t CopyPlainBlocks(const unsigned char* units, int32_t n, char16_t* out, uint16_t cr)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i crs = _mm_set1_epi16(static_cast<short>(cr));
    const __m128i twoByteBits = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
    const auto special = [&](__m128i v) {
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, zero), _mm_cmpeq_epi16(v, crs)),
                            _mm_cmpeq_epi16(_mm_and_si128(v, twoByteBits), surrogate));
    };
    int32_t i = 0;
    uint32_t carry = 0;  // whether the last unit copied is a high surrogate
    for (; n - i >= 16; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * i + 16));
        if (carry != 0 || _mm_movemask_epi8(_mm_or_si128(special(a), special(b))) != 0) {
            // Surrogates in pairs are copied as they are, a pair across blocks too.
            const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(a, crs)),
                                               _mm_or_si128(_mm_cmpeq_epi16(b, zero), _mm_cmpeq_epi16(b, crs)));
            uint32_t next = carry;
            if (_mm_movemask_epi8(stops) != 0 || !LowsFollowHighs(SurrogateMarks(a, b, 0xD800), SurrogateMarks(a, b, 0xDC00), next))
                break;
            carry = next;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), b);
    }
    // A pair cut at the end is left whole to the caller.
    return carry != 0 ? i - 1 : i;
}

/// The units of v that are zeros, surrogates or the unit cr.
__attribute__((target("avx2"))) __m256i SpecialUnits(__m256i v, __m256i cr)
{
    const __m256i high = _mm256_and_si256(v, _mm256_set1_epi16(static_cast<short>(0xF800)));
    return _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi16(v, _mm256_setzero_si256()), _mm256_cmpeq_epi16(v, cr)),
                           _mm256_cmpeq_epi16(high, _mm256_set1_epi16(static_cast<short>(0xD800))));
}

/// The units of the four vectors that are cr.
__attribute__((target("avx2"))) __m256i UnitsOf(__m256i a, __m256i b, __m256i c, __m256i d, __m256i cr)
{
    return _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi16(a, cr), _mm256_cmpeq_epi16(b, cr)),
                           _mm256_or_si256(_mm256_cmpeq_epi16(c, cr), _mm256_cmpeq_epi16(d, cr)));
}

/// Whether one of the four vectors holds a zero, a surrogate or (when cr is not 0) the unit cr.
/// Lane by lane minima find them with fewer steps than a test of each vector: a zero is the
/// smallest unit, and less D800 a surrogate becomes one below 0800.
__attribute__((target("avx2"))) bool AnySpecialUnit(__m256i a, __m256i b, __m256i c, __m256i d, __m256i cr, bool hasCR)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lowest = _mm256_min_epu16(_mm256_min_epu16(a, b), _mm256_min_epu16(c, d));
    const __m256i surrogateBase = _mm256_set1_epi16(static_cast<short>(0xD800));
    const __m256i fromSurrogates = _mm256_min_epu16(_mm256_min_epu16(_mm256_sub_epi16(a, surrogateBase), _mm256_sub_epi16(b, surrogateBase)),
                                                    _mm256_min_epu16(_mm256_sub_epi16(c, surrogateBase), _mm256_sub_epi16(d, surrogateBase)));
    __m256i special = _mm256_or_si256(_mm256_cmpeq_epi16(lowest, zero),
                                      _mm256_cmpeq_epi16(_mm256_and_si256(fromSurrogates, _mm256_set1_epi16(static_cast<short>(0xF800))), zero));
    if (hasCR) special = _mm256_or_si256(special, UnitsOf(a, b, c, d, cr));
    return _mm256_movemask_epi8(special) != 0;
}

/// The byte marks of the units of v and then w whose top six bits are those of `kind` (0xD800
/// for high surrogates, 0xDC00 for low ones).
__attribute__((target("avx2"))) uint64_t SurrogateMarks(__m256i v, __m256i w, uint16_t kind)
{
    const __m256i bits = _mm256_set1_epi16(static_cast<short>(0xFC00));
    const __m256i value = _mm256_set1_epi16(static_cast<short>(kind));
    return uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi16(_mm256_and_si256(v, bits), value)))) |
           uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi16(_mm256_and_si256(w, bits), value)))) << 32;
}

/// Whether the 64 units of the four vectors hold no zero, no cr (when hasCR) and surrogates
/// only in pairs, one cut at either end included: `carry` is whether the unit before them is a
/// high surrogate and, when they are, becomes whether their last is.
__attribute__((target("avx2"))) inline bool PlainOrPaired(__m256i a, __m256i b, __m256i c, __m256i d, __m256i cr, bool hasCR,
                                                             uint64_t& carry)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i stops = _mm256_cmpeq_epi16(_mm256_min_epu16(_mm256_min_epu16(a, b), _mm256_min_epu16(c, d)), zero);
    if (hasCR) stops = _mm256_or_si256(stops, UnitsOf(a, b, c, d, cr));
    if (!_mm256_testz_si256(stops, stops)) return false;
    uint64_t next = carry;
    if (!LowsFollowHighs(SurrogateMarks(a, b, 0xD800), SurrogateMarks(a, b, 0xDC00), next) ||
        !LowsFollowHighs(SurrogateMarks(c, d, 0xD800), SurrogateMarks(c, d, 0xDC00), next))
        return false;
    carry = next;
    return true;
}

/// Whether the four vectors may hold a zero or a surrogate: whether one holds a zero or a unit
/// from U+D800 up. Fewer steps than AnySpecialUnit, as texts are mostly below U+D800.
__attribute__((target("avx2"))) bool MaySpecialUnit(__m256i a, __m256i b, __m256i c, __m256i d)
{
    const __m256i lowest = _mm256_min_epu16(_mm256_min_epu16(a, b), _mm256_min_epu16(c, d));
    const __m256i highest = _mm256_max_epu16(_mm256_max_epu16(a, b), _mm256_max_epu16(c, d));
    const __m256i beyond = _mm256_subs_epu16(highest, _mm256_set1_epi16(static_cast<short>(0xD7FF)));
    const __m256i either = _mm256_or_si256(_mm256_cmpeq_epi16(lowest, _mm256_setzero_si256()), beyond);
    return !_mm256_testz_si256(either, either);
}

/// CopyPlainBlocks with 256-bit vectors, for processors that have them.
__attribute__((target("avx2"))) int32_t CopyPlainBlocksWide(const unsigned char* units, int32_t n, char16_t* out, uint16_t cr)
{
    const __m256i crs = _mm256_set1_epi16(static_cast<short>(cr));
    const auto* in = reinterpret_cast<const __m256i*>(units);
    auto* to = reinterpret_cast<__m256i*>(out);
    int32_t i = 0;
    // The first vector is copied on its own, and the rest after it from where the stores are
    // aligned, with a little copied twice: stores that cross lines cost more than loads that do.
    if (const int32_t offset = int32_t(reinterpret_cast<uintptr_t>(out) & 31); n >= 80 && offset != 0 && offset % 2 == 0) {
        const __m256i v = _mm256_loadu_si256(in);
        if (_mm256_movemask_epi8(SpecialUnits(v, crs)) != 0) return 0;
        _mm256_storeu_si256(to, v);
        i = (32 - offset) / 2;
        in = reinterpret_cast<const __m256i*>(units + 2 * i);
        to = reinterpret_cast<__m256i*>(out + i);
    }
    // Four vectors at once where the text is plain, which it mostly is; pairs of surrogates, one
    // across two runs of vectors too, are copied as they are.
    uint64_t carry = 0;  // whether the last unit copied is a high surrogate
    for (; n - i >= 64; i += 64, in += 4, to += 4) {
        const __m256i a = _mm256_loadu_si256(in), b = _mm256_loadu_si256(in + 1);
        const __m256i c = _mm256_loadu_si256(in + 2), d = _mm256_loadu_si256(in + 3);
        const bool special = cr == 0 ? MaySpecialUnit(a, b, c, d) : AnySpecialUnit(a, b, c, d, crs, true);
        if ((carry != 0 || special) && !PlainOrPaired(a, b, c, d, crs, cr != 0, carry)) break;
        _mm256_storeu_si256(to, a);
        _mm256_storeu_si256(to + 1, b);
        _mm256_storeu_si256(to + 2, c);
        _mm256_storeu_si256(to + 3, d);
    }
    // A pair cut at the end is left whole to the caller.
    if (carry != 0) return i - 1;
    for (; n - i >= 16; i += 16, ++in, ++to) {
        const __m256i v = _mm256_loadu_si256(in);
        if (_mm256_movemask_epi8(SpecialUnits(v, crs)) != 0) break;
        _mm256_storeu_si256(to, v);
    }
    return i;
}

/// Copies n units up to the first U+0000 to out in one pass, CR LF and then any lone CR folded
/// into LF when `fold`. Returns the number of units written, or -1 at a surrogate out of a
/// pair, whose way through UTF-8 differs from a copy.
int32_t CopyUnits(const unsigned char* units, int32_t n, char16_t* out, bool fold)
{
    const uint16_t cr = fold ? u'\r' : 0;
    const bool wide = HasWideVectors();
    char16_t* q = out;
    int32_t i = 0;
    while (i < n) {
        const int32_t copied = wide ? CopyPlainBlocksWide(units + 2 * i, n - i, q, cr) : CopyPlainBlocks(units + 2 * i, n - i, q, cr);
        i += copied;
        q += copied;
        // The block that stopped the copy, or the short end, unit by unit.
        for (const int32_t end = n - i >= 16 ? i + 16 : n; i < end; ++i) {
            char16_t u = UnitAt(units, i, n);
            if (u == 0) return int32_t(q - out);
            if ((u & 0xF800) == 0xD800) {
                if (LoneSurrogateAt(units, i, n)) return -1;
                *q++ = u;
                u = UnitAt(units, i, n);
            }
            if (fold && u == u'\r') {
                if (UnitAt(units, i + 1, n) == u'\n') ++i;
                u = u'\n';
            }
            *q++ = u;
        }
    }
    return int32_t(q - out);
}

/// Decodes well-formed UTF-8 up to its first zero byte into `out` (room for n units), CR LF and
/// then any lone CR folded into LF. Returns the number of units, or -1 where Qt's decoder has to
/// settle the text: a malformed, overlong or cut sequence, an encoded surrogate or a mark at the
/// start, which Qt drops.
int32_t DecodeFolded(const unsigned char* p, int32_t n, char16_t* out)
{
    const unsigned char* const end = p + n;
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return -1;
    const __m128i zero = _mm_setzero_si128();
    const __m128i cr = _mm_set1_epi8('\r');
    const auto isContinuation = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    char16_t* q = out;
    while (p < end) {
        unsigned char* units = reinterpret_cast<unsigned char*>(q);
        GUTF8Encoding::DecodeBlocks(p, end, units, '\r');
        q = reinterpret_cast<char16_t*>(units);
        // Sixteen plain ASCII bytes are widened at once; any other block is decoded byte by byte
        // up to its last byte that is not (a sequence may reach beyond it). There are never more
        // units than bytes read, so the sixteen units stay within out.
        const unsigned char* stop = end;
        if (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const unsigned special = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(v, _mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, cr)))));
            if (special == 0) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 8), _mm_unpackhi_epi8(v, zero));
                p += 16;
                q += 16;
                continue;
            }
            stop = p + 32 - __builtin_clz(special);
        }
        while (p < stop) {
            const unsigned char b0 = *p;
            if (b0 < 0x80) {
                if (b0 == 0) return int32_t(q - out);
                if (b0 == '\r') {
                    *q++ = u'\n';
                    p += end - p >= 2 && p[1] == '\n' ? 2 : 1;
                } else {
                    *q++ = b0;
                    ++p;
                }
            } else if (b0 < 0xE0) {
                if (b0 < 0xC2 || end - p < 2 || !isContinuation(p[1])) return -1;
                *q++ = static_cast<char16_t>((b0 & 0x1F) << 6 | (p[1] & 0x3F));
                p += 2;
            } else if (b0 < 0xF0) {
                if (end - p < 3 || !isContinuation(p[1]) || !isContinuation(p[2])) return -1;
                if ((b0 == 0xE0 && p[1] < 0xA0) || (b0 == 0xED && p[1] >= 0xA0)) return -1;
                *q++ = static_cast<char16_t>((b0 & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
                p += 3;
            } else {
                if (b0 > 0xF4 || end - p < 4 || !isContinuation(p[1]) || !isContinuation(p[2]) || !isContinuation(p[3]))
                    return -1;
                if ((b0 == 0xF0 && p[1] < 0x90) || (b0 == 0xF4 && p[1] >= 0x90)) return -1;
                const uint32_t c = uint32_t(b0 & 0x07) << 18 | uint32_t(p[1] & 0x3F) << 12 | uint32_t(p[2] & 0x3F) << 6 |
                                   uint32_t(p[3] & 0x3F);
                *q++ = static_cast<char16_t>(0xD7C0 + (c >> 10));
                *q++ = static_cast<char16_t>(0xDC00 | (c & 0x3FF));
                p += 4;
            }
        }
    }
    return int32_t(q - out);
}

/// Qt's decoder on the bytes up to the first zero, line ends folded first: the rule itself, for
/// the texts DecodeFolded leaves to it.
QString FoldedUtf8(const unsigned char* data, int32_t size)
{
    if (const void* zero = std::memchr(data, 0, size_t(size))) size = int32_t(static_cast<const unsigned char*>(zero) - data);
    const char* text = reinterpret_cast<const char*>(data);
    if (!std::memchr(text, '\r', size_t(size))) return QString::fromUtf8(text, size);
    QByteArray folded;
    folded.reserve(size);
    for (int32_t i = 0; i < size; ++i) {
        if (text[i] != '\r') {
            folded += text[i];
            continue;
        }
        folded += '\n';
        if (i + 1 < size && text[i + 1] == '\n') ++i;
    }
    return QString::fromUtf8(folded);
}

/// UTF-8 bytes as text, into one string sized for the most units they can give. The bytes are
/// read where they lie; the folding never reaches them.
QString Utf8ToQString(const GBuffer& bytes)
{
    const unsigned char* data = bytes.GetRawData();
    const int32_t size = bytes.GetLength();
    QString text(size, Qt::Uninitialized);
    const int32_t length = size == 0 ? 0 : DecodeFolded(data, size, reinterpret_cast<char16_t*>(text.data()));
    if (length < 0) return FoldedUtf8(data, size);
    text.truncate(length);
    return text;
}

/// 16-bit Unicode as text: the units are copied as they are up to the first U+0000, line ends
/// folded, into one string sized for all of them. Surrogates out of pairs, a leading mark and
/// units off their boundary take the way through UTF-8, whose rules for them differ from a copy.
QString UnitsToQString(const GString& text)
{
    const GBuffer& bytes = text.GetEncodedBuffer();
    const unsigned char* units = bytes.GetRawData();
    const int32_t n = bytes.GetLength() / 2;
    uint16_t first = 0;
    if (n > 0) std::memcpy(&first, units, 2);
    QString copy(n, Qt::Uninitialized);
    const int32_t length = first == 0xFEFF || (reinterpret_cast<uintptr_t>(units) & 1) != 0
                               ? -1
                               : CopyUnits(units, n, reinterpret_cast<char16_t*>(copy.data()), true);
    if (length < 0) return Utf8ToQString(text.GetBuffer(GUTF8Encoding::GetInstance()));
    copy.truncate(length);
    return copy;
}

/// Qt's UTF-8 bytes of the text up to its first zero: the rule itself, for texts with
/// surrogates, which Qt encodes as pairs or as "?" where the framework's encoder would not.
QByteArray QtUtf8UpToZero(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    bytes.truncate(int(std::strlen(bytes.constData())));
    return bytes;
}

/// The UTF-8 bytes of the text up to its first zero, in one buffer of their exact size (one
/// object returned on every way, so that it is never copied: GBuffer has no move).
GBuffer Utf8Of(const QString& text)
{
    const unsigned char* units = reinterpret_cast<const unsigned char*>(text.constData());
    const UnitScan scan = ScanUnits(units, text.size());
    GBuffer bytes;
    if (scan.hasLoneSurrogate) {
        const QByteArray qtBytes = QtUtf8UpToZero(text);
        bytes.Set(reinterpret_cast<const unsigned char*>(qtBytes.constData()), qtBytes.size());
    } else if (scan.utf8Length > 0) {
        bytes.SetLength(scan.utf8Length);
        GUTF8Encoding::EncodeUnits(units, scan.length, bytes.GetWritePtr());
    }
    return bytes;
}

} // namespace

GString ToGString(const QString& text, bool keepEncoding)
{
    if (keepEncoding) return GString(Utf8Of(text), GUTF8Encoding::GetInstance(), true);
    // Into Unicode the units are copied as they are, as decoding Qt's UTF-8 would give them.
    GBuffer units;
    int32_t length = 0;
    if (!text.isEmpty()) {
        units.SetLength(2 * text.size());
        length = CopyUnits(reinterpret_cast<const unsigned char*>(text.constData()), text.size(),
                           reinterpret_cast<char16_t*>(units.GetWritePtr()), false);
    }
    if (length < 0) return GString(QtUtf8UpToZero(text).constData(), GUTF8Encoding::GetInstance(), false);
    units.SetLength(2 * length);
    return GString(std::move(units), GUnicodeEncoding::GetInstance(), false);
}

QByteArray ToQByteArray(const GBuffer& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.GetPtr()), bytes.GetLength());
}

GBuffer ToGBuffer(const QByteArray& bytes)
{
    return GBuffer(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
}

GBuffer ToGBuffer(const QString& text)
{
    return Utf8Of(text);
}

GPathName ToGPathName(const QString& text, bool keepEncoding)
{
    return GPathName(ToGString(text, keepEncoding));
}

QString ToQString(const GBuffer& bytes)
{
    return Utf8ToQString(bytes);
}

QString ToQString(const GString& text)
{
    const GEncoding* encoding = text.GetEncoding().Get();
    if (encoding == GUTF8Encoding::GetInstance()) return Utf8ToQString(text.GetEncodedBuffer());
    if (encoding && encoding == GUnicodeEncoding::GetInstance()) return UnitsToQString(text);
    return Utf8ToQString(text.GetBuffer(GUTF8Encoding::GetInstance()));
}

QString ToQString(const GPathName& path)
{
    return ToQString(path.GetCrossPlatformString());
}

QString ToQString(const GName& name)
{
    return name.IsEmpty() ? QString() : ToQString(name.GetBuffer());
}

GName ToGName(const QString& text)
{
    if (text.isNull()) return GName();
    if (text.isEmpty()) return GName("");
    GName name;
    name.SetBuffer(ToGBuffer(text));
    return name;
}

QString StringIDToQString(int32_t stringID)
{
    return ToQString(GStringPool::GetString(stringID));
}

QString StringIDToToolTipQString(int32_t stringID)
{
    return GBQCStringSupport::FormatToolTip(StringIDToQString(stringID));
}

QStringList StringIDToQStringList(int32_t stringID)
{
    return ToQStringList(GStringPool::GetStringList(stringID));
}

GTable<GString> ToGStringTable(const QStringList& list)
{
    GTable<GString> table;
    for (const QString& text : list) table.Append(ToGString(text, true));
    return table;
}

GTable<GPathName> ToGPathNameTable(const QStringList& list)
{
    GTable<GPathName> table;
    for (const QString& text : list) table.Append(ToGPathName(text, true));
    return table;
}

QStringList ToQStringList(const GTable<GString>& table)
{
    QStringList list;
    for (int32_t i = 0; i < table.GetCount(); ++i) list.append(ToQString(table[i]));
    return list;
}

QStringList ToQStringList(const GTable<GPathName>& table)
{
    QStringList list;
    for (int32_t i = 0; i < table.GetCount(); ++i) list.append(ToQString(table[i]));
    return list;
}

} // namespace GQStringSupport
