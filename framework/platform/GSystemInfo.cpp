/*
 * Keeps the single report object and owns whichever one is installed.
 */
#include "GSystemInfo.h"

GSystemInfo* GSystemInfo::sInstance = nullptr;

void GSystemInfo::SetInstance(GSystemInfo* systemInfo)
{
    if (systemInfo == sInstance) return;
    delete sInstance;
    sInstance = systemInfo;
}
