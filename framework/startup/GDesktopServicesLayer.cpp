/*
 * A plain counter decides which calls do real work: only the step from 0 to 1 starts the core and
 * then installs the clipboard, and only the step back to 0 undoes both.
 */
#include "GDesktopServicesLayer.h"

#include "GBasicFrameworkCoreLayer.h"
#include "GClipboard.h"
#include "win32/PWin32Clipboard.h"

int32_t GDesktopServicesLayer::sInitialized = 0;

GDesktopServicesLayer::GDesktopServicesLayer() { Initialize(); }

GDesktopServicesLayer::~GDesktopServicesLayer()
{
    try {
        Finalize();
    } catch (...) {
    }
}

bool GDesktopServicesLayer::Initialize()
{
    if (++sInitialized > 1) return true;
    bool started = false;
    try {
        started = GBasicFrameworkCoreLayer::Initialize();
    } catch (...) {
        --sInitialized;
        throw;
    }
    if (!started) {
        --sInitialized;  // a later call must try the start again, not count on a stopped core
        return false;
    }
    GClipboard::SetInstance(new PWin32Clipboard);
    return true;
}

void GDesktopServicesLayer::Finalize()
{
    if (sInitialized <= 0) return;
    if (--sInitialized > 0) return;
    // The reverse of the start: the clipboard goes while the core is still running.
    GClipboard::SetInstance(nullptr);
    GBasicFrameworkCoreLayer::Finalize();
}
