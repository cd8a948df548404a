// framework/core/GASCIIEncoding.cpp - the 7-bit encoding.
#include "GASCIIEncoding.h"

#include "GCharCode.h"
#include "GUnicodeEncoding.h"
#include "data/GEncodingData.h"

#include <cstring>

// Converts ASCII bytes to 16-bit Unicode units through a table, and leaves conversion into ASCII
// to the source encoding. Glyph names are resolved by the Unicode encoding's instance, which must
// exist before either glyph method is called.
GSharedObject<GASCIIEncoding> GASCIIEncoding::sTheASCIIEncoding;
const GBuffer GASCIIEncoding::sASCIIDescription("ASCIIEncoding");

int32_t GASCIIEncoding::ConvertFrom(const GBuffer& in, const GEncoding* from, GBuffer& out) const
{
    return from->ConvertTo(in, this, out);
}

int32_t GASCIIEncoding::ConvertTo(const GBuffer& in, const GUnicodeEncoding*, GBuffer& out) const
{
    out.Clear();
    const int32_t n = in.GetLength();
    if (n == 0) return cConvertedExactly;
    // Each byte becomes one two-byte unit, so 3 bytes give 6.
    out.SetLength(2 * n);
    const unsigned char* bytes = in.GetRawData();
    unsigned char* units = out.GetWritePtr();
    const uint16_t substitute = static_cast<uint16_t>(static_cast<int16_t>(GetDefaultCharacter()));
    int32_t result = cConvertedExactly;
    for (int32_t i = 0; i < n; ++i) {
        uint16_t u = GEncodingData::cASCIIToUnicode[bytes[i]];
        // A zero entry marks a byte without a character; a single one makes the whole result
        // cSubstituted.
        if (u == 0) {
            u = substitute;
            result = cSubstituted;
        }
        // Copied bytewise, in the machine's byte order, so the buffer needs no alignment.
        std::memcpy(units + 2 * i, &u, 2);
    }
    return result;
}

bool GASCIIEncoding::GetGlyphName(const GCharCode& code, GBuffer& name) const
{
    if (code.GetLength() != 1) {
        name.Clear();
        return false;
    }
    const GCharCode character(static_cast<unsigned short>(GEncodingData::cASCIIToUnicode[code.Get()[0]]));
    return GUnicodeEncoding::GetInstance()->GetGlyphName(character, name);
}

void GASCIIEncoding::GetCharCode(const GBuffer& name, GCharCode& code) const
{
    GCharCode character;
    GUnicodeEncoding::GetInstance()->GetCharCode(name, character);
    GBuffer unicode;
    GBuffer bytes;
    if (character.GetLength() == 2) {
        character.GetUnicode(unicode);
        // Only an exact conversion counts, otherwise the substitute's byte would be returned for a
        // character that ASCII lacks.
        if (GUnicodeEncoding::GetInstance()->ConvertTo(unicode, this, bytes) == cConvertedExactly) {
            code.Set(bytes);
            return;
        }
    }
    code.Clear();
}
