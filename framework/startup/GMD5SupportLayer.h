// framework/startup/GMD5SupportLayer.h - the counted start and stop of the MD5 digest.
#ifndef FRAMEWORK_STARTUP_GMD5SUPPORTLAYER_H
#define FRAMEWORK_STARTUP_GMD5SUPPORTLAYER_H

#include "GCodecSupportLayer.h"
#include "GCryptLibrary.h"

class GMD5SupportLayer : public GCodecSupportLayer<GMD5SupportLayer>
{
public:
    /// libgcrypt, which the filters also start themselves when no layer did.
    static void StartLibrary() { GCryptLibrary::Initialize(); }
};

#endif // FRAMEWORK_STARTUP_GMD5SUPPORTLAYER_H
