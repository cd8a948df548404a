// framework/core/GEncoding.cpp - the encoding model's shared conversions.
#include "GEncoding.h"

#include "GBuffer.h"
#include "GCharCode.h"
#include "GUnicodeEncoding.h"

#include <cstring>

char GEncoding::sDefaultCharacter = '@';

template <class Target>
int32_t GEncoding::ConvertThroughUnicode(const GBuffer& in, const Target* to, GBuffer& out) const
{
    GBuffer unicode;
    const int32_t first = ConvertTo(in, static_cast<const GUnicodeEncoding*>(nullptr), unicode);
    if (first & cConversionFailed) {
        out.Clear();  // what a caller held there before is no part of this conversion
        return cConversionFailed;
    }
    return first | GUnicodeEncoding::GetInstance()->ConvertTo(unicode, to, out);
}

int32_t GEncoding::ConvertTo(const GBuffer& in, const GPDFDocEncoding* to, GBuffer& out) const
{
    return ConvertThroughUnicode(in, to, out);
}

int32_t GEncoding::ConvertTo(const GBuffer& in, const GCustomEncoding* to, GBuffer& out) const
{
    return ConvertThroughUnicode(in, to, out);
}

int32_t GEncoding::ConvertTo(const GBuffer& in, const GWinAnsiEncoding* to, GBuffer& out) const
{
    return ConvertThroughUnicode(in, to, out);
}

int32_t GEncoding::ConvertTo(const GBuffer& in, const GASCIIEncoding* to, GBuffer& out) const
{
    return ConvertThroughUnicode(in, to, out);
}

int32_t GEncoding::ConvertTo(const GBuffer& in, const GMacRomanEncoding* to, GBuffer& out) const
{
    return ConvertThroughUnicode(in, to, out);
}

bool GEncoding::IsOfType(const GBuffer& name) const { return GetASCIIDescription() == name; }

void GEncoding::Normalize(GBuffer&) const {}

int32_t GEncoding::GetLength(const unsigned char* text) const
{
    return static_cast<int32_t>(std::strlen(reinterpret_cast<const char*>(text)));
}

int32_t GCustomEncoding::ConvertFrom(const GBuffer& in, const GEncoding* from, GBuffer& out) const
{
    out.Clear();
    const GUnicodeEncoding* unicodeEncoding = GUnicodeEncoding::GetInstance();
    GBuffer unicode;
    int32_t result = from->ConvertTo(in, unicodeEncoding, unicode);
    if (result == cConvertedExactly) {
        result = ConvertFromUnicode(unicode, out);
        if (result == cConvertedExactly) return result;
    } else {
        // The Unicode that came out, substituted or cut short, is converted on as well, so that a
        // result of 2 or 4 comes with the text it describes rather than with an empty one.
        result |= ConvertFromUnicode(unicode, out);
    }

    // Retry through glyph names: a character without a Unicode value may still share a name
    // with one of this encoding's codes.
    GBuffer kept;
    kept.Swap(out);
    const bool wide = from == unicodeEncoding;
    const int32_t step = wide ? 2 : 1;
    const int32_t n = wide ? in.GetLength() & ~1 : in.GetLength();
    const unsigned char* bytes = in.GetRawData();
    GBuffer name;
    GCharCode code;
    GCharCode target;
    for (int32_t i = 0; i < n; i += step) {
        if (wide) {
            uint16_t unit;  // machine order in the text, high byte first in the code
            std::memcpy(&unit, bytes + i, 2);
            code.Set(static_cast<unsigned short>(unit));
        } else {
            code.Set(bytes[i]);
        }
        target.Clear();
        if (from->GetGlyphName(code, name) && !name.IsEmpty()) GetCharCode(name, target);
        if (target.GetLength() == 0) {
            out.Swap(kept);
            return result;
        }
        out += target;
    }
    return cConvertedExactly;
}
