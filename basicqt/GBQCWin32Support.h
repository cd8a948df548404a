// basicqt/GBQCWin32Support.h - Qt text at the Windows API, for the layer's sources only.
#ifndef BASICQT_GBQCWIN32SUPPORT_H
#define BASICQT_GBQCWIN32SUPPORT_H
#include <QString>

#include <windows.h>

/// The text's own 16-bit units, terminated, valid while the text lives unchanged.
inline LPCWSTR GBQCWide(const QString& text)
{
    return reinterpret_cast<LPCWSTR>(text.utf16());
}

/// Units up to their terminating zero.
inline QString GBQCFromWide(const WCHAR* units)
{
    return QString::fromUtf16(reinterpret_cast<const ushort*>(units));
}

#endif // BASICQT_GBQCWIN32SUPPORT_H
