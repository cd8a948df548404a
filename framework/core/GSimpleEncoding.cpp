// framework/core/GSimpleEncoding.cpp - a table-driven single-byte encoding.
#include "GSimpleEncoding.h"

#include <cstring>

#include <emmintrin.h>

const GBuffer GSimpleEncoding::sSimpleDescription("SimpleEncoding");

GSimpleEncoding::GSimpleEncoding(const GBuffer& description) : mDescription(description)
{
    mGlyphNames.SetSize(256);
    mNamed.SetSize(256);
    for (uint32_t& unit : mUnitByCode) unit = cNoUnit;
}

int32_t GSimpleEncoding::ConvertTo(const GBuffer& in, const GUnicodeEncoding*, GBuffer& out) const
{
    out.Clear();
    const int32_t n = in.GetLength();
    if (n == 0) return cConvertedExactly;
    out.SetLength(2 * n);
    const unsigned char* bytes = in.GetRawData();
    unsigned char* units = out.GetWritePtr();
    uint32_t seen = 0;  // the entries or-ed: above 0xFFFF once a code had no single unit
    const auto lookUp = [&](int32_t i) {
        const uint32_t unit = mUnitByCode[bytes[i]];
        seen |= unit;
        const uint16_t u = static_cast<uint16_t>(unit);
        std::memcpy(units + 2 * i, &u, 2);
    };
    // Blocks of codes that stand for themselves are widened at once: a code is one of them when
    // its distance above the first, taken modulo 256, is below their number.
    const __m128i first = _mm_set1_epi8(static_cast<char>(mSelfFirst));
    const __m128i top = _mm_set1_epi8(static_cast<char>(mSelfLast - mSelfFirst));
    const __m128i zero = _mm_setzero_si128();
    int32_t i = 0;
    for (; mSelfLast >= mSelfFirst && i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i distance = _mm_sub_epi8(v, first);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(distance, top), top)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(units + 2 * i), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(units + 2 * i + 16), _mm_unpackhi_epi8(v, zero));
            continue;
        }
        for (int32_t k = 0; k < 16; ++k) lookUp(i + k);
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
    int32_t result = cConvertedExactly;
    for (int32_t i = 0; i < n; ++i) {
        uint16_t unit;
        std::memcpy(&unit, units + 2 * i, 2);
        const unsigned char* code = mCodeByUnicode.GetValuePtr(GCharCode(static_cast<unsigned short>(unit)));
        if (code) {
            bytes[i] = *code;
        } else {
            bytes[i] = static_cast<unsigned char>(GetDefaultCharacter());
            result = cSubstituted;
        }
    }
    return result;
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
        FindSelfCodes();
        if (!mCodeByUnicode.Find(unicode)) mCodeByUnicode.Put(unicode, code);
    }
}

void GSimpleEncoding::FindSelfCodes()
{
    mSelfFirst = 1;
    mSelfLast = 0;
    for (int32_t first = 0; first < 0x80;) {
        int32_t last = first;
        while (last < 0x80 && mUnitByCode[last] == uint32_t(last)) ++last;
        if (last - first > mSelfLast - mSelfFirst + 1) {
            mSelfFirst = first;
            mSelfLast = last - 1;
        }
        first = last + 1;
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
