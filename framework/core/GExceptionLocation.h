// framework/core/GExceptionLocation.h - what the current thread is doing, for the exceptions it makes.
#ifndef FRAMEWORK_CORE_GEXCEPTIONLOCATION_H
#define FRAMEWORK_CORE_GEXCEPTIONLOCATION_H

#include "GFastAllocatable.h"
#include "GLngString.h"
#include "GString.h"
#include "GThreadLocalTable.h"

#include <cstdint>

class GPathName;

/// One entry of a thread's context stack. Entries hold pointers to their maker's arguments, never
/// copies, and describe themselves only when an exception is made.
class GExceptionContext : public GFastAllocatable
{
public:
    virtual ~GExceptionContext() = default;
    GExceptionContext(const GExceptionContext&) = delete;
    GExceptionContext& operator=(const GExceptionContext&) = delete;
    virtual GLngString GetLngDescription() const = 0;

protected:
    GExceptionContext() = default;
};

/// Pushes one context entry on the current thread's stack for its scope; an exception made
/// inside takes the innermost entry as its context. The arguments must outlive the object.
class GExceptionLocation
{
public:
    /// The message of the ID.
    explicit GExceptionLocation(int32_t id);
    /// The text itself.
    explicit GExceptionLocation(const GString& text);
    /// The path's native form.
    explicit GExceptionLocation(const GPathName& path);
    /// The message of the ID with the native forms of two paths as "%1" and "%2"
    /// (40075 "Moving %1 to %2" and its kin).
    GExceptionLocation(int32_t id, const GPathName& first, const GPathName& second);
    /// Pops the innermost entry of the current thread; an empty stack stays as it is.
    ~GExceptionLocation();
    GExceptionLocation(const GExceptionLocation&) = delete;
    GExceptionLocation& operator=(const GExceptionLocation&) = delete;

    /// The innermost entry's description, or an empty message when the thread has none.
    static GLngString GetLngDescription();

    /// The native form of a path. Path names belong to the platform layer, which installs this
    /// as the program starts; without it a path renders empty.
    using PathText = GString (*)(const GPathName& path);
    static void SetPathTextHook(PathText hook);

private:
    /// Takes over the entry: appends it, or deletes it when that fails.
    static void Push(GExceptionContext* context);

    static GThreadLocalTable<GExceptionContext*> sContextStack;
};

#endif // FRAMEWORK_CORE_GEXCEPTIONLOCATION_H
