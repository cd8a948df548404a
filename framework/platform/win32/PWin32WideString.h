// framework/platform/win32/PWin32WideString.h - texts and paths as zero-terminated UTF-16 for
// Windows calls.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32WIDESTRING_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32WIDESTRING_H

#include "GBasicTypes.h"
#include "GBuffer.h"
#include "GPathName.h"
#include "GString.h"
#include "GUnicodeEncoding.h"

#include <cstdint>

/// The UTF-16 units of a text, ending with a zero unit, owned for the object's lifetime. Call
/// sites cast Get() to the Windows character type.
class PWin32WideString
{
public:
    /// The text's units exactly as they are (a Unicode text is not composed again).
    explicit PWin32WideString(const GString& text) : mUnits(text.GetBuffer(GUnicodeEncoding::GetInstance()))
    {
        mUnits += static_cast<unsigned short>(0);
    }
    /// The path's Windows API form (long-path prefix where it needs one).
    explicit PWin32WideString(const GPathName& path) : PWin32WideString(path.GetWin32APIPathString()) {}

    const GUniChar* Get() const { return reinterpret_cast<const GUniChar*>(mUnits.GetPtr()); }
    /// Units before the terminating zero.
    int32_t GetLength() const { return mUnits.GetLength() / 2 - 1; }

    /// UTF-16 units from Windows as a Unicode text, kept exactly.
    static GString ToString(const GUniChar* units, int32_t count)
    {
        return GString(reinterpret_cast<const unsigned char*>(units), 2 * count, GUnicodeEncoding::GetInstance(), false);
    }
    /// A zero-terminated text from Windows.
    static GString ToString(const GUniChar* units)
    {
        int32_t count = 0;
        while (units[count]) ++count;
        return ToString(units, count);
    }

private:
    GBuffer mUnits;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32WIDESTRING_H
