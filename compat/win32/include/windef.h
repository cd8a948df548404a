// compat/win32/include/windef.h - window handles.
#ifndef COMPAT_WIN32_WINDEF_H
#define COMPAT_WIN32_WINDEF_H

#include <windows.h>

struct HWND__;
typedef HWND__* HWND;

#endif // COMPAT_WIN32_WINDEF_H
