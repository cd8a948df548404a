// framework/core/GUTF8Encoding.cpp - UTF-8 decoding and encoding of 16-bit units.
#include "GUTF8Encoding.h"

#include "GCharCode.h"
#include "GUTF8Sequence.h"
#include "GUnicodeEncoding.h"

#include <cstdint>
#include <cstring>

#include <emmintrin.h>
#include <tmmintrin.h>

GSharedObject<GUTF8Encoding> GUTF8Encoding::sUTF8Encoding;
GSharedObject<GUTF8Encoding> GUTF8Encoding::sKeepingBytes;
const GBuffer GUTF8Encoding::sASCIIDescription("UTF-8Encoding");

namespace {

bool IsHighSurrogate(uint16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(uint16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
uint16_t UnitAt(const unsigned char* units, int32_t i)
{
    uint16_t u;
    std::memcpy(&u, units + 2 * i, 2);
    return u;
}

/// The UTF-8 length of n units; the most that keeping bytes can write, too.
int64_t EncodedSize(const unsigned char* units, int32_t n)
{
    int64_t size = 0;
    for (int32_t i = 0; i < n; ++i) {
        uint16_t u;
        std::memcpy(&u, units + 2 * i, 2);
        size += 1 + (u >= 0x80) + (u >= 0x800);
        if (IsHighSurrogate(u) && i + 1 < n && IsLowSurrogate(UnitAt(units, i + 1))) {
            size += 1;  // the pair's four bytes
            ++i;
        }
    }
    return size;
}

constexpr uint16_t cReplacement = 0xFFFD;

void PutUnit(unsigned char*& q, uint16_t u)
{
    std::memcpy(q, &u, 2);
    q += 2;
}

/// Decodes the sequence at p (p < end, *p not ASCII) into one or two units at q and returns the
/// bytes taken. A malformed subpart sets `invalid` and becomes U+FFFD, or with keepBytes an
/// escape for each of its bytes: never more units than bytes.
int32_t DecodeSequence(const unsigned char* p, const unsigned char* end, unsigned char*& q, bool& invalid, bool keepBytes)
{
    uint32_t c = 0;
    bool valid;
    const int32_t taken = GUTF8Sequence::Measure(p, end, c, valid);
    if (!valid) {
        invalid = true;
        if (!keepBytes) {
            PutUnit(q, cReplacement);
        } else {
            for (int32_t i = 0; i < taken; ++i) PutUnit(q, GUTF8Sequence::Escape(p[i]));
        }
    } else if (c >= 0x10000) {
        PutUnit(q, static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
        PutUnit(q, static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
        PutUnit(q, static_cast<uint16_t>(c));
    }
    return taken;
}

/// Stores the sixteen ASCII bytes v read at p as units at q, and moves both on.
inline void WidenASCII(__m128i v, const unsigned char*& p, unsigned char*& q)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 16), _mm_unpackhi_epi8(v, _mm_setzero_si128()));
    p += 16;
    q += 32;
}

/// Whether the processor shuffles bytes (SSSE3), which the block conversions of sequences
/// longer than one byte need. Texts may be converted during static initialisation, before the
/// runtime has looked at the processor: hence the explicit look.
bool HasShuffles()
{
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
    return has;
}

/// Byte shuffles that gather the kept bytes of a vector at its start, one for each mask of what
/// is kept, and the number of bytes kept.
struct Gathers
{
    unsigned char index[256][16];
    unsigned char count[256];
};

enum class GatherOf { Units, Pairs, Triples };

/// Units: the 16-bit units whose bit is set. Pairs: the first byte of each 16-bit lane, and the
/// second where the lane's bit is set. Triples: one, two or three bytes of each 32-bit lane k as
/// its bit 2k is set (byte 0), else its bit 2k + 1 (bytes 3 and 1), else neither (bytes 2, 3, 1).
constexpr Gathers MakeGathers(GatherOf of)
{
    Gathers g{};
    for (int m = 0; m < 256; ++m) {
        int n = 0;
        for (int k = 0; k < (of == GatherOf::Triples ? 4 : 8); ++k) {
            if (of == GatherOf::Triples) {
                const int length = (m >> 2 * k & 1) ? 1 : (m >> (2 * k + 1) & 1) ? 2 : 3;
                const int order[3][3] = {{0}, {3, 1}, {2, 3, 1}};
                for (int j = 0; j < length; ++j) g.index[m][n++] = static_cast<unsigned char>(4 * k + order[length - 1][j]);
            } else if (of == GatherOf::Pairs || (m >> k & 1)) {
                g.index[m][n++] = static_cast<unsigned char>(2 * k);
                if (of == GatherOf::Units || (m >> k & 1)) g.index[m][n++] = static_cast<unsigned char>(2 * k + 1);
            }
        }
        g.count[m] = static_cast<unsigned char>(n);
        while (n < 16) g.index[m][n++] = 0x80;  // a zero byte
    }
    return g;
}

constexpr Gathers cUnitGathers = MakeGathers(GatherOf::Units);
constexpr Gathers cPairGathers = MakeGathers(GatherOf::Pairs);
constexpr Gathers cTripleGathers = MakeGathers(GatherOf::Triples);

__attribute__((target("ssse3"))) __m128i Gather(__m128i v, const Gathers& gathers, unsigned mask)
{
    return _mm_shuffle_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(gathers.index[mask])));
}

/// GUTF8Encoding::DecodeBlocks with byte shuffles. Each block is classified byte by byte at
/// once: it is taken only when every continuation byte stands where a lead byte before it asks
/// for one, and the second bytes after E0, ED, F0 and F4 are in their ranges. Each byte then gets
/// the unit that would end at it, from itself and the two bytes before it, and the units at the
/// last bytes of the sequences are gathered; a four-byte sequence gives its pair at its last two
/// bytes.
__attribute__((target("ssse3"))) void DecodeShuffled(const unsigned char*& from, const unsigned char* end, unsigned char*& to,
                                                     unsigned char stop)
{
    const unsigned char* p = from;
    unsigned char* q = to;
    const __m128i zero = _mm_setzero_si128();
    const __m128i stops = _mm_set1_epi8(static_cast<char>(stop));
    const auto below = [](__m128i v, int byte) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(byte - 0x100)))));
    };
    const auto equal = [](__m128i v, int byte) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(byte)))));
    };
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, stops))) != 0) break;
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
        if (high == 0) {
            WidenASCII(v, p, q);
            continue;
        }
        // As signed bytes, ASCII lies above all others: below(v, x) holds the bytes 80..x-1.
        const unsigned continuation = below(v, 0xC0);
        const unsigned lead2 = below(v, 0xE0) & ~continuation;
        const unsigned lead3 = below(v, 0xF0) & ~below(v, 0xE0);
        const unsigned fromA0 = ~below(v, 0xA0) & 0xFFFF;  // ASCII too
        unsigned bad = (below(v, 0xC2) & ~continuation) | (((equal(v, 0xE0) << 1 & ~fromA0) | (equal(v, 0xED) << 1 & fromA0)) & 0xFFFF);
        unsigned lead4 = 0;
        if (const unsigned fromF0 = high & ~below(v, 0xF0); fromF0 != 0) {
            lead4 = fromF0 & below(v, 0xF5);
            const unsigned from90 = ~below(v, 0x90) & 0xFFFF;
            bad |= (fromF0 & ~lead4) | (((equal(v, 0xF0) << 1 & ~from90) | (equal(v, 0xF4) << 1 & from90)) & 0xFFFF);
        }
        const unsigned wanted = ((lead2 | lead3 | lead4) << 1 | (lead3 | lead4) << 2 | lead4 << 3) & 0xFFFF;
        if ((bad | (continuation ^ wanted)) != 0) break;
        // A sequence cut at the end is left to the next block.
        const unsigned cut = (lead2 & 0x8000) | (lead3 & 0xC000) | (lead4 & 0xE000);
        const int32_t length = cut != 0 ? __builtin_ctz(cut) : 16;
        const unsigned last = (~(continuation >> 1) | lead4 << 2) & ((1u << length) - 1);
        // The low and high bytes of each byte's unit, sixteen at a time: the shifts move bits
        // within each byte, the masks drop what a shift brings over from its neighbour.
        const __m128i before1 = _mm_slli_si128(v, 1);
        const __m128i before2 = _mm_slli_si128(v, 2);
        const auto bits = [](__m128i x, int mask) { return _mm_and_si128(x, _mm_set1_epi8(static_cast<char>(mask))); };
        const __m128i notASCII = _mm_cmplt_epi8(v, zero);
        const __m128i third = _mm_and_si128(notASCII, _mm_cmplt_epi8(before1, _mm_set1_epi8(-64)));
        // A continuation byte's seven low bits are its six.
        const __m128i low = _mm_or_si128(bits(v, 0x7F), _mm_and_si128(notASCII, bits(_mm_slli_epi16(before1, 6), 0xC0)));
        const __m128i top = _mm_and_si128(notASCII, _mm_or_si128(bits(_mm_srli_epi16(bits(before1, 0x3F), 2), 0x0F),
                                                                 _mm_and_si128(third, bits(_mm_slli_epi16(before2, 4), 0xF0))));
        __m128i first = _mm_unpacklo_epi8(low, top);
        __m128i second = _mm_unpackhi_epi8(low, top);
        if (lead4 != 0) {
            // At the third byte of F0..F4 b1 b2 b3 the unit is (b0 & 7) << 12 | b1 << 6 | b2 in
            // six-bit parts, of which the high surrogate takes the eleven bits above the lowest
            // four; at the fourth byte the low surrogate takes its ten low bits.
            const __m128i leads = _mm_and_si128(notASCII, _mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(0xEF))));
            const __m128i atThird = _mm_slli_si128(leads, 2);
            const __m128i atFourth = _mm_slli_si128(leads, 3);
            const auto withPairs = [](__m128i u, __m128i highAt, __m128i lowAt) {
                const __m128i highUnit = _mm_add_epi16(_mm_srli_epi16(u, 4), _mm_set1_epi16(static_cast<short>(0xD7C0)));
                const __m128i lowUnit = _mm_or_si128(_mm_and_si128(u, _mm_set1_epi16(0x03FF)), _mm_set1_epi16(static_cast<short>(0xDC00)));
                return _mm_or_si128(_mm_andnot_si128(_mm_or_si128(highAt, lowAt), u),
                                    _mm_or_si128(_mm_and_si128(highAt, highUnit), _mm_and_si128(lowAt, lowUnit)));
            };
            first = withPairs(first, _mm_unpacklo_epi8(atThird, atThird), _mm_unpacklo_epi8(atFourth, atFourth));
            second = withPairs(second, _mm_unpackhi_epi8(atThird, atThird), _mm_unpackhi_epi8(atFourth, atFourth));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q), Gather(first, cUnitGathers, last & 0xFF));
        q += cUnitGathers.count[last & 0xFF];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q), Gather(second, cUnitGathers, last >> 8));
        q += cUnitGathers.count[last >> 8];
        p += length;
    }
    from = p;
    to = q;
}

/// EncodeUnits over blocks of eight units with byte shuffles, from unit i while at least 24
/// units are left; stops before a block with a lone surrogate. A pair cut at the block's end is
/// left to the next block. Each block is stored as sixteen bytes however many it makes (in two
/// halves when it has units of three bytes or pairs): as at least sixteen units of at least one
/// byte each follow it, the stores stay within the text's room.
__attribute__((target("ssse3"))) void EncodeShuffled(const unsigned char* units, int32_t& i, int32_t n, unsigned char*& to)
{
    unsigned char* p = to;
    const __m128i zero = _mm_setzero_si128();
    const auto set16 = [](int x) { return _mm_set1_epi16(static_cast<short>(x)); };
    const auto mask8 = [zero](__m128i lanes) { return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(lanes, zero))); };
    const auto mask16 = [](__m128i lanes) { return static_cast<unsigned>(_mm_movemask_epi8(lanes)); };
    while (n - i >= 24) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * i));
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, set16(0xFF80)), zero);
        if (mask16(ascii) == 0xFFFF) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v));
            p += 8;
            i += 8;
            continue;
        }
        const __m128i top = _mm_and_si128(v, set16(0xF800));
        __m128i upToTwo = _mm_cmpeq_epi16(top, zero);
        if (mask16(upToTwo) == 0xFFFF) {
            // One or two bytes each: the lead byte low in each lane, the second high.
            const __m128i lead = _mm_or_si128(_mm_srli_epi16(v, 6), set16(0xC0));
            const __m128i second = _mm_slli_epi16(_mm_or_si128(_mm_and_si128(v, set16(0x3F)), set16(0x80)), 8);
            const __m128i pairs = _mm_or_si128(_mm_and_si128(ascii, v), _mm_andnot_si128(ascii, _mm_or_si128(lead, second)));
            const unsigned twoBytes = ~mask8(ascii) & 0xFF;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), Gather(pairs, cPairGathers, twoBytes));
            p += cPairGathers.count[twoBytes];
            i += 8;
            continue;
        }
        // Each unit, as [aaaa|bbbb|bbcc|cccc], gets its low byte (its one byte, where it has one)
        // and 10cccccc in a 16-bit lane beside 1110aaaa and 10bbbbbb, or 110bbbbb for two bytes.
        const __m128i lowByteTwice = _mm_shuffle_epi8(v, _mm_set_epi8(14, 14, 12, 12, 10, 10, 8, 8, 6, 6, 4, 4, 2, 2, 0, 0));
        __m128i last = _mm_or_si128(_mm_and_si128(lowByteTwice, set16(0x3FFF)), set16(0x8000));
        const __m128i ab = _mm_maddubs_epi16(_mm_and_si128(_mm_srli_epi16(v, 4), set16(0x0FFC)), set16(0x0140));
        __m128i leading = _mm_xor_si128(_mm_or_si128(ab, set16(0xC0E0)), _mm_andnot_si128(upToTwo, set16(0x4000)));
        unsigned cut = 0;
        const __m128i surrogates = _mm_cmpeq_epi16(top, set16(0xD800));
        if (const unsigned inPairs = mask8(surrogates); inPairs != 0) {
            // A unit of a pair gives two of its four bytes, as a unit of two bytes does: the first
            // F0 | w >> 8 and 80 | w >> 2 for w = (first & 3FF) + 40, the second
            // 80 | (w & 3) << 4 | second >> 6 and 80 | second.
            const __m128i firsts = _mm_cmpeq_epi16(_mm_and_si128(v, set16(0xFC00)), set16(0xD800));
            const unsigned first = mask8(firsts);
            if ((first << 1 & 0xFF) != (inPairs & ~first)) break;
            cut = first >> 7;
            const __m128i w = _mm_add_epi16(_mm_and_si128(v, set16(0x03FF)), set16(0x40));
            const __m128i firstForm = _mm_or_si128(_mm_or_si128(_mm_srli_epi16(w, 8), _mm_and_si128(_mm_slli_epi16(w, 6), set16(0x3F00))),
                                                   set16(0x80F0));
            const __m128i secondForm =
                _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(_mm_slli_si128(v, 2), set16(0x03)), 4),
                                          _mm_and_si128(_mm_srli_epi16(v, 6), set16(0x0F))),
                             _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v, set16(0x3F)), 8), set16(0x8080)));
            // The pair's bytes in the places of a two-byte unit's: its first byte high in `leading`,
            // its second high in `last`.
            const __m128i pairBytes = _mm_or_si128(_mm_and_si128(firsts, firstForm), _mm_andnot_si128(firsts, secondForm));
            last = _mm_or_si128(_mm_and_si128(surrogates, pairBytes), _mm_andnot_si128(surrogates, last));
            leading = _mm_or_si128(_mm_and_si128(surrogates, _mm_slli_epi16(pairBytes, 8)), _mm_andnot_si128(surrogates, leading));
            upToTwo = _mm_or_si128(upToTwo, surrogates);
        }
        // Two bits a unit: one byte, one or two bytes. The first unit of a cut pair is taken as
        // one byte and then dropped again.
        const unsigned lengths = (mask16(ascii) & 0x5555) | (mask16(upToTwo) & 0xAAAA) | cut << 14;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), Gather(_mm_unpacklo_epi16(last, leading), cTripleGathers, lengths & 0xFF));
        p += cTripleGathers.count[lengths & 0xFF];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), Gather(_mm_unpackhi_epi16(last, leading), cTripleGathers, lengths >> 8));
        p += cTripleGathers.count[lengths >> 8] - cut;
        i += 8 - int32_t(cut);
    }
    to = p;
}

/// EncodeUnits, but with every lone surrogate written by the rule of kept bytes: an escape as its
/// byte (unless it would join the next ones into a character), any other as U+FFFD. The spans
/// between lone surrogates go through EncodeUnits whole.
int32_t EncodeKeepingBytes(const unsigned char* units, int32_t n, unsigned char* out)
{
    unsigned char* p = out;
    int32_t span = 0;
    const auto unitAt = [units](size_t j) { return UnitAt(units, static_cast<int32_t>(j)); };
    for (int32_t i = 0; i < n; ++i) {
        const uint16_t u = UnitAt(units, i);
        if (u < 0xD800 || u > 0xDFFF) continue;
        if (IsHighSurrogate(u) && i + 1 < n && IsLowSurrogate(UnitAt(units, i + 1))) {
            ++i;
            continue;
        }
        p += GUTF8Encoding::EncodeUnits(units + 2 * span, i - span, p);
        if (GUTF8Sequence::IsEscape(u) && !GUTF8Sequence::EscapeJoins(unitAt, size_t(i), size_t(n))) {
            *p++ = GUTF8Sequence::EscapedByte(u);
        } else {
            *p++ = 0xEF;  // U+FFFD
            *p++ = 0xBF;
            *p++ = 0xBD;
        }
        span = i + 1;
    }
    p += GUTF8Encoding::EncodeUnits(units + 2 * span, n - span, p);
    return int32_t(p - out);
}

/// Appends the UTF-8 form of machine-order units to `out`, with keepBytes by EncodeKeepingBytes.
/// The room is reserved once for three bytes a unit, the most there can be, as counting first
/// would take a quarter of the time; only a text too long for that is counted.
void Encode(const GBuffer& unicode, GBuffer& out, bool keepBytes)
{
    const int32_t n = unicode.GetLength() / 2;
    if (n == 0) return;
    const unsigned char* units = unicode.GetRawData();
    const int32_t start = out.GetLength();
    int64_t room = 3 * int64_t(n);
    if (room > int64_t(INT32_MAX) - 2 - start) room = EncodedSize(units, n);
    out.SetLength(start + static_cast<int32_t>(room));
    unsigned char* const first = out.GetWritePtr() + start;
    out.SetLength(start + (keepBytes ? EncodeKeepingBytes(units, n, first) : GUTF8Encoding::EncodeUnits(units, n, first)));
}

} // namespace

void GUTF8Encoding::SetInstance(GUTF8Encoding* p)
{
    sUTF8Encoding = p;
    sKeepingBytes = p ? new GUTF8Encoding(true) : nullptr;
}

const GEncoding* GUTF8Encoding::KeepingBytesFor(const GEncoding* encoding)
{
    if (sKeepingBytes.Get() && dynamic_cast<const GUTF8Encoding*>(encoding)) return sKeepingBytes.Get();
    return encoding;
}

int32_t GUTF8Encoding::ConvertTo(const GBuffer& in, const GUnicodeEncoding*, GBuffer& out) const
{
    out.Clear();
    const int32_t n = in.GetLength();
    if (n == 0) return cConvertedExactly;
    out.SetLength(2 * n);  // never more units than bytes
    const unsigned char* p = in.GetRawData();
    const unsigned char* const end = p + n;
    unsigned char* const units = out.GetWritePtr();
    unsigned char* q = units;
    const __m128i zero = _mm_setzero_si128();
    bool hasZero = false;
    bool invalid = false;
    const bool keepBytes = mKeepsBytes;  // stores through q could alias the member
    while (p < end) {
        DecodeBlocks(p, end, q, 0);
        // Sixteen ASCII bytes are widened at once. Any other block is decoded byte by byte up to
        // its last byte that is not ASCII (a sequence may reach beyond it), and the next block
        // starts behind, where the ASCII run that follows can be widened again. A zero byte
        // anywhere in a block or in the short end counts, as the bytes behind the place where
        // decoding goes on are decoded too.
        const unsigned char* stop = end;
        if (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            hasZero |= _mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)) != 0;
            const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
            if (high == 0) {
                WidenASCII(v, p, q);
                continue;
            }
            stop = p + 32 - __builtin_clz(high);
        } else {
            hasZero |= std::memchr(p, 0, size_t(end - p)) != nullptr;
        }
        while (p < stop) {
            if (*p < 0x80) {
                const uint16_t u = *p++;
                std::memcpy(q, &u, 2);
                q += 2;
            } else {
                p += DecodeSequence(p, end, q, invalid, keepBytes);
            }
        }
    }
    out.SetLength(int32_t(q - units));
    if (invalid) return cSubstituted | cConversionFailed;
    return hasZero ? cSubstituted : cConvertedExactly;
}

void GUTF8Encoding::DecodeBlocks(const unsigned char*& p, const unsigned char* end, unsigned char*& q, unsigned char stop)
{
    if (HasShuffles()) DecodeShuffled(p, end, q, stop);
}

int32_t GUTF8Encoding::EncodeUnits(const unsigned char* units, int32_t n, unsigned char* out)
{
    // Blocks of sixteen or eight ASCII units are narrowed at once; the blocks keep their places
    // whatever they hold, so that no load waits for a store. Nothing is written beyond the bytes
    // of the units.
    unsigned char* p = out;
    const __m128i asciiBits = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    const bool shuffles = HasShuffles();
    for (int32_t i = 0; i < n;) {
        if (shuffles) EncodeShuffled(units, i, n, p);
        if (n - i >= 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * i + 16));
            const int ascii = _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(_mm_and_si128(a, asciiBits), zero),
                                                                _mm_cmpeq_epi16(_mm_and_si128(b, asciiBits), zero)));
            if (ascii == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(a, b));
                p += 16;
                i += 16;
                continue;
            }
            if ((ascii & 0xFF) == 0xFF) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(a, a));
                p += 8;
                i += 8;
                continue;
            }
        } else if (n - i >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, asciiBits), zero)) == 0xFFFF) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v));
                p += 8;
                i += 8;
                continue;
            }
        }
        for (const int32_t end = n - i >= 8 ? i + 8 : n; i < end; ++i) {
            uint16_t u;
            std::memcpy(&u, units + 2 * i, 2);
            if (u < 0x80) {
                *p++ = static_cast<unsigned char>(u);
            } else if (u < 0x800) {
                p[0] = static_cast<unsigned char>(0xC0 | (u >> 6));
                p[1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
                p += 2;
            } else if (IsHighSurrogate(u) && i + 1 < n && IsLowSurrogate(UnitAt(units, i + 1))) {
                const uint32_t c = 0x10000 + ((uint32_t(u) - 0xD800) << 10) + (UnitAt(units, i + 1) - 0xDC00);
                p[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
                p[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
                p[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
                p[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
                p += 4;
                ++i;  // the pair's second unit
            } else {
                p[0] = static_cast<unsigned char>(0xE0 | (u >> 12));
                p[1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
                p[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
                p += 3;
            }
        }
    }
    return int32_t(p - out);
}

int32_t GUTF8Encoding::ConvertFrom(const GBuffer& in, const GEncoding* from, GBuffer& out) const
{
    out.Clear();
    // Unicode needs no step through itself, which is a copy.
    if (from == GUnicodeEncoding::GetInstance()) {
        Encode(in, out, mKeepsBytes);
        return cConvertedExactly;
    }
    GBuffer unicode;
    const int32_t result = from->ConvertTo(in, GUnicodeEncoding::GetInstance(), unicode);
    if (result == cConvertedExactly || result == cSubstituted) Encode(unicode, out, mKeepsBytes);
    return result;
}

bool GUTF8Encoding::GetGlyphName(const GCharCode& code, GBuffer& name) const
{
    GBuffer bytes;
    code.Get(bytes);
    GBuffer unicode;
    if (ConvertTo(bytes, GUnicodeEncoding::GetInstance(), unicode) != cConvertedExactly) {
        name.Clear();
        return false;
    }
    GCharCode character;
    character.SetUnicode(unicode);
    return GUnicodeEncoding::GetInstance()->GetGlyphName(character, name);
}

void GUTF8Encoding::GetCharCode(const GBuffer& name, GCharCode& code) const
{
    GCharCode character;
    GUnicodeEncoding::GetInstance()->GetCharCode(name, character);
    if (character.GetLength() != 2) {
        code.Clear();
        return;
    }
    GBuffer unicode;
    character.GetUnicode(unicode);
    GBuffer bytes;
    ConvertFrom(unicode, GUnicodeEncoding::GetInstance(), bytes);
    code.Set(bytes);
}
