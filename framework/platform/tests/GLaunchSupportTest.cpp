#include "GLaunchSupport.h"
#include "win32/PWin32LaunchSupport.h"

#include "GFileTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct GLaunchCall
{
    std::string application;
    std::string target;
};

std::vector<GLaunchCall> sCalls;
bool sAnswer = true;

bool RecordLaunch(const GString& application, const GString& target)
{
    sCalls.push_back({Text(application), Text(target)});
    return sAnswer;
}

/// Nothing is opened or started unless a test says so: the system's place is taken by a recorder.
class GLaunchSupportTest : public GFileTestBase
{
protected:
    void SetUp() override
    {
        GFileTestBase::SetUp();
        sCalls.clear();
        sAnswer = true;
        PWin32LaunchSupport::SetLaunchHook(RecordLaunch);
        WriteWhole(Native(Path("Notes.zzq")), "text");
    }
    void TearDown() override
    {
        PWin32LaunchSupport::SetLaunchHook(nullptr);
        GFileTestBase::TearDown();
    }
};

TEST_F(GLaunchSupportTest, RelativePathsAreRefusedBeforeAnythingReachesTheSystem)
{
    const GPathName relative("Notes.zzq");
    GPathName application;
    const std::vector<std::function<void()>> calls = {
        [&] { GLaunchSupport::GetDisplayName(relative); },
        [&] { GLaunchSupport::GetDefaultApplicationFor(relative, application); },
        [&] { GLaunchSupport::OpenInDefaultApplication(relative); },
        [&] { GLaunchSupport::OpenInFileBrowser(relative); },
        [&] { GLaunchSupport::LaunchApplication(relative, false); },
        [&] { GLaunchSupport::OpenInApplication(relative, Path("Notes.zzq")); },
        [&] { GLaunchSupport::OpenInApplication(Path("Notes.zzq"), relative); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(40068, ExceptionIDOf(calls[i]));
    }
    EXPECT_FALSE(GLaunchSupport::TryOpenInFileBrowser(relative));
    EXPECT_TRUE(sCalls.empty());
}

TEST_F(GLaunchSupportTest, OpeningAFileHandsItsNativePathToTheShell)
{
    GLaunchSupport::OpenInDefaultApplication(Path("Notes.zzq"));
    ASSERT_EQ(1u, sCalls.size());
    EXPECT_EQ("", sCalls[0].application);
    EXPECT_EQ(Narrow(Native(Path("Notes.zzq"))), sCalls[0].target);

    sAnswer = false;
    EXPECT_EQ(40072, ExceptionIDOf([&] { GLaunchSupport::OpenInDefaultApplication(Path("Notes.zzq")); }));
}

TEST_F(GLaunchSupportTest, OnlyWebMailAndFileURLsReachTheShell)
{
    struct Row
    {
        const char* url;
        bool opens;
    };
    const Row rows[] = {
        {"http://example.com/a?b=c", true},
        {"HTTPS://example.com", true},
        {"mailto:someone@example.com", true},
        {"file:///C:/docs/a.pdf", true},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"calc.exe", false},
        {"C:\\Windows\\notepad.exe", false},
        {"http:", false},
        {"http:example.com", false},
        {"http:///path", false},
        {"http://example.com/a b", false},
        {"mailto:", false},
        {"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        sCalls.clear();
        const int32_t id = ExceptionIDOf([&] { GLaunchSupport::OpenURLInDefaultWebBrowser(GString(row.url)); });
        EXPECT_EQ(row.opens ? 0 : 40072, id);
        ASSERT_EQ(row.opens ? 1u : 0u, sCalls.size());
        if (row.opens) {
            EXPECT_EQ(row.url, sCalls[0].target);
        }
    }
}

TEST_F(GLaunchSupportTest, FileBrowserOnAMissingPathStartsNothing)
{
    EXPECT_EQ(40010, ExceptionIDOf([&] { GLaunchSupport::OpenInFileBrowser(Path("missing.txt")); }));
    EXPECT_FALSE(GLaunchSupport::TryOpenInFileBrowser(Path("missing")));
    EXPECT_TRUE(sCalls.empty());
}

TEST_F(GLaunchSupportTest, OnlyApplicationsAreLaunched)
{
    EXPECT_EQ(40053, ExceptionIDOf([&] { GLaunchSupport::LaunchApplication(Path("Notes.zzq"), false); }));
    EXPECT_EQ(40053, ExceptionIDOf([&] { GLaunchSupport::OpenInApplication(Path("Notes.zzq"), Path("Notes.zzq")); }));
    EXPECT_TRUE(sCalls.empty());
}

TEST_F(GLaunchSupportTest, DisplayNameAndDefaultApplication)
{
    EXPECT_EQ("Notes.zzq", Text(GLaunchSupport::GetDisplayName(Path("Notes.zzq"))));
    EXPECT_EQ("", Text(GLaunchSupport::GetDisplayName(Path("missing.zzq"))));

    GPathName application;
    for (const char* leaf : {"Notes.zzq", "missing.zzq"}) {
        SCOPED_TRACE(leaf);
        EXPECT_EQ(40072, ExceptionIDOf([&] { GLaunchSupport::GetDefaultApplicationFor(Path(leaf), application); }));
    }
}

} // namespace
