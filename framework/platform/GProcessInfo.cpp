/*
 * Keeps the single process-information object and owns whichever one is installed.
 */
#include "GProcessInfo.h"

GProcessInfo* GProcessInfo::sProcessInfo = nullptr;

void GProcessInfo::SetInstance(GProcessInfo* processInfo)
{
    if (processInfo == sProcessInfo) return;
    delete sProcessInfo;
    sProcessInfo = processInfo;
}
