// Security of files: identifiers, ACLs in the Windows layout, a per-file store of owner and DACL,
// tokens and the access check. The kernel never refuses root, so these rights are bookkeeping
// that the callers read back, not a barrier the file API enforces.
//
// The store (user.w32.security) holds a flag byte (1: a DACL follows), the owner identifier and
// the DACL as one block. A thread impersonates by a thread-local flag: the only token is the
// process's, holding its effective user and everyone.
#include "W32Internal.h"
#include "W32NamedObjects.h"

#include <aclapi.h>
#include <winerror.h>
#include <winnetwk.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

// WriteSecurity replaces the whole attribute under this name and ReadSecurity prefers it to the
// host's owner and modes, so a file written once no longer follows later host changes.
constexpr char cStoreName[] = "user.w32.security";
constexpr BYTE cNtAuthority[6] = {0, 0, 0, 0, 0, 5};
constexpr BYTE cWorldAuthority[6] = {0, 0, 0, 0, 0, 1};
constexpr DWORD cMaxSubAuthorities = 15;
constexpr DWORD cAclHeaderSize = 8;
constexpr DWORD cAceFixedSize = 8;  // header and mask; the identifier follows
// What everyone gets in ReadSecurity's default DACL when the host mode lets others read the file.
constexpr DWORD cReadRights = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;

// Set by ImpersonateSelf, cleared by RevertToSelf and read by OpenThreadToken. It is a flag and
// not a count: one RevertToSelf undoes several ImpersonateSelf calls.
thread_local bool tImpersonating = false;

/// The one token object: the process's identity.
struct Token : w32::KernelObject
{
};

using Bytes = std::vector<BYTE>;

// Byte 1 counts the sub-authorities, four bytes each, after eight fixed bytes: a user's identifier
// with one takes 12 bytes, a group's with two takes 16. The count is taken as it stands, so
// callers run SidValid first.
DWORD SidLength(const void* sid) { return 8 + 4 * DWORD(static_cast<const BYTE*>(sid)[1]); }

// Reads the first two bytes and no more, so a caller with a bounded buffer must first know that
// those two are inside it, and afterwards hold SidLength against its own limit. A valid identifier
// is at most 8 + 4 * 15 = 68 bytes long.
bool SidValid(const void* sid)
{
    const BYTE* bytes = static_cast<const BYTE*>(sid);
    return bytes && bytes[0] == 1 && bytes[1] <= cMaxSubAuthorities;
}

bool SameSid(const void* a, const void* b)
{
    // Both are validated before their count bytes are used, and the lengths are compared before
    // the contents, so memcmp stays within the shorter one.
    return SidValid(a) && SidValid(b) && SidLength(a) == SidLength(b) && std::memcmp(a, b, SidLength(a)) == 0;
}

/// S-<authority>-<sub-authorities>.
Bytes MakeSid(const BYTE (&authority)[6], std::initializer_list<DWORD> subAuthorities)
{
    // The sub-authorities are copied in the machine's own byte order, which ObjectGrantees relies
    // on when it copies a user's number back out. User 1000 becomes S-1-5-1000 in 12 bytes.
    Bytes sid(8 + 4 * subAuthorities.size());
    sid[0] = 1;
    sid[1] = BYTE(subAuthorities.size());
    std::memcpy(&sid[2], authority, 6);
    size_t at = 8;
    for (DWORD value : subAuthorities) {
        std::memcpy(&sid[at], &value, 4);
        at += 4;
    }
    return sid;
}

Bytes UserSid(uid_t uid) { return MakeSid(cNtAuthority, {DWORD(uid)}); }
// The extra 32 in front keeps group 1000 apart from user 1000, and its second sub-authority makes
// ObjectGrantees pass over it.
Bytes GroupSid(gid_t gid) { return MakeSid(cNtAuthority, {32, DWORD(gid)}); }
Bytes WorldSid() { return MakeSid(cWorldAuthority, {SECURITY_WORLD_RID}); }

/// The identifiers of the process's token.
std::vector<Bytes> TokenSids() { return {UserSid(::geteuid()), WorldSid()}; }

// An entry unpacked from an ACL. It owns a copy of its identifier, so it stays usable when the ACL
// it came from is changed or freed.
struct Ace
{
    BYTE type;
    BYTE flags;
    ACCESS_MASK mask;
    Bytes sid;
};

// Unpacks an ACL by appending to `aces`, checking each size before it is relied on. On false the
// entries read so far remain in `aces`, so the caller must discard them. Entry types are not
// judged here: whatever the type, the mask is taken from offset 4 and the identifier from offset
// 8.
bool ParseAcl(const ACL* acl, std::vector<Ace>& aces)
{
    const BYTE* bytes = reinterpret_cast<const BYTE*>(acl);
    if (acl->AclSize < cAclHeaderSize) return false;
    DWORD at = cAclHeaderSize;
    for (WORD i = 0; i < acl->AceCount; ++i) {
        ACE_HEADER header;
        if (at + sizeof header > acl->AclSize) return false;
        std::memcpy(&header, bytes + at, sizeof header);
        // An entry needs at least 16 bytes: 8 fixed and 8 for the shortest identifier. That puts
        // the two bytes SidValid reads inside the entry, and it rules out a size of zero, which
        // would keep the walk on one spot.
        if (header.AceSize < cAceFixedSize + 8 || at + header.AceSize > acl->AclSize) return false;
        Ace ace;
        ace.type = header.AceType;
        ace.flags = header.AceFlags;
        std::memcpy(&ace.mask, bytes + at + 4, 4);
        const BYTE* sid = bytes + at + cAceFixedSize;
        // The count byte may claim more than the entry holds: two sub-authorities need 8 + 16 = 24
        // bytes, so an AceSize of 20 fails here before the identifier is copied.
        if (!SidValid(sid) || cAceFixedSize + SidLength(sid) > header.AceSize) return false;
        ace.sid.assign(sid, sid + SidLength(sid));
        aces.push_back(std::move(ace));
        // Steps by the declared size and not by the identifier's length, so padding behind an
        // identifier is skipped.
        at += header.AceSize;
    }
    return true;
}

// The reverse of ParseAcl, packing the entries without gaps; padding in a parsed ACL is therefore
// gone after a round trip. One entry for a user takes 8 + 8 + 12 = 28 bytes, and a second one for
// everyone brings it to 48.
Bytes BuildAcl(const std::vector<Ace>& aces)
{
    DWORD size = cAclHeaderSize;
    for (const Ace& ace : aces) size += cAceFixedSize + DWORD(ace.sid.size());
    Bytes acl(size);
    ACL header = {ACL_REVISION, 0, WORD(size), WORD(aces.size()), 0};
    std::memcpy(acl.data(), &header, sizeof header);
    DWORD at = cAclHeaderSize;
    for (const Ace& ace : aces) {
        const ACE_HEADER aceHeader = {ace.type, ace.flags, WORD(cAceFixedSize + ace.sid.size())};
        std::memcpy(&acl[at], &aceHeader, sizeof aceHeader);
        std::memcpy(&acl[at + 4], &ace.mask, 4);
        std::memcpy(&acl[at + cAceFixedSize], ace.sid.data(), ace.sid.size());
        at += aceHeader.AceSize;
    }
    return acl;
}

/// A file's owner and DACL, from its store or its host owner and modes.
struct FileSecurity
{
    Bytes owner;
    Bytes group;
    bool hasDacl = true;
    Bytes dacl;
};

FileSecurity ReadSecurity(const w32::ResolvedPath& path)
{
    FileSecurity security;
    // The group is taken from the host on every read; the store has no place for it.
    security.group = GroupSid(path.info.st_gid);
    Bytes stored(4096);
    const ssize_t got = ::getxattr(path.host.c_str(), cStoreName, stored.data(), stored.size());
    // A failed read gives -1 and falls through to the defaults below. Ten bytes or more mean the
    // flag and the fixed part of the identifier are there, so SidValid reads stored bytes; then
    // the whole identifier must fit. With a 12-byte owner, ownerEnd is 13 and the DACL takes
    // everything from there on.
    if (got > 9 && SidValid(&stored[1]) && 1 + SidLength(&stored[1]) <= size_t(got)) {
        const size_t ownerEnd = 1 + SidLength(&stored[1]);
        security.owner.assign(stored.begin() + 1, stored.begin() + ownerEnd);
        security.hasDacl = stored[0] == 1;
        // Copying the DACL into its own vector also puts it at an aligned address; at byte 13 of
        // the store it could not be read as an ACL structure.
        security.dacl.assign(stored.begin() + ownerEnd, stored.begin() + got);
        std::vector<Ace> check;
        // A store that says there is no DACL is complete with its owner alone. Otherwise the DACL
        // must parse; if it doesn't, the stored owner is dropped with it and both are made anew
        // from the host.
        if (!security.hasDacl || (security.dacl.size() >= sizeof(ACL) &&
                                  ParseAcl(reinterpret_cast<const ACL*>(security.dacl.data()), check)))
            return security;
    }
    security.owner = UserSid(path.info.st_uid);
    security.hasDacl = true;
    // As inherited from the folder, the way a new file gets its entries on Windows.
    std::vector<Ace> aces = {{ACCESS_ALLOWED_ACE_TYPE, INHERITED_ACE, FILE_ALL_ACCESS, security.owner}};
    // Of the mode bits only read for others counts: 0644 gives two entries, 0640 just the owner's.
    if (path.info.st_mode & S_IROTH) aces.push_back({ACCESS_ALLOWED_ACE_TYPE, INHERITED_ACE, cReadRights, WorldSid()});
    security.dacl = BuildAcl(aces);
    return security;
}

// Writes no lengths, since the identifier tells where it ends and the DACL runs to the end of the
// value. A 12-byte owner and a 48-byte DACL make 1 + 12 + 48 = 61 bytes. The host's owner and mode
// stay as they are.
DWORD WriteSecurity(const w32::ResolvedPath& path, const FileSecurity& security)
{
    Bytes stored;
    stored.push_back(security.hasDacl ? 1 : 0);
    stored.insert(stored.end(), security.owner.begin(), security.owner.end());
    if (security.hasDacl) stored.insert(stored.end(), security.dacl.begin(), security.dacl.end());
    if (::setxattr(path.host.c_str(), cStoreName, stored.data(), stored.size(), 0) == 0) return ERROR_SUCCESS;
    // ENOTSUP comes from a file system that keeps no such attributes and gets its own code, ahead
    // of the general mapping.
    return errno == ENOTSUP ? DWORD(ERROR_NOT_SUPPORTED) : w32::ErrorFromErrno(errno);
}

/// A copy in memory that LocalFree releases.
template <class T> T* LocalCopy(const void* data, size_t size)
{
    // malloc(0) may return null, which a caller would take for lack of memory.
    void* block = std::malloc(size ? size : 1);
    if (block && size) std::memcpy(block, data, size);
    return static_cast<T*>(block);
}

// The functions by name return their error code instead of FALSE, so it is handed back in `error`,
// which is left alone on success.
bool ResolveExisting(LPCWSTR name, w32::ResolvedPath& path, DWORD& error)
{
    if (!name || !w32::ResolvePath(name, path)) {
        error = name ? GetLastError() : DWORD(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!path.exists) {
        error = w32::MissingPathError(path);
        return false;
    }
    return true;
}

/// Effective rights of a set of identifiers: entries in order, each bit decided by the first
/// entry that names it.
ACCESS_MASK Effective(const std::vector<Ace>& aces, const std::vector<Bytes>& sids, ACCESS_MASK& denied)
{
    ACCESS_MASK allowed = 0;
    denied = 0;
    for (const Ace& ace : aces) {
        // An inherit-only entry is meant for the children of a folder and has no say over the
        // object that carries it.
        if (ace.flags & INHERIT_ONLY_ACE) continue;
        bool applies = false;
        for (const Bytes& sid : sids) applies = applies || SameSid(ace.sid.data(), sid.data());
        if (!applies) continue;
        // Each kind takes only the bits the other has not yet claimed, so order decides. Deny 0x2
        // followed by allow 0x3 leaves 0x1 allowed and 0x2 denied; the other way round, 0x3 is
        // allowed and nothing denied. Entries of other types change neither mask.
        if (ace.type == ACCESS_ALLOWED_ACE_TYPE) allowed |= ace.mask & ~denied;
        else if (ace.type == ACCESS_DENIED_ACE_TYPE) denied |= ace.mask & ~allowed;
    }
    return allowed;
}

} // namespace

// ---- identifiers

BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD s0, DWORD s1, DWORD s2,
                              DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7, PSID* sid)
{
    // Eight is the number of sub-authority parameters, a tighter limit than the 15 that SidValid
    // accepts.
    if (!authority || !sid || count > 8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD values[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
    BYTE* made = static_cast<BYTE*>(std::calloc(1, 8 + 4 * count));
    if (!made) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    made[0] = 1;
    made[1] = count;
    std::memcpy(made + 2, authority->Value, 6);
    // Parameters past `count` are ignored; a count of zero makes a valid identifier of 8 bytes.
    std::memcpy(made + 8, values, 4 * count);
    *sid = made;
    return TRUE;
}

// Takes what AllocateAndInitializeSid made. The owner and group from GetNamedSecurityInfoW lie
// inside a larger block and must not be passed here.
PSID FreeSid(PSID sid)
{
    std::free(sid);
    return nullptr;
}

BOOL IsValidSid(PSID sid) { return SidValid(sid) ? TRUE : FALSE; }

DWORD GetLengthSid(PSID sid) { return SidValid(sid) ? SidLength(sid) : 0; }

BOOL CopySid(DWORD destinationLength, PSID destination, PSID source)
{
    if (!SidValid(source)) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    if (!destination || destinationLength < SidLength(source)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(destination, source, SidLength(source));
    return TRUE;
}

// ---- tokens

BOOL ImpersonateSelf(SECURITY_IMPERSONATION_LEVEL level)
{
    // The level is checked for range and then forgotten: a token is the same at each level.
    if (level < SecurityAnonymous || level > SecurityDelegation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    tImpersonating = true;
    return TRUE;
}

BOOL RevertToSelf()
{
    tImpersonating = false;
    return TRUE;
}

BOOL OpenThreadToken(HANDLE thread, DWORD, BOOL, HANDLE* token)
{
    if (thread != GetCurrentThread() || !token) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A thread that does not impersonate has no token of its own; ERROR_NO_TOKEN is the usual cue
    // for callers to turn to OpenProcessToken.
    if (!tImpersonating) {
        SetLastError(ERROR_NO_TOKEN);
        return FALSE;
    }
    *token = w32::AddHandle(std::make_shared<Token>());
    return TRUE;
}

// Each call makes a new Token behind a new handle. The object stores no identity: the functions
// that take it ask for the effective user at that moment, so a change of user shows through
// handles opened earlier.
BOOL OpenProcessToken(HANDLE process, DWORD, HANDLE* token)
{
    if (process != GetCurrentProcess() || !token) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *token = w32::AddHandle(std::make_shared<Token>());
    return TRUE;
}

BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS informationClass, LPVOID information, DWORD length,
                         DWORD* returnLength)
{
    if (!w32::LookUp<Token>(token)) return FALSE;
    if (informationClass != TokenUser || !returnLength) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const Bytes sid = UserSid(::geteuid());
    // The structure and the identifier it points to share the caller's buffer. The size is
    // reported before the buffer is checked, so a first call with a null buffer learns how much to
    // allocate.
    const DWORD needed = DWORD(sizeof(TOKEN_USER) + sid.size());
    *returnLength = needed;
    if (!information || length < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    TOKEN_USER* user = static_cast<TOKEN_USER*>(information);
    BYTE* sidCopy = static_cast<BYTE*>(information) + sizeof(TOKEN_USER);
    std::memcpy(sidCopy, sid.data(), sid.size());
    // Points into the caller's own buffer, so it goes stale when that buffer is freed or its
    // content is moved elsewhere.
    user->User.Sid = sidCopy;
    user->User.Attributes = 0;
    return TRUE;
}

// A null token stands for the process's identity. As TokenSids lists just the user and everyone, a
// host group the user belongs to is reported as no member.
BOOL CheckTokenMembership(HANDLE token, PSID sid, BOOL* isMember)
{
    if ((token && !w32::LookUp<Token>(token)) || !isMember) {
        if (!isMember) SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!SidValid(sid)) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    *isMember = FALSE;
    for (const Bytes& own : TokenSids())
        if (SameSid(own.data(), sid)) *isMember = TRUE;
    return TRUE;
}

// ---- access

void MapGenericMask(DWORD* accessMask, PGENERIC_MAPPING mapping)
{
    // The generic bits are cleared last, after each has been replaced by its specific rights;
    // AccessCheck refuses a mask that still has one.
    DWORD mask = *accessMask;
    if (mask & GENERIC_READ) mask |= mapping->GenericRead;
    if (mask & GENERIC_WRITE) mask |= mapping->GenericWrite;
    if (mask & GENERIC_EXECUTE) mask |= mapping->GenericExecute;
    if (mask & GENERIC_ALL) mask |= mapping->GenericAll;
    *accessMask = mask & ~DWORD(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
}

// The return value tells whether the check could be made, and accessStatus tells its outcome: a
// refusal is TRUE with a status of FALSE and ERROR_ACCESS_DENIED as the last error. Callers have
// to look at both.
BOOL AccessCheck(PSECURITY_DESCRIPTOR descriptor, HANDLE token, DWORD desiredAccess, PGENERIC_MAPPING mapping,
                 PPRIVILEGE_SET privileges, DWORD* privilegesLength, DWORD* grantedAccess, BOOL* accessStatus)
{
    if (!descriptor || !mapping || !privilegesLength || !grantedAccess || !accessStatus) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!w32::LookUp<Token>(token)) return FALSE;
    if (desiredAccess & (GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL)) {
        SetLastError(ERROR_GENERIC_NOT_MAPPED);
        return FALSE;
    }
    if (!privileges || *privilegesLength < sizeof(PRIVILEGE_SET)) {
        *privilegesLength = sizeof(PRIVILEGE_SET);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    privileges->PrivilegeCount = 0;
    const SECURITY_DESCRIPTOR* sd = static_cast<const SECURITY_DESCRIPTOR*>(descriptor);
    const std::vector<Bytes> sids = TokenSids();
    // Stands when the descriptor has no DACL or a null one: all file rights. A DACL that is there
    // but empty is the opposite case and leaves nothing but the owner's rights below.
    ACCESS_MASK allowed = FILE_ALL_ACCESS, denied = 0;
    if ((sd->Control & SE_DACL_PRESENT) && sd->Dacl) {
        std::vector<Ace> aces;
        if (!ParseAcl(sd->Dacl, aces)) {
            SetLastError(ERROR_INVALID_ACL);
            return FALSE;
        }
        allowed = Effective(aces, sids, denied);
        // The owner may read the descriptor and change the DACL even when no entry says so, unless
        // an entry denied it; otherwise an empty DACL would lock the owner out for good. sids[0]
        // is the user, so the order in TokenSids matters.
        if (sd->Owner && SameSid(sd->Owner, sids[0].data())) allowed |= (READ_CONTROL | WRITE_DAC) & ~denied;
    }
    // MAXIMUM_ALLOWED is a request and not a right, so it is taken out before the comparison. With
    // 0x3 allowed, asking for 0x1 grants 0x1, and asking for 0x1 with MAXIMUM_ALLOWED grants 0x3.
    // MAXIMUM_ALLOWED alone is refused when nothing is allowed, while a request for no rights at
    // all succeeds.
    const DWORD wanted = desiredAccess & ~DWORD(MAXIMUM_ALLOWED);
    if ((allowed & wanted) == wanted && (allowed || !(desiredAccess & MAXIMUM_ALLOWED))) {
        *grantedAccess = (desiredAccess & MAXIMUM_ALLOWED) ? allowed : wanted;
        *accessStatus = TRUE;
        SetLastError(ERROR_SUCCESS);
    } else {
        *grantedAccess = 0;
        *accessStatus = FALSE;
        SetLastError(ERROR_ACCESS_DENIED);
    }
    return TRUE;
}

BOOL GetAce(PACL acl, DWORD index, LPVOID* ace)
{
    if (!acl || !ace || index >= acl->AceCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Entries differ in length, so the one asked for is reached by stepping over those before it.
    // The result points into the ACL and is no copy: a change made through it changes the ACL.
    BYTE* at = reinterpret_cast<BYTE*>(acl) + cAclHeaderSize;
    for (DWORD i = 0; i < index; ++i) at += reinterpret_cast<ACE_HEADER*>(at)->AceSize;
    *ace = at;
    return TRUE;
}

// ---- ACLs and trustees

void BuildTrusteeWithSidW(PTRUSTEE_W trustee, PSID sid)
{
    trustee->pMultipleTrustee = nullptr;
    trustee->MultipleTrusteeOperation = NO_MULTIPLE_TRUSTEE;
    trustee->TrusteeForm = TRUSTEE_IS_SID;
    trustee->TrusteeType = TRUSTEE_IS_UNKNOWN;
    // Keeps the pointer, not a copy, so the identifier must outlive the trustee. It travels in the
    // name field, and TRUSTEE_IS_SID tells SetEntriesInAclW and GetEffectiveRightsFromAclW to read
    // it as an identifier.
    trustee->ptstrName = static_cast<LPWSTR>(sid);
}

// Works on unpacked copies, so oldAcl is not changed, and a null one counts as empty. Entries are
// applied in the order given and the result is sorted at the end. An invalid entry ends the call
// before newAcl is written, even if earlier entries were good.
DWORD SetEntriesInAclW(ULONG count, PEXPLICIT_ACCESS_W entries, PACL oldAcl, PACL* newAcl)
{
    if (!newAcl || (count && !entries)) return ERROR_INVALID_PARAMETER;
    std::vector<Ace> old;
    if (oldAcl && !ParseAcl(oldAcl, old)) return ERROR_INVALID_ACL;
    std::vector<Ace> newDenied, newAllowed;
    for (ULONG i = 0; i < count; ++i) {
        const EXPLICIT_ACCESS_W& entry = entries[i];
        if (entry.Trustee.TrusteeForm != TRUSTEE_IS_SID) return ERROR_NOT_SUPPORTED;
        const void* sid = entry.Trustee.ptstrName;
        if (!SidValid(sid)) return ERROR_INVALID_SID;
        const Bytes trustee(static_cast<const BYTE*>(sid), static_cast<const BYTE*>(sid) + SidLength(sid));
        // INHERITED_ACE is not let through, so what is added here counts as explicit and a later
        // SET_ACCESS or REVOKE_ACCESS can remove it.
        const BYTE flags = BYTE(entry.grfInheritance & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE |
                                                        NO_PROPAGATE_INHERIT_ACE | INHERIT_ONLY_ACE));
        switch (entry.grfAccessMode) {
        case SET_ACCESS:
        case REVOKE_ACCESS:
            // Removes the trustee's explicit entries, allowed and denied alike, including those
            // added earlier in this call: a grant followed by a revoke leaves nothing, a revoke
            // followed by a grant leaves the grant. Inherited entries belong to the folder and
            // stay.
            for (auto* list : {&old, &newAllowed, &newDenied}) {
                for (auto it = list->begin(); it != list->end();) {
                    if (!(it->flags & INHERITED_ACE) && it->sid == trustee) it = list->erase(it);
                    else ++it;
                }
            }
            if (entry.grfAccessMode == SET_ACCESS)
                newAllowed.push_back({ACCESS_ALLOWED_ACE_TYPE, flags, entry.grfAccessPermissions, trustee});
            break;
        case GRANT_ACCESS:
            // Adds an entry beside those the trustee already has instead of merging the masks;
            // Effective joins them when it reads the list.
            newAllowed.push_back({ACCESS_ALLOWED_ACE_TYPE, flags, entry.grfAccessPermissions, trustee});
            break;
        case DENY_ACCESS:
            newDenied.push_back({ACCESS_DENIED_ACE_TYPE, flags, entry.grfAccessPermissions, trustee});
            break;
        default:
            return ERROR_INVALID_PARAMETER;
        }
    }
    // Canonical order: explicit denied, explicit allowed, then inherited entries as they were.
    std::vector<Ace> merged = newDenied;
    for (const Ace& ace : old)
        if (!(ace.flags & INHERITED_ACE) && ace.type == ACCESS_DENIED_ACE_TYPE) merged.push_back(ace);
    merged.insert(merged.end(), newAllowed.begin(), newAllowed.end());
    // Tests for "not denied" instead of "allowed", so that explicit entries of other types are
    // carried along and not lost.
    for (const Ace& ace : old)
        if (!(ace.flags & INHERITED_ACE) && ace.type != ACCESS_DENIED_ACE_TYPE) merged.push_back(ace);
    for (const Ace& ace : old)
        if (ace.flags & INHERITED_ACE) merged.push_back(ace);
    const Bytes acl = BuildAcl(merged);
    *newAcl = LocalCopy<ACL>(acl.data(), acl.size());
    return *newAcl ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

DWORD GetEffectiveRightsFromAclW(PACL acl, PTRUSTEE_W trustee, PACCESS_MASK rights)
{
    if (!trustee || !rights) return ERROR_INVALID_PARAMETER;
    if (trustee->TrusteeForm != TRUSTEE_IS_SID) return ERROR_NOT_SUPPORTED;
    const void* sid = trustee->ptstrName;
    if (!SidValid(sid)) return ERROR_INVALID_SID;
    // No ACL at all means no restriction, as in AccessCheck; an ACL without entries yields no
    // rights.
    if (!acl) {
        *rights = FILE_ALL_ACCESS;
        return ERROR_SUCCESS;
    }
    std::vector<Ace> aces;
    if (!ParseAcl(acl, aces)) return ERROR_INVALID_ACL;
    const Bytes self(static_cast<const BYTE*>(sid), static_cast<const BYTE*>(sid) + SidLength(sid));
    ACCESS_MASK denied = 0;
    *rights = Effective(aces, {self, WorldSid()}, denied);
    return ERROR_SUCCESS;
}

// ---- security of files by name

DWORD GetNamedSecurityInfoW(LPCWSTR objectName, SE_OBJECT_TYPE objectType, SECURITY_INFORMATION information,
                            PSID* owner, PSID* group, PACL* dacl, PACL* sacl,
                            PSECURITY_DESCRIPTOR* securityDescriptor)
{
    if (objectType != SE_FILE_OBJECT) return ERROR_INVALID_PARAMETER;
    if (!securityDescriptor && ((owner && !(information & OWNER_SECURITY_INFORMATION)) ||
                                (group && !(information & GROUP_SECURITY_INFORMATION))))
        return ERROR_INVALID_PARAMETER;
    w32::ResolvedPath path;
    DWORD error = ERROR_SUCCESS;
    if (!ResolveExisting(objectName, path, error)) return error;
    const FileSecurity security = ReadSecurity(path);

    // One block: the descriptor, then the parts it points to.
    const bool withOwner = information & OWNER_SECURITY_INFORMATION;
    const bool withGroup = information & GROUP_SECURITY_INFORMATION;
    const bool withDacl = (information & DACL_SECURITY_INFORMATION) && security.hasDacl;
    const size_t ownerAt = sizeof(SECURITY_DESCRIPTOR);
    const size_t groupAt = ownerAt + (withOwner ? security.owner.size() : 0);
    // Rounds up to a multiple of four, 53 to 56 for example, so that the ACL starts aligned behind
    // the identifiers.
    const size_t daclAt = (groupAt + (withGroup ? security.group.size() : 0) + 3) & ~size_t(3);
    const size_t size = daclAt + (withDacl ? security.dacl.size() : 0);
    BYTE* block = static_cast<BYTE*>(std::calloc(1, size));
    if (!block) return ERROR_NOT_ENOUGH_MEMORY;
    SECURITY_DESCRIPTOR descriptor = {};
    descriptor.Revision = SECURITY_DESCRIPTOR_REVISION;
    if (withOwner) {
        std::memcpy(block + ownerAt, security.owner.data(), security.owner.size());
        descriptor.Owner = block + ownerAt;
    }
    if (withGroup) {
        std::memcpy(block + groupAt, security.group.data(), security.group.size());
        descriptor.Group = block + groupAt;
    }
    // For a file stored without a DACL the flag is set and the pointer stays null, which
    // AccessCheck reads as full access. Leaving the flag out would say that the DACL was not asked
    // for.
    if (information & DACL_SECURITY_INFORMATION) {
        descriptor.Control |= SE_DACL_PRESENT;
        if (withDacl) {
            std::memcpy(block + daclAt, security.dacl.data(), security.dacl.size());
            descriptor.Dacl = reinterpret_cast<PACL>(block + daclAt);
        }
    }
    std::memcpy(block, &descriptor, sizeof descriptor);
    // Parts that were not asked for come back as null, because the descriptor started out zeroed.
    if (owner) *owner = descriptor.Owner;
    if (group) *group = descriptor.Group;
    if (dacl) *dacl = descriptor.Dacl;
    if (sacl) *sacl = nullptr;
    if (securityDescriptor) *securityDescriptor = block;
    else std::free(block);  // only possible when nothing points into it
    return ERROR_SUCCESS;
}

DWORD SetNamedSecurityInfoW(LPWSTR objectName, SE_OBJECT_TYPE objectType, SECURITY_INFORMATION information,
                            PSID owner, PSID, PACL dacl, PACL)
{
    if (objectType != SE_FILE_OBJECT) return ERROR_INVALID_PARAMETER;
    w32::ResolvedPath path;
    DWORD error = ERROR_SUCCESS;
    if (!ResolveExisting(objectName, path, error)) return error;
    // Starts from the present state so that parts not named in `information` keep their value. The
    // first call on a file thereby also stores the owner or DACL derived from the host, and a
    // later change of mode no longer shows in it.
    FileSecurity security = ReadSecurity(path);
    if (information & OWNER_SECURITY_INFORMATION) {
        if (!SidValid(owner)) return ERROR_INVALID_SID;
        security.owner.assign(static_cast<BYTE*>(owner), static_cast<BYTE*>(owner) + SidLength(owner));
    }
    if (information & DACL_SECURITY_INFORMATION) {
        std::vector<Ace> check;
        if (dacl && !ParseAcl(dacl, check)) return ERROR_INVALID_ACL;
        // A null DACL is stored as "no DACL", which allows everything, and is kept apart from one
        // without entries, which allows nothing. Any other is rebuilt from its parsed entries. All
        // checks come before the write, so a refused call leaves the store as it was.
        security.hasDacl = dacl != nullptr;
        security.dacl = dacl ? BuildAcl(check) : Bytes();
    }
    return WriteSecurity(path, security);
}

// ---- network user

DWORD WNetGetUserW(LPCWSTR, LPWSTR userName, LPDWORD length)
{
    if (!length) return ERROR_INVALID_PARAMETER;
    const std::u16string name = w32::UserName();
    // Lengths are in characters with the closing NUL: a name of four needs 5. A null buffer or a
    // short one gets that number back with ERROR_MORE_DATA.
    if (!userName || *length < name.size() + 1) {
        *length = DWORD(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    w32::CopyOut(name, userName, *length);
    return ERROR_SUCCESS;
}

namespace w32 {

// Lists the users besides the process's own that a new object's DACL lets in. Any allowed entry
// with a non-zero mask counts, whatever its rights, and denied entries are not weighed against it.
// A DACL that does not parse yields nobody.
std::vector<uid_t> ObjectGrantees(const SECURITY_ATTRIBUTES* attributes)
{
    const uid_t self = ::geteuid();
    const auto* descriptor = attributes ? static_cast<const SECURITY_DESCRIPTOR*>(attributes->lpSecurityDescriptor)
                                        : nullptr;
    // Without a DACL of its own an object gets the token's default one: its user and the system.
    if (!descriptor || !(descriptor->Control & SE_DACL_PRESENT) || !descriptor->Dacl)
        return self == cSystemUid ? std::vector<uid_t>{} : std::vector<uid_t>{cSystemUid};
    std::vector<Ace> aces;
    if (!ParseAcl(descriptor->Dacl, aces)) return {};
    std::vector<uid_t> users;
    for (const Ace& ace : aces) {
        if (ace.type != ACCESS_ALLOWED_ACE_TYPE || ace.mask == 0 || (ace.flags & INHERIT_ONLY_ACE)) continue;
        // A user is S-1-5-<uid>; groups and well-known identities other than the system have
        // no host user to grant.
        const BYTE* sid = ace.sid.data();
        if (sid[1] != 1 || std::memcmp(sid + 2, cNtAuthority, 6) != 0) continue;
        DWORD uid = 0;
        // Undoes UserSid: the single sub-authority behind the eight fixed bytes is the user's
        // number.
        std::memcpy(&uid, sid + 8, 4);
        if (uid != self && std::find(users.begin(), users.end(), uid_t(uid)) == users.end()) users.push_back(uid);
    }
    return users;
}

} // namespace w32
