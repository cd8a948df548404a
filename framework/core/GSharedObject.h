// framework/core/GSharedObject.h - a counted reference to a thread-safe reference-counted object.
#ifndef FRAMEWORK_CORE_GSHAREDOBJECT_H
#define FRAMEWORK_CORE_GSHAREDOBJECT_H

#include "GTable.h"

/// Holds one reference to T (a GThreadSafeRefCount); acquires the new object before it releases
/// the old one, so self-assignment is safe. Assigning the object already held touches no count:
/// holders that take the same object again and again (a text's encoding) pay nothing for it.
template <class T>
class GSharedObject
{
public:
    GSharedObject(T* p = nullptr) : mObject(nullptr) { Assign(p); }
    GSharedObject(const GSharedObject& other) : mObject(nullptr) { Assign(other.mObject); }
    ~GSharedObject() { Assign(nullptr); }

    GSharedObject& operator=(const GSharedObject& other)
    {
        Assign(other.mObject);
        return *this;
    }
    GSharedObject& operator=(T* p)
    {
        Assign(p);
        return *this;
    }

    T* Get() const { return mObject; }
    T* operator->() const { return mObject; }
    T& operator*() const { return *mObject; }
    bool operator==(const GSharedObject& other) const { return mObject == other.mObject; }

private:
    void Assign(T* p)
    {
        if (p == mObject) return;
        if (p) p->Acquire();
        if (mObject) mObject->Release();
        mObject = p;
    }

    T* mObject;
};

/// Holds one pointer and nothing that points into itself.
template <class T> struct GIsRelocatable<GSharedObject<T>> : std::true_type {};

#endif // FRAMEWORK_CORE_GSHAREDOBJECT_H
