// compat/win32/gdi/include/w32gdiimage.h - the stand-in's own call that hands out a bitmap's
// pixels, where Windows code reads them through GetDIBits or the toolkit's own conversion.
#ifndef COMPAT_WIN32_GDI_W32GDIIMAGE_H
#define COMPAT_WIN32_GDI_W32GDIIMAGE_H

#include <wingdi.h>

#include <QImage>

/// A copy of the bitmap's pixels, opaque; a null image for a handle that is no bitmap
/// (ERROR_INVALID_HANDLE).
QImage W32BitmapImage(HBITMAP bitmap);

#endif // COMPAT_WIN32_GDI_W32GDIIMAGE_H
