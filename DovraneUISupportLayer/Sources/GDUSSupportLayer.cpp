// DovraneUISupportLayer/Sources/GDUSSupportLayer.cpp - the counted start and stop of the product's
// UI support layer.
#include "GDUSSupportLayer.h"

#include "GQtUISupportLayer.h"

namespace {

int32_t sUseCount = 0;

} // namespace

bool GDUSSupportLayer::Initialize()
{
    if (sUseCount++ == 0) GQtUISupportLayer::Initialize();
    return true;
}

void GDUSSupportLayer::Finalize()
{
    if (sUseCount-- == 1) GQtUISupportLayer::Finalize();
    if (sUseCount < 0) sUseCount = 0;
}

int32_t GDUSSupportLayer::GetUseCount()
{
    return sUseCount;
}
