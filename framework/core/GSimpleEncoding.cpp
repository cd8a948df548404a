// framework/core/GSimpleEncoding.cpp - a table-driven single-byte encoding.
#include "GSimpleEncoding.h"

#include <cstring>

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
    const uint16_t substitute = static_cast<uint16_t>(static_cast<int16_t>(GetDefaultCharacter()));
    uint32_t seen = 0;   // the entries or-ed: above 0xFFFF once a code had no single unit
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t unit = mUnitByCode[bytes[i]];
        seen |= unit;
        const uint16_t u = unit > 0xFFFF ? substitute : static_cast<uint16_t>(unit);
        std::memcpy(units + 2 * i, &u, 2);
    }
    return seen > 0xFFFF ? cSubstituted : cConvertedExactly;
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
        if (!mCodeByUnicode.Find(unicode)) mCodeByUnicode.Put(unicode, code);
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
