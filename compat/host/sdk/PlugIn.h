// compat/host/sdk/PlugIn.h - what a module gives the host: its entry, the factories of its
// implementations and its classes (the resource data that says which implementation serves which
// interface of which class).
#ifndef COMPAT_HOST_SDK_PLUGIN_H
#define COMPAT_HOST_SDK_PLUGIN_H

#include "IPMUnknown.h"

#include <cstddef>
#include <initializer_list>
#include <new>

/// Constructs an implementation in `memory` that the host provides (its size as registered),
/// for the owner object it becomes part of; returns its IPMUnknown.
typedef IPMUnknown* (*CreateImplementationProc)(void* memory, IPMUnknown* owner);
/// Runs the implementation's destructor; the host frees the memory.
typedef void (*DestroyImplementationProc)(void* memory);

/// Adds an implementation to the host's factory list. Modules call it while they are loaded,
/// from static registrations.
void RegisterImplementation(ImplementationID implementation, CreateImplementationProc create,
                            DestroyImplementationProc destroy, size_t size);

/// One interface of a class and the implementation that serves it.
struct ClassInterface
{
    PMIID interfaceID;
    ImplementationID implementation;
};

/// Declares a class of the module. The host makes one object of each class when it loads the
/// module, with its implementations in the order given, and destroys them in reverse order.
void RegisterClassDescription(ClassID classID, std::initializer_list<ClassInterface> interfaces);

/// A static registration of implementation T, constructed as T(owner).
template <class T> class ImplementationRegistration
{
public:
    explicit ImplementationRegistration(ImplementationID implementation)
    {
        RegisterImplementation(implementation, &Create, &Destroy, sizeof(T));
    }

private:
    static IPMUnknown* Create(void* memory, IPMUnknown* owner) { return new (memory) T(owner); }
    static void Destroy(void* memory) { static_cast<T*>(memory)->~T(); }
};

/// A static declaration of a class.
class ClassRegistration
{
public:
    ClassRegistration(ClassID classID, std::initializer_list<ClassInterface> interfaces)
    {
        RegisterClassDescription(classID, interfaces);
    }
};

/// The module's plug-in object, which its entry function GetPlugIn gives.
class IPlugIn
{
public:
    /// The module's own file, which its entry code records for resource access.
    virtual const char* GetModulePath() const = 0;

protected:
    ~IPlugIn() = default;
};

/// The module's entry function, which every module carries (the SDK's plug-in entry object).
extern "C" IPlugIn* GetPlugIn();

#endif // COMPAT_HOST_SDK_PLUGIN_H
