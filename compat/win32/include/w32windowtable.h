// compat/win32/include/w32windowtable.h - the stand-in's own calls that fill the process's window
// table and keyboard state, for a host program and tests; Windows makes these with its window
// classes and its input queue, which the stand-in does not have.
#ifndef COMPAT_WIN32_W32WINDOWTABLE_H
#define COMPAT_WIN32_W32WINDOWTABLE_H

#include <windows.h>
#include <windef.h>
#include <winuser.h>

/// What a listener is told changed; it is called after the change, outside the table's lock.
enum W32WindowChange { W32_WINDOW_ENABLED = 1, W32_WINDOW_ACTIVATED, W32_WINDOW_RAISED, W32_WINDOW_FOCUSED,
                       W32_WINDOW_STYLE, W32_WINDOW_PARENT };
typedef void (*W32WindowListener)(HWND window, int change, void* context);

/// Enters a window of the calling thread. `handle` is the caller's own non-zero value for it (a Qt
/// widget's winId()), or 0 for a new one. Null on failure: ERROR_ALREADY_EXISTS for a handle in
/// the table, ERROR_INVALID_WINDOW_HANDLE for an unknown parent.
HWND W32AddWindow(uintptr_t handle, HWND parent, LONG style, const RECT* rect, W32WindowListener listener,
                  void* context);
/// Removes a window and its children.
BOOL W32RemoveWindow(HWND window);
BOOL W32SetWindowRect(HWND window, const RECT* rect);

/// Vouches for windows the table does not hold (a toolkit's own): TRUE when `window` is one,
/// with its screen rectangle. Such a window is entered on first use as a top-level window
/// without a listener, and dropped once the resolver no longer knows it. The resolver runs under
/// the table's lock and must not call the window functions.
typedef BOOL (*W32WindowResolver)(HWND window, RECT* rect);
void W32SetWindowResolver(W32WindowResolver resolver);

void W32SetKeyState(int virtualKey, BOOL down);

#endif // COMPAT_WIN32_W32WINDOWTABLE_H
