/*
 * Checks how named mutexes and file mappings behave when called directly through the Windows API:
 * names, error codes, ownership and lifetime. Each test makes its object under a name unique to
 * the run, then reaches it through further handles or from other threads. Mutex ownership belongs
 * to a thread, so the tests start short-lived threads to see what a non-owner gets. The last error
 * is read straight after the call it belongs to, since a later call may overwrite it.
 */
#include "GSharedMemoryTestSupport.h"
#include "PWin32TestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

/// A full object name in the global namespace, unique to this test run.
std::u16string GlobalName(const char* tag)
{
    // The prefix is seven characters long, which is why the tests use substr(7) to get the bare
    // name.
    return WideName("Global\\" + UniqueShmID(tag));
}

/// The wait result of another thread's wait of 0 ms on the handle.
DWORD OtherThreadWait(HANDLE mutex)
{
    // A wait on the calling thread would succeed whenever that thread already owns the mutex, so
    // the probe needs a thread of its own.
    DWORD result = WAIT_FAILED;
    std::thread([&] {
        result = WaitForSingleObject(mutex, 0);
        // An abandoned result also grants ownership. Without this release the probe's thread would
        // end as owner and leave the mutex abandoned for the next wait.
        if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) ReleaseMutex(mutex);
    }).join();
    return result;
}

TEST(PWin32NamedObjectApiTest, MutexNamesAndErrors)
{
    const std::u16string name = GlobalName("ApiMutex");
    HANDLE created = CreateMutexW(nullptr, FALSE, W(name));
    ASSERT_NE(nullptr, created);
    // Creation succeeds for a new and for an existing name alike; only the last error tells the
    // two apart.
    EXPECT_EQ(DWORD(ERROR_SUCCESS), GetLastError());
    HANDLE again = CreateMutexW(nullptr, FALSE, W(name));
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(DWORD(ERROR_ALREADY_EXISTS), GetLastError());
    HANDLE opened = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, W(name));
    EXPECT_NE(nullptr, opened);
    // Nobody owns the mutex yet, so even a handle with full access cannot release it.
    EXPECT_FALSE(ReleaseMutex(opened));
    EXPECT_EQ(DWORD(ERROR_NOT_OWNER), GetLastError());
    CloseHandle(opened);
    CloseHandle(again);
    CloseHandle(created);
    // Closing the last of the three handles destroyed the mutex, and its name went with it.
    EXPECT_EQ(nullptr, OpenMutexW(MUTEX_ALL_ACCESS, FALSE, W(name)));
    EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), GetLastError());

    // Names are case-sensitive, and a namespace the system does not have is no path.
    HANDLE upper = CreateMutexW(nullptr, FALSE, W(name));
    EXPECT_EQ(nullptr, OpenMutexW(MUTEX_ALL_ACCESS, FALSE, W(u"Global\\" + name.substr(7) + u"X")));
    for (const std::u16string& bad : {u"Session\\2\\" + name.substr(7), u"Nowhere\\" + name.substr(7),
                                      u"Global\\Deeper\\" + name.substr(7)}) {
        EXPECT_EQ(nullptr, CreateMutexW(nullptr, FALSE, W(bad)));
        EXPECT_EQ(DWORD(ERROR_PATH_NOT_FOUND), GetLastError());
    }
    CloseHandle(upper);
}

TEST(PWin32NamedObjectApiTest, MutexIsRecursiveForItsThreadAndAbandonedWithIt)
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, W(GlobalName("ApiRecursive")));
    ASSERT_NE(nullptr, mutex);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex, 0));
    // The owner's second wait returns at once even with no time limit, and raises the ownership
    // count to 2.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex, INFINITE));
    EXPECT_EQ(WAIT_TIMEOUT, OtherThreadWait(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    // One release of two leaves the count at 1, so other threads are still shut out.
    EXPECT_EQ(WAIT_TIMEOUT, OtherThreadWait(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WAIT_OBJECT_0, OtherThreadWait(mutex));

    // A thread that ends owning it hands it on as abandoned, once.
    std::thread([&] { EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex, 1000)); }).join();
    // Abandoned still means acquired: this wait and the next make a count of 2, so two releases
    // succeed and the third fails.
    EXPECT_EQ(WAIT_ABANDONED, WaitForSingleObject(mutex, 1000));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex, 0));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

TEST(PWin32NamedObjectApiTest, MutexIsReleasedOnlyByItsOwnerAndWaitedForWithATimeout)
{
    // TRUE makes the creating thread the owner from the start, with no wait needed.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, W(GlobalName("ApiOwner")));
    ASSERT_NE(nullptr, mutex);
    BOOL released = TRUE;
    DWORD error = 0;
    std::thread([&] {
        released = ReleaseMutex(mutex);
        // The last error is kept per thread, so it has to be fetched on the thread whose release
        // failed.
        error = GetLastError();
    }).join();
    EXPECT_FALSE(released);
    EXPECT_EQ(DWORD(ERROR_NOT_OWNER), error);
    EXPECT_EQ(WAIT_TIMEOUT, OtherThreadWait(mutex));  // still this thread's

    // A timed wait gives up at its time, and takes the mutex when its owner lets go meanwhile.
    DWORD late = WAIT_FAILED;
    std::thread([&] { late = WaitForSingleObject(mutex, 30); }).join();
    EXPECT_EQ(WAIT_TIMEOUT, late);
    DWORD waited = WAIT_FAILED;
    BOOL releasedByWaiter = FALSE;
    std::thread waiter([&] {
        waited = WaitForSingleObject(mutex, 60000);
        // The waiter must release before it ends, or the threads below would meet an abandoned
        // mutex and return early.
        if (waited == WAIT_OBJECT_0) releasedByWaiter = ReleaseMutex(mutex);
    });
    // The pause gives the waiter time to block first. If it starts late, it finds the mutex free
    // and the results are the same.
    Sleep(50);
    EXPECT_TRUE(ReleaseMutex(mutex));
    waiter.join();
    EXPECT_EQ(WAIT_OBJECT_0, waited);
    EXPECT_TRUE(releasedByWaiter);

    // Several timed waiters at once each get it in turn.
    std::vector<std::thread> waiters;
    // A plain int is enough because it changes only under the mutex; 8 threads of 50 rounds give
    // 400, and a lost update or a failed wait would show as less.
    int taken = 0;
    for (int i = 0; i < 8; ++i)
        waiters.emplace_back([&] {
            for (int k = 0; k < 50; ++k) {
                if (WaitForSingleObject(mutex, 60000) != WAIT_OBJECT_0) return;
                ++taken;
                ReleaseMutex(mutex);
            }
        });
    for (std::thread& t : waiters) t.join();
    EXPECT_EQ(400, taken);
    CloseHandle(mutex);
}

TEST(PWin32NamedObjectApiTest, MappingIsSharedByNameUntilItsLastHandle)
{
    const std::u16string name = GlobalName("ApiMapping");
    HANDLE first = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100, W(name));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(DWORD(ERROR_SUCCESS), GetLastError());
    auto* view = static_cast<unsigned char*>(MapViewOfFile(first, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(nullptr, view);
    // Byte 99 is the last one asked for; memory backed by the paging file starts as zeros.
    EXPECT_EQ(0, view[99]);
    std::memcpy(view, "shared", 6);

    // Another handle, asked for a larger size, is the same mapping.
    HANDLE second = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100000, W(name));
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(DWORD(ERROR_ALREADY_EXISTS), GetLastError());
    HANDLE opened = OpenFileMappingW(FILE_MAP_READ, FALSE, W(name));
    ASSERT_NE(nullptr, opened);
    auto* other = static_cast<const unsigned char*>(MapViewOfFile(opened, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(0, std::memcmp(other, "shared", 6));
    // 5000 bytes would fit the 100000 asked for second, but not the first size of 100, even
    // rounded up to a 4096-byte page.
    EXPECT_EQ(nullptr, MapViewOfFile(opened, FILE_MAP_READ, 0, 0, 5000));
    EXPECT_EQ(DWORD(ERROR_ACCESS_DENIED), GetLastError());
    EXPECT_TRUE(UnmapViewOfFile(other));
    const int notAView = 0;
    EXPECT_FALSE(UnmapViewOfFile(&notAView));
    EXPECT_EQ(DWORD(ERROR_INVALID_ADDRESS), GetLastError());

    // The name goes with the last handle; views keep their memory but not the name.
    CloseHandle(opened);
    CloseHandle(second);
    CloseHandle(first);
    // The first view is still mapped here, which shows that a view does not keep the name
    // findable.
    EXPECT_EQ(nullptr, OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, W(name)));
    EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_EQ(0, std::memcmp(view, "shared", 6));
    HANDLE fresh = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100, W(name));
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(DWORD(ERROR_SUCCESS), GetLastError());
    auto* freshView = static_cast<const unsigned char*>(MapViewOfFile(fresh, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(nullptr, freshView);
    // A zero instead of the 's' written earlier proves this is new memory, though the old view is
    // still mapped.
    EXPECT_EQ(0, freshView[0]);
    UnmapViewOfFile(freshView);
    UnmapViewOfFile(view);
    CloseHandle(fresh);

    // With no file behind it a mapping has no size to take over, so a size of 0 is refused.
    EXPECT_EQ(nullptr, CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, W(name)));
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError());
}

} // namespace
