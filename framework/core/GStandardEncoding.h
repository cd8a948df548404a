// framework/core/GStandardEncoding.h - the standard Latin encoding of PDF fonts.
#ifndef FRAMEWORK_CORE_GSTANDARDENCODING_H
#define FRAMEWORK_CORE_GSTANDARDENCODING_H

#include "GSharedObject.h"
#include "GSimpleEncoding.h"

/// The standard Latin encoding of PDF fonts; its characters come from the glyph list, so it needs
/// GUnicodeEncoding::Initialize and the Unicode singleton when it is built.
class GStandardEncoding : public GSimpleEncoding
{
public:
    GStandardEncoding();
    ~GStandardEncoding() override = default;

    /// The installed singleton, without a reference of the caller's; null before start-up.
    static GStandardEncoding* GetInstance() { return sStandardEncoding.Get(); }
    /// Takes a reference to p (when not null) and releases the previous instance.
    static void SetInstance(GStandardEncoding* p) { sStandardEncoding = p; }

private:
    static GSharedObject<GStandardEncoding> sStandardEncoding;
    static const GBuffer sStandardDescription;
};

#endif // FRAMEWORK_CORE_GSTANDARDENCODING_H
