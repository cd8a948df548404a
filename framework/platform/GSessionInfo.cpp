/*
 * Binds the session service to its Windows implementation, owned by a function-local static.
 */
#include "GSessionInfo.h"

#include "win32/PWinSessionInfo.h"

#include <memory>

GSessionInfo* GSessionInfo::GetInstance()
{
    static const std::unique_ptr<GSessionInfo> sInstance(new PWinSessionInfo);
    return sInstance.get();
}
