// Mutexes: a robust, recursive, process-shared pthread mutex in a segment of its own, the file of
// a named mutex or anonymous memory for an unnamed one. The kernel marks a robust mutex whose
// owner thread ended, which is what Windows reports as an abandoned mutex.
//
// Every acquisition goes through pthread_mutex_lock or pthread_mutex_trylock, the calls a thread
// checker follows (a timed wait sleeps on the lock word between tries), and only the owner thread
// ever unlocks: the owner is read from the lock word, so a release by another thread fails as on
// Windows instead of reaching the C library.
#include "W32NamedObjects.h"

#include "W32Internal.h"

#include <synchapi.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <pthread.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

/// One mapping of a mutex per process, shared by all its handles to it.
struct Segment
{
    pthread_mutex_t* mutex = nullptr;
    std::pair<dev_t, ino_t> file{};  // zero for an unnamed mutex
    int references = 0;
};

struct SegmentTable
{
    std::mutex lock;
    std::map<std::pair<dev_t, ino_t>, Segment*> byFile;
};

SegmentTable& Segments()
{
    static SegmentTable* table = new SegmentTable;  // handles may outlive static destructors
    return *table;
}

bool InitialiseMutex(pthread_mutex_t* mutex)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    const int result = pthread_mutex_init(mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    if (result == 0) return true;
    SetLastError(w32::ErrorFromErrno(result));
    return false;
}

/// Sizes and initialises the file of a new named mutex.
bool InitialiseFile(int fd)
{
    if (::ftruncate(fd, sizeof(pthread_mutex_t)) != 0) {
        w32::SetLastErrorFromErrno();
        return false;
    }
    void* memory = ::mmap(nullptr, sizeof(pthread_mutex_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        w32::SetLastErrorFromErrno();
        return false;
    }
    const bool ok = InitialiseMutex(static_cast<pthread_mutex_t*>(memory));
    ::munmap(memory, sizeof(pthread_mutex_t));
    return ok;
}

/// The lock word of a robust mutex: the owner's thread ID (0 when free) with the futex flags.
int* LockWord(pthread_mutex_t* mutex)
{
    return &mutex->__data.__lock;
}

int OwnerOf(pthread_mutex_t* mutex)
{
    return __atomic_load_n(LockWord(mutex), __ATOMIC_RELAXED) & FUTEX_TID_MASK;
}

/// Whether a thread of this process holds the mutex.
bool OwnedHere(pthread_mutex_t* mutex)
{
    const int owner = OwnerOf(mutex);
    return owner != 0 && ::access(("/proc/self/task/" + std::to_string(owner)).c_str(), F_OK) == 0;
}

/// Whether the calling thread holds the mutex. Only the owner writes its own ID into the word, so
/// the answer cannot change under the caller.
bool OwnedByCaller(pthread_mutex_t* mutex)
{
    return OwnerOf(mutex) == static_cast<int>(::gettid());
}

int64_t MonotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

/// pthread_mutex_trylock until it succeeds or the time is up. Between tries the thread sleeps on
/// the lock word as the C library's own waiters do: with the waiters flag set, the owner's
/// unlock, or the kernel at the owner's death, wakes a sleeper. The futex is a shared one, as the
/// mutex is.
int TimedLock(pthread_mutex_t* mutex, DWORD milliseconds)
{
    int* word = LockWord(mutex);
    const int64_t deadline = MonotonicNanoseconds() + int64_t(milliseconds) * 1000000;
    bool slept = false;
    for (;;) {
        const int result = pthread_mutex_trylock(mutex);
        if (result != EBUSY) {
            // A wake-up this thread took may have been meant for another sleeper too: the word
            // keeps the flag, so this thread's unlock wakes the next one.
            if ((result == 0 || result == EOWNERDEAD) && slept)
                __atomic_fetch_or(word, FUTEX_WAITERS, __ATOMIC_RELAXED);
            return result;
        }
        const int64_t left = deadline - MonotonicNanoseconds();
        if (left <= 0) {
            // Pass on a wake-up this thread may have taken and no longer uses.
            if (slept) ::syscall(SYS_futex, word, FUTEX_WAKE, 1, nullptr, nullptr, 0);
            return ETIMEDOUT;
        }
        int seen = __atomic_load_n(word, __ATOMIC_RELAXED);
        if ((seen & FUTEX_TID_MASK) == 0) continue;  // let go of just now
        if (!(seen & FUTEX_WAITERS)) {
            if (!__atomic_compare_exchange_n(word, &seen, seen | FUTEX_WAITERS, false, __ATOMIC_RELAXED,
                                             __ATOMIC_RELAXED))
                continue;
            seen |= FUTEX_WAITERS;
        }
        const timespec wait{time_t(left / 1000000000), long(left % 1000000000)};
        ::syscall(SYS_futex, word, FUTEX_WAIT, seen, &wait, nullptr, 0);
        slept = true;
    }
}

Segment* AcquireSegment(int fd)
{
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        w32::SetLastErrorFromErrno();
        return nullptr;
    }
    const std::pair<dev_t, ino_t> file(info.st_dev, info.st_ino);
    SegmentTable& table = Segments();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.byFile.find(file);
    if (it != table.byFile.end()) {
        ++it->second->references;
        return it->second;
    }
    void* memory = ::mmap(nullptr, sizeof(pthread_mutex_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        w32::SetLastErrorFromErrno();
        return nullptr;
    }
    auto* segment = new Segment;
    segment->mutex = static_cast<pthread_mutex_t*>(memory);
    segment->file = file;
    segment->references = 1;
    table.byFile.emplace(file, segment);
    return segment;
}

void ReleaseSegment(Segment* segment)
{
    SegmentTable& table = Segments();
    std::lock_guard<std::mutex> guard(table.lock);
    if (--segment->references > 0) return;
    if (segment->file != std::pair<dev_t, ino_t>()) table.byFile.erase(segment->file);
    // A held robust mutex is linked into its owner thread's robust list, which the C library
    // and the kernel walk through the mutex's memory: that memory stays mapped for the process.
    if (!OwnedHere(segment->mutex)) ::munmap(segment->mutex, sizeof(pthread_mutex_t));
    delete segment;
}

struct Mutex : w32::KernelObject
{
    int fd = -1;       // the named mutex's file, -1 for an unnamed one
    std::string path;
    Segment* segment = nullptr;

    ~Mutex() override
    {
        if (segment) ReleaseSegment(segment);
        if (fd >= 0) w32::CloseNamedObject(path, fd);
    }

    DWORD Wait(DWORD milliseconds) override
    {
        pthread_mutex_t* mutex = segment->mutex;
        int result;
        if (milliseconds == 0) {
            result = pthread_mutex_trylock(mutex);
        } else if (milliseconds == INFINITE) {
            result = pthread_mutex_lock(mutex);
        } else {
            result = TimedLock(mutex, milliseconds);
        }
        switch (result) {
        case 0:
            return WAIT_OBJECT_0;
        case EOWNERDEAD:
            pthread_mutex_consistent(mutex);  // this thread owns it now
            return WAIT_ABANDONED;
        case EBUSY:
        case ETIMEDOUT:
            return WAIT_TIMEOUT;
        default:
            SetLastError(w32::ErrorFromErrno(result));
            return WAIT_FAILED;
        }
    }
};

HANDLE AddMutex(std::shared_ptr<Mutex> mutex, bool takeOwnership)
{
    if (takeOwnership) mutex->Wait(0);  // new, so free
    return w32::AddHandle(std::move(mutex));
}

/// A handle to the named mutex, made when `create` is set and it does not exist.
HANDLE OpenNamed(LPCWSTR name, bool create, bool initialOwner, const SECURITY_ATTRIBUTES* attributes = nullptr)
{
    std::string path;
    if (!w32::NamedObjectPath(name, ".mutex", path)) return nullptr;
    bool created = false;
    const int fd = w32::OpenNamedObject(path, create, InitialiseFile, created,
                                        create ? w32::ObjectGrantees(attributes) : std::vector<uid_t>{});
    if (fd < 0) return nullptr;
    auto mutex = std::make_shared<Mutex>();
    mutex->fd = fd;
    mutex->path = path;
    mutex->segment = AcquireSegment(fd);
    if (!mutex->segment) return nullptr;  // the destructor closes the file
    SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return AddMutex(std::move(mutex), created && initialOwner);
}

} // namespace

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name)
{
    if (name && *name) return OpenNamed(name, true, initialOwner != FALSE, attributes);
    void* memory =
        ::mmap(nullptr, sizeof(pthread_mutex_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        w32::SetLastErrorFromErrno();
        return nullptr;
    }
    if (!InitialiseMutex(static_cast<pthread_mutex_t*>(memory))) {
        ::munmap(memory, sizeof(pthread_mutex_t));
        return nullptr;
    }
    auto mutex = std::make_shared<Mutex>();
    mutex->segment = new Segment;
    mutex->segment->mutex = static_cast<pthread_mutex_t*>(memory);
    mutex->segment->references = 1;
    SetLastError(ERROR_SUCCESS);
    return AddMutex(std::move(mutex), initialOwner != FALSE);
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return OpenNamed(name, false, false);
}

BOOL ReleaseMutex(HANDLE handle)
{
    auto mutex = w32::LookUp<Mutex>(handle);
    if (!mutex) return FALSE;
    if (!OwnedByCaller(mutex->segment->mutex)) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    const int result = pthread_mutex_unlock(mutex->segment->mutex);
    if (result == 0) return TRUE;
    SetLastError(result == EPERM ? ERROR_NOT_OWNER : w32::ErrorFromErrno(result));
    return FALSE;
}
