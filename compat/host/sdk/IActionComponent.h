// compat/host/sdk/IActionComponent.h - the component that carries out a module's actions, the
// list of action states it keeps current, and the start-up service.
#ifndef COMPAT_HOST_SDK_IACTIONCOMPONENT_H
#define COMPAT_HOST_SDK_IACTIONCOMPONENT_H

#include "IPMUnknown.h"
#include "PMString.h"

class IActiveContext;

/// Action states of IActionStateList::SetNthActionState.
enum : int16 { kDisabledAction = 0, kEnabledAction = 1 };

/// The actions whose states the host asks a component to bring up to date.
class IActionStateList : public IPMUnknown
{
public:
    enum : PMIID { kDefaultIID = 0x9008 };
    /// Method 1.
    virtual int32 Length() const = 0;
    /// Method 2; 0 for an index out of range.
    virtual ActionID GetNthAction(int32 index) const = 0;
    /// Method 3: kEnabledAction or kDisabledAction.
    virtual void SetNthActionState(int32 index, int16 state) = 0;
    /// Method 5: the action's title, as menus show it.
    virtual void SetNthActionName(int32 index, const PMString& name) = 0;
};

class IActionComponent : public IPMUnknown
{
public:
    enum : PMIID { kDefaultIID = 0x9006 };
    /// Brings the states of the listed actions up to date; the host calls it before it shows
    /// or runs an action of the component.
    virtual void UpdateActionStates(IActiveContext* context, IActionStateList* list) = 0;
    virtual void DoAction(IActiveContext* context, ActionID action) = 0;
};

/// The IPMUnknown part of an action component, which lives as part of its owner object.
class CActionComponent : public CPMUnknown<IActionComponent>
{
public:
    explicit CActionComponent(IPMUnknown* owner) : CPMUnknown<IActionComponent>(owner) {}
};

/// A service that the host starts after it has created a module's objects, and stops before it
/// destroys them.
class IStartupShutdownService : public IPMUnknown
{
public:
    enum : PMIID { kDefaultIID = 0x9007 };
    virtual void Startup() = 0;
    virtual void Shutdown() = 0;
};

/// The interface that a service answers with the object it belongs to.
constexpr PMIID IID_IOWNEROBJECT = 0x132;

#endif // COMPAT_HOST_SDK_IACTIONCOMPONENT_H
