/*
 * Starts and stops the channel's manager on top of the framework under one shared count, so users
 * can nest their calls. The call that finds the count at 0 does the start, and the one that brings
 * it back to 0 does the stop, manager first because it was started after the framework. Each
 * successful start needs its own stop.
 */
#include "GPPIPCSupportLayer.h"

#include "GBasicFrameworkCoreLayer.h"
#include "GPPIPCManager.h"
#include "GStringPoolSupport.h"

namespace {

const GStringPoolDataStruct cChannelStrings[] = {
    {30050000, "Could not create the semaphore (common resources lock)"},
    {-1, "Could not lock the semaphore"},
    {-1, "Could not unlock the semaphore"},
    {-1, "Named semaphore already exist but could not unlink"},
    {-1, "Launch"},
    {-1, "Delete"},
    {-1, "Make Drop"},
    {-1, "Manual Reset"},
    {-1, "Reset"},
};
constexpr int32_t cChannelStringCount = sizeof cChannelStrings / sizeof cChannelStrings[0];

} // namespace

int32_t GPPIPCSupportLayer::sUseCount = 0;
bool GPPIPCSupportLayer::sCoreStarted = false;

bool GPPIPCSupportLayer::Initialize()
{
    if (sUseCount++ > 0) return true;
    bool managerMade = false;
    try {
        sCoreStarted = GBasicFrameworkCoreLayer::Initialize();
        GPPIPCManager::Initialize();
        managerMade = true;
        GStringPoolSupport::AddStringPoolData(GBuffer("enUS"), "WinAnsiEncoding", cChannelStrings, cChannelStringCount,
                                              false);
    } catch (...) {
        // Left raised, the count would make every later call report success without a manager.
        if (managerMade) GPPIPCManager::Finalize();
        // The flag goes down before the framework is released, so a throw there cannot leave it
        // set. The inner catch drops that second exception, and the rethrow below passes on the
        // one that stopped the start.
        if (sCoreStarted) {
            sCoreStarted = false;
            try {
                GBasicFrameworkCoreLayer::Finalize();
            } catch (...) {
            }
        }
        sUseCount = 0;
        throw;
    }
    return true;
}

void GPPIPCSupportLayer::Finalize()
{
    if (sUseCount <= 0) {
        sUseCount = 0;
        return;
    }
    if (--sUseCount > 0) return;
    GPPIPCManager::Finalize();
    if (sCoreStarted) {
        sCoreStarted = false;
        GBasicFrameworkCoreLayer::Finalize();
    }
}
