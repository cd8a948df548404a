// compat/win32/include/w32host.h - what only the stand-in has: the host side of its paths, for
// native code that hands a file to a host library (Qt) rather than to the Win32 calls.
#ifndef COMPAT_WIN32_W32HOST_H
#define COMPAT_WIN32_W32HOST_H

#include <string>

/// The host path (UTF-8) of a Windows path on the stand-in's drives and shares, resolved as the
/// file calls resolve it; a bare name comes back as it is.
std::string W32HostPath(const char16_t* windowsPath);
/// The Windows form of an absolute host path (UTF-8), on the drive whose folder holds it most
/// closely; empty when no drive holds it.
std::u16string W32WindowsPath(const std::string& hostPath);

#endif // COMPAT_WIN32_W32HOST_H
