// Critical sections, interlocked operations, events, waits and threads.
#include "W32Internal.h"

#include <process.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

// Bounds the busy wait in EnterCriticalSection: a lock held briefly is taken without sleeping, and
// after 4000 failed rounds the thread goes to w32::WaitForLockWord instead of burning processor
// time.
constexpr int cSpinCount = 4000;

// The kernel's thread ID, asked once per thread: the lock path must not make a system call.
DWORD CurrentThreadId()
{
    // Zero means "not asked yet", which works because no thread has kernel ID 0. The initial-exec
    // model reads the variable at a fixed offset from the thread pointer, without a call into the
    // dynamic loader.
    static thread_local DWORD tId __attribute__((tls_model("initial-exec"))) = 0;
    if (!tId) tId = static_cast<DWORD>(::syscall(SYS_gettid));
    return tId;
}

// A manual- or auto-reset event.
struct Event : w32::KernelObject
{
    // Guards signalled. manualReset needs no lock, as NewEvent sets it before the handle exists
    // and nothing here changes it later.
    std::mutex lock;
    std::condition_variable changed;
    bool manualReset = true;
    bool signalled = false;

    DWORD Wait(DWORD milliseconds) override
    {
        // The predicate is tested before sleeping and after each wake-up, so an event that is
        // already set returns at once, a spurious wake-up is ignored, and a timeout of 0 merely
        // polls.
        std::unique_lock<std::mutex> guard(lock);
        auto ready = [this] { return signalled; };
        // INFINITE is the largest DWORD; taken as a number it would end the wait after some 49
        // days.
        if (milliseconds == INFINITE) {
            changed.wait(guard, ready);
        } else if (!changed.wait_for(guard, std::chrono::milliseconds(milliseconds), ready)) {
            return WAIT_TIMEOUT;
        }
        // Still under the lock, so of all the threads woken by one SetEvent just one sees an
        // auto-reset event as signalled; the others go back to waiting.
        if (!manualReset) signalled = false;
        return WAIT_OBJECT_0;
    }
};

HANDLE NewEvent(BOOL manualReset, BOOL initialState)
{
    auto event = std::make_shared<Event>();
    event->manualReset = manualReset != FALSE;
    event->signalled = initialState != FALSE;
    return w32::AddHandle(std::move(event));
}

BOOL SignalEvent(HANDLE handle, bool state)
{
    auto event = w32::LookUp<Event>(handle);
    if (!event) return FALSE;
    {
        // Changing the state under the lock keeps a waiter from missing the signal between testing
        // the predicate and falling asleep.
        std::lock_guard<std::mutex> guard(event->lock);
        event->signalled = state;
    }
    if (state) event->changed.notify_all();
    return TRUE;
}

// Carries the two arguments of _beginthread through the single pointer of pthread_create. The new
// thread owns the record once it has been created.
struct ThreadStart
{
    void (*start)(void*);
    void* arg;
};

void* RunThread(void* record)
{
    // Copied and freed before the call, because start may end the thread without returning here.
    ThreadStart run = *static_cast<ThreadStart*>(record);
    delete static_cast<ThreadStart*>(record);
    run.start(run.arg);
    return nullptr;
}

} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    // A LockState of 0 is free, and an OwningThread of 0 matches no thread.
    section->LockState = 0;
    section->OwningThread = 0;
    section->RecursionCount = 0;
}

void DeleteCriticalSection(LPCRITICAL_SECTION) {}

void EnterCriticalSection(LPCRITICAL_SECTION section)
{
    const DWORD self = CurrentThreadId();
    // A relaxed read is enough: only this thread stores its own ID, so a match proves that it
    // holds the lock, and a stale value of another thread merely leads to the normal path.
    if (__atomic_load_n(&section->OwningThread, __ATOMIC_RELAXED) == self) {
        ++section->RecursionCount;
        return;
    }
    bool taken = false;
    for (int spin = 0; spin < cSpinCount && !taken; ++spin) {
        // Read before trying, so that waiters do not pull the holder's cache line away.
        taken = __atomic_load_n(&section->LockState, __ATOMIC_RELAXED) == 0 && w32::TryTakeLockWord(&section->LockState);
        if (!taken) __builtin_ia32_pause();
    }
    if (!taken) w32::WaitForLockWord(&section->LockState);
    // Stored only once the lock word is held. RecursionCount is a plain field because the owner
    // alone touches it.
    __atomic_store_n(&section->OwningThread, self, __ATOMIC_RELAXED);
    section->RecursionCount = 1;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    if (--section->RecursionCount > 0) return;
    // The owner must be cleared before the word is released; afterwards the next holder may
    // already have stored its ID, and wiping that would make its nested Enter wait for itself.
    __atomic_store_n(&section->OwningThread, 0, __ATOMIC_RELAXED);
    w32::ReleaseLockWord(&section->LockState);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    const DWORD self = CurrentThreadId();
    if (__atomic_load_n(&section->OwningThread, __ATOMIC_RELAXED) == self) {
        ++section->RecursionCount;
        return TRUE;
    }
    if (!w32::TryTakeLockWord(&section->LockState)) return FALSE;
    __atomic_store_n(&section->OwningThread, self, __ATOMIC_RELAXED);
    section->RecursionCount = 1;
    return TRUE;
}

LONG InterlockedIncrement(LONG volatile* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedDecrement(LONG volatile* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedExchange(LONG volatile* target, LONG value)
{
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
LONG InterlockedExchangeAdd(LONG volatile* target, LONG value)
{
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand)
{
    // On failure the builtin writes the current value into comparand; on success the two were
    // equal already.
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;  // the value that was there before
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    if (name && *name) {  // named events come with the inter-process layer
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    return NewEvent(manualReset, initialState);
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    if (name && *name) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    return NewEvent(manualReset, initialState);
}

BOOL SetEvent(HANDLE event) { return SignalEvent(event, true); }
BOOL ResetEvent(HANDLE event) { return SignalEvent(event, false); }

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    auto object = w32::LookUpHandle(handle);
    if (!object) return WAIT_FAILED;
    return object->Wait(milliseconds);
}

DWORD GetCurrentThreadId() { return CurrentThreadId(); }
DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

int _getpid() { return static_cast<int>(::getpid()); }

void Sleep(DWORD milliseconds)
{
    // tv_nsec must stay below one second, hence the split: 2500 ms becomes 2 s and 500000000 ns.
    timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // An interrupted nanosleep writes the remaining time back to wait, so the loop continues the
    // sleep instead of starting it over.
    while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

void ExitProcess(UINT exitCode)
{
    // _exit runs no exit handlers and flushes no stdio buffers, so buffered output would be lost
    // without this.
    std::fflush(nullptr);
    ::_exit(static_cast<int>(exitCode));
}

uintptr_t _beginthread(void (*start)(void*), unsigned stackSize, void* arg)
{
    if (!start) {
        errno = EINVAL;
        return static_cast<uintptr_t>(-1);
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Nobody joins these threads; detached, they give back their resources when they end.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (stackSize) pthread_attr_setstacksize(&attributes, stackSize);
    auto* record = new ThreadStart{start, arg};
    pthread_t thread;
    const int err = pthread_create(&thread, &attributes, RunThread, record);
    pthread_attr_destroy(&attributes);
    if (err != 0) {
        // No thread was started to free the record.
        delete record;
        errno = err;
        return static_cast<uintptr_t>(-1);
    }
    return static_cast<uintptr_t>(thread);
}
