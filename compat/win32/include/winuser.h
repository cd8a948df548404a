// compat/win32/include/winuser.h - the desktop window, as a handle to pass to the shell, the
// clipboard, and the calls on windows of the process's window table (w32windowtable.h).
#ifndef COMPAT_WIN32_WINUSER_H
#define COMPAT_WIN32_WINUSER_H

#include <minwindef.h>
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

// Windows. Only the windows of the calling process are known: those entered into its window table
// (w32windowtable.h) and those its resolver vouches for. A handle that is neither fails with
// ERROR_INVALID_WINDOW_HANDLE. A window without a parent is top-level; the enabled state is the
// style's WS_DISABLED bit. Top-level windows are kept in Z order, the active one first.
typedef intptr_t LPARAM;
typedef int16_t SHORT;
typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *LPRECT;
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND window, LPARAM parameter);

#define GWL_STYLE (-16)
#define WS_OVERLAPPED 0x00000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_DISABLED 0x08000000L
#define WS_VISIBLE 0x10000000L
#define WS_CHILD 0x40000000L
#define WS_OVERLAPPEDWINDOW 0x00CF0000L
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12

/// The top-level windows in Z order, until the callback returns FALSE.
BOOL EnumWindows(WNDENUMPROC callback, LPARAM parameter);
/// The thread that made the window; its process goes to `processId` when that is not null.
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);
/// Nonzero when the window was disabled before the call.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
/// Activates the window's top-level window and brings it to the top; the previous active one.
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
/// Brings the window to the top of the Z order; a top-level window is also activated.
BOOL BringWindowToTop(HWND window);
/// Gives the window the keyboard focus (null: no window) and activates its top-level window;
/// returns the window that had the focus.
HWND SetFocus(HWND window);
HWND GetFocus();
/// In screen coordinates.
BOOL GetWindowRect(HWND window, LPRECT rect);
/// Only GWL_STYLE; returns the previous value.
LONG SetWindowLongA(HWND window, int index, LONG value);
LONG GetWindowLongA(HWND window, int index);
/// Null or the desktop window as parent makes the window top-level; returns the previous parent
/// (null for a top-level window, and on failure).
HWND SetParent(HWND window, HWND parent);
HWND GetParent(HWND window);
/// Negative while the key is down (w32windowtable.h sets it).
SHORT GetKeyState(int virtualKey);

// Window messages as a toolkit hands them to its native-event hook ("windows_generic_MSG"); the
// stand-in sends none itself, so only a test or a host delivers them.
typedef uintptr_t WPARAM;
typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT;
typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG;
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WA_INACTIVE 0

#endif // COMPAT_WIN32_WINUSER_H
