/*
 * These tests run real threads and load a real library to check thread start, reference counting
 * and function lookup. Workers get a pointer to a context on the test's stack, store their results
 * there and then set an event. The test waits on that event with a time limit before it reads the
 * results.
 */
#include "GException.h"
#include "GPathName.h"
#include "GPlatformTestSupport.h"
#include "GThread.h"
#include "GThreadSafeRefCount.h"
#include "win32/PWin32DynamicLibLoaderImp.h"
#include "win32/PWin32EventImp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace {

TEST(PWin32ThreadImpTest, RunsTheFunctionWithItsArgumentOnAnotherThread)
{
    struct Ctx { int32_t caller; int32_t seen = 0; PWin32EventImp done; };
    Ctx ctx;
    ctx.caller = PWin32ThreadImp::GetCurrentThreadId();
    PWin32ThreadImp::BeginThread([](void* p) {
        Ctx* c = static_cast<Ctx*>(p);
        c->seen = PWin32ThreadImp::GetCurrentThreadId();
        // Set comes after the write to seen, so the test reads the finished value once Wait
        // returns true.
        c->done.Set();
    }, &ctx);
    ASSERT_TRUE(ctx.done.Wait(30.0));
    EXPECT_NE(ctx.seen, 0);
    EXPECT_NE(ctx.seen, ctx.caller);
}

TEST(PWin32ThreadImpTest, EscapingExceptionEndsTheProcessWithCode1)
{
    // The threadsafe style runs the statement below in a freshly started copy of the test program,
    // not in the current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Nothing sets the event, so the wait just keeps the child alive until the escaping exception
    // ends it. If that does not happen within 30 seconds, exit code 0 makes the expectation fail.
    EXPECT_EXIT({
        PWin32ThreadImp::BeginThread([](void*) { throw std::runtime_error("escaped"); }, nullptr);
        PWin32EventImp never;
        never.Wait(30.0);
        std::exit(0);
    }, ::testing::ExitedWithCode(1), "");
}

struct Thread : GThread
{
    PWin32EventImp ran;
    void Run() override { ran.Set(); }
};

TEST(GThreadBaseTest, StartRunsTheBody)
{
    Thread thread;
    thread.Start();
    EXPECT_TRUE(thread.ran.Wait(30.0));
}

// Counts deletions; shared by threads that take and drop references at once.
struct Shared : GThreadSafeRefCount
{
    // The count is static so that it can still be read after the object is gone, and atomic
    // because the last Release may run on any thread.
    static std::atomic<int> sDeaths;
    ~Shared() override { ++sDeaths; }
};
std::atomic<int> Shared::sDeaths{0};

TEST(GThreadSafeRefCountTest, ConcurrentAcquireReleaseDeletesOnce)
{
    Shared::sDeaths = 0;
    Shared* object = new Shared;
    // A new object starts at zero references. Without the test's own Acquire, a worker's Release
    // could bring the count back to zero and delete the object while other workers still use it.
    EXPECT_EQ(object->GetRefCount(), 0);
    object->Acquire();  // the test's own reference
    struct Ctx { Shared* o; std::atomic<int> finished{0}; PWin32EventImp done; };
    Ctx ctx;
    ctx.o = object;
    for (int t = 0; t < 4; ++t) {
        PWin32ThreadImp::BeginThread([](void* p) {
            Ctx* c = static_cast<Ctx*>(p);
            for (int i = 0; i < 50000; ++i) {
                c->o->Acquire();
                c->o->Release();
            }
            // The atomic increment returns the new value, so exactly one of the four threads sees
            // 4 and signals the end.
            if (++c->finished == 4) c->done.Set();
        }, &ctx);
    }
    ASSERT_TRUE(ctx.done.Wait(60.0));
    // The 4 x 50000 acquire and release pairs cancel out, which leaves the test's single
    // reference; a lost update would show here or as an early deletion.
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_EQ(Shared::sDeaths, 0);
    object->Release();
    EXPECT_EQ(Shared::sDeaths, 1);
}

// The loader's statics are protected: a framework user derives from it.
struct Loader : PWin32DynamicLibLoaderImp
{
    using PWin32DynamicLibLoaderImp::FreeLibrary;
    using PWin32DynamicLibLoaderImp::GetLibraryFunction;
    using PWin32DynamicLibLoaderImp::LoadLibrary;
};

class PWin32DynamicLibLoaderImpTest : public GPlatformTestBase
{
};

TEST_F(PWin32DynamicLibLoaderImpTest, LoadsALibraryAndFindsItsFunction)
{
    GPathName path;
    path.SetNativePathString(GString(G_TEST_LIBRARY_PATH));
    void* library = Loader::LoadLibrary(path);
    ASSERT_NE(library, nullptr);
    // The cast must match the exported function's real signature, and the pointer may be called
    // only until FreeLibrary.
    auto answer = reinterpret_cast<int (*)()>(Loader::GetLibraryFunction(library, "GTestLibraryAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(Loader::GetLibraryFunction(library, "NoSuchFunction"), nullptr);
    Loader::FreeLibrary(library);

    GPathName missing(path);
    missing.ReplaceExtension(GString("missing"));
    EXPECT_EQ(Loader::LoadLibrary(missing), nullptr);
}

} // namespace
