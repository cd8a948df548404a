#include "GPlatformTestSupport.h"
#include "GSessionInfo.h"
#include "GTable.h"
#include "PSystem.h"
#include "win32/PWinSessionInfo.h"

#include <windows.h>
#include <wtsapi32.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PWinSessionInfoTest : public GPlatformTestBase
{
};

std::string AsText(const GBuffer& bytes)
{
    // The explicit length keeps zero bytes the buffer may hold, so a prefix with a stray trailing
    // zero fails the comparison.
    return std::string(reinterpret_cast<const char*>(bytes.GetPtr()), static_cast<size_t>(bytes.GetLength()));
}

std::vector<int32_t> Sessions(int32_t osCode)
{
    GTable<int32_t> ids;
    ids.Append(99);  // the table is emptied first
    PWinSessionInfo::GetSessionIDsFor(osCode, ids);
    std::vector<int32_t> out;
    for (int32_t i = 0; i < ids.GetCount(); ++i) out.push_back(ids[i]);
    return out;
}

TEST_F(PWinSessionInfoTest, ObjectNamePrefixBySystemAndSession)
{
    struct Row { int32_t osCode, session; const char* prefix; };
    // Codes 3000 and 3002 lie below the range without prefixes, so the rows test both of its ends.
    // Session -5 expects the same global prefix as -1, while session 0 has a namespace of its own.
    const Row rows[] = {
        {3003, -1, ""}, {3005, 2, ""}, {3007, -1, ""}, {3007, 0, ""},
        {3008, -1, "Global\\"}, {3008, 1, "Session\\1\\"}, {3011, -1, "Global\\"}, {3011, 2, "Session\\2\\"},
        {3011, 0, "Session\\0\\"}, {3016, 12, "Session\\12\\"}, {3000, -5, "Global\\"}, {3002, 3, "Session\\3\\"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.osCode) + " session " + std::to_string(r.session));
        EXPECT_EQ(r.prefix, AsText(PWinSessionInfo::GetObjectNamePrefixFor(r.osCode, r.session)));
    }
}

TEST_F(PWinSessionInfoTest, NoSessionsWithoutSessionNamespaces)
{
    for (int32_t code = 3003; code <= 3007; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(-1, PWinSessionInfo::QueryCurrentSessionID(code));
        EXPECT_EQ(std::vector<int32_t>{-1}, Sessions(code));
    }
}

TEST_F(PWinSessionInfoTest, SessionsAreTheSystemsBehindTheGlobalNamespace)
{
    // The stand-in's sessions; Windows ignores these and tells its own.
    GScopedSetting current("W32_SESSION", "2");
    GScopedSetting all("W32_SESSIONS", "0,1,2");
    LPWSTR answer = nullptr;
    DWORD bytes = 0;
    // Stays -1 when the query fails, so the class is expected to report a failure as -1 too.
    int32_t expectedCurrent = -1;
    if (WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, WTSSessionId, &answer, &bytes)) {
        // For WTSSessionId the returned buffer holds a number, not text, in spite of its pointer
        // type.
        expectedCurrent = static_cast<int32_t>(*reinterpret_cast<DWORD*>(answer));
        WTSFreeMemory(answer);
    }
    // The list starts with -1, ahead of the system's sessions, and is just that entry when the
    // enumeration fails. Vectors compare element by element, so the system's order must be kept as
    // well.
    std::vector<int32_t> expectedList{-1};
    PWTS_SESSION_INFOA sessions = nullptr;
    DWORD count = 0;
    if (WTSEnumerateSessionsA(WTS_CURRENT_SERVER_HANDLE, 0, 1, &sessions, &count)) {
        for (DWORD i = 0; i < count; ++i) expectedList.push_back(static_cast<int32_t>(sessions[i].SessionId));
        if (sessions) WTSFreeMemory(sessions);
    }
    for (int32_t code : {3008, 3011, 3016}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(expectedCurrent, PWinSessionInfo::QueryCurrentSessionID(code));
        EXPECT_EQ(expectedList, Sessions(code));
    }
    // The system's current session is among the sessions it lists.
    if (expectedCurrent >= 0) {
        bool listed = false;
        for (int32_t id : expectedList) listed = listed || id == expectedCurrent;
        EXPECT_TRUE(listed);
    }
}

TEST_F(PWinSessionInfoTest, SingletonAnswersForThisSystem)
{
    GSessionInfo* info = GSessionInfo::GetInstance();
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(info, GSessionInfo::GetInstance());
    const int32_t code = PSystem::GetOSCode();
    const int32_t session = info->GetCurrentSessionID();
    EXPECT_EQ(AsText(PWinSessionInfo::GetObjectNamePrefixFor(code, session)),
              AsText(info->GetObjectNamePrefix(session)));
    EXPECT_EQ(AsText(PWinSessionInfo::GetObjectNamePrefixFor(code, -1)), AsText(info->GetObjectNamePrefix(-1)));
    GTable<int32_t> ids;
    info->GetSessionIDs(ids);
    // An assertion that ends the test, since the next line reads the first entry.
    ASSERT_GT(ids.GetCount(), 0);
    EXPECT_EQ(-1, ids[0]);
}

} // namespace
