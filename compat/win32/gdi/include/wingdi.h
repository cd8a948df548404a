// compat/win32/gdi/include/wingdi.h - device contexts, bitmaps and solid brushes drawn off screen.
// A window's device context (GetDC) and the count of GDI objects (GetGuiResources) are user32's
// on Windows; they are here because the stand-in's device contexts live in this table.
#ifndef COMPAT_WIN32_GDI_WINGDI_H
#define COMPAT_WIN32_GDI_WINGDI_H

#include <windows.h>
#include <windef.h>

struct HDC__;
typedef HDC__* HDC;
struct HGDIOBJ__;
typedef HGDIOBJ__* HGDIOBJ;
typedef HGDIOBJ HBITMAP;
typedef HGDIOBJ HBRUSH;
typedef DWORD COLORREF;

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)((c) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))

#define GR_GDIOBJECTS 0

/// Null `window` gives the screen's context; null for a window the window table does not know.
HDC GetDC(HWND window);
/// 1 when the context is the window's one from GetDC, else 0.
int ReleaseDC(HWND window, HDC dc);
/// The process's GDI objects: contexts, bitmaps and brushes, the stock ones left out.
DWORD GetGuiResources(HANDLE process, DWORD flags);

/// A memory context with the stock 1 × 1 monochrome bitmap selected; null `dc` means the screen.
HDC CreateCompatibleDC(HDC dc);
/// A bitmap of the format of what `dc` draws on: the screen's colour for a window or the screen,
/// the selected bitmap's for a memory context. A width or height of 0 gives the stock 1 × 1
/// monochrome bitmap.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
/// Selects a bitmap (memory contexts only, one context at a time) or a brush and returns the
/// object it replaces; null on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HBRUSH CreateSolidBrush(COLORREF color);
/// Fills the rectangle, clipped to the bitmap, without its right and bottom edges.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
/// An object still selected into a context goes once it is deselected; stock objects stay.
BOOL DeleteObject(HGDIOBJ object);
/// Deselects what the context holds; a window's context is given back by ReleaseDC instead.
BOOL DeleteDC(HDC dc);

#endif // COMPAT_WIN32_GDI_WINGDI_H
