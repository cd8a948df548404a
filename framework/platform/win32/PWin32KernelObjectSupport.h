// framework/platform/win32/PWin32KernelObjectSupport.h - what the classes of named kernel objects
// (inter-process mutexes, shared memory) share: their names at Windows calls and their errors.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32KERNELOBJECTSUPPORT_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32KERNELOBJECTSUPPORT_H

#include "GBuffer.h"
#include "GString.h"

/// Static helpers of PWin32IPMutexImp and PWin32SharedMemory.
class PWin32KernelObjectSupport
{
public:
    PWin32KernelObjectSupport() = delete;

    /// An object name of 8-bit text as zero-terminated UTF-16, decoded with the ANSI code page
    /// as the system's own 8-bit calls decode it.
    static GBuffer GetWideName(const GBuffer& name);
    /// The system's text for the thread's last error code, in the user's default language; the
    /// code in unsigned decimal when the system has no text for it.
    static GString GetLastErrorText();
    /// The SECURITY_ATTRIBUTES for creating a mutex or mapping: all access for the current user
    /// and the system account only (PWin32ObjectSecurity), made once per process.
    static void* GetCreationSecurity();
    /// Throws GCustomException 2450 with GetLastErrorText.
    [[noreturn]] static void ThrowLastError();
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32KERNELOBJECTSUPPORT_H
