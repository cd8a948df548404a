// compat/win32/include/winuser.h - the desktop window, as a handle to pass to the shell, and the
// clipboard.
#ifndef COMPAT_WIN32_WINUSER_H
#define COMPAT_WIN32_WINUSER_H

#include <windows.h>
#include <windef.h>

HWND GetDesktopWindow();

// Show commands of STARTUPINFOW.wShowWindow.
#define SW_HIDE 0
#define SW_SHOW 5
#define SW_SHOWMINNOACTIVE 7
#ifndef SW_SHOWNORMAL
#define SW_SHOWNORMAL 1
#endif

// The clipboard: one per process here, which keeps what is placed on it so that a test can read
// it back. It is open for one thread at a time; placing and reading need it open, placing takes
// over the memory block. Formats are not converted into each other.
#define CF_TEXT 1
#define CF_UNICODETEXT 13
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
/// The block, or null (a null block places nothing here).
HANDLE SetClipboardData(UINT format, HANDLE memory);
HANDLE GetClipboardData(UINT format);
/// The first of the formats the clipboard holds; 0 when it is empty, -1 when it holds none of them.
int GetPriorityClipboardFormat(UINT* formats, int count);

#endif // COMPAT_WIN32_WINUSER_H
