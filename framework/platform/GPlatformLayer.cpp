/*
 * Installs the Windows implementations behind the framework's encoding, file type, process and
 * system interfaces, and starts COM. A use count pairs the calls: the first Initialize sets up,
 * the last Finalize takes down.
 */
#include "GPlatformLayer.h"

#include "GBufferSupport.h"
#include "GFileType.h"
#include "GPlatformEncodingFactory.h"
#include "GProcessInfo.h"
#include "GSystemInfo.h"
#include "win32/PWinFileTypeImp.h"
#include "win32/PWinPlatformEncodingFactory.h"
#include "win32/PWin32SystemInfo.h"
#include "win32/PWinProcessInfo.h"

#include <windows.h>
#include <objbase.h>

int32_t GPlatformLayer::sUseCount = 0;

bool GPlatformLayer::Initialize()
{
    if (sUseCount++ > 0) return true;
    GPlatformEncodingFactory::SetInstance(new PWinPlatformEncodingFactory);
    GFileType::SetFileTypeImp(new PWinFileTypeImp);
    GProcessInfo::SetInstance(new PWinProcessInfo);
    GSystemInfo::SetInstance(new PWin32SystemInfo);
    GBufferSupport::SetLineEnding(true, true);
    // S_FALSE or a different apartment already on this thread are no obstacle.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    return true;
}

void GPlatformLayer::Finalize()
{
    // A surplus Finalize has no effect, so the next Initialize still installs everything.
    if (sUseCount <= 0) {
        sUseCount = 0;
        return;
    }
    // COM is initialised per thread, so the last Finalize belongs on the thread of the first
    // Initialize.
    if (--sUseCount > 0) return;
    ::CoUninitialize();
    GSystemInfo::SetInstance(nullptr);
    GProcessInfo::SetInstance(nullptr);
    GPlatformEncodingFactory::SetInstance(nullptr);
    GFileType::SetFileTypeImp(nullptr);
}
