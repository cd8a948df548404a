// framework/startup/GBasicFrameworkCoreLayer.h - the counted start and stop of the framework.
#ifndef FRAMEWORK_STARTUP_GBASICFRAMEWORKCORELAYER_H
#define FRAMEWORK_STARTUP_GBASICFRAMEWORKCORELAYER_H

#include <cstdint>

/// Starts and stops every process-wide framework service in one fixed order each. Calls are
/// counted under one re-entrant lock: the first Initialize starts the services, later ones only
/// count, and the Finalize that brings the count back to 0 stops them, so several users may
/// share the framework and several threads may start it at once. An object of the class holds
/// one share for its lifetime.
class GBasicFrameworkCoreLayer
{
public:
    /// Initialize.
    GBasicFrameworkCoreLayer();
    /// Finalize; a failure of the shut-down is dropped, as a destructor cannot report it.
    ~GBasicFrameworkCoreLayer();
    GBasicFrameworkCoreLayer(const GBasicFrameworkCoreLayer&) = delete;
    GBasicFrameworkCoreLayer& operator=(const GBasicFrameworkCoreLayer&) = delete;

    /// True when the framework is started. False when the platform does not start; the count
    /// then stays 0. When a service's start throws, the services started before it are stopped
    /// again in shut-down order and the count goes back to 0 before the exception passes on, so
    /// a later Initialize starts from scratch.
    static bool Initialize();
    /// Gives one share back; the last one stops the services. A failing step does not stop the
    /// later ones: when all have run, the first failure is thrown, the framework stopped. A
    /// GException of the preferences' shut-down (a file that cannot be written) is dropped.
    /// Every call, last or not, gives the allocator's free lists back to the heap. A call on a
    /// stopped framework keeps the count at 0.
    static void Finalize();

    // Test support

    /// Called with a step's name ("GSignalBase::Initialize") before each start-up and shut-down
    /// step, under the core lock; an exception it throws counts as that step's failure.
    using StepHook = void (*)(const char* step);
    /// Installs the hook, or none for null.
    static void SetStepHook(StepHook hook);
    /// The use count.
    static int32_t GetUseCount();

private:
    /// The encodings, the allocator's idler, the progress centre and the trace.
    static void InitializeSingletons();
    static void FinalizeSingletons();
    /// The string pool and the built-in texts, the language cache.
    static void InitializeStrings();
    /// The language cache, then the string pool.
    static void FinalizeStrings();
    /// The shut-down steps: all of them, or when undoing a failed start-up only those that
    /// stop a service the start-up got to start.
    static void StopServices(bool undo);

    static int32_t sInitialized;
};

#endif // FRAMEWORK_STARTUP_GBASICFRAMEWORKCORELAYER_H
