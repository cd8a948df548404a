// framework/startup/GAESSupportLayer.h - the counted start and stop of the AES filter.
#ifndef FRAMEWORK_STARTUP_GAESSUPPORTLAYER_H
#define FRAMEWORK_STARTUP_GAESSUPPORTLAYER_H

#include "GCodecSupportLayer.h"
#include "GCryptLibrary.h"

class GAESSupportLayer : public GCodecSupportLayer<GAESSupportLayer>
{
public:
    /// libgcrypt, which the filters also start themselves when no layer did.
    static void StartLibrary() { GCryptLibrary::Initialize(); }
};

#endif // FRAMEWORK_STARTUP_GAESSUPPORTLAYER_H
