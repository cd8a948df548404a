// compat/win32/include/aclapi.h - the security of files by name. Each file's owner and DACL live
// in a small store beside its data (the user.w32.security extended attribute); a file without
// one is owned by its host owner, who has all access, with read and execute for everyone when
// the host lets others read it (entries marked inherited, as a new file's are).
#ifndef COMPAT_WIN32_ACLAPI_H
#define COMPAT_WIN32_ACLAPI_H

#include <minwindef.h>
#include <accctrl.h>
#include <securityaccess.h>

/// Only SE_FILE_OBJECT. The descriptor holds the pointers it hands out and is freed with LocalFree.
/// The result is a Windows error code.
DWORD GetNamedSecurityInfoW(LPCWSTR objectName, SE_OBJECT_TYPE objectType, SECURITY_INFORMATION information,
                            PSID* owner, PSID* group, PACL* dacl, PACL* sacl,
                            PSECURITY_DESCRIPTOR* securityDescriptor);
/// The owner and the DACL are kept (a null DACL grants everyone all access); the group and SACL are not.
DWORD SetNamedSecurityInfoW(LPWSTR objectName, SE_OBJECT_TYPE objectType, SECURITY_INFORMATION information,
                            PSID owner, PSID group, PACL dacl, PACL sacl);
/// Trustees by identifier only. SET_ACCESS and REVOKE_ACCESS drop the trustee's explicit entries
/// first; denied entries come before allowed ones, and new entries before old ones of their kind.
/// The new ACL is freed with LocalFree.
DWORD SetEntriesInAclW(ULONG count, PEXPLICIT_ACCESS_W entries, PACL oldAcl, PACL* newAcl);
/// The rights the ACL gives the trustee through entries for it and for everyone.
DWORD GetEffectiveRightsFromAclW(PACL acl, PTRUSTEE_W trustee, PACCESS_MASK rights);
void BuildTrusteeWithSidW(PTRUSTEE_W trustee, PSID sid);

#endif // COMPAT_WIN32_ACLAPI_H
