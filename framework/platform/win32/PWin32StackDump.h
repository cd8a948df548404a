// framework/platform/win32/PWin32StackDump.h - the calling thread's call stack through the system.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32STACKDUMP_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32STACKDUMP_H

#include <string>

/// The stack dump of GDebugSupport, in the bytes of the system's names. Part of gsync.
class PWin32StackDump
{
public:
    PWin32StackDump() = delete;

    /// The text that GDebugSupport::GetStackDump describes. One dump at a time in the process.
    static std::string GetStackDump();
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32STACKDUMP_H
