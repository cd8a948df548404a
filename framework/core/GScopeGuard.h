// framework/core/GScopeGuard.h - clean-up that runs at scope exit unless dismissed.
#ifndef FRAMEWORK_CORE_GSCOPEGUARD_H
#define FRAMEWORK_CORE_GSCOPEGUARD_H

/// Copying moves the duty: the copy acts, the original is dismissed, so a guard returned by
/// value from a factory acts once.
class ScopeGuardImplBase
{
public:
    ScopeGuardImplBase() = default;
    void Dismiss() const { mDismissed = true; }

protected:
    ScopeGuardImplBase(const ScopeGuardImplBase& other) : mDismissed(other.mDismissed) { other.Dismiss(); }
    ~ScopeGuardImplBase() = default;
    ScopeGuardImplBase& operator=(const ScopeGuardImplBase&) = delete;

    /// Runs the call unless dismissed; exceptions it throws are dropped, since this runs in
    /// destructors.
    template <class Call> void Execute(Call call) noexcept
    {
        if (mDismissed) return;
        try {
            call();
        } catch (...) {
        }
    }

private:
    mutable bool mDismissed = false;
};

/// Calls function(argument) at scope exit.
template <class Function, class Argument>
class ScopeGuardImpl1 : public ScopeGuardImplBase
{
public:
    ScopeGuardImpl1(Function function, const Argument& argument) : mFunction(function), mArgument(argument) {}
    ~ScopeGuardImpl1() { Execute([this] { mFunction(mArgument); }); }

private:
    Function mFunction;
    const Argument mArgument;
};

/// Calls (object.*method)() at scope exit.
template <class Object, class Method>
class ObjScopeGuardImpl0 : public ScopeGuardImplBase
{
public:
    ObjScopeGuardImpl0(Object& object, Method method) : mObject(object), mMethod(method) {}
    ~ObjScopeGuardImpl0() { Execute([this] { (mObject.*mMethod)(); }); }

private:
    Object& mObject;
    Method mMethod;
};

typedef const ScopeGuardImplBase& ScopeGuard;

template <class Function, class Argument>
ScopeGuardImpl1<Function, Argument> MakeGuard(Function function, const Argument& argument)
{
    return ScopeGuardImpl1<Function, Argument>(function, argument);
}

template <class Object, class Method>
ObjScopeGuardImpl0<Object, Method> MakeObjGuard(Object& object, Method method)
{
    return ObjScopeGuardImpl0<Object, Method>(object, method);
}

#endif // FRAMEWORK_CORE_GSCOPEGUARD_H
