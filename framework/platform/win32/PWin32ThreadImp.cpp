/*
 * Starts threads through the C runtime, with a heap record carrying the function and its argument
 * across. Once the thread has started, ThreadStart owns the record and deletes it; if none starts,
 * BeginThread deletes it and throws.
 */
#include "PWin32ThreadImp.h"

#include "GException.h"
#include "GMessageIDs.h"

#include <windows.h>
#include <process.h>

#include <cerrno>

namespace {

struct ThreadRecord
{
    void (*function)(void*);
    void* argument;
};

void ThreadStart(void* data)
{
    ThreadRecord* record = static_cast<ThreadRecord*>(data);
    try {
        record->function(record->argument);
    } catch (...) {
        // Nobody can catch on another thread's behalf; carrying on would hide the failure.
        ::ExitProcess(1);
    }
    delete record;
}

int32_t ThreadErrorMessage(int err)
{
    switch (err) {
    case EAGAIN: return GMessageID::cThreadNoResources;
    case EINVAL: return GMessageID::cThreadInvalidAttributes;
    case EACCES: return GMessageID::cThreadPermissionDenied;
    default: return GMessageID::cThreadError;
    }
}

} // namespace

void PWin32ThreadImp::BeginThread(void (*function)(void*), void* argument)
{
    ThreadRecord* record = new ThreadRecord{function, argument};
    // Cleared so that an older error is not taken for this call's; a remaining 0 maps to
    // cThreadError.
    errno = 0;
    if (::_beginthread(ThreadStart, 0, record) == static_cast<uintptr_t>(-1)) {
        // Saved first, because the delete below may change errno.
        const int err = errno;
        delete record;
        throw GSimpleException(ThreadErrorMessage(err));
    }
}

int32_t PWin32ThreadImp::GetCurrentThreadId() { return static_cast<int32_t>(::GetCurrentThreadId()); }
