// framework/platform/GMutexBase.h - the framework's in-process mutex facade.
#ifndef FRAMEWORK_PLATFORM_GMUTEXBASE_H
#define FRAMEWORK_PLATFORM_GMUTEXBASE_H

/// Binds a mutex implementation at compile time (Lock, Unlock, TryToLock) and adds nothing.
template <class Imp>
class GMutexBase : public Imp
{
public:
    GMutexBase() = default;
};

#endif // FRAMEWORK_PLATFORM_GMUTEXBASE_H
