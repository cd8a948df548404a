// compat/win32/src/W32Internal.h - shared pieces of the stand-in: kernel objects behind
// handles, errno translation and UTF-16 text helpers.
#ifndef COMPAT_WIN32_SRC_W32INTERNAL_H
#define COMPAT_WIN32_SRC_W32INTERNAL_H

#include <windows.h>
#include <memory>
#include <string>

namespace w32 {

/// A kernel object reachable through one or more handles.
struct KernelObject
{
    virtual ~KernelObject() = default;
    /// Waits up to `milliseconds` (INFINITE allowed); returns a WAIT_ code.
    virtual DWORD Wait(DWORD milliseconds);
};

/// Registers an object under a new handle value.
HANDLE AddHandle(std::shared_ptr<KernelObject> object);
/// The object behind a handle, or null (last error set to ERROR_INVALID_HANDLE).
std::shared_ptr<KernelObject> LookUpHandle(HANDLE handle);
/// The object behind a handle when it has type T, else null with ERROR_INVALID_HANDLE.
template <class T> std::shared_ptr<T> LookUp(HANDLE handle)
{
    auto object = std::dynamic_pointer_cast<T>(LookUpHandle(handle));
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

/// The Windows error code for an errno value.
DWORD ErrorFromErrno(int err);
/// Sets the last error from errno and returns it.
DWORD SetLastErrorFromErrno();

std::string ToUtf8(const char16_t* text);
std::u16string ToUtf16(const std::string& text);

/// The host path for a Windows path: a drive letter maps to the folder of W32_DRIVE_<L>.
std::string HostPath(const char16_t* windowsPath);

} // namespace w32

#endif // COMPAT_WIN32_SRC_W32INTERNAL_H
