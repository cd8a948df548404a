// framework/imaging/GTIFFSupportLayer.h - the layer object of the TIFF library's fax codecs.
#ifndef FRAMEWORK_IMAGING_GTIFFSUPPORTLAYER_H
#define FRAMEWORK_IMAGING_GTIFFSUPPORTLAYER_H

#include <cstdint>

/// Starts and stops the framework for the TIFF library's fax codecs: each Initialize takes one share of the framework
/// core, each Finalize gives one back. An object holds one share for its lifetime.
class GTIFFSupportLayer
{
public:
    GTIFFSupportLayer();
    ~GTIFFSupportLayer();
    GTIFFSupportLayer(const GTIFFSupportLayer&) = delete;
    GTIFFSupportLayer& operator=(const GTIFFSupportLayer&) = delete;

    /// What the framework core's Initialize gives.
    static bool Initialize();
    static void Finalize();

    /// Part of the exported interface; the codec needs no start of its own, so it stays 0.
    static int32_t sInitialized;
};

#endif // FRAMEWORK_IMAGING_GTIFFSUPPORTLAYER_H
