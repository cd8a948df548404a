// compat/host/sdk/CmdUtils.h - the host's commands.
#ifndef COMPAT_HOST_SDK_CMDUTILS_H
#define COMPAT_HOST_SDK_CMDUTILS_H

#include "IPMUnknown.h"

/// A command object; its other interfaces carry what it works on.
class ICommand : public IPMUnknown
{
public:
    enum : PMIID { kDefaultIID = 0x9009 };
    /// kSuccess until the command has run; then its result.
    virtual ErrorCode GetCommandState() const = 0;
};

class CmdUtils
{
public:
    /// A new command of the class, with a reference; null for a class that is no command.
    static ICommand* CreateCommand(ClassID commandClass);
    /// Runs the command synchronously; kSuccess or the command's error. A command runs once: a
    /// second call fails.
    static ErrorCode ProcessCommand(ICommand* command);
};

#endif // COMPAT_HOST_SDK_CMDUTILS_H
