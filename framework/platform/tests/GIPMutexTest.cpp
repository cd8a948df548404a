/*
 * Tests the named mutex that threads and processes share: its system-wide name, recursion, the
 * locker objects, and what happens when an owner dies. Whether it is held is judged from outside
 * the owning thread, by a short-lived thread with its own handle or by a helper process. Helpers
 * report through a flag word in a shared memory block, which the tests poll before they rely on
 * the mutex being taken. Two tests open the same mutex directly through the Windows API, because
 * the wait result that marks a dead owner does not show through the framework's lock.
 */
#include "GException.h"
#include "GIPMutex.h"
#include "GSharedMemory.h"
#include "GSharedMemoryTestSupport.h"
#include "PSystem.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace {

class GIPMutexTest : public GPlatformTestBase
{
protected:
    /// The namespace prefix of mutex names on this system.
    static std::string Namespace()
    {
        const GBuffer& prefix = PWin32IPMutexImp::GetNamespacePrefix();
        return std::string(reinterpret_cast<const char*>(prefix.GetPtr()), static_cast<size_t>(prefix.GetLength()));
    }
};

/// Waits up to a minute for a "hold" helper to set its flag to 1, which it does once it owns the mutex.
bool HelperTookTheMutex(GSharedMemory& flag, const GShmHelper& helper)
{
    int32_t state = 0;
    // 6000 rounds of 10 ms make the minute. A helper that has exited ends the wait early, so a
    // failed start does not cost the full time.
    for (int i = 0; i < 6000 && state != 1 && helper.IsRunning(); ++i) {
        flag.SetPosition(0);
        flag.Read(state);
        if (state != 1) PSystem::MilliSleep(10);
    }
    return state == 1;
}

/// Whether another thread, with its own handle to the named mutex, can take it without waiting.
bool OtherThreadCanTake(const GBuffer& name)
{
    bool taken = false;
    // Ownership belongs to a thread, so a try on the calling thread would succeed by recursion and
    // prove nothing. The thread must unlock before it ends, or it would leave the mutex abandoned.
    // The join comes before taken is read, so the two threads do not race for it.
    std::thread([&] {
        GIPMutex mutex(name);
        taken = mutex.TryToLock(0);
        if (taken) mutex.Unlock();
    }).join();
    return taken;
}

TEST_F(GIPMutexTest, NamespacePrefixBySystem)
{
    struct Row { int32_t osCode; const char* prefix; };
    // Four codes give no prefix; the other rows, 0 among them, give the global one.
    const Row rows[] = {{3003, ""}, {3005, ""}, {3007, ""}, {3008, ""}, {3000, "Global\\"},
                        {3009, "Global\\"}, {3011, "Global\\"}, {3016, "Global\\"}, {0, "Global\\"}};
    for (const Row& r : rows) {
        const GBuffer prefix = PWin32IPMutexImp::GetNamespacePrefixFor(r.osCode);
        EXPECT_EQ(r.prefix, std::string(reinterpret_cast<const char*>(prefix.GetPtr()), size_t(prefix.GetLength())))
            << r.osCode;
    }
    // The namespace counts toward the name's limit: 260 less the 7 characters of "Global\" is 253.
    EXPECT_EQ(Namespace().empty() ? 260 : 253, PWin32IPMutexImp::GetMaxIDSize());
}

TEST_F(GIPMutexTest, NamesCarryNamespaceAndKind)
{
    const std::string name = UniqueShmID("Names");
    {
        GIPMutex named(GBuffer(name.c_str()));
        GIPMutexBase<PWin32IPMutexImp> lock(GIPPrefix::cSharedLockKind, GBuffer(name.c_str()));
        // The full name is namespace, kind, then the given name. The kind keeps two objects with
        // the same given name apart.
        EXPECT_TRUE(MutexExists(Namespace() + "HarMtx" + name));
        EXPECT_TRUE(MutexExists(Namespace() + "HarShL" + name));
        EXPECT_FALSE(MutexExists(Namespace() + name));
    }
    EXPECT_FALSE(MutexExists(Namespace() + "HarMtx" + name));  // gone with its last handle
}

TEST_F(GIPMutexTest, RecursiveForItsThreadAndExclusiveForOthers)
{
    const GBuffer name(UniqueShmID("Recursive").c_str());
    GIPMutex mutex(name);
    mutex.Lock();
    // The second of three acquisitions. Each needs its own unlock, so after two unlocks the mutex
    // is still held and the third frees it.
    EXPECT_TRUE(mutex.TryToLock(0));
    mutex.Lock();
    EXPECT_FALSE(OtherThreadCanTake(name));
    mutex.Unlock();
    mutex.Unlock();
    EXPECT_FALSE(OtherThreadCanTake(name));
    mutex.Unlock();
    EXPECT_TRUE(OtherThreadCanTake(name));
    try {
        // The fourth unlock has no acquisition left to undo, and the system's refusal comes back
        // as an exception with a description.
        mutex.Unlock();
        ADD_FAILURE() << "unlocking a mutex this thread does not hold succeeded";
    } catch (const GException& e) {
        EXPECT_EQ(2450, e.GetExceptionID());
        EXPECT_FALSE(e.GetDescription().IsEmpty());
    }
}

TEST_F(GIPMutexTest, LockersAndTheLockedFlag)
{
    const GBuffer name(UniqueShmID("Locker").c_str());
    GIPMutex mutex(name);
    {
        GIPMutexLocker locker(mutex);
        EXPECT_TRUE(mutex.IsLocked());
        EXPECT_FALSE(OtherThreadCanTake(name));
    }
    EXPECT_FALSE(mutex.IsLocked());
    EXPECT_TRUE(OtherThreadCanTake(name));
    {
        GIPMutexLocker owning(name);  // its own mutex of the same name
        EXPECT_FALSE(OtherThreadCanTake(name));
    }
    EXPECT_TRUE(OtherThreadCanTake(name));
    {
        // A mutex destroyed while flagged as locked lets go of it.
        GIPMutex flagged(name);
        flagged.Lock();
        // Closing the handle would not give up ownership: the outer mutex object keeps the system
        // object alive, and the owning thread runs on. The release has to come from the
        // destructor, which goes by this flag.
        flagged.SetLocked(true);
    }
    EXPECT_TRUE(OtherThreadCanTake(name));
}

TEST_F(GIPMutexTest, HeldByAnotherProcess)
{
    const std::string name = UniqueShmID("Held");
    const std::string blockID = UniqueShmID("HeldFlag");
    bool created = false;
    // The block exists before the helper starts, with 4 bytes for the one flag word.
    GSharedMemory flag(GBuffer("Global\\"), GBuffer(blockID.c_str()), 4, created);
    GIPMutex mutex(GBuffer(name.c_str()));
    GShmHelper helper({"hold", name, "Global/", blockID});
    ASSERT_TRUE(HelperTookTheMutex(flag, helper)) << "the helper did not take the mutex";
    EXPECT_FALSE(mutex.TryToLock(0));
    flag.SetPosition(0);
    // The 2 has to be written before Finish, since the helper is still holding the mutex at this
    // point.
    flag.Write(int32_t(2));
    EXPECT_EQ(0u, helper.Finish());
    EXPECT_TRUE(mutex.TryToLock(0));
    mutex.Unlock();
}

TEST_F(GIPMutexTest, MutexOfADeadProcessIsAbandonedToTheNextWaiter)
{
    // The system reports it: the next wait returns WAIT_ABANDONED and owns the mutex.
    const std::string name = UniqueShmID("Abandoned");
    GIPMutex mutex(GBuffer(name.c_str()));  // keeps the mutex alive after the helper
    const std::u16string fullName = WideName(Namespace() + "HarMtx" + name);
    HANDLE raw = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, reinterpret_cast<LPCWSTR>(fullName.c_str()));
    ASSERT_NE(nullptr, raw);
    ASSERT_EQ(0u, RunShmHelper({"abandon", name}));
    EXPECT_EQ(WAIT_ABANDONED, WaitForSingleObject(raw, 0));
    // The abandoned state is reported once. This wait is a recursive acquisition by the same
    // thread, so two releases follow.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(raw, 0));
    EXPECT_TRUE(ReleaseMutex(raw));
    EXPECT_TRUE(ReleaseMutex(raw));
    CloseHandle(raw);

    // The framework's lock takes an abandoned mutex as any other.
    ASSERT_EQ(0u, RunShmHelper({"abandon", name}));
    mutex.Lock();
    EXPECT_FALSE(OtherThreadCanTake(GBuffer(name.c_str())));
    mutex.Unlock();
    EXPECT_TRUE(OtherThreadCanTake(GBuffer(name.c_str())));
}

TEST_F(GIPMutexTest, TimedWaiterWakesWhenTheOwningProcessIsKilled)
{
    const std::string name = UniqueShmID("Killed");
    const std::string blockID = UniqueShmID("KilledFlag");
    bool created = false;
    GSharedMemory flag(GBuffer("Global\\"), GBuffer(blockID.c_str()), 4, created);
    GIPMutex mutex(GBuffer(name.c_str()));  // keeps the mutex alive after the helper
    const std::u16string fullName = WideName(Namespace() + "HarMtx" + name);
    HANDLE raw = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, reinterpret_cast<LPCWSTR>(fullName.c_str()));
    ASSERT_NE(nullptr, raw);
    GShmHelper helper({"hold", name, "Global/", blockID});
    // The fatal checks come before the waiter thread starts: leaving the test with an unjoined
    // thread would end the process.
    ASSERT_TRUE(HelperTookTheMutex(flag, helper)) << "the helper did not take the mutex";

    // The waiter sleeps in its timed wait; the owner's death must wake it, not its timeout.
    std::promise<DWORD> result;
    std::future<DWORD> waited = result.get_future();
    std::thread waiter([&] {
        const DWORD r = WaitForSingleObject(raw, 120000);
        // The waiter has to release the mutex itself, as no other thread may.
        if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) ReleaseMutex(raw);
        result.set_value(r);
    });
    // Gives the waiter time to enter its wait, so that the kill wakes a sleeping thread.
    PSystem::MilliSleep(100);
    helper.Kill();
    // 60 seconds is half the waiter's own timeout, so a wake-up caused by that timeout comes too
    // late to count.
    const bool woken = waited.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    waiter.join();
    EXPECT_TRUE(woken);
    EXPECT_EQ(WAIT_ABANDONED, waited.get());
    EXPECT_TRUE(OtherThreadCanTake(GBuffer(name.c_str())));
    CloseHandle(raw);
}

} // namespace
