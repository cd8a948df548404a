// framework/core/GMacExpertEncoding.h - the expert-set encoding of PDF fonts.
#ifndef FRAMEWORK_CORE_GMACEXPERTENCODING_H
#define FRAMEWORK_CORE_GMACEXPERTENCODING_H

#include "GSharedObject.h"
#include "GSimpleEncoding.h"

/// The expert-set encoding of PDF fonts (small capitals, fractions, old-style figures, many of them
/// private-use characters); built from the glyph list like GStandardEncoding.
class GMacExpertEncoding : public GSimpleEncoding
{
public:
    GMacExpertEncoding();
    ~GMacExpertEncoding() override = default;

    /// The installed singleton, without a reference of the caller's; null before start-up.
    static GMacExpertEncoding* GetInstance() { return sMacExpertEncoding.Get(); }
    /// Takes a reference to p (when not null) and releases the previous instance.
    static void SetInstance(GMacExpertEncoding* p) { sMacExpertEncoding = p; }

private:
    static GSharedObject<GMacExpertEncoding> sMacExpertEncoding;
    static const GBuffer sMacExpertDescription;
};

#endif // FRAMEWORK_CORE_GMACEXPERTENCODING_H
