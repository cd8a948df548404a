// framework/core/GMacRomanEncoding.h - the MacRoman encoding of PDF fonts.
#ifndef FRAMEWORK_CORE_GMACROMANENCODING_H
#define FRAMEWORK_CORE_GMACROMANENCODING_H

#include "GSharedObject.h"
#include "GSimpleEncoding.h"

/// MacRoman as PDF fonts know it: the Latin character set of Mac OS Roman.
class GMacRomanEncoding : public GSimpleEncoding
{
public:
    GMacRomanEncoding();
    ~GMacRomanEncoding() override = default;

    /// The installed singleton, without a reference of the caller's; null before start-up.
    static GMacRomanEncoding* GetInstance() { return sMacRomanEncoding.Get(); }
    /// Takes a reference to p (when not null) and releases the previous instance.
    static void SetInstance(GMacRomanEncoding* p) { sMacRomanEncoding = p; }

private:
    static GSharedObject<GMacRomanEncoding> sMacRomanEncoding;
    static const GBuffer sMacRomanDescription;
};

#endif // FRAMEWORK_CORE_GMACROMANENCODING_H
