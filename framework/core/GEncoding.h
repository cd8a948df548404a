// framework/core/GEncoding.h - the encoding model: what every character encoding provides.
#ifndef FRAMEWORK_CORE_GENCODING_H
#define FRAMEWORK_CORE_GENCODING_H

#include "GThreadSafeRefCount.h"

#include <cstdint>

class GBuffer;
class GCharCode;
class GPDFDocEncoding;
class GCustomEncoding;
class GWinAnsiEncoding;
class GASCIIEncoding;
class GMacRomanEncoding;
class GUnicodeEncoding;

/// A character encoding: gives a run of bytes its meaning. Reference counted; only the last
/// Release destroys one. Unicode text is machine-order UTF-16 in the GUnicodeEncoding singleton.
///
/// Conversions return a set of flags: cConvertedExactly (1), cSubstituted (2: at least one
/// character was written as the default character) and cConversionFailed (4: the output holds
/// what was produced before the failure, or nothing). A conversion through Unicode returns the OR
/// of both steps, so a caller that needs a faithful result tests for exactly 1. The input and
/// the output of a conversion are always two different buffers.
class GEncoding : public GThreadSafeRefCount
{
public:
    static constexpr int32_t cConvertedExactly = 1;
    static constexpr int32_t cSubstituted = 2;
    static constexpr int32_t cConversionFailed = 4;

    /// Converts bytes of encoding `from` into this encoding.
    virtual int32_t ConvertFrom(const GBuffer& in, const GEncoding* from, GBuffer& out) const = 0;

    // The second half of a double dispatch: a target's ConvertFrom calls these on the source with
    // itself as `to`, so that a source may supply a direct path. By default they go through Unicode.
    virtual int32_t ConvertTo(const GBuffer& in, const GPDFDocEncoding* to, GBuffer& out) const;
    virtual int32_t ConvertTo(const GBuffer& in, const GCustomEncoding* to, GBuffer& out) const;
    virtual int32_t ConvertTo(const GBuffer& in, const GWinAnsiEncoding* to, GBuffer& out) const;
    virtual int32_t ConvertTo(const GBuffer& in, const GASCIIEncoding* to, GBuffer& out) const;
    virtual int32_t ConvertTo(const GBuffer& in, const GMacRomanEncoding* to, GBuffer& out) const;
    /// This encoding's bytes as machine-order UTF-16.
    virtual int32_t ConvertTo(const GBuffer& in, const GUnicodeEncoding* to, GBuffer& out) const = 0;

    /// The glyph name of a code of this encoding; false (and an empty name) when it has none.
    virtual bool GetGlyphName(const GCharCode& code, GBuffer& name) const = 0;
    /// The code of this encoding for a glyph name, or an empty code.
    virtual void GetCharCode(const GBuffer& name, GCharCode& code) const = 0;
    /// The ASCII name of the kind of encoding, such as "WinAnsiEncoding".
    virtual const GBuffer& GetASCIIDescription() const = 0;
    /// Whether the description equals `name` byte for byte.
    virtual bool IsOfType(const GBuffer& name) const;
    /// Brings bytes of this encoding into its canonical form in place; nothing by default.
    virtual void Normalize(GBuffer& bytes) const;
    /// The byte length of a zero-terminated text; by default the bytes before the first zero byte.
    virtual int32_t GetLength(const unsigned char* text) const;

    /// The character written for one that an encoding cannot represent; "@" at start.
    /// Set-up only: it takes no lock.
    static void SetDefaultCharacter(char c) { sDefaultCharacter = c; }
    static char GetDefaultCharacter() { return sDefaultCharacter; }

protected:
    GEncoding() = default;
    ~GEncoding() override = default;

    /// The two-step conversion behind the default ConvertTo overloads.
    template <class Target>
    int32_t ConvertThroughUnicode(const GBuffer& in, const Target* to, GBuffer& out) const;

private:
    static char sDefaultCharacter;
};

/// Base of encodings that convert through Unicode and, failing that, through glyph names.
class GCustomEncoding : public GEncoding
{
public:
    GCustomEncoding() = default;

    /// Converts to Unicode with `from`, then from Unicode; when that is not exact, retries
    /// character by character through glyph names, keeping the first result if a character has
    /// no name or no code here.
    int32_t ConvertFrom(const GBuffer& in, const GEncoding* from, GBuffer& out) const override;

    /// Machine-order UTF-16 into this encoding.
    virtual int32_t ConvertFromUnicode(const GBuffer& unicode, GBuffer& out) const = 0;

protected:
    ~GCustomEncoding() override = default;
};

#endif // FRAMEWORK_CORE_GENCODING_H
