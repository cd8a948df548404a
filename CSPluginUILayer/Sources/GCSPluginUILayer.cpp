// CSPluginUILayer/Sources/GCSPluginUILayer.cpp
#include "GCSPluginUILayer.h"

#include "GCSPUUserMessage.h"
#include "GCSPluginLayer.h"
#include "GQtUISupportLayer.h"

// Joins the Qt layer, the plug-in layer and the message service under one use count, undoing the
// Qt start if the plug-in layer throws.
int32_t GCSPluginUILayer::sUseCount = 0;

void GCSPluginUILayer::Initialize()
{
    if (sUseCount > 0) {
        ++sUseCount;
        return;
    }
    GQtUISupportLayer::Initialize();
    try {
        GCSPluginLayer::Initialize();
    } catch (...) {
        GQtUISupportLayer::Finalize();
        throw;
    }
    GUserMessage::SetInstance(new GCSPUUserMessage);
    sUseCount = 1;
}

void GCSPluginUILayer::Finalize()
{
    if (sUseCount <= 0) return;
    if (--sUseCount > 0) return;
    // The service goes first, while the Qt layer that its boxes need still runs.
    GUserMessage::SetInstance(nullptr);
    GCSPluginLayer::Finalize();
    GQtUISupportLayer::Finalize();
}
