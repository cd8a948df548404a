// framework/imaging/GJPEGSupportLayer.cpp
#include "GJPEGSupportLayer.h"

#include "GBasicFrameworkCoreLayer.h"

// Passes start and stop on to the framework core; the constructor and destructor pair the two
// calls, and no count is kept here.
int32_t GJPEGSupportLayer::sInitialized = 0;

GJPEGSupportLayer::GJPEGSupportLayer()
{
    Initialize();
}

GJPEGSupportLayer::~GJPEGSupportLayer()
{
    Finalize();
}

bool GJPEGSupportLayer::Initialize()
{
    return GBasicFrameworkCoreLayer::Initialize();
}

void GJPEGSupportLayer::Finalize()
{
    GBasicFrameworkCoreLayer::Finalize();
}
