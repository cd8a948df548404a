// compat/win32/src/W32ProcessObjects.h - the object behind a process handle, shared by the
// process calls and the Toolhelp and image-name calls.
#ifndef COMPAT_WIN32_SRC_W32PROCESSOBJECTS_H
#define COMPAT_WIN32_SRC_W32PROCESSOBJECTS_H

#include "W32Internal.h"

#include <memory>

namespace w32 {

/// A handle on a process: from CreateProcessW (every right) or from OpenProcess (the rights
/// asked for). The calls that Windows guards by a right refuse a handle without it.
struct ProcessHandleObject : KernelObject
{
    DWORD pid = 0;
    DWORD access = 0;
};

/// The object of a new OpenProcess handle for a process that exists (W32Process.cpp). A child
/// of this process shares its state with the handles of CreateProcessW, so its exit code and
/// priority class are known through either.
std::shared_ptr<ProcessHandleObject> OpenProcessObject(DWORD pid, DWORD access);

} // namespace w32

#endif // COMPAT_WIN32_SRC_W32PROCESSOBJECTS_H
