// framework/core/GPDFDocEncoding.h - the encoding of PDF text strings.
#ifndef FRAMEWORK_CORE_GPDFDOCENCODING_H
#define FRAMEWORK_CORE_GPDFDOCENCODING_H

#include "GSharedObject.h"
#include "GSimpleEncoding.h"

/// PDFDocEncoding, the encoding of PDF text strings.
class GPDFDocEncoding : public GSimpleEncoding
{
public:
    GPDFDocEncoding();
    ~GPDFDocEncoding() override = default;

    /// The installed singleton, without a reference of the caller's; null before start-up.
    static GPDFDocEncoding* GetInstance() { return sPDFDocEncoding.Get(); }
    /// Takes a reference to p (when not null) and releases the previous instance.
    static void SetInstance(GPDFDocEncoding* p) { sPDFDocEncoding = p; }

private:
    static GSharedObject<GPDFDocEncoding> sPDFDocEncoding;
    static const GBuffer sPDFDocDescription;
};

#endif // FRAMEWORK_CORE_GPDFDOCENCODING_H
