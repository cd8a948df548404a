// framework/platform/win32/PWinPlatformEncodingFactory.h - Windows code pages, one encoding each.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWINPLATFORMENCODINGFACTORY_H
#define FRAMEWORK_PLATFORM_WIN32_PWINPLATFORMENCODINGFACTORY_H

#include "GDict.h"
#include "GMutex.h"
#include "GPlatformEncoding.h"
#include "GPlatformEncodingFactory.h"
#include "GSharedObject.h"

#include <cstdint>

/// Makes PWinPlatformEncoding objects on first request and keeps one per code page, so the
/// default and the Shift-JIS encoding are one object on a system whose code page is 932. The
/// system's code page is read once per factory. Safe for several threads.
class PWinPlatformEncodingFactory : public GPlatformEncodingFactory
{
public:
    PWinPlatformEncodingFactory() = default;
    ~PWinPlatformEncodingFactory() override;
    PWinPlatformEncodingFactory(const PWinPlatformEncodingFactory&) = delete;  // each reference is released once
    PWinPlatformEncodingFactory& operator=(const PWinPlatformEncodingFactory&) = delete;

    GPlatformEncoding* GetDefaultEncoding() override;
    GPlatformEncoding* GetShiftJISEncoding() override;

private:
    /// The encoding of a code page, made on first request. Called with mLock held.
    GPlatformEncoding* GetEncodingForCodePage(int32_t codePage);

    GDict<int32_t, GPlatformEncoding*> mEncodings;  // one reference on each
    GSharedObject<GPlatformEncoding> mShiftJISEncoding;
    int32_t mDefaultCodePage = -1;
    GSharedObject<GPlatformEncoding> mDefaultEncoding;
    GMutex mLock;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWINPLATFORMENCODINGFACTORY_H
