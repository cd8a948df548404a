// Named kernel objects: where their files live, how a name is found, and when the last holder
// removes an object. Security descriptors, which only travel to the creating calls.
#include "W32NamedObjects.h"

#include "W32Internal.h"

#include <securitybaseapi.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

std::string ObjectRoot()
{
    const std::string setting = Setting("W32_OBJECTS");
    if (!setting.empty()) return TrimTrailingSlashes(setting);
    if (std::getenv("W32_ROOT")) return StandInRoot() + "/objects";
    struct stat info;
    if (::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode))
        return "/dev/shm/w32-objects-" + std::to_string(::getuid());
    return StandInRoot() + "/objects";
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

/// The exclusive lock of one namespace folder, held while objects are found, made or removed.
class FolderLock
{
public:
    explicit FolderLock(const std::string& folder)
    {
        mFd = ::open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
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
    path = ObjectRoot() + "/" + folder + "/" + EscapeLeaf(ToUtf8(leaf.c_str())) + suffix;
    return true;
}

int OpenNamedObject(const std::string& path, bool create, const std::function<bool(int)>& initialise, bool& created)
{
    created = false;
    const std::string folder = FolderOf(path);
    if (!MakeHostFolders(folder)) {
        SetLastErrorFromErrno();
        return -1;
    }
    FolderLock lock(folder);
    if (!lock.IsHeld()) return -1;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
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
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        SetLastErrorFromErrno();
        return -1;
    }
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
