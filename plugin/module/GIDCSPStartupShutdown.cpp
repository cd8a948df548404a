// plugin/module/GIDCSPStartupShutdown.cpp
#include "GIDCSPStartupShutdown.h"

#include "IActionManager.h"
#include "ISession.h"
#include "PMString.h"

// Adds the export action and its menu item when the host runs its start-up services; interface
// queries go to the owner object.
GIDCSPStartupShutdown::GIDCSPStartupShutdown(IPMUnknown* owner) : CPMUnknown<IStartupShutdownService>(owner) {}

IPMUnknown* GIDCSPStartupShutdown::QueryInterface(PMIID interfaceID) const
{
    IPMUnknown* owner = GetOwner();
    if (!owner) return nullptr;
    if (interfaceID != IID_IOWNEROBJECT) return owner->QueryInterface(interfaceID);
    // The owner goes out as a new reference, so it is counted here and the caller has to release
    // it.
    owner->AddRef();
    return owner;
}

void GIDCSPStartupShutdown::Startup()
{
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> application(session ? session->QueryApplication() : nullptr);
    InterfacePtr<IActionManager> actions(application ? application->QueryActionManager() : nullptr);
    if (!actions) return;
    // Fetched before anything is added: an action added without its menu item would count as known
    // at the next call, and the item would never follow.
    InterfacePtr<IMenuManager> menus(actions.get(), IMenuManager::kDefaultIID);
    if (!menus) return;
    const ActionID action = GIDCSPHostID::cExportAction;
    if (actions->IsValidAction(action) != 0) return;
    actions->AddAction(GIDCSPHostID::cComponentClass, action, PMString("", PMString::kDontTranslateDuringCall),
                       PMString("KBSCE File menu", PMString::kDontTranslateDuringCall), 0, 1, kInvalidInterfaceID, 1);
    menus->AddMenuItem(action, PMString("Main:&File", PMString::kDontTranslateDuringCall), 1426.0, 0, 0);
}

void GIDCSPStartupShutdown::Shutdown() {}
