/*
 * Gets the calling thread's ID from the Win32 support layer.
 */
#include "GThreadLocalTable.h"

#include "win32/PWin32CoreSupport.h"

int32_t GThreadLocalTableBase::GetCurrentThreadId() { return PWin32CoreSupport::GetCurrentThreadId(); }
