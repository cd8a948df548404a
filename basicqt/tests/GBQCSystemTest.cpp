// Tests of the system queries and the Startup shortcut against the stand-in's own answers.
#include "GBQCSystem.h"

#include <QThread>
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// Checks the system queries by putting the same question to the Windows API and comparing the
// answers. ScopedSetting changes environment variables that steer those answers for the length of
// a test. The shortcut tests let CreateStartupShortcut write a link file and load it again through
// COM with ReadLink, so their fixture starts COM first and deletes the files afterwards. Wide and
// FromWide carry texts across the API boundary. The pointer from Wide belongs to the string passed
// in, so it may be used only while that string lives unchanged; a temporary lasts until the end of
// the full call expression.
LPCWSTR Wide(const QString& text)
{
    return reinterpret_cast<LPCWSTR>(text.utf16());
}

// Reads up to the terminating zero and copies the units, so the caller may reuse its buffer for
// the next text, as ReadLink does.
QString FromWide(const WCHAR* units)
{
    return QString::fromUtf16(reinterpret_cast<const ushort*>(units));
}

/// One stand-in setting for one scope.
struct ScopedSetting
{
    ScopedSetting(const char* name, const char* value) : mName(name) { ::setenv(name, value, 1); }
    // The variable is removed, not set back to an earlier value. The name is kept as a pointer, so
    // it must outlive the object; string literals do.
    ~ScopedSetting() { ::unsetenv(mName); }
    const char* mName;
};

TEST(GBQCSystemTest, FoldersAreTheShellsAnswers)
{
    using Function = QString (*)();
    // A null expected text leaves out the comparison with a fixed path, so that row is checked
    // against the shell's answer alone.
    struct Row { const char* name; Function function; int csidl; const char* expected; };
    const Row rows[] = {
        {"applications", GBQCSystem::GetApplicationsFolder, CSIDL_PROGRAM_FILES, "C:\\Program Files"},
        {"os", GBQCSystem::GetOSFolder, CSIDL_WINDOWS, "C:\\Windows"},
        {"system", GBQCSystem::GetSystemFolder, CSIDL_SYSTEM, "C:\\Windows\\system32"},
        {"fonts", GBQCSystem::GetFontsFolder, CSIDL_FONTS, "C:\\Windows\\Fonts"},
        {"app data", GBQCSystem::GetAppDataPath, CSIDL_APPDATA, nullptr},
        {"common app data", GBQCSystem::GetCommonAppDataPath, CSIDL_COMMON_APPDATA, "C:\\ProgramData"},
        {"documents", GBQCSystem::GetMyDocumentsPath, CSIDL_PERSONAL, nullptr},
        {"startup", GetStartupFolder, CSIDL_STARTUP, nullptr},
    };
    for (const Row& row : rows) {
        // Adds the row's name to each failure message inside the loop; otherwise the rows could
        // not be told apart.
        SCOPED_TRACE(row.name);
        // SHGetFolderPathW takes no buffer length and requires room for MAX_PATH characters.
        WCHAR path[MAX_PATH];
        ASSERT_EQ(::SHGetFolderPathW(nullptr, row.csidl, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
        EXPECT_EQ(row.function(), FromWide(path));
        EXPECT_EQ(GBQCSystem::GetWindowsSpecialFolder(row.csidl), FromWide(path));
        if (row.expected) EXPECT_EQ(row.function(), QString::fromLatin1(row.expected));
        // Callers append a backslash and a name themselves, as the shortcut fixture does with
        // "\\App.lnk".
        EXPECT_FALSE(row.function().endsWith(QLatin1Char('\\')));
    }
    EXPECT_TRUE(GetStartupFolder().endsWith(QStringLiteral("\\Start Menu\\Programs\\Startup")));
}

TEST(GBQCSystemTest, MissingFoldersGiveEmptyOrNullTexts)
{
    // An ID the shell does not know: empty, not null.
    const QString unknown = GBQCSystem::GetWindowsSpecialFolder(0x7E);
    EXPECT_TRUE(unknown.isEmpty());
    // isEmpty() is true for null strings as well, so this second check is what tells the two
    // apart.
    EXPECT_FALSE(unknown.isNull());
    // Folders that do not exist: the same for the fixed folders, null for documents and Startup.
    ScopedSetting appData("W32_CSIDL_APPDATA", "C:\\Missing\\Roaming");
    ScopedSetting documents("W32_CSIDL_PERSONAL", "C:\\Missing\\Documents");
    ScopedSetting startup("W32_CSIDL_STARTUP", "C:\\Missing\\Startup");
    EXPECT_TRUE(GBQCSystem::GetAppDataPath().isEmpty());
    EXPECT_FALSE(GBQCSystem::GetAppDataPath().isNull());
    EXPECT_TRUE(GBQCSystem::GetMyDocumentsPath().isNull());
    EXPECT_TRUE(GetStartupFolder().isNull());
    // CreateDirectoryW needs an existing parent, so the folders are made one level at a time.
    ASSERT_TRUE(::CreateDirectoryW(Wide(QStringLiteral("C:\\Missing")), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(Wide(QStringLiteral("C:\\Missing\\Documents")), nullptr));
    // The setting is unchanged and only the folder is new, so the answer must be worked out at
    // each call and not remembered from the null result above.
    EXPECT_EQ(GBQCSystem::GetMyDocumentsPath(), QStringLiteral("C:\\Missing\\Documents"));
}

TEST(GBQCSystemTest, ProcessFacts)
{
    EXPECT_EQ(GBQCSystem::GetPid(), qint64(::getpid()));

    quint64 workingSet = 1, privateBytes = 1;
    GBQCSystem::GetMemoryInfo(workingSet, privateBytes);
    EXPECT_GT(workingSet, 0u);
    EXPECT_GT(privateBytes, 0u);
    // 64 MB written grow both by about that much.
    constexpr size_t cSize = 64u << 20;
    std::vector<char> block(cSize);
    // Memory counts in the working set once its pages have been touched, so the whole block is
    // written before the second measurement.
    std::memset(block.data(), 1, cSize);
    quint64 workingSetAfter = 0, privateAfter = 0;
    GBQCSystem::GetMemoryInfo(workingSetAfter, privateAfter);
    // Only half of the 64 MB is demanded. The other 32 MB leave room for memory that the process
    // gives back or the system pages out between the two measurements.
    EXPECT_GE(workingSetAfter, workingSet + cSize / 2);
    EXPECT_GE(privateAfter, privateBytes + cSize / 2);
    // Reading the block after the measurement keeps it in use until then, so the writes above
    // cannot be dropped as unused.
    EXPECT_EQ(block[cSize - 1], 1);
}

TEST(GBQCSystemTest, Supports64bitAsksTheSystem)
{
    EXPECT_FALSE(GBQCSystem::Supports64bit());
    ScopedSetting wow64("W32_WOW64", "1");
    // The answer changes within one process once the setting is there, so it must not be cached
    // from the first call.
    EXPECT_TRUE(GBQCSystem::Supports64bit());
}

// The numbers start at -1, which differs from the expected icon index 0 and show command, so a
// value that was not read cannot pass as a match.
struct LinkFields
{
    QString path, arguments, description, icon, workingFolder;
    int iconIndex = -1, show = -1;
};

// Needs COM started on the calling thread. Returns false if the link object cannot be made or the
// file cannot be loaded; a single getter that fails only leaves its field at the start value.
bool ReadLink(const QString& file, LinkFields& fields)
{
    IShellLinkW* link = nullptr;
    IPersistFile* persist = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, reinterpret_cast<void**>(&link))))
        return false;
    // Load runs only if QueryInterface succeeded, because persist is still null otherwise.
    bool read = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
                SUCCEEDED(persist->Load(Wide(file), STGM_READ));
    WCHAR text[1024];
    // SLGP_RAWPATH asks for the path as stored in the link, with environment variables left
    // unexpanded.
    if (read && SUCCEEDED(link->GetPath(text, 1024, nullptr, SLGP_RAWPATH))) fields.path = FromWide(text);
    if (read && SUCCEEDED(link->GetArguments(text, 1024))) fields.arguments = FromWide(text);
    if (read && SUCCEEDED(link->GetDescription(text, 1024))) fields.description = FromWide(text);
    if (read && SUCCEEDED(link->GetIconLocation(text, 1024, &fields.iconIndex))) fields.icon = FromWide(text);
    if (read && SUCCEEDED(link->GetWorkingDirectory(text, 1024))) fields.workingFolder = FromWide(text);
    if (read) link->GetShowCmd(&fields.show);
    // persist is null when QueryInterface failed. Both references are released whether or not the
    // load worked.
    if (persist) persist->Release();
    link->Release();
    return read;
}

class GBQCStartupShortcutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mLink = GetStartupFolder() + QStringLiteral("\\App.lnk");
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    }
    // The interpreter file goes as well, because the refusal test begins with a check that needs
    // it to be absent.
    void TearDown() override
    {
        ::CoUninitialize();
        ::DeleteFileW(Wide(mLink));
        ::DeleteFileW(Wide(cInterpreter));
    }
    static void PlaceInterpreter()
    {
        // An empty file is enough, since the tests never run it. CREATE_ALWAYS also accepts a file
        // that is already there.
        HANDLE file = ::CreateFileW(Wide(cInterpreter), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        ::CloseHandle(file);
    }
    static const QString cInterpreter;
    QString mLink;
};

const QString GBQCStartupShortcutTest::cInterpreter = QStringLiteral("C:\\Windows\\system32\\cmd.exe");

TEST_F(GBQCStartupShortcutTest, WrittenAndReadBack)
{
    PlaceInterpreter();
    ASSERT_TRUE(CreateStartupShortcut(QStringLiteral("App"), QStringLiteral("C:/Program Files/App & Co"), mLink));
    LinkFields fields;
    ASSERT_TRUE(ReadLink(mLink, fields));
    // The target is the interpreter; the folder comes in backslashes and quoted.
    EXPECT_EQ(fields.path, cInterpreter);
    // Without quotes, cmd would end the cd command at the "&" in the folder name. The empty pair
    // after start is the window title; without it, start would take the quoted "App.exe" as the
    // title.
    EXPECT_EQ(fields.arguments, QStringLiteral("/C cd \"C:\\Program Files\\App & Co\" && start \"\" \"App.exe\""));
    EXPECT_EQ(fields.description, QStringLiteral("App"));
    EXPECT_EQ(fields.icon, QStringLiteral("C:\\Program Files\\App & Co\\App.exe"));
    EXPECT_EQ(fields.iconIndex, 0);
    EXPECT_EQ(fields.show, SW_SHOWMINNOACTIVE);
    EXPECT_EQ(fields.workingFolder, QStringLiteral("C:\\Program Files\\App & Co"));
}

TEST_F(GBQCStartupShortcutTest, RefusedWhereItCannotBeMadeSafely)
{
    EXPECT_FALSE(CreateStartupShortcut(QStringLiteral("App"), QStringLiteral("C:\\App"), mLink));   // no interpreter
    PlaceInterpreter();
    // Three texts that quoting cannot hold: a quote ends the quoted part, cmd expands %PATH% even
    // between quotes, and a line feed breaks the command line.
    EXPECT_FALSE(CreateStartupShortcut(QStringLiteral("App\" & calc"), QStringLiteral("C:\\App"), mLink));
    EXPECT_FALSE(CreateStartupShortcut(QStringLiteral("App"), QStringLiteral("C:\\%PATH%"), mLink));
    EXPECT_FALSE(CreateStartupShortcut(QStringLiteral("App"), QStringLiteral("C:\\a\nb"), mLink));
    // The refusals left no link file behind, not even a partial one.
    EXPECT_EQ(::GetFileAttributesW(Wide(mLink)), INVALID_FILE_ATTRIBUTES);
    // A thread in the multithreaded apartment cannot start COM as a single-threaded one.
    bool madeInMta = true;
    // A thread's apartment stays fixed while COM is started on it, and the fixture made this one
    // single-threaded, so the other case needs a thread of its own.
    QThread* thread = QThread::create([&] {
        ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        madeInMta = CreateStartupShortcut(QStringLiteral("App"), QStringLiteral("C:\\App"), mLink);
        ::CoUninitialize();
    });
    thread->start();
    // The lambda writes madeInMta by reference, so the thread must have ended before the value is
    // read and the thread object deleted.
    thread->wait();
    delete thread;
    EXPECT_FALSE(madeInMta);
    // The same arguments succeed on the fixture's thread, so the apartment was the reason for the
    // refusal above.
    EXPECT_TRUE(CreateStartupShortcut(QStringLiteral("App"), QStringLiteral("C:\\App"), mLink));
}

} // namespace
