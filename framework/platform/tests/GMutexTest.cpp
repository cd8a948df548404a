#include "GMutex.h"
#include "GThread.h"
#include "win32/PWin32EventImp.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Runs `body` on a framework thread and waits for it to finish.
template <class Body> void RunOnThread(Body body)
{
    struct Job { Body body; PWin32EventImp done; };
    Job job{body, {}};
    PWin32ThreadImp::BeginThread([](void* p) {
        Job* j = static_cast<Job*>(p);
        j->body();
        j->done.Set();
    }, &job);
    ASSERT_TRUE(job.done.Wait(30.0));
}

TEST(GMutexTest, OwnerMayLockAgainOtherThreadsMayNot)
{
    GMutex mutex;
    mutex.Lock();
    EXPECT_TRUE(mutex.TryToLock());  // re-entrant for its owner
    bool otherGotIt = true;
    RunOnThread([&] { otherGotIt = mutex.TryToLock(); });
    EXPECT_FALSE(otherGotIt);
    mutex.Unlock();
    RunOnThread([&] { otherGotIt = mutex.TryToLock(); });
    EXPECT_FALSE(otherGotIt);  // still held once
    mutex.Unlock();
    RunOnThread([&] {
        otherGotIt = mutex.TryToLock();
        if (otherGotIt) mutex.Unlock();
    });
    EXPECT_TRUE(otherGotIt);
}

TEST(GMutexTest, LockerReleasedEarlyUnlocksOnlyOnce)
{
    GMutex mutex;
    mutex.Lock();  // held once besides the locker
    {
        GMutexLocker locker(mutex);
        locker.ReleaseLock();
        locker.ReleaseLock();
    }
    // One lock of ours must remain: a second unlock by the locker would have freed it.
    bool otherGotIt = true;
    RunOnThread([&] { otherGotIt = mutex.TryToLock(); });
    EXPECT_FALSE(otherGotIt);
    mutex.Unlock();
}

TEST(GMutexTest, SerialisesThreads)
{
    GMutex mutex;
    int32_t counter = 0;
    std::atomic<int> finished{0};
    PWin32EventImp allDone;
    struct Ctx { GMutex* m; int32_t* c; std::atomic<int>* f; PWin32EventImp* e; };
    Ctx ctx{&mutex, &counter, &finished, &allDone};
    for (int t = 0; t < 4; ++t) {
        PWin32ThreadImp::BeginThread([](void* p) {
            Ctx* c = static_cast<Ctx*>(p);
            for (int i = 0; i < 20000; ++i) {
                GMutexLocker lock(*c->m);
                int32_t v = *c->c;
                *c->c = v + 1;
            }
            if (++*c->f == 4) c->e->Set();
        }, &ctx);
    }
    ASSERT_TRUE(allDone.Wait(60.0));
    EXPECT_EQ(counter, 80000);
}

} // namespace
