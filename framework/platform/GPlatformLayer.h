// framework/platform/GPlatformLayer.h - set-up and tear-down of the platform services.
#ifndef FRAMEWORK_PLATFORM_GPLATFORMLAYER_H
#define FRAMEWORK_PLATFORM_GPLATFORMLAYER_H

#include <cstdint>

/// Use-counted start of the platform layer, run by the framework core layer right after
/// PSystem::Initialize and inside the core's own lock. The first Initialize installs the Windows
/// platform encodings, file-type descriptions, process information and system report, sets the
/// framework's line ending to CR LF and starts COM on the calling thread (a single-threaded
/// apartment); only the matching last Finalize undoes it.
class GPlatformLayer
{
public:
    GPlatformLayer() = delete;

    /// Returns true.
    static bool Initialize();
    /// A call without a matching Initialize leaves the count at 0.
    static void Finalize();

private:
    static int32_t sUseCount;
};

#endif // FRAMEWORK_PLATFORM_GPLATFORMLAYER_H
