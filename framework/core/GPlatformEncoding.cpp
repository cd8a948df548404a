// framework/core/GPlatformEncoding.cpp - glyph names of code-page characters, the Shift-JIS
// accessor and the modifier scope.
#include "GPlatformEncoding.h"

#include "GBuffer.h"
#include "GCharCode.h"
#include "GPlatformEncodingFactory.h"
#include "GUnicodeEncoding.h"

GPlatformEncoding* GPlatformEncoding::GetInstance()
{
    GPlatformEncodingFactory* factory = GPlatformEncodingFactory::GetInstance();
    return factory ? factory->GetDefaultEncoding() : nullptr;
}

bool GPlatformEncoding::GetGlyphName(const GCharCode& code, GBuffer& name) const
{
    // Cleared first, so that the early failures leave an empty name.
    name.Clear();
    if (code.GetLength() == 0) return false;
    const uint32_t value = code;
    // The shortest form that loses no set bits: 0x8140 needs 2 bytes, and code 0 still counts as
    // 1.
    const int32_t significant = value > 0xFFFFFF ? 4 : (value & 0xFF0000) ? 3 : (value & 0xFF00) ? 2 : 1;
    const GUnicodeEncoding* unicodeEncoding = GUnicodeEncoding::GetInstance();
    GBuffer unicode;
    bool found = false;
    // For 0x8140 the forms are 00 00 81 40, then 00 81 40, then 81 40. Where a leading zero
    // converts to a character of its own, the result is longer than one unit and the next shorter
    // form is tried.
    for (int32_t k = 4; k >= significant && !found; --k) {
        unsigned char bytes[4];
        // Most significant byte first: with k = 2, 0x8140 is shifted by 8 and then 0, giving 81
        // 40.
        for (int32_t i = 0; i < k; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * (k - 1 - i)));
        // Only an exact conversion counts: a code the code page rejects decodes leniently to a
        // substitute, whose name is not the code's.
        found = ConvertTo(GBuffer(bytes, k), unicodeEncoding, unicode) == cConvertedExactly && unicode.GetLength() == 2;
    }
    if (!found) return false;
    GCharCode character;
    character.SetUnicode(unicode);
    return unicodeEncoding->GetGlyphName(character, name);
}

void GPlatformEncoding::GetCharCode(const GBuffer& name, GCharCode& code) const
{
    const GUnicodeEncoding* unicodeEncoding = GUnicodeEncoding::GetInstance();
    GCharCode character;
    unicodeEncoding->GetCharCode(name, character);
    // Emptied before the checks below, so that a failed lookup or an inexact conversion leaves no
    // old code behind.
    code.Clear();
    // Only a character of one 16-bit unit goes on, the same limit as in GetGlyphName.
    if (character.GetLength() != 2) return;
    GBuffer unicode;
    GBuffer bytes;
    character.GetUnicode(unicode);
    if (unicodeEncoding->ConvertTo(unicode, static_cast<const GCustomEncoding*>(this), bytes) == cConvertedExactly)
        code.Set(bytes);
}

GPlatformEncoding* GShiftJISEncoding::GetInstance()
{
    GPlatformEncodingFactory* factory = GPlatformEncodingFactory::GetInstance();
    return factory ? factory->GetShiftJISEncoding() : nullptr;
}

GPlatformEncodingModifier::GPlatformEncodingModifier(int32_t modifiers) : mModifiers(0)
{
    if (GPlatformEncoding* encoding = GPlatformEncoding::GetInstance()) {
        mModifiers = encoding->GetModifiers();
        encoding->SetModifiers(modifiers);
    }
}

GPlatformEncodingModifier::~GPlatformEncodingModifier()
{
    // The encoding is looked up again, so a factory removed during the scope is simply skipped.
    // Nested scopes unwind in reverse: from 0, an outer 1 and an inner 2 go back to 1, then 0.
    if (GPlatformEncoding* encoding = GPlatformEncoding::GetInstance()) encoding->SetModifiers(mModifiers);
}

GPlatformEncodingModifier& GPlatformEncodingModifier::operator=(const GPlatformEncodingModifier& other)
{
    // Changes only what the destructor will put back; the encoding's current modifiers stay as
    // they are.
    mModifiers = other.mModifiers;
    return *this;
}
