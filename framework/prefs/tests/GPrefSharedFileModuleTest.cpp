#include "GPrefSharedFileModule.h"

#include "GChildProcessTestSupport.h"
#include "GException.h"
#include "GFileStreamTestSupport.h"
#include "GFileSystem.h"
#include "GLockFile.h"
#include "GPrefTestSupport.h"
#include "GWinAnsiEncoding.h"
#include "PSystem.h"

#include <gtest/gtest.h>

#include <string>

// The Windows headers map CreateFile to CreateFileW, which would rename the facade's member.
#undef CreateFile

namespace {

class GPrefSharedFileModuleTest : public GFileStreamTestBase
{
protected:
    static std::string Arg(const GPathName& path)
    {
        return Text(path.GetNativePathString().GetBuffer(GASCIIEncoding::GetInstance()));
    }
    /// Waits until the helper has made the marker; false when it ended first.
    static bool AwaitMarker(const GChildProcess& helper, const GPathName& marker)
    {
        while (!GFileSystem::FileExists(marker)) {
            if (!helper.IsRunning() && !GFileSystem::FileExists(marker)) return false;
            PSystem::MilliSleep(10);
        }
        return true;
    }
};

const char* const cOneGroup = "#BEGINPREFS\r\n\r\n\"g\"\r\n#BEGINDICT\r\n\"k\" \"v\"\r\n#ENDDICT\r\n\r\n#ENDPREFS\r\n";

TEST_F(GPrefSharedFileModuleTest, LocksOnTheExtensionFollowedByLock)
{
    struct Row {
        const char* leaf;
        const char* lockLeaf;
    };
    const Row rows[] = {
        {"Harbrix.uprefs", "Harbrix.uprefslock"},
        {"HarbrixPrinterProcessor.prefs", "HarbrixPrinterProcessor.prefslock"},
        {"Settings", "Settings.lock"},
        {".prefs", ".prefs.lock"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.leaf);
        const GPathName path = Path(row.leaf);
        GPrefSharedFileModule module(path, GUnicodeEncoding::GetInstance());
        EXPECT_TRUE(module.GetPathName() == path);
        module.Set(B("g"), B("k"), U8("v"));
        module.FlushPrefs();
        EXPECT_EQ(Contents(path), Utf16LE(cOneGroup));
        EXPECT_EQ(Contents(Path(row.lockLeaf)), "") << "the lock file exists and stays empty";
    }
}

TEST_F(GPrefSharedFileModuleTest, MissingFileOrFolder)
{
    const GPathName path = Path("Harbrix.uprefs");
    GPrefSharedFileModule module(path, GUnicodeEncoding::GetInstance());
    EXPECT_EQ(Describe(module), "");
    EXPECT_FALSE(module.IsDirty());
    module.Refresh();
    EXPECT_EQ(Contents(Path("Harbrix.uprefslock")), "<2>") << "no lock is taken for a missing file";

    GPrefSharedFileModule lost(Path("missing/Harbrix.uprefs"), GUnicodeEncoding::GetInstance());
    EXPECT_EQ(Describe(lost), "");
    lost.Set(B("g"), B("k"), U8("v"));
    int32_t id = 0;
    try {
        lost.FlushPrefs();
    } catch (const GException& e) {
        id = e.GetExceptionID();
    }
    EXPECT_EQ(id, 40092);
    EXPECT_TRUE(lost.IsDirty());
    EXPECT_EQ(Describe(lost), "g{k=v}");
}

TEST_F(GPrefSharedFileModuleTest, ReadsByTheFilesMarkAndWritesInItsOwnEncoding)
{
    const GPathName path = Path("shared.prefs");
    SetContents(path, Utf16LE(cOneGroup));
    GPrefSharedFileModule module(path, GWinAnsiEncoding::GetInstance());
    EXPECT_EQ(Describe(module), "g{k=v}");

    module.Set(B("g"), B("k"), U8("\xC3\xA9"));
    module.FlushPrefs();
    EXPECT_EQ(Contents(path), "#BEGINPREFS\r\n\r\n\"g\"\r\n#BEGINDICT\r\n\"k\" \"\xE9\"\r\n#ENDDICT\r\n\r\n#ENDPREFS\r\n");
}

TEST_F(GPrefSharedFileModuleTest, TheLastWriterReplacesTheWholeFile)
{
    const GPathName path = Path("Harbrix.uprefs");
    SetContents(path, Utf16LE(cOneGroup));
    GPrefSharedFileModule a(path, GUnicodeEncoding::GetInstance());
    GPrefSharedFileModule b(path, GUnicodeEncoding::GetInstance());
    a.Set(B("g"), B("x"), U8("1"));
    a.FlushPrefs();
    b.Set(B("g"), B("y"), U8("2"));
    b.FlushPrefs();
    EXPECT_EQ(Describe(GPrefSharedFileModule(path, GUnicodeEncoding::GetInstance())), "g{k=v,y=2}");
    a.Refresh();
    EXPECT_EQ(Describe(a), "g{k=v,y=2}");
}

TEST_F(GPrefSharedFileModuleTest, ReadsBesideAnotherReaderAndWritesOnlyAfterIt)
{
    const GPathName path = Path("Harbrix.uprefs");
    SetContents(path, Utf16LE(cOneGroup));
    GChildProcess reader(G_LOCK_HELPER_PATH,
                         {"hold", Arg(Path("Harbrix.uprefslock")), std::to_string(int(GLockFile::cSharedLock)), Arg(mRoot)});
    ASSERT_TRUE(AwaitMarker(reader, Path("ready")));

    GPrefSharedFileModule module(path, GUnicodeEncoding::GetInstance());
    EXPECT_EQ(Describe(module), "g{k=v}");
    module.Set(B("g"), B("k"), U8("w"));
    ASSERT_TRUE(GFileSystem::CreateFile(Path("go")));
    module.FlushPrefs();
    EXPECT_TRUE(GFileSystem::FileExists(Path("released"))) << "the write waited for the other reader";
    EXPECT_EQ(reader.Finish(), 0u);
    EXPECT_EQ(Describe(GPrefSharedFileModule(path, GUnicodeEncoding::GetInstance())), "g{k=w}");
}

} // namespace
