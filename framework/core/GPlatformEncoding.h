// framework/core/GPlatformEncoding.h - the encoding of an operating-system code page.
#ifndef FRAMEWORK_CORE_GPLATFORMENCODING_H
#define FRAMEWORK_CORE_GPLATFORMENCODING_H

#include "GEncoding.h"

#include <cstdint>

/// Text in an operating-system code page, converted through Unicode by the system. The
/// platform layer supplies the implementation through GPlatformEncodingFactory; the core knows
/// only this interface. Also composes Unicode text for GUnicodeEncoding::EnsureComposedUnicode.
class GPlatformEncoding : public GCustomEncoding
{
public:
    /// The encoding of the system's default ANSI code page, without a reference of the
    /// caller's; null while no factory is installed.
    static GPlatformEncoding* GetInstance();

    /// The glyph name of the character a code stands for. The code is tried as 4, 3, ... bytes
    /// down to its significant bytes; the first form that converts exactly to one 16-bit unit
    /// counts. A code the code page rejects has no name.
    bool GetGlyphName(const GCharCode& code, GBuffer& name) const override;
    /// The code of this code page for a glyph name (one or two bytes), or an empty code when
    /// the character is not exactly representable here.
    void GetCharCode(const GBuffer& name, GCharCode& code) const override;

    /// Replaces decomposed sequences of machine-order UTF-16 by precomposed characters in place.
    virtual GBuffer& ComposeUnicode(GBuffer& text) const = 0;

protected:
    GPlatformEncoding() = default;
    ~GPlatformEncoding() override = default;

    /// A value for the users of the default encoding; nothing in the framework interprets it.
    int32_t GetModifiers() const { return mModifiers; }
    void SetModifiers(int32_t modifiers) { mModifiers = modifiers; }

private:
    friend class GPlatformEncodingModifier;

    int32_t mModifiers = 0;
};

/// The encoding of code page 932 (Shift-JIS).
class GShiftJISEncoding
{
public:
    /// The installed factory's code-page-932 encoding, without a reference of the caller's;
    /// null while no factory is installed.
    static GPlatformEncoding* GetInstance();
};

/// Sets the modifiers of the default platform encoding for a scope and puts the previous value
/// back when it ends. The value is shared by every user of the default encoding: one thread at
/// a time. Without an installed factory it does nothing.
class GPlatformEncodingModifier
{
public:
    explicit GPlatformEncodingModifier(int32_t modifiers);
    ~GPlatformEncodingModifier();
    GPlatformEncodingModifier(const GPlatformEncodingModifier&) = delete;
    /// Takes over the other's remembered value, which this one then restores.
    GPlatformEncodingModifier& operator=(const GPlatformEncodingModifier& other);

private:
    int32_t mModifiers;  // the value replaced
};

#endif // FRAMEWORK_CORE_GPLATFORMENCODING_H
