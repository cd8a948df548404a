// framework/imaging/GJPXSupportLayer.cpp
#include "GJPXSupportLayer.h"

#include "GBasicFrameworkCoreLayer.h"

// Counts nested starts so that the framework core and the two optional hooks run when the count
// leaves 0 and when it returns there; the start hook has to be set before the first start to be
// called by it.
int32_t GJPXSupportLayer::sInitialized = 0;
GJPXSupportLayer::LibraryHook GJPXSupportLayer::sStart = nullptr;
GJPXSupportLayer::LibraryHook GJPXSupportLayer::sEnd = nullptr;

GJPXSupportLayer::GJPXSupportLayer()
{
    Initialize();
}

GJPXSupportLayer::~GJPXSupportLayer()
{
    Finalize();
}

void GJPXSupportLayer::SetLibraryHooks(LibraryHook start, LibraryHook end)
{
    sStart = start;
    sEnd = end;
}

bool GJPXSupportLayer::Initialize()
{
    // The count rises even when the core reports failure, so that call needs its Finalize too.
    if (sInitialized++ > 0) return true;
    const bool started = GBasicFrameworkCoreLayer::Initialize();
    if (sStart) sStart();
    return started;
}

void GJPXSupportLayer::Finalize()
{
    // A surplus Finalize stops nothing and leaves the count at 0.
    if (sInitialized <= 0) {
        sInitialized = 0;
        return;
    }
    if (--sInitialized > 0) return;
    if (sEnd) sEnd();
    GBasicFrameworkCoreLayer::Finalize();
}
