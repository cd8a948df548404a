// GStringSupport::Compare through the system's locale-aware comparison. It lives with the
// platform layer because the core makes no Windows calls of its own.
#include "GStringSupport.h"

#include "GString.h"
#include "GUnicodeEncoding.h"

#include <windows.h>

namespace {

// The units of a Unicode buffer; an empty buffer may have no storage at all.
LPCWSTR Units(const GBuffer& text)
{
    static const WCHAR cNothing = 0;
    return text.GetRawData() ? reinterpret_cast<LPCWSTR>(text.GetRawData()) : &cNothing;
}

} // namespace

int32_t GStringSupport::Compare(const GString& a, const GString& b, bool caseSensitive)
{
    const GBuffer first = a.GetBuffer(GUnicodeEncoding::GetInstance());
    const GBuffer second = b.GetBuffer(GUnicodeEncoding::GetInstance());
    const int result = ::CompareStringW(LOCALE_USER_DEFAULT, caseSensitive ? 0 : NORM_IGNORECASE, Units(first),
                                        first.GetLength() / 2, Units(second), second.GetLength() / 2);
    return result - 2;  // CSTR_LESS_THAN -1, CSTR_EQUAL 0, CSTR_GREATER_THAN 1, failure -2
}
