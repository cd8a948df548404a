// framework/startup/GBasicFrameworkLayer.cpp
#include "GBasicFrameworkLayer.h"

#include "GAESSupportLayer.h"
#include "GBasicFrameworkCoreLayer.h"
#include "GDesktopServicesLayer.h"
#include "GFlateSupportLayer.h"
#include "GMD5SupportLayer.h"
#include "GRC4SupportLayer.h"

namespace {

// Either pointer may be null; the start and stop loops test their own one and pass over it.
struct SupportLayer
{
    GBasicFrameworkLayer::StartHook start;
    GBasicFrameworkLayer::StopHook stop;
};

// Rows follow the order of the Place enum, which indexes them, so the two must change together.
SupportLayer sLayers[GBasicFrameworkLayer::PlaceCount] = {
    {&GMD5SupportLayer::Initialize, &GMD5SupportLayer::Finalize},
    {&GFlateSupportLayer::Initialize, &GFlateSupportLayer::Finalize},
    {&GAESSupportLayer::Initialize, &GAESSupportLayer::Finalize},
    {nullptr, nullptr},  // TIFF
    {nullptr, nullptr},  // JBIG2
    {&GRC4SupportLayer::Initialize, &GRC4SupportLayer::Finalize},
    {nullptr, nullptr},  // JPEG 2000
    {nullptr, nullptr},  // JPEG
    {&GDesktopServicesLayer::Initialize, &GDesktopServicesLayer::Finalize},
};

// Stops the layers before `end` in reverse order.
void StopLayersBefore(int end)
{
    // The layer at `end` itself is left out. If RC4 at place 5 fails, places 4 to 0 are visited,
    // and the empty ones are skipped.
    for (int place = end - 1; place >= 0; --place) {
        if (sLayers[place].stop) sLayers[place].stop();
    }
}

} // namespace

GBasicFrameworkLayer::GBasicFrameworkLayer()
{
    Initialize();
}

GBasicFrameworkLayer::~GBasicFrameworkLayer()
{
    try {
        Finalize();
    } catch (...) {
    }
}

void GBasicFrameworkLayer::SetSupportLayer(Place place, StartHook start, StopHook stop)
{
    // A place outside the table is ignored without notice.
    if (place < 0 || place >= PlaceCount) return;
    sLayers[place] = {start, stop};
}

bool GBasicFrameworkLayer::Initialize()
{
    // No layer has run yet, so there is nothing to undo.
    if (!GBasicFrameworkCoreLayer::Initialize()) return false;
    for (int place = 0; place < PlaceCount; ++place) {
        if (!sLayers[place].start) continue;
        bool started = false;
        try {
            started = sLayers[place].start();
        } catch (...) {
            // The failing layer is not stopped, just those before it; then the core share taken at
            // the top is given back.
            StopLayersBefore(place);
            GBasicFrameworkCoreLayer::Finalize();
            throw;
        }
        if (!started) {
            StopLayersBefore(place);
            GBasicFrameworkCoreLayer::Finalize();
            return false;
        }
    }
    return true;
}

void GBasicFrameworkLayer::Finalize()
{
    // No count is kept here: every call runs all the stops, and the codec layers ignore those that
    // exceed their own starts.
    StopLayersBefore(PlaceCount);
    // Last, because the layers are started on top of a running core.
    GBasicFrameworkCoreLayer::Finalize();
}
