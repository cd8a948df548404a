// compat/win32/include/winver.h - version resources of executable files.
#ifndef COMPAT_WIN32_WINVER_H
#define COMPAT_WIN32_WINVER_H

#include <minwindef.h>

#define VS_FFI_SIGNATURE 0xFEEF04BDu

typedef struct tagVS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;


/// The size of the version resource (RT_VERSION) of a PE file, 32 or 64 bits; 0 with
/// ERROR_RESOURCE_DATA_NOT_FOUND for a file without resources (or that is no PE file),
/// ERROR_RESOURCE_TYPE_NOT_FOUND for one without a version resource, or the file's own error.
DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle);
/// Copies up to `length` bytes of the resource into `data`.
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD length, LPVOID data);
/// "\" gives the fixed block, "\VarFileInfo\Translation" the language and code-page pairs (lengths in
/// bytes), "\StringFileInfo\<language><code page>\<name>" a text (length in characters with its NUL).
/// Names are compared ignoring case; the pointer points into `block`.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length);

#endif // COMPAT_WIN32_WINVER_H
