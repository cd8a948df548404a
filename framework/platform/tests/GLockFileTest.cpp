/*
 * Pins down who gets a lock from GLockFile and the scope lock GLockByFile, who is refused and
 * which failures throw. Rivals are further lock objects on the same path in this process and a
 * helper process whose exit code tells how its own attempt went. Where timing matters, the two
 * processes meet through marker files that are polled. Being refused gives a false result, while a
 * failure to open the file throws.
 */
#include "GLockFile.h"
#include "GFileTestSupport.h"
#include "PSystem.h"

// After the facade: the Windows headers would rename its CreateFile member.
#include "GChildProcessTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The Windows headers map DeleteFile to DeleteFileW, which would rename the lock's member.
#undef DeleteFile

namespace {

constexpr GLockFile::LockType cShared = GLockFile::cSharedLock;
constexpr GLockFile::LockType cExclusive = GLockFile::cExclusiveLock;

/// GLockFileHelperProcess with ASCII arguments, running until Finish gives its exit code.
class GLockHelper : public GChildProcess
{
public:
    explicit GLockHelper(const std::vector<std::string>& arguments) : GChildProcess(G_LOCK_HELPER_PATH, arguments) {}
};

class GLockFileTest : public GFileTestBase
{
protected:
    void SetUp() override
    {
        GFileTestBase::SetUp();
        mLockFile = Path("prefs.txtlock");
    }

    static std::string Arg(const GPathName& path) { return Text(path.GetNativePathString()); }
    static std::string Arg(GLockFile::LockType type) { return std::to_string(int(type)); }

    /// 0 when another process takes the lock through its own GLockFile, 1 when it is refused.
    DWORD OtherProcessTries(GLockFile::LockType type) const
    {
        // Finish waits for the helper to end, so no lock of its own is left for later steps. Its
        // exit codes 10 and 20 mean bad arguments and framework errors, so a broken helper passes
        // neither for taken nor for refused.
        return GLockHelper({"try", Arg(mLockFile), Arg(type)}).Finish();
    }

    /// Waits until the helper has made the marker; false when it ended first.
    static bool AwaitMarker(const GLockHelper& helper, const GPathName& marker)
    {
        while (!GFileSystem::FileExists(marker)) {
            // The marker is looked for again once the helper has ended: it may have been made
            // between the first look and the exit, and that must count as success.
            if (!helper.IsRunning() && !GFileSystem::FileExists(marker)) return false;
            PSystem::MilliSleep(10);
        }
        return true;
    }

    GPathName mLockFile;
};

TEST_F(GLockFileTest, FirstLockCreatesAnEmptyFileThatOutlivesTheLock)
{
    GLockFile lock(mLockFile);
    EXPECT_FALSE(GFileSystem::FileExists(mLockFile));  // constructing touches nothing
    ASSERT_TRUE(lock.Lock(cShared));
    EXPECT_TRUE(lock.IsLocked(cShared));
    EXPECT_FALSE(lock.IsLocked(cExclusive));
    EXPECT_TRUE(GFileSystem::FileExists(mLockFile));
    lock.UnLock();
    EXPECT_FALSE(lock.IsLocked(cShared));
    lock.UnLock();  // nothing held: nothing happens
    EXPECT_TRUE(GFileSystem::FileExists(mLockFile));
    EXPECT_EQ(ReadWhole(Native(mLockFile)), "");
    EXPECT_EQ(lock.GetLockFileSpec(), mLockFile);
}

TEST_F(GLockFileTest, SharedLocksAdmitEachOtherButNoWriter)
{
    // Locks belong to the object and not to the process, so three objects on one path compete here
    // like strangers.
    GLockFile first(mLockFile), second(mLockFile), writer(mLockFile);
    ASSERT_TRUE(first.Lock(cShared));
    EXPECT_TRUE(second.Lock(cShared));
    EXPECT_FALSE(writer.Lock(cExclusive));
    EXPECT_FALSE(writer.IsLocked(cShared));
    EXPECT_EQ(OtherProcessTries(cShared), 0u);
    EXPECT_EQ(OtherProcessTries(cExclusive), 1u);
    first.UnLock();
    EXPECT_FALSE(writer.Lock(cExclusive));  // the second reader still holds it
    second.UnLock();
    EXPECT_TRUE(writer.Lock(cExclusive));
}

TEST_F(GLockFileTest, ExclusiveLockRefusesEveryOtherLock)
{
    GLockFile writer(mLockFile), other(mLockFile);
    ASSERT_TRUE(writer.Lock(cExclusive));
    // IsLocked asks whether the held lock covers the type: exclusive covers shared, but shared
    // does not cover exclusive.
    EXPECT_TRUE(writer.IsLocked(cShared));
    EXPECT_TRUE(writer.IsLocked(cExclusive));
    EXPECT_FALSE(other.Lock(cShared));
    EXPECT_FALSE(other.Lock(cExclusive));
    EXPECT_EQ(OtherProcessTries(cShared), 1u);
    EXPECT_EQ(OtherProcessTries(cExclusive), 1u);
    writer.UnLock();
    EXPECT_EQ(OtherProcessTries(cExclusive), 0u);
    EXPECT_TRUE(other.Lock(cShared));
}

TEST_F(GLockFileTest, HeldLockIsNeitherUpgradedNorOpenedTwice)
{
    GLockFile reader(mLockFile), writer(mLockFile);
    ASSERT_TRUE(reader.Lock(cShared));
    EXPECT_FALSE(reader.Lock(cExclusive));
    EXPECT_TRUE(reader.IsLocked(cShared));
    EXPECT_FALSE(reader.IsLocked(cExclusive));
    // Locks are not counted: asking again for the type already held returns false too, so a false
    // from Lock does not mean that this object holds nothing.
    EXPECT_FALSE(reader.Lock(cShared));
    EXPECT_TRUE(reader.IsLocked(cShared));
    // One UnLock frees the file: no second handle was left open.
    reader.UnLock();
    EXPECT_TRUE(writer.Lock(cExclusive));
    EXPECT_FALSE(writer.Lock(cExclusive));
    EXPECT_TRUE(writer.IsLocked(cExclusive));
}

TEST_F(GLockFileTest, TypesThatAreNoLockOpenNothing)
{
    GLockFile lock(mLockFile);
    for (const int type : {0, 3, -1}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(lock.Lock(static_cast<GLockFile::LockType>(type)));
        EXPECT_FALSE(lock.IsLocked(static_cast<GLockFile::LockType>(type)));
        EXPECT_FALSE(lock.IsLocked(cShared));
    }
    // Lock creates a missing file when it opens it, so its absence shows that the type was checked
    // first.
    EXPECT_FALSE(GFileSystem::FileExists(mLockFile));
}

TEST_F(GLockFileTest, CopyIsANewUnlockedLockOnThePath)
{
    GLockFile writer(mLockFile);
    ASSERT_TRUE(writer.Lock(cExclusive));
    GLockFile copy(writer);
    EXPECT_EQ(copy.GetLockFileSpec(), mLockFile);
    EXPECT_FALSE(copy.IsLocked(cShared));
    EXPECT_FALSE(copy.Lock(cShared));  // excluded like any other holder
    // The copy took over the path without the lock, so unlocking it cannot end the writer's hold.
    copy.UnLock();
    EXPECT_TRUE(writer.IsLocked(cExclusive));
    EXPECT_EQ(OtherProcessTries(cShared), 1u);
}

TEST_F(GLockFileTest, DestroyingAHolderReleasesItsLock)
{
    {
        GLockFile writer(mLockFile);
        ASSERT_TRUE(writer.Lock(cExclusive));
    }
    EXPECT_EQ(OtherProcessTries(cExclusive), 0u);
}

TEST_F(GLockFileTest, EndOfTheHoldingProcessReleasesItsLock)
{
    // ExitProcess does not destroy the abandoned object, so the release seen below comes from
    // Windows closing the handles of the ended process.
    ASSERT_EQ(GLockHelper({"abandon", Arg(mLockFile), Arg(cExclusive)}).Finish(), 0u);
    GLockFile lock(mLockFile);
    EXPECT_TRUE(lock.Lock(cExclusive));
}

TEST_F(GLockFileTest, MissingFolderThrowsWithoutCustomText)
{
    GLockFile lock(Path("missing/prefs.txtlock"));
    // The custom type is caught first below, since the general handler would otherwise take it as
    // well and hide the unwanted text.
    for (const GLockFile::LockType type : {cShared, cExclusive}) {
        SCOPED_TRACE(int(type));
        try {
            lock.Lock(type);
            ADD_FAILURE() << "no exception";
        } catch (const GCustomException&) {
            ADD_FAILURE() << "a custom text";
        } catch (const GException& e) {
            EXPECT_EQ(e.GetExceptionID(), 40092);
        }
        EXPECT_FALSE(lock.IsLocked(cShared));
    }
}

TEST_F(GLockFileTest, OtherFailureCarriesTheNativePath)
{
    const GPathName bad = Path("bad|name.lock");  // ERROR_INVALID_NAME
    GLockFile lock(bad);
    try {
        lock.Lock(cExclusive);
        ADD_FAILURE() << "no exception";
    } catch (const GCustomException& e) {
        EXPECT_EQ(e.GetExceptionID(), 40092);
        EXPECT_EQ(Text(e.GetDescription()), Arg(bad));
    }
}

TEST_F(GLockFileTest, FolderInPlaceOfTheFileOnlyRefuses)
{
    ASSERT_TRUE(GFileSystem::CreateFolder(mLockFile));  // access denied
    GLockFile lock(mLockFile);
    EXPECT_FALSE(lock.Lock(cShared));
    EXPECT_FALSE(lock.Lock(cExclusive));
    // Lock returns false both for denied access and for a rival holder. This query tells them
    // apart, and a waiting scope needs the difference to know whether trying again can help.
    EXPECT_FALSE(lock.WasRefusedByHolder());
    // Waiting would never end: the refusal is denied access, not another holder.
    for (const GLockFile::LockType type : {cShared, cExclusive}) {
        SCOPED_TRACE(int(type));
        EXPECT_EQ(ExceptionIDOf([&] { GLockByFile scope(mLockFile, type, true); }), 40092);
    }
}

TEST_F(GLockFileTest, DeleteFileRefusesWhileHeldAndForgivesTheRest)
{
    GLockFile lock(mLockFile);
    for (const GLockFile::LockType type : {cShared, cExclusive}) {
        SCOPED_TRACE(int(type));
        ASSERT_TRUE(lock.Lock(type));
        // An object that holds the lock itself gets an exception; the ID 0 expected further down
        // means that nothing was thrown.
        EXPECT_EQ(ExceptionIDOf([&] { lock.DeleteFile(); }), 40093);
        EXPECT_TRUE(GFileSystem::FileExists(mLockFile));
        lock.UnLock();
    }

    GLockFile other(mLockFile);
    ASSERT_TRUE(other.Lock(cShared));
    // A rival's open handle is passed over in silence, so a quiet return does not prove that the
    // file is gone.
    EXPECT_EQ(ExceptionIDOf([&] { lock.DeleteFile(); }), 0);  // held open elsewhere
    other.UnLock();

    EXPECT_EQ(ExceptionIDOf([&] { lock.DeleteFile(); }), 0);
    EXPECT_FALSE(GFileSystem::FileExists(mLockFile));
    EXPECT_EQ(ExceptionIDOf([&] { lock.DeleteFile(); }), 0);  // already gone
}

TEST_F(GLockFileTest, ScopeLockHoldsUntilReleasedOrDestroyed)
{
    GLockFile other(mLockFile);
    {
        GLockByFile scope(mLockFile, cExclusive, false);
        ASSERT_TRUE(scope.HasLock());
        EXPECT_FALSE(other.Lock(cShared));
        scope.ReleaseLock();
        EXPECT_FALSE(scope.HasLock());
        EXPECT_TRUE(other.Lock(cExclusive));
        // Must come before the waiting scope below: both run on this thread, so nobody could
        // release the exclusive lock while the constructor waits.
        other.UnLock();

        GLockByFile again(mLockFile, cShared, true);
        ASSERT_TRUE(again.HasLock());
        EXPECT_FALSE(other.Lock(cExclusive));
    }
    EXPECT_TRUE(other.Lock(cExclusive));
}

TEST_F(GLockFileTest, ScopeLockCopyNeverReleasesTheOriginal)
{
    GLockByFile original(mLockFile, cExclusive, false);
    ASSERT_TRUE(original.HasLock());
    {
        GLockByFile copy(original);
        EXPECT_TRUE(copy.HasLock());  // the flag only
        copy.ReleaseLock();
        EXPECT_FALSE(copy.HasLock());
    }
    EXPECT_TRUE(original.HasLock());
    EXPECT_EQ(OtherProcessTries(cShared), 1u);
}

TEST_F(GLockFileTest, ScopeLockPassesLockFailures)
{
    EXPECT_EQ(ExceptionIDOf([&] { GLockByFile scope(Path("missing/prefs.txtlock"), cExclusive, true); }), 40092);
    // A type that is no lock is refused at once, also when waiting.
    GLockByFile scope(mLockFile, static_cast<GLockFile::LockType>(3), true);
    // Nothing holds the file here, so the refusal comes from the type alone; taking it for a
    // rival's lock would keep the constructor waiting without end.
    EXPECT_FALSE(scope.HasLock());
}

TEST_F(GLockFileTest, WaitingScopeLockGetsTheLockOnceTheOtherProcessReleases)
{
    GLockHelper holder({"hold", Arg(mLockFile), Arg(cExclusive), Arg(mRoot)});
    // The helper makes this marker after its Lock succeeded, so from here on the file is known to
    // be held.
    ASSERT_TRUE(AwaitMarker(holder, Path("ready")));
    {
        GLockByFile refused(mLockFile, cShared, false);
        EXPECT_FALSE(refused.HasLock());
    }
    EXPECT_EQ(OtherProcessTries(cShared), 1u);  // destroying the refused scope released nothing
    // The go must be given before the waiting constructor blocks this thread. The helper keeps the
    // lock for another 300 ms, which gives the constructor time to meet it still held.
    ASSERT_TRUE(GFileSystem::CreateFile(Path("go")));

    GLockByFile reader(mLockFile, cShared, true);
    EXPECT_TRUE(reader.HasLock());
    EXPECT_TRUE(GFileSystem::FileExists(Path("released")));  // made before the holder let go
    // Exit code 0 rules out that the helper gave up after 6000 polls of 10 ms and freed the lock
    // that way.
    EXPECT_EQ(holder.Finish(), 0u);
}

} // namespace
