// compat/win32/src/W32Internal.h - shared pieces of the stand-in: kernel objects behind
// handles, errno translation and UTF-16 text helpers.
#ifndef COMPAT_WIN32_SRC_W32INTERNAL_H
#define COMPAT_WIN32_SRC_W32INTERNAL_H

#include <windows.h>
#include <guiddef.h>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <linux/futex.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace w32 {

/// The lengths of memory regions of this process by base address, for the calls that are given
/// only a region's base or an address inside it. Made once and never destroyed: regions may
/// outlive static destructors.
struct RegionTable
{
    std::mutex lock;
    std::map<uintptr_t, size_t> lengths;
};

/// A lock word: 0 free, 1 held, 2 held with sleepers. Taking it uncontended is one atomic
/// step; contended, the taker sleeps on the word until a release hands it over.
inline bool TryTakeLockWord(volatile int32_t* word)
{
    int32_t expected = 0;
    return __atomic_compare_exchange_n(word, &expected, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED);
}
inline void WaitForLockWord(volatile int32_t* word)
{
    while (__atomic_exchange_n(word, 2, __ATOMIC_ACQUIRE) != 0)
        ::syscall(SYS_futex, word, FUTEX_WAIT_PRIVATE, 2, nullptr, nullptr, 0);
}
inline void ReleaseLockWord(volatile int32_t* word)
{
    if (__atomic_exchange_n(word, 0, __ATOMIC_RELEASE) == 2)
        ::syscall(SYS_futex, word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

/// A plain lock over a lock word, for std::lock_guard.
class WordLock
{
public:
    void lock()
    {
        if (!TryTakeLockWord(&mWord)) WaitForLockWord(&mWord);
    }
    void unlock() { ReleaseLockWord(&mWord); }

private:
    volatile int32_t mWord = 0;
};

/// A kernel object reachable through one or more handles.
struct KernelObject
{
    virtual ~KernelObject() = default;
    /// Waits up to `milliseconds` (INFINITE allowed); returns a WAIT_ code.
    virtual DWORD Wait(DWORD milliseconds);
};

/// Registers an object under a new handle value.
HANDLE AddHandle(std::shared_ptr<KernelObject> object);
/// The object behind a handle, or null (last error set to ERROR_INVALID_HANDLE).
std::shared_ptr<KernelObject> LookUpHandle(HANDLE handle);
/// Raised by every close, under the table's lock. Handle values are never given out twice, so
/// that what a thread found behind a handle stays right while this count is unchanged.
inline std::atomic<uint64_t> gHandleCloses{0};
/// Runs `take(object, closes, context)` on a handle's entry under the table's lock, which keeps
/// the object alive meanwhile, `closes` being gHandleCloses then; false when the handle is
/// unknown (the last error is not touched).
bool VisitHandle(HANDLE handle,
                 void (*take)(const std::shared_ptr<KernelObject>& object, uint64_t closes, void* context),
                 void* context);
/// The object behind a handle when it has type T, else null with ERROR_INVALID_HANDLE. Every
/// call on a handle comes here: a final type is told by its type alone, the one reference taken
/// is the table entry's own, and a thread's calls on one handle in a row find it again without
/// the table while no handle has been closed meanwhile.
template <class T> std::shared_ptr<T> LookUp(HANDLE handle)
{
    struct Found
    {
        HANDLE handle = nullptr;
        uint64_t closes = 0;
        std::weak_ptr<T> object;
    };
    // Remembers without keeping alive: a handle closed on another thread closes its object then.
    static thread_local Found tLast __attribute__((tls_model("initial-exec")));
    if (tLast.handle == handle && tLast.closes == gHandleCloses.load(std::memory_order_acquire)) {
        if (std::shared_ptr<T> object = tLast.object.lock()) return object;
    }
    struct Result
    {
        std::shared_ptr<T> object;
        uint64_t closes = 0;
    } result;
    VisitHandle(
        handle,
        [](const std::shared_ptr<KernelObject>& object, uint64_t closes, void* context) {
            T* cast = nullptr;
            if constexpr (std::is_final_v<T>)
                cast = object && typeid(*object) == typeid(T) ? static_cast<T*>(object.get()) : nullptr;
            else
                cast = dynamic_cast<T*>(object.get());
            if (!cast) return;
            Result& result = *static_cast<Result*>(context);
            result.object = std::shared_ptr<T>(object, cast);
            result.closes = closes;
        },
        &result);
    if (!result.object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    tLast.handle = handle;
    tLast.closes = result.closes;
    tLast.object = result.object;
    return std::move(result.object);
}

/// The Windows error code for an errno value.
DWORD ErrorFromErrno(int err);
/// Sets the last error from errno and returns it.
DWORD SetLastErrorFromErrno();

/// Host text (names, command lines, settings) and UTF-16, with Utf8Errors::cEscape: every host
/// name has one UTF-16 name of its own and back.
std::string ToUtf8(const char16_t* text);
/// What the UTF-8 conversions do with text they cannot convert.
enum class Utf8Errors {
    cRefuse,   ///< fail
    cReplace,  ///< U+FFFD, as Windows does: for each maximal invalid subsequence, or lone surrogate
    cEscape,   ///< host names: each byte that is not UTF-8 becomes the lone surrogate U+DC80..U+DCFF
               ///< and back (as Python's surrogateescape); other lone surrogates, and an escape
               ///< that would join the next ones into a character, become U+FFFD
};
/// Appends UTF-8 as UTF-16, by the core's rule (GUTF8Sequence): overlong forms, surrogates and
/// values past U+10FFFF are invalid.
bool DecodeUtf8(Utf8Errors errors, const uint8_t* in, size_t length, std::u16string& out);
/// Appends UTF-16 as UTF-8.
bool EncodeUtf8(Utf8Errors errors, const char16_t* in, size_t length, std::string& out);
std::u16string ToUtf16(const std::string& text);

/// The host path for a Windows path (see ResolvePath); a bare file name comes back unchanged, for
/// callers with a search rule of their own (LoadLibraryW).
std::string HostPath(const char16_t* windowsPath);

// Paths (W32Paths.cpp). Drive letters map to host folders, shares to folders under a root.

/// A Windows path taken apart and found on the host.
struct ResolvedPath
{
    std::u16string windows;     ///< full Windows form: "C:\dir\leaf", "\\server\share\leaf"
    size_t rootLength = 0;      ///< characters of the root in `windows`, its separator included
    std::string host;           ///< host path; existing components carry their on-disk case
    std::string hostRoot;       ///< host folder of the drive or share
    bool isRoot = false;        ///< the path is the root itself
    bool parentExists = false;  ///< every component but the last exists as a folder
    bool exists = false;        ///< the path exists; `info` describes it
    bool remote = false;        ///< on a share, directly or through a network drive
    bool link = false;          ///< the path itself is a host symbolic link (a reparse point)
    /// The last component is a reserved device name ("NUL", "com1.txt"): `host` is empty and
    /// `exists` false, so that nothing on the host is made or changed under that name.
    bool device = false;
    bool nulDevice = false;     ///< the device is NUL, which opens as the host's /dev/null
    struct stat info {};        ///< of the link's target when that exists, else of the link
};

/// How the last component is checked: a plain name, or a find-file pattern with * and ?.
enum class PathUse { Name, Pattern };

/// Normalises a Windows path without touching the disk: prefixes, separators, "." and ".." (never
/// above the root), relative forms against the current folder. False with the last error set.
bool FullWindowsPath(const char16_t* path, PathUse use, std::u16string& full, size_t& rootLength);
/// Normalises and finds a path, each component exactly or else ignoring case. False with the
/// last error set when the path is malformed or its root is unknown; a missing file is no error.
bool ResolvePath(const char16_t* path, ResolvedPath& out, PathUse use = PathUse::Name);
/// Whether the last name of a full Windows path (FullWindowsPath) is a reserved device name on a
/// drive; `base` is the device's name as written ("aux" of "aux.c").
bool DeviceIn(const std::u16string& windows, size_t rootLength, bool& isNul, std::u16string& base);
/// The Windows form of a host path, on the drive whose folder holds it most closely.
std::u16string WindowsPathForHost(const std::string& hostPath);
/// The share a network drive stands for: its W32_DRIVE_<letter> setting when that names a share
/// (a UNC path); false for a local drive or no drive.
bool NetworkDriveShare(char16_t letter, std::u16string& share);
/// The error for a path that does not exist: 2 when its folder exists, else 3.
DWORD MissingPathError(const ResolvedPath& path);
/// ResolvePath, where a last component "file:name[:$DATA]" names a data stream of the file in the
/// side store (W32Streams.cpp). A disposition that creates makes a missing file and its store.
bool ResolveFileOrStream(const char16_t* path, DWORD disposition, ResolvedPath& out);
/// The host descriptor of a file handle, or -1 (ERROR_INVALID_HANDLE) (W32Files.cpp).
int DescriptorOf(HANDLE handle);

/// The stand-in's own "ntdll.dll" (GetModuleHandleA) and its procedures (W32SystemModules.cpp).
bool IsSystemModule(HMODULE module);
FARPROC SystemModuleProcedure(HMODULE module, LPCSTR name);

/// Windows' upper-case mapping of one UTF-16 unit, the one its file names compare with: the
/// simple case pairs of the whole BMP (W32CaseData.cpp), independent of the C locale.
char16_t UpperCase(char16_t c);
/// Lower case and its upper case, sorted by the first.
extern const char16_t kUpperCasePairs[][2];
extern const size_t kUpperCasePairCount;
/// Compares two names ignoring case; <0, 0 or >0.
int CompareNoCase(const std::u16string& a, const std::u16string& b);
bool EqualNoCase(const std::u16string& a, const std::u16string& b);

// Settings (W32Paths.cpp): the environment, read on each use so that tests can change them.

/// An environment setting, or the fallback when it is unset.
std::string Setting(const char* name, const char* fallback = "");
/// The stand-in's own folder for drive C and shares: W32_ROOT, default $HOME/.w32.
std::string StandInRoot();
/// The computer's NetBIOS name (upper case, at most 15 characters) and its DNS host name.
std::u16string ComputerName();
std::u16string DnsHostName();
/// The account name of the user the process runs as.
std::u16string UserName();
/// Makes a host folder and its missing parents; true when it exists afterwards.
bool MakeHostFolders(const std::string& hostPath);

// File attributes and times (W32Files.cpp).

/// The Windows attributes of a host file: read-only is a file's owner write bit, the rest (and a
/// folder's read-only bit) live in the user.w32.attrib extended attribute. A regular file without
/// it is FILE_ATTRIBUTE_ARCHIVE, as a new file is. A host symbolic link or mount point adds
/// FILE_ATTRIBUTE_REPARSE_POINT to its target's attributes.
DWORD AttributesOf(const std::string& host, const struct stat& info);
/// Whether the host path is a folder that another file system, or a bind mount, is mounted on;
/// AttributesOf shows it as a reparse point, a mount-point junction.
bool IsMountPoint(const std::string& host);
FILETIME ToFileTime(const struct timespec& time);
/// Whether the host path lies on a file system mounted read-only.
bool IsOnReadOnlyVolume(const std::string& host);
/// Whether two host paths name one entry of one folder (through two mounts of it, say): equal
/// leaves in the same folder.
bool SameEntry(const std::string& a, const std::string& b);
/// The creation time: one set by SetFileTime (user.w32.created), else the birth time, else the
/// modification time.
FILETIME CreationTimeOf(const std::string& host, const struct stat& info);

/// A new shell link object asked for `riid` (W32ShellLink.cpp).
HRESULT CreateShellLink(REFIID riid, void** object);
/// The special folders where a Windows installation has them, unaffected by W32_CSIDL_ settings
/// (W32Shell.cpp): what a drive C made on first use holds.
std::vector<std::u16string> StandardFolders();

/// Copies text with its NUL into a caller's buffer of `size` units. Returns the length without
/// the NUL, or, when it does not fit, the size needed with the NUL (nothing copied).
DWORD CopyOut(const std::u16string& text, LPWSTR buffer, DWORD size);

} // namespace w32

#endif // COMPAT_WIN32_SRC_W32INTERNAL_H
