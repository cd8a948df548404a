/*
 * Tests GPrefSharedFileModule, the module for a preference file that several processes write.
 * Saving takes a lock on a separate lock file, reads the preference file again, applies this
 * module's own changes and puts a new file in place of the old one. Two modules in one process
 * show the merging; helper processes show the locking and what is left after a kill. The helpers
 * signal through marker files in the test folder, which the tests wait for or create, so the order
 * of those steps matters.
 */
#include "GPrefSharedFileModule.h"

#include "GChildProcessTestSupport.h"
#include "GException.h"
#include "GFileStreamTestSupport.h"
#include "GFileSystem.h"
#include "GLockFile.h"
#include "GPrefTestSupport.h"
#include "GUnicodeEncoding.h"
#include "GWinAnsiEncoding.h"
#include "PSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

// The Windows headers map CreateFile to CreateFileW, which would rename the facade's member.
#undef CreateFile

namespace {

class GPrefSharedFileModuleTest : public GFileStreamTestBase
{
protected:
    // Paths reach the helper programs as ASCII command-line text, so the test folder's path has to
    // be plain ASCII.
    static std::string Arg(const GPathName& path)
    {
        return Text(path.GetNativePathString().GetBuffer(GASCIIEncoding::GetInstance()));
    }
    /// The leaves of the test folder, sorted, blank-separated.
    std::string FolderLeaves() const
    {
        std::vector<std::string> leaves;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(W(Native(Path("*"))), &found);
        if (search == INVALID_HANDLE_VALUE) return "";
        // FindFirstFileW has already delivered the first leaf, so the body runs before the next
        // one is asked for.
        do {
            // On Windows a wchar_t is one 16-bit unit, the same size as char16_t. The units are
            // then narrowed one by one, which keeps the name only for ASCII leaves.
            const std::u16string leaf(reinterpret_cast<const char16_t*>(found.cFileName));
            if (leaf != u"." && leaf != u"..") leaves.push_back(std::string(leaf.begin(), leaf.end()));
        } while (FindNextFileW(search, &found));
        FindClose(search);
        std::sort(leaves.begin(), leaves.end());
        std::string all;
        for (const std::string& leaf : leaves) all += (all.empty() ? "" : " ") + leaf;
        return all;
    }
    /// Waits until the helper has made the marker; false when it ended first.
    static bool AwaitMarker(const GChildProcess& helper, const GPathName& marker)
    {
        while (!GFileSystem::FileExists(marker)) {
            // The marker is looked for a second time because the helper may make it and end
            // between the loop's test and IsRunning; without that, a helper that had done its work
            // would be reported as failed. There is no time limit while the helper runs.
            if (!helper.IsRunning() && !GFileSystem::FileExists(marker)) return false;
            PSystem::MilliSleep(10);
        }
        return true;
    }
};

const char* const cOneGroup = "#BEGINPREFS\r\n\r\n\"g\"\r\n#BEGINDICT\r\n\"k\" \"v\"\r\n#ENDDICT\r\n\r\n#ENDPREFS\r\n";

// The word "lock" is appended to an existing extension, so ".uprefs" gives ".uprefslock". A name
// without an extension gets ".lock", and ".prefs" counts as such a name, its leading dot starting
// no extension.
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
    // Neither the constructor nor Refresh may leave a lock file behind when there is nothing to
    // read.
    module.Refresh();
    EXPECT_EQ(Contents(Path("Harbrix.uprefslock")), "<2>") << "no lock is taken for a missing file";

    // A missing folder is no error for reading, but the flush fails. GPrefFileModule differs here:
    // its test has the folder "sub" made by the flush.
    GPrefSharedFileModule lost(Path("missing/Harbrix.uprefs"), GUnicodeEncoding::GetInstance());
    EXPECT_EQ(Describe(lost), "");
    lost.Set(B("g"), B("k"), U8("v"));
    // Stays zero if nothing is thrown, so the comparison below also fails when the flush wrongly
    // succeeds.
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
    // The file is UTF-16 with a mark, the module is set to a single-byte encoding. The mark wins
    // for reading; the flush then writes the whole file in the module's own encoding, without a
    // mark and with U+00E9 as the byte E9.
    GPrefSharedFileModule module(path, GWinAnsiEncoding::GetInstance());
    EXPECT_EQ(Describe(module), "g{k=v}");

    module.Set(B("g"), B("k"), U8("\xC3\xA9"));
    module.FlushPrefs();
    EXPECT_EQ(Contents(path), "#BEGINPREFS\r\n\r\n\"g\"\r\n#BEGINDICT\r\n\"k\" \"\xE9\"\r\n#ENDDICT\r\n\r\n#ENDPREFS\r\n");
}

TEST_F(GPrefSharedFileModuleTest, EachWriterMergesItsOwnChangesIntoTheFile)
{
    const GPathName path = Path("Harbrix.uprefs");
    SetContents(path, Utf16LE("#BEGINPREFS\r\n\r\n\"g\"\r\n#BEGINDICT\r\n\"k\" \"v\"\r\n\"gone\" \"1\"\r\n#ENDDICT\r\n"
                              "\r\n\"h\"\r\n#BEGINDICT\r\n\"a\" \"1\"\r\n#ENDDICT\r\n\r\n#ENDPREFS\r\n"));
    GPrefSharedFileModule a(path, GUnicodeEncoding::GetInstance());
    // Both modules read the same file before either changes it, so "b" holds old data when it
    // saves. Writing that out as it is would undo what "a" did.
    GPrefSharedFileModule b(path, GUnicodeEncoding::GetInstance());
    a.Set(B("g"), B("x"), U8("1"));
    a.Set(B("g"), B("k"), U8("a's"));
    a.Remove(B("g"), B("gone"));
    a.FlushPrefs();
    // At its flush "b" reads a's result, k=a's and x=1 without "gone", and applies just its own
    // two changes, y=2 and the removal of "h". Removals have to be merged like settings, or "h"
    // would return from the file.
    b.Set(B("g"), B("y"), U8("2"));
    b.RemoveGroup(B("h"));
    b.FlushPrefs();
    // The removed group is still listed as empty in the module, but empty groups are not written,
    // so a fresh module does not find it.
    EXPECT_EQ(Describe(b), "g{k=a's,x=1,y=2} h{}") << "the module holds what it wrote";
    EXPECT_EQ(Describe(GPrefSharedFileModule(path, GUnicodeEncoding::GetInstance())), "g{k=a's,x=1,y=2}");
    EXPECT_FALSE(a.IsDirty());
    // Only now does "a" learn of b's changes; its own flush came first.
    a.Refresh();
    EXPECT_EQ(Describe(a), "g{k=a's,x=1,y=2}");
    EXPECT_EQ(Contents(Path("Harbrix.uprefslock")), "");
}

TEST_F(GPrefSharedFileModuleTest, AFailedWriteLeavesTheFileAndTheModuleAsTheyWere)
{
    const GPathName path = Path("Harbrix.uprefs");
    SetContents(path, Utf16LE(cOneGroup));
    GPrefSharedFileModule module(path, GUnicodeEncoding::GetInstance());
    module.Set(B("g"), B("new"), U8("\xC3\xA9"));
    // A reader that holds the file open keeps the new file, once written, from taking its place.
    HANDLE reader = CreateFileW(W(Native(path)), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_THROW(module.FlushPrefs(), GException);
    CloseHandle(reader);
    EXPECT_EQ(Contents(path), Utf16LE(cOneGroup));
    EXPECT_TRUE(module.IsDirty());
    EXPECT_EQ(Describe(module), "g{k=v,new=\xC3\xA9}");
    EXPECT_EQ(FolderLeaves(), "Harbrix.uprefs Harbrix.uprefslock") << "the new file is removed again";
    // The same module tries again without new changes, which works only because the failed flush
    // kept both the entry and the dirty mark.
    module.FlushPrefs();
    EXPECT_EQ(Describe(GPrefSharedFileModule(path, GUnicodeEncoding::GetInstance())), "g{k=v,new=\xC3\xA9}");
    EXPECT_EQ(FolderLeaves(), "Harbrix.uprefs Harbrix.uprefslock");

    // Without a folder to put the new file in, nothing is written and the module keeps its data.
    SetContents(Path("blocker"), "a file where a folder should be");
    GPrefSharedFileModule lost(Path("blocker/Harbrix.uprefs"), GUnicodeEncoding::GetInstance());
    lost.Set(B("g"), B("k"), U8("v"));
    EXPECT_THROW(lost.FlushPrefs(), GException);
    EXPECT_TRUE(lost.IsDirty());
    EXPECT_EQ(Describe(lost), "g{k=v}");
}

// Each helper adds keys under its own prefix to the one file. If reading, merging and writing were
// not a single locked step, two processes could start from the same state and the later one would
// drop the other's keys.
TEST_F(GPrefSharedFileModuleTest, EightProcessesAddingTheirOwnKeysKeepEveryKey)
{
    const GPathName path = Path("Harbrix.uprefs");
    constexpr int cProcesses = 8;
    constexpr int cKeys = 12;
    std::vector<std::unique_ptr<GChildProcess>> writers;
    // The writers are started before the first one is waited for, so that their saves can overlap.
    for (int p = 0; p < cProcesses; ++p)
        writers.push_back(std::make_unique<GChildProcess>(
            G_PREFS_HELPER_PATH, std::vector<std::string>{"add", Arg(path), "p" + std::to_string(p), std::to_string(cKeys)}));
    for (auto& writer : writers) EXPECT_EQ(writer->Finish(), 0u);
    GPrefSharedFileModule module(path, GUnicodeEncoding::GetInstance());
    GTable<GBuffer> keys;
    module.GetGroupPreferences(B("g"), keys);
    // Eight processes with twelve keys each make 96 keys, named like "p3-7" with the value "7".
    EXPECT_EQ(keys.GetCount(), cProcesses * cKeys);
    for (int p = 0; p < cProcesses; ++p)
        for (int i = 0; i < cKeys; ++i)
            EXPECT_EQ(Utf8Of(module.Get(B("g"), B("p" + std::to_string(p) + "-" + std::to_string(i)))), std::to_string(i));
}

TEST_F(GPrefSharedFileModuleTest, AWriterKilledAtAnyMomentLeavesAWholeFile)
{
    const GPathName path = Path("Harbrix.uprefs");
    constexpr int cKeys = 20000;
    // The fixed seed gives the same series of delays at each run of the test, although the moment
    // of the kill still depends on the system's timing.
    std::mt19937 random(12345);
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        // The marker from the run before would let AwaitMarker return at once, before the new
        // writer is under way.
        GFileSystem::TryToRemoveFile(Path("ready"));
        GChildProcess writer(G_PREFS_HELPER_PATH, {"rewrite", Arg(path), std::to_string(cKeys), Arg(mRoot)});
        ASSERT_TRUE(AwaitMarker(writer, Path("ready")));
        // Waits 0 to 399 ms so that the kill falls at different points of the rewriting. A whole
        // file must already exist when the marker appears, since the key count is checked even
        // after a delay of zero.
        PSystem::MilliSleep(static_cast<int32_t>(random() % 400));
        writer.Kill();

        GPrefSharedFileModule module(path, GUnicodeEncoding::GetInstance());
        GTable<GBuffer> keys;
        module.GetGroupPreferences(B("g"), keys);
        ASSERT_EQ(keys.GetCount(), cKeys) << "every key of one whole write";
        // The value of one key stands for the round that wrote the file. A differing value
        // elsewhere would mean that two rounds were mixed.
        const GString round = module.Get(B("g"), B("k0"));
        int32_t differing = 0;
        for (int32_t i = 0; i < keys.GetCount(); ++i)
            if (!(module.Get(B("g"), keys[i]) == round)) ++differing;
        EXPECT_EQ(differing, 0) << "all values of the same round";
    }
    // The next save in the folder removes what the killed writers left beside the file.
    GPrefSharedFileModule module(path, GUnicodeEncoding::GetInstance());
    module.Set(B("g"), B("k0"), U8("after"));
    module.FlushPrefs();
    EXPECT_EQ(FolderLeaves().find(".tmp"), std::string::npos) << FolderLeaves();
}

TEST_F(GPrefSharedFileModuleTest, ReadsBesideAnotherReaderAndWritesOnlyAfterIt)
{
    const GPathName path = Path("Harbrix.uprefs");
    SetContents(path, Utf16LE(cOneGroup));
    // The helper holds a shared lock on the lock file and announces it with the marker "ready".
    // The module can still be opened and read, so reading does not need the lock for itself.
    GChildProcess reader(G_LOCK_HELPER_PATH,
                         {"hold", Arg(Path("Harbrix.uprefslock")), std::to_string(int(GLockFile::cSharedLock)), Arg(mRoot)});
    ASSERT_TRUE(AwaitMarker(reader, Path("ready")));

    GPrefSharedFileModule module(path, GUnicodeEncoding::GetInstance());
    EXPECT_EQ(Describe(module), "g{k=v}");
    module.Set(B("g"), B("k"), U8("w"));
    // Gives the helper leave to let go before the flush starts. FlushPrefs blocks this thread
    // until the lock is free, so creating "go" after it would leave both sides waiting.
    ASSERT_TRUE(GFileSystem::CreateFile(Path("go")));
    module.FlushPrefs();
    EXPECT_TRUE(GFileSystem::FileExists(Path("released"))) << "the write waited for the other reader";
    EXPECT_EQ(reader.Finish(), 0u);
    EXPECT_EQ(Describe(GPrefSharedFileModule(path, GUnicodeEncoding::GetInstance())), "g{k=w}");
}

} // namespace
