// PWin32ThreadImp::GetCurrentThreadId lives in gsync, apart from the rest of the class, so that
// the core's per-thread tables can name threads without the platform library.
#include "PWin32ThreadImp.h"

#include <windows.h>

int32_t PWin32ThreadImp::GetCurrentThreadId() { return static_cast<int32_t>(::GetCurrentThreadId()); }
