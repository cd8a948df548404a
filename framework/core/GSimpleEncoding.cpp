// framework/core/GSimpleEncoding.cpp - a table-driven single-byte encoding.
#include "GSimpleEncoding.h"

#include <algorithm>
#include <cstring>

#include <emmintrin.h>

const GBuffer GSimpleEncoding::sSimpleDescription("SimpleEncoding");

namespace {

/// The first place from `from` on (`size` when none) whose bit is `set`.
int32_t FindBit(const uint64_t* bits, int32_t size, int32_t from, bool set)
{
    for (int32_t i = from; i < size; i = (i | 63) + 1) {
        const uint64_t word = (set ? bits[i >> 6] : ~bits[i >> 6]) >> (i & 63);
        if (word) return std::min(size, i + __builtin_ctzll(word));
    }
    return size;
}

/// The `count` longest runs of set bits among the `size`, longest first, each as first and last;
/// where there are fewer runs the longest stands for the rest (1 and 0 while none is set). A run
/// at a time, so that the 256 mappings of a table cost little.
void FindLongestRuns(const uint64_t* bits, int32_t size, int32_t count, int32_t* runFirst, int32_t* runLast)
{
    for (int32_t k = 0; k < count; ++k) {
        runFirst[k] = 1;
        runLast[k] = 0;
    }
    for (int32_t first = FindBit(bits, size, 0, true); first < size;) {
        const int32_t end = FindBit(bits, size, first, false);
        // Insert the run among the longest so far, keeping them in order.
        for (int32_t k = 0; k < count; ++k) {
            if (end - first <= runLast[k] - runFirst[k] + 1) continue;
            for (int32_t j = count - 1; j > k; --j) {
                runFirst[j] = runFirst[j - 1];
                runLast[j] = runLast[j - 1];
            }
            runFirst[k] = first;
            runLast[k] = end - 1;
            break;
        }
        first = FindBit(bits, size, end, true);
    }
    for (int32_t k = 1; k < count; ++k) {
        if (runLast[k] >= runFirst[k]) continue;
        runFirst[k] = runFirst[0];
        runLast[k] = runLast[0];
    }
}

void SetBit(uint64_t bits[2], int32_t i, bool on)
{
    const uint64_t mask = uint64_t(1) << (i & 63);
    bits[i >> 6] = on ? bits[i >> 6] | mask : bits[i >> 6] & ~mask;
}

} // namespace

GSimpleEncoding::GSimpleEncoding(const GBuffer& description) : mDescription(description)
{
    mGlyphNames.SetSize(256);
    mNamed.SetSize(256);
    for (uint32_t& unit : mUnitByCode) unit = cNoUnit;
    mCodePages.SetSize(256);
    for (int16_t& code : mCodePages) code = -1;
}

int32_t GSimpleEncoding::ConvertTo(const GBuffer& in, const GUnicodeEncoding*, GBuffer& out) const
{
    out.Clear();
    const int32_t n = in.GetLength();
    if (n == 0) return cConvertedExactly;
    out.SetLength(2 * n);
    const unsigned char* __restrict bytes = in.GetRawData();
    unsigned char* __restrict units = out.GetWritePtr();
    const uint32_t* __restrict table = mUnitByCode;
    uint32_t seen = 0;  // the entries or-ed: above 0xFFFF once a code had no single unit
    const auto lookUp = [&](int32_t i) {
        const uint32_t unit = table[bytes[i]];
        seen |= unit;
        const uint16_t u = static_cast<uint16_t>(unit);
        std::memcpy(units + 2 * i, &u, 2);
    };
    // Each block is widened at once; then the codes that do not stand for themselves are looked
    // up, one by one where they are few, all sixteen where they are many. The codes that stand
    // for themselves are taken as three runs (ASCII and the two parts of Latin-1 around the soft
    // hyphen in WinAnsi); a code lies in a run when its distance above the run's first, taken
    // modulo 256, is at most the run's length less one.
    const __m128i first0 = _mm_set1_epi8(static_cast<char>(mSelfFirst[0]));
    const __m128i top0 = _mm_set1_epi8(static_cast<char>(mSelfLast[0] - mSelfFirst[0]));
    const __m128i first1 = _mm_set1_epi8(static_cast<char>(mSelfFirst[1]));
    const __m128i top1 = _mm_set1_epi8(static_cast<char>(mSelfLast[1] - mSelfFirst[1]));
    const __m128i first2 = _mm_set1_epi8(static_cast<char>(mSelfFirst[2]));
    const __m128i top2 = _mm_set1_epi8(static_cast<char>(mSelfLast[2] - mSelfFirst[2]));
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi8(1);
    const auto inRun = [](__m128i v, __m128i first, __m128i top) {
        const __m128i distance = _mm_sub_epi8(v, first);
        return _mm_cmpeq_epi8(_mm_max_epu8(distance, top), top);
    };
    int32_t i = 0;
    for (; mSelfLast[0] >= mSelfFirst[0] && i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i self = _mm_or_si128(_mm_or_si128(inRun(v, first0, top0), inRun(v, first1, top1)),
                                          inRun(v, first2, top2));
        uint32_t others = ~_mm_movemask_epi8(self) & 0xFFFF;
        // Their number from the vector (the build's baseline has no population count instruction).
        const __m128i counts = _mm_sad_epu8(_mm_andnot_si128(self, ones), zero);
        if (_mm_cvtsi128_si32(counts) + _mm_extract_epi16(counts, 4) > 6) {
            for (int32_t k = 0; k < 16; ++k) lookUp(i + k);
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(units + 2 * i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(units + 2 * i + 16), _mm_unpackhi_epi8(v, zero));
        for (; others; others &= others - 1) lookUp(i + __builtin_ctz(others));
    }
    for (; i < n; ++i) lookUp(i);
    if (seen <= 0xFFFF) return cConvertedExactly;
    // Rare: the codes without a single unit get the default character.
    const uint16_t substitute = static_cast<uint16_t>(static_cast<int16_t>(GetDefaultCharacter()));
    for (i = 0; i < n; ++i)
        if (mUnitByCode[bytes[i]] > 0xFFFF) std::memcpy(units + 2 * i, &substitute, 2);
    return cSubstituted;
}

int32_t GSimpleEncoding::ConvertFromUnicode(const GBuffer& unicode, GBuffer& out) const
{
    out.Clear();
    const int32_t n = unicode.GetLength() / 2;  // an odd trailing byte is no unit
    if (n == 0) return cConvertedExactly;
    out.SetLength(n);
    const unsigned char* units = unicode.GetRawData();
    unsigned char* bytes = out.GetWritePtr();
    const int16_t* pages = mCodePages.GetData();
    int16_t seen = 0;  // the codes or-ed: negative once a unit had none
    const auto lookUp = [&](int32_t i) {
        uint16_t unit;
        std::memcpy(&unit, units + 2 * i, 2);
        const int16_t code = pages[(mPageOf[unit >> 8] << 8) | (unit & 0xFF)];
        seen |= code;
        bytes[i] = static_cast<unsigned char>(code);
    };
    // Blocks of units that are their own codes are narrowed at once: a unit is one of them when
    // its distance above the first, taken modulo 2^16, is below their number (compared signed,
    // with the sign bit flipped, as SSE2 has no unsigned 16-bit comparison).
    const __m128i first = _mm_set1_epi16(static_cast<short>(mUnitSelfFirst));
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i top = _mm_set1_epi16(static_cast<short>((mUnitSelfLast - mUnitSelfFirst) ^ 0x8000));
    int32_t i = 0;
    for (; mUnitSelfLast >= mUnitSelfFirst && i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * i + 16));
        const __m128i outA = _mm_cmpgt_epi16(_mm_xor_si128(_mm_sub_epi16(a, first), flip), top);
        const __m128i outB = _mm_cmpgt_epi16(_mm_xor_si128(_mm_sub_epi16(b, first), flip), top);
        if (_mm_movemask_epi8(_mm_or_si128(outA, outB)) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i), _mm_packus_epi16(a, b));
            continue;
        }
        for (int32_t k = 0; k < 16; ++k) lookUp(i + k);
    }
    for (; i < n; ++i) lookUp(i);
    if (seen >= 0) return cConvertedExactly;
    // Rare: the units without a code get the default character.
    for (i = 0; i < n; ++i) {
        uint16_t unit;
        std::memcpy(&unit, units + 2 * i, 2);
        if (pages[(mPageOf[unit >> 8] << 8) | (unit & 0xFF)] < 0) bytes[i] = static_cast<unsigned char>(GetDefaultCharacter());
    }
    return cSubstituted;
}

bool GSimpleEncoding::GetGlyphName(const GCharCode& code, GBuffer& name) const
{
    name.Clear();
    if (code.GetLength() != 1 || !mNamed[code.Get()[0]]) return false;
    name = mGlyphNames[code.Get()[0]];
    return true;
}

void GSimpleEncoding::GetCharCode(const GBuffer& name, GCharCode& code) const
{
    const unsigned char* found = mCodeByName.GetValuePtr(name);
    if (found)
        code.Set(*found);
    else
        code.Clear();
}

void GSimpleEncoding::AddMapping(unsigned char code, const GBuffer& name, const GCharCode& unicode, bool force)
{
    if (force || !name.IsEmpty()) {
        mGlyphNames[code] = name;
        mNamed[code] = true;
        if (!mCodeByName.Find(name)) mCodeByName.Put(name, code);
    }
    if (unicode.GetLength() != 0) {
        GBuffer units;
        unicode.GetUnicode(units);
        uint16_t unit = 0;
        if (units.GetLength() == 2) std::memcpy(&unit, units.GetRawData(), 2);
        mUnitByCode[code] = units.GetLength() == 2 ? unit : units.IsEmpty() ? cNoUnit : cSeveralUnits;
        SetBit(mSelfCodes, code, mUnitByCode[code] == code);
        FindLongestRuns(mSelfCodes, 256, cSelfRuns, mSelfFirst, mSelfLast);
        // Only a 2-byte code is a unit that conversion from Unicode can meet.
        if (unicode.GetLength() == 2) AddCodeOfUnit(static_cast<uint16_t>((unicode.Get()[0] << 8) | unicode.Get()[1]), code);
    }
}

void GSimpleEncoding::AddCodeOfUnit(uint16_t unit, unsigned char code)
{
    const int32_t high = unit >> 8;
    if (mPageOf[high] == 0) {
        mPageOf[high] = static_cast<uint16_t>(mCodePages.GetCount() / 256);
        const int32_t start = mCodePages.GetCount();
        mCodePages.SetSize(start + 256);
        for (int32_t i = start; i < start + 256; ++i) mCodePages[i] = -1;
    }
    int16_t& entry = mCodePages[(mPageOf[high] << 8) | (unit & 0xFF)];
    if (entry >= 0) return;
    entry = code;
    if (unit < 0x80 && unit == code) {
        SetBit(mSelfUnits, unit, true);
        FindLongestRuns(mSelfUnits, 128, 1, &mUnitSelfFirst, &mUnitSelfLast);
    }
}

void GSimpleEncoding::AddMapping(unsigned char code, const GBuffer& name, unsigned short unicode)
{
    AddMapping(code, name, GCharCode(unicode), false);
}

void GSimpleEncoding::AddMapping(unsigned char code, const GBuffer& name)
{
    AddMapping(code, name, GCharCode(), false);
}

void GSimpleEncoding::AddMapping(unsigned char code, const GCharCode& unicode)
{
    AddMapping(code, GBuffer(), unicode, false);
}

void GSimpleEncoding::AddMapping(unsigned char code, unsigned short unicode)
{
    AddMapping(code, GBuffer(), GCharCode(unicode), false);
}
