// compat/win32/include/bcrypt.h - the system's cryptographic random generator.
#ifndef COMPAT_WIN32_BCRYPT_H
#define COMPAT_WIN32_BCRYPT_H

#include <minwindef.h>
#include <winnt.h>

typedef LONG NTSTATUS;
typedef UCHAR* PUCHAR;
typedef void* BCRYPT_ALG_HANDLE;

#define BCRYPT_SUCCESS(Status) (((NTSTATUS)(Status)) >= 0)
#define BCRYPT_USE_SYSTEM_PREFERRED_RNG 0x00000002

/// Only the system's preferred generator (no algorithm handle, BCRYPT_USE_SYSTEM_PREFERRED_RNG),
/// read from the kernel's (getrandom); anything else gives STATUS_INVALID_PARAMETER.
NTSTATUS BCryptGenRandom(BCRYPT_ALG_HANDLE algorithm, PUCHAR buffer, ULONG size, ULONG flags);

#endif // COMPAT_WIN32_BCRYPT_H
