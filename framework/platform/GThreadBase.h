// framework/platform/GThreadBase.h - base of the framework's thread classes.
#ifndef FRAMEWORK_PLATFORM_GTHREADBASE_H
#define FRAMEWORK_PLATFORM_GTHREADBASE_H

/// A derived class puts its thread body in Run; Start runs it on a new thread through the
/// implementation's BeginThread. The object must outlive its thread.
template <class Imp>
class GThreadBase
{
public:
    GThreadBase() = default;
    virtual ~GThreadBase() = default;
    GThreadBase(const GThreadBase&) = delete;
    GThreadBase& operator=(const GThreadBase&) = delete;

    /// The thread body.
    virtual void Run() = 0;
    void Start() { Imp::BeginThread(&GThreadBase::Trampoline, this); }

private:
    static void Trampoline(void* self) { static_cast<GThreadBase*>(self)->Run(); }
};

#endif // FRAMEWORK_PLATFORM_GTHREADBASE_H
