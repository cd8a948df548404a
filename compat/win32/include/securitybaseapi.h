// compat/win32/include/securitybaseapi.h - security descriptors for named objects, and SIDs.
// A named object's DACL decides which host users besides its creator may open it (synchapi.h);
// everything else of a descriptor is only checked for its form.
#ifndef COMPAT_WIN32_SECURITYBASEAPI_H
#define COMPAT_WIN32_SECURITYBASEAPI_H

#include <minwindef.h>

typedef void* PSECURITY_DESCRIPTOR;
typedef void* PSID;
typedef struct _ACL {
    BYTE AclRevision;
    BYTE Sbz1;
    WORD AclSize;
    WORD AceCount;
    WORD Sbz2;
} ACL, *PACL;
typedef WORD SECURITY_DESCRIPTOR_CONTROL;

typedef struct _SECURITY_DESCRIPTOR {
    BYTE Revision;
    BYTE Sbz1;
    SECURITY_DESCRIPTOR_CONTROL Control;
    PSID Owner;
    PSID Group;
    PACL Sacl;
    PACL Dacl;
} SECURITY_DESCRIPTOR;

#define SECURITY_DESCRIPTOR_REVISION 1
#define SECURITY_DESCRIPTOR_MIN_LENGTH (sizeof(SECURITY_DESCRIPTOR))
#define SE_DACL_PRESENT 0x0004
#define SE_DACL_DEFAULTED 0x0008

/// An empty absolute descriptor; any revision other than 1 gives ERROR_UNKNOWN_REVISION.
BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision);
/// A present DACL that is null grants everyone all access.
BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL daclPresent, PACL dacl, BOOL daclDefaulted);

typedef enum _SID_NAME_USE {
    SidTypeUser = 1,
    SidTypeGroup,
    SidTypeDomain,
    SidTypeAlias,
    SidTypeWellKnownGroup,
    SidTypeDeletedAccount,
    SidTypeInvalid,
    SidTypeUnknown,
    SidTypeComputer,
    SidTypeLabel
} SID_NAME_USE, *PSID_NAME_USE;


/// A user's identifier is S-1-5-<uid> (12 bytes). The same bytes are equal identifiers.
BOOL EqualSid(PSID sid1, PSID sid2);
/// Only the local computer (null system name) is known. An account name with or without
/// "<domain>\" names a host user (the current user by its own name); unknown names give
/// ERROR_NONE_MAPPED. Sizes count bytes for the identifier and characters for the domain (the
/// computer name); too small buffers give ERROR_INSUFFICIENT_BUFFER and the sizes needed.
BOOL LookupAccountNameW(LPCWSTR systemName, LPCWSTR accountName, PSID sid, LPDWORD sidSize,
                        LPWSTR referencedDomainName, LPDWORD domainSize, PSID_NAME_USE use);

#endif // COMPAT_WIN32_SECURITYBASEAPI_H
