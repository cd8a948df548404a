// compat/host/HostObject.cpp
#include "HostObject.h"

namespace standin {

// Finds interfaces in a map of unowned pointers and keeps one reference count for the whole
// object; QueryInterface hands out a counted pointer, GetInterface an uncounted one.
IPMUnknown* HostObject::GetInterface(PMIID interfaceID) const
{
    auto it = mInterfaces.find(interfaceID);
    return it == mInterfaces.end() ? nullptr : it->second;
}

bool HostObject::Holds(const IPMUnknown* pointer) const
{
    if (pointer == this) return true;
    for (const auto& entry : mInterfaces)
        if (entry.second == pointer) return true;
    return false;
}

IPMUnknown* HostObject::QueryInterface(PMIID interfaceID) const
{
    IPMUnknown* found = mWithheld.count(interfaceID) ? nullptr : GetInterface(interfaceID);
    if (found) AddRef();
    return found;
}

void HostObject::AddRef() const { ++mReferences; }

void HostObject::Release() const
{
    // A failed exchange reloads `count`, so the test for zero is repeated on the fresh value.
    int32 count = mReferences.load();
    do {
        if (count <= 0) {
            ++mOverReleases;
            return;
        }
    } while (!mReferences.compare_exchange_weak(count, count - 1));
    // `count` is the value before the decrement: 1 means the last reference went.
    if (count == 1 && mLife == Life::LastRelease) delete this;
}

} // namespace standin
