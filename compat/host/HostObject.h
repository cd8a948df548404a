// compat/host/HostObject.h - an object of the host: interfaces found by ID, one reference count.
#ifndef COMPAT_HOST_HOSTOBJECT_H
#define COMPAT_HOST_HOSTOBJECT_H

#include "IPMUnknown.h"

#include <atomic>
#include <map>
#include <set>

namespace standin {

/// The object that owns a set of interface implementations; they forward their IPMUnknown calls
/// to it (CPMUnknown). An object of the host's own lives as long as the host does and counts the
/// references that modules hold, so that a test can see each one given back; an object made for
/// a caller (a command) starts with the caller's reference and ends at its last release.
class HostObject : public IPMUnknown
{
public:
    enum class Life { Host, LastRelease };
    explicit HostObject(Life life = Life::Host) : mLife(life), mReferences(life == Life::LastRelease ? 1 : 0) {}
    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;
    ~HostObject() override = default;

    /// Adds an interface (not owned: it is a member or a part of the object).
    void AddInterface(PMIID interfaceID, IPMUnknown* implementation) { mInterfaces[interfaceID] = implementation; }
    /// The interface without a reference added, or null.
    IPMUnknown* GetInterface(PMIID interfaceID) const;
    /// Whether `pointer` is one of the object's interfaces.
    bool Holds(const IPMUnknown* pointer) const;
    /// Queries for the interface answer null from now on, as from a host that lacks it; the
    /// host's own calls (GetInterface) still find it.
    void Withhold(PMIID interfaceID) { mWithheld.insert(interfaceID); }

    IPMUnknown* QueryInterface(PMIID interfaceID) const override;
    void AddRef() const override;
    /// A release without a reference to give back is counted and otherwise ignored.
    void Release() const override;

    int32 GetReferenceCount() const { return mReferences; }
    int32 GetOverReleaseCount() const { return mOverReleases; }

private:
    Life mLife;
    mutable std::atomic<int32> mReferences;
    mutable std::atomic<int32> mOverReleases{0};
    std::map<PMIID, IPMUnknown*> mInterfaces;
    std::set<PMIID> mWithheld;
};

} // namespace standin

#endif // COMPAT_HOST_HOSTOBJECT_H
