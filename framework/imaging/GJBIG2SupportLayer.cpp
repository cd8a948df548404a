// framework/imaging/GJBIG2SupportLayer.cpp
#include "GJBIG2SupportLayer.h"

#include "GBasicFrameworkCoreLayer.h"

// Passes start and stop on to the framework core; the constructor and destructor pair the two
// calls, and no count is kept here.
int32_t GJBIG2SupportLayer::sInitialized = 0;

GJBIG2SupportLayer::GJBIG2SupportLayer()
{
    Initialize();
}

GJBIG2SupportLayer::~GJBIG2SupportLayer()
{
    Finalize();
}

bool GJBIG2SupportLayer::Initialize()
{
    return GBasicFrameworkCoreLayer::Initialize();
}

void GJBIG2SupportLayer::Finalize()
{
    GBasicFrameworkCoreLayer::Finalize();
}
