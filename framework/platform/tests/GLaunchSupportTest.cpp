/*
 * Tests the facade that opens files, folders and URLs or starts applications, without starting
 * anything. A hook takes the system's place: it records each application and target that would
 * have been launched and answers with a preset result. Each test then compares two things, the
 * exception ID of the call and the list of recorded launches, so a refusal must both throw and
 * leave the list empty. The list and the answer are globals that are reset before each test, and
 * loops clear the list themselves between rows.
 */
#include "GLaunchSupport.h"
#include "win32/PWin32LaunchSupport.h"

#include "GFileTestSupport.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One launch as the hook received it, converted to narrow text. The application is empty when the
// system is to choose it.
struct GLaunchCall
{
    std::string application;
    std::string target;
};

std::vector<GLaunchCall> sCalls;
// What the hook reports back; false plays a launch that the system turned down.
bool sAnswer = true;

// A plain function rather than a lambda with captures, which is why its state lives in the globals
// above.
bool RecordLaunch(const GString& application, const GString& target)
{
    sCalls.push_back({Text(application), Text(target)});
    return sAnswer;
}

/// Nothing is opened or started unless a test says so: the system's place is taken by a recorder,
/// installed through the facade as higher layers install it.
class GLaunchSupportTest : public GFileTestBase
{
protected:
    void SetUp() override
    {
        GFileTestBase::SetUp();
        sCalls.clear();
        sAnswer = true;
        GLaunchSupport::SetLaunchHook(RecordLaunch);
        // This file exists for every test. Its extension has no default application, which the
        // last test relies on.
        WriteWhole(Native(Path("Notes.zzq")), "text");
    }
    void TearDown() override
    {
        // The hook outlives the test object, so it is taken out here; otherwise later tests in the
        // process would still reach the recorder.
        GLaunchSupport::SetLaunchHook(nullptr);
        GFileTestBase::TearDown();
    }
};

TEST_F(GLaunchSupportTest, RelativePathsAreRefusedBeforeAnythingReachesTheSystem)
{
    const GPathName relative("Notes.zzq");
    GPathName application;
    // OpenInApplication appears twice because either of its two paths may be the relative one.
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
    // The Try form answers false where the plain form throws.
    EXPECT_FALSE(GLaunchSupport::TryOpenInFileBrowser(relative));
    EXPECT_TRUE(sCalls.empty());
}

TEST_F(GLaunchSupportTest, OpeningAFileHandsItsNativePathToTheShell)
{
    GLaunchSupport::OpenInDefaultApplication(Path("Notes.zzq"));
    ASSERT_EQ(1u, sCalls.size());
    EXPECT_EQ("", sCalls[0].application);
    EXPECT_EQ(Narrow(Native(Path("Notes.zzq"))), sCalls[0].target);

    // With the hook answering false, the call itself has to throw: the failure is not passed over
    // in silence.
    sAnswer = false;
    EXPECT_EQ(40072, ExceptionIDOf([&] { GLaunchSupport::OpenInDefaultApplication(Path("Notes.zzq")); }));
}

TEST_F(GLaunchSupportTest, OnlyPlainWebAndMailURLsReachTheShell)
{
    struct Row
    {
        const char* name;
        std::u16string url;
        bool opens;
    };
    const std::u16string longest = u"http://example.com/" + std::u16string(2083 - 19, u'a');
    // Labels such as Cc, Cf and Zs are Unicode categories: control, invisible and space characters
    // are refused anywhere in the URL. A quote or a final backslash could change where a handler's
    // quoted argument ends. The zero unit needs an explicit length of 15, as the string would
    // otherwise stop at it.
    const Row rows[] = {
        {"web", u"http://example.com/a?b=c#d", true},
        {"secure web, scheme in capitals", u"HTTPS://example.com", true},
        {"mail", u"mailto:someone@example.com?subject=Hi", true},
        {"apostrophe, a URL character", u"http://example.com/O'Brien", true},
        {"letters beyond ASCII, a pair of surrogates among them", u"https://\u00e9xample.com/\U0001F600", true},
        {"longest", longest, true},
        {"one unit longer", longest + u"a", false},
        {"file", u"file:///C:/docs/a.pdf", false},
        {"file on a share", u"FILE://server/share/tool.exe", false},
        {"bare file", u"file://", false},
        {"script", u"javascript:alert(1)", false},
        {"other scheme", u"ftp://example.com", false},
        {"program name", u"calc.exe", false},
        {"program path", u"C:\\Windows\\notepad.exe", false},
        {"share path", u"\\\\server\\share\\tool.exe", false},
        {"scheme alone", u"http:", false},
        {"no slashes", u"http:example.com", false},
        {"no host", u"http:///path", false},
        {"mail without address", u"mailto:", false},
        {"empty", u"", false},
        {"Cc: zero unit", std::u16string(u"http://a.com/\0b", 15), false},
        {"Cc: tab", u"http://a.com/\tb", false},
        {"Cc: line feed", u"http://a.com/\nb", false},
        {"Cc: delete", u"http://a.com/\u007fb", false},
        {"Cc: next line", u"http://a.com/\u0085b", false},
        {"Cf: soft hyphen", u"http://a\u00ad.com/", false},
        {"Cf: zero-width space", u"http://a.com/\u200bb", false},
        {"Cf: right-to-left override", u"http://a.com/\u202eexe.txt", false},
        {"Cf: byte order mark", u"http://a.com/\ufeffb", false},
        {"Cf: language tag beyond the first plane", u"http://a.com/\U000E0041", false},
        {"Zs: space", u"http://a.com/a b", false},
        {"Zs: no-break space", u"http://a.com/\u00a0b", false},
        {"Zs: ideographic space", u"http://a.com/\u3000b", false},
        {"Zs: thin space", u"http://a.com/\u2009b", false},
        {"Zl: line separator", u"http://a.com/\u2028b", false},
        {"Zp: paragraph separator", u"mailto:a@b.com\u2029", false},
        {"quote", u"http://a.com/\" --new-window \"x", false},
        {"backslash before the handler's closing quote", u"http://a.com/\\", false},
        {"lone high surrogate", std::u16string(u"http://a.com/") + char16_t(0xD800), false},
        {"lone low surrogate", std::u16string(u"http://a.com/") + char16_t(0xDC00) + u"b", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sCalls.clear();
        const int32_t id = ExceptionIDOf([&] { GLaunchSupport::OpenURLInDefaultWebBrowser(FromUnits(row.url)); });
        // 0 stands for no exception.
        EXPECT_EQ(row.opens ? 0 : 40072, id);
        // A fatal check, because the next lines index the first call. The URL must arrive
        // unchanged, with capitals and surrogate pairs as given.
        ASSERT_EQ(row.opens ? 1u : 0u, sCalls.size());
        if (row.opens) {
            EXPECT_EQ(Text(FromUnits(row.url)), sCalls[0].target);
        }
    }
}

TEST_F(GLaunchSupportTest, DefaultApplicationsOpenDocumentsNeverPrograms)
{
    struct Row
    {
        const char* leaf;
        bool opens;
    };
    // The last extension decides, in any case, so Notes.zzq.exe is a program. Dots and spaces at
    // the end do not hide an extension, since Windows drops them from file names.
    const Row rows[] = {
        {"Notes.zzq", true},        {"Report.pdf", true},       {"tool.exe", false},        {"TOOL.EXE", false},
        {"job.bat", false},         {"job.Cmd", false},         {"script.vbs", false},      {"page.hta", false},
        {"setup.msi", false},       {"site.url", false},        {"screen.scr", false},      {"tool.exe.", false},
        {"tool.exe  ", false},      {"tool.com", false},        {"archive.jar", false},     {"Notes.zzq.exe", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.leaf);
        // Each file gets the same two bytes, so the verdict comes from the name: Notes.zzq opens
        // although it begins like a program.
        WriteWhole(Native(Path(row.leaf)), "MZ");
        sCalls.clear();
        const int32_t id = ExceptionIDOf([&] { GLaunchSupport::OpenInDefaultApplication(Path(row.leaf)); });
        EXPECT_EQ(row.opens ? 0 : 40072, id);
        EXPECT_EQ(row.opens ? 1u : 0u, sCalls.size());
    }
    // A folder opens whatever its name.
    const GPathName folder = Path("Tools.exe");
    ASSERT_TRUE(CreateDirectoryW(W(Native(folder)), nullptr));
    sCalls.clear();
    EXPECT_EQ(0, ExceptionIDOf([&] { GLaunchSupport::OpenInDefaultApplication(folder); }));
    EXPECT_EQ(1u, sCalls.size());
}

TEST_F(GLaunchSupportTest, TheSystemsProgramTypesAreProgramsToo)
{
    const GPathName script = Path("tool.zzp");
    WCHAR saved[4096] = {};
    const DWORD length = GetEnvironmentVariableW(W(u"PATHEXT"), saved, 4096);
    // With too small a buffer the call returns the size it needs, which is 4096 or more, and the
    // old value could not be restored.
    ASSERT_LT(length, 4096u);
    EXPECT_FALSE(PWin32LaunchSupport::IsProgram(script));
    // From here to the restoring line there are no fatal checks, so a failed expectation does not
    // leave the changed variable behind.
    ASSERT_TRUE(SetEnvironmentVariableW(W(u"PATHEXT"), W(u".COM;.EXE;.ZZP")));
    // The variable is consulted on each call, since the answer changes within the test. Case does
    // not matter, but the whole extension must match: .zz is not .ZZP.
    EXPECT_TRUE(PWin32LaunchSupport::IsProgram(script));
    EXPECT_FALSE(PWin32LaunchSupport::IsProgram(Path("tool.zz")));
    // A length of 0 is taken as not set, and a null value removes the variable again.
    SetEnvironmentVariableW(W(u"PATHEXT"), length ? saved : nullptr);
}

TEST_F(GLaunchSupportTest, AFileReachesTheApplicationWhole)
{
    // A DOS header is an application to the system, and nothing runs: the recorder stands in.
    const GPathName application = Path("viewer.exe");
    // 2 + 62 bytes fill the 64 of a DOS header.
    WriteWhole(Native(application), "MZ" + std::string(62, '\0'));
    // Most of these end in a backslash, the hard case for quoting: in "C:\My Files\" the last
    // backslash would escape the closing quote and the argument would run on. It has to be doubled
    // before that quote.
    const std::u16string files[] = {
        u"C:\\", u"Z:\\", u"C:\\My Files\\", u"C:\\My Files\\a b.txt", u"C:\\a\\\\", Native(mRoot) + u"\\",
    };
    for (const std::u16string& file : files) {
        SCOPED_TRACE(Narrow(file));
        GPathName path;
        path.SetNativePathString(FromUnits(file));
        // Read back from the path object, so a change made by its own conversion is not blamed on
        // the command line.
        const std::u16string given = UnitsOf(path.GetNativePathString());
        sCalls.clear();
        ASSERT_EQ(0, ExceptionIDOf([&] { GLaunchSupport::OpenInApplication(path, application); }));
        ASSERT_EQ(1u, sCalls.size());
        const std::u16string line = Widen(sCalls[0].target);
        int count = 0;
        // The recorded target is a whole command line here. Windows' own parser splits it, which
        // shows what a started program would get as arguments.
        LPWSTR* split = CommandLineToArgvW(W(line), &count);
        ASSERT_NE(nullptr, split);
        ASSERT_EQ(2, count);
        EXPECT_EQ(sCalls[0].application, Narrow(U(split[0])));
        EXPECT_EQ(given, U(split[1]));
        // The array and its strings are one allocation, which the API requires to be freed this
        // way.
        LocalFree(split);
    }
}

TEST_F(GLaunchSupportTest, FileBrowserOnAMissingPathStartsNothing)
{
    // A missing path has an ID of its own, 40010, apart from the 40072 of a launch that is refused
    // or fails.
    EXPECT_EQ(40010, ExceptionIDOf([&] { GLaunchSupport::OpenInFileBrowser(Path("missing.txt")); }));
    EXPECT_FALSE(GLaunchSupport::TryOpenInFileBrowser(Path("missing")));
    EXPECT_TRUE(sCalls.empty());
}

TEST_F(GLaunchSupportTest, OnlyApplicationsAreLaunched)
{
    EXPECT_EQ(40053, ExceptionIDOf([&] { GLaunchSupport::LaunchApplication(Path("Notes.zzq"), false); }));
    // The first path is the file to open, the second the application. The same text file serves as
    // both, and it is the second that is refused.
    EXPECT_EQ(40053, ExceptionIDOf([&] { GLaunchSupport::OpenInApplication(Path("Notes.zzq"), Path("Notes.zzq")); }));
    EXPECT_TRUE(sCalls.empty());
}

TEST_F(GLaunchSupportTest, DisplayNameAndDefaultApplication)
{
    EXPECT_EQ("Notes.zzq", Text(GLaunchSupport::GetDisplayName(Path("Notes.zzq"))));
    // A missing file gives an empty name and no exception.
    EXPECT_EQ("", Text(GLaunchSupport::GetDisplayName(Path("missing.zzq"))));

    GPathName application;
    for (const char* leaf : {"Notes.zzq", "missing.zzq"}) {
        SCOPED_TRACE(leaf);
        // An existing file of an unknown type and a missing file fail alike, so this ID does not
        // tell a caller which it was.
        EXPECT_EQ(40072, ExceptionIDOf([&] { GLaunchSupport::GetDefaultApplicationFor(Path(leaf), application); }));
    }
}

} // namespace
