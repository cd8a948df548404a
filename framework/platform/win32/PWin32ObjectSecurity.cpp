/*
 * Builds the security attributes once, in the constructor: it reads the user's SID, makes the
 * system account's SID, merges both into an access list and hangs that list in a descriptor. A
 * failing step leaves mData null, and GetAttributes then returns null. The destructor frees the
 * list and the structures, so the returned pointer lasts only as long as the object.
 */
#include "PWin32ObjectSecurity.h"

#include <windows.h>
#include <aclapi.h>

#include <vector>

// attributes points at descriptor and descriptor at acl, so the three stay together at one heap
// address until the destructor.
struct PWin32ObjectSecurity::Data
{
    PACL acl = nullptr;
    SECURITY_DESCRIPTOR descriptor;
    SECURITY_ATTRIBUTES attributes;
};

namespace {

/// The relative identifier of the system account, S-1-5-18.
constexpr DWORD cLocalSystemRid = 18;

/// The TOKEN_USER of the process's token; empty when it cannot be read.
std::vector<unsigned char> ReadTokenUser()
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    ::GetTokenInformation(token, ::TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    // The first call only reports the size. TOKEN_USER and the SID it points to share this buffer.
    if (size == 0 || !::GetTokenInformation(token, ::TokenUser, user.data(), size, &size)) user.clear();
    ::CloseHandle(token);
    return user;
}

// The entry only points at sid, which must outlive the SetEntriesInAclW call.
EXPLICIT_ACCESS_W FullAccessFor(PSID sid, TRUSTEE_TYPE type)
{
    EXPLICIT_ACCESS_W access = {};
    access.grfAccessPermissions = GENERIC_ALL;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = type;
    access.Trustee.ptstrName = static_cast<LPWSTR>(sid);
    return access;
}

} // namespace

PWin32ObjectSecurity::PWin32ObjectSecurity() : mData(nullptr)
{
    std::vector<unsigned char> user = ReadTokenUser();
    if (user.empty()) return;
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID system = nullptr;
    if (!::AllocateAndInitializeSid(&ntAuthority, 1, cLocalSystemRid, 0, 0, 0, 0, 0, 0, 0, &system))
        return;
    EXPLICIT_ACCESS_W access[2] = {
        FullAccessFor(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, TRUSTEE_IS_USER),
        FullAccessFor(system, TRUSTEE_IS_WELL_KNOWN_GROUP),
    };
    PACL acl = nullptr;
    // The new list holds its own copies of both SIDs, so system can be freed right after, whatever
    // the result.
    const DWORD result = ::SetEntriesInAclW(2, access, nullptr, &acl);
    ::FreeSid(system);
    if (result != ERROR_SUCCESS) return;
    Data* data = new Data;
    data->acl = acl;
    if (!::InitializeSecurityDescriptor(&data->descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !::SetSecurityDescriptorDacl(&data->descriptor, TRUE, acl, FALSE)) {
        ::LocalFree(acl);
        delete data;
        return;
    }
    data->attributes.nLength = sizeof data->attributes;
    data->attributes.lpSecurityDescriptor = &data->descriptor;
    data->attributes.bInheritHandle = FALSE;
    mData = data;
}

PWin32ObjectSecurity::~PWin32ObjectSecurity()
{
    if (!mData) return;
    ::LocalFree(mData->acl);
    delete mData;
}

void* PWin32ObjectSecurity::GetAttributes() const
{
    return mData ? &mData->attributes : nullptr;
}
