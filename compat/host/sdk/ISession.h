// compat/host/sdk/ISession.h - the host session, its application and the active context.
#ifndef COMPAT_HOST_SDK_ISESSION_H
#define COMPAT_HOST_SDK_ISESSION_H

#include "IPMUnknown.h"

class IActionManager;

/// What the user works on now (the front document, its selection); actions run in it.
class IActiveContext : public IPMUnknown
{
public:
    enum : PMIID { kDefaultIID = 0x9002 };
};

class IApplication : public IPMUnknown
{
public:
    enum : PMIID { kDefaultIID = 0x9003 };
    /// Method 14: the action manager, with a reference added.
    virtual IActionManager* QueryActionManager() const = 0;
};

class ISession : public IPMUnknown
{
public:
    enum : PMIID { kDefaultIID = 0x9004 };
    /// Method 3: the active context, without a reference added.
    virtual IActiveContext* GetActiveContext() const = 0;
    /// Method 6: the application, with a reference added.
    virtual IApplication* QueryApplication() const = 0;
};

/// The session of the calling code, without a reference added; null outside a host.
ISession* GetExecutionContextSession();

#endif // COMPAT_HOST_SDK_ISESSION_H
