// framework/imaging/GJBIG2SupportLayer.h - the layer object of the JBIG2 codec.
#ifndef FRAMEWORK_IMAGING_GJBIG2SUPPORTLAYER_H
#define FRAMEWORK_IMAGING_GJBIG2SUPPORTLAYER_H

#include <cstdint>

/// Starts and stops the framework for the JBIG2 codec: each Initialize takes one share of the framework
/// core, each Finalize gives one back. An object holds one share for its lifetime.
class GJBIG2SupportLayer
{
public:
    GJBIG2SupportLayer();
    ~GJBIG2SupportLayer();
    GJBIG2SupportLayer(const GJBIG2SupportLayer&) = delete;
    GJBIG2SupportLayer& operator=(const GJBIG2SupportLayer&) = delete;

    /// What the framework core's Initialize gives.
    static bool Initialize();
    static void Finalize();

    /// Part of the exported interface; the codec needs no start of its own, so it stays 0.
    static int32_t sInitialized;
};

#endif // FRAMEWORK_IMAGING_GJBIG2SUPPORTLAYER_H
