/*
 * Finds the terminal-services session of the current process, lists the sessions present and
 * builds the object name prefix that belongs to a session. The instance methods pass the system's
 * OS code to static counterparts, where HasSessionNamespaces decides whether sessions count at
 * all. The current session is asked for once, at construction, while the list is queried anew on
 * each call.
 */
#include "PWinSessionInfo.h"

#include "PSystem.h"

#include <windows.h>
#include <wtsapi32.h>

namespace {

const GBuffer cGlobalPiece("Global");
const GBuffer cSessionPiece("Session");
const GBuffer cSeparatorPiece("\\");

bool HasSessionNamespaces(int32_t osCode)
{
    return osCode < 3003 || osCode > 3007;
}

} // namespace

PWinSessionInfo::PWinSessionInfo() : mSessionID(QueryCurrentSessionID(PSystem::GetOSCode())) {}

void PWinSessionInfo::GetSessionIDs(GTable<int32_t>& ids) const
{
    GetSessionIDsFor(PSystem::GetOSCode(), ids);
}

GBuffer PWinSessionInfo::GetObjectNamePrefix(int32_t sessionID) const
{
    return GetObjectNamePrefixFor(PSystem::GetOSCode(), sessionID);
}

int32_t PWinSessionInfo::QueryCurrentSessionID(int32_t osCode)
{
    if (!HasSessionNamespaces(osCode)) return -1;
    LPWSTR answer = nullptr;
    DWORD bytes = 0;
    if (!::WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, WTSSessionId, &answer, &bytes))
        return -1;
    int32_t session = -1;
    // For WTSSessionId the buffer holds a DWORD despite its string type, so the size is checked
    // first and the value copied out before the buffer is freed.
    if (answer && bytes >= sizeof(DWORD)) session = static_cast<int32_t>(*reinterpret_cast<const DWORD*>(answer));
    if (answer) ::WTSFreeMemory(answer);
    return session;
}

void PWinSessionInfo::GetSessionIDsFor(int32_t osCode, GTable<int32_t>& ids)
{
    ids.RemoveAll();
    // -1 stands for the global namespace: GetObjectNamePrefixFor turns it into "Global\".
    ids.Append(-1);
    if (!HasSessionNamespaces(osCode)) return;
    PWTS_SESSION_INFOA sessions = nullptr;
    DWORD count = 0;
    if (!::WTSEnumerateSessionsA(WTS_CURRENT_SERVER_HANDLE, 0, 1, &sessions, &count)) return;
    for (DWORD i = 0; i < count; ++i) ids.Append(static_cast<int32_t>(sessions[i].SessionId));
    if (sessions) ::WTSFreeMemory(sessions);
}

GBuffer PWinSessionInfo::GetObjectNamePrefixFor(int32_t osCode, int32_t sessionID)
{
    GBuffer prefix;
    if (!HasSessionNamespaces(osCode)) return prefix;
    if (sessionID < 0) {
        prefix = cGlobalPiece;
        prefix += cSeparatorPiece;
        return prefix;
    }
    prefix = cSessionPiece;
    prefix += cSeparatorPiece;
    prefix += GBuffer(sessionID);
    prefix += cSeparatorPiece;
    return prefix;
}
