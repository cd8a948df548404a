// compat/win32/include/winuser.h - the desktop window, as a handle to pass to the shell.
#ifndef COMPAT_WIN32_WINUSER_H
#define COMPAT_WIN32_WINUSER_H

#include <windows.h>
#include <windef.h>

HWND GetDesktopWindow();

// Show commands of STARTUPINFOW.wShowWindow.
#define SW_HIDE 0
#define SW_SHOW 5

#endif // COMPAT_WIN32_WINUSER_H
