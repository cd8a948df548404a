// framework/platform/GThread.h - the bound thread base.
#ifndef FRAMEWORK_PLATFORM_GTHREAD_H
#define FRAMEWORK_PLATFORM_GTHREAD_H

#include "GThreadBase.h"
#include "win32/PWin32ThreadImp.h"

using GThread = GThreadBase<PWin32ThreadImp>;

#endif // FRAMEWORK_PLATFORM_GTHREAD_H
