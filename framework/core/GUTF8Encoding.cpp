// framework/core/GUTF8Encoding.cpp - UTF-8 decoding and encoding of 16-bit units.
#include "GUTF8Encoding.h"

#include "GCharCode.h"
#include "GUnicodeEncoding.h"

#include <cstring>

GSharedObject<GUTF8Encoding> GUTF8Encoding::sUTF8Encoding;
const GBuffer GUTF8Encoding::sASCIIDescription("UTF-8Encoding");

namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

/// Appends the UTF-8 form of machine-order units to `out`.
void Encode(const GBuffer& unicode, GBuffer& out)
{
    const int32_t n = unicode.GetLength() / 2;
    const unsigned char* units = unicode.GetRawData();
    int32_t size = 0;
    for (int32_t i = 0; i < n; ++i) {
        uint16_t u;
        std::memcpy(&u, units + 2 * i, 2);
        size += u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
    }
    const int32_t start = out.GetLength();
    out.SetLength(start + size);
    if (size == 0) return;
    unsigned char* p = out.GetWritePtr() + start;
    for (int32_t i = 0; i < n; ++i) {
        uint16_t u;
        std::memcpy(&u, units + 2 * i, 2);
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
