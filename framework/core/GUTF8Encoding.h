// framework/core/GUTF8Encoding.h - UTF-8 bytes, converted through the Unicode encoding.
#ifndef FRAMEWORK_CORE_GUTF8ENCODING_H
#define FRAMEWORK_CORE_GUTF8ENCODING_H

#include "GBuffer.h"
#include "GEncoding.h"
#include "GSharedObject.h"

/// UTF-8 of the 16-bit units: one to three bytes per unit. Decoding takes four-byte sequences to
/// surrogate pairs and writes U+FFFD for each maximal malformed subsequence (overlong forms,
/// surrogates and values past U+10FFFF are malformed), keeping the valid text after it, with
/// result 2 | 4: the output is whole, but a caller that must not lose bytes refuses it. Encoding
/// writes a surrogate pair as its four-byte sequence and every other unit, a lone surrogate
/// included, on its own, and never substitutes.
///
/// An instance that keeps bytes (for files that must read and write back as they were) decodes
/// each byte of a malformed subpart to its own escape U+DC80..U+DCFF instead, with the same
/// result 2 | 4, and encodes an escape as its byte again; any other lone surrogate, and an escape
/// that would join the escapes after it into a character, it writes as U+FFFD (GUTF8Sequence).
/// Text it decoded is ordinary Unicode: anywhere else an escape is a lone surrogate like any.
class GUTF8Encoding : public GEncoding
{
public:
    explicit GUTF8Encoding(bool keepsBytes = false) : mKeepsBytes(keepsBytes) {}
    ~GUTF8Encoding() override = default;

    /// The installed singleton, without a reference of the caller's; null before start-up.
    static GUTF8Encoding* GetInstance() { return sUTF8Encoding.Get(); }
    /// The installed instance that keeps bytes; null before start-up.
    static GUTF8Encoding* GetKeepingBytesInstance() { return sKeepingBytes.Get(); }
    /// The instance that keeps bytes for any UTF-8 encoding once one is installed, else encoding.
    static const GEncoding* KeepingBytesFor(const GEncoding* encoding);
    /// Takes a reference to p (when not null) and releases the previous instance; makes (with a
    /// null p releases) the instance that keeps bytes beside it.
    static void SetInstance(GUTF8Encoding* p);

    /// Writes the UTF-8 form of n machine-order units at out as the plain instance's ConvertFrom
    /// does, and returns the number of bytes; out has room for them (one byte for each unit below
    /// 0x80, two below 0x800, else three, four for a surrogate pair) and nothing beyond them is
    /// written.
    static int32_t EncodeUnits(const unsigned char* units, int32_t n, unsigned char* out);
    /// Decodes from p on while each block of sixteen bytes holds only ASCII and valid sequences
    /// (one cut at the block's end is left to the next block), and neither a zero byte nor the
    /// byte `stop`; writes their machine-order units at q, surrogate pairs for four bytes, and
    /// moves both on.
    /// Stops before the first other block, or fewer than sixteen bytes before end, or at once on
    /// processors without byte shuffles. q needs room for two bytes a byte read.
    static void DecodeBlocks(const unsigned char*& p, const unsigned char* end, unsigned char*& q, unsigned char stop);
    /// Converts to Unicode with `from`, then encodes; returns the first step's result and leaves
    /// `out` empty when that step failed.
    int32_t ConvertFrom(const GBuffer& in, const GEncoding* from, GBuffer& out) const override;
    using GEncoding::ConvertTo;
    /// Decodes; a zero byte decodes to U+0000 with result 2.
    int32_t ConvertTo(const GBuffer& in, const GUnicodeEncoding* to, GBuffer& out) const override;
    /// The glyph name of a code that decodes to exactly one unit.
    bool GetGlyphName(const GCharCode& code, GBuffer& name) const override;
    /// The UTF-8 bytes of the glyph name's character, or an empty code.
    void GetCharCode(const GBuffer& name, GCharCode& code) const override;
    const GBuffer& GetASCIIDescription() const override { return sASCIIDescription; }

private:
    static GSharedObject<GUTF8Encoding> sUTF8Encoding;
    static GSharedObject<GUTF8Encoding> sKeepingBytes;
    static const GBuffer sASCIIDescription;
    const bool mKeepsBytes;
};

#endif // FRAMEWORK_CORE_GUTF8ENCODING_H
