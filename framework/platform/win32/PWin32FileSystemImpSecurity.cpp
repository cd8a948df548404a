// Permissions and ownership on Windows: the Unix rights of a user class mapped onto the DACL.
#include "PWin32FileSystemImp.h"

#include "PWin32Error.h"

#include "GException.h"
#include "GExceptionLocation.h"
#include "GFastAllocatable.h"
#include "GMessageIDs.h"
#include "GPathName.h"
#include "GString.h"
#include "PWin32Support.h"
#include "PWin32SystemException.h"

#include <windows.h>
#include <aclapi.h>
#include <winnetwk.h>

#include <memory>
#include <vector>

namespace {

// Reads and changes what the owner, the current user or Everyone may do with a file or folder,
// through the DACL of its security descriptor and, for writability, the read-only attribute too.
// SetPermissions, GetPermissions, CopyPermissions and CheckIfOwner resolve an alias and hand over
// to their Alias counterparts, which work on the path as given. Setting goes from a user type
// through SIDOf to a SID, for which GrantToTrustee merges entries into the existing DACL. Reading
// asks the system for effective rights or runs an access check with a token. Errors leave as
// exceptions, so holders release descriptors, SIDs and tokens.
constexpr DWORD cReadMask = 0x120089;
constexpr DWORD cWriteMask = 0x1F0156;
constexpr DWORD cExecuteMask = 0x1200A0;
// The union of the three masks above; their low bits 0x89, 0x156 and 0xA0 give 0x1FF. The masks
// overlap: the three share 0x120000, and read and execute also share 0x80, so refusing one right
// while granting another must spare the shared bits.
constexpr DWORD cAllMask = 0x1F01FF;
constexpr int32_t cUnsupportedUser = static_cast<int32_t>(0x80004005);  // E_FAIL
/// Objects and containers inherit the entries of a folder.
constexpr DWORD cFolderInheritance = 3;

GENERIC_MAPPING RightsMapping()
{
    GENERIC_MAPPING mapping;
    mapping.GenericRead = cReadMask;
    mapping.GenericWrite = cWriteMask;
    mapping.GenericExecute = cExecuteMask;
    mapping.GenericAll = cAllMask;
    return mapping;
}

/// Throws for a non-zero result of the named-security and ACL calls.
void CheckResult(DWORD result)
{
    // These calls return their error code directly instead of through GetLastError, so the result
    // itself is thrown.
    if (result != ERROR_SUCCESS) PWin32ThrowError(result);
}

/// Frees what the system allocated with LocalAlloc, on every way out.
struct LocalMemory
{
    ~LocalMemory()
    {
        if (mPointer) ::LocalFree(mPointer);
    }
    HLOCAL mPointer = nullptr;
};

// Gives callers one way to reach a SID whose storage differs by subclass: inside a descriptor,
// from the system's SID allocator or in a vector. The subclass fills mSID and releases the
// storage, so the pointer from Get is valid only while the holder lives.
class PSIDHolder : public GFastAllocatable
{
public:
    virtual ~PSIDHolder() = default;
    PSID Get() const { return mSID; }

protected:
    PSIDHolder() = default;
    PSIDHolder(const PSIDHolder&) = delete;
    PSIDHolder& operator=(const PSIDHolder&) = delete;

    PSID mSID = nullptr;
};

/// The owner of the object, inside the descriptor that holds it.
class OwnerPSID : public PSIDHolder
{
public:
    explicit OwnerPSID(const GPathName& path)
    {
        const GExceptionLocation location(path);
        const PWin32WideString wide(path);
        // On return mSID points into mDescriptor, so it is never freed by itself.
        CheckResult(::GetNamedSecurityInfoW(W(wide), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &mSID, nullptr,
                                            nullptr, nullptr, &mDescriptor));
        // The destructor does not run for an object whose constructor throws, so the descriptor is
        // freed by hand first.
        if (!::IsValidSid(mSID)) {
            ::LocalFree(mDescriptor);
            PWin32ThrowError(ERROR_INVALID_SID);
        }
    }
    ~OwnerPSID() override { ::LocalFree(mDescriptor); }

private:
    PSECURITY_DESCRIPTOR mDescriptor = nullptr;
};

/// Everyone, S-1-1-0.
class WorldPSID : public PSIDHolder
{
public:
    WorldPSID()
    {
        // The six bytes are one big-endian number, here 1; the single sub-authority
        // SECURITY_WORLD_RID adds the final 0.
        SID_IDENTIFIER_AUTHORITY world = {{0, 0, 0, 0, 0, 1}};
        if (!::AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &mSID))
            PWin32ThrowError(::GetLastError());
        if (!::IsValidSid(mSID)) {
            ::FreeSid(mSID);
            PWin32ThrowError(ERROR_INVALID_SID);
        }
    }
    // Memory from AllocateAndInitializeSid has to go back through FreeSid, not LocalFree.
    ~WorldPSID() override { ::FreeSid(mSID); }
};

/// The thread's token while the process impersonates itself: the thread's own, or the
/// process's when the thread has none.
class ImpersonatedToken
{
public:
    ImpersonatedToken()
    {
        // AccessCheck wants an impersonation token, not a primary one, so the thread first gets
        // one that carries the process's own security context.
        if (!::ImpersonateSelf(SecurityImpersonation)) PWin32ThrowError(::GetLastError());
        if (!::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, &mToken)) {
            const uint32_t code = ::GetLastError();
            if (code != ERROR_NO_TOKEN || !::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &mToken)) {
                // Picked before RevertToSelf, which may overwrite the last error: the first call's
                // code, unless that was ERROR_NO_TOKEN and OpenProcessToken was the one to fail.
                // The revert is done by hand because no destructor follows a throw from here.
                const uint32_t failure = code != ERROR_NO_TOKEN ? code : ::GetLastError();
                ::RevertToSelf();
                PWin32ThrowError(failure);
            }
        }
    }
    ~ImpersonatedToken()
    {
        ::CloseHandle(mToken);
        ::RevertToSelf();
    }
    ImpersonatedToken(const ImpersonatedToken&) = delete;
    ImpersonatedToken& operator=(const ImpersonatedToken&) = delete;

    HANDLE Get() const { return mToken; }

private:
    HANDLE mToken = nullptr;
};

/// The user who acts on the path: on a network volume the account the connection uses, as the
/// server knows it; otherwise, or when the server does not know it and fallBackToToken is set,
/// the user of the token.
class CurrentUserPSID : public PSIDHolder
{
public:
    CurrentUserPSID(const GPathName& path, bool fallBackToToken)
    {
        // Without a network user and with fallBackToToken false, mSID stays null, which a caller
        // passing false has to expect.
        if (NetworkUser(path) || !fallBackToToken) return;
        const ImpersonatedToken token;
        // The first call has no buffer and serves to learn the size. Should it leave 0, the buffer
        // still gets one byte and the second call reports the error.
        DWORD size = 0;
        ::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
        std::vector<BYTE> buffer(size ? size : 1);
        if (!::GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size))
            PWin32ThrowError(::GetLastError());
        const PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
        if (!::IsValidSid(user)) PWin32ThrowError(ERROR_INVALID_SID);
        // User.Sid points into the local buffer, which goes when the constructor ends, so the SID
        // is copied into a member that lives as long as the holder.
        mCopy.resize(::GetLengthSid(user));
        if (!::CopySid(static_cast<DWORD>(mCopy.size()), mCopy.data(), user)) PWin32ThrowError(::GetLastError());
        mSID = mCopy.data();
    }

private:
    // Sets mSID and returns true only when the last lookup succeeds; a false on the way leaves
    // mSID null, so that the constructor can turn to the token.
    bool NetworkUser(const GPathName& path)
    {
        GPathName root = path.GetRootPath();
        if (PWin32FileSystemImp::GetVolumeType(root, false) != PWin32FileSystemImp::cVolumeNetwork) return false;
        const PWin32WideString wide(path);
        DWORD length = 0;
        WCHAR none[1];
        // A zero length makes the call fail with ERROR_MORE_DATA and store the length needed;
        // another result means there is no user name to look up.
        if (::WNetGetUserW(W(wide), none, &length) != ERROR_MORE_DATA) return false;
        std::vector<WCHAR> user(length + 1);
        if (::WNetGetUserW(W(wide), user.data(), &length) != ERROR_SUCCESS) return false;

        GPathName unc;
        if (!PWin32FileSystemImp::GetUNCPath(path, unc)) return false;
        // A root such as \\srv\share loses its leading separators, giving srv\share, and is then
        // cut at the next backslash, giving srv. Without a further backslash the whole text is
        // taken.
        GString server = unc.GetRootName().GetNativePathString();
        while (server.GetLength() > 0 && (server[0] == u'\\' || server[0] == u'/')) server.Remove(0, 1);
        const int32_t end = server.FindFirst(u'\\');
        if (end >= 0) server = server.GetSubstring(0, end);
        const PWin32WideString serverWide(server);

        DWORD sidSize = 0, domainSize = 0;
        SID_NAME_USE use;
        // The server is asked rather than this machine, as an account name can have a different
        // SID there. With no buffers the call must fail with ERROR_INSUFFICIENT_BUFFER to yield
        // the sizes.
        if (::LookupAccountNameW(W(serverWide), user.data(), nullptr, &sidSize, nullptr, &domainSize, &use) ||
            ::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return false;
        std::vector<BYTE> sid(sidSize);
        std::vector<WCHAR> domain(domainSize + 1);
        if (!::LookupAccountNameW(W(serverWide), user.data(), sid.data(), &sidSize, domain.data(), &domainSize, &use))
            return false;
        mCopy = std::move(sid);
        // Set after the move, from the vector that now owns the bytes.
        mSID = mCopy.data();
        return true;
    }

    std::vector<BYTE> mCopy;
};

/// The holder of the SID of a user type that has one; null for the classes Windows lacks.
std::unique_ptr<PSIDHolder> SIDOf(const GPathName& path, int32_t userType)
{
    // Matches one user type, not a combination of bits. Null means there is nothing to set, while
    // an unknown value throws.
    switch (userType) {
    case PWin32FileSystemImp::cUserGroup:
    case PWin32FileSystemImp::cUserOthers: return nullptr;
    case PWin32FileSystemImp::cUserOwner: return std::make_unique<OwnerPSID>(path);
    case PWin32FileSystemImp::cUserEveryone: return std::make_unique<WorldPSID>();
    case PWin32FileSystemImp::cUserCurrent: return std::make_unique<CurrentUserPSID>(path, true);
    default: throw PWin32SystemException(cUnsupportedUser);
    }
}

void SetRight(bool* right, bool value)
{
    if (right) *right = value;
}

/// The current user's three rights by the system's access check on the descriptor.
void CheckCurrentUserAccess(PSECURITY_DESCRIPTOR descriptor, bool* read, bool* write, bool* execute)
{
    const ImpersonatedToken token;
    GENERIC_MAPPING mapping = RightsMapping();
    const struct
    {
        bool* right;
        DWORD mask;
    } rights[] = {{read, cReadMask}, {write, cWriteMask}, {execute, cExecuteMask}};
    for (const auto& entry : rights) {
        if (!entry.right) continue;
        // AccessCheck accepts no generic bits. The three masks contain none, so the mapping leaves
        // them unchanged.
        DWORD desired = entry.mask;
        ::MapGenericMask(&desired, &mapping);
        // Room for a PRIVILEGE_SET with one privilege: two 4-byte fields and one 12-byte entry.
        BYTE privileges[20] = {};
        DWORD privilegesLength = sizeof privileges;
        DWORD granted = 0;
        BOOL status = FALSE;
        // The return value tells whether the check could be made; the answer is in status, which
        // is TRUE only when the whole mask is granted.
        if (!::AccessCheck(descriptor, token.Get(), desired, &mapping, reinterpret_cast<PPRIVILEGE_SET>(privileges),
                           &privilegesLength, &granted, &status))
            PWin32ThrowError(::GetLastError());
        *entry.right = status != FALSE;
    }
}

} // namespace

// ---- setting

void PWin32FileSystemImp::SetPermissions(const GPathName& path, int32_t userMask, bool read, bool write, bool execute)
{
    SetAliasPermissions(ResolveAlias(path), userMask, read, write, execute);
}

void PWin32FileSystemImp::SetAliasPermissions(const GPathName& path, int32_t userMask, bool read, bool write,
                                              bool execute)
{
    const bool isFolder = FolderExists(path);
    if (userMask & cUserOwner) GrantToTrustee(path, isFolder, cUserOwner, read, write, execute);
    if (userMask & cUserCurrent) GrantToTrustee(path, isFolder, cUserCurrent, read, write, execute);
    // Compares with the full value, so sharing just some bits with cUserEveryone is not enough.
    if ((userMask & cUserEveryone) == cUserEveryone) {
        GrantToTrustee(path, isFolder, cUserOwner, read, write, execute);
        try {
            GrantToTrustee(path, isFolder, cUserCurrent, read, write, execute);
        } catch (const PWin32SystemException& e) {
            // A denial while writing the current user's entry is passed over so that the Everyone
            // entry below is still tried; other errors end the call.
            if (PWin32ErrorKind(static_cast<uint32_t>(e.GetSystemErrorCode())) != GErrorKind::Denied) throw;
        }
        GrantToTrustee(path, isFolder, cUserEveryone, read, write, execute);
    }
}

void PWin32FileSystemImp::GrantToTrustee(const GPathName& path, bool isFolder, int32_t userType, bool read,
                                         bool write, bool execute)
{
    const GExceptionLocation location(path);
    // Has to outlive the calls below, because BuildTrusteeWithSidW stores the SID's address and
    // copies nothing.
    const std::unique_ptr<PSIDHolder> sid = SIDOf(path, userType);
    if (!sid) return;
    TRUSTEE_W trustee;
    ::BuildTrusteeWithSidW(&trustee, sid->Get());

    const PWin32WideString wide(path);
    // Points into the descriptor, which must therefore stay until SetEntriesInAclW has merged the
    // old entries.
    PACL oldDacl = nullptr;
    LocalMemory descriptor;
    CheckResult(::GetNamedSecurityInfoW(W(wide), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &oldDacl,
                                        nullptr, &descriptor.mPointer));

    // For read and execute without write, granted is 0x1200A9 and refused 0x1F0156; the deny entry
    // below then gets 0x0D0156, without the shared 0x120000. Denying those bits too would block
    // the granted rights.
    DWORD granted = 0, refused = 0;
    (write ? granted : refused) |= cWriteMask;
    (read ? granted : refused) |= cReadMask;
    (execute ? granted : refused) |= cExecuteMask;
    const DWORD inheritance = isFolder ? cFolderInheritance : 0;
    EXPLICIT_ACCESS_W entries[2] = {};
    ULONG count = 0;
    // With no right granted, the deny entry takes index 0; with all three granted, there is no
    // deny entry. The count is thus 1 or 2.
    if (read || write || execute) {
        entries[count].grfAccessPermissions = granted;
        // Replaces the trustee's existing entries instead of adding to them, so rights allowed
        // earlier do not linger.
        entries[count].grfAccessMode = SET_ACCESS;
        entries[count].grfInheritance = inheritance;
        entries[count].Trustee = trustee;
        ++count;
    }
    if (!read || !write || !execute) {
        // Bits that a granted right shares (synchronize, read control) stay allowed.
        entries[count].grfAccessPermissions = refused & ~granted;
        entries[count].grfAccessMode = DENY_ACCESS;
        entries[count].grfInheritance = inheritance;
        entries[count].Trustee = trustee;
        ++count;
    }
    LocalMemory newDacl;
    PACL made = nullptr;
    CheckResult(::SetEntriesInAclW(count, entries, oldDacl, &made));
    newDacl.mPointer = made;
    // SetNamedSecurityInfoW takes a non-const name, so it gets a writable copy; the 1 added covers
    // the terminating null.
    std::vector<WCHAR> name(W(wide), W(wide) + wide.GetLength() + 1);
    CheckResult(::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, made,
                                        nullptr));
}

// ---- reading

void PWin32FileSystemImp::GetPermissions(const GPathName& path, int32_t userType, bool* read, bool* write,
                                         bool* execute)
{
    GetAliasPermissions(ResolveAlias(path), userType, read, write, execute);
}

void PWin32FileSystemImp::GetAliasPermissions(const GPathName& path, int32_t userType, bool* read, bool* write,
                                              bool* execute)
{
    const GExceptionLocation location(path);
    const PWin32WideString wide(path);
    PSID owner = nullptr;
    PACL dacl = nullptr;
    LocalMemory descriptor;
    // Owner and group are requested along with the DACL because AccessCheck rejects a descriptor
    // that lacks them.
    CheckResult(::GetNamedSecurityInfoW(W(wide), SE_FILE_OBJECT,
                                        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                            DACL_SECURITY_INFORMATION,
                                        &owner, nullptr, &dacl, nullptr, &descriptor.mPointer));
    if (userType == cUserCurrent) {
        CheckCurrentUserAccess(descriptor.mPointer, read, write, execute);
        return;
    }
    // Group and others throw here, whereas GrantToTrustee skips them silently.
    if (userType != cUserOwner && userType != cUserEveryone) throw PWin32SystemException(cUnsupportedUser);

    std::unique_ptr<PSIDHolder> world;
    // Declared outside the condition so that the SID lives until the effective rights have been
    // computed.
    if (userType == cUserEveryone) world = std::make_unique<WorldPSID>();
    TRUSTEE_W trustee;
    ::BuildTrusteeWithSidW(&trustee, userType == cUserOwner ? owner : world->Get());
    ACCESS_MASK rights = 0;
    const DWORD result = ::GetEffectiveRightsFromAclW(dacl, &trustee, &rights);
    if (PWin32ErrorKind(result) == GErrorKind::Denied || result == ERROR_NONE_MAPPED ||
        result == ERROR_NO_SUCH_DOMAIN || result == RPC_S_SERVER_UNAVAILABLE) {
        // The system cannot compute rights for this trustee: the current user's own access.
        CheckCurrentUserAccess(descriptor.mPointer, read, write, execute);
        return;
    }
    CheckResult(result);
    // A right counts only when its whole mask is present: 0x1200A9 gives read and execute, but for
    // write just 0x120000 of 0x1F0156 matches.
    SetRight(read, (rights & cReadMask) == cReadMask);
    SetRight(write, (rights & cWriteMask) == cWriteMask);
    SetRight(execute, (rights & cExecuteMask) == cExecuteMask);
}

// ---- copying, ownership, writability

void PWin32FileSystemImp::CopyPermissions(const GPathName& source, const GPathName& destination)
{
    CopyAliasPermissions(ResolveAlias(source), ResolveAlias(destination));
}

void PWin32FileSystemImp::CopyAliasPermissions(const GPathName& source, const GPathName& destination)
{
    const GExceptionLocation location(GMessageID::cCopyingPermissions, source, destination);
    const PWin32WideString sourceWide(source);
    PACL dacl = nullptr;
    LocalMemory descriptor;
    // Only the DACL is read and written, so the destination keeps its owner and group.
    CheckResult(::GetNamedSecurityInfoW(W(sourceWide), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                        &dacl, nullptr, &descriptor.mPointer));
    const PWin32WideString destinationWide(destination);
    std::vector<WCHAR> name(W(destinationWide), W(destinationWide) + destinationWide.GetLength() + 1);
    CheckResult(::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl,
                                        nullptr));
}

bool PWin32FileSystemImp::CheckIfOwner(const GPathName& path) { return CheckAliasIfOwner(ResolveAlias(path)); }

bool PWin32FileSystemImp::CheckAliasIfOwner(const GPathName& path)
{
    const GExceptionLocation location(path);
    const OwnerPSID owner(path);
    BOOL member = FALSE;
    // A null token means the calling thread's own identity. Group membership counts, so a file
    // owned by a group the user is an enabled member of gives true.
    if (!::CheckTokenMembership(nullptr, owner.Get(), &member)) PWin32ThrowError(::GetLastError());
    return member != FALSE;
}

bool PWin32FileSystemImp::IsWritable(const GPathName& path)
{
    const GPathName resolved = ResolveAlias(path);
    // The attribute comes first because it blocks writing to a file whatever the DACL allows.
    if (GetFileAttribute(resolved, FILE_ATTRIBUTE_READONLY, false)) return false;
    bool write = false;
    GetAliasPermissions(resolved, cUserCurrent, nullptr, &write, nullptr);
    return write;
}

void PWin32FileSystemImp::SetWritable(const GPathName& path, bool writable)
{
    const GPathName resolved = ResolveAlias(path);
    bool read = false, write = false, execute = false;
    GetAliasPermissions(resolved, cUserCurrent, &read, &write, &execute);
    const bool readOnly = GetFileAttribute(resolved, FILE_ATTRIBUTE_READONLY, false);
    // Equality means the attribute contradicts the wish: read-only though it should be writable,
    // or the reverse. Only then is it changed.
    if (readOnly == writable) {
        if (!write) {
            // Changing the attribute needs write access, so a missing right is granted first, even
            // if it is to be taken away again below.
            SetAliasPermissions(resolved, cUserCurrent, read, true, execute);
            write = true;
        }
        SetFileAttribute(resolved, FILE_ATTRIBUTE_READONLY, !writable, false);
    }
    // The DACL comes last, since refusing write earlier could block the attribute change. When
    // making a path unwritable that had neither the attribute nor the write right, this withdraws
    // the right granted above; when making it writable, write is already true and nothing happens.
    if (write != writable) SetAliasPermissions(resolved, cUserCurrent, read, writable, execute);
}
