// framework/startup/GCodecSupportLayer.h - the counted start and stop shared by the codec layers.
#ifndef FRAMEWORK_STARTUP_GCODECSUPPORTLAYER_H
#define FRAMEWORK_STARTUP_GCODECSUPPORTLAYER_H

#include "GBasicFrameworkCoreLayer.h"

#include <cstdint>

/// Each Initialize takes a share of the framework core and returns the core's result; each
/// Finalize gives one back. `Layer` names the layer, so that each keeps a count of its own, and
/// provides `static void StartLibrary()`, run before every share is taken (it must be cheap once
/// done). An object holds one share for its lifetime. Not locked beyond the core's own lock: one
/// thread starts and stops the layers.
template <class Layer>
class GCodecSupportLayer
{
public:
    /// Initialize.
    GCodecSupportLayer() { Initialize(); }
    /// Finalize; a failure of the shut-down is dropped, as a destructor cannot report it.
    ~GCodecSupportLayer()
    {
        try {
            Finalize();
        } catch (...) {
        }
    }
    GCodecSupportLayer(const GCodecSupportLayer&) = delete;
    GCodecSupportLayer& operator=(const GCodecSupportLayer&) = delete;

    /// The core's result; a share is counted only when the core started. Exceptions pass on.
    static bool Initialize()
    {
        Layer::StartLibrary();
        if (!GBasicFrameworkCoreLayer::Initialize()) return false;
        ++sInitialized;
        return true;
    }
    /// A call without a matching Initialize leaves the count at 0 and the core alone.
    static void Finalize()
    {
        if (sInitialized <= 0) return;
        --sInitialized;
        GBasicFrameworkCoreLayer::Finalize();
    }

    /// The shares held.
    static int32_t sInitialized;
};

template <class Layer>
int32_t GCodecSupportLayer<Layer>::sInitialized = 0;

#endif // FRAMEWORK_STARTUP_GCODECSUPPORTLAYER_H
