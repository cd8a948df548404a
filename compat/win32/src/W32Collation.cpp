// String comparison in the manner of a user locale, for the letters the stand-in knows.
#include "W32Internal.h"

#include <winnls.h>

namespace {

// Simple case folding of Basic Latin, Latin-1, Latin Extended-A and Greek/Cyrillic capitals.
char16_t Fold(char16_t c)
{
    if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return char16_t(c + 32);
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && (c & 1) == 0 && c != 0x138) return char16_t(c + 1);
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return char16_t(c + 32);
    if (c >= 0x410 && c <= 0x42F) return char16_t(c + 32);
    return c;
}

int Length(LPCWSTR s, int n)
{
    if (n >= 0) return n;
    int length = 0;
    while (s[length]) ++length;
    return length;
}

} // namespace

int CompareStringW(LCID, DWORD flags, LPCWSTR a, int aLength, LPCWSTR b, int bLength)
{
    if (!a || !b || (flags & ~static_cast<DWORD>(NORM_IGNORECASE))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int n = Length(a, aLength), m = Length(b, bLength);
    int caseOrder = 0;  // the first difference in case only, lower before upper
    for (int i = 0; i < n && i < m; ++i) {
        const char16_t fa = Fold(a[i]), fb = Fold(b[i]);
        if (fa != fb) return fa < fb ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
        if (!caseOrder && a[i] != b[i]) caseOrder = a[i] == fa ? -1 : 1;
    }
    if (n != m) return n < m ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
    if (caseOrder && !(flags & NORM_IGNORECASE)) return caseOrder < 0 ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
    return CSTR_EQUAL;
}
