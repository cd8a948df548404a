// framework/imaging/GImageCodecLayers.cpp
#include "GImageCodecLayers.h"

#include "GBasicFrameworkLayer.h"
#include "GJBIG2SupportLayer.h"
#include "GJPEGSupportLayer.h"
#include "GJPXSupportLayer.h"
#include "GTIFFSupportLayer.h"

#include <initializer_list>

// Connects the four image codecs to the framework's start-up by registering a pair of functions,
// one to initialize and one to finalize, under each codec's place, and disconnects them by
// registering null pairs. Neither method runs a codec's functions itself.
void GImageCodecLayers::Install()
{
    GBasicFrameworkLayer::SetSupportLayer(GBasicFrameworkLayer::TIFF, &GTIFFSupportLayer::Initialize,
                                          &GTIFFSupportLayer::Finalize);
    GBasicFrameworkLayer::SetSupportLayer(GBasicFrameworkLayer::JBIG2, &GJBIG2SupportLayer::Initialize,
                                          &GJBIG2SupportLayer::Finalize);
    GBasicFrameworkLayer::SetSupportLayer(GBasicFrameworkLayer::JPX, &GJPXSupportLayer::Initialize,
                                          &GJPXSupportLayer::Finalize);
    GBasicFrameworkLayer::SetSupportLayer(GBasicFrameworkLayer::JPEG, &GJPEGSupportLayer::Initialize,
                                          &GJPEGSupportLayer::Finalize);
}

void GImageCodecLayers::Remove()
{
    // This list must name the same places that Install fills; one left out would keep its
    // functions registered after Remove.
    for (auto place : {GBasicFrameworkLayer::TIFF, GBasicFrameworkLayer::JBIG2, GBasicFrameworkLayer::JPX,
                       GBasicFrameworkLayer::JPEG})
        GBasicFrameworkLayer::SetSupportLayer(place, nullptr, nullptr);
}
