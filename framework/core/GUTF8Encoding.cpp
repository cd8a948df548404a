// framework/core/GUTF8Encoding.cpp - UTF-8 decoding and encoding of 16-bit units.
#include "GUTF8Encoding.h"

#include "GCharCode.h"
#include "GUnicodeEncoding.h"

#include <climits>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

GSharedObject<GUTF8Encoding> GUTF8Encoding::sUTF8Encoding;
const GBuffer GUTF8Encoding::sASCIIDescription("UTF-8Encoding");

namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

constexpr uint64_t cHighBits = 0x8080808080808080ull;
constexpr uint64_t cLowBits = 0x0101010101010101ull;

/// Whether the 8 bytes are ASCII and none of them is zero (a zero reports a substitution): a
/// zero byte, and only a zero byte, leaves a high bit in (bytes - 1) & ~bytes.
bool IsPlainASCII(uint64_t bytes)
{
    return ((bytes | ((bytes - cLowBits) & ~bytes)) & cHighBits) == 0;
}

/// Widens the ASCII bytes at the start of p (none of them zero) into units; returns how many it
/// took. Text is mostly ASCII, and this is where decoding spends its time. It may write units
/// beyond those it takes, up to 16 after them, as long as there is input for them.
int32_t WidenASCII(const unsigned char* p, int32_t n, unsigned char* units)
{
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(units + 2 * i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(units + 2 * i + 16), _mm_unpackhi_epi8(bytes, zero));
        const int stops = _mm_movemask_epi8(bytes) | _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero));
        if (stops) return i + __builtin_ctz(static_cast<unsigned>(stops));
    }
#endif
    for (; i + 8 <= n; i += 8) {
        uint64_t bytes;
        std::memcpy(&bytes, p + i, 8);
        if (!IsPlainASCII(bytes)) break;
        for (int32_t k = 0; k < 8; ++k) {
            const uint16_t u = p[i + k];
            std::memcpy(units + 2 * (i + k), &u, 2);
        }
    }
    return i;
}

/// Narrows the ASCII units at the start of `units` into bytes; returns how many it took. It may
/// write bytes beyond those it takes, up to 8 after them, as long as there are units for them.
int32_t NarrowASCII(const unsigned char* units, int32_t n, unsigned char* out)
{
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * i));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(eight, eight));
        const int plain = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(eight, high), zero));
        if (plain != 0xFFFF) return i + __builtin_ctz(static_cast<unsigned>(~plain)) / 2;
    }
#endif
    for (; i + 4 <= n; i += 4) {
        uint64_t four;
        std::memcpy(&four, units + 2 * i, 8);
        if (four & 0xFF80FF80FF80FF80ull) break;   // the same test in either byte order
        for (int32_t k = 0; k < 4; ++k) {
            uint16_t u;
            std::memcpy(&u, units + 2 * (i + k), 2);
            out[i + k] = static_cast<unsigned char>(u);
        }
    }
    return i;
}

/// Appends the UTF-8 form of machine-order units to `out`.
void Encode(const GBuffer& unicode, GBuffer& out)
{
    const int32_t n = unicode.GetLength() / 2;
    if (n == 0) return;
    const unsigned char* units = unicode.GetRawData();
    const int32_t start = out.GetLength();
    // Room for the longest form, cut to size at the end; a text too long for that is measured.
    int64_t room = int64_t(start) + 3 * int64_t(n);
    if (room > INT32_MAX) {
        room = start;
        for (int32_t i = 0; i < n; ++i) {
            uint16_t u;
            std::memcpy(&u, units + 2 * i, 2);
            room += 1 + (u >= 0x80) + (u >= 0x800);
        }
    }
    out.SetLength(static_cast<int32_t>(room));
    unsigned char* const first = out.GetWritePtr() + start;
    unsigned char* p = first;
    for (int32_t i = 0; i < n;) {
        const int32_t ascii = NarrowASCII(units + 2 * i, n - i, p);
        i += ascii;
        p += ascii;
        if (i == n) break;
        uint16_t u;
        std::memcpy(&u, units + 2 * i, 2);
        ++i;
        if (u < 0x80) {
            *p++ = static_cast<unsigned char>(u);
        } else if (u < 0x800) {
            *p++ = static_cast<unsigned char>(0xC0 | (u >> 6));
            *p++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        } else {
            *p++ = static_cast<unsigned char>(0xE0 | (u >> 12));
            *p++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        }
    }
    out.SetLength(start + static_cast<int32_t>(p - first));
}

} // namespace

int32_t GUTF8Encoding::ConvertTo(const GBuffer& in, const GUnicodeEncoding*, GBuffer& out) const
{
    out.Clear();
    const int32_t n = in.GetLength();
    if (n == 0) return cConvertedExactly;
    out.SetLength(2 * n);  // never more units than bytes
    const unsigned char* b = in.GetRawData();
    unsigned char* units = out.GetWritePtr();
    int32_t result = cConvertedExactly;
    int32_t count = 0;
    int32_t i = 0;
    while (i < n) {
        const int32_t ascii = WidenASCII(b + i, n - i, units + 2 * count);
        i += ascii;
        count += ascii;
        if (i == n) break;
        const unsigned char b0 = b[i];
        uint16_t u;
        if (b0 < 0x80) {
            if (b0 == 0) result = cSubstituted;
            u = b0;
            i += 1;
        } else if ((b0 & 0xE0) == 0xC0) {
            if (i + 1 >= n || !IsContinuation(b[i + 1])) break;
            u = static_cast<uint16_t>(((b0 & 0x1F) << 6) | (b[i + 1] & 0x3F));
            i += 2;
        } else if ((b0 & 0xF0) == 0xE0) {
            if (i + 2 >= n || !IsContinuation(b[i + 1]) || !IsContinuation(b[i + 2])) break;
            u = static_cast<uint16_t>(((b0 & 0x0F) << 12) | ((b[i + 1] & 0x3F) << 6) | (b[i + 2] & 0x3F));
            i += 3;
        } else {
            break;  // a continuation byte first, or a four-byte (or longer) lead byte
        }
        std::memcpy(units + 2 * count, &u, 2);
        ++count;
    }
    out.SetLength(2 * count);
    return i < n ? cConversionFailed : result;
}

int32_t GUTF8Encoding::ConvertFrom(const GBuffer& in, const GEncoding* from, GBuffer& out) const
{
    out.Clear();
    // Unicode needs no step through itself, which is a copy.
    if (from == GUnicodeEncoding::GetInstance()) {
        Encode(in, out);
        return cConvertedExactly;
    }
    GBuffer unicode;
    const int32_t result = from->ConvertTo(in, GUnicodeEncoding::GetInstance(), unicode);
    if (result == cConvertedExactly || result == cSubstituted) Encode(unicode, out);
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
