// framework/startup/GRC4SupportLayer.h - the counted start and stop of the RC4 filter.
#ifndef FRAMEWORK_STARTUP_GRC4SUPPORTLAYER_H
#define FRAMEWORK_STARTUP_GRC4SUPPORTLAYER_H

#include "GCodecSupportLayer.h"
#include "GCryptLibrary.h"

class GRC4SupportLayer : public GCodecSupportLayer<GRC4SupportLayer>
{
public:
    /// libgcrypt, which the filters also start themselves when no layer did.
    static void StartLibrary() { GCryptLibrary::Initialize(); }
};

#endif // FRAMEWORK_STARTUP_GRC4SUPPORTLAYER_H
