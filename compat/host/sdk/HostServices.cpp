// compat/host/sdk/HostServices.cpp - the SDK's free functions, which reach the installed host,
// and the registrations that loading modules leave for it.
#include "HostServices.h"

#include "CAlert.h"
#include "CmdUtils.h"
#include "ISession.h"
#include "IUnitPrefs.h"
#include "UIDList.h"
#include "UtilsBoss.h"

#include <atomic>
#include <mutex>

namespace {

// Forwards the SDK's free functions to the one installed host, and collects the registrations of
// loading modules until they are taken. Without a host the forwarders answer null, kFailure or,
// for an alert, the cancel button. The two halves share no state: the host pointer is atomic, and
// the pending registrations have a lock of their own.
std::atomic<HostServices*> gHost{nullptr};

std::mutex gRegistrationLock;
// The local static is built on first use, so registrations made during static initialization find
// a finished list whatever the order. Callers hold gRegistrationLock for as long as they use the
// reference.
ModuleRegistrations& Pending()
{
    static ModuleRegistrations pending;
    return pending;
}

} // namespace

void HostServices::Install(HostServices* host) { gHost = host; }
HostServices* HostServices::Get() { return gHost; }

void RegisterImplementation(ImplementationID implementation, CreateImplementationProc create,
                            DestroyImplementationProc destroy, size_t size)
{
    std::lock_guard<std::mutex> lock(gRegistrationLock);
    Pending().implementations.push_back({implementation, create, destroy, size});
}

void RegisterClassDescription(ClassID classID, std::initializer_list<ClassInterface> interfaces)
{
    std::lock_guard<std::mutex> lock(gRegistrationLock);
    // Copies the interfaces, because the array behind an initializer_list does not outlive the
    // call.
    Pending().classes.push_back({classID, std::vector<ClassInterface>(interfaces)});
}

ModuleRegistrations TakeModuleRegistrations()
{
    std::lock_guard<std::mutex> lock(gRegistrationLock);
    ModuleRegistrations taken;
    // Swapping with an empty object reads and clears the list under one lock, so no registration
    // is lost or handed out twice.
    std::swap(taken, Pending());
    return taken;
}

ISession* GetExecutionContextSession()
{
    // The pointer is read once, so that the null test and the call use the same value.
    HostServices* host = HostServices::Get();
    return host ? host->GetSession() : nullptr;
}

IPMUnknown* UtilsBoss::QueryUtils(PMIID interfaceID)
{
    HostServices* host = HostServices::Get();
    return host ? host->QueryUtils(interfaceID) : nullptr;
}

IPMUnknown* QueryPreferences(PMIID interfaceID, IActiveContext* context)
{
    HostServices* host = HostServices::Get();
    return host ? host->QueryPreferences(interfaceID, context) : nullptr;
}

ICommand* CmdUtils::CreateCommand(ClassID commandClass)
{
    HostServices* host = HostServices::Get();
    return host ? host->CreateCommand(commandClass) : nullptr;
}

ErrorCode CmdUtils::ProcessCommand(ICommand* command)
{
    HostServices* host = HostServices::Get();
    return host && command ? host->ProcessCommand(command) : kFailure;
}

int16 CAlert::ModalAlert(const PMString& message, const PMString& button1, const PMString& button2,
                         const PMString& button3, int16 defaultButton, int16 cancelButton)
{
    HostServices* host = HostServices::Get();
    return host ? host->ModalAlert(message, button1, button2, button3, defaultButton, cancelButton) : cancelButton;
}

IDataBase* GetDataBase(const IPMUnknown* object)
{
    HostServices* host = HostServices::Get();
    return host && object ? host->GetDataBase(object) : nullptr;
}
