// framework/platform/win32/PWinSessionInfo.h - the session service over terminal services.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWINSESSIONINFO_H
#define FRAMEWORK_PLATFORM_WIN32_PWINSESSIONINFO_H

#include "GSessionInfo.h"

#include <cstdint>

/// Windows 2000 to XP x64 (OS codes 3003 to 3007) have no per-session namespaces: there the
/// current session is -1, the list is just -1 and every prefix is empty. Failing system queries
/// are not reported: the session stays -1 and the list holds only -1.
class PWinSessionInfo : public GSessionInfo
{
public:
    /// Asks the system for the current session once.
    PWinSessionInfo();

    int32_t GetCurrentSessionID() const override { return mSessionID; }
    void GetSessionIDs(GTable<int32_t>& ids) const override;
    GBuffer GetObjectNamePrefix(int32_t sessionID) const override;

    /// The answers on the system of an OS code (PSystem::GetOSCode).
    static int32_t QueryCurrentSessionID(int32_t osCode);
    static void GetSessionIDsFor(int32_t osCode, GTable<int32_t>& ids);
    static GBuffer GetObjectNamePrefixFor(int32_t osCode, int32_t sessionID);

private:
    int32_t mSessionID;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWINSESSIONINFO_H
