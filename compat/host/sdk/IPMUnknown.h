// compat/host/sdk/IPMUnknown.h - the reference-counted interface that every host interface
// extends, its owner-forwarding implementation and a holder that releases what it holds.
#ifndef COMPAT_HOST_SDK_IPMUNKNOWN_H
#define COMPAT_HOST_SDK_IPMUNKNOWN_H

#include "PMTypes.h"

/// An interface of a host object. An object carries several interfaces, each found by its ID;
/// every interface pointer that QueryInterface gives carries a reference that its user releases.
class IPMUnknown
{
public:
    /// The object's interface `interfaceID` with a reference added, or null when it has none.
    virtual IPMUnknown* QueryInterface(PMIID interfaceID) const = 0;
    virtual void AddRef() const = 0;
    virtual void Release() const = 0;

protected:
    /// Objects end through their owner (the host), never through an interface pointer.
    virtual ~IPMUnknown() = default;
};

/// Implements the IPMUnknown part of interface T for an implementation that belongs to an owner
/// object: all three calls go to the owner, so the object lives as one.
template <class T> class CPMUnknown : public T
{
public:
    explicit CPMUnknown(IPMUnknown* owner) : mOwner(owner) {}

    IPMUnknown* QueryInterface(PMIID interfaceID) const override
    {
        return mOwner ? mOwner->QueryInterface(interfaceID) : nullptr;
    }
    void AddRef() const override
    {
        if (mOwner) mOwner->AddRef();
    }
    void Release() const override
    {
        if (mOwner) mOwner->Release();
    }

protected:
    IPMUnknown* GetOwner() const { return mOwner; }

private:
    IPMUnknown* mOwner;
};

/// Holds one reference to an interface and releases it at the end of its scope. Built from a
/// query's answer, it adopts the reference that the query added.
template <class T> class InterfacePtr
{
public:
    explicit InterfacePtr(IPMUnknown* adopted = nullptr) : mPointer(static_cast<T*>(adopted)) {}
    /// Queries `object` (which may be null) for an interface.
    InterfacePtr(const IPMUnknown* object, PMIID interfaceID)
        : mPointer(object ? static_cast<T*>(object->QueryInterface(interfaceID)) : nullptr)
    {
    }
    InterfacePtr(const InterfacePtr&) = delete;
    InterfacePtr& operator=(const InterfacePtr&) = delete;
    ~InterfacePtr()
    {
        if (mPointer) mPointer->Release();
    }

    T* get() const { return mPointer; }
    T* operator->() const { return mPointer; }
    explicit operator bool() const { return mPointer != nullptr; }

private:
    T* mPointer;
};

#endif // COMPAT_HOST_SDK_IPMUNKNOWN_H
