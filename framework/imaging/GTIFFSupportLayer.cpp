// framework/imaging/GTIFFSupportLayer.cpp
#include "GTIFFSupportLayer.h"

#include "GBasicFrameworkCoreLayer.h"

// Passes start and stop straight on to the framework core, tied to an object's lifetime or called
// directly, and keeps no count here.
int32_t GTIFFSupportLayer::sInitialized = 0;

GTIFFSupportLayer::GTIFFSupportLayer()
{
    Initialize();
}

GTIFFSupportLayer::~GTIFFSupportLayer()
{
    Finalize();
}

bool GTIFFSupportLayer::Initialize()
{
    return GBasicFrameworkCoreLayer::Initialize();
}

void GTIFFSupportLayer::Finalize()
{
    GBasicFrameworkCoreLayer::Finalize();
}
