/*
 * Wraps one Windows event handle, created with the object and closed with it, for signalling
 * between threads.
 */
#include "PWin32EventImp.h"

#include <windows.h>

PWin32EventImp::PWin32EventImp() : mHandle(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

PWin32EventImp::~PWin32EventImp()
{
    if (mHandle) ::CloseHandle(mHandle);
}

void PWin32EventImp::Set() { ::SetEvent(mHandle); }
void PWin32EventImp::Reset() { ::ResetEvent(mHandle); }

bool PWin32EventImp::Wait(double seconds)
{
    // The fraction is dropped: 0.0015 seconds waits 1 millisecond.
    const DWORD milliseconds = static_cast<DWORD>(seconds * 1000.0);
    return ::WaitForSingleObject(mHandle, milliseconds) != WAIT_TIMEOUT;
}
