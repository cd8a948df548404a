// compat/win32/include/windef.h - window and icon handles.
#ifndef COMPAT_WIN32_WINDEF_H
#define COMPAT_WIN32_WINDEF_H

#include <minwindef.h>

struct HWND__;
typedef HWND__* HWND;
struct HICON__;
typedef HICON__* HICON;

#endif // COMPAT_WIN32_WINDEF_H
