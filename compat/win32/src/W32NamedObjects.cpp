// Named kernel objects: where their files live, how a name is found, who may reach them, and when
// the last holder removes an object. Security descriptors, which only travel to the creating
// calls; the users a descriptor grants get their access through the host's access lists.
#include "W32NamedObjects.h"

#include "W32Internal.h"

#include <securitybaseapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace w32 {
namespace {

/// Longest escaped leaf kept whole; longer ones are shortened and end in a hash of the name.
constexpr size_t cMaxLeafBytes = 200;
constexpr size_t cShortenedLeafBytes = 150;

std::string TrimTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

/// The object root: W32_OBJECTS, else the stand-in root's when W32_ROOT names one, else in the
/// user's state folder; empty with the last error set when that folder is refused.
std::string ObjectRoot()
{
    const std::string setting = Setting("W32_OBJECTS");
    if (!setting.empty()) return TrimTrailingSlashes(setting);
    if (std::getenv("W32_ROOT")) return StandInRoot() + "/objects";
    std::string state;
    if (!UserStateFolder("W32_OBJECTS", state)) return std::string();
    return state + "/objects";
}

/// Session 0 has no namespace of its own: its local objects are the global ones.
std::string SessionFolder(DWORD session)
{
    return session == 0 ? "global" : "session-" + std::to_string(session);
}

/// A file name for any object name: bytes other than letters, digits, '_' and '-' as %XX.
std::string EscapeLeaf(const std::string& utf8)
{
    static const char cHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : utf8) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
            out += char(c);
        } else {
            out += '%';
            out += cHex[c >> 4];
            out += cHex[c & 15];
        }
    }
    if (out.size() <= cMaxLeafBytes) return out;
    uint64_t hash = 14695981039346656037ull;  // FNV-1a over the whole name
    for (unsigned char c : utf8) hash = (hash ^ c) * 1099511628211ull;
    size_t keep = cShortenedLeafBytes;
    while (keep > 0 && (out[keep - 1] == '%' || (keep > 1 && out[keep - 2] == '%'))) --keep;  // no cut escape
    out.resize(keep);
    out += '~';
    for (int shift = 60; shift >= 0; shift -= 4) out += cHex[(hash >> shift) & 15];
    return out;
}

bool ParseSession(const std::u16string& digits, DWORD& session)
{
    if (digits.empty() || digits.size() > 9) return false;
    session = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9') return false;
        session = session * 10 + DWORD(c - u'0');
    }
    for (DWORD known : SessionList())
        if (known == session) return true;
    return false;
}

// The host's access lists (system.posix_acl_access): a version word, then entries of a tag, the
// permissions and a user or group, in the order of their tags and, for users, of their ids.
constexpr char cAclName[] = "system.posix_acl_access";
constexpr uint32_t cAclVersion = 2;
constexpr uint16_t cAclUserObj = 0x01;
constexpr uint16_t cAclUser = 0x02;
constexpr uint16_t cAclGroupObj = 0x04;
constexpr uint16_t cAclGroup = 0x08;
constexpr uint16_t cAclMask = 0x10;
constexpr uint16_t cAclOther = 0x20;
constexpr uint32_t cAclNoId = 0xFFFFFFFFu;
constexpr uint16_t cFolderPermissions = 07;
constexpr uint16_t cFilePermissions = 06;

void AppendAclEntry(std::string& acl, uint16_t tag, uint16_t permissions, uint32_t id)
{
    char entry[8];
    std::memcpy(entry, &tag, 2);
    std::memcpy(entry + 2, &permissions, 2);
    std::memcpy(entry + 4, &id, 4);
    acl.append(entry, sizeof entry);
}

/// Gives each user the permissions next to the owner's, and nobody else any (without users, the
/// file keeps its modes alone). A host without access lists grants nothing: then only the owner
/// reaches the object.
void Grant(int fd, uint16_t permissions, std::vector<uid_t> users)
{
    const uid_t self = ::geteuid();
    users.erase(std::remove(users.begin(), users.end(), self), users.end());
    if (users.empty()) {
        ::fremovexattr(fd, cAclName);
        return;
    }
    std::sort(users.begin(), users.end());
    users.erase(std::unique(users.begin(), users.end()), users.end());
    std::string acl(reinterpret_cast<const char*>(&cAclVersion), 4);
    AppendAclEntry(acl, cAclUserObj, permissions, cAclNoId);
    for (uid_t user : users) AppendAclEntry(acl, cAclUser, permissions, uint32_t(user));
    AppendAclEntry(acl, cAclGroupObj, 0, cAclNoId);
    AppendAclEntry(acl, cAclMask, permissions, cAclNoId);
    AppendAclEntry(acl, cAclOther, 0, cAclNoId);
    ::fsetxattr(fd, cAclName, acl.data(), acl.size(), 0);
}

/// Whether nobody but the owner and `allowed` may enter the folder, by its modes and its
/// access list.
bool AdmitsOnly(int fd, const struct stat& info, const std::vector<uid_t>& allowed)
{
    if (info.st_mode & S_IRWXO) return false;
    char acl[1024];
    const ssize_t n = ::fgetxattr(fd, cAclName, acl, sizeof acl);
    // Without a list, the group's modes are the group's own.
    if (n < 0) return (errno == ENODATA || errno == ENOTSUP) && (info.st_mode & S_IRWXG) == 0;
    if (n < 4 || (n - 4) % 8 != 0) return false;
    for (ssize_t at = 4; at < n; at += 8) {
        uint16_t tag = 0, permissions = 0;
        uint32_t id = 0;
        std::memcpy(&tag, acl + at, 2);
        std::memcpy(&permissions, acl + at + 2, 2);
        std::memcpy(&id, acl + at + 4, 4);
        if (tag == cAclGroup) return false;
        if (tag == cAclUser && std::find(allowed.begin(), allowed.end(), uid_t(id)) == allowed.end()) return false;
        if ((tag == cAclGroupObj || tag == cAclOther) && permissions != 0) return false;
    }
    return true;
}

} // namespace

int OpenSecureFolder(const std::string& path, const std::function<bool(uid_t)>& trusted,
                     const std::vector<uid_t>& grantees, const std::vector<uid_t>& allowed, uid_t& owner)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags);
    bool made = false;
    if (fd < 0 && errno == ENOENT) {
        made = ::mkdir(path.c_str(), 0700) == 0;
        if (!made && errno != EEXIST) {
            SetLastErrorFromErrno();
            return -1;
        }
        fd = ::open(path.c_str(), flags);
    }
    if (fd < 0) {
        if (errno == ELOOP || errno == ENOTDIR) SetLastError(ERROR_ACCESS_DENIED);
        else SetLastErrorFromErrno();
        return -1;
    }
    struct stat info;
    bool read = ::fstat(fd, &info) == 0;
    // A folder of ours that is too open (made by an older stand-in) is closed; one of anyone
    // else is never changed, only refused.
    if (read && (made || (info.st_uid == ::geteuid() && !AdmitsOnly(fd, info, allowed)))) {
        ::fchmod(fd, 0700);
        Grant(fd, cFolderPermissions, grantees);
        read = ::fstat(fd, &info) == 0;
    }
    if (!read) {
        SetLastErrorFromErrno();
        ::close(fd);
        return -1;
    }
    owner = info.st_uid;
    if (!S_ISDIR(info.st_mode) || !trusted(info.st_uid) || !AdmitsOnly(fd, info, allowed)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    return fd;
}

bool SecureFolder(const std::string& path, const std::function<bool(uid_t)>& trusted, const std::vector<uid_t>& grantees,
                  const std::vector<uid_t>& allowed, uid_t& owner)
{
    const int fd = OpenSecureFolder(path, trusted, grantees, allowed, owner);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
}

bool IsTrustedFile(int fd, const std::function<bool(uid_t)>& trusted)
{
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !trusted(info.st_uid) || (info.st_mode & S_IRWXO))
        return false;
    // The group's bits are the access list's mask where there is one; its entries name users.
    char acl[1024];
    const ssize_t n = ::fgetxattr(fd, cAclName, acl, sizeof acl);
    if (n < 0) return (errno == ENODATA || errno == ENOTSUP) && (info.st_mode & S_IRWXG) == 0;
    if (n < 4 || (n - 4) % 8 != 0) return false;
    for (ssize_t at = 4; at < n; at += 8) {
        uint16_t tag = 0, permissions = 0;
        std::memcpy(&tag, acl + at, 2);
        std::memcpy(&permissions, acl + at + 2, 2);
        if (tag == cAclGroup || ((tag == cAclGroupObj || tag == cAclOther) && permissions != 0)) return false;
    }
    return true;
}

bool UserStateFolder(const char* setting, std::string& path)
{
    const uid_t self = ::geteuid();
    std::string base;
    // The session's runtime folder counts only when it is this user's own and closed to others.
    const std::string runtime = Setting("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime[0] == '/') {
        const int fd = ::open(runtime.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat info;
        if (fd >= 0 && ::fstat(fd, &info) == 0 && info.st_uid == self && (info.st_mode & 077) == 0)
            base = TrimTrailingSlashes(runtime) + "/w32";
        if (fd >= 0) ::close(fd);
    }
    if (base.empty()) {
        struct stat info;
        const bool shm = ::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode);
        base = std::string(shm ? "/dev/shm" : "/tmp") + "/w32-" + std::to_string(self);
    }
    // The system account may pass through to an object root of this user's that it is told of.
    const std::vector<uid_t> system = self == cSystemUid ? std::vector<uid_t>{} : std::vector<uid_t>{cSystemUid};
    uid_t owner = self;
    if (!SecureFolder(base, [self](uid_t o) { return o == self; }, system, system, owner)) {
        if (GetLastError() == ERROR_ACCESS_DENIED)
            ReportRefusedFolder(base, ("XDG_RUNTIME_DIR (to a folder of your own, 0700) or " + std::string(setting)).c_str());
        return false;
    }
    path = base;
    return true;
}

void ReportRefusedFolder(const std::string& path, const char* settings)
{
    static std::mutex lock;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> guard(lock);
    if (!reported.insert(path).second) return;
    std::fprintf(stderr,
                 "stand-in: the folder %s is refused: it is not a folder of this user's alone (a link, another "
                 "user's, or open to others); set %s to move it\n",
                 path.c_str(), settings);
}

namespace {

/// Makes and checks the object root and the namespace folder in it. The root belongs to this
/// user; a process of the system account also uses one of root's, whom it trusts anyway. A
/// namespace folder belongs to the root's owner or to the system account, and is open to both.
bool SecureFolders(const std::string& folder, uid_t& rootOwner)
{
    const std::string root = folder.substr(0, folder.rfind('/'));
    const size_t parent = root.rfind('/');  // none for a root relative to the working folder
    if (parent != std::string::npos && parent > 0 && !MakeHostFolders(root.substr(0, parent))) {
        SetLastErrorFromErrno();
        return false;
    }
    const uid_t self = ::geteuid();
    rootOwner = self;
    if (!SecureFolder(
            root, [self](uid_t owner) { return owner == self || (self == cSystemUid && owner == 0); },
            {cSystemUid}, {cSystemUid}, rootOwner)) {
        if (GetLastError() == ERROR_ACCESS_DENIED) ReportRefusedFolder(root, "W32_OBJECTS");
        return false;
    }
    const std::vector<uid_t> grantees = {cSystemUid, rootOwner};
    uid_t owner = 0;
    return SecureFolder(
        folder, [rootOwner](uid_t o) { return o == rootOwner || o == cSystemUid; }, grantees, grantees, owner);
}

/// The exclusive lock of one namespace folder, held while objects are found, made or removed.
/// Its file holds nothing: whoever may enter the folder may read it.
class FolderLock
{
public:
    explicit FolderLock(const std::string& folder)
    {
        mFd = ::open((folder + "/.lock").c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (mFd < 0) {
            SetLastErrorFromErrno();
            return;
        }
        while (::flock(mFd, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            SetLastErrorFromErrno();
            ::close(mFd);
            mFd = -1;
            return;
        }
    }
    ~FolderLock()
    {
        if (mFd >= 0) ::close(mFd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool IsHeld() const { return mFd >= 0; }

private:
    int mFd = -1;
};

std::string FolderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

} // namespace

bool NamedObjectPath(const char16_t* name, const char* suffix, std::string& path)
{
    const std::u16string full(name);
    std::string folder;
    std::u16string leaf = full;
    const size_t separator = full.find(u'\\');
    if (separator == std::u16string::npos) {
        folder = SessionFolder(CurrentSession());
    } else {
        const std::u16string space = full.substr(0, separator);
        leaf = full.substr(separator + 1);
        if (space == u"Global") {
            folder = "global";
        } else if (space == u"Local") {
            folder = SessionFolder(CurrentSession());
        } else if (space == u"Session") {
            const size_t end = leaf.find(u'\\');
            DWORD session = 0;
            if (end == std::u16string::npos || !ParseSession(leaf.substr(0, end), session)) {
                SetLastError(ERROR_PATH_NOT_FOUND);
                return false;
            }
            folder = SessionFolder(session);
            leaf = leaf.substr(end + 1);
        } else {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return false;
        }
    }
    if (leaf.find(u'\\') != std::u16string::npos) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (leaf.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    const std::string root = ObjectRoot();
    if (root.empty()) return false;
    path = root + "/" + folder + "/" + EscapeLeaf(ToUtf8(leaf.c_str())) + suffix;
    return true;
}

int OpenNamedObject(const std::string& path, bool create, const std::function<bool(int)>& initialise, bool& created,
                    const std::vector<uid_t>& grantees)
{
    created = false;
    const std::string folder = FolderOf(path);
    uid_t rootOwner = 0;
    if (!SecureFolders(folder, rootOwner)) return -1;
    FolderLock lock(folder);
    if (!lock.IsHeld()) return -1;
    // O_NONBLOCK: a FIFO in the folder never stalls the open; the check then refuses it.
    int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const uid_t self = ::geteuid();
    if (fd >= 0 && !IsTrustedFile(fd, [self, rootOwner](uid_t o) {
            return o == self || o == rootOwner || o == cSystemUid;
        })) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    if (fd >= 0) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Nobody holds it: what is left of a process that died with the last handle.
            ::unlink(path.c_str());
            ::close(fd);
        } else if (errno == EWOULDBLOCK && ::flock(fd, LOCK_SH | LOCK_NB) == 0) {
            return fd;
        } else {
            SetLastErrorFromErrno();
            ::close(fd);
            return -1;
        }
    } else if (errno != ENOENT) {
        SetLastErrorFromErrno();
        return -1;
    }
    if (!create) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return -1;
    }
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetLastErrorFromErrno();
        return -1;
    }
    ::fchmod(fd, 0600);
    Grant(fd, cFilePermissions, grantees);
    bool ready = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    if (!ready) SetLastErrorFromErrno();
    ready = ready && initialise(fd);
    if (!ready) {
        const DWORD error = GetLastError();
        ::unlink(path.c_str());
        ::close(fd);
        SetLastError(error);
        return -1;
    }
    created = true;
    return fd;
}

void CloseNamedObject(const std::string& path, int fd)
{
    const DWORD error = GetLastError();  // closing never changes it
    {
        FolderLock lock(FolderOf(path));
        // Failing to convert drops this holder's shared lock, which closing drops anyway.
        if (lock.IsHeld() && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat held, named;
            if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino)
                ::unlink(path.c_str());
        }
        ::close(fd);
    }
    SetLastError(error);
}

} // namespace w32

BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision)
{
    if (revision != SECURITY_DESCRIPTOR_REVISION) {
        SetLastError(ERROR_UNKNOWN_REVISION);
        return FALSE;
    }
    if (!descriptor) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *static_cast<SECURITY_DESCRIPTOR*>(descriptor) = SECURITY_DESCRIPTOR{};
    static_cast<SECURITY_DESCRIPTOR*>(descriptor)->Revision = SECURITY_DESCRIPTOR_REVISION;
    return TRUE;
}

BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL daclPresent, PACL dacl, BOOL daclDefaulted)
{
    auto* sd = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
    if (!sd || sd->Revision != SECURITY_DESCRIPTOR_REVISION) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    sd->Control &= ~SECURITY_DESCRIPTOR_CONTROL(SE_DACL_PRESENT | SE_DACL_DEFAULTED);
    if (daclPresent) {
        sd->Control |= SE_DACL_PRESENT;
        if (daclDefaulted) sd->Control |= SE_DACL_DEFAULTED;
        sd->Dacl = dacl;
    } else {
        sd->Dacl = nullptr;
    }
    return TRUE;
}
