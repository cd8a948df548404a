// Files and folders: handles over host descriptors, Windows sharing modes and byte-range locks
// that every process sees, attributes and creation times in extended attributes, and the
// refusals that the kernel never makes for root (read-only files, files in use).
//
// Sharing lives in a side store: one record file per open file, named after the file's device
// and inode, in a folder of the user's own (W32_SHARE_DIR, default "share" in the user's state
// folder), so that no other user reaches a record. Each handle holds its own descriptor of
// the record and, on it, shared OFD locks on marker bytes: one for each access class it has (read,
// write, delete) and one for each class it does not share. An open is refused with 32 when a class
// it needs is held as not shared, or a class it does not share is in use. An exclusive lock on byte
// 0 makes this test and the taking of the markers one step among all openers, and the kernel drops
// the locks of a process that dies, so a crash leaves no stale sharing behind. LockFile ranges are
// exclusive OFD locks on the same record, cRangeBase bytes on, where ReadFile and WriteFile of other
// handles test them. The record's first page holds a count of the ranges locked through it, which
// every handle maps: while it is 0 a read or write skips the lock test, a system call each. A
// process that dies with ranges locked leaves the count high, which costs only tests. The last
// handle to close removes the record.
#include "W32Internal.h"
#include "W32NamedObjects.h"

#include <winerror.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <atomic>
#include <fcntl.h>
#include <string>
#include <mutex>
#include <set>
#include <sys/mman.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace w32 {
namespace {

constexpr off_t cGuardByte = 0;
constexpr off_t cInUseBase = 1;      // + class index: a handle has this access
constexpr off_t cNotSharedBase = 4;  // + class index: a handle does not share this access
constexpr off_t cHolderByte = 7;     // every handle: the record stays while any handle is open
constexpr off_t cRangeBase = 16;     // LockFile offset 0
constexpr off_t cCountPage = 4096;  // the record's first bytes: the count of locked ranges
constexpr DWORD cClasses[] = {FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_DELETE};
constexpr char cAttributeName[] = "user.w32.attrib";
constexpr char cCreatedName[] = "user.w32.created";
constexpr DWORD cStoredAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr long long cFileTimeEpoch = 11644473600LL;  // seconds from 1601 to 1970

bool SetLock(int fd, short type, off_t start, off_t length, bool wait)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    while (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// Whether another descriptor than `fd` holds a lock that conflicts with `type` on the range.
bool HeldByOthers(int fd, short type, off_t start, off_t length)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
    return lock.l_type != F_UNLCK;
}

// The folder of the records, this user's alone: W32_SHARE_DIR, else in the user's state folder.
// Made and checked on every use; its descriptor, or -1 with the last error set.
int OpenShareDirectory(std::string& folder)
{
    const char* setting = "W32_SHARE_DIR";
    folder = Setting(setting);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) {
        if (!UserStateFolder(setting, folder)) return -1;
        folder += "/share";
    }
    const uid_t self = ::geteuid();
    const auto ownerIsSelf = [self](uid_t o) { return o == self; };
    uid_t owner = self;
    int fd = OpenSecureFolder(folder, ownerIsSelf, {}, {}, owner);
    const size_t parent = folder.rfind('/');
    if (fd < 0 && (GetLastError() == ERROR_PATH_NOT_FOUND || GetLastError() == ERROR_FILE_NOT_FOUND) &&
        parent != std::string::npos && parent > 0 && MakeHostFolders(folder.substr(0, parent)))
        fd = OpenSecureFolder(folder, ownerIsSelf, {}, {}, owner);
    if (fd < 0 && GetLastError() == ERROR_ACCESS_DENIED) ReportRefusedFolder(folder, setting);
    return fd;
}

std::string RecordName(const struct stat& info)
{
    char name[64];
    std::snprintf(name, sizeof name, "%llx-%llx", static_cast<unsigned long long>(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    return name;
}

// Opens the file's record holding the guard byte; -1 with the last error set when it cannot,
// `absent` telling that no record exists (with `create` false: no handle is open). A record is
// never a link, is made anew with O_EXCL and must be this user's regular file, 0600: anything
// else is access denied for this call.
int OpenGuarded(const struct stat& info, bool create, bool& absent)
{
    absent = false;
    std::string folderPath;
    const int folder = OpenShareDirectory(folderPath);
    if (folder < 0) return -1;
    const std::string name = RecordName(info);
    const uid_t self = ::geteuid();
    int result = -1;
    SetLastError(ERROR_ACCESS_DENIED);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // O_NONBLOCK: a FIFO in the record's place never stalls the open; the check refuses it.
        int fd = ::openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT && create) {
            fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0 && errno == EEXIST) continue;  // another opener made it meanwhile
            if (fd >= 0) ::fchmod(fd, 0600);          // whatever the umask
        }
        if (fd < 0) {
            absent = errno == ENOENT;
            if (errno == ELOOP) SetLastError(ERROR_ACCESS_DENIED);
            else SetLastErrorFromErrno();
            break;
        }
        struct stat own;
        if (::fstat(fd, &own) != 0 || !S_ISREG(own.st_mode) || own.st_uid != self || (own.st_mode & 077) != 0) {
            ::close(fd);
            SetLastError(ERROR_ACCESS_DENIED);
            break;
        }
        if (!SetLock(fd, F_WRLCK, cGuardByte, 1, true)) {
            SetLastErrorFromErrno();
            ::close(fd);
            break;
        }
        if (::fstat(fd, &own) == 0 && own.st_nlink > 0) {
            result = fd;
            break;
        }
        ::close(fd);  // the last closer removed it meanwhile; the next opener makes a new one
    }
    ::close(folder);
    return result;
}

// Ends a guarded step: the record goes when no other descriptor holds anything on it.
void CloseGuarded(int fd, const struct stat& info)
{
    if (!HeldByOthers(fd, F_WRLCK, cInUseBase, 0)) {
        std::string folderPath;
        const int folder = OpenShareDirectory(folderPath);
        if (folder >= 0) {
            ::unlinkat(folder, RecordName(info).c_str(), 0);
            ::close(folder);
        }
    }
    ::close(fd);  // drops the guard and everything this descriptor held
}

// Takes the markers of a new handle; the record descriptor, or -1 with the last error set.
int AcquireSharing(const struct stat& info, DWORD classes, DWORD shareMode)
{
    bool absent = false;
    const int fd = OpenGuarded(info, true, absent);
    if (fd < 0) return -1;
    SetLock(fd, F_RDLCK, cHolderByte, 1, false);
    // A handle without data access (attributes only) neither takes part in sharing nor is refused.
    if (!classes) {
        SetLock(fd, F_UNLCK, cGuardByte, 1, false);
        return fd;
    }
    bool conflict = false;
    for (off_t i = 0; i < 3; ++i) {
        if ((classes & cClasses[i]) && HeldByOthers(fd, F_WRLCK, cNotSharedBase + i, 1)) conflict = true;
        if (!(shareMode & cClasses[i]) && HeldByOthers(fd, F_WRLCK, cInUseBase + i, 1)) conflict = true;
    }
    if (conflict) {
        CloseGuarded(fd, info);
        SetLastError(ERROR_SHARING_VIOLATION);
        return -1;
    }
    for (off_t i = 0; i < 3; ++i) {
        if (classes & cClasses[i]) SetLock(fd, F_RDLCK, cInUseBase + i, 1, false);
        if (!(shareMode & cClasses[i])) SetLock(fd, F_RDLCK, cNotSharedBase + i, 1, false);
    }
    SetLock(fd, F_UNLCK, cGuardByte, 1, false);
    return fd;
}

void ReleaseSharing(int fd, const struct stat& info)
{
    if (fd < 0) return;
    SetLock(fd, F_WRLCK, cGuardByte, 1, true);
    SetLock(fd, F_UNLCK, cInUseBase, 0, false);
    CloseGuarded(fd, info);
}

// Runs `change` (a deletion or rename of the file) unless a handle refuses to share deletion.
template <class Change> bool WhenDeletable(const struct stat& info, Change change)
{
    bool absent = false;
    const int fd = OpenGuarded(info, false, absent);
    if (fd < 0 && absent) return change();  // no record: nothing holds the file open
    if (fd < 0) return false;
    if (HeldByOthers(fd, F_WRLCK, cNotSharedBase + 2, 1)) {
        CloseGuarded(fd, info);
        SetLastError(ERROR_SHARING_VIOLATION);
        return false;
    }
    const bool done = change();
    const DWORD error = GetLastError();
    CloseGuarded(fd, info);
    SetLastError(error);
    return done;
}

// The range of a LockFile region on the record, clamped to what a lock can express.
std::pair<off_t, off_t> RangeOf(uint64_t offset, uint64_t length)
{
    const uint64_t limit = uint64_t(LLONG_MAX) - cRangeBase;
    if (offset > limit) offset = limit;
    if (length > limit - offset) length = limit - offset;
    return {off_t(offset) + cRangeBase, off_t(length)};
}

// The count of locked ranges in the record's first page, mapped; null when it cannot be (the
// lock tests are then always made). Growing the record never clears a count another opener set.
std::atomic<uint32_t>* MapLockCount(int record)
{
    struct stat info;
    if (record < 0 || ::fstat(record, &info) != 0) return nullptr;
    if (info.st_size < cCountPage && ::ftruncate(record, cCountPage) != 0) return nullptr;
    void* page = ::mmap(nullptr, cCountPage, PROT_READ | PROT_WRITE, MAP_SHARED, record, 0);
    return page == MAP_FAILED ? nullptr : static_cast<std::atomic<uint32_t>*>(page);
}

// Whether a read or write must test the ranges other handles locked.
bool RangesMayBeLocked(const std::atomic<uint32_t>* count)
{
    return !count || count->load(std::memory_order_acquire) != 0;
}

bool ReadStored(const std::string& host, int fd, const char* name, void* value, size_t size)
{
    const ssize_t got = fd >= 0 ? ::fgetxattr(fd, name, value, size) : ::getxattr(host.c_str(), name, value, size);
    return got == ssize_t(size);
}

bool WriteStored(const std::string& host, int fd, const char* name, const void* value, size_t size)
{
    const int result = fd >= 0 ? ::fsetxattr(fd, name, value, size, 0) : ::setxattr(host.c_str(), name, value, size, 0);
    return result == 0;
}

bool RemoveStored(const std::string& host, int fd, const char* name)
{
    const int result = fd >= 0 ? ::fremovexattr(fd, name) : ::removexattr(host.c_str(), name);
    return result == 0 || errno == ENODATA;
}

DWORD ReadAttributes(const std::string& host, int fd, const struct stat& info)
{
    uint8_t bytes[4];
    const bool stored = ReadStored(host, fd, cAttributeName, bytes, 4);
    const DWORD value = DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
    DWORD attributes;
    if (S_ISDIR(info.st_mode)) {
        attributes = FILE_ATTRIBUTE_DIRECTORY | (stored ? value & (cStoredAttributes | FILE_ATTRIBUTE_READONLY) : 0);
    } else {
        attributes = stored ? value & cStoredAttributes : FILE_ATTRIBUTE_ARCHIVE;
        if (!(info.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    }
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// Writes attributes: a file's read-only bit as its write bits, a folder's and the rest stored.
bool ApplyAttributes(const std::string& host, int fd, const struct stat& info, DWORD attributes)
{
    attributes &= ~(FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_DIRECTORY);
    const bool folder = S_ISDIR(info.st_mode);
    const DWORD stored = attributes & (cStoredAttributes | (folder ? FILE_ATTRIBUTE_READONLY : 0));
    const bool isDefault = folder ? stored == 0 : stored == FILE_ATTRIBUTE_ARCHIVE;
    bool ok;
    if (isDefault) {
        ok = RemoveStored(host, fd, cAttributeName);
    } else {
        const uint8_t bytes[4] = {uint8_t(stored), uint8_t(stored >> 8), uint8_t(stored >> 16), uint8_t(stored >> 24)};
        ok = WriteStored(host, fd, cAttributeName, bytes, 4);
    }
    if (!ok) {
        SetLastError(errno == ENOTSUP ? DWORD(ERROR_NOT_SUPPORTED) : SetLastErrorFromErrno());
        return false;
    }
    if (!folder) {
        mode_t mode = info.st_mode & 07777;
        mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
        if (mode != (info.st_mode & 07777) &&
            (fd >= 0 ? ::fchmod(fd, mode) : ::chmod(host.c_str(), mode)) != 0) {
            SetLastErrorFromErrno();
            return false;
        }
    }
    return true;
}

struct timespec FromFileTime(const FILETIME& time)
{
    const long long ticks = (long long)(uint64_t(time.dwHighDateTime) << 32 | time.dwLowDateTime);
    struct timespec result;
    result.tv_sec = time_t(ticks / 10000000 - cFileTimeEpoch);
    result.tv_nsec = long(ticks % 10000000) * 100;
    return result;
}

FILETIME ReadCreationTime(const std::string& host, int fd, const struct stat& info)
{
    uint8_t bytes[8];
    if (ReadStored(host, fd, cCreatedName, bytes, 8)) {
        FILETIME time;
        time.dwLowDateTime = DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
        time.dwHighDateTime = DWORD(bytes[4]) | DWORD(bytes[5]) << 8 | DWORD(bytes[6]) << 16 | DWORD(bytes[7]) << 24;
        return time;
    }
    struct statx extended;
    const int result = fd >= 0 ? ::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &extended)
                               : ::statx(AT_FDCWD, host.c_str(), 0, STATX_BTIME, &extended);
    if (result == 0 && (extended.stx_mask & STATX_BTIME)) {
        struct timespec birth;
        birth.tv_sec = extended.stx_btime.tv_sec;
        birth.tv_nsec = extended.stx_btime.tv_nsec;
        return ToFileTime(birth);
    }
    return ToFileTime(info.st_mtim);
}

// Handles made with FILE_FLAG_DELETE_ON_CLOSE, whose names go when the process exits normally.
struct DeleteOnCloseList
{
    std::mutex lock;
    std::set<std::pair<std::string, std::pair<dev_t, ino_t>>> names;
};

DeleteOnCloseList& PendingDeletes()
{
    static DeleteOnCloseList* list = [] {
        auto* made = new DeleteOnCloseList;  // outlives every static destructor
        std::atexit([] {
            DeleteOnCloseList& all = PendingDeletes();
            std::lock_guard<std::mutex> guard(all.lock);
            for (const auto& name : all.names) {
                struct stat info;
                if (::stat(name.first.c_str(), &info) == 0 && info.st_dev == name.second.first &&
                    info.st_ino == name.second.second)
                    S_ISDIR(info.st_mode) ? ::rmdir(name.first.c_str()) : ::unlink(name.first.c_str());
            }
        });
        return made;
    }();
    return *list;
}

struct FileObject final : KernelObject
{
    // What every read and write touches comes first, in as few cache lines as it fits: a large
    // transfer has pushed them out of the nearest cache by the time the call ends. The lock is
    // inline for the same reason: the C library's mutex functions are out of cache by then.
    WordLock lock;
    int fd = -1;
    bool directory = false;
    bool canRead = false;
    bool canWrite = false;
    bool appendOnly = false;
    uint64_t position = 0;
    std::atomic<uint32_t>* lockCount = nullptr;          // in the record, shared by every handle
    int record = -1;
    bool canWriteAttributes = false;
    bool deleteOnClose = false;
    struct stat identity {};
    std::string host;
    std::vector<std::pair<uint64_t, uint64_t>> ranges;  // this handle's LockFile regions

    ~FileObject() override
    {
        if (deleteOnClose) {
            DeleteOnCloseList& pending = PendingDeletes();
            {
                std::lock_guard<std::mutex> guard(pending.lock);
                pending.names.erase({host, {identity.st_dev, identity.st_ino}});
            }
            struct stat info;
            if (::stat(host.c_str(), &info) == 0 && info.st_dev == identity.st_dev && info.st_ino == identity.st_ino)
                directory ? ::rmdir(host.c_str()) : ::unlink(host.c_str());
        }
        if (lockCount) {
            lockCount->fetch_sub(static_cast<uint32_t>(ranges.size()), std::memory_order_release);
            ::munmap(lockCount, cCountPage);
        }
        ReleaseSharing(record, identity);
        if (fd >= 0) ::close(fd);
    }
};

struct Access
{
    DWORD classes = 0;  // FILE_SHARE_* bits of the access held
    bool readData = false;
    bool writeData = false;
    bool appendData = false;
    bool writeAttributes = false;
};

Access ClassifyAccess(DWORD desired, bool deleteOnClose)
{
    if (desired & GENERIC_ALL) desired |= FILE_READ_DATA | FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_EXECUTE |
                                          FILE_WRITE_ATTRIBUTES | DELETE;
    if (desired & GENERIC_READ) desired |= FILE_READ_DATA;
    if (desired & GENERIC_WRITE) desired |= FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_ATTRIBUTES;
    if (desired & GENERIC_EXECUTE) desired |= FILE_EXECUTE;
    Access access;
    access.readData = desired & FILE_READ_DATA;
    access.writeData = desired & FILE_WRITE_DATA;
    access.appendData = desired & FILE_APPEND_DATA;
    access.writeAttributes = desired & FILE_WRITE_ATTRIBUTES;
    if (desired & (FILE_READ_DATA | FILE_EXECUTE)) access.classes |= FILE_SHARE_READ;
    if (desired & (FILE_WRITE_DATA | FILE_APPEND_DATA)) access.classes |= FILE_SHARE_WRITE;
    if ((desired & DELETE) || deleteOnClose) access.classes |= FILE_SHARE_DELETE;
    return access;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

} // namespace

bool SameEntry(const std::string& a, const std::string& b)
{
    const size_t slashA = a.rfind('/'), slashB = b.rfind('/');
    if (a.compare(slashA, std::string::npos, b, slashB, std::string::npos) != 0) return false;
    struct stat parentA, parentB;
    return ::stat(slashA == 0 ? "/" : a.substr(0, slashA).c_str(), &parentA) == 0 &&
           ::stat(slashB == 0 ? "/" : b.substr(0, slashB).c_str(), &parentB) == 0 && SameFile(parentA, parentB);
}

bool IsOnReadOnlyVolume(const std::string& host)
{
    struct statvfs volume;
    return ::statvfs(host.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY);
}

namespace {

// Deletes a file or empty folder tree entry honouring the Windows refusals.
BOOL DeleteResolved(const ResolvedPath& path, bool folder)
{
    if (!path.exists) {
        SetLastError(MissingPathError(path));
        return FALSE;
    }
    const bool isFolder = S_ISDIR(path.info.st_mode);
    if (folder != isFolder) {
        SetLastError(folder ? ERROR_DIRECTORY : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A link goes as a link, whatever its target's state: its content is never touched.
    if (path.link) {
        if (::unlink(path.host.c_str()) == 0) return TRUE;
        SetLastErrorFromErrno();
        return FALSE;
    }
    if (path.isRoot || (ReadAttributes(path.host, -1, path.info) & FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return WhenDeletable(path.info, [&] {
        if ((folder ? ::rmdir(path.host.c_str()) : ::unlink(path.host.c_str())) == 0) return true;
        if (errno == ENOTEMPTY || errno == EEXIST) SetLastError(ERROR_DIR_NOT_EMPTY);
        else SetLastErrorFromErrno();
        return false;
    }) ? TRUE : FALSE;
}

} // namespace

bool IsMountPoint(const std::string& host)
{
    struct statx own;
    return ::statx(AT_FDCWD, host.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, 0, &own) == 0 &&
           (own.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (own.stx_attributes & STATX_ATTR_MOUNT_ROOT) &&
           S_ISDIR(own.stx_mode);
}

DWORD AttributesOf(const std::string& host, const struct stat& info)
{
    DWORD attributes = ReadAttributes(host, -1, info);
    struct stat own;
    // A host mount point is what Windows shows a volume mounted in a folder as: a mount-point
    // junction.
    if ((::lstat(host.c_str(), &own) == 0 && S_ISLNK(own.st_mode)) || (S_ISDIR(info.st_mode) && IsMountPoint(host)))
        attributes = (attributes & ~DWORD(FILE_ATTRIBUTE_NORMAL)) | FILE_ATTRIBUTE_REPARSE_POINT;
    return attributes;
}

FILETIME ToFileTime(const struct timespec& time)
{
    const uint64_t ticks = uint64_t(time.tv_sec + cFileTimeEpoch) * 10000000u + uint64_t(time.tv_nsec / 100);
    FILETIME result;
    result.dwLowDateTime = DWORD(ticks);
    result.dwHighDateTime = DWORD(ticks >> 32);
    return result;
}

FILETIME CreationTimeOf(const std::string& host, const struct stat& info) { return ReadCreationTime(host, -1, info); }

/// The file behind a handle for reading or writing its data; null with the Windows error for a
/// folder handle or a handle without that access.
std::shared_ptr<FileObject> DataFileFor(HANDLE handle, bool write)
{
    auto file = LookUp<FileObject>(handle);
    if (!file) return nullptr;
    if (file->directory) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return nullptr;
    }
    if (!(write ? file->canWrite : file->canRead)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return file;
}

HANDLE OpenDevice(const ResolvedPath& path, const Access& access)
{
    // Of the devices only NUL exists here: it takes every write and reads as empty, and shares.
    if (!path.nulDevice) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto file = std::make_shared<FileObject>();
    file->fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (file->fd < 0) {
        SetLastErrorFromErrno();
        return INVALID_HANDLE_VALUE;
    }
    ::fstat(file->fd, &file->identity);
    file->canRead = access.readData;
    file->canWrite = access.writeData || access.appendData;
    SetLastError(0);
    return AddHandle(std::move(file));
}

int DescriptorOf(HANDLE handle)
{
    auto file = LookUp<FileObject>(handle);
    return file ? file->fd : -1;
}

} // namespace w32

using w32::FileObject;

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE)
{
    const bool deleteOnClose = flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE;
    const w32::Access access = w32::ClassifyAccess(desiredAccess, deleteOnClose);
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING ||
        (disposition == TRUNCATE_EXISTING && !access.writeData) || (shareMode & ~DWORD(7))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    w32::ResolvedPath path;
    if (!w32::ResolveFileOrStream(fileName, disposition, path)) return INVALID_HANDLE_VALUE;
    if (path.device) return w32::OpenDevice(path, access);

    const bool truncating = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    const DWORD requested = flagsAndAttributes & 0xFFFF;
    int openFlags = O_CLOEXEC | (flagsAndAttributes & FILE_FLAG_WRITE_THROUGH ? O_DSYNC : 0);
    openFlags |= access.writeData || access.appendData ? (access.readData ? O_RDWR : O_WRONLY) : O_RDONLY;
    int fd = -1;
    bool created = false;
    for (int attempt = 0; fd < 0; ++attempt) {
        if (path.exists && S_ISDIR(path.info.st_mode)) {
            // As on Windows, an existing folder answers CREATE_NEW with "exists" before any
            // access check.
            if (disposition == CREATE_NEW) {
                SetLastError(ERROR_FILE_EXISTS);
                return INVALID_HANDLE_VALUE;
            }
            if (!(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || truncating) {
                SetLastError(ERROR_ACCESS_DENIED);
                return INVALID_HANDLE_VALUE;
            }
            fd = ::open(path.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        } else if (path.exists) {
            if (disposition == CREATE_NEW) {
                SetLastError(ERROR_FILE_EXISTS);
                return INVALID_HANDLE_VALUE;
            }
            const DWORD attributes = w32::AttributesOf(path.host, path.info);
            // Windows refuses to overwrite a hidden or system file unless the caller names those
            // attributes again.
            const bool hiddenMismatch =
                disposition == CREATE_ALWAYS &&
                (((attributes & FILE_ATTRIBUTE_HIDDEN) && !(requested & FILE_ATTRIBUTE_HIDDEN)) ||
                 ((attributes & FILE_ATTRIBUTE_SYSTEM) && !(requested & FILE_ATTRIBUTE_SYSTEM)));
            if (hiddenMismatch || ((attributes & FILE_ATTRIBUTE_READONLY) &&
                                   (access.writeData || access.appendData ||
                                    (access.classes & FILE_SHARE_DELETE) || truncating))) {
                SetLastError(ERROR_ACCESS_DENIED);
                return INVALID_HANDLE_VALUE;
            }
            // A read-only volume grants no delete access, as on Windows.
            if ((desiredAccess & DELETE) && w32::IsOnReadOnlyVolume(path.host)) {
                SetLastError(ERROR_ACCESS_DENIED);
                return INVALID_HANDLE_VALUE;
            }
            fd = ::open(path.host.c_str(), openFlags);
        } else {
            if (!path.parentExists) {
                SetLastError(ERROR_PATH_NOT_FOUND);
                return INVALID_HANDLE_VALUE;
            }
            if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
                SetLastError(ERROR_FILE_NOT_FOUND);
                return INVALID_HANDLE_VALUE;
            }
            const mode_t mode = (requested & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
            fd = ::open(path.host.c_str(), openFlags | O_CREAT | O_EXCL, mode);
            created = fd >= 0;
        }
        if (fd < 0) {
            // Another process made or removed the name in between: look again, once.
            if ((errno == EEXIST || errno == ENOENT) && attempt == 0) {
                if (!w32::ResolveFileOrStream(fileName, disposition, path)) return INVALID_HANDLE_VALUE;
                continue;
            }
            if (errno == EISDIR) SetLastError(ERROR_ACCESS_DENIED);
            else w32::SetLastErrorFromErrno();
            return INVALID_HANDLE_VALUE;
        }
    }

    auto file = std::make_shared<FileObject>();
    file->fd = fd;
    file->host = path.host;
    ::fstat(fd, &file->identity);
    file->directory = S_ISDIR(file->identity.st_mode);
    // Windows leaves the last-access time alone on reads (NTFS keeps it off by default), where
    // the host would test it on every read. The kernel grants this to the file's owner and to
    // root only; elsewhere the refusal is ignored and reads update it as the host's mount says.
    if (access.readData && S_ISREG(file->identity.st_mode)) {
        const int statusFlags = ::fcntl(fd, F_GETFL);
        if (statusFlags != -1) ::fcntl(fd, F_SETFL, statusFlags | O_NOATIME);
    }
    file->canRead = access.readData;
    file->canWrite = access.writeData || access.appendData;
    file->appendOnly = access.appendData && !access.writeData;
    file->canWriteAttributes = access.writeAttributes;
    file->record = w32::AcquireSharing(file->identity, access.classes, shareMode);
    if (file->record < 0) {
        const DWORD error = GetLastError();
        // Undo the creation only when nobody else has the file: a sharing conflict means another
        // opener came in between and holds it now (on Windows it would have lost the race).
        if (created && error != ERROR_SHARING_VIOLATION) ::unlink(path.host.c_str());
        file.reset();
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    file->lockCount = w32::MapLockCount(file->record);
    // Changes to an existing file come only after the sharing test passed.
    if (!created && truncating && ::ftruncate(fd, 0) != 0) {
        w32::SetLastErrorFromErrno();
        return INVALID_HANDLE_VALUE;
    }
    if (created || disposition == CREATE_ALWAYS) {
        ::fstat(fd, &file->identity);
        if (!w32::ApplyAttributes(path.host, fd, file->identity,
                                  (requested & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_ARCHIVE) &&
            (requested & ~(FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE))) {
            return INVALID_HANDLE_VALUE;  // a file system without extended attributes: hidden asked for
        }
    }
    if (deleteOnClose) {
        file->deleteOnClose = true;
        w32::DeleteOnCloseList& pending = w32::PendingDeletes();
        std::lock_guard<std::mutex> guard(pending.lock);
        pending.names.insert({path.host, {file->identity.st_dev, file->identity.st_ino}});
    }
    SetLastError(!created && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS : 0);
    return w32::AddHandle(std::move(file));
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped)
{
    if (bytesRead) *bytesRead = 0;
    auto file = w32::DataFileFor(handle, false);
    if (!file) return FALSE;
    std::lock_guard<w32::WordLock> guard(file->lock);
    const uint64_t at = overlapped ? (uint64_t(overlapped->OffsetHigh) << 32 | overlapped->Offset) : file->position;
    if (bytesToRead && w32::RangesMayBeLocked(file->lockCount)) {
        const auto range = w32::RangeOf(at, bytesToRead);
        if (w32::HeldByOthers(file->record, F_RDLCK, range.first, range.second)) {
            SetLastError(ERROR_LOCK_VIOLATION);
            return FALSE;
        }
    }
    size_t done = 0;
    while (done < bytesToRead) {
        const ssize_t got = ::pread(file->fd, static_cast<char*>(buffer) + done, bytesToRead - done, off_t(at + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            w32::SetLastErrorFromErrno();
            return FALSE;
        }
        if (got == 0) break;
        done += size_t(got);
    }
    file->position = at + done;
    if (bytesRead) *bytesRead = DWORD(done);
    return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped)
{
    if (bytesWritten) *bytesWritten = 0;
    auto file = w32::DataFileFor(handle, true);
    if (!file) return FALSE;
    std::lock_guard<w32::WordLock> guard(file->lock);
    uint64_t at = overlapped ? (uint64_t(overlapped->OffsetHigh) << 32 | overlapped->Offset) : file->position;
    if (file->appendOnly) {
        struct stat info;
        if (::fstat(file->fd, &info) == 0) at = uint64_t(info.st_size);
    }
    if (bytesToWrite && w32::RangesMayBeLocked(file->lockCount)) {
        const auto range = w32::RangeOf(at, bytesToWrite);
        if (w32::HeldByOthers(file->record, F_WRLCK, range.first, range.second)) {
            SetLastError(ERROR_LOCK_VIOLATION);
            return FALSE;
        }
    }
    size_t done = 0;
    while (done < bytesToWrite) {
        const ssize_t put =
            ::pwrite(file->fd, static_cast<const char*>(buffer) + done, bytesToWrite - done, off_t(at + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            file->position = at + done;
            if (bytesWritten) *bytesWritten = DWORD(done);
            if (put == 0) errno = ENOSPC;
            w32::SetLastErrorFromErrno();
            return FALSE;
        }
        done += size_t(put);
    }
    file->position = at + done;
    if (bytesWritten) *bytesWritten = DWORD(done);
    return TRUE;
}

BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD moveMethod)
{
    auto file = w32::LookUp<FileObject>(handle);
    if (!file) return FALSE;
    std::lock_guard<w32::WordLock> guard(file->lock);
    long long base;
    switch (moveMethod) {
    case FILE_BEGIN: base = 0; break;
    case FILE_CURRENT: base = (long long)file->position; break;
    case FILE_END: {
        struct stat info;
        if (::fstat(file->fd, &info) != 0) {
            w32::SetLastErrorFromErrno();
            return FALSE;
        }
        base = info.st_size;
        break;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    long long target;
    if (__builtin_add_overflow(base, distance.QuadPart, &target) || target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return FALSE;
    }
    file->position = uint64_t(target);
    if (newPosition) newPosition->QuadPart = target;
    return TRUE;
}

BOOL GetFileSizeEx(HANDLE handle, LARGE_INTEGER* size)
{
    auto file = w32::LookUp<FileObject>(handle);
    if (!file) return FALSE;
    struct stat info;
    if (::fstat(file->fd, &info) != 0) {
        w32::SetLastErrorFromErrno();
        return FALSE;
    }
    size->QuadPart = file->directory ? 0 : info.st_size;
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle)
{
    auto file = w32::LookUp<FileObject>(handle);
    if (!file) return FALSE;
    if (!file->canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::fsync(file->fd) != 0) {
        w32::SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

BOOL SetEndOfFile(HANDLE handle)
{
    auto file = w32::LookUp<FileObject>(handle);
    if (!file) return FALSE;
    if (!file->canWrite || file->directory) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::lock_guard<w32::WordLock> guard(file->lock);
    if (::ftruncate(file->fd, off_t(file->position)) != 0) {
        w32::SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

BOOL LockFile(HANDLE handle, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh)
{
    auto file = w32::LookUp<FileObject>(handle);
    if (!file) return FALSE;
    const uint64_t offset = uint64_t(offsetHigh) << 32 | offsetLow;
    const uint64_t length = uint64_t(bytesHigh) << 32 | bytesLow;
    if (length == 0) return TRUE;  // an empty region locks nothing
    std::lock_guard<w32::WordLock> guard(file->lock);
    // The handle's own regions conflict too, which the kernel would merge instead.
    for (const auto& held : file->ranges) {
        if (offset < held.first + held.second && held.first < offset + length) {
            SetLastError(ERROR_LOCK_VIOLATION);
            return FALSE;
        }
    }
    const auto range = w32::RangeOf(offset, length);
    // Counted before it is taken: a reader that sees no count finds no lock either.
    if (file->lockCount) file->lockCount->fetch_add(1, std::memory_order_acq_rel);
    if (!w32::SetLock(file->record, F_WRLCK, range.first, range.second, false)) {
        const int error = errno;
        if (file->lockCount) file->lockCount->fetch_sub(1, std::memory_order_release);
        SetLastError(error == EAGAIN || error == EACCES ? DWORD(ERROR_LOCK_VIOLATION) : w32::SetLastErrorFromErrno());
        return FALSE;
    }
    file->ranges.emplace_back(offset, length);
    return TRUE;
}

BOOL UnlockFile(HANDLE handle, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh)
{
    auto file = w32::LookUp<FileObject>(handle);
    if (!file) return FALSE;
    const uint64_t offset = uint64_t(offsetHigh) << 32 | offsetLow;
    const uint64_t length = uint64_t(bytesHigh) << 32 | bytesLow;
    std::lock_guard<w32::WordLock> guard(file->lock);
    for (auto it = file->ranges.begin(); it != file->ranges.end(); ++it) {
        if (it->first == offset && it->second == length) {
            const auto range = w32::RangeOf(offset, length);
            w32::SetLock(file->record, F_UNLCK, range.first, range.second, false);
            if (file->lockCount) file->lockCount->fetch_sub(1, std::memory_order_release);
            file->ranges.erase(it);
            return TRUE;
        }
    }
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
}

BOOL GetFileTime(HANDLE handle, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite)
{
    auto file = w32::LookUp<FileObject>(handle);
    if (!file) return FALSE;
    struct stat info;
    if (::fstat(file->fd, &info) != 0) {
        w32::SetLastErrorFromErrno();
        return FALSE;
    }
    if (creation) *creation = w32::ReadCreationTime(file->host, file->fd, info);
    if (lastAccess) *lastAccess = w32::ToFileTime(info.st_atim);
    if (lastWrite) *lastWrite = w32::ToFileTime(info.st_mtim);
    return TRUE;
}

BOOL SetFileTime(HANDLE handle, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite)
{
    auto file = w32::LookUp<FileObject>(handle);
    if (!file) return FALSE;
    if (!file->canWriteAttributes) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // 0 and all bits set both mean "leave this time as it is".
    auto given = [](const FILETIME* time) {
        return time && !(time->dwLowDateTime == 0 && time->dwHighDateTime == 0) &&
               !(time->dwLowDateTime == 0xFFFFFFFFu && time->dwHighDateTime == 0xFFFFFFFFu);
    };
    struct timespec times[2];
    times[0].tv_nsec = times[1].tv_nsec = UTIME_OMIT;
    if (given(lastAccess)) times[0] = w32::FromFileTime(*lastAccess);
    if (given(lastWrite)) times[1] = w32::FromFileTime(*lastWrite);
    if (::futimens(file->fd, times) != 0) {
        w32::SetLastErrorFromErrno();
        return FALSE;
    }
    if (given(creation)) {
        const uint8_t bytes[8] = {uint8_t(creation->dwLowDateTime), uint8_t(creation->dwLowDateTime >> 8),
                                  uint8_t(creation->dwLowDateTime >> 16), uint8_t(creation->dwLowDateTime >> 24),
                                  uint8_t(creation->dwHighDateTime), uint8_t(creation->dwHighDateTime >> 8),
                                  uint8_t(creation->dwHighDateTime >> 16), uint8_t(creation->dwHighDateTime >> 24)};
        if (!w32::WriteStored(file->host, file->fd, w32::cCreatedName, bytes, 8)) {
            SetLastError(errno == ENOTSUP ? DWORD(ERROR_NOT_SUPPORTED) : w32::SetLastErrorFromErrno());
            return FALSE;
        }
    }
    return TRUE;
}

BOOL GetFileInformationByHandle(HANDLE handle, LPBY_HANDLE_FILE_INFORMATION information)
{
    auto file = w32::LookUp<FileObject>(handle);
    if (!file) return FALSE;
    struct stat info;
    if (::fstat(file->fd, &info) != 0) {
        w32::SetLastErrorFromErrno();
        return FALSE;
    }
    information->dwFileAttributes = w32::ReadAttributes(file->host, file->fd, info);
    information->ftCreationTime = w32::ReadCreationTime(file->host, file->fd, info);
    information->ftLastAccessTime = w32::ToFileTime(info.st_atim);
    information->ftLastWriteTime = w32::ToFileTime(info.st_mtim);
    information->dwVolumeSerialNumber = DWORD(info.st_dev ^ (uint64_t(info.st_dev) >> 32));
    const uint64_t size = file->directory ? 0 : uint64_t(info.st_size);
    information->nFileSizeHigh = DWORD(size >> 32);
    information->nFileSizeLow = DWORD(size);
    information->nNumberOfLinks = DWORD(info.st_nlink);
    information->nFileIndexHigh = DWORD(uint64_t(info.st_ino) >> 32);
    information->nFileIndexLow = DWORD(info.st_ino);
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR fileName)
{
    w32::ResolvedPath path;
    if (!w32::ResolvePath(fileName, path)) return INVALID_FILE_ATTRIBUTES;
    if (path.device) return FILE_ATTRIBUTE_ARCHIVE;
    if (!path.exists) {
        SetLastError(w32::MissingPathError(path));
        return INVALID_FILE_ATTRIBUTES;
    }
    const DWORD attributes = w32::AttributesOf(path.host, path.info);
    // A drive's root is no junction, whatever the host mounted there.
    return path.isRoot ? attributes & ~DWORD(FILE_ATTRIBUTE_REPARSE_POINT) : attributes;
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes)
{
    w32::ResolvedPath path;
    if (!w32::ResolvePath(fileName, path)) return FALSE;
    if (!path.exists) {
        SetLastError(w32::MissingPathError(path));
        return FALSE;
    }
    return w32::ApplyAttributes(path.host, -1, path.info, attributes) ? TRUE : FALSE;
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES)
{
    w32::ResolvedPath path;
    if (!w32::ResolvePath(pathName, path)) return FALSE;
    if (path.exists || path.device) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (!path.parentExists) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (::mkdir(path.host.c_str(), 0777) != 0) {
        if (errno == EEXIST) SetLastError(ERROR_ALREADY_EXISTS);
        else w32::SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR pathName)
{
    w32::ResolvedPath path;
    if (!w32::ResolvePath(pathName, path)) return FALSE;
    return w32::DeleteResolved(path, true);
}

BOOL DeleteFileW(LPCWSTR fileName)
{
    w32::ResolvedPath path;
    if (!w32::ResolvePath(fileName, path)) return FALSE;
    return w32::DeleteResolved(path, false);
}

BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags)
{
    if (!newFileName || (flags & MOVEFILE_DELAY_UNTIL_REBOOT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    w32::ResolvedPath source, target;
    if (!w32::ResolvePath(existingFileName, source) || !w32::ResolvePath(newFileName, target)) return FALSE;
    if (!source.exists) {
        SetLastError(w32::MissingPathError(source));
        return FALSE;
    }
    if (source.isRoot || target.isRoot || target.device) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!target.exists && !target.parentExists) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    const bool sourceIsFolder = S_ISDIR(source.info.st_mode);
    std::string destination = target.host;
    if (target.exists && w32::SameFile(target.info, source.info)) {
        // Renaming to itself, perhaps in another case: the new name is the caller's text.
        const size_t leaf = target.windows.rfind(u'\\') + 1;
        destination = target.host.substr(0, target.host.rfind('/') + 1) + w32::ToUtf8(target.windows.c_str() + leaf);
    } else if (target.exists) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        if (sourceIsFolder || S_ISDIR(target.info.st_mode) ||
            (w32::AttributesOf(target.host, target.info) & FILE_ATTRIBUTE_READONLY)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    bool crossVolume = false;
    auto move = [&] {
        if (::rename(source.host.c_str(), destination.c_str()) == 0) return true;
        if (errno == EXDEV) crossVolume = true;
        else w32::SetLastErrorFromErrno();
        return false;
    };
    auto replaceAndMove = [&] {
        if (!target.exists || w32::SameFile(target.info, source.info)) return move();
        return w32::WhenDeletable(target.info, move);
    };
    if (w32::WhenDeletable(source.info, replaceAndMove)) return TRUE;
    if (!crossVolume) return FALSE;
    // One entry reached through two mounts of one file system is where it is to go; a copy would
    // replace it and then delete it.
    if (target.exists && w32::SameFile(target.info, source.info) && w32::SameEntry(source.host, target.host))
        return TRUE;
    if (sourceIsFolder || !(flags & MOVEFILE_COPY_ALLOWED)) {
        SetLastError(ERROR_NOT_SAME_DEVICE);
        return FALSE;
    }
    // To another volume: a copy beside the destination, which then takes its place in one step,
    // so that a copy that fails (a full volume) leaves a file in the way as it was; then the
    // original goes (outside the guards, which the copy takes).
    std::u16string copy;
    for (unsigned attempt = 1; copy.empty(); ++attempt) {
        const std::u16string candidate = target.windows.substr(0, target.windows.rfind(u'\\') + 1) + u"~w32move-" +
                                          w32::ToUtf16(std::to_string(::getpid()) + "-" + std::to_string(attempt));
        if (CopyFileW(existingFileName, candidate.c_str(), TRUE)) copy = candidate;
        else if (GetLastError() != ERROR_FILE_EXISTS || attempt == 1000) return FALSE;
    }
    if (!MoveFileExW(copy.c_str(), newFileName, flags & MOVEFILE_REPLACE_EXISTING)) {
        const DWORD error = GetLastError();
        SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(copy.c_str());
        SetLastError(error);
        return FALSE;
    }
    const DWORD attributes = w32::AttributesOf(source.host, source.info);
    SetFileAttributesW(existingFileName, attributes & ~FILE_ATTRIBUTE_READONLY);
    return DeleteFileW(existingFileName);
}

BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName)
{
    return MoveFileExW(existingFileName, newFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists)
{
    const DWORD attributes = GetFileAttributesW(existingFileName);
    if (attributes == INVALID_FILE_ATTRIBUTES) return FALSE;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    HANDLE source = CreateFileW(existingFileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (source == INVALID_HANDLE_VALUE) return FALSE;
    HANDLE target = CreateFileW(newFileName, GENERIC_WRITE, 0, nullptr, failIfExists ? CREATE_NEW : CREATE_ALWAYS,
                                attributes & ~FILE_ATTRIBUTE_NORMAL, nullptr);
    if (target == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        CloseHandle(source);
        SetLastError(error);
        return FALSE;
    }
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        DWORD got = 0, put = 0;
        if (!ReadFile(source, buffer.data(), DWORD(buffer.size()), &got, nullptr)) { ok = false; break; }
        if (got == 0) break;
        if (!WriteFile(target, buffer.data(), got, &put, nullptr)) { ok = false; break; }
    }
    FILETIME written;
    if (ok) ok = GetFileTime(source, nullptr, nullptr, &written) && SetFileTime(target, nullptr, nullptr, &written);
    const DWORD error = GetLastError();
    CloseHandle(source);
    CloseHandle(target);
    if (!ok) {
        SetFileAttributesW(newFileName, FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(newFileName);
        SetLastError(error);
        return FALSE;
    }
    SetLastError(0);
    return TRUE;
}

BOOLEAN CreateSymbolicLinkW(LPCWSTR symlinkFileName, LPCWSTR targetFileName, DWORD flags)
{
    if (!targetFileName || !*targetFileName ||
        (flags & ~DWORD(SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    w32::ResolvedPath link;
    if (!w32::ResolvePath(symlinkFileName, link)) return FALSE;
    if (link.exists || link.device) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (!link.parentExists) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // An absolute target is stored as its host path; a relative one stays relative to the link.
    const std::u16string target(targetFileName);
    const bool absolute = target.size() >= 2 && ((target[0] == u'\\' || target[0] == u'/') ||
                                                 (target[1] == u':'));
    std::string host;
    if (absolute) {
        w32::ResolvedPath resolved;
        if (!w32::ResolvePath(targetFileName, resolved)) return FALSE;
        host = resolved.host.empty() ? resolved.hostRoot : resolved.host;
    } else {
        host = w32::ToUtf8(target.c_str());
        for (char& c : host) if (c == '\\') c = '/';
    }
    if (host.empty() || ::symlink(host.c_str(), link.host.c_str()) != 0) {
        w32::SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

BOOL GetDiskFreeSpaceExW(LPCWSTR directoryName, PULARGE_INTEGER freeBytesAvailable, PULARGE_INTEGER totalBytes,
                         PULARGE_INTEGER totalFreeBytes)
{
    w32::ResolvedPath path;
    if (!w32::ResolvePath(directoryName ? directoryName : u"\\", path)) return FALSE;
    if (!path.exists) {
        SetLastError(w32::MissingPathError(path));
        return FALSE;
    }
    struct statvfs info;
    if (::statvfs(path.host.c_str(), &info) != 0) {
        w32::SetLastErrorFromErrno();
        return FALSE;
    }
    if (freeBytesAvailable) freeBytesAvailable->QuadPart = ULONGLONG(info.f_bavail) * info.f_frsize;
    if (totalBytes) totalBytes->QuadPart = ULONGLONG(info.f_blocks) * info.f_frsize;
    if (totalFreeBytes) totalFreeBytes->QuadPart = ULONGLONG(info.f_bfree) * info.f_frsize;
    return TRUE;
}

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer)
{
    std::u16string folder = w32::ToUtf16(w32::Setting("W32_TEMP"));
    if (folder.empty()) folder = w32::WindowsPathForHost(w32::Setting("TMPDIR", "/tmp"));
    for (char16_t& c : folder) if (c == u'/') c = u'\\';
    if (folder.empty() || folder.back() != u'\\') folder += u'\\';
    return w32::CopyOut(folder, buffer, bufferLength);
}

UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefixString, UINT unique, LPWSTR tempFileName)
{
    w32::ResolvedPath folder;
    if (!pathName || !w32::ResolvePath(pathName, folder) || !folder.exists || !S_ISDIR(folder.info.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    std::u16string base(pathName);
    if (base.back() != u'\\' && base.back() != u'/') base += u'\\';
    if (prefixString) base += std::u16string(prefixString).substr(0, 3);
    auto nameFor = [&base](UINT number) {
        static const char16_t cDigits[] = u"0123456789ABCDEF";
        std::u16string name = base;
        for (int shift = 12; shift >= 0; shift -= 4) name += cDigits[(number >> shift) & 0xF];
        return name + u".tmp";
    };
    auto give = [tempFileName](const std::u16string& name) {
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return false;
        }
        std::memcpy(tempFileName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
        return true;
    };
    if (unique) return give(nameFor(unique & 0xFFFF)) ? unique & 0xFFFF : 0;
    const UINT start = UINT(GetTickCount() ^ (UINT(::getpid()) * 2654435761u)) & 0xFFFF;
    for (UINT i = 0; i < 0x10000; ++i) {
        const UINT number = (start + i) & 0xFFFF;
        if (!number) continue;
        const std::u16string name = nameFor(number);
        HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            if (!give(name)) return 0;
            SetLastError(0);
            return number;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ACCESS_DENIED) return 0;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

// ---- the C runtime's descriptors over handles (io.h)

#include <io.h>

int _open_osfhandle(intptr_t handle, int)
{
    auto file = w32::LookUp<w32::FileObject>(reinterpret_cast<HANDLE>(handle));
    if (!file || file->fd < 0) {
        errno = EBADF;
        return -1;
    }
    // The descriptor keeps the open file; closing the handle now unlinks a delete-on-close file,
    // whose data then lives exactly as long as the descriptor.
    const int descriptor = ::dup(file->fd);
    if (descriptor < 0) return -1;
    file.reset();
    CloseHandle(reinterpret_cast<HANDLE>(handle));
    return descriptor;
}

int _close(int descriptor) { return ::close(descriptor); }

FILE* _fdopen(int descriptor, const char* mode) { return ::fdopen(descriptor, mode); }

// ---- the C runtime's access test and permission change (io.h), over the attributes

namespace {

// The C runtime's errno for the Windows code of a failed attribute call, as its own table maps
// the codes that these calls give.
int ErrnoOfLastError()
{
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY: return ENOMEM;
    default: return EINVAL;
    }
}

} // namespace

int _waccess(LPCWSTR path, int mode)
{
    if (!path || (mode & ~6)) {
        errno = EINVAL;
        return -1;
    }
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        errno = ErrnoOfLastError();
        return -1;
    }
    if ((mode & 2) && (attributes & FILE_ATTRIBUTE_READONLY) && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = EACCES;
        return -1;
    }
    return 0;
}

int _wchmod(LPCWSTR path, int mode)
{
    const DWORD attributes = path ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        errno = path ? ErrnoOfLastError() : EINVAL;
        return -1;
    }
    const DWORD changed = (mode & _S_IWRITE) ? attributes & ~DWORD(FILE_ATTRIBUTE_READONLY)
                                             : attributes | FILE_ATTRIBUTE_READONLY;
    if (!SetFileAttributesW(path, changed)) {
        errno = ErrnoOfLastError();
        return -1;
    }
    return 0;
}
