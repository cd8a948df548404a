// compat/host/sdk/HostServices.h - the host's side of the SDK: the services that the SDK's free
// functions reach, and the registrations that a loading module leaves. Modules never include it.
#ifndef COMPAT_HOST_SDK_HOSTSERVICES_H
#define COMPAT_HOST_SDK_HOSTSERVICES_H

#include "PlugIn.h"
#include "PMString.h"

#include <vector>

class IActiveContext;
class ICommand;
class IDataBase;
class ISession;

/// What the running host provides; one is installed at a time.
class HostServices
{
public:
    virtual ISession* GetSession() = 0;
    virtual IPMUnknown* QueryUtils(PMIID interfaceID) = 0;
    virtual IPMUnknown* QueryPreferences(PMIID interfaceID, IActiveContext* context) = 0;
    virtual ICommand* CreateCommand(ClassID commandClass) = 0;
    virtual ErrorCode ProcessCommand(ICommand* command) = 0;
    virtual int16 ModalAlert(const PMString& message, const PMString& button1, const PMString& button2,
                             const PMString& button3, int16 defaultButton, int16 cancelButton) = 0;
    virtual IDataBase* GetDataBase(const IPMUnknown* object) = 0;

    /// Installs the host (null: none); the SDK's functions answer as outside a host without one.
    static void Install(HostServices* host);
    static HostServices* Get();

protected:
    ~HostServices() = default;
};

struct ImplementationRecord
{
    ImplementationID id;
    CreateImplementationProc create;
    DestroyImplementationProc destroy;
    size_t size;
};

struct ClassRecord
{
    ClassID id;
    std::vector<ClassInterface> interfaces;
};

struct ModuleRegistrations
{
    std::vector<ImplementationRecord> implementations;
    std::vector<ClassRecord> classes;
};

/// Everything registered since the last call: what the module loaded since then registered.
ModuleRegistrations TakeModuleRegistrations();

#endif // COMPAT_HOST_SDK_HOSTSERVICES_H
