// compat/win32/include/winnls.h - the user's default language.
#ifndef COMPAT_WIN32_WINNLS_H
#define COMPAT_WIN32_WINNLS_H

#include <windows.h>
#include <winnt.h>

/// W32_LANGID (decimal or 0x hexadecimal); by default 0x0409, English (United States).
LANGID GetUserDefaultLangID();

#endif // COMPAT_WIN32_WINNLS_H
