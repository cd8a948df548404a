// compat/win32/include/secext.h - the account name of the current user in its naming forms.
#ifndef COMPAT_WIN32_SECEXT_H
#define COMPAT_WIN32_SECEXT_H

#include <minwindef.h>

typedef unsigned char BOOLEAN;
typedef ULONG* PULONG;

typedef enum {
    NameUnknown = 0,
    NameFullyQualifiedDN = 1,
    NameSamCompatible = 2,
    NameDisplay = 3,
    NameUniqueId = 6,
    NameCanonical = 7,
    NameUserPrincipal = 8
} EXTENDED_NAME_FORMAT;

/// Only NameSamCompatible ("<computer name>\<user name>") is answered, others give
/// ERROR_NOT_SUPPORTED. `size` counts characters; a buffer that is too small gives
/// ERROR_MORE_DATA and the size needed with the NUL.
BOOLEAN GetUserNameExW(EXTENDED_NAME_FORMAT format, LPWSTR buffer, PULONG size);

#endif // COMPAT_WIN32_SECEXT_H
