#include "GAllocator.h"
#include "GAllocatorIdler.h"
#include "GException.h"
#include "GFastAllocatable.h"
#include "GRecursionLock.h"
#include "GRefCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A private allocator whose internals a test can see. The process-wide statics it shares with
// the real instance (reserve, handler chain, raw heap) are saved and put back around each test.
class TestAllocator : public GAllocator
{
public:
    using GAllocator::NewHandler;
    using GAllocator::cReserveSize;
    using GAllocator::sOldNewHandler;
    using GAllocator::sRawHeapAlloc;
    using GAllocator::sRawHeapRealloc;
    using GAllocator::sRawPageAlloc;
    using GAllocator::sReservedBuffer;

    TestAllocator() = default;
    ~TestAllocator() = default;

    // Pages made and not yet given back, of every thread.
    int32_t PageCount() const { return mPages.load(); }
    static uint32_t BlockSizeOf(void* block) { return PageOf(block)->blockSize; }
    static uint32_t BlocksPerPage(void* block)
    {
        const Page* page = PageOf(block);
        return static_cast<uint32_t>(page->end - (reinterpret_cast<const unsigned char*>(page) + GAllocatorPages::cPageHeader)) /
               page->blockSize;
    }
    // The calling thread's pages of the size.
    int32_t OwnPages(uint32_t size)
    {
        const ThreadHeap* heap = OwnHeap();
        if (!heap) return 0;
        const int32_t c = ClassOf(size);
        int32_t n = heap->current[c] ? 1 : 0;
        for (Page* ring : {heap->available[c], heap->full[c]})
            if (ring) {
                const Page* page = ring;
                do {
                    ++n;
                    page = page->next;
                } while (page != ring);
            }
        return n;
    }
    // The blocks of a page freed on other threads and not yet taken over, the last first.
    static std::vector<void*> RemoteFrees(void* blockOfPage)
    {
        Page* page = PageOf(blockOfPage);
        std::vector<void*> blocks;
        for (void* block = page->remote.load(); block; block = GAllocatorPages::LoadLink(block)) blocks.push_back(block);
        return blocks;
    }
    int32_t FreeCounter()
    {
        FlushFreeCount();
        return mFreeCounter;
    }
    void SetFreeCounter(int32_t value)
    {
        FlushFreeCount();
        mFreeCounter = value;
        FlushFreeCount();  // the thread's next report comes as the new count requires
    }
};

class GAllocatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GAllocator::GetInstance();  // the real instance exists before ours, as in the process
        mSavedReserve = TestAllocator::sReservedBuffer;
        mSavedHandler = std::get_new_handler();
        mSavedOld = TestAllocator::sOldNewHandler;
        mSavedPageAlloc = TestAllocator::sRawPageAlloc;
        TestAllocator::sReservedBuffer = nullptr;
        mAllocator = new TestAllocator;
    }

    void TearDown() override
    {
        TestAllocator::sRawHeapAlloc = std::malloc;
        TestAllocator::sRawHeapRealloc = std::realloc;
        TestAllocator::sRawPageAlloc = mSavedPageAlloc;
        delete mAllocator;
        TestAllocator::sReservedBuffer = mSavedReserve;
        TestAllocator::sOldNewHandler = mSavedOld;
        std::set_new_handler(mSavedHandler);
    }

    static constexpr uint32_t cPageSize = GAllocatorPages::cPageSize;

    TestAllocator* mAllocator = nullptr;
    void* mSavedReserve = nullptr;
    std::new_handler mSavedHandler = nullptr;
    std::new_handler mSavedOld = nullptr;
    void* (*mSavedPageAlloc)(size_t) = nullptr;
};

TEST_F(GAllocatorTest, SizeClassesFollowTheRoundedSize)
{
    // Every multiple of 8 up to 64 bytes, then four classes to each doubling.
    struct Row { uint32_t request; uint32_t blockSize; };
    const Row rows[] = {
        {0, 8}, {1, 8}, {4, 8}, {8, 8}, {9, 16}, {57, 64}, {64, 64}, {65, 80}, {125, 128}, {128, 128},
        {129, 160}, {132, 160}, {257, 320}, {513, 640}, {900, 1024}, {1021, 1024}, {1024, 1024},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.request);
        void* block = mAllocator->Alloc(r.request);
        EXPECT_EQ(TestAllocator::BlockSizeOf(block), r.blockSize);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
        mAllocator->Free(block, r.request);
        EXPECT_EQ(mAllocator->Alloc(r.request), block);  // reused first
        mAllocator->Free(block, r.request);
    }
}


TEST_F(GAllocatorTest, LargeBlocksGoStraightToTheHeapUnrounded)
{
    size_t requested = 0;
    static size_t* sSeen;
    sSeen = &requested;
    TestAllocator::sRawHeapAlloc = [](size_t n) { *sSeen = n; return std::malloc(n); };
    void* block = mAllocator->Alloc(1025);
    EXPECT_EQ(requested, 1025u);
    mAllocator->Free(block, 1025);
    EXPECT_EQ(mAllocator->PageCount(), 0);
}

TEST_F(GAllocatorTest, LargeBlocksStartOnACacheLineThroughEveryResize)
{
    // Sizes across the list, plain heap and line-aligned kinds. A neighbour taken after each
    // step keeps the heap from growing the block in place, so that it moves too and its line
    // may lie at another distance from the heap block's start.
    const uint32_t steps[] = {5000, 2000, 4096, 9000, 30000, 4095, 600, 6000, 100000, 70000, 1025, 8000, 12000, 20000};
    const auto pattern = [](uint32_t i) { return static_cast<unsigned char>(i * 131 + 7); };
    std::vector<std::pair<void*, uint32_t>> neighbours;
    uint32_t size = 4096;
    auto* block = static_cast<unsigned char*>(mAllocator->Alloc(size));
    for (uint32_t i = 0; i < size; ++i) block[i] = pattern(i);
    for (const uint32_t newSize : steps) {
        const uint32_t keep = std::min(size, newSize);
        block = static_cast<unsigned char*>(mAllocator->Realloc(block, size, newSize, keep));
        if (newSize >= 4096) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u) << newSize;
        }
        for (uint32_t i = 0; i < keep; ++i) ASSERT_EQ(block[i], pattern(i)) << size << " to " << newSize << " at " << i;
        for (uint32_t i = keep; i < newSize; ++i) block[i] = pattern(i);
        const uint32_t other = 4000 + 16 * static_cast<uint32_t>(neighbours.size());
        neighbours.emplace_back(mAllocator->Alloc(other), other);
        if (other >= 4096) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(neighbours.back().first) % 64, 0u);
        }
        size = newSize;
    }
    mAllocator->Free(block, size);
    for (const auto& [neighbour, bytes] : neighbours) mAllocator->Free(neighbour, bytes);
}

TEST_F(GAllocatorTest, FreeOfNullIsIgnoredAndNotCounted)
{
    mAllocator->Free(nullptr, 16);
    EXPECT_EQ(mAllocator->FreeCounter(), 0);
    mAllocator->Free(mAllocator->Alloc(16), 16);
    EXPECT_EQ(mAllocator->FreeCounter(), 1);
}

TEST_F(GAllocatorTest, TenMillionFirstFreeReleasesEverything)
{
    mAllocator->Free(mAllocator->Alloc(200), 200);
    EXPECT_EQ(mAllocator->PageCount(), 1);  // wholly free, kept for the next block of its size
    mAllocator->SetFreeCounter(10000000 - 1);
    mAllocator->Free(mAllocator->Alloc(200), 200);  // the 10,000,000th: still kept
    EXPECT_EQ(mAllocator->PageCount(), 1);
    EXPECT_EQ(mAllocator->FreeCounter(), 10000000);
    mAllocator->Free(mAllocator->Alloc(200), 200);  // the 10,000,001st
    EXPECT_EQ(mAllocator->PageCount(), 0);
    EXPECT_EQ(mAllocator->FreeCounter(), 0);
}

TEST_F(GAllocatorTest, ReleaseOneGivesBackTheFreePageOfTheLargestSizeOnly)
{
    void* a = mAllocator->Alloc(300);
    void* b = mAllocator->Alloc(800);
    void* small = mAllocator->Alloc(8);
    void* live = mAllocator->Alloc(1000);  // its page is in use and stays
    mAllocator->Free(a, 300);
    mAllocator->Free(b, 800);
    mAllocator->Free(small, 8);
    EXPECT_EQ(mAllocator->ReleaseFreeLists(1), cPageSize);
    EXPECT_EQ(mAllocator->OwnPages(800), 0);
    EXPECT_EQ(mAllocator->OwnPages(300), 1);
    EXPECT_EQ(mAllocator->ReleaseFreeLists(1), cPageSize);
    EXPECT_EQ(mAllocator->OwnPages(300), 0);
    EXPECT_EQ(mAllocator->OwnPages(8), 1);
    EXPECT_EQ(mAllocator->OwnPages(1000), 1);
    mAllocator->Free(live, 1000);
}

TEST_F(GAllocatorTest, ReleaseZeroGivesBackEverythingLikeMinusOne)
{
    void* live = mAllocator->Alloc(1000);
    for (int32_t count : {0, -1}) {
        SCOPED_TRACE(count);
        void* a = mAllocator->Alloc(300);
        void* b = mAllocator->Alloc(132);
        void* small = mAllocator->Alloc(12);
        mAllocator->Free(a, 300);
        mAllocator->Free(b, 132);
        mAllocator->Free(small, 12);
        EXPECT_EQ(mAllocator->ReleaseFreeLists(count), 3 * cPageSize);
        EXPECT_EQ(mAllocator->PageCount(), 1);
    }
    mAllocator->Free(live, 1000);
}

TEST_F(GAllocatorTest, FreePageStaysUntilTheNextRelease)
{
    mAllocator->Free(mAllocator->Alloc(64), 64);
    EXPECT_EQ(mAllocator->PageCount(), 1);
    mAllocator->DoIdleTime();
    EXPECT_EQ(mAllocator->PageCount(), 0);
}

TEST_F(GAllocatorTest, PageFreedBesideItsSizesCurrentOneIsASpareForAnySize)
{
    // 1 KB blocks fill a page with 60 to 63: a hundred take two pages, the second current.
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i) blocks.push_back(mAllocator->Alloc(1024));
    EXPECT_EQ(mAllocator->OwnPages(1024), 2);
    for (void* block : blocks) mAllocator->Free(block, 1024);
    EXPECT_EQ(mAllocator->OwnPages(1024), 1);
    EXPECT_EQ(mAllocator->PageCount(), 2);
    void* small = mAllocator->Alloc(8);  // from the spare: no page is made
    EXPECT_EQ(TestAllocator::BlockSizeOf(small), 8u);
    EXPECT_EQ(mAllocator->PageCount(), 2);
    mAllocator->Free(small, 8);
    EXPECT_EQ(mAllocator->ReleaseFreeLists(-1), 2 * cPageSize);
}

TEST_F(GAllocatorTest, ReallocKeepsTheLeadingBytesAndCountsOneFree)
{
    // Pool to list, list to heap, heap to heap both ways, heap to pool.
    struct Row { uint32_t size; uint32_t newSize; uint32_t keep; };
    const Row rows[] = {{16, 200, 16}, {300, 5000, 300}, {5000, 90000, 5000}, {90000, 3000, 3000}, {3000, 100, 100}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.size);
        auto* block = static_cast<unsigned char*>(mAllocator->Alloc(r.size));
        for (uint32_t i = 0; i < r.size; ++i) block[i] = static_cast<unsigned char>(i * 7);
        const int32_t frees = mAllocator->FreeCounter();
        auto* resized = static_cast<unsigned char*>(mAllocator->Realloc(block, r.size, r.newSize, r.keep));
        EXPECT_EQ(mAllocator->FreeCounter(), frees + 1);
        uint32_t differing = 0;
        for (uint32_t i = 0; i < r.keep; ++i) differing += resized[i] != static_cast<unsigned char>(i * 7);
        EXPECT_EQ(differing, 0u);
        std::memset(resized, 0, r.newSize);  // the whole new size is usable
        mAllocator->Free(resized, r.newSize);
    }
    void* fresh = mAllocator->Realloc(nullptr, 0, 40, 0);  // no block: a plain Alloc
    EXPECT_EQ(TestAllocator::BlockSizeOf(fresh), 40u);
    mAllocator->Free(fresh, 40);
}

// ---- pages of threads

TEST_F(GAllocatorTest, FreedBlockComesBackFirstTillItsPageIsWhollyFree)
{
    for (uint32_t size : {8u, 300u}) {
        SCOPED_TRACE(size);
        void* live = mAllocator->Alloc(size);  // keeps the page in use
        void* a = mAllocator->Alloc(size);
        void* b = mAllocator->Alloc(size);
        mAllocator->Free(a, size);
        mAllocator->Free(b, size);
        EXPECT_EQ(mAllocator->Alloc(size), b);
        EXPECT_EQ(mAllocator->Alloc(size), a);
        // Wholly free, the page hands its blocks out from its start again.
        for (void* block : {b, live, a}) mAllocator->Free(block, size);
        for (void* block : {live, a, b}) EXPECT_EQ(mAllocator->Alloc(size), block);
        for (void* block : {live, a, b}) mAllocator->Free(block, size);
    }
}

TEST_F(GAllocatorTest, FullPageTakesItsBlocksBackAndGoesWhenWhollyFree)
{
    const auto pageOf = [](void* block) { return reinterpret_cast<uintptr_t>(block) / cPageSize; };
    std::vector<void*> first{mAllocator->Alloc(1000)};
    const uint32_t perPage = TestAllocator::BlocksPerPage(first[0]);
    while (first.size() < perPage) first.push_back(mAllocator->Alloc(1000));
    std::vector<void*> second{mAllocator->Alloc(1000)};  // the first page is full now
    EXPECT_NE(pageOf(second[0]), pageOf(first[0]));
    // A free makes the full page one to allocate from again, once the second is full too.
    mAllocator->Free(first[3], 1000);
    while (second.size() < TestAllocator::BlocksPerPage(second[0])) second.push_back(mAllocator->Alloc(1000));
    EXPECT_EQ(mAllocator->Alloc(1000), first[3]);
    EXPECT_EQ(mAllocator->PageCount(), 2);
    // Both pages wholly free, each through its own path: the current one, and the full one
    // that goes among the pages with free blocks at its first free and is a spare at its last.
    for (void* block : first) mAllocator->Free(block, 1000);
    for (void* block : second) mAllocator->Free(block, 1000);
    EXPECT_EQ(mAllocator->PageCount(), 2);
    EXPECT_EQ(mAllocator->ReleaseFreeLists(-1), 2 * cPageSize);
    EXPECT_EQ(mAllocator->PageCount(), 0);
}

TEST_F(GAllocatorTest, BlocksFreedOnAnotherThreadGoBackToTheirPage)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 5; ++i) blocks.push_back(mAllocator->Alloc(500));
    std::thread([&] {
        for (void* block : blocks) mAllocator->Free(block, 500);
    }).join();
    EXPECT_EQ(TestAllocator::RemoteFrees(blocks[0]), std::vector<void*>(blocks.rbegin(), blocks.rend()));
    EXPECT_EQ(mAllocator->FreeCounter(), 5);  // counted when that thread ended
    EXPECT_EQ(mAllocator->PageCount(), 1);    // the other thread made none
    // The owner takes them over once its page has no other block left, the last freed first.
    std::vector<void*> rest;
    for (uint32_t i = 0; i < TestAllocator::BlocksPerPage(blocks[0]) - 5; ++i) rest.push_back(mAllocator->Alloc(500));
    EXPECT_EQ(mAllocator->Alloc(500), blocks.back());
    EXPECT_EQ(mAllocator->PageCount(), 1);
    for (void* block : rest) mAllocator->Free(block, 500);
    mAllocator->Free(blocks.back(), 500);
}

TEST_F(GAllocatorTest, PagesInUseOutliveTheirThreadAndGoToTheNextThatNeedsTheirSize)
{
    void* kept = nullptr;
    std::thread([&] {
        kept = mAllocator->Alloc(600);
        mAllocator->Free(mAllocator->Alloc(600), 600);
    }).join();
    EXPECT_EQ(mAllocator->PageCount(), 1);
    void* adopted = nullptr;
    std::thread([&] {
        adopted = mAllocator->Alloc(600);  // from the page the first thread left
        EXPECT_EQ(mAllocator->OwnPages(600), 1);
    }).join();
    EXPECT_EQ(mAllocator->PageCount(), 1);
    EXPECT_EQ(TestAllocator::BlockSizeOf(adopted), 640u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(adopted) / cPageSize, reinterpret_cast<uintptr_t>(kept) / cPageSize);
    // Freed here into a page no thread owns: the next release finds it wholly free.
    mAllocator->Free(kept, 600);
    EXPECT_EQ(mAllocator->ReleaseFreeLists(-1), 0u);
    mAllocator->Free(adopted, 600);
    EXPECT_EQ(mAllocator->ReleaseFreeLists(-1), cPageSize);
    EXPECT_EQ(mAllocator->PageCount(), 0);
}

TEST_F(GAllocatorTest, ReleaseReachesAnotherThreadsPagesAtItsNextCall)
{
    std::mutex gate;
    std::condition_variable signal;
    int step = 0;
    std::thread other([&] {
        void* block = mAllocator->Alloc(700);
        void* small = mAllocator->Alloc(16);
        mAllocator->Free(block, 700);  // its page is wholly free now
        {
            std::unique_lock<std::mutex> lock(gate);
            step = 1;
            signal.notify_all();
            signal.wait(lock, [&] { return step == 2; });
        }
        mAllocator->Free(small, 16);  // the next call gives the free page back first
        std::unique_lock<std::mutex> lock(gate);
        step = 3;
        signal.notify_all();
        signal.wait(lock, [&] { return step == 4; });
    });
    {
        std::unique_lock<std::mutex> lock(gate);
        signal.wait(lock, [&] { return step == 1; });
    }
    EXPECT_EQ(mAllocator->ReleaseFreeLists(0), 0u);  // out of this thread's reach
    EXPECT_EQ(mAllocator->PageCount(), 2);
    {
        std::unique_lock<std::mutex> lock(gate);
        step = 2;
        signal.notify_all();
        signal.wait(lock, [&] { return step == 3; });
    }
    EXPECT_EQ(mAllocator->PageCount(), 1);  // the 16-byte page, kept as its size's current one
    {
        std::unique_lock<std::mutex> lock(gate);
        step = 4;
        signal.notify_all();
    }
    other.join();
    EXPECT_EQ(mAllocator->PageCount(), 0);  // wholly free when its thread ended
}

// Threads pass blocks of every class to each other and free them while one releases the
// free lists again and again; each block's pattern proves no block was handed out twice.
TEST(GAllocatorThreadTest, ThreadsFreeEachOthersBlocksWhileOneReleases)
{
    GAllocator& allocator = GAllocator::GetInstance();
    constexpr int cThreads = 8;
    constexpr int cRounds = 4000;
    struct Parcel { unsigned char* block; uint32_t size; unsigned char mark; };
    std::mutex lock;
    std::vector<Parcel> shared;
    std::atomic<int> running{cThreads};
    std::atomic<int> damaged{0};
    auto check = [&](const Parcel& p) {
        for (uint32_t i = 0; i < p.size; ++i)
            if (p.block[i] != p.mark) {
                ++damaged;
                break;
            }
        allocator.Free(p.block, p.size);
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < cThreads; ++t) {
        threads.emplace_back([&, t] {
            uint32_t seed = 1234u + static_cast<uint32_t>(t);
            for (int round = 0; round < cRounds; ++round) {
                seed = seed * 1103515245u + 12345u;
                const uint32_t size = 4 + (seed >> 8) % 1021;
                Parcel p{static_cast<unsigned char*>(allocator.Alloc(size)), size, static_cast<unsigned char>(seed >> 24)};
                std::memset(p.block, p.mark, size);
                Parcel taken{};
                {
                    std::lock_guard<std::mutex> guard(lock);
                    shared.push_back(p);
                    if (shared.size() > 64) {
                        const size_t pick = (seed >> 4) % shared.size();
                        taken = shared[pick];
                        shared[pick] = shared.back();
                        shared.pop_back();
                    }
                }
                if (taken.block) check(taken);
                if (t == 0 && round % 16 == 0) allocator.ReleaseFreeLists(0);
            }
            --running;
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (const Parcel& p : shared) check(p);
    EXPECT_EQ(damaged.load(), 0);
    EXPECT_EQ(running.load(), 0);
}

// Short-lived threads end with a class of their cache full while others allocate and free
// and one releases the free lists again and again: what an ending thread gives back is
// handed out again, and never twice at once.
TEST(GAllocatorThreadTest, ThreadsEndingWithFullCachesRaceAllocationsAndReleases)
{
    GAllocator& allocator = GAllocator::GetInstance();
    std::atomic<bool> stop{false};
    std::atomic<int> damaged{0};
    // Fills n blocks of `size` with a mark, checks the marks, frees them all.
    auto cycle = [&](uint32_t size, int n, unsigned char mark) {
        std::vector<unsigned char*> blocks;
        for (int i = 0; i < n; ++i) {
            blocks.push_back(static_cast<unsigned char*>(allocator.Alloc(size)));
            std::memset(blocks.back(), mark, size);
        }
        for (unsigned char* block : blocks) {
            for (uint32_t i = 0; i < size; ++i)
                if (block[i] != mark) {
                    ++damaged;
                    break;
                }
            allocator.Free(block, size);
        }
    };
    std::vector<std::thread> steady;
    steady.emplace_back([&] {
        while (!stop) {
            allocator.ReleaseFreeLists(0);
            std::this_thread::yield();
        }
    });
    for (int t = 0; t < 3; ++t)
        steady.emplace_back([&, t] {
            for (uint32_t round = 0; !stop; ++round) cycle(8 + 60 * ((round + t) % 16), 24, static_cast<unsigned char>(t));
        });
    for (int wave = 0; wave < 12; ++wave) {
        std::vector<std::thread> ending;
        for (int t = 0; t < 4; ++t)
            ending.emplace_back([&, t] {
                // 64 blocks is the bound of the small classes and more than a 1 KB class holds.
                cycle(t % 2 ? 64 : 1024, 64, static_cast<unsigned char>(100 + t));
                cycle(t % 2 ? 64 : 1024, 64, static_cast<unsigned char>(200 + t));
            });
        for (std::thread& thread : ending) thread.join();
    }
    stop = true;
    for (std::thread& thread : steady) thread.join();
    EXPECT_EQ(damaged.load(), 0);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(GAllocatorDeathTest, UseOfACachedBlockIsReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (uint32_t size : {24u, 400u}) {
        SCOPED_TRACE(size);
        EXPECT_DEATH(
            {
                GAllocator& allocator = GAllocator::GetInstance();
                auto* block = static_cast<volatile unsigned char*>(allocator.Alloc(size));
                allocator.Free(const_cast<unsigned char*>(block), size);
                // The middle lies in the granules wholly inside the block, which are poisoned.
                block[size / 2] = 1;
            },
            "use-after-poison");
    }
}
#endif

// ---- the new-handler, driven by an injected failing heap

int gOldHandlerCalls;
void SucceedingOldHandler() { ++gOldHandlerCalls; }
void FailingOldHandler()
{
    ++gOldHandlerCalls;
    throw std::bad_alloc();
}
void* FailingHeap(size_t) { return nullptr; }

TEST_F(GAllocatorTest, NewHandlerGivesBackTheReserveAndMakesItAgain)
{
    ASSERT_NE(TestAllocator::sReservedBuffer, nullptr);
    void* parked = mAllocator->Alloc(500);
    mAllocator->Free(parked, 500);
    gOldHandlerCalls = 0;
    TestAllocator::sOldNewHandler = SucceedingOldHandler;

    // The first heap attempt fails; the handler runs, then the retry succeeds.
    static int sFailures;
    sFailures = 1;
    TestAllocator::sRawHeapAlloc = [](size_t n) -> void* { return sFailures-- > 0 ? nullptr : std::malloc(n); };
    void* block = mAllocator->Alloc(5000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(gOldHandlerCalls, 1);
    EXPECT_NE(TestAllocator::sReservedBuffer, nullptr);  // a new reserve was made
    EXPECT_EQ(GAllocator::GetInstance().GetMoreMemoryFree(), false);
    mAllocator->Free(block, 5000);
}

TEST_F(GAllocatorTest, PageTheHeapCannotGiveRunsTheNewHandler)
{
    gOldHandlerCalls = 0;
    TestAllocator::sOldNewHandler = SucceedingOldHandler;
    static void* (*sRealPageAlloc)(size_t);
    sRealPageAlloc = TestAllocator::sRawPageAlloc;
    static int sFailures;
    sFailures = 1;
    TestAllocator::sRawPageAlloc = [](size_t n) -> void* { return sFailures-- > 0 ? nullptr : sRealPageAlloc(n); };
    void* block = mAllocator->Alloc(40);
    EXPECT_EQ(gOldHandlerCalls, 1);
    EXPECT_EQ(TestAllocator::BlockSizeOf(block), 40u);

    TestAllocator::sOldNewHandler = FailingOldHandler;
    TestAllocator::sRawPageAlloc = [](size_t) -> void* { return nullptr; };
    EXPECT_THROW(mAllocator->Alloc(900), GMemoryException);
    EXPECT_EQ(gOldHandlerCalls, 2);
    EXPECT_EQ(mAllocator->PageCount(), 1);  // the 40-byte page only
    void* more = mAllocator->Alloc(40);     // the page there is still serves
    EXPECT_EQ(reinterpret_cast<uintptr_t>(more) / cPageSize, reinterpret_cast<uintptr_t>(block) / cPageSize);
    mAllocator->Free(more, 40);
    mAllocator->Free(block, 40);
}

TEST_F(GAllocatorTest, NewHandlerThrowsWhenNothingHelped)
{
    gOldHandlerCalls = 0;
    TestAllocator::sOldNewHandler = FailingOldHandler;
    TestAllocator::sRawHeapAlloc = FailingHeap;
    try {
        mAllocator->Alloc(4096);
        FAIL() << "no exception";
    } catch (const GMemoryException& e) {
        EXPECT_EQ(e.GetExceptionID(), 2451);
        EXPECT_STREQ(e.what(), "bad allocation");
    }
    EXPECT_EQ(gOldHandlerCalls, 1);
    EXPECT_EQ(TestAllocator::sReservedBuffer, nullptr);  // the reserve stays given back
    // The allocator is consistent and its lock free afterwards.
    TestAllocator::sRawHeapAlloc = std::malloc;
    void* block = mAllocator->Alloc(64);
    mAllocator->Free(block, 64);
}

TEST_F(GAllocatorTest, NewHandlerNoOldHandlerThrowsAsStdBadAlloc)
{
    TestAllocator::sOldNewHandler = nullptr;
    TestAllocator::sRawHeapAlloc = FailingHeap;
    EXPECT_THROW(mAllocator->Alloc(2000), std::bad_alloc);
}

TEST_F(GAllocatorTest, TheLargestRequestsAskTheHeapForNoLessThanTheirSize)
{
    // The line a large block is taken with must not wrap a request near the top of the range
    // into a small one (32-bit builds), for a new block or a resize.
    static size_t sLeast;
    sLeast = ~size_t(0);
    TestAllocator::sOldNewHandler = nullptr;
    TestAllocator::sRawHeapAlloc = [](size_t n) -> void* { sLeast = std::min(sLeast, n); return nullptr; };
    TestAllocator::sRawHeapRealloc = [](void*, size_t n) -> void* { sLeast = std::min(sLeast, n); return nullptr; };
    EXPECT_THROW(mAllocator->Alloc(0xFFFFFFF0u), std::bad_alloc);
    EXPECT_GE(sLeast, size_t(0xFFFFFFF0u));
    TestAllocator::sRawHeapAlloc = std::malloc;
    void* block = mAllocator->Alloc(8192);
    sLeast = ~size_t(0);
    EXPECT_THROW(mAllocator->Realloc(block, 8192, 0xFFFFFFF0u, 8192), std::bad_alloc);
    EXPECT_GE(sLeast, size_t(0xFFFFFFF0u));
    mAllocator->Free(block, 8192);
}

TEST_F(GAllocatorTest, NewHandlerReenteredWhileRunningThrowsAtOnce)
{
    // The old handler succeeds, so the handler makes its reserve again; that allocation fails
    // too and enters the handler a second time, which must throw without freeing anything.
    gOldHandlerCalls = 0;
    TestAllocator::sOldNewHandler = SucceedingOldHandler;
    TestAllocator::sRawHeapAlloc = FailingHeap;
    EXPECT_THROW(TestAllocator::NewHandler(), GMemoryException);
    EXPECT_EQ(gOldHandlerCalls, 1);  // the nested entry did not reach the old handler
    // The entry counter came back: a later run goes through its steps again.
    TestAllocator::sRawHeapAlloc = std::malloc;
    TestAllocator::NewHandler();
    EXPECT_EQ(gOldHandlerCalls, 2);
    EXPECT_NE(TestAllocator::sReservedBuffer, nullptr);
}

TEST_F(GAllocatorTest, ReallocOnTheHeapRetriesThroughTheNewHandlerAndKeepsTheBlockOnFailure)
{
    gOldHandlerCalls = 0;
    TestAllocator::sOldNewHandler = SucceedingOldHandler;
    static int sFailures;
    sFailures = 1;
    TestAllocator::sRawHeapRealloc = [](void* p, size_t n) -> void* { return sFailures-- > 0 ? nullptr : std::realloc(p, n); };
    auto* block = static_cast<unsigned char*>(mAllocator->Alloc(2000));
    std::memset(block, 0x5A, 2000);
    block = static_cast<unsigned char*>(mAllocator->Realloc(block, 2000, 4000, 2000));
    EXPECT_EQ(gOldHandlerCalls, 1);
    EXPECT_EQ(block[1999], 0x5A);

    TestAllocator::sOldNewHandler = FailingOldHandler;
    TestAllocator::sRawHeapRealloc = [](void*, size_t) -> void* { return nullptr; };
    EXPECT_THROW(mAllocator->Realloc(block, 4000, 4090, 4000), GMemoryException);
    EXPECT_EQ(block[0], 0x5A);  // still the caller's, whole
    EXPECT_EQ(block[1999], 0x5A);
    // Growing onto a line takes a new block: its failure keeps the old one as well.
    TestAllocator::sRawHeapAlloc = FailingHeap;
    EXPECT_THROW(mAllocator->Realloc(block, 4000, 8000, 4000), GMemoryException);
    EXPECT_EQ(block[0], 0x5A);
    EXPECT_EQ(block[1999], 0x5A);
    mAllocator->Free(block, 4000);
}

// ---- small bases

struct Counted : GRefCount
{
    explicit Counted(int* deaths) : mDeaths(deaths) {}
    ~Counted() override { ++*mDeaths; }
    int* mDeaths;
};

TEST(GRefCountTest, ReleaseFromOneDeletesOnce)
{
    int deaths = 0;
    Counted* object = new Counted(&deaths);
    EXPECT_EQ(object->GetRefCount(), 0);
    object->Acquire();
    object->Acquire();
    object->Release();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(object->GetRefCount(), 1);
    object->Release();
    EXPECT_EQ(deaths, 1);
}

struct Fast : GFastAllocatable
{
    virtual ~Fast() = default;
    char payload[40];
};
struct FastDerived : Fast
{
    char more[200];
};

TEST(GFastAllocatableTest, SizedDeleteReturnsTheDerivedSize)
{
    // Through the base pointer, the sized delete must see the derived object's size, or the
    // 200-odd-byte block would land on the wrong free list.
    Fast* object = new FastDerived;
    Fast* keep = new FastDerived;  // its page stays in use, so it hands out its last freed block
    delete object;
    Fast* again = new FastDerived;
    EXPECT_EQ(static_cast<void*>(again), static_cast<void*>(object));  // LIFO reuse of the same list
    delete again;
    delete keep;
    alignas(Fast) unsigned char place[sizeof(Fast)];
    Fast* placed = new (place) Fast;
    EXPECT_EQ(static_cast<void*>(placed), static_cast<void*>(place));
    placed->~Fast();
}

TEST(GRecursionLockTest, NestedLockIsClosedAndCounterComesBack)
{
    int32_t counter = 1;
    {
        GRecursionLock outer(counter);
        EXPECT_TRUE(outer.IsOpen());
        {
            GRecursionLock inner(counter);
            EXPECT_TRUE(inner.IsClosed());
            EXPECT_FALSE(inner.IsOpen());
        }
        EXPECT_TRUE(outer.IsOpen());
    }
    EXPECT_EQ(counter, 1);
}

} // namespace

namespace {

// ---- the low-memory signal and the idler

class Freer : public GReceiver<GEmptyMessage>
{
public:
    explicit Freer(bool reports) : mReports(reports) { Subscribe(GBasicSignals::cLowMemory); }
    ~Freer() override { UnSubscribe(GBasicSignals::cLowMemory); }
    void Receive(int32_t, const GEmptyMessage&) override
    {
        ++mCalls;
        if (mReports) GAllocator::GetInstance().SetMoreMemoryFree(true);
    }
    int mCalls = 0;
    bool mReports;
};

TEST_F(GAllocatorTest, LowMemoryReceiverThatFreesLetsTheRequestSucceed)
{
    TestAllocator::sOldNewHandler = nullptr;
    Freer freer(true);
    static int sFailures;
    sFailures = 1;
    TestAllocator::sRawHeapAlloc = [](size_t n) -> void* { return sFailures-- > 0 ? nullptr : std::malloc(n); };
    void* block = mAllocator->Alloc(3000);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(freer.mCalls, 1);
    mAllocator->Free(block, 3000);
}

TEST_F(GAllocatorTest, LowMemoryReceiverThatFreesNothingEndsInGMemoryException)
{
    TestAllocator::sOldNewHandler = nullptr;
    Freer freer(false);
    TestAllocator::sRawHeapAlloc = FailingHeap;
    EXPECT_THROW(mAllocator->Alloc(3000), GMemoryException);
    EXPECT_EQ(freer.mCalls, 1);
}

// A receiver of the low-memory signal that allocates and frees through the allocator, as a
// receiver that frees memory does: it would wait for ever on a lock the handler's thread held.
class Spender : public GReceiver<GEmptyMessage>
{
public:
    Spender() { Subscribe(GBasicSignals::cLowMemory); }
    ~Spender() override { UnSubscribe(GBasicSignals::cLowMemory); }
    void Receive(int32_t, const GEmptyMessage&) override
    {
        GAllocator& allocator = GAllocator::GetInstance();
        for (uint32_t size : {24u, 600u, 3000u}) allocator.Free(allocator.Alloc(size), size);
        ++mCalls;
    }
    std::atomic<int> mCalls{0};
};

// Threads run out of memory at once, again and again: one thread at a time gives memory back,
// a thread that waited for a recovery retries, the reserve is freed and made again once per
// recovery, and no thread's run is taken for another's nested entry.
TEST_F(GAllocatorTest, HeapFailuresOnManyThreadsAtOnceRecoverOrThrowAsTheHandlerSays)
{
    static thread_local bool tFailNext = false;  // this thread's next raw heap request fails
    static std::atomic<int> sReservesMade;
    static std::atomic<int> sOldCalls;
    static std::atomic<bool> sOldHelps;
    TestAllocator::sRawHeapAlloc = [](size_t n) -> void* {
        if (tFailNext) {
            tFailNext = false;
            return nullptr;
        }
        if (n == TestAllocator::cReserveSize) ++sReservesMade;
        return std::malloc(n);
    };
    TestAllocator::sOldNewHandler = [] {
        ++sOldCalls;
        if (!sOldHelps) throw std::bad_alloc();
    };
    Spender spender;
    constexpr int cRequests = 30;
    // Every request of every thread meets one failure; returns the requests that threw.
    auto run = [&](int threads) {
        std::atomic<int> threw{0};
        std::atomic<int> wrong{0};
        std::vector<std::thread> running;
        for (int t = 0; t < threads; ++t)
            running.emplace_back([&, t] {
                for (int i = 0; i < cRequests; ++i) {
                    const uint32_t size = 1100u + static_cast<uint32_t>((t * 131 + i * 977) % 7000);
                    tFailNext = true;
                    try {
                        auto* block = static_cast<unsigned char*>(mAllocator->Alloc(size));
                        std::memset(block, t, size);
                        mAllocator->Free(block, size);
                    } catch (const GMemoryException&) {
                        ++threw;
                    } catch (...) {
                        ++wrong;
                    }
                    tFailNext = false;
                }
            });
        for (std::thread& thread : running) thread.join();
        EXPECT_EQ(wrong.load(), 0);
        return threw.load();
    };
    for (int threads : {2, 5, 16}) {
        SCOPED_TRACE(threads);
        // The old handler helps: every failure recovers, and every run that gave memory back
        // made one reserve again.
        sOldHelps = true;
        sOldCalls = 0;
        sReservesMade = 0;
        const int callsBefore = spender.mCalls;
        EXPECT_EQ(run(threads), 0);
        EXPECT_GE(sOldCalls.load(), 1);
        EXPECT_EQ(sReservesMade.load(), sOldCalls.load());
        EXPECT_EQ(spender.mCalls - callsBefore, sOldCalls.load());
        EXPECT_NE(TestAllocator::sReservedBuffer, nullptr);
        // Nothing helps: every request throws, and the reserve stays given back.
        sOldHelps = false;
        sOldCalls = 0;
        sReservesMade = 0;
        EXPECT_EQ(run(threads), threads * cRequests);
        EXPECT_EQ(sOldCalls.load(), threads * cRequests);
        EXPECT_EQ(sReservesMade.load(), 0);
        EXPECT_EQ(TestAllocator::sReservedBuffer, nullptr);
    }
    // A later single failure still runs the handler's steps and recovers.
    sOldHelps = true;
    sOldCalls = 0;
    tFailNext = true;
    void* block = mAllocator->Alloc(5000);
    EXPECT_EQ(sOldCalls.load(), 1);
    EXPECT_NE(TestAllocator::sReservedBuffer, nullptr);
    mAllocator->Free(block, 5000);
}

TEST(GAllocatorIdlerTest, IdleSendTrimsTheFreeLists)
{
    GAllocator& allocator = GAllocator::GetInstance();
    allocator.ReleaseFreeLists(-1);
    allocator.Free(allocator.Alloc(900), 900);
    GAllocatorIdler::SetInstance(new GAllocatorIdler);
    void* again = allocator.Alloc(900);  // reused from the list: nothing was trimmed yet
    allocator.Free(again, 900);
    GBasicSignals::DevoteTimeToIdlers();
    EXPECT_EQ(allocator.ReleaseFreeLists(1), 0u);  // the idler gave the parked block back
    GAllocatorIdler::SetInstance(nullptr);
    EXPECT_EQ(GAllocatorIdler::GetInstance(), nullptr);
}

} // namespace
