// framework/platform/win32/PWinPlatformEncoding.h - a Windows code page as an encoding.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWINPLATFORMENCODING_H
#define FRAMEWORK_PLATFORM_WIN32_PWINPLATFORMENCODING_H

#include "GBuffer.h"
#include "GPlatformEncoding.h"

#include <cstdint>

/// Converts with the Windows code-page functions. Decoding is strict first; bytes the code page
/// rejects give result 4 with Windows' lenient decoding in the output. Encoding writes the
/// framework's default character, with result 2, for every character without an exact code
/// (no best-fit lookalikes). Keeps no state between calls.
class PWinPlatformEncoding : public GPlatformEncoding
{
public:
    /// Described as "WinPlatformEncoding_CodePage" followed by the code page in decimal.
    explicit PWinPlatformEncoding(int32_t codePage);

    using GEncoding::ConvertTo;
    int32_t ConvertTo(const GBuffer& in, const GUnicodeEncoding* to, GBuffer& out) const override;
    const GBuffer& GetASCIIDescription() const override { return mDescription; }
    int32_t ConvertFromUnicode(const GBuffer& unicode, GBuffer& out) const override;
    /// Folds with MAP_PRECOMPOSED; text Windows cannot fold (a lone surrogate) stays as it is.
    GBuffer& ComposeUnicode(GBuffer& text) const override;

protected:
    ~PWinPlatformEncoding() override = default;

private:
    int32_t mCodePage;
    GBuffer mDescription;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWINPLATFORMENCODING_H
