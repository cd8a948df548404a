// framework/startup/GFlateSupportLayer.h - the counted start and stop of the Flate filters.
#ifndef FRAMEWORK_STARTUP_GFLATESUPPORTLAYER_H
#define FRAMEWORK_STARTUP_GFLATESUPPORTLAYER_H

#include "GCodecSupportLayer.h"

class GFlateSupportLayer : public GCodecSupportLayer<GFlateSupportLayer>
{
public:
    /// zlib needs no start of its own.
    static void StartLibrary() {}
};

#endif // FRAMEWORK_STARTUP_GFLATESUPPORTLAYER_H
