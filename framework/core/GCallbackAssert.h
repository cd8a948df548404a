// framework/core/GCallbackAssert.h - the application's hook for failed assertions.
#ifndef FRAMEWORK_CORE_GCALLBACKASSERT_H
#define FRAMEWORK_CORE_GCALLBACKASSERT_H

class GCodeLocation;

/// A replaceable singleton; the trace can hold one too. The framework itself never calls it:
/// modules that assert hand their failures to it.
class GCallbackAssert
{
public:
    virtual ~GCallbackAssert() = default;
    /// A failed assertion: its text and where it failed.
    virtual void HandleAssert(const char* text, const GCodeLocation& location) = 0;

    /// The installed callback, or null.
    static GCallbackAssert* GetInstance();
    /// Deletes the installed callback and installs this one (may be null); from now on
    /// SetDefaultInstance keeps it.
    static void SetInstance(GCallbackAssert* callback);
    /// Acts as SetInstance while no instance has been chosen; afterwards deletes the argument.
    static void SetDefaultInstance(GCallbackAssert* callback);

protected:
    GCallbackAssert() = default;
    GCallbackAssert(const GCallbackAssert&) = default;
    GCallbackAssert& operator=(const GCallbackAssert&) = default;

private:
    static GCallbackAssert* sInstance;
    static bool sInstanceChosen;
};

#endif // FRAMEWORK_CORE_GCALLBACKASSERT_H
