/*
 * Keeps a critical section inside the object's own bytes, from constructor to destructor, and
 * passes the locking calls straight to it.
 */
#include "PWin32MutexImp.h"

#include <windows.h>

// The header fixes size and alignment without seeing the type, so they are checked here.
static_assert(sizeof(CRITICAL_SECTION) <= 64 && alignof(CRITICAL_SECTION) <= 8, "critical section storage");

static CRITICAL_SECTION* Section(unsigned char* storage)
{
    return reinterpret_cast<CRITICAL_SECTION*>(storage);
}

PWin32MutexImp::PWin32MutexImp() { ::InitializeCriticalSection(Section(mSection)); }
PWin32MutexImp::~PWin32MutexImp() { ::DeleteCriticalSection(Section(mSection)); }
void PWin32MutexImp::Lock() { ::EnterCriticalSection(Section(mSection)); }
void PWin32MutexImp::Unlock() { ::LeaveCriticalSection(Section(mSection)); }
bool PWin32MutexImp::TryToLock() { return ::TryEnterCriticalSection(Section(mSection)) != FALSE; }
