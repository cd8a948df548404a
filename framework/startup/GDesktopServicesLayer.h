// framework/startup/GDesktopServicesLayer.h - the counted start and stop of the desktop services.
#ifndef FRAMEWORK_STARTUP_GDESKTOPSERVICESLAYER_H
#define FRAMEWORK_STARTUP_GDESKTOPSERVICESLAYER_H

#include <cstdint>

/// Starts the framework core and installs the Windows clipboard on the first Initialize; the
/// Finalize that brings the count back to 0 removes the clipboard and stops the core. An object
/// of the class holds one share for its lifetime. Not locked: one thread starts and stops it.
class GDesktopServicesLayer
{
public:
    /// Initialize.
    GDesktopServicesLayer();
    /// Finalize; a failure of the shut-down is dropped, as a destructor cannot report it.
    ~GDesktopServicesLayer();
    GDesktopServicesLayer(const GDesktopServicesLayer&) = delete;
    GDesktopServicesLayer& operator=(const GDesktopServicesLayer&) = delete;

    /// The core's result on the first call, true on later ones. When the core does not start
    /// (false or an exception, which passes on) the count goes back, so that a later call
    /// starts from scratch.
    static bool Initialize();
    /// A call without a matching Initialize leaves the count at 0.
    static void Finalize();

private:
    static int32_t sInitialized;
};

#endif // FRAMEWORK_STARTUP_GDESKTOPSERVICESLAYER_H
