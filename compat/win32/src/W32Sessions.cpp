// Terminal-services sessions, from the settings W32_SESSION and W32_SESSIONS.
#include "W32NamedObjects.h"

#include "W32Internal.h"

#include <wtsapi32.h>

#include <cstdlib>
#include <cstring>

namespace w32 {
namespace {

/// Decimal digits to a session ID; false for anything else or a value above 32 bits.
bool ParseDecimal(const std::string& text, DWORD& value)
{
    // Ten digits stay below 10^10, so the 64-bit sum cannot overflow before the range check.
    // 4294967294 is the highest value accepted.
    if (text.empty() || text.size() > 10) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + uint64_t(c - '0');
    }
    if (v > 0xFFFFFFFEu) return false;  // 0xFFFFFFFF is WTS_CURRENT_SESSION
    // Written on success alone; CurrentSession relies on this to keep its default of 1 when the
    // setting is missing or malformed.
    value = DWORD(v);
    return true;
}

// The current session is tested first, so session 0 is called "Console" when it is the current
// one. Session 2, if not current, is "RDP-Tcp#2".
std::string StationName(DWORD session)
{
    if (session == CurrentSession()) return "Console";
    if (session == 0) return "Services";
    return "RDP-Tcp#" + std::to_string(session);
}

} // namespace

DWORD CurrentSession()
{
    DWORD session = 1;
    ParseDecimal(Setting("W32_SESSION"), session);
    return session;
}

// Keeps the setting's order, drops repeated and malformed parts, and adds the current session if
// it is missing, so the list is not empty. "2,x,2,5" with current session 1 gives 2, 5, 1. Blanks
// make a part malformed.
std::vector<DWORD> SessionList()
{
    std::vector<DWORD> sessions;
    const std::string setting = Setting("W32_SESSIONS", "0,1");
    size_t start = 0;
    // With `<=` an empty part at the very end is still visited, where substr is allowed to start;
    // `start` then passes the size and the loop ends.
    while (start <= setting.size()) {
        size_t end = setting.find(',', start);
        if (end == std::string::npos) end = setting.size();
        DWORD session = 0;
        if (ParseDecimal(setting.substr(start, end - start), session)) {
            bool seen = false;
            for (DWORD s : sessions) seen = seen || s == session;
            if (!seen) sessions.push_back(session);
        }
        start = end + 1;
    }
    const DWORD current = CurrentSession();
    bool listed = false;
    for (DWORD s : sessions) listed = listed || s == current;
    if (!listed) sessions.push_back(current);
    return sessions;
}

} // namespace w32

// The buffer is typed as text, but for WTSSessionId it holds a DWORD that the caller must cast
// back, then release with WTSFreeMemory.
BOOL WTSQuerySessionInformationW(HANDLE server, DWORD sessionId, WTS_INFO_CLASS infoClass, LPWSTR* buffer,
                                 DWORD* bytesReturned)
{
    if (!buffer || !bytesReturned || server != WTS_CURRENT_SERVER_HANDLE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (infoClass != WTSSessionId) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    DWORD session = sessionId;
    if (session == WTS_CURRENT_SESSION) {
        session = w32::CurrentSession();
    } else {
        // A given session must be one that SessionList knows; the answer is then the same number.
        bool known = false;
        for (DWORD s : w32::SessionList()) known = known || s == session;
        if (!known) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
    }
    auto* answer = static_cast<DWORD*>(std::malloc(sizeof(DWORD)));
    if (!answer) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    *answer = session;
    *buffer = reinterpret_cast<LPWSTR>(answer);
    *bytesReturned = sizeof(DWORD);
    return TRUE;
}

BOOL WTSEnumerateSessionsA(HANDLE server, DWORD reserved, DWORD version, PWTS_SESSION_INFOA* sessionInfo, DWORD* count)
{
    if (!sessionInfo || !count || server != WTS_CURRENT_SERVER_HANDLE || reserved != 0 || version != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::vector<DWORD> sessions = w32::SessionList();
    std::vector<std::string> names;
    // Adds up the exact size first. Sessions 0 and 1, with 1 current, need two records and 9 + 8 =
    // 17 bytes for "Services" and "Console" with their NULs.
    size_t bytes = sessions.size() * sizeof(WTS_SESSION_INFOA);
    for (DWORD session : sessions) {
        names.push_back(w32::StationName(session));
        bytes += names.back().size() + 1;
    }
    // The records first, their names after them, all in one block as Windows gives it.
    auto* block = static_cast<char*>(std::malloc(bytes));
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    auto* records = reinterpret_cast<WTS_SESSION_INFOA*>(block);
    char* text = block + sessions.size() * sizeof(WTS_SESSION_INFOA);
    for (size_t i = 0; i < sessions.size(); ++i) {
        records[i].SessionId = sessions[i];
        records[i].State = sessions[i] == w32::CurrentSession() ? WTSActive : WTSDisconnected;
        // The name pointers lead into the same block, so one WTSFreeMemory releases everything and
        // ends the life of the names too.
        records[i].pWinStationName = text;
        std::memcpy(text, names[i].c_str(), names[i].size() + 1);
        text += names[i].size() + 1;
    }
    *sessionInfo = records;
    *count = static_cast<DWORD>(sessions.size());
    return TRUE;
}

void WTSFreeMemory(void* memory)
{
    std::free(memory);
}
