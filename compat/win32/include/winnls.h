// compat/win32/include/winnls.h - the user's default language.
#ifndef COMPAT_WIN32_WINNLS_H
#define COMPAT_WIN32_WINNLS_H

#include <minwindef.h>
#include <winnt.h>

/// W32_LANGID (decimal or 0x hexadecimal); by default 0x0409, English (United States).
LANGID GetUserDefaultLangID();

#define LOCALE_USER_DEFAULT 0x0400
#define NORM_IGNORECASE 0x00000001
#define CSTR_LESS_THAN 1
#define CSTR_EQUAL 2
#define CSTR_GREATER_THAN 3
/// Orders as a user's locale would: letters compare ignoring case first, and only an otherwise
/// equal pair is ordered by case (lower before upper). A length of -1 means zero-terminated.
int CompareStringW(LCID locale, DWORD flags, LPCWSTR a, int aLength, LPCWSTR b, int bLength);

#endif // COMPAT_WIN32_WINNLS_H
