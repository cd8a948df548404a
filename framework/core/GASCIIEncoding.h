// framework/core/GASCIIEncoding.h - the 7-bit encoding of the program's plain literals.
#ifndef FRAMEWORK_CORE_GASCIIENCODING_H
#define FRAMEWORK_CORE_GASCIIENCODING_H

#include "GBuffer.h"
#include "GEncoding.h"
#include "GSharedObject.h"

/// ASCII: the bytes 0x07 to 0x7F; every other byte converts to the default character.
class GASCIIEncoding : public GEncoding
{
public:
    GASCIIEncoding() = default;

    /// The installed singleton, without a reference of the caller's; null before start-up.
    static GASCIIEncoding* GetInstance() { return sTheASCIIEncoding.Get(); }
    /// Takes a reference to p (when not null) and releases the previous instance.
    static void SetInstance(GASCIIEncoding* p) { sTheASCIIEncoding = p; }

    /// Asks the source for its path to ASCII, so a Unicode source takes its direct path.
    int32_t ConvertFrom(const GBuffer& in, const GEncoding* from, GBuffer& out) const override;
    using GEncoding::ConvertTo;
    int32_t ConvertTo(const GBuffer& in, const GUnicodeEncoding* to, GBuffer& out) const override;
    /// The glyph-list name of a 1-byte code's character.
    bool GetGlyphName(const GCharCode& code, GBuffer& name) const override;
    /// The byte of the glyph name's character when ASCII holds it, else an empty code.
    void GetCharCode(const GBuffer& name, GCharCode& code) const override;
    const GBuffer& GetASCIIDescription() const override { return sASCIIDescription; }

private:
    ~GASCIIEncoding() override = default;

    static GSharedObject<GASCIIEncoding> sTheASCIIEncoding;
    static const GBuffer sASCIIDescription;
};

#endif // FRAMEWORK_CORE_GASCIIENCODING_H
