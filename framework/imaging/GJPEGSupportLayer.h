// framework/imaging/GJPEGSupportLayer.h - the layer object of the JPEG (DCT) codec.
#ifndef FRAMEWORK_IMAGING_GJPEGSUPPORTLAYER_H
#define FRAMEWORK_IMAGING_GJPEGSUPPORTLAYER_H

#include <cstdint>

/// Starts and stops the framework for the JPEG (DCT) codec: each Initialize takes one share of the framework
/// core, each Finalize gives one back. An object holds one share for its lifetime.
class GJPEGSupportLayer
{
public:
    GJPEGSupportLayer();
    ~GJPEGSupportLayer();
    GJPEGSupportLayer(const GJPEGSupportLayer&) = delete;
    GJPEGSupportLayer& operator=(const GJPEGSupportLayer&) = delete;

    /// What the framework core's Initialize gives.
    static bool Initialize();
    static void Finalize();

    /// Part of the exported interface; the codec needs no start of its own, so it stays 0.
    static int32_t sInitialized;
};

#endif // FRAMEWORK_IMAGING_GJPEGSUPPORTLAYER_H
