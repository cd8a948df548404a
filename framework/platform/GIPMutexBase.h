// framework/platform/GIPMutexBase.h - the inter-process mutex facade.
#ifndef FRAMEWORK_PLATFORM_GIPMUTEXBASE_H
#define FRAMEWORK_PLATFORM_GIPMUTEXBASE_H

#include "GBuffer.h"
#include "GException.h"
#include "GIPPrefix.h"

/// A named inter-process mutex: the implementation's mutex named by a kind prefix and a name
/// (Lock, TryToLock, Unlock come from Imp), and the locked flag that lockers set while they
/// hold it.
template <class Imp>
class GIPMutexBase : public Imp
{
public:
    /// A named mutex: kind "HarMtx".
    explicit GIPMutexBase(const GBuffer& name) : GIPMutexBase(GIPPrefix::cMutexKind, name) {}
    GIPMutexBase(GIPPrefix::ID kind, const GBuffer& name) : Imp(MakeName(kind, name)) {}
    /// Releases the mutex once first when the locked flag is set.
    ~GIPMutexBase() override
    {
        if (!mLocked) return;
        try {
            this->Unlock();
        } catch (const GException&) {
            // the handle closes next, and the system frees what it still holds
        }
    }
    GIPMutexBase(const GIPMutexBase&) = delete;
    GIPMutexBase& operator=(const GIPMutexBase&) = delete;

    bool IsLocked() const { return mLocked; }
    void SetLocked(bool locked) { mLocked = locked; }

private:
    static GBuffer MakeName(GIPPrefix::ID kind, const GBuffer& name)
    {
        GBuffer full(GIPPrefix::GetPrefix(kind));
        full += name;
        return full;
    }

    bool mLocked = false;
};

#endif // FRAMEWORK_PLATFORM_GIPMUTEXBASE_H
